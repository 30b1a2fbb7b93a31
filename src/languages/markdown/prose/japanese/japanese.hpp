#pragma once
// The Japanese analysis of a document's Japanese prose: script composition,
// sentence lengths, kanji grades, Tateishi readability, wording and style.
#include <string_view>

#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose::japanese {

// `text`: the Japanese blocks of a document joined by blank lines.
JapaneseReport analyze(std::string_view text);

}  // namespace zarnu_markdown::prose::japanese
