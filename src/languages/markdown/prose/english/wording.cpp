#include "languages/markdown/prose/english/wording.hpp"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "core/ascii.hpp"
#include "core/white_space.hpp"
#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/english/phrase_matcher.hpp"
#include "languages/markdown/prose/english/sentences.hpp"
#include "languages/markdown/prose/measures.hpp"
#include "languages/markdown/prose/word_list.hpp"

namespace zarnu_markdown::prose::english::wording {

namespace {

using zarnu_core::ascii_lowercase;
using StringSet = std::unordered_set<std::string>;

constexpr std::size_t kLongestWindow = 4;
constexpr std::size_t kLongSentenceWords = 30;

const StringSet& hedge_set() {
    static const StringSet set = load_phrase_set(embedded::en_hedges_text());
    return set;
}
const StringSet& weasel_set() {
    static const StringSet set = load_phrase_set(embedded::en_weasel_words_text());
    return set;
}
const StringSet& nonword_set() {
    static const StringSet set = load_phrase_set(embedded::en_nonwords_text());
    return set;
}
const StringSet& irregular_past_participles() {
    static const StringSet set = load_phrase_set(embedded::en_irregular_past_participles_text());
    return set;
}
const StringSet& adverb_exceptions() {
    static const StringSet set = [] {
        StringSet s;
        std::string_view text = embedded::en_adverb_exceptions_text();
        const auto is_separator = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty()) {
            std::size_t i = 0;
            while (i < text.size() && !is_separator(text[i])) ++i;
            if (i > 0) s.insert(ascii_lowercase(text.substr(0, i)));
            text.remove_prefix(std::min(i + 1, text.size()));
        }
        return s;
    }();
    return set;
}
// Distinct entries, so a repeated line counts once.
std::vector<std::string> distinct_entries(std::string_view text) {
    const StringSet set = load_phrase_set(text);
    return {set.begin(), set.end()};
}
const PhraseMatcher& wordy_matcher() {
    static const PhraseMatcher matcher(distinct_entries(embedded::en_wordy_phrases_text()));
    return matcher;
}
const PhraseMatcher& cliche_matcher() {
    static const PhraseMatcher matcher(distinct_entries(embedded::en_cliches_text()));
    return matcher;
}

// Compiled once; a pattern that did not compile is null and finds nothing.
std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), error, status));
    return U_SUCCESS(status) ? std::move(p) : nullptr;
}
const icu::RegexPattern* passive_regex() {
    static const std::unique_ptr<icu::RegexPattern> p =
        compile("(?i)\\b(am|is|are|was|were|be|been|being)\\s+(\\w+)\\b");
    return p.get();
}
const icu::RegexPattern* expletive_regex() {
    static const std::unique_ptr<icu::RegexPattern> p = compile("(?i)^\\s*(there|it)\\s+(is|are|was|were)\\b");
    return p.get();
}

// A matcher of its own per analysis: patterns are shared, matchers are not.
class Matcher {
public:
    explicit Matcher(const icu::RegexPattern* pattern) {
        if (pattern == nullptr) return;
        UErrorCode status = U_ZERO_ERROR;
        matcher_.reset(pattern->matcher(status));
        if (U_FAILURE(status)) matcher_.reset();
    }
    ~Matcher() { utext_close(text_); }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // Points the matcher at text (kept alive by the caller).
    bool reset(std::string_view text) {
        if (!matcher_) return false;
        UErrorCode status = U_ZERO_ERROR;
        text_ = utext_openUTF8(text_, text.data(), static_cast<std::int64_t>(text.size()), &status);
        if (U_FAILURE(status)) return false;
        matcher_->reset(text_);
        return true;
    }
    bool find() {
        UErrorCode status = U_ZERO_ERROR;
        return matcher_->find(status) && U_SUCCESS(status);
    }
    // Byte range of a group of the last match.
    std::string_view group(std::string_view text, int n) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int64_t start = matcher_->start64(n, status);
        const std::int64_t end = matcher_->end64(n, status);
        if (U_FAILURE(status) || start < 0 || end < start) return {};
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    }

private:
    std::unique_ptr<icu::RegexMatcher> matcher_;
    UText* text_ = nullptr;
};

bool is_passive(std::string_view sentence, Matcher& passive) {
    if (!passive.reset(sentence)) return false;
    while (passive.find()) {
        const std::string word = ascii_lowercase(passive.group(sentence, 2));
        if ((word.size() >= 2 && std::string_view(word).ends_with("ed")) || irregular_past_participles().count(word)) {
            return true;
        }
    }
    return false;
}

// Window lookups: every run of 1 to 4 tokens from each start, joined by one
// space.
std::uint64_t count_windows(const std::vector<std::string>& tokens, const StringSet& set) {
    std::uint64_t hits = 0;
    std::string window;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        window.clear();
        for (std::size_t n = 1; n <= kLongestWindow && i + n <= tokens.size(); ++n) {
            if (n > 1) window += ' ';
            window += tokens[i + n - 1];
            if (set.count(window) != 0) ++hits;
        }
    }
    return hits;
}

// The sentence split at white space, each piece trimmed of characters that
// are neither letters nor digits, empty pieces dropped, ASCII lower case.
std::vector<std::string> sentence_tokens(std::string_view sentence) {
    std::vector<std::string> out;
    std::string piece;
    const auto flush = [&] {
        std::size_t begin = 0;
        std::size_t end = piece.size();
        while (begin < end) {
            const text_chars::Decoded d = text_chars::decode_at(piece, begin);
            if (text_chars::is_alphanumeric(d.code)) break;
            begin += d.length;
        }
        while (end > begin) {
            const text_chars::Decoded d = text_chars::decode_before(piece, end);
            if (text_chars::is_alphanumeric(d.code)) break;
            end -= d.length;
        }
        if (end > begin) out.push_back(ascii_lowercase(std::string_view(piece).substr(begin, end - begin)));
        piece.clear();
    };
    for_each_char(sentence, [&](char32_t c, std::size_t at, std::size_t length) {
        if (is_space(c)) {
            flush();
        } else {
            piece.append(sentence.substr(at, length));
        }
    });
    flush();
    return out;
}

bool has_letter(std::string_view token) {
    bool found = false;
    for_each_char(token, [&](char32_t c, std::size_t, std::size_t) { found = found || text_chars::is_alphabetic(c); });
    return found;
}

bool is_adverb(const std::string& w) {
    return w.size() >= 2 && std::string_view(w).ends_with("ly") && char_count(w) >= 4 && !adverb_exceptions().count(w);
}

bool is_nominalization(const std::string& w) {
    static constexpr std::string_view kSuffixes[] = {"tion", "sion", "ment", "ence", "ance", "ity", "ness", "ism"};
    if (char_count(w) < 6) return false;
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                       [&](std::string_view suffix) { return std::string_view(w).ends_with(suffix); });
}

// min(1, max(0, (x - lo) / (hi - lo))).
double r(double x, double lo, double hi) { return std::min(1.0, std::max(0.0, (x - lo) / (hi - lo))); }

}  // namespace

StringSet load_phrase_set(std::string_view text) {
    StringSet set;
    for_each_list_line(text, [&](std::string_view line) { set.insert(ascii_lowercase(line)); });
    return set;
}

EnglishWording analyze(const std::vector<std::string>& sentences,
                       const std::vector<std::vector<std::string>>& sentence_words) {
    EnglishWording out;
    std::uint64_t s_count = 0;
    for (const std::string& s : sentences) {
        if (!zarnu_core::trim_white_space(s).empty()) ++s_count;
    }
    std::vector<std::string> all_words;
    for (const std::vector<std::string>& words : sentence_words) {
        for (const std::string& w : words) all_words.push_back(ascii_lowercase(w));
    }
    const std::uint64_t w_count = all_words.size();
    if (s_count == 0 || w_count == 0) return out;
    const double s = static_cast<double>(s_count);
    const double w = static_cast<double>(w_count);

    Matcher passive(passive_regex());
    Matcher expletive(expletive_regex());
    std::vector<std::uint32_t> scratch;
    std::uint64_t passive_sentences = 0;
    std::uint64_t weasel = 0;
    std::uint64_t wordy = 0;
    std::uint64_t cliches = 0;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const std::string& sentence = sentences[i];
        if (!zarnu_core::trim_white_space(sentence).empty() && is_passive(sentence, passive)) ++passive_sentences;
        std::vector<std::string> tokens = sentence_tokens(sentence);
        // Inline code stands in the text as U+FFFC: no weasel words there.
        if (sentence.find("\xEF\xBF\xBC") == std::string::npos) weasel += count_windows(tokens, weasel_set());
        const std::string lower = ascii_lowercase(sentence);
        wordy += wordy_matcher().count_distinct(lower, scratch);
        cliches += cliche_matcher().count_distinct(lower, scratch);
        if (expletive.reset(sentence) && expletive.find()) ++out.expletive_count;
        std::erase_if(tokens, [](const std::string& t) { return !has_letter(t); });
        for (std::size_t k = 1; k < tokens.size(); ++k) {
            if (tokens[k] == tokens[k - 1]) ++out.lexical_illusions;
        }
        if (i < sentence_words.size() && sentence_words[i].size() > kLongSentenceWords) ++out.long_sentence_count;
    }
    const std::uint64_t hedges = count_windows(all_words, hedge_set());
    std::uint64_t adverbs = 0;
    std::uint64_t nominalizations = 0;
    for (const std::string& word : all_words) {
        if (is_adverb(word)) ++adverbs;
        if (is_nominalization(word)) ++nominalizations;
        if (nonword_set().count(word) != 0) ++out.nonword_count;
    }

    const double passive_ratio = static_cast<double>(passive_sentences) / s;
    const double hedge_density = static_cast<double>(hedges) / w;
    const double weasel_density = static_cast<double>(weasel) / w;
    const double wordy_density = static_cast<double>(wordy) / w;
    const double adverb_density = static_cast<double>(adverbs) / w;
    const double nominalization_density = static_cast<double>(nominalizations) / w;
    const double cliche_density = static_cast<double>(cliches) / std::max(w / 1000.0, 1.0);
    const double long_ratio = static_cast<double>(out.long_sentence_count) / s;

    double score = 1.0;
    score -= 0.18 * r(passive_ratio, 0.25, 0.60);
    score -= 0.15 * r(hedge_density, 0.02, 0.08);
    score -= 0.12 * r(weasel_density, 0.01, 0.05);
    score -= 0.12 * r(wordy_density, 0.01, 0.05);
    score -= 0.10 * r(adverb_density, 0.02, 0.06);
    score -= 0.08 * r(nominalization_density, 0.08, 0.20);
    score -= 0.08 * std::min(1.0, std::max(0.0, (long_ratio - 0.05) * 4.0));
    score -= 0.07 * r(cliche_density, 0.002, 0.02);
    if (out.lexical_illusions > 0) score -= 0.05;
    if (out.nonword_count > 0) score -= 0.05;
    score = std::min(std::max(score, 0.0), 1.0);

    out.passive_ratio = round3(passive_ratio);
    out.hedge_density = round3(hedge_density);
    out.weasel_density = round3(weasel_density);
    out.wordy_density = round3(wordy_density);
    out.adverb_density = round3(adverb_density);
    out.nominalization_density = round3(nominalization_density);
    out.cliche_density = round3(cliche_density);
    out.wording_quality_score = round3(score);
    return out;
}

}  // namespace zarnu_markdown::prose::english::wording
