#pragma once
// The cells of a table row: the text between unescaped pipes, a leading and
// a trailing pipe being optional. Internal to the parser.
#include <cstdint>
#include <string_view>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::detail {

// The cell contents of the row source[line], each trimmed of spaces and
// tabs (an empty cell is an empty range just after its opening pipe).
void split_table_row(std::string_view source, Range line, std::vector<Range>& cells);

// How many cells the row has.
std::uint32_t table_row_cells(std::string_view source, Range line);

// How many cells a delimiter row such as "| :--- | ---: |" has, or 0 when the
// line is not one (every cell a run of "-" with optional ":" at either end,
// and at least one pipe).
std::uint32_t delimiter_row_cells(std::string_view source, Range line);

}  // namespace zarnu_markdown::detail
