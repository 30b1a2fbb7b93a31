#pragma once
// The English analysis of a document's English prose: sentences and words,
// readability, lexical measures, wording and inclusive language.
#include <string_view>

#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose::english {

// `text`: the English blocks of a document joined by blank lines.
EnglishReport analyze(std::string_view text);

}  // namespace zarnu_markdown::prose::english
