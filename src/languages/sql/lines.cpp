#include "languages/sql/lines.hpp"

#include <algorithm>
#include <utility>

#include "core/white_space.hpp"

namespace zarnu_sql {

namespace {

bool is_ascii_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

void add(std::uint32_t& counter) noexcept {
    if (counter < UINT32_MAX) ++counter;
}

std::uint32_t physical_lines(std::string_view text) noexcept {
    std::uint64_t n = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++n;
    return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
}

// Calls visit(number, first byte offset, line) for every line; the line feed
// and one carriage return before it are not part of the line.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
    std::size_t start = 0;
    std::uint32_t number = 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A byte-order mark before the first line is no part of it.
        std::size_t first = start;
        if (start == 0 && line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
            first = 3;
        }
        visit(number, first, line);
        if (number < UINT32_MAX) ++number;
        start = next;
    }
}

bool blank(std::string_view line) {
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || (c >= 0x09 && c <= 0x0D)) continue;
        if (c < 0x80) return false;  // ASCII and not white space
        break;
    }
    return zarnu_core::trim_white_space(line).empty();
}

}  // namespace

SqlLineSummary classify_lines_without_tree(std::string_view text) {
    SqlLineSummary out;
    out.physical_lines = physical_lines(text);
    for_each_line(text, [&](std::uint32_t, std::size_t, std::string_view line) {
        add(blank(line) ? out.blank_lines : out.comment_lines);
    });
    return out;
}

SqlLineSummary classify_lines(std::string_view text, const SegmentTree& tree, const zarnu_core::LineIndex& lines,
                              const std::vector<StatementFacts>& statements) {
    SqlLineSummary out;
    out.physical_lines = physical_lines(text);

    // Comment ranges, sorted and merged so that one forward sweep answers
    // "is this byte inside a comment" for the ascending bytes of the text.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::vector<char> comment_lines(std::size_t{lines.line_count()} + 1, 0);  // by line number
    std::vector<SegmentId> stack;
    if (tree.size() != 0) stack.push_back(tree.root());
    while (!stack.empty()) {
        const SegmentId id = stack.back();
        stack.pop_back();
        const Segment& s = tree[id];
        for (SegmentId c : tree.children(id)) stack.push_back(c);
        if (!is_comment(s.kind) && !is_comment(s.class_kind)) continue;
        ranges.emplace_back(s.start, s.end);
        const std::uint32_t first = lines.line_for_offset(s.start);
        const std::uint32_t last = lines.line_for_offset(s.end == 0 ? 0 : s.end - 1);
        if (last >= comment_lines.size()) comment_lines.resize(std::size_t{last} + 1, 0);
        for (std::uint32_t l = first; l <= last; ++l) {
            comment_lines[l] = 1;
            if (l == UINT32_MAX) break;
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::size_t next_range = 0;
    std::uint32_t covered_to = 0;  // bytes below this lie in a comment seen so far
    auto in_comment = [&](std::uint32_t offset) {
        while (next_range < ranges.size() && ranges[next_range].first <= offset) {
            covered_to = std::max(covered_to, ranges[next_range].second);
            ++next_range;
        }
        return offset < covered_to;
    };

    for_each_line(text, [&](std::uint32_t number, std::size_t first, std::string_view line) {
        if (blank(line)) {
            add(out.blank_lines);
            return;
        }
        bool code = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (is_ascii_space(line[i])) continue;
            if (in_comment(static_cast<std::uint32_t>(first + i))) {
                // The rest of the comment is comment too.
                if (covered_to > first + i + 1) i = std::min<std::size_t>(line.size(), covered_to - first) - 1;
                continue;
            }
            code = true;
            break;
        }
        if (!code) {
            add(out.comment_lines);
            return;
        }
        add(out.code_lines);
        if (number < comment_lines.size() && comment_lines[number]) add(out.comment_lines);
    });

    out.logical_lines = static_cast<std::uint32_t>(std::min<std::size_t>(statements.size(), UINT32_MAX));
    double sum = 0.0;
    for (const StatementFacts& s : statements) {
        const std::uint32_t span = (s.end_line > s.start_line ? s.end_line - s.start_line : 0) + 1;
        out.max_statement_lines = std::max(out.max_statement_lines, span);
        sum += static_cast<double>(span);
    }
    if (!statements.empty()) out.avg_statement_lines = sum / static_cast<double>(statements.size());
    return out;
}

}  // namespace zarnu_sql
