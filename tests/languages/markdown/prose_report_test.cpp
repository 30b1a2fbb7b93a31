// The prose report in the record's JSON: key order, null for what is absent
// or not finite, golden documents, and inputs that must not break it.
#include "languages/markdown/prose.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "languages/markdown/analyzer.hpp"
#include "languages/markdown/metrics_record.hpp"
#include "support/golden.hpp"
#include "support/test_paths.hpp"

namespace {

using namespace zarnu_markdown;
namespace json = zarnu_core::json;

const std::filesystem::path kFixtures = std::filesystem::path(zarnu_test::env_path("MARKDOWN_FIXTURES")) / ".." / "markdown_prose";

std::vector<std::string> keys_of(const json::Value& v) {
    std::vector<std::string> out;
    for (const auto& member : v.as_object()) out.push_back(member.key);
    return out;
}

json::Value prose_of(const std::string& doc) {
    const json::Value record = to_json(analyzer::analyze_markdown("doc.md", doc));
    return *record.as_object().find("prose");
}

// Every number below `v` is finite (a non-finite one would be written as
// null, never as a number).
void expect_finite(const json::Value& v, const std::string& where) {
    std::vector<const json::Value*> stack{&v};
    while (!stack.empty()) {
        const json::Value* x = stack.back();
        stack.pop_back();
        if (x->is_array()) {
            for (const json::Value& e : x->as_array()) stack.push_back(&e);
        } else if (x->is_object()) {
            for (const auto& m : x->as_object()) stack.push_back(&m.value);
        } else if (x->type() == json::Value::Type::Float) {
            EXPECT_TRUE(std::isfinite(x->as_float())) << where;
        }
    }
}

TEST(ProseJson, KeysInTheirOrder) {
    prose::ProseReport r;
    r.english.emplace();
    r.japanese.emplace();
    r.japanese->style_conformance.violations = {{"rule-7-fullwidth-kana", "error", 1}};
    r.english->inclusive_language.flags = {{"gendered", "guys", "folks", 2}};
    const json::Value v = prose::to_json(r);
    EXPECT_EQ(keys_of(v), (std::vector<std::string>{"language_detection", "english", "japanese", "meta"}));
    const json::Object& o = v.as_object();
    EXPECT_EQ(keys_of(*o.find("meta")),
              (std::vector<std::string>{"short_doc_warning", "words_counted", "sentences_counted", "blocks_stripped"}));

    const json::Object& en = o.find("english")->as_object();
    EXPECT_EQ(keys_of(en), (std::vector<std::string>{"readability", "lexical", "wording", "inclusive_language",
                                                     "short_doc_warning"}));
    EXPECT_EQ(keys_of(*en.find("readability")),
              (std::vector<std::string>{"flesch_reading_ease", "flesch_kincaid_grade", "gunning_fog", "smog", "ari",
                                        "coleman_liau", "dale_chall_new", "dale_chall_list", "forcast", "lix", "rix",
                                        "ensemble_grade_band"}));
    EXPECT_EQ(keys_of(*en.find("lexical")),
              (std::vector<std::string>{"mattr_50", "hapax_ratio", "dis_ratio", "lexical_density",
                                        "avg_sentence_words", "p90_sentence_words", "max_sentence_words",
                                        "stddev_sentence_words", "avg_word_chars", "p90_word_chars", "sentence_count",
                                        "words_total"}));
    EXPECT_EQ(keys_of(*en.find("wording")),
              (std::vector<std::string>{"passive_ratio", "hedge_density", "weasel_density", "wordy_density",
                                        "adverb_density", "nominalization_density", "expletive_count",
                                        "lexical_illusions", "cliche_density", "nonword_count", "long_sentence_count",
                                        "wording_quality_score"}));
    const json::Object& inclusive = en.find("inclusive_language")->as_object();
    EXPECT_EQ(keys_of(inclusive),
              (std::vector<std::string>{"flags", "inclusive_language_score", "flag_count"}));
    EXPECT_EQ(keys_of(inclusive.find("flags")->as_array().at(0)),
              (std::vector<std::string>{"category", "surface", "preferred", "count"}));

    const json::Object& ja = o.find("japanese")->as_object();
    EXPECT_EQ(keys_of(ja), (std::vector<std::string>{"script_composition", "readability", "lexical", "wording",
                                                     "style_conformance", "short_doc_warning"}));
    EXPECT_EQ(keys_of(*ja.find("script_composition")),
              (std::vector<std::string>{"kanji_ratio", "hiragana_ratio", "katakana_ratio", "latin_ratio",
                                        "digit_ratio", "script_entropy", "visible_chars"}));
    EXPECT_EQ(keys_of(*ja.find("readability")),
              (std::vector<std::string>{"tateishi_rs", "jouyou_grade_mean", "hyougai_ratio"}));
    EXPECT_EQ(keys_of(*ja.find("lexical")),
              (std::vector<std::string>{"avg_sentence_chars", "p90_sentence_chars", "max_sentence_chars",
                                        "comma_period_ratio", "jukugo_density", "sentence_count", "char_count"}));
    EXPECT_EQ(keys_of(*ja.find("wording")),
              (std::vector<std::string>{"politeness_dominant", "keitai_count", "jotai_count", "honorific_count",
                                        "keitai_jotai_mix_count", "weak_phrase_count", "redundant_expression_count",
                                        "doubled_joshi_count", "long_kanji_run_count", "max_comma_violation_count",
                                        "max_ten_violation_count", "long_sentence_count", "wording_quality_score"}));
    const json::Object& style = ja.find("style_conformance")->as_object();
    EXPECT_EQ(keys_of(style), (std::vector<std::string>{"violations", "total_violations", "violation_density_per_1000"}));
    EXPECT_EQ(keys_of(style.find("violations")->as_array().at(0)),
              (std::vector<std::string>{"rule", "severity", "count"}));
}

TEST(ProseJson, AbsentAndNonFiniteValuesAreNull) {
    prose::ProseReport r;
    r.english.emplace();
    r.english->readability.flesch_reading_ease = 61.5;
    r.english->readability.gunning_fog = std::numeric_limits<double>::infinity();
    r.english->readability.ensemble_grade_band = {7.25, std::nullopt};
    r.english->lexical.mattr_50 = std::nan("");
    const std::string text = json::to_string(prose::to_json(r));
    for (const char* piece : {
             "\"flesch_reading_ease\":61.5,\"flesch_kincaid_grade\":null,\"gunning_fog\":null,",
             "\"dale_chall_list\":\"\",",
             "\"ensemble_grade_band\":[7.25,null]",
             "\"mattr_50\":null,",
             "\"japanese\":null,\"meta\":",
         }) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin " << text;
    }
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProseJson, GoldenDocuments) {
    for (const char* name : {"english", "japanese", "mixed", "no_prose"}) {
        const std::string doc = read_file(kFixtures / (std::string(name) + ".md"));
        ASSERT_FALSE(doc.empty()) << name;
        zarnu_test::expect_golden(kFixtures, std::string(name) + ".prose.json",
                                  json::to_string_pretty(prose_of(doc)) + "\n");
    }
}

TEST(ProseJson, DocumentWithoutProse) {
    const json::Value v = prose_of(read_file(kFixtures / "no_prose.md"));
    EXPECT_EQ(json::to_string(v),
              "{\"language_detection\":{\"dominant_language\":\"other\",\"blocks\":[]},\"english\":null,"
              "\"japanese\":null,\"meta\":{\"short_doc_warning\":true,\"words_counted\":0,\"sentences_counted\":0,"
              "\"blocks_stripped\":[\"code\",\"frontmatter\",\"html\",\"math\",\"table\"]}}");
}

TEST(ProseBadInput, EveryNumberFiniteNoCrash) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string doc;
    } cases[] = {
        {"replacement characters", "これは" + fffd + fffd + "です。\n\n" + fffd + "\n"},
        {"invalid bytes", "これは\xFF\xFEです。\xE3\x81\n"},
        {"lone combining marks", "\xCC\x81\xCC\x81 \xE3\x82\x99\xE3\x82\x99 です。\n"},
        {"zero-width characters", "\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xEF\xBB\xBF日本語\xE2\x80\x8Bです。\n"},
        {"half-width katakana", "ｺﾝﾋﾟｭｰﾀｰﾃﾞｽ｡ｱｲｳｴｵ､ｶｷｸｹｺ｡\n"},
        {"only inline code", "`a` `b`\n\n- `c`\n"},
        {"only punctuation", "。。。！？\n\n「」『』\n"},
        {"English with replacement characters", "The tool " + fffd + " reads " + fffd + "files.\n"},
        {"English with combining marks", "A\xCC\x81 \xCC\x81 word e\xCC\x81" "e\xCC\x81 here.\n"},
        {"English with zero-width characters", "Zero\xE2\x80\x8Bwidth \xE2\x80\x8D joiners\xEF\xBB\xBF here.\n"},
        {"a word of 10,000 letters", "A " + std::string(10000, 'x') + " word.\n"},
    };
    for (const auto& c : cases) {
        const json::Value v = prose_of(c.doc);
        expect_finite(v, c.name);
    }
    const json::Value ja = prose_of("日本語です。\xEF\xBD\xB1\xEF\xBD\xB2\n");
    EXPECT_FALSE(ja.as_object().find("japanese")->is_null());
}

TEST(ProseBadInput, LongParagraphWithoutFullStop) {
    std::string doc;
    while (doc.size() < 2'000'000) doc += "日本語の文章がずっと続いていて、";
    doc += "\n";
    const prose::ProseReport r = analyzer::analyze_markdown("doc.md", doc).prose;
    ASSERT_TRUE(r.japanese.has_value());
    EXPECT_EQ(r.japanese->lexical.sentence_count, 1u);
    EXPECT_EQ(r.japanese->lexical.comma_period_ratio, 0.0);
    EXPECT_EQ(r.japanese->wording.long_sentence_count, 1u);
    expect_finite(prose::to_json(r), "long paragraph");

    std::string english;
    while (english.size() < 1'000'000) english += "the tool keeps reading Mr. and Dr. and more words, ";
    english += "\n";
    const prose::ProseReport en = analyzer::analyze_markdown("doc.md", english).prose;
    ASSERT_TRUE(en.english.has_value());
    EXPECT_EQ(en.english->lexical.sentence_count, 1u);
    EXPECT_EQ(en.english->wording.long_sentence_count, 1u);
    expect_finite(prose::to_json(en), "long English paragraph");
}

}  // namespace
