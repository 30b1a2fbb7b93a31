#pragma once
// The data files of the prose analysis, compiled into the program (see the
// folder data/; the build turns each file into one of these functions).
#include <string_view>

namespace zarnu_markdown::prose::embedded {

std::string_view kanji_grades_text() noexcept;
std::string_view ja_weak_phrases_text() noexcept;
std::string_view ja_redundant_expressions_text() noexcept;

}  // namespace zarnu_markdown::prose::embedded
