#pragma once
// Rule-driven walk over a tree-sitter syntax tree. A language supplies a
// `LanguageRules` object that names, per node, whether it opens a code space
// and what it counts as; the walker turns those answers into events of the
// metric state machine and returns the finished space tree.
#include <tree_sitter/api.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/line_index.hpp"
#include "core/space.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"
#include "metrics/halstead_builder.hpp"
#include "metrics/space_stack.hpp"
#include "metrics/state.hpp"

namespace zarnu_tree_sitter::rule_walker {

// A node's effect on cognitive complexity and on the nesting passed to its
// children. A boolean or negation operator is the node's own type ("-and",
// "!"); the operators of a sequence are those the rules list for the node
// (`LanguageRules::boolean_operators`).
class CognitiveFact {
public:
    enum class Kind : std::uint8_t {
        None,
        NestingIncrement,
        FlatIncrement,
        BooleanOperator,
        NotOperator,
        ResetBooleans,
        ResetThenBooleans,
        Booleans,
        EnterFunction,
        EnterClosure,
    };

    constexpr CognitiveFact() = default;
    static constexpr CognitiveFact none() { return CognitiveFact(Kind::None); }
    static constexpr CognitiveFact nesting_increment() { return CognitiveFact(Kind::NestingIncrement); }
    static constexpr CognitiveFact flat_increment() { return CognitiveFact(Kind::FlatIncrement); }
    static constexpr CognitiveFact boolean_operator() { return CognitiveFact(Kind::BooleanOperator); }
    static constexpr CognitiveFact not_operator() { return CognitiveFact(Kind::NotOperator); }
    static constexpr CognitiveFact reset_booleans() { return CognitiveFact(Kind::ResetBooleans); }
    // The sequence is reset, then its operators count.
    static constexpr CognitiveFact reset_then_booleans() { return CognitiveFact(Kind::ResetThenBooleans); }
    static constexpr CognitiveFact booleans() { return CognitiveFact(Kind::Booleans); }
    static constexpr CognitiveFact enter_function() { return CognitiveFact(Kind::EnterFunction); }
    static constexpr CognitiveFact enter_closure() { return CognitiveFact(Kind::EnterClosure); }

    constexpr Kind kind() const noexcept { return kind_; }

    friend bool operator==(const CognitiveFact&, const CognitiveFact&) = default;

private:
    constexpr explicit CognitiveFact(Kind kind) : kind_(kind) {}
    Kind kind_ = Kind::None;
};

// What a node's rows count as.
enum class LineFact : std::uint8_t {
    None,     // not recorded; the node's tokens record their own rows
    Logical,  // one logical line
    Comment,  // a comment from its start row to its end row
    Code,     // its start row holds code
};

// Everything one node counts as; the flags are independent.
struct NodeFacts {
    CognitiveFact cognitive;
    bool decision = false;
    bool is_operator = false;
    bool is_operand = false;
    bool exit = false;
    bool abc_branch = false;
    bool abc_condition = false;
    bool abc_assignment = false;
    // The node may open a space: the walker asks `space_for` only then.
    bool opens_space = false;
    // The node may be a member of a class: the walker asks
    // `is_class_attribute` and `is_class_method` only then.
    bool class_member = false;
    LineFact line = LineFact::Code;

    friend bool operator==(const NodeFacts&, const NodeFacts&) = default;
};

// A space opened by a node.
struct SpaceOpening {
    zarnu_core::SpaceKind kind;
    std::optional<std::string> name;
};

// The language-specific part of the walk. Implementations hold no state.
class LanguageRules {
public:
    virtual ~LanguageRules() = default;
    virtual NodeFacts classify(TSNode node) const = 0;
    // Nothing when the node opens no space.
    virtual std::optional<SpaceOpening> space_for(TSNode node, std::string_view source) const = 0;
    // Calls `observe(text)` for each operator of a node whose cognitive fact
    // is a sequence of booleans, in source order.
    virtual void boolean_operators(TSNode node, const std::function<void(std::string_view)>& observe) const = 0;
    // Parameters of a node that opens a Function or Closure space.
    virtual std::uint32_t count_args(TSNode node) const = 0;
    // A public attribute or a method of the enclosing class-like space.
    virtual bool is_class_attribute(TSNode node) const = 0;
    virtual bool is_class_method(TSNode node) const = 0;
};

// The nesting counters as a node hands them to its children; a child's
// changes never reach its siblings or its parent.
using WalkContext = zarnu_metrics::Nesting;

// Writes a copy of `state` into `metrics`, leaving `state` intact for the
// merge into the parent.
void apply_state_to_for_close(const zarnu_metrics::State& state, zarnu_core::MetricSet& metrics);

class Walker {
public:
    // Walks the tree below `root` and returns the root Unit space.
    static zarnu_core::MetricSpace run(const LanguageRules& rules, std::string_view source,
                                       const zarnu_core::LineIndex& line_index, TSNode root);

    // Visits `node` and its whole subtree. Iterative: the depth of the tree
    // costs heap, not call stack.
    void visit_with_ctx(TSNode node, WalkContext ctx);

private:
    Walker(const LanguageRules& rules, std::string_view source, const zarnu_core::LineIndex& line_index,
           TSNode root);

    // Steps taken on entering a node; returns whether it opened a space.
    bool enter(TSNode node);

    const LanguageRules& rules_;
    Utf8Source source_;
    zarnu_metrics::OperatorNumbers operators_;  // by the node's symbol
    const zarnu_core::LineIndex& line_index_;
    zarnu_metrics::SpaceStack spaces_;
};

}  // namespace zarnu_tree_sitter::rule_walker
