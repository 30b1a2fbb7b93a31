#include "languages/markdown/table_rows.hpp"

#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::detail {

namespace {

template <typename OnCell>
void for_each_cell(std::string_view source, Range line, OnCell on_cell) {
    const std::uint32_t start = text_chars::trim_start_spaces(source, line.start, line.end);
    const std::uint32_t end = text_chars::trim_end_spaces(source, start, line.end);
    std::uint32_t i = start;
    if (i < end && source[i] == '|') ++i;
    std::uint32_t cell_start = i;
    bool any = false;
    auto emit = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t s = text_chars::trim_start_spaces(source, a, b);
        const std::uint32_t e = text_chars::trim_end_spaces(source, s, b);
        on_cell(s == e ? Range{a, a} : Range{s, e});
        any = true;
    };
    while (i < end) {
        const char c = source[i];
        if (c == '\\' && i + 1 < end) {
            i += 2;
        } else if (c == '|') {
            emit(cell_start, i);
            cell_start = ++i;
        } else {
            ++i;
        }
    }
    if (cell_start < end || !any) emit(cell_start, end);
}

}  // namespace

void split_table_row(std::string_view source, Range line, std::vector<Range>& cells) {
    cells.clear();
    for_each_cell(source, line, [&](Range r) { cells.push_back(r); });
}

std::uint32_t table_row_cells(std::string_view source, Range line) {
    std::uint32_t n = 0;
    for_each_cell(source, line, [&](Range) { ++n; });
    return n;
}

std::uint32_t delimiter_row_cells(std::string_view source, Range line) {
    if (source.substr(line.start, line.end - line.start).find('|') == std::string_view::npos) return 0;
    std::uint32_t n = 0;
    bool valid = true;
    for_each_cell(source, line, [&](Range r) {
        ++n;
        std::uint32_t i = r.start;
        if (i < r.end && source[i] == ':') ++i;
        const std::uint32_t dashes = i;
        while (i < r.end && source[i] == '-') ++i;
        if (i == dashes) valid = false;
        if (i < r.end && source[i] == ':') ++i;
        if (i != r.end) valid = false;
    });
    return valid ? n : 0;
}

}  // namespace zarnu_markdown::detail
