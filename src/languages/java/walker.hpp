#pragma once
// The Java parse-tree walker: opens the spaces of a file (types, methods,
// lambdas) and reports every metric event of the tree to the innermost one.
#include <cstdint>
#include <memory>
#include <optional>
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

namespace zarnu_java::walker {

// The operator of an enclosing && or || sequence.
enum class BoolOp : std::uint8_t { And = 0, Or = 1 };

// A yes, no or "not said".
enum class Tri : std::uint8_t { No, Yes, Unspecified };

// Which member counters of the enclosing type count a member.
enum class Lane : std::uint8_t { Class, Interface, None };

// Where a member wrapper (its modifiers and annotations included) starts.
struct WidenStart {
    std::uint32_t start_byte = 0;
    std::uint32_t start_line = 0;  // 1-based
};

// What a node hands to each of its children.
struct VisitContext {
    std::optional<std::uint32_t> record_components;  // of the nearest enclosing record
    std::optional<WidenStart> widen_start;           // of the nearest enclosing member wrapper
    bool else_branch = false;        // the else branch of an if statement
    bool in_member_list = false;     // a direct member position of a type body
    bool in_for_init = false;        // the parent is a for header's initializer
    bool all_operands = false;       // the parent is an identifier: every terminal is an operand
    bool in_anonymous_body = false;  // inside the body of an anonymous class or enum constant
    bool opened_by_wrapper = false;  // an enclosing wrapper opened this declaration's space
    bool in_annotation = false;      // inside an annotation or an element's default value
    Tri member_public = Tri::Unspecified;
    std::optional<BoolOp> bool_context;  // the operator of the enclosing boolean sequence
    Tri record_public = Tri::Unspecified;
    Lane member_lane = Lane::None;
};

// Public, not public or not said by a context's modifiers.
Tri visibility_from_modifiers(const antlr4::ParserRuleContext& ctx);

// The first formalParameters context below `ctx` (its children first), or
// null. Iterative: any depth works.
antlr4::ParserRuleContext* find_descendant(antlr4::ParserRuleContext* ctx);

// Whether a statement is a labeled statement: its rule-context children are
// exactly an identifier and a statement.
bool ctx_is_label_wrapper(const antlr4::ParserRuleContext& ctx);

// The operators of the && / || tree below `ctx` in source order, following
// parentheses and stopping at any other operator; none beyond 64 levels.
std::vector<BoolOp> flatten_logical_operators(antlr4::ParserRuleContext* ctx);

struct ChildList;

class Walker {
public:
    // Starts with the root Unit (its span set by set_root_span); its SLOC is
    // the number of newlines of `text`.
    Walker(std::string_view text, const zarnu_core::LineIndex& line_index);
    ~Walker();

    // Walks `node` and everything below it with an explicit stack.
    void visit(antlr4::tree::ParseTree* node, const VisitContext& ctx);
    // Sets the root Unit's span, known once the parse has ended.
    void set_root_span(zarnu_core::SourceSpan span) { spaces_.set_root_span(span); }

    // Attributes `comments` to the innermost space holding each one, then
    // finalizes the tree.
    zarnu_core::MetricSpace finish(const std::vector<zarnu_antlr::comments::Comment>& comments) &&;

private:
    struct Frame;

    void visit_terminal(antlr4::Token* token, const VisitContext& ctx);
    // The pre-order work of a rule context; pushes its post-order work and
    // its children onto `stack`.
    void enter(antlr4::ParserRuleContext* node, const VisitContext& ctx, bool zero_nesting, std::vector<Frame>& stack);
    void close_space();

    void count_member(antlr4::ParserRuleContext* node, std::size_t rule, const VisitContext& ctx);
    bool maybe_open_space(antlr4::ParserRuleContext* node, std::size_t rule, const VisitContext& ctx);
    void open_type_space(antlr4::Token* start, antlr4::Token* stop, antlr4::ParserRuleContext* decl);
    void open_method_space(antlr4::ParserRuleContext* wrapper, antlr4::ParserRuleContext* method,
                           const VisitContext& ctx);
    void open_closure_space(antlr4::ParserRuleContext* node, const VisitContext& ctx);
    void push_space_widened(zarnu_core::SpaceKind kind, std::optional<std::string> name, antlr4::Token* start,
                            antlr4::Token* stop, zarnu_metrics::State state, bool anonymous,
                            std::optional<WidenStart> widen);
    void reset_nesting_for_function(bool in_anonymous_body);
    void control_flow(std::size_t rule, const VisitContext& ctx, const ChildList& children);
    void expression_events(antlr4::ParserRuleContext* node, std::size_t rule, const VisitContext& ctx,
                           const ChildList& children);
    void logical_lines(antlr4::ParserRuleContext* node, std::size_t rule, const VisitContext& ctx,
                       const ChildList& children);
    zarnu_core::SourceSpan span_of(antlr4::Token* start, antlr4::Token* stop) const;

    std::string_view text_;
    const zarnu_core::LineIndex& line_index_;
    zarnu_metrics::SpaceStack spaces_;
    std::vector<bool> anonymous_flags_;
    zarnu_metrics::OperatorNumbers operators_;
    std::unique_ptr<ChildList> children_;  // scratch of `enter`
};

}  // namespace zarnu_java::walker
