#include "report/doc_prose.hpp"

namespace zarnu_report::docs {

namespace prose = zarnu_markdown::prose;

ProseFigures prose_figures(const prose::ProseReport& report) {
    ProseFigures out;
    if (report.english) {
        const prose::EnglishReport& r = *report.english;
        EnglishFigures& e = out.english.emplace();
        e.flesch_kincaid_grade = r.readability.flesch_kincaid_grade;
        e.gunning_fog = r.readability.gunning_fog;
        e.smog = r.readability.smog;
        e.ari = r.readability.ari;
        e.coleman_liau = r.readability.coleman_liau;
        e.mattr_50 = r.lexical.mattr_50;
        e.hapax_ratio = r.lexical.hapax_ratio;
        e.passive_ratio = r.wording.passive_ratio;
        e.hedge_density = r.wording.hedge_density;
        e.nominalization_density = r.wording.nominalization_density;
        e.wording_quality_score = r.wording.wording_quality_score;
        e.lexical_illusions = r.wording.lexical_illusions;
        e.nonword_count = r.wording.nonword_count;
        e.long_sentence_count = r.wording.long_sentence_count;
        e.inclusive_flag_count = r.inclusive_language.flag_count;
        for (const prose::Flag& f : r.inclusive_language.flags) e.flag_surfaces.push_back(f.surface);
        e.short_doc_warning = r.short_doc_warning;
    }
    if (report.japanese) {
        const prose::JapaneseReport& r = *report.japanese;
        JapaneseFigures& j = out.japanese.emplace();
        j.tateishi_rs = r.readability.tateishi_rs;
        j.kanji_ratio = r.script_composition.kanji_ratio;
        j.hiragana_ratio = r.script_composition.hiragana_ratio;
        j.katakana_ratio = r.script_composition.katakana_ratio;
        j.avg_sentence_chars = r.lexical.avg_sentence_chars;
        j.comma_period_ratio = r.lexical.comma_period_ratio;
        j.politeness_dominant = r.wording.politeness_dominant;
        j.doubled_joshi_count = r.wording.doubled_joshi_count;
        j.long_kanji_run_count = r.wording.long_kanji_run_count;
        j.short_doc_warning = r.short_doc_warning;
    }
    return out;
}

}  // namespace zarnu_report::docs
