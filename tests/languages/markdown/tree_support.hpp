#pragma once
// Helpers for the Markdown tree tests: expected nodes written as a kind and
// the text they cover.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/parser.hpp"
#include "tree_checks.hpp"
#include "tree_dump.hpp"

namespace zarnu_test {

// A node of `kind` covering the `nth` (from 0) occurrence of `covers`.
struct ExpectedNode {
    zarnu_markdown::NodeKind kind;
    std::string_view covers;
    int nth = 0;
};

inline zarnu_markdown::Range range_of(std::string_view text, std::string_view covers, int nth) {
    std::size_t at = text.find(covers);
    for (int i = 0; i < nth && at != std::string_view::npos; ++i) at = text.find(covers, at + 1);
    if (at == std::string_view::npos) {
        ADD_FAILURE() << quoted(covers) << " is not in " << quoted(text);
        return {};
    }
    return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + covers.size())};
}

inline bool has_node(const zarnu_markdown::Tree& tree, zarnu_markdown::NodeKind kind, zarnu_markdown::Range r) {
    for (zarnu_markdown::NodeId id = 0; id < tree.size(); ++id) {
        if (tree[id].kind == kind && tree[id].start == r.start && tree[id].end == r.end) return true;
    }
    return false;
}

inline std::size_t count_kind(const zarnu_markdown::Tree& tree, zarnu_markdown::NodeKind kind) {
    std::size_t n = 0;
    for (zarnu_markdown::NodeId id = 0; id < tree.size(); ++id) n += tree[id].kind == kind ? 1 : 0;
    return n;
}

// One case of an extension table: the nodes that must be there, and the
// kinds (with a range) or whole kinds that must not.
struct TreeCase {
    std::string_view markdown;
    std::vector<ExpectedNode> present;
    std::vector<ExpectedNode> absent = {};
    std::vector<zarnu_markdown::NodeKind> absent_kinds = {};
};

inline void check_case(const TreeCase& c, const zarnu_markdown::ParseOptions& options = {}) {
    const zarnu_markdown::Tree tree = zarnu_markdown::parse(c.markdown, options);
    SCOPED_TRACE(quoted(c.markdown) + "\n" + dump_tree(tree, c.markdown));
    EXPECT_EQ(tree_problem(tree, c.markdown), "");
    for (const auto& e : c.present) {
        EXPECT_TRUE(has_node(tree, e.kind, range_of(c.markdown, e.covers, e.nth)))
            << "missing " << zarnu_markdown::node_kind_name(e.kind) << " over " << quoted(e.covers);
    }
    for (const auto& e : c.absent) {
        EXPECT_FALSE(has_node(tree, e.kind, range_of(c.markdown, e.covers, e.nth)))
            << "unexpected " << zarnu_markdown::node_kind_name(e.kind) << " over " << quoted(e.covers);
    }
    for (const auto kind : c.absent_kinds) {
        EXPECT_EQ(count_kind(tree, kind), 0u) << "unexpected " << zarnu_markdown::node_kind_name(kind);
    }
}

}  // namespace zarnu_test
