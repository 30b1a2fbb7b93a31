#include "languages/markdown/prose/japanese/wording.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/measures.hpp"
#include "languages/markdown/prose/word_list.hpp"

namespace zarnu_markdown::prose::japanese::wording {

namespace {

constexpr std::uint64_t kLongSentence = 101;
constexpr std::uint64_t kCommaLimit = 4;

constexpr std::array<std::u32string_view, 6> kHonorific = {U"いらっしゃる", U"いらっしゃいます", U"召し上がる",
                                                          U"おります",     U"ございます",       U"ございました"};
constexpr std::array<std::u32string_view, 9> kKeitai = {U"です",     U"ます",     U"でした", U"ました", U"ません",
                                                       U"でしょう", U"ましょう", U"ですか", U"ますか"};
constexpr std::array<std::u32string_view, 5> kJotai = {U"だ", U"である", U"だった", U"であった", U"なのだ"};
constexpr std::size_t kLongestEnding = 8;  // "いらっしゃいます"

constexpr std::array<char32_t, 7> kParticles = {U'を', U'は', U'が', U'に', U'で', U'と', U'も'};

template <std::size_t N>
bool ends_with_any(const std::u32string& ending, const std::array<std::u32string_view, N>& suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::u32string_view s) { return ends_with(ending, s); });
}

// Pairs of successive occurrences of one particle that are not adjacent.
std::uint64_t doubled_particles(std::string_view sentence) {
    std::array<std::uint64_t, kParticles.size()> last{};
    std::array<bool, kParticles.size()> seen{};
    std::uint64_t count = 0;
    std::uint64_t position = 0;
    for_each_char(sentence, [&](char32_t c, std::size_t, std::size_t) {
        for (std::size_t k = 0; k < kParticles.size(); ++k) {
            if (c != kParticles[k]) continue;
            if (seen[k] && position - last[k] >= 2) ++count;
            seen[k] = true;
            last[k] = position;
        }
        ++position;
    });
    return count;
}

std::uint64_t commas(std::string_view sentence) {
    std::uint64_t n = 0;
    for_each_char(sentence, [&](char32_t c, std::size_t, std::size_t) {
        if (c == ',' || c == U'，') ++n;
    });
    return n;
}

// Share above `floor` of a rate, scaled by `span` and clamped to [0, 1].
double over(double rate, double floor, double span) { return clamp01((rate - floor) / span); }

}  // namespace

const std::vector<std::string>& weak_phrases() {
    static const std::vector<std::string> list = read_word_list(embedded::ja_weak_phrases_text());
    return list;
}

const std::vector<std::string>& redundant_expressions() {
    static const std::vector<std::string> list = read_word_list(embedded::ja_redundant_expressions_text());
    return list;
}

std::uint64_t count_phrase_occurrences(std::string_view text, const std::vector<std::string>& phrases) {
    std::uint64_t total = 0;
    for (const std::string& phrase : phrases) {
        if (phrase.empty()) continue;
        const std::boyer_moore_horspool_searcher searcher(phrase.begin(), phrase.end());
        for (auto from = text.begin();;) {
            const auto [match, match_end] = searcher(from, text.end());
            if (match == text.end()) break;
            ++total;
            from = match_end;
        }
    }
    return total;
}

JapaneseWording analyze(const Inputs& in) {
    JapaneseWording w;
    for (std::string_view sentence : in.sentences) {
        const std::u32string ending = normalised_ending(sentence, kLongestEnding);
        if (ends_with_any(ending, kHonorific)) {
            ++w.honorific_count;
        } else if (ends_with_any(ending, kKeitai)) {
            ++w.keitai_count;
        } else if (ends_with_any(ending, kJotai)) {
            ++w.jotai_count;
        }
        w.doubled_joshi_count += doubled_particles(sentence);
        if (commas(sentence) >= kCommaLimit) ++w.max_comma_violation_count;
        if (count_char(sentence, U'、') >= kCommaLimit) ++w.max_ten_violation_count;
    }
    const std::uint64_t polite = w.keitai_count + w.honorific_count;
    const std::uint64_t plain = w.jotai_count;
    if (polite + plain == 0) {
        w.politeness_dominant = "none";
    } else if (polite > plain) {
        w.politeness_dominant = "keitai";
    } else if (polite < plain) {
        w.politeness_dominant = "jotai";
    } else {
        w.politeness_dominant = "mixed";
    }
    w.keitai_jotai_mix_count = std::min(polite, plain);

    w.weak_phrase_count = count_phrase_occurrences(in.text, weak_phrases());
    w.redundant_expression_count = count_phrase_occurrences(in.text, redundant_expressions());
    w.long_kanji_run_count = in.scripts.kanji_runs_of_7;
    w.long_sentence_count = static_cast<std::uint64_t>(std::count_if(
        in.sentence_lengths.begin(), in.sentence_lengths.end(), [](std::uint64_t n) { return n >= kLongSentence; }));

    const double s = static_cast<double>(std::max<std::size_t>(in.sentences.size(), 1));
    const auto per_sentence = [&](std::uint64_t n) { return static_cast<double>(n) / s; };
    double score = 1.0 - 0.15 * clamp01((per_sentence(w.long_sentence_count) - 0.05) * 4.0);
    score -= 0.12 * over(per_sentence(w.weak_phrase_count), 0.01, 0.04);
    score -= 0.12 * over(per_sentence(w.redundant_expression_count), 0.01, 0.04);
    score -= 0.1 * over(per_sentence(w.doubled_joshi_count), 0.02, 0.08);
    score -= 0.1 * over(per_sentence(w.long_kanji_run_count), 0.05, 0.2);
    if (w.keitai_jotai_mix_count > 0) {
        score -= 0.1 * over(static_cast<double>(w.keitai_jotai_mix_count) / static_cast<double>(polite + plain), 0.02,
                            0.18);
    }
    score -= 0.08 * over(per_sentence(w.max_comma_violation_count), 0.02, 0.13);
    score -= 0.08 * over(in.hyougai_ratio, 0.05, 0.2);
    score -= 0.07 * over(in.violation_density_per_1000, 0.5, 4.5);
    w.wording_quality_score = round3(clamp01(score));
    return w;
}

}  // namespace zarnu_markdown::prose::japanese::wording
