#pragma once
// English sentences, words and syllables: the sentence splitter (Unicode
// sentence boundaries, joined again after abbreviations and initials), the
// words of a sentence (Unicode word segments holding a letter or digit), the
// syllable counter, and the counts the readability formulas are built from.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarnu_markdown::prose::english {

// Unicode sentence and word boundaries; one per analysis (not shared between
// threads).
class Segmenter {
public:
    Segmenter();
    ~Segmenter();
    Segmenter(const Segmenter&) = delete;
    Segmenter& operator=(const Segmenter&) = delete;

    // Byte offsets of the boundaries of text, 0 and text.size() included.
    std::vector<std::size_t> sentence_boundaries(std::string_view text);
    std::vector<std::size_t> word_boundaries(std::string_view text);

private:
    struct Iterators;
    std::unique_ptr<Iterators> it_;
};

namespace sentences {

// The shared abbreviation set (case kept), built on first use.
const std::unordered_set<std::string>& abbreviations();

// The sentences of an English text in order, each trimmed and not empty.
std::vector<std::string> split_sentences(std::string_view text, Segmenter& segmenter);

}  // namespace sentences

// The words of a sentence: its Unicode word segments that hold a letter or
// digit, case unchanged.
std::vector<std::string> split_words(std::string_view sentence, Segmenter& segmenter);

// Syllables of a word by vowel groups over its ASCII letters, less a silent
// final "e" and a silent "-ed"; 0 without ASCII letters, else at least 1.
std::uint64_t count_syllables(std::string_view word);

// A word of three or more syllables after one "-ing", "-ed" or "-es" is
// dropped; capitalised words count only as first word of their sentence.
bool is_complex_word(std::string_view word, bool first_in_sentence);

// The counts of a text's sentences and words.
struct TextCounts {
    std::uint64_t words = 0;           // W
    std::uint64_t sentences = 0;       // S, also those without words
    std::uint64_t sentences_with_words = 0;
    std::uint64_t syllables = 0;       // Syl
    std::uint64_t polysyllables = 0;   // words of 3 or more syllables
    std::uint64_t letters = 0;         // letters and digits, at most 20 per word
    std::uint64_t long_words = 0;      // words of 7 or more characters
    std::uint64_t monosyllables_150 = 0;  // one-syllable words among the first 150
    std::uint64_t complex_words = 0;
};

TextCounts count_text(const std::vector<std::vector<std::string>>& sentence_words);

// Characters (code points) of a word.
std::uint64_t char_count(std::string_view word);

}  // namespace zarnu_markdown::prose::english
