#include "languages/markdown/prose/japanese/japanese.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "languages/markdown/prose/japanese/jouyou.hpp"
#include "languages/markdown/prose/japanese/jtf.hpp"
#include "languages/markdown/prose/japanese/text.hpp"
#include "languages/markdown/prose/japanese/wording.hpp"
#include "languages/markdown/prose/measures.hpp"

namespace zarnu_markdown::prose::japanese {

namespace {

constexpr std::uint64_t kMissingGrade = 8;
// Below these the text is too short for a stable readability score.
constexpr std::uint64_t kMinVisibleChars = 300;
constexpr std::uint64_t kMinSentences = 5;
constexpr double kMaxHiraganaRatio = 0.9;

ScriptComposition composition_of(const ScriptCounts& counts) {
    const double v = static_cast<double>(std::max<std::uint64_t>(counts.visible_chars, 1));
    const std::array<double, kClassCount> ratio = {
        static_cast<double>(counts.count(CharClass::Hiragana)) / v,
        static_cast<double>(counts.count(CharClass::Katakana)) / v,
        static_cast<double>(counts.count(CharClass::Kanji)) / v,
        static_cast<double>(counts.count(CharClass::Latin)) / v,
        static_cast<double>(counts.count(CharClass::Digit)) / v,
    };
    double entropy = 0.0;
    for (const double p : ratio) {
        if (p > 0.0) entropy -= p * std::log2(p);
    }
    ScriptComposition c;
    c.hiragana_ratio = round3(ratio[0]);
    c.katakana_ratio = round3(ratio[1]);
    c.kanji_ratio = round3(ratio[2]);
    c.latin_ratio = round3(ratio[3]);
    c.digit_ratio = round3(ratio[4]);
    c.script_entropy = round3(entropy);
    c.visible_chars = counts.visible_chars;
    return c;
}

struct Grades {
    std::uint64_t sum = 0;
    std::uint64_t han = 0;
    std::uint64_t hyougai = 0;
};

// Every Han character, "々" and "〇" included, against the grade table.
Grades grades_of(std::string_view text) {
    const jouyou::GradeTable& table = jouyou::grade_table();
    Grades g;
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
        if (!text_chars::is_han(c)) return;
        ++g.han;
        const auto it = table.find(c);
        if (it != table.end()) {
            g.sum += it->second;
        } else {
            g.sum += kMissingGrade;
            ++g.hyougai;
        }
    });
    return g;
}

// The published formula of Tateishi over mean run lengths, the mean sentence
// length and the ratio of "、" to "。".
double tateishi(const ScriptCounts& counts, double mean_sentence, double comma_period) {
    const double la = counts.mean_run(CharClass::Latin);
    const double lh = counts.mean_run(CharClass::Hiragana);
    const double lc = counts.mean_run(CharClass::Kanji);
    const double lk = counts.mean_run(CharClass::Katakana);
    return -0.12 * mean_sentence - 1.37 * la + 7.4 * lh - 23.18 * lc - 5.4 * lk - 4.67 * comma_period + 115.79;
}

}  // namespace

JapaneseReport analyze(std::string_view text) {
    JapaneseReport r;
    const ScriptCounts counts = count_scripts(text);
    r.script_composition = composition_of(counts);

    const std::vector<std::string_view> sentences = split_sentences(text);
    std::vector<std::uint64_t> lengths;
    lengths.reserve(sentences.size());
    std::uint64_t commas = 0;  // "、"
    std::uint64_t periods = 0;  // "。"
    for (std::string_view s : sentences) {
        lengths.push_back(sentence_length(s));
        commas += count_char(s, U'、');
        periods += count_char(s, U'。');
    }
    const std::uint64_t char_count = std::accumulate(lengths.begin(), lengths.end(), std::uint64_t{0});
    const double n = static_cast<double>(sentences.size());
    const double comma_period = periods == 0 ? 0.0 : static_cast<double>(commas) / static_cast<double>(periods);

    r.short_doc_warning = counts.visible_chars < kMinVisibleChars ||
                          r.script_composition.hiragana_ratio > kMaxHiraganaRatio ||
                          sentences.size() < kMinSentences;
    if (!r.short_doc_warning) {
        r.readability.tateishi_rs = round3(tateishi(counts, static_cast<double>(char_count) / n, comma_period));
    }

    const Grades grades = grades_of(text);
    if (grades.han > 0) {
        const double han = static_cast<double>(grades.han);
        r.readability.jouyou_grade_mean = round3(static_cast<double>(grades.sum) / han);
        r.readability.hyougai_ratio = round3(static_cast<double>(grades.hyougai) / han);
    }

    JapaneseLexical& lex = r.lexical;
    lex.sentence_count = sentences.size();
    lex.char_count = char_count;
    lex.avg_sentence_chars = sentences.empty() ? 0.0 : round3(static_cast<double>(char_count) / n);
    lex.max_sentence_chars = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    lex.p90_sentence_chars = p90(lengths);
    lex.comma_period_ratio = round3(comma_period);
    const std::uint64_t kanji_runs = counts.runs[static_cast<std::size_t>(CharClass::Kanji)];
    lex.jukugo_density =
        kanji_runs == 0 ? 0.0 : round3(static_cast<double>(counts.kanji_runs_of_2) / static_cast<double>(kanji_runs));

    r.style_conformance = jtf::analyze({text, sentences, grades.hyougai, counts.visible_chars});
    r.wording = wording::analyze({text, sentences, lengths, counts, r.readability.hyougai_ratio,
                                  r.style_conformance.violation_density_per_1000});
    return r;
}

}  // namespace zarnu_markdown::prose::japanese
