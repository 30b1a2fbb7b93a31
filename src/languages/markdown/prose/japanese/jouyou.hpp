#pragma once
// The kanji grade table: 1 to 6 for the elementary-school grades, 7 for the
// rest of the general-use list. A kanji that is missing counts as grade 8.
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace zarnu_markdown::prose::japanese::jouyou {

using GradeTable = std::unordered_map<char32_t, std::uint8_t>;

// The shared table from the embedded list, built on first use; read-only.
const GradeTable& grade_table();

// A table from list text: lines of kanji, TAB, grade ("+" allowed, at most
// 255); "#" lines, empty lines and lines that do not parse are skipped; a
// later line for the same kanji wins.
GradeTable parse_grade_table(std::string_view text);

}  // namespace zarnu_markdown::prose::japanese::jouyou
