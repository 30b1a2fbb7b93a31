// Line classification with and without a tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/lines.hpp"
#include "languages/sql/parser.hpp"

namespace {

struct Counts {
    std::uint32_t physical, code, comment, blank;
    friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << "{physical " << c.physical << ", code " << c.code << ", comment " << c.comment << ", blank " << c.blank
             << "}";
}

zarnu_sql::SqlLineSummary with_tree(const std::string& text) {
    auto outcome = zarnu_sql::parse_sql(text, zarnu_sql::SqlDialectKind::Ansi);
    const zarnu_core::LineIndex lines(text);
    if (!outcome.tree) return zarnu_sql::classify_lines_without_tree(text);
    const auto facts = zarnu_sql::facts::extract(*outcome.tree, lines, false);
    return zarnu_sql::classify_lines(text, *outcome.tree, lines, facts.statements);
}

Counts counts(const zarnu_sql::SqlLineSummary& s) { return {s.physical_lines, s.code_lines, s.comment_lines, s.blank_lines}; }

TEST(SqlLines, ClassifiedAgainstTheCommentsOfTheTree) {
    struct Case {
        std::string text;
        Counts expected;
    };
    const std::vector<Case> cases = {
        {"SELECT 1; -- note", {1, 1, 1, 0}},
        {"-- note\nSELECT 1;", {2, 1, 1, 0}},
        {"/* a\n\n b */", {3, 0, 2, 1}},
        {"/* a\n*/ SELECT 1", {2, 1, 2, 0}},
        {"SELECT 1; -- note\nSELECT 2;", {2, 2, 1, 0}},
        {"\xC2\xA0\nSELECT 1;", {2, 1, 0, 1}},
        {"\xC2\xA0-- x\nSELECT 1;", {2, 2, 1, 0}},
        {"SELECT 1;", {1, 1, 0, 0}},
        {"SELECT 1;\n", {1, 1, 0, 0}},
        {"SELECT 1;\n\n", {2, 1, 0, 1}},
        {"", {0, 0, 0, 0}},
        {"SELECT 1; -- a\r\n\r\n/* b */\r\n", {3, 1, 2, 1}},
        {"\xEF\xBB\xBF-- a\nSELECT 1;", {2, 1, 1, 0}},
        {"\xEF\xBB\xBF\nSELECT 1;", {2, 1, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(counts(with_tree(c.text)), c.expected) << c.text;
}

TEST(SqlLines, WithoutATreeEveryNonBlankLineIsAComment) {
    const auto s = zarnu_sql::classify_lines_without_tree("SELECT 1;\n\n-- note\n");
    EXPECT_EQ(counts(s), (Counts{3, 0, 2, 1}));
    EXPECT_EQ(s.logical_lines, 0u);
}

TEST(SqlLines, StatementSpans) {
    const auto s = with_tree("SELECT 1;\n\nSELECT\n2\n,\n3;");
    EXPECT_EQ(s.logical_lines, 2u);
    EXPECT_EQ(s.max_statement_lines, 4u);
    EXPECT_DOUBLE_EQ(s.avg_statement_lines, 2.5);
    const auto empty = with_tree("-- nothing\n");
    EXPECT_EQ(empty.max_statement_lines, 0u);
    EXPECT_EQ(empty.avg_statement_lines, 0.0);
}

}  // namespace
