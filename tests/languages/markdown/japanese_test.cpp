// The Japanese analysis: character classes, sentences, the lexical group,
// kanji grades, the Tateishi score and its gate, wording and style rules.
#include "languages/markdown/prose/japanese/japanese.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "languages/markdown/prose/japanese/jouyou.hpp"
#include "languages/markdown/prose/japanese/text.hpp"
#include "languages/markdown/prose/japanese/wording.hpp"
#include "support/generated_source.hpp"

namespace {

using namespace zarnu_markdown::prose;
using namespace zarnu_markdown::prose::japanese;
using zarnu_test::repeat;

const JtfViolation* violation(const JapaneseReport& r, const std::string& rule) {
    for (const JtfViolation& v : r.style_conformance.violations) {
        if (v.rule == rule) return &v;
    }
    return nullptr;
}

TEST(JapaneseText, CharacterClasses) {
    const struct {
        char32_t c;
        CharClass cls;
    } cases[] = {
        {U'あ', CharClass::Hiragana}, {U'\U0001B132', CharClass::Hiragana}, {U'ア', CharClass::Katakana},
        {U'・', CharClass::Katakana}, {U'ー', CharClass::Katakana},           {U'\uFF65', CharClass::Katakana},
        {U'ｱ', CharClass::Katakana},  {U'漢', CharClass::Kanji},              {U'々', CharClass::None},
        {U'〇', CharClass::None},     {U'A', CharClass::Latin},              {U'ｚ', CharClass::Latin},
        {U'Ａ', CharClass::Latin},    {U'7', CharClass::Digit},              {U'１', CharClass::Digit},
        {U'。', CharClass::None},     {U'，', CharClass::None},              {U'：', CharClass::None},
        {U'\u3000', CharClass::None}, {U'@', CharClass::None},               {U'é', CharClass::None},
        {U'\uFFFD', CharClass::None},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(c.c), c.cls) << static_cast<unsigned>(c.c);
}

TEST(JapaneseText, Sentences) {
    const struct {
        const char* text;
        std::vector<std::string_view> sentences;
    } cases[] = {
        // The first "。" stands inside the brackets.
        {"「これはペンです。」と彼は言った。", {"「これはペンです。」と彼は言った。"}},
        {"短い文です。次の文です。", {"短い文です。", "次の文です。"}},
        {"すごい！！", {"すごい！", "！"}},
        {"Node.jsを使う。", {"Node.jsを使う。"}},
        {"これは本.あれは本.", {"これは本.", "あれは本."}},
        {"待って...それから。", {"待って...それから。"}},
        {"はい…そうです", {"はい…そうです"}},
        {".から始まる。", {".から始まる。"}},
        {"一つ目\n\n 二つ目 ", {"一つ目", "二つ目"}},
        {"）閉じすぎ。次。", {"）閉じすぎ。", "次。"}},
        {"Is it? Yes!", {"Is it?", "Yes!"}},
        {" \n\n\n\n ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_sentences(c.text), c.sentences) << c.text;
}

TEST(JapaneseAnalysis, LexicalGroupAndComposition) {
    // 今日は晴れ、明日は雨。(10) 昨日も雨でした。(7)
    const JapaneseReport r = analyze("今日は晴れ、明日は雨。昨日も雨でした。");
    EXPECT_EQ(r.lexical.sentence_count, 2u);
    EXPECT_EQ(r.lexical.char_count, 17u);
    EXPECT_EQ(r.lexical.avg_sentence_chars, 8.5);
    EXPECT_EQ(r.lexical.max_sentence_chars, 10u);
    EXPECT_EQ(r.lexical.p90_sentence_chars, 10u);
    EXPECT_EQ(r.lexical.comma_period_ratio, 0.5);
    // Kanji runs 今日 晴 明日 雨 昨日 雨: three of six are compounds.
    EXPECT_EQ(r.lexical.jukugo_density, 0.5);
    EXPECT_EQ(r.script_composition.visible_chars, 16u);
    EXPECT_EQ(r.script_composition.hiragana_ratio, 0.438);
    EXPECT_EQ(r.script_composition.kanji_ratio, 0.563);
    EXPECT_EQ(r.script_composition.katakana_ratio, 0.0);
    EXPECT_EQ(r.script_composition.script_entropy, 0.989);
    EXPECT_TRUE(r.short_doc_warning);
    EXPECT_FALSE(r.readability.tateishi_rs.has_value());
}

TEST(JapaneseAnalysis, OneSentenceAndNoPeriod) {
    const JapaneseReport r = analyze("これは、句点のない文");
    EXPECT_EQ(r.lexical.sentence_count, 1u);
    EXPECT_EQ(r.lexical.p90_sentence_chars, 10u);
    EXPECT_EQ(r.lexical.max_sentence_chars, 10u);
    EXPECT_EQ(r.lexical.comma_period_ratio, 0.0);
}

TEST(JapaneseAnalysis, KanjiGrades) {
    const struct {
        const char* text;
        std::optional<double> mean;
        double hyougai;
    } cases[] = {
        {"一右雨", 1.0, 0.0},
        {"引羽亜哀", 4.5, 0.0},
        // "々" and "〇" are Han but not in the list: grade 8, hyougai.
        {"雨々〇", 5.667, 0.667},
        {"かなだけ", std::nullopt, 0.0},
    };
    for (const auto& c : cases) {
        const JapaneseReport r = analyze(c.text);
        EXPECT_EQ(r.readability.jouyou_grade_mean, c.mean) << c.text;
        EXPECT_EQ(r.readability.hyougai_ratio, c.hyougai) << c.text;
    }
    const JapaneseReport r = analyze("雨々〇");
    ASSERT_NE(violation(r, "rule-3-jouyou-only"), nullptr);
    EXPECT_EQ(violation(r, "rule-3-jouyou-only")->count, 2u);
    EXPECT_EQ(r.lexical.jukugo_density, 0.0);  // "々" and "〇" break the run
}

TEST(JapaneseAnalysis, GradeListEntriesAndLoader) {
    const jouyou::GradeTable& table = jouyou::grade_table();
    for (const auto& [kanji, grade] : {std::pair{U'一', 1}, {U'右', 1}, {U'雨', 1}, {U'引', 2}, {U'羽', 2},
                                       {U'亜', 7}, {U'哀', 7}}) {
        ASSERT_TRUE(table.count(kanji)) << static_cast<unsigned>(kanji);
        EXPECT_EQ(table.at(kanji), grade) << static_cast<unsigned>(kanji);
    }
    EXPECT_FALSE(table.count(U'々'));
    const jouyou::GradeTable parsed =
        jouyou::parse_grade_table("# comment\t1\n一\t1\n 右 \t +2 \r\n雨\t256\n引\t+\n羽\t\n\t3\n亜\t3\n亜\t7\n哀\tx\n");
    EXPECT_EQ(parsed, (jouyou::GradeTable{{U'一', 1}, {U'右', 2}, {U'亜', 7}}));
}

TEST(JapaneseAnalysis, TateishiAndItsGate) {
    // Each sentence: a kanji run of 2, a hiragana run of 3, a katakana run of 2;
    // 7 characters. RS = -0.12*7 + 7.4*3 - 23.18*2 - 5.4*2 + 115.79.
    const std::string sentence = "雨雨あああアア。";
    const JapaneseReport r = analyze(repeat(sentence, 43));  // 301 classified characters
    EXPECT_FALSE(r.short_doc_warning);
    EXPECT_EQ(r.readability.tateishi_rs, 79.99);

    const JapaneseReport few = analyze(repeat(sentence, 42));  // 294
    EXPECT_TRUE(few.short_doc_warning);
    EXPECT_FALSE(few.readability.tateishi_rs.has_value());
    EXPECT_EQ(few.lexical.sentence_count, 42u);

    // Long enough but more than 90 % hiragana.
    const JapaneseReport kana = analyze(repeat("あああああああああああ。", 40));
    EXPECT_TRUE(kana.short_doc_warning);
    EXPECT_FALSE(kana.readability.tateishi_rs.has_value());

    // Long enough but fewer than five sentences.
    const JapaneseReport one = analyze(repeat("雨雨あああアア", 50) + "。");
    EXPECT_TRUE(one.short_doc_warning);
}

TEST(JapaneseWording, Politeness) {
    const struct {
        const char* text;
        const char* dominant;
        std::uint64_t keitai, jotai, honorific, mix, rule1;
    } cases[] = {
        {"ペンです。本です。", "keitai", 2, 0, 0, 0, 0},
        {"ペンです。本だ。", "mixed", 1, 1, 0, 1, 1},
        // Honorific here, polite ("ます") for the style rule.
        {"ございます。本だ。", "mixed", 0, 1, 1, 1, 1},
        // Polite here, neither for the style rule.
        {"でしょう。本だ。", "mixed", 1, 1, 0, 1, 0},
        {"本であった。ペンです。", "mixed", 1, 1, 0, 1, 0},
        {"本だ。本である。ペンです 。", "jotai", 1, 2, 0, 1, 1},
        // The closing bracket stays last and matches nothing.
        {"「ペンです。」", "none", 0, 0, 0, 0, 0},
        {"", "none", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const JapaneseReport r = analyze(c.text);
        EXPECT_EQ(r.wording.politeness_dominant, c.dominant) << c.text;
        EXPECT_EQ(r.wording.keitai_count, c.keitai) << c.text;
        EXPECT_EQ(r.wording.jotai_count, c.jotai) << c.text;
        EXPECT_EQ(r.wording.honorific_count, c.honorific) << c.text;
        EXPECT_EQ(r.wording.keitai_jotai_mix_count, c.mix) << c.text;
        const JtfViolation* v = violation(r, "rule-1-keitai-jotai-consistency");
        EXPECT_EQ(v ? v->count : 0, c.rule1) << c.text;
    }
}

TEST(JapaneseWording, Counts) {
    const struct {
        std::string text;
        std::uint64_t weak, redundant, joshi, kanji_run, commas, ten, long_sentences;
    } cases[] = {
        // Both "のような気がする" and "気がする"; "らしいです" and "らしい".
        {"のような気がする。", 2, 0, 0, 0, 0, 0, 0},
        {"らしいです。", 2, 0, 0, 0, 0, 0, 0},
        {"〜的な話。~的な話。", 1, 0, 0, 0, 0, 0, 0},
        {"することができる。", 0, 2, 0, 0, 0, 0, 0},
        {"ほぼほぼ。", 2, 0, 0, 0, 0, 0, 0},
        // "は" at 1 and 3 counts; at 1 and 2 it does not.
        {"私は本は読む。", 0, 0, 1, 0, 0, 0, 0},
        {"私はは読む。", 0, 0, 0, 0, 0, 0, 0},
        {"一一一一一一一。一一一一一一。", 0, 0, 0, 1, 0, 0, 0},
        {"a,b，c,d,e。a,b,c,d。", 0, 0, 0, 0, 1, 0, 0},
        {"あ、い、う、え、お。", 0, 0, 0, 0, 0, 1, 0},
        {repeat("あ", 101) + "。" + repeat("あ", 100) + "。", 0, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const JapaneseWording w = analyze(c.text).wording;
        EXPECT_EQ(w.weak_phrase_count, c.weak) << c.text;
        EXPECT_EQ(w.redundant_expression_count, c.redundant) << c.text;
        EXPECT_EQ(w.doubled_joshi_count, c.joshi) << c.text;
        EXPECT_EQ(w.long_kanji_run_count, c.kanji_run) << c.text;
        EXPECT_EQ(w.max_comma_violation_count, c.commas) << c.text;
        EXPECT_EQ(w.max_ten_violation_count, c.ten) << c.text;
        EXPECT_EQ(w.long_sentence_count, c.long_sentences) << c.text;
    }
    EXPECT_EQ(wording::count_phrase_occurrences("ああああ", {"ああ"}), 2u);
    EXPECT_EQ(wording::count_phrase_occurrences("ああああ", {"ああ", "あ", ""}), 6u);
    EXPECT_EQ(wording::weak_phrases().size(), 40u);
    EXPECT_EQ(wording::redundant_expressions().size(), 44u);
}

TEST(JapaneseWording, QualityScore) {
    const struct {
        const char* text;
        double score;
    } cases[] = {
        {"ペンです。", 1.0},
        // One weak phrase in one sentence: 0.12 off.
        {"かもしれない。", 0.88},
        // Mixed endings (0.1 off) and the rule-1 density of 1 in 3 characters
        // (0.07 off).
        {"です。だ。", 0.83},
    };
    for (const auto& c : cases) EXPECT_EQ(analyze(c.text).wording.wording_quality_score, c.score) << c.text;
}

TEST(JapaneseStyle, Rules) {
    const struct {
        const char* text;
        const char* rule;
        const char* severity;
        std::uint64_t count;
    } cases[] = {
        {"コンピュータ", "rule-5-trailing-chouonpu", "warn", 1},
        {"データとサーバ", "rule-5-trailing-chouonpu", "warn", 2},
        {"コンピューター", "rule-5-trailing-chouonpu", "warn", 0},
        {"タタ", "rule-5-trailing-chouonpu", "warn", 0},
        {"ｱ", "rule-7-fullwidth-kana", "error", 1},
        {"Ａ１", "rule-8-halfwidth-digits-latin", "warn", 2},
        {"ａ\u3000．，", "rule-11-halfwidth-punct", "info", 3},
    };
    for (const auto& c : cases) {
        const JapaneseReport r = analyze(c.text);
        const JtfViolation* v = violation(r, c.rule);
        if (c.count == 0) {
            EXPECT_EQ(v, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.text;
        EXPECT_EQ(v->severity, c.severity) << c.text;
        EXPECT_EQ(v->count, c.count) << c.text;
    }
    // Order of the rules, total and density: 1 + 1 + 2 in 4 classified
    // characters (ｱ, Ａ, １, 雨; "々" is not classified).
    const JapaneseReport r = analyze("ｱＡ１雨々");
    std::vector<std::string> rules;
    for (const JtfViolation& v : r.style_conformance.violations) rules.push_back(v.rule);
    EXPECT_EQ(rules, (std::vector<std::string>{"rule-3-jouyou-only", "rule-7-fullwidth-kana",
                                               "rule-8-halfwidth-digits-latin"}));
    EXPECT_EQ(r.style_conformance.total_violations, 4u);
    EXPECT_EQ(r.style_conformance.violation_density_per_1000, 1000.0);

    const JapaneseReport clean = analyze("これはペンです。");
    EXPECT_TRUE(clean.style_conformance.violations.empty());
    EXPECT_EQ(clean.style_conformance.total_violations, 0u);
    EXPECT_EQ(clean.style_conformance.violation_density_per_1000, 0.0);
}

TEST(JapaneseAnalysis, SameResultOnManyThreads) {
    const std::string text = repeat("雨雨あああアア、一右。", 40);
    std::vector<JapaneseReport> results(4);
    std::vector<std::thread> threads;
    for (JapaneseReport& r : results) threads.emplace_back([&r, &text] { r = analyze(text); });
    for (std::thread& t : threads) t.join();
    for (const JapaneseReport& r : results) {
        EXPECT_EQ(r.readability.tateishi_rs, results[0].readability.tateishi_rs);
        EXPECT_EQ(r.readability.jouyou_grade_mean, 1.0);
    }
}

}  // namespace
