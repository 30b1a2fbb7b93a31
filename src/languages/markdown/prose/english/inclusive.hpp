#pragma once
// The inclusive-language check: terms of an embedded list (gendered, ableist,
// tech-exclusion and condescending wording) found in the English text, with
// their preferred alternatives and counts.
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose::english::inclusive {

struct Entry {
    std::string category;
    std::string term;          // as listed
    std::string alternatives;
    std::u32string folded;     // the term, simple case folded
};

// The list in its order, built on first use.
const std::vector<Entry>& entries();

// Every entry's whole-word matches, case ignored, counted on their own
// (overlapping entries both count); one pass over the text.
InclusiveLanguageReport check(std::string_view text);

}  // namespace zarnu_markdown::prose::english::inclusive
