#pragma once
// English wording: passive voice, hedges, weasel words, wordy phrases,
// adverbs, nominalizations, expletives, repeated words, clichés, non-words,
// long sentences, and the quality score built from them.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose::english::wording {

// A list text as a set: lines trimmed, "#" lines and empty lines skipped,
// entries lower-cased in ASCII.
std::unordered_set<std::string> load_phrase_set(std::string_view text);

// `sentences` and `sentence_words` have the same length and order.
EnglishWording analyze(const std::vector<std::string>& sentences,
                       const std::vector<std::vector<std::string>>& sentence_words);

}  // namespace zarnu_markdown::prose::english::wording
