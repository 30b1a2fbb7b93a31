// Behaviour of the rule-driven walker that the PowerShell table alone does
// not reach: rules that differ from it in one point.
#include <gtest/gtest.h>

#include <cstring>

#include "languages/powershell/rules.hpp"
#include "support/analysis.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/rule_walker.hpp"

namespace zarnu_powershell::testing {
namespace {

namespace rw = zarnu_tree_sitter::rule_walker;
using rw::CognitiveFact;
using rw::NodeFacts;
using zarnu_test::int_metric;
using zarnu_test::space_at;

bool is(TSNode node, const char* type) { return std::strcmp(ts_node_type(node), type) == 0; }

// The PowerShell rules, except that classes whose name starts with "I" open
// Interface spaces, and that boolean tokens can count one by one instead of
// per expression.
class VariantRules final : public rw::LanguageRules {
public:
    bool token_booleans = false;
    // Pipelines leave the boolean sequence alone, so that other resets show.
    bool keep_sequences = false;

    NodeFacts classify(TSNode node) const override {
        NodeFacts facts = base_.classify(node);
        if (keep_sequences && is(node, "pipeline")) facts.cognitive = CognitiveFact::none();
        if (token_booleans) {
            if (is(node, "logical_expression")) facts.cognitive = CognitiveFact::none();
            if (is(node, "-and") || is(node, "-or")) facts.cognitive = CognitiveFact::boolean_operator();
        }
        return facts;
    }
    std::optional<rw::SpaceOpening> space_for(TSNode node, std::string_view source) const override {
        auto opening = base_.space_for(node, source);
        if (opening && is(node, "class_statement") && opening->name && opening->name->starts_with("I")) {
            opening->kind = zarnu_core::SpaceKind::interface();
        }
        return opening;
    }
    void boolean_operators(TSNode node, const std::function<void(std::string_view)>& observe) const override {
        base_.boolean_operators(node, observe);
    }
    std::uint32_t count_args(TSNode node) const override { return base_.count_args(node); }
    bool is_class_attribute(TSNode node) const override { return base_.is_class_attribute(node); }
    bool is_class_method(TSNode node) const override { return base_.is_class_method(node); }

private:
    PowerShellRules base_;
};

zarnu_core::MetricSpace walk(const rw::LanguageRules& rules, const std::string& text) {
    zarnu_core::SourceFile source("t.ps1", text);
    auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_powershell(), text);
    EXPECT_TRUE(parsed.ok());
    return rw::Walker::run(rules, parsed.value().text(), source.line_index, parsed.value().root());
}

TEST(RuleDrivenWalker, WmcFollowsTheKindOfTheEnclosingSpace) {
    VariantRules rules;
    auto only_interface = walk(rules, "class IShape {\n  [int]$Sides\n  [int] Area() { if ($a) { } }\n}\n");
    const auto& iface = space_at(only_interface, {0});
    EXPECT_EQ(iface.kind.tag(), zarnu_core::SpaceKind::Tag::Interface);
    // Interfaces publish NPA and NPM but not WMC; members count as class
    // members whatever the enclosing kind.
    EXPECT_FALSE(iface.metrics.contains("wmc"));
    EXPECT_FALSE(only_interface.metrics.contains("wmc"));
    EXPECT_EQ(int_metric(iface, "npm.class_methods"), 1);
    EXPECT_EQ(int_metric(iface, "npa.class_attributes"), 1);

    // Beside a class, the file publishes WMC and keeps the two sums apart.
    auto mixed = walk(rules,
                      "class IShape { [int] Area() { if ($a) { } } }\n"
                      "class Square { [int] Area() { return 1 } }\n");
    EXPECT_EQ(int_metric(mixed, "wmc.interfaces"), 2);
    EXPECT_EQ(int_metric(mixed, "wmc.classes"), 1);
    EXPECT_EQ(int_metric(mixed, "wmc"), 3);
}

TEST(RuleDrivenWalker, NegationBreaksABooleanRun) {
    VariantRules rules;
    rules.token_booleans = true;
    // Tokens in source order: -and (+1), -not (remembered), -and (+1).
    auto negated = walk(rules, "$a -and -not $b -and $c\n");
    EXPECT_EQ(int_metric(negated, "cognitive"), 2);
    auto plain = walk(rules, "$a -and $b -and $c\n");
    EXPECT_EQ(int_metric(plain, "cognitive"), 1);
}

TEST(RuleDrivenWalker, FlatIncrementsAndAssignmentsEndABooleanRun) {
    VariantRules rules;
    rules.keep_sequences = true;
    struct Case {
        const char* source;
        std::int64_t cognitive;
    };
    for (const Case& c : {
             // The run goes on across statements: one -and counts once.
             Case{"$a -and $b\n$c -and $d\n", 1},
             Case{"$a -and $b\n$x = $c -and $d\n", 2},
             // -and 1, if 1, else 1, -and again 1.
             Case{"$a -and $b\nif ($x) { } else { $c -and $d }\n", 4},
             Case{"$a -and $b\ntrap { $c -and $d }\n", 3},
         }) {
        EXPECT_EQ(int_metric(walk(rules, c.source), "cognitive"), c.cognitive) << c.source;
    }
}

TEST(RuleDrivenWalker, SpaceOpeningNodeCountsInItsOwnSpace) {
    PowerShellRules rules;
    auto root = walk(rules, "function f {\n  $x = 1\n}\n");
    const auto& f = space_at(root, {0});
    // The function statement's logical line and its keyword operator belong
    // to the function; the file only sees them through the merge.
    EXPECT_EQ(int_metric(f, "loc.lloc"), 2);
    EXPECT_EQ(int_metric(root, "loc.lloc"), 2);
    EXPECT_EQ(int_metric(f, "halstead.N1"), int_metric(root, "halstead.N1"));
    EXPECT_EQ(int_metric(f, "nargs"), 0);
    EXPECT_EQ(int_metric(f, "loc.sloc"), 3);
}

}  // namespace
}  // namespace zarnu_powershell::testing
