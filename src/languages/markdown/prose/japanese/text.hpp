#pragma once
// What the Japanese measures share: the character classes with their script
// runs, the sentence splitter, sentence lengths and sentence endings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarnu_markdown::prose::japanese {

enum class CharClass : std::uint8_t { Hiragana, Katakana, Kanji, Latin, Digit, None };
inline constexpr std::size_t kClassCount = 5;  // the classes before None

CharClass classify(char32_t c) noexcept;

// Per class: the characters, and the runs (maximal stretches of one class;
// an unclassified character ends a run) with their total length.
struct ScriptCounts {
    std::array<std::uint64_t, kClassCount> chars{};
    std::array<std::uint64_t, kClassCount> runs{};
    std::array<std::uint64_t, kClassCount> run_chars{};
    std::uint64_t kanji_runs_of_2 = 0;  // kanji runs of 2 or more
    std::uint64_t kanji_runs_of_7 = 0;  // kanji runs of 7 or more
    std::uint64_t visible_chars = 0;    // classified characters

    std::uint64_t count(CharClass c) const { return chars[static_cast<std::size_t>(c)]; }
    // Mean run length of a class; 0 without runs.
    double mean_run(CharClass c) const;
};

ScriptCounts count_scripts(std::string_view text);

// The sentences in order, each trimmed and not empty: pieces between blank
// lines, cut after "。", "！", "？", "!", "?" and after a "." that follows kana
// or kanji, except inside brackets; "..." and "…" end nothing.
std::vector<std::string_view> split_sentences(std::string_view text);

// Characters that are neither white space nor a sentence-final mark.
std::uint64_t sentence_length(std::string_view sentence);

// The last characters (at most `keep`) of a sentence without its white space
// and without the sentence-final marks at its end.
std::u32string normalised_ending(std::string_view sentence, std::size_t keep);

bool ends_with(const std::u32string& text, std::u32string_view suffix) noexcept;

// Occurrences of a character in text.
std::uint64_t count_char(std::string_view text, char32_t c);

}  // namespace zarnu_markdown::prose::japanese
