#include "languages/markdown/prose/english/sentences.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>

#include "core/white_space.hpp"
#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/measures.hpp"
#include "languages/markdown/prose/word_list.hpp"

namespace zarnu_markdown::prose::english {

struct Segmenter::Iterators {
    std::unique_ptr<icu::BreakIterator> sentence;
    std::unique_ptr<icu::BreakIterator> word;
};

Segmenter::Segmenter() : it_(std::make_unique<Iterators>()) {
    UErrorCode status = U_ZERO_ERROR;
    it_->sentence.reset(icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it_->sentence.reset();
    status = U_ZERO_ERROR;
    it_->word.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it_->word.reset();
}

Segmenter::~Segmenter() = default;

namespace {

// Without an iterator (ICU data missing) the text is one segment.
std::vector<std::size_t> boundaries(icu::BreakIterator* iterator, std::string_view text) {
    std::vector<std::size_t> out{0};
    if (iterator != nullptr && !text.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) iterator->setText(utext, status);
        if (U_SUCCESS(status)) {
            for (std::int32_t p = iterator->next(); p != icu::BreakIterator::DONE; p = iterator->next()) {
                out.push_back(static_cast<std::size_t>(p));
            }
        }
        utext_close(utext);
    }
    if (out.back() != text.size()) out.push_back(text.size());
    return out;
}

std::string_view trim_end(std::string_view s) {
    while (const std::size_t n = zarnu_core::trailing_white_space(s)) s.remove_suffix(n);
    return s;
}

// The last white-space-separated token of s (s has no trailing white space).
std::string_view last_token(std::string_view s) {
    std::size_t start = s.size();
    while (start > 0) {
        const text_chars::Decoded d = text_chars::decode_before(s, start);
        if (is_space(d.code)) break;
        start -= d.length;
    }
    return s.substr(start);
}

bool is_abbreviation(std::string_view stem, std::string_view token) {
    const std::unordered_set<std::string>& set = sentences::abbreviations();
    for (const std::string& candidate :
         {std::string(stem), text_chars::lowercase(stem), std::string(token), text_chars::lowercase(token)}) {
        if (set.count(candidate) != 0) return true;
    }
    return false;
}

// Whether the buffer ends a sentence: it ends in ".", "!" or "?", and a
// final "." does not follow an abbreviation or an initial. Reads only the
// end of the buffer.
bool closes_sentence(std::string_view buffer) {
    const std::string_view t = trim_end(buffer);
    if (t.empty()) return false;
    const char last = t.back();
    if (last != '.' && last != '!' && last != '?') return false;
    const std::string_view token = last_token(t);
    if (token.empty() || token.back() != '.') return true;
    const std::string_view stem = token.substr(0, token.size() - 1);
    if (is_abbreviation(stem, token)) return false;
    if (stem.size() == 1 && stem[0] >= 'A' && stem[0] <= 'Z') return false;
    return true;
}

void add_sentence(std::string_view s, std::vector<std::string>& out) {
    s = zarnu_core::trim_white_space(s);
    if (!s.empty()) out.emplace_back(s);
}

void split_paragraph(std::string_view paragraph, Segmenter& segmenter, std::vector<std::string>& out) {
    const std::vector<std::size_t> cuts = segmenter.sentence_boundaries(paragraph);
    if (cuts.size() <= 2) {
        add_sentence(paragraph, out);
        return;
    }
    // The buffer is the paragraph from `start` to the end of the last piece.
    std::size_t start = 0;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const std::string_view buffer = paragraph.substr(start, cuts[i] - start);
        if (!closes_sentence(buffer)) continue;
        add_sentence(buffer, out);
        start = cuts[i];
    }
    if (start < paragraph.size()) add_sentence(paragraph.substr(start), out);
}

}  // namespace

std::vector<std::size_t> Segmenter::sentence_boundaries(std::string_view text) {
    return boundaries(it_->sentence.get(), text);
}

std::vector<std::size_t> Segmenter::word_boundaries(std::string_view text) {
    return boundaries(it_->word.get(), text);
}

namespace sentences {

const std::unordered_set<std::string>& abbreviations() {
    static const std::unordered_set<std::string> set = [] {
        std::unordered_set<std::string> s;
        for_each_list_line(embedded::en_abbreviations_text(), [&](std::string_view line) { s.emplace(line); });
        return s;
    }();
    return set;
}

std::vector<std::string> split_sentences(std::string_view text, Segmenter& segmenter) {
    std::vector<std::string> out;
    for_each_paragraph(text, [&](std::string_view paragraph) { split_paragraph(paragraph, segmenter, out); });
    return out;
}

}  // namespace sentences

std::vector<std::string> split_words(std::string_view sentence, Segmenter& segmenter) {
    std::vector<std::string> words;
    const std::vector<std::size_t> cuts = segmenter.word_boundaries(sentence);
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const std::string_view segment = sentence.substr(cuts[i - 1], cuts[i] - cuts[i - 1]);
        bool has_alnum = false;
        for_each_char(segment, [&](char32_t c, std::size_t, std::size_t) {
            has_alnum = has_alnum || text_chars::is_alphanumeric(c);
        });
        if (has_alnum) words.emplace_back(segment);
    }
    return words;
}

namespace {

bool is_vowel(char c) noexcept {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

std::string ascii_letters_lower(std::string_view word) {
    std::string out;
    for (const char c : word) {
        if (zarnu_core::is_ascii_alpha(c)) out.push_back(zarnu_core::to_ascii_lower(c));
    }
    return out;
}

}  // namespace

std::uint64_t count_syllables(std::string_view word) {
    const std::string s = ascii_letters_lower(word);
    if (s.empty()) return 0;
    std::uint64_t count = 0;
    bool in_vowels = false;
    for (const char c : s) {
        const bool vowel = is_vowel(c);
        if (vowel && !in_vowels) ++count;
        in_vowels = vowel;
    }
    const std::string_view v(s);
    if (v.ends_with('e') && !v.ends_with("le") && count >= 2) --count;
    if (v.ends_with("ed") && count >= 2) {
        const char before = v.size() >= 3 ? v[v.size() - 3] : '\0';
        if (before != 't' && before != 'd') --count;
    }
    return std::max<std::uint64_t>(count, 1);
}

bool is_complex_word(std::string_view word, bool first_in_sentence) {
    if (word.empty()) return false;
    if (!first_in_sentence && word[0] >= 'A' && word[0] <= 'Z') return false;
    std::string letters = ascii_letters_lower(word);
    const std::string_view v(letters);
    // One suffix, and only when something is left.
    if (v.ends_with("ing")) {
        if (v.size() > 3) letters.resize(letters.size() - 3);
    } else if (v.ends_with("ed") || v.ends_with("es")) {
        if (v.size() > 2) letters.resize(letters.size() - 2);
    }
    if (letters.empty()) return false;
    return count_syllables(letters) >= 3;
}

std::uint64_t char_count(std::string_view word) {
    std::uint64_t n = 0;
    for_each_char(word, [&](char32_t, std::size_t, std::size_t) { ++n; });
    return n;
}

TextCounts count_text(const std::vector<std::vector<std::string>>& sentence_words) {
    constexpr std::uint64_t kLetterCap = 20;
    constexpr std::uint64_t kLongWord = 7;
    constexpr std::uint64_t kForcastWords = 150;
    TextCounts c;
    c.sentences = sentence_words.size();
    for (const std::vector<std::string>& words : sentence_words) {
        if (!words.empty()) ++c.sentences_with_words;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            const std::uint64_t syllables = count_syllables(w);
            c.syllables += syllables;
            if (syllables >= 3) ++c.polysyllables;
            if (c.words < kForcastWords && syllables == 1) ++c.monosyllables_150;
            std::uint64_t letters = 0;
            std::uint64_t chars = 0;
            for_each_char(w, [&](char32_t ch, std::size_t, std::size_t) {
                ++chars;
                if ((ch >= '0' && ch <= '9') || text_chars::is_alphabetic(ch)) ++letters;
            });
            c.letters += std::min(letters, kLetterCap);
            if (chars >= kLongWord) ++c.long_words;
            if (is_complex_word(w, i == 0)) ++c.complex_words;
            ++c.words;
        }
    }
    return c;
}

}  // namespace zarnu_markdown::prose::english
