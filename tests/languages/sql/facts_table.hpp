#pragma once
// Test-only: the facts of one SQL text for table tests, with the objects
// written and read and the other change risks as the text names them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/parser.hpp"

namespace zarnu_sql_test {

struct TableOutcome {
    zarnu_sql::SqlFileFacts facts;
    std::vector<std::string> writes, reads;  // object names as written, by name
    std::vector<std::string> risks;          // the other change risks, in the order recorded
    std::size_t uncovered = 0;               // code bytes outside the file's segments
};

inline std::optional<TableOutcome> table_outcome(const std::string& text, zarnu_sql::SqlDialectKind dialect) {
    auto parsed = zarnu_sql::parse_sql(text, dialect);
    if (!parsed.tree) {
        ADD_FAILURE() << "no tree for " << text;
        return std::nullopt;
    }
    const zarnu_sql::SegmentTree& tree = *parsed.tree;
    const zarnu_core::LineIndex lines(text);
    TableOutcome out;
    out.facts = zarnu_sql::facts::extract(tree, lines, true);
    for (const auto& item : out.facts.change_risk_items) {
        const std::string name = text.substr(item.start_byte, item.end_byte - item.start_byte);
        if (item.kind == zarnu_sql::ChangeRiskKind::WriteObject) {
            out.writes.push_back(name);
        } else if (item.kind == zarnu_sql::ChangeRiskKind::ReadObject) {
            out.reads.push_back(name);
        } else {
            out.risks.emplace_back(zarnu_sql::change_risk_kind_label(item.kind));
        }
    }
    // Every byte that is not white space lies in one of the file's segments.
    std::vector<bool> covered(text.size(), false);
    for (zarnu_sql::SegmentId child : tree.children(tree.root())) {
        for (std::uint32_t b = tree[child].start; b < tree[child].end; ++b) covered[b] = true;
    }
    for (std::size_t b = 0; b < text.size(); ++b) {
        const char ch = text[b];
        if (!covered[b] && ch != ' ' && ch != '\n' && ch != '\t' && ch != '\r') ++out.uncovered;
    }
    return out;
}

}  // namespace zarnu_sql_test
