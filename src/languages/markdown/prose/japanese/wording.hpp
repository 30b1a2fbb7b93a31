#pragma once
// The wording group of the Japanese report: politeness of the sentence
// endings, weak and redundant phrases, doubled particles, long kanji runs,
// comma-heavy and long sentences, and the quality score built from them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/prose.hpp"
#include "languages/markdown/prose/japanese/text.hpp"

namespace zarnu_markdown::prose::japanese::wording {

// The shared phrase lists from the embedded texts, built on first use.
const std::vector<std::string>& weak_phrases();
const std::vector<std::string>& redundant_expressions();

// For each phrase, its non-overlapping occurrences from left to right;
// summed over the list (phrases that overlap each other each count).
std::uint64_t count_phrase_occurrences(std::string_view text, const std::vector<std::string>& phrases);

struct Inputs {
    std::string_view text;
    const std::vector<std::string_view>& sentences;
    const std::vector<std::uint64_t>& sentence_lengths;
    const ScriptCounts& scripts;
    double hyougai_ratio = 0;               // rounded
    double violation_density_per_1000 = 0;  // rounded
};

JapaneseWording analyze(const Inputs& in);

}  // namespace zarnu_markdown::prose::japanese::wording
