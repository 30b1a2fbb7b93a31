#include "languages/tree_sitter/hook_walker.hpp"

#include <gtest/gtest.h>
#include <tree_sitter/parser.h>

#include <string>

#include "support/analysis.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace {

namespace hw = zarnu_tree_sitter::hook_walker;
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

// Toy hooks over the C grammar: functions open Function spaces, and a bare
// block directly inside another block opens a space of `inner_kind`, so the
// walker's counters can be watched across nested spaces.
class NestingHooks final : public hw::WalkerHooks {
public:
    explicit NestingHooks(SpaceKind::Tag inner_kind) : WalkerHooks(tree_sitter_c()), inner_kind_(inner_kind) {
        table_.add_named("function_definition", hw::flag::kOpensSpace);
        table_.add_named("compound_statement", hw::flag::kOpensSpace);
        table_.add_named("while_statement", hw::flag::kNesting);
        table_.add_named("if_statement", hw::flag::kNesting);
    }
    std::optional<hw::OpenedSpace> open_space(const hw::HookContext& ctx, TSNode node) const override {
        SpaceKind kind = SpaceKind::function();
        if (std::string(ts_node_type(node)) == "compound_statement") {
            if (std::string(ts_node_type(ts_node_parent(node))) != "compound_statement") return std::nullopt;
            kind = SpaceKind(inner_kind_);
        }
        auto state = zarnu_metrics::State::for_opened_space(kind);
        state.set_line_span(ts_node_start_point(node).row, ts_node_end_point(node).row, false);
        return hw::OpenedSpace{std::nullopt, std::move(state), kind, zarnu_tree_sitter::node_span(ctx.line_index, node)};
    }

private:
    SpaceKind::Tag inner_kind_;
};

zarnu_core::MetricSpace walk(const std::string& text, const hw::WalkerHooks& hooks) {
    zarnu_core::LineIndex index(text);
    auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_c(), text);
    EXPECT_TRUE(parsed.ok());
    return hw::Walker::run(parsed.value(), index, hooks);
}

const char* kNested =
    "void outer(void) {\n"
    "    while (1) {\n"
    "        {\n"
    "            if (1) {}\n"
    "        }\n"
    "        if (1) {}\n"
    "    }\n"
    "}\n";

TEST(Walker, NestedFunctionStartsAtNestingZeroOneFunctionDeeper) {
    NestingHooks hooks(SpaceKind::Tag::Function);
    zarnu_core::MetricSpace root = walk(kNested, hooks);
    ASSERT_EQ(root.spaces.size(), 1u);
    const auto& outer = root.spaces[0];
    ASSERT_EQ(outer.spaces.size(), 1u);
    // Inner if: 1 + nesting 0 + function depth 1.
    EXPECT_EQ(int_metric(outer.spaces[0], "cognitive"), 2);
    // while 1, the sibling if after the block 1 + nesting 1, plus the inner 2.
    EXPECT_EQ(int_metric(outer, "cognitive"), 5);
    EXPECT_EQ(outer.spaces[0].span.start_line, 3u);
    EXPECT_EQ(outer.spaces[0].span.end_line, 5u);
    EXPECT_EQ(int_metric(outer.spaces[0], "loc.sloc"), 3);
}

TEST(Walker, ClosureKeepsTheNestingAndAddsItsDepth) {
    NestingHooks hooks(SpaceKind::Tag::Closure);
    zarnu_core::MetricSpace root = walk(kNested, hooks);
    const auto& outer = root.spaces[0];
    // Inner if: 1 + nesting 1 (the while) + closure depth 1.
    EXPECT_EQ(int_metric(outer.spaces[0], "cognitive"), 3);
    EXPECT_EQ(int_metric(outer, "cognitive"), 6);
    EXPECT_EQ(int_metric(root, "nom.closures"), 1);
    EXPECT_EQ(int_metric(root, "nom.functions"), 1);
}

TEST(Walker, UnknownKindsAndErrorNodesCountOnlyACodeLine) {
    hw::RuleTable table(tree_sitter_c());
    const hw::NodeRule& extra = table.rule(65535);
    EXPECT_EQ(extra.flags, 0);
    EXPECT_EQ(extra.line, hw::LineRule::Code);
    EXPECT_EQ(extra.halstead, hw::HalsteadRule::Nothing);
    table.add_named("no_such_kind", hw::flag::kDecision);
    table.add_token("&&", hw::flag::kDecision);
    EXPECT_EQ(table.unmatched(), std::vector<std::string>{"no_such_kind"});
    EXPECT_EQ(table.boolean_operator(table.symbols("&&", false).at(0)), "&&");
}

TEST(Walker, RootSpanAndEmptyText) {
    NestingHooks hooks(SpaceKind::Tag::Function);
    zarnu_core::MetricSpace empty = walk("", hooks);
    EXPECT_EQ(empty.span, (zarnu_core::SourceSpan{0, 0, 1, 1}));
    EXPECT_EQ(int_metric(empty, "loc.sloc"), 0);
    EXPECT_TRUE(empty.spaces.empty());

    // The root starts at its first token: leading blank lines are outside.
    zarnu_core::MetricSpace root = walk("\n\nint x;\nint y;\n", hooks);
    EXPECT_EQ(root.span, (zarnu_core::SourceSpan{2, 16, 3, 4}));
    EXPECT_EQ(int_metric(root, "loc.sloc"), 2);
}

}  // namespace
