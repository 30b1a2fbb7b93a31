#include "languages/markdown/prose/english/lexical.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/ascii.hpp"
#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/english/sentences.hpp"
#include "languages/markdown/prose/measures.hpp"
#include "languages/markdown/prose/word_list.hpp"

namespace zarnu_markdown::prose::english::lexical {

namespace {

constexpr std::size_t kWindow = 50;

// Mean over the windows of 50 words of distinct words / 50, sliding by one;
// for fewer words their distinct share. `ids` numbers the distinct words from
// 0; each step updates two counts.
double mattr(const std::vector<std::uint32_t>& ids, std::size_t types) {
    const std::size_t n = ids.size();
    if (n == 0) return 0.0;
    if (n < kWindow) return static_cast<double>(types) / static_cast<double>(n);
    std::vector<std::uint32_t> counts(types, 0);
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < kWindow; ++i) {
        if (counts[ids[i]]++ == 0) ++distinct;
    }
    double sum = static_cast<double>(distinct) / static_cast<double>(kWindow);
    for (std::size_t start = 1; start + kWindow <= n; ++start) {
        if (--counts[ids[start - 1]] == 0) --distinct;
        if (counts[ids[start + kWindow - 1]]++ == 0) ++distinct;
        sum += static_cast<double>(distinct) / static_cast<double>(kWindow);
    }
    return sum / static_cast<double>(n - kWindow + 1);
}

}  // namespace

const std::unordered_set<std::string>& stopwords_set() {
    static const std::unordered_set<std::string> set = [] {
        std::unordered_set<std::string> s;
        for_each_list_line(embedded::en_stopwords_text(),
                           [&](std::string_view line) { s.insert(zarnu_core::ascii_lowercase(line)); });
        return s;
    }();
    return set;
}

std::uint64_t percentile_u64(const std::vector<std::uint64_t>& values) { return p90(values); }

EnglishLexical compute(const std::vector<std::vector<std::string>>& sentence_words) {
    EnglishLexical l;
    std::vector<std::uint64_t> sentence_lengths;
    std::vector<std::uint64_t> word_lengths;
    std::vector<std::string> lower;
    for (const std::vector<std::string>& words : sentence_words) {
        if (!words.empty()) sentence_lengths.push_back(words.size());
        for (const std::string& w : words) {
            word_lengths.push_back(char_count(w));
            lower.push_back(zarnu_core::ascii_lowercase(w));
        }
    }

    const std::size_t n = sentence_lengths.size();
    l.sentence_count = n;
    if (n > 0) {
        double sum = 0;
        for (const std::uint64_t x : sentence_lengths) sum += static_cast<double>(x);
        const double mean = sum / static_cast<double>(n);
        double squares = 0;
        for (const std::uint64_t x : sentence_lengths) {
            const double d = static_cast<double>(x) - mean;
            squares += d * d;
        }
        l.avg_sentence_words = round3(mean);
        l.stddev_sentence_words = round3(std::sqrt(squares / static_cast<double>(n)));
        l.p90_sentence_words = percentile_u64(sentence_lengths);
        l.max_sentence_words = *std::max_element(sentence_lengths.begin(), sentence_lengths.end());
    }

    const std::size_t words = lower.size();
    l.words_total = words;
    if (words == 0) return l;
    double chars = 0;
    for (const std::uint64_t x : word_lengths) chars += static_cast<double>(x);
    l.avg_word_chars = round3(chars / static_cast<double>(words));
    l.p90_word_chars = percentile_u64(word_lengths);

    // Each distinct word gets a number, its occurrences a count.
    std::unordered_map<std::string_view, std::uint32_t> id_of;
    std::vector<std::uint32_t> ids;
    std::vector<std::uint64_t> occurrences;
    std::vector<char> is_stopword;
    ids.reserve(words);
    const std::unordered_set<std::string>& stop = stopwords_set();
    std::uint64_t stopwords = 0;
    for (const std::string& w : lower) {
        const auto [it, added] = id_of.try_emplace(w, static_cast<std::uint32_t>(occurrences.size()));
        if (added) {
            occurrences.push_back(0);
            is_stopword.push_back(stop.count(w) != 0 ? 1 : 0);
        }
        ids.push_back(it->second);
        ++occurrences[it->second];
        stopwords += static_cast<std::uint64_t>(is_stopword[it->second]);
    }
    l.mattr_50 = round3(mattr(ids, occurrences.size()));
    std::uint64_t once = 0;
    std::uint64_t twice = 0;
    for (const std::uint64_t count : occurrences) {
        if (count == 1) ++once;
        if (count == 2) ++twice;
    }
    const double t = static_cast<double>(occurrences.size());
    l.hapax_ratio = round3(static_cast<double>(once) / t);
    l.dis_ratio = round3(static_cast<double>(twice) / t);
    l.lexical_density = round3(1.0 - static_cast<double>(stopwords) / static_cast<double>(words));
    return l;
}

}  // namespace zarnu_markdown::prose::english::lexical
