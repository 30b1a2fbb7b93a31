#pragma once
// English lexical measures: vocabulary diversity (moving-average type-token
// ratio, hapax and dis legomena), the share of content words, and sentence
// and word lengths.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose::english::lexical {

// The stopword set (lower case), built on first use.
const std::unordered_set<std::string>& stopwords_set();

// The nearest-rank 90th percentile: the element at ceil(0.9 n) - 1 of the
// sorted values; 0 for none.
std::uint64_t percentile_u64(const std::vector<std::uint64_t>& values);

EnglishLexical compute(const std::vector<std::vector<std::string>>& sentence_words);

}  // namespace zarnu_markdown::prose::english::lexical
