#pragma once
// The Kotlin parse-tree walker: opens the spaces of a file or script
// (classes, interfaces, objects, functions, accessors, lambdas) and reports
// every metric event of the tree to the innermost one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "core/space.hpp"
#include "core/span.hpp"
#include "languages/antlr/comments.hpp"
#include "metrics/space_stack.hpp"
#include "tree/ParseTree.h"

namespace antlr4 {
class ParserRuleContext;
class Token;
}  // namespace antlr4

namespace zarnu_kotlin::walker {

// What the visit of a node hands to the visit of each of its children.
struct VisitFlags {
    // On the else branch of an if, along a chain of single-expression rules:
    // an if reached so is an else-if.
    bool else_branch = false;
    // A member declaration directly in a class body, or the declaration
    // wrapping one: it counts as a member of the class.
    bool class_member = false;
    // Every token below is an operand (the children of a simpleIdentifier).
    bool operand_tokens = false;
    // Inside the body of an enum entry or an object literal.
    bool anonymous_body = false;
    // For the nodes of a member property: 1 public, 0 not public, 2 not a
    // member property of a class-like space.
    std::uint8_t property_visibility = 2;
    // For the nodes of a member property: its owner is an interface.
    bool interface_owner = false;
};

// Visibility of a declaration by its modifiers.
inline constexpr std::uint8_t kNotPublic = 0;
inline constexpr std::uint8_t kPublic = 1;
inline constexpr std::uint8_t kNoVisibility = 2;

// The visibility the first `modifiers` child of `ctx` gives: kPublic for
// `public`, kNotPublic for `private`, `protected` or `internal`,
// kNoVisibility when it names none.
std::uint8_t visibility_from_modifiers_of(const antlr4::ParserRuleContext& ctx);

// Blanks and comments at the start of a token's text: the line feeds among
// them and the offset of the first other byte (the text's length when there
// is none).
struct Trivia {
    std::uint32_t line_feeds = 0;
    std::size_t offset = 0;
};
Trivia leading_trivia(std::string_view text);

class Walker {
public:
    // Starts with the root Unit (its span set by set_root_span).
    Walker(std::string_view text, const zarnu_core::LineIndex& line_index);

    // Walks `node` and everything below it with an explicit stack, so the
    // depth of the tree costs no call stack.
    void visit(antlr4::tree::ParseTree* node, const VisitFlags& flags);
    // Sets the root Unit's span, known once the parse has ended.
    void set_root_span(zarnu_core::SourceSpan span) { spaces_.set_root_span(span); }

    // Attributes `comments` to the innermost space holding each one, then
    // finalizes the tree.
    zarnu_core::MetricSpace finish(const std::vector<zarnu_antlr::comments::Comment>& comments) &&;

private:
    struct Frame;

    void visit_terminal(antlr4::Token* token, const VisitFlags& flags);
    // A terminal's work, or a rule context's entry (enter).
    void visit_node(antlr4::tree::ParseTree* node, const VisitFlags& flags, std::vector<Frame>& stack);
    // The work of a rule context before its children; pushes the frame that
    // visits its children and does its closing work onto `stack`.
    void enter(antlr4::ParserRuleContext* node, const VisitFlags& flags, std::vector<Frame>& stack);
    void close_space();

    void count_member(antlr4::ParserRuleContext* node, std::size_t rule);
    bool maybe_open_space(antlr4::ParserRuleContext* node, std::size_t rule, const VisitFlags& flags);
    void count_accessor(antlr4::ParserRuleContext* node, const VisitFlags& flags);
    zarnu_metrics::State new_space_state(antlr4::Token* start, antlr4::Token* stop, zarnu_core::SourceSpan& span) const;
    void push_space(zarnu_core::SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span,
                    zarnu_metrics::State state, bool anonymous);
    // Returns the boolean sequence to put back after the children, for a
    // value argument.
    std::optional<zarnu_metrics::BoolSequence> rule_events(antlr4::ParserRuleContext* node, std::size_t rule,
                                                           const VisitFlags& flags);
    VisitFlags child_flags(antlr4::ParserRuleContext* node, std::size_t rule, const VisitFlags& flags) const;

    std::string_view text_;
    const zarnu_core::LineIndex& line_index_;
    zarnu_metrics::SpaceStack spaces_;
    // Per open space: it is a function of an enum entry's or an object
    // literal's body, whose complexity stays out of the WMC around it.
    std::vector<bool> anonymous_flags_;
    zarnu_metrics::OperatorNumbers operators_;
};

}  // namespace zarnu_kotlin::walker
