#include "languages/markdown/prose.hpp"

#include <cmath>

#include "core/white_space.hpp"
#include "languages/markdown/prose/blocks.hpp"
#include "languages/markdown/prose/blocks_stripped_kinds.hpp"
#include "languages/markdown/prose/english/english.hpp"
#include "languages/markdown/prose/japanese/japanese.hpp"
#include "languages/markdown/prose/lang_detect.hpp"

namespace zarnu_markdown::prose {

namespace json = zarnu_core::json;

namespace {

json::Value number(double x) { return std::isfinite(x) ? json::Value(x) : json::Value(nullptr); }
json::Value number(const std::optional<double>& x) { return x ? number(*x) : json::Value(nullptr); }

void fill_meta(ProseReport& report) {
    ProseMeta& meta = report.meta;
    const EnglishReport* en = report.english ? &*report.english : nullptr;
    const JapaneseReport* ja = report.japanese ? &*report.japanese : nullptr;
    meta.words_counted = (en ? en->lexical.words_total : 0) + (ja ? ja->lexical.char_count : 0);
    meta.sentences_counted = (en ? en->lexical.sentence_count : 0) + (ja ? ja->lexical.sentence_count : 0);
    meta.short_doc_warning = (!en && !ja) || (en && en->short_doc_warning) || (ja && ja->short_doc_warning);
}

bool is_blank(std::string_view text) { return zarnu_core::trim_white_space(text).empty(); }

}  // namespace

ProseReport analyze_prose(const Tree& tree, std::string_view text) {
    std::vector<ProseBlock> found;
    walk(tree, tree.root(), text, found);
    std::vector<DetectedBlock> blocks;
    blocks.reserve(found.size());
    for (ProseBlock& b : found) {
        const ProseLanguage language = detect_block_language(b.text);
        blocks.push_back({std::move(b), language});
    }
    settle_block_languages(blocks);

    ProseReport report;
    report.language_detection.dominant_language = language_label(dominant_language(blocks));
    for (const DetectedBlock& b : blocks) {
        if (b.language == ProseLanguage::Empty) continue;
        report.language_detection.blocks.push_back(
            {b.block.start_line, b.block.end_line, std::string(language_label(b.language))});
    }
    const std::string english_text = concat_lang_text(blocks, ProseLanguage::En);
    if (!is_blank(english_text)) report.english = english::analyze(english_text);
    const std::string japanese_text = concat_lang_text(blocks, ProseLanguage::Ja);
    if (!is_blank(japanese_text)) report.japanese = japanese::analyze(japanese_text);
    fill_meta(report);

    blocks_stripped_kinds::Kinds kinds;
    blocks_stripped_kinds::walk(tree, tree.root(), kinds);
    report.meta.blocks_stripped = blocks_stripped_kinds::names(kinds);
    return report;
}

json::Value to_json(const EnglishReport& report) {
    const EnglishReadability& r = report.readability;
    json::Object readability;
    readability.push_back("flesch_reading_ease", number(r.flesch_reading_ease));
    readability.push_back("flesch_kincaid_grade", number(r.flesch_kincaid_grade));
    readability.push_back("gunning_fog", number(r.gunning_fog));
    readability.push_back("smog", number(r.smog));
    readability.push_back("ari", number(r.ari));
    readability.push_back("coleman_liau", number(r.coleman_liau));
    readability.push_back("dale_chall_new", number(r.dale_chall_new));
    readability.push_back("dale_chall_list", r.dale_chall_list);
    readability.push_back("forcast", number(r.forcast));
    readability.push_back("lix", number(r.lix));
    readability.push_back("rix", number(r.rix));
    readability.push_back("ensemble_grade_band",
                          json::Array{number(r.ensemble_grade_band[0]), number(r.ensemble_grade_band[1])});

    const EnglishLexical& l = report.lexical;
    json::Object lexical;
    lexical.push_back("mattr_50", number(l.mattr_50));
    lexical.push_back("hapax_ratio", number(l.hapax_ratio));
    lexical.push_back("dis_ratio", number(l.dis_ratio));
    lexical.push_back("lexical_density", number(l.lexical_density));
    lexical.push_back("avg_sentence_words", number(l.avg_sentence_words));
    lexical.push_back("p90_sentence_words", l.p90_sentence_words);
    lexical.push_back("max_sentence_words", l.max_sentence_words);
    lexical.push_back("stddev_sentence_words", number(l.stddev_sentence_words));
    lexical.push_back("avg_word_chars", number(l.avg_word_chars));
    lexical.push_back("p90_word_chars", l.p90_word_chars);
    lexical.push_back("sentence_count", l.sentence_count);
    lexical.push_back("words_total", l.words_total);

    const EnglishWording& w = report.wording;
    json::Object wording;
    wording.push_back("passive_ratio", number(w.passive_ratio));
    wording.push_back("hedge_density", number(w.hedge_density));
    wording.push_back("weasel_density", number(w.weasel_density));
    wording.push_back("wordy_density", number(w.wordy_density));
    wording.push_back("adverb_density", number(w.adverb_density));
    wording.push_back("nominalization_density", number(w.nominalization_density));
    wording.push_back("expletive_count", w.expletive_count);
    wording.push_back("lexical_illusions", w.lexical_illusions);
    wording.push_back("cliche_density", number(w.cliche_density));
    wording.push_back("nonword_count", w.nonword_count);
    wording.push_back("long_sentence_count", w.long_sentence_count);
    wording.push_back("wording_quality_score", number(w.wording_quality_score));

    const InclusiveLanguageReport& i = report.inclusive_language;
    json::Array flags;
    for (const Flag& f : i.flags) {
        json::Object flag;
        flag.push_back("category", f.category);
        flag.push_back("surface", f.surface);
        flag.push_back("preferred", f.preferred);
        flag.push_back("count", f.count);
        flags.emplace_back(std::move(flag));
    }
    json::Object inclusive;
    inclusive.push_back("flags", std::move(flags));
    inclusive.push_back("inclusive_language_score", number(i.inclusive_language_score));
    inclusive.push_back("flag_count", i.flag_count);

    json::Object out;
    out.push_back("readability", std::move(readability));
    out.push_back("lexical", std::move(lexical));
    out.push_back("wording", std::move(wording));
    out.push_back("inclusive_language", std::move(inclusive));
    out.push_back("short_doc_warning", report.short_doc_warning);
    return out;
}

json::Value to_json(const JapaneseReport& report) {
    const ScriptComposition& c = report.script_composition;
    json::Object composition;
    composition.push_back("kanji_ratio", number(c.kanji_ratio));
    composition.push_back("hiragana_ratio", number(c.hiragana_ratio));
    composition.push_back("katakana_ratio", number(c.katakana_ratio));
    composition.push_back("latin_ratio", number(c.latin_ratio));
    composition.push_back("digit_ratio", number(c.digit_ratio));
    composition.push_back("script_entropy", number(c.script_entropy));
    composition.push_back("visible_chars", c.visible_chars);

    const JapaneseReadability& r = report.readability;
    json::Object readability;
    readability.push_back("tateishi_rs", number(r.tateishi_rs));
    readability.push_back("jouyou_grade_mean", number(r.jouyou_grade_mean));
    readability.push_back("hyougai_ratio", number(r.hyougai_ratio));

    const JapaneseLexical& l = report.lexical;
    json::Object lexical;
    lexical.push_back("avg_sentence_chars", number(l.avg_sentence_chars));
    lexical.push_back("p90_sentence_chars", l.p90_sentence_chars);
    lexical.push_back("max_sentence_chars", l.max_sentence_chars);
    lexical.push_back("comma_period_ratio", number(l.comma_period_ratio));
    lexical.push_back("jukugo_density", number(l.jukugo_density));
    lexical.push_back("sentence_count", l.sentence_count);
    lexical.push_back("char_count", l.char_count);

    const JapaneseWording& w = report.wording;
    json::Object wording;
    wording.push_back("politeness_dominant", w.politeness_dominant);
    wording.push_back("keitai_count", w.keitai_count);
    wording.push_back("jotai_count", w.jotai_count);
    wording.push_back("honorific_count", w.honorific_count);
    wording.push_back("keitai_jotai_mix_count", w.keitai_jotai_mix_count);
    wording.push_back("weak_phrase_count", w.weak_phrase_count);
    wording.push_back("redundant_expression_count", w.redundant_expression_count);
    wording.push_back("doubled_joshi_count", w.doubled_joshi_count);
    wording.push_back("long_kanji_run_count", w.long_kanji_run_count);
    wording.push_back("max_comma_violation_count", w.max_comma_violation_count);
    wording.push_back("max_ten_violation_count", w.max_ten_violation_count);
    wording.push_back("long_sentence_count", w.long_sentence_count);
    wording.push_back("wording_quality_score", number(w.wording_quality_score));

    const JtfReport& s = report.style_conformance;
    json::Array violations;
    for (const JtfViolation& v : s.violations) {
        json::Object violation;
        violation.push_back("rule", v.rule);
        violation.push_back("severity", v.severity);
        violation.push_back("count", v.count);
        violations.emplace_back(std::move(violation));
    }
    json::Object style;
    style.push_back("violations", std::move(violations));
    style.push_back("total_violations", s.total_violations);
    style.push_back("violation_density_per_1000", number(s.violation_density_per_1000));

    json::Object out;
    out.push_back("script_composition", std::move(composition));
    out.push_back("readability", std::move(readability));
    out.push_back("lexical", std::move(lexical));
    out.push_back("wording", std::move(wording));
    out.push_back("style_conformance", std::move(style));
    out.push_back("short_doc_warning", report.short_doc_warning);
    return out;
}

json::Value to_json(const ProseReport& report) {
    json::Array blocks;
    for (const BlockLangReport& b : report.language_detection.blocks) {
        json::Object block;
        block.push_back("start_line", b.start_line);
        block.push_back("end_line", b.end_line);
        block.push_back("language", b.language);
        blocks.emplace_back(std::move(block));
    }
    json::Object detection;
    detection.push_back("dominant_language", report.language_detection.dominant_language);
    detection.push_back("blocks", std::move(blocks));

    json::Array stripped;
    for (const std::string& kind : report.meta.blocks_stripped) stripped.emplace_back(kind);
    json::Object meta;
    meta.push_back("short_doc_warning", report.meta.short_doc_warning);
    meta.push_back("words_counted", report.meta.words_counted);
    meta.push_back("sentences_counted", report.meta.sentences_counted);
    meta.push_back("blocks_stripped", std::move(stripped));

    json::Object out;
    out.push_back("language_detection", std::move(detection));
    out.push_back("english", report.english ? to_json(*report.english) : json::Value(nullptr));
    out.push_back("japanese", report.japanese ? to_json(*report.japanese) : json::Value(nullptr));
    out.push_back("meta", std::move(meta));
    return out;
}

}  // namespace zarnu_markdown::prose
