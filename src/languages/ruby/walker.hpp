#pragma once
// The Ruby walker: visits prism's node tree once, opens a space for every
// method, class, module, singleton class, block and lambda, and reports
// decisions, cognitive increments, ABC counts, logical and code lines,
// exits, arguments, attributes, methods and Halstead operators and operands
// to the innermost open space. The walk runs on an explicit stack: nesting
// in the source costs heap, not call depth.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "core/space.hpp"
#include "languages/ruby/reader.hpp"
#include "metrics/space_stack.hpp"

namespace zarnu_ruby::walker {

// The closure argument count of a block's or lambda's parameters node.
std::uint32_t count_block_parameters(const prism::Tree& tree, prism::NodeRef parameters);
// The parameter count of a parameters node: required, optional, post and
// keyword parameters, plus one each for a rest, keyword-rest and block one.
std::uint32_t count_parameters(const prism::Tree& tree, prism::NodeRef parameters);

// The root of a file that could not be parsed: the whole file as one Unit
// with nothing counted in it.
zarnu_core::MetricSpace unwalked_root(std::string_view text, const zarnu_core::LineIndex& lines);

class Visitor {
public:
    Visitor(const prism::Tree& tree, std::string_view text, const zarnu_core::LineIndex& lines);

    // Visits the tree from its root.
    void walk();
    // Marks the lines of a comment in the innermost space that contains it.
    void observe_comment(const prism::Location& comment);
    // Finalizes the root and returns the finished space tree.
    zarnu_core::MetricSpace finish() &&;

private:
    // One step of the walk: a node to visit (entered: its first line is marked
    // before its hook runs), or what a construct does after its children.
    struct Task {
        enum class Kind : std::uint8_t { Visit, LowerNesting, LowerBoolean, Restore };
        Kind kind = Kind::Visit;
        bool enter = true;
        bool close = false;           // Restore: close the innermost space too
        bool saved_in_lambda = false;  // Restore
        prism::NodeRef node = prism::kNoNode;  // Visit
        zarnu_metrics::Nesting saved;  // Restore
    };
    void visit(prism::NodeRef node, bool enter);
    // Children, in order, of the node being visited.
    void push_visit(prism::NodeRef node, bool enter = true);
    void push_list(std::span<const prism::NodeRef> nodes);
    void push_statements(prism::NodeRef statements);  // each statement
    void push_arguments(prism::NodeRef arguments);    // each argument
    void push_parameters(prism::NodeRef parameters);
    void push_block_argument_expression(prism::NodeRef block);
    void flush();
    // What runs once the children are done.
    void after(Task::Kind kind);
    void after_restore(const zarnu_metrics::Nesting& saved, bool saved_in_lambda, bool close);

    std::uint32_t row(std::uint32_t offset) const noexcept;
    void mark_line(std::uint32_t offset);
    void mark_location(prism::NodeRef node, std::uint8_t field);
    void nested_increment();
    void flat_increment();
    void nest();
    void operator_(std::string_view label, std::optional<std::string_view> text = std::nullopt);
    void operand(std::string_view label, std::string_view text);
    // The operand (label, the node's name) when the name is valid UTF-8.
    void name_operand(std::string_view label, prism::NodeRef node, std::uint8_t name_field);
    void op_assign(prism::NodeRef node, std::uint8_t operator_field);
    std::string_view source_of(const prism::Location& location) const noexcept;
    void open(prism::NodeRef node, zarnu_core::SpaceKind kind, std::optional<std::string> name);

    void visit_call(prism::NodeRef node);
    void visit_def(prism::NodeRef node);
    void visit_class_like(prism::NodeRef node, bool is_module);
    void visit_block(prism::NodeRef node);
    void visit_lambda(prism::NodeRef node);
    void visit_if(prism::NodeRef node);
    void visit_unless(prism::NodeRef node);
    void visit_loop(prism::NodeRef node, bool is_while);
    void visit_descent(prism::NodeRef node);

    const prism::Tree& tree_;
    std::string_view text_;
    const zarnu_core::LineIndex& lines_;
    zarnu_metrics::SpaceStack spaces_;
    std::uint32_t boolean_depth_ = 0;
    bool in_lambda_ = false;
    std::vector<Task> tasks_;
    std::vector<Task> scratch_;
};

}  // namespace zarnu_ruby::walker
