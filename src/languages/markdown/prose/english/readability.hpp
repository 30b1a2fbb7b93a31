#pragma once
// English readability: ten classic formulas over the counts of the text, the
// New Dale-Chall score with the NGSL headwords as familiar words, and the
// band spanned by four grade-level formulas.
#include <string>
#include <unordered_set>
#include <vector>

#include "languages/markdown/prose.hpp"
#include "languages/markdown/prose/english/sentences.hpp"

namespace zarnu_markdown::prose::english::readability {

// The familiar-word set (NGSL 1.2 headwords, lower case), built on first use.
const std::unordered_set<std::string>& ngsl_set();

// Whether a word is familiar: itself, less one of "es", "ed", "ing", "ly",
// "s", or its letters alone are a headword (ASCII lower case).
bool is_familiar(const std::string& word);

// Too little text for the formulas: fewer than 100 words or 5 sentences.
bool is_short(const TextCounts& counts);

// The record; every formula null for a short text. `words` is the flat word
// list (for the familiar-word count).
EnglishReadability compute(const TextCounts& counts, const std::vector<const std::string*>& words);

}  // namespace zarnu_markdown::prose::english::readability
