#pragma once
// Line counts of a SQL file: physical, code, comment and blank lines judged
// byte by byte against the comment ranges of the tree, and the statements'
// line spans.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/segment.hpp"

namespace zarnu_sql {

struct SqlLineSummary {
    std::uint32_t physical_lines = 0;
    std::uint32_t code_lines = 0;
    std::uint32_t comment_lines = 0;
    std::uint32_t blank_lines = 0;
    std::uint32_t logical_lines = 0;
    std::uint32_t max_statement_lines = 0;
    double avg_statement_lines = 0.0;
};

SqlLineSummary classify_lines(std::string_view text, const SegmentTree& tree, const zarnu_core::LineIndex& lines,
                              const std::vector<StatementFacts>& statements);
// Without a tree every non-blank line is a comment line.
SqlLineSummary classify_lines_without_tree(std::string_view text);

}  // namespace zarnu_sql
