#include "languages/ruby/walker.hpp"

#include <algorithm>
#include <array>

#include "core/saturate.hpp"
#include "core/utf8.hpp"

namespace zarnu_ruby::walker {

namespace {

using prism::kNoNode;
using prism::NodeRef;
using prism::NodeType;
using Tag = zarnu_core::SpaceKind::Tag;
namespace F = prism::field;

// Method names that are operators: they record ("call_op", name) instead of
// an identifier and count no branch.
constexpr std::array<std::string_view, 25> kOperatorNames = {
    "!", "%", "&", "*", "+", "-", "/", "<", ">", "^", "|", "~", "**", "==", "!=", "<=", ">=",
    "<<", ">>", "+@", "-@", "[]", "<=>", "===", "[]="};
constexpr std::array<std::string_view, 8> kComparisons = {"<", ">", "==", "!=", "<=", ">=", "<=>", "==="};

bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Public unless it begins with an underscore without both beginning and
// ending with two.
bool is_public_method(std::string_view name) {
    if (name.empty() || name.front() != '_') return true;
    return name.size() >= 4 && name.starts_with("__") && name.ends_with("__");
}

}  // namespace

std::uint32_t count_parameters(const prism::Tree& tree, NodeRef p) {
    using P = F::ParametersNode;
    std::uint32_t n = 0;
    for (std::uint8_t list : {P::requireds, P::optionals, P::posts, P::keywords}) {
        zarnu_core::sat_inc(n, static_cast<std::uint32_t>(tree.list(p, list).size()));
    }
    for (std::uint8_t one : {P::rest, P::keyword_rest, P::block}) {
        if (tree.child(p, one) != kNoNode) zarnu_core::sat_inc(n);
    }
    return n;
}

std::uint32_t count_block_parameters(const prism::Tree& tree, NodeRef parameters) {
    if (parameters == kNoNode) return 0;
    switch (tree.type(parameters)) {
        case NodeType::NumberedParametersNode: return tree.number(parameters, F::NumberedParametersNode::maximum);
        case NodeType::ItParametersNode: return 1;
        case NodeType::BlockParametersNode: {
            const NodeRef inner = tree.child(parameters, F::BlockParametersNode::parameters);
            return inner == kNoNode ? 0 : count_parameters(tree, inner);
        }
        default: return 0;
    }
}

namespace {

// The spaces of a walk over `text`: the root Unit over the whole file.
zarnu_metrics::SpaceStack root_spaces(std::string_view text, const zarnu_core::LineIndex& lines) {
    const auto end = text.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(text.size());
    const std::uint32_t entries = lines.line_count();
    return zarnu_metrics::SpaceStack(zarnu_core::SourceSpan{0, end, 1, entries}, 0, entries == 0 ? 0 : entries - 1,
                                     zarnu_metrics::SpaceStack::Routing::ByRange);
}

}  // namespace

zarnu_core::MetricSpace unwalked_root(std::string_view text, const zarnu_core::LineIndex& lines) {
    return root_spaces(text, lines).finish();
}

Visitor::Visitor(const prism::Tree& tree, std::string_view text, const zarnu_core::LineIndex& lines)
    : tree_(tree), text_(text), lines_(lines), spaces_(root_spaces(text, lines)) {
    spaces_.refer_keys_to(text_);
}

std::uint32_t Visitor::row(std::uint32_t offset) const noexcept {
    const std::uint32_t line = lines_.line_for_offset(offset);
    return line == 0 ? 0 : line - 1;
}

void Visitor::mark_line(std::uint32_t offset) {
    zarnu_metrics::State& top = spaces_.top();
    const std::uint32_t line = row(offset);
    // After a syntax error prism closes what is open with empty keywords and
    // nodes at the end of the file, which can lie on the line after a
    // space's last one: that line is not the space's code.
    if (spaces_.depth() > 1 && (line < top.loc.start_line || line > top.loc.end_line)) return;
    top.loc.observe_code_line(line);
}

void Visitor::mark_location(NodeRef node, std::uint8_t field) {
    if (auto where = tree_.location(node, field)) mark_line(where->start);
}

void Visitor::nested_increment() {
    zarnu_metrics::State& top = spaces_.top();
    top.add_cognitive(zarnu_core::sat_add(spaces_.nesting_level(), 1));
    top.cognitive.bool_sequence.reset();
}

void Visitor::flat_increment() {
    zarnu_metrics::State& top = spaces_.top();
    top.add_cognitive(1);
    top.cognitive.bool_sequence.reset();
}

void Visitor::operator_(std::string_view label, std::optional<std::string_view> text) {
    spaces_.top().halstead.observe_operator(zarnu_metrics::HalsteadKeyView(label, text));
}

void Visitor::operand(std::string_view label, std::string_view text) {
    spaces_.top().halstead.observe_operand(zarnu_metrics::HalsteadKeyView(label, text));
}

void Visitor::name_operand(std::string_view label, NodeRef node, std::uint8_t name_field) {
    const auto name = tree_.constant(node, name_field);
    if (name && zarnu_core::utf8::is_valid(*name)) operand(label, *name);
}

std::string_view Visitor::source_of(const prism::Location& where) const noexcept {
    if (where.start > text_.size()) return {};
    return text_.substr(where.start, where.length);
}

void Visitor::open(NodeRef node, zarnu_core::SpaceKind kind, std::optional<std::string> name) {
    const prism::Location where = tree_.location(node);
    const std::uint32_t start = where.start;
    const std::uint32_t end = where.start + where.length;
    const std::uint32_t last = end == 0 ? 0 : end - 1;
    spaces_.open(std::move(kind), std::move(name),
                 zarnu_core::SourceSpan{start, end, lines_.line_for_offset(start), lines_.line_for_offset(last)},
                 row(start), row(last));
}

// The children of a hook, in source order: the stack takes them reversed.
void Visitor::push_visit(NodeRef node, bool enter) {
    if (node == kNoNode) return;
    Task task;
    task.node = node;
    task.enter = enter;
    scratch_.push_back(task);
}

void Visitor::push_list(std::span<const NodeRef> nodes) {
    for (NodeRef n : nodes) push_visit(n);
}

void Visitor::push_statements(NodeRef statements) {
    if (statements == kNoNode) return;
    if (tree_.type(statements) != NodeType::StatementsNode) {
        push_visit(statements);
        return;
    }
    push_list(tree_.list(statements, F::StatementsNode::body));
}

void Visitor::push_arguments(NodeRef arguments) {
    if (arguments == kNoNode) return;
    push_list(tree_.list(arguments, F::ArgumentsNode::arguments));
}

void Visitor::push_parameters(NodeRef p) {
    if (p == kNoNode) return;
    using P = F::ParametersNode;
    push_list(tree_.list(p, P::requireds));
    push_list(tree_.list(p, P::optionals));
    push_visit(tree_.child(p, P::rest));
    push_list(tree_.list(p, P::posts));
    push_list(tree_.list(p, P::keywords));
    push_visit(tree_.child(p, P::keyword_rest));
}

void Visitor::flush() {
    tasks_.insert(tasks_.end(), scratch_.rbegin(), scratch_.rend());
    scratch_.clear();
}

void Visitor::after(Task::Kind kind) {
    Task task;
    task.kind = kind;
    tasks_.push_back(task);
}

void Visitor::after_restore(const zarnu_metrics::Nesting& saved, bool saved_in_lambda, bool close) {
    Task task;
    task.kind = Task::Kind::Restore;
    task.saved = saved;
    task.saved_in_lambda = saved_in_lambda;
    task.close = close;
    tasks_.push_back(task);
}

void Visitor::walk() {
    // The program is not entered: prism places an empty one at offset 0,
    // which would make a comment-only or empty file a line of code; a
    // program with statements starts where its first statement does, which
    // marks that line itself.
    push_visit(tree_.root(), false);
    flush();
    while (!tasks_.empty()) {
        const Task task = tasks_.back();
        tasks_.pop_back();
        switch (task.kind) {
            case Task::Kind::Visit: visit(task.node, task.enter); break;
            case Task::Kind::LowerNesting: {
                zarnu_metrics::Nesting n = spaces_.nesting();
                n.structural = zarnu_core::sat_sub(n.structural, 1);
                spaces_.restore(n);
                break;
            }
            case Task::Kind::LowerBoolean: boolean_depth_ = zarnu_core::sat_sub(boolean_depth_, 1); break;
            case Task::Kind::Restore:
                spaces_.restore(task.saved);
                in_lambda_ = task.saved_in_lambda;
                if (task.close) spaces_.close();
                break;
        }
        flush();
    }
}

// A construct that nests: the increment, one more structural level around
// its children, and the level's end after them.
void Visitor::nest() {
    nested_increment();
    zarnu_metrics::Nesting n = spaces_.nesting();
    zarnu_core::sat_inc(n.structural);
    spaces_.restore(n);
    after(Task::Kind::LowerNesting);
}

void Visitor::visit(NodeRef node, bool enter) {
    if (enter) mark_line(tree_.location(node).start);
    zarnu_metrics::State& top = spaces_.top();
    switch (tree_.type(node)) {
        case NodeType::AndNode:
        case NodeType::OrNode: {
            const bool is_and = tree_.type(node) == NodeType::AndNode;
            top.observe_decision();
            top.observe_condition();
            const auto op = tree_.location(node, F::AndNode::operator_loc);
            const bool keyword = op && source_of(*op) == (is_and ? "and" : "or");
            top.cognitive.observe_boolean(is_and ? (keyword ? "and" : "&&") : (keyword ? "or" : "||"));
            operator_(is_and ? "&&" : "||");
            zarnu_core::sat_inc(boolean_depth_);
            after(Task::Kind::LowerBoolean);
            push_visit(tree_.child(node, F::AndNode::left));
            push_visit(tree_.child(node, F::AndNode::right));
            break;
        }
        case NodeType::BeginNode: {
            using B = F::BeginNode;
            top.observe_logical_line();
            mark_line(tree_.location(node).start);
            mark_location(node, B::end_keyword_loc);
            operator_("begin");
            push_statements(tree_.child(node, B::statements));
            push_visit(tree_.child(node, B::rescue_clause), false);
            push_visit(tree_.child(node, B::else_clause), false);
            const NodeRef ensure = tree_.child(node, B::ensure_clause);
            if (ensure != kNoNode) push_statements(tree_.child(ensure, F::EnsureNode::statements));
            break;
        }
        case NodeType::BlockNode: visit_block(node); break;
        case NodeType::LambdaNode: visit_lambda(node); break;
        case NodeType::BreakNode:
        case NodeType::NextNode:
        case NodeType::ReturnNode:
        case NodeType::RedoNode: {
            top.observe_exit();
            const NodeType type = tree_.type(node);
            operator_(type == NodeType::BreakNode  ? "break"
                      : type == NodeType::NextNode ? "next"
                      : type == NodeType::RedoNode ? "redo"
                                                   : "return");
            if (type == NodeType::BreakNode) push_arguments(tree_.child(node, F::BreakNode::arguments));
            if (type == NodeType::NextNode) push_arguments(tree_.child(node, F::NextNode::arguments));
            if (type == NodeType::ReturnNode) push_arguments(tree_.child(node, F::ReturnNode::arguments));
            break;
        }
        case NodeType::YieldNode:
            operator_("yield");
            push_arguments(tree_.child(node, F::YieldNode::arguments));
            break;
        case NodeType::CallNode: visit_call(node); break;
        case NodeType::CallOperatorWriteNode: {
            using C = F::CallOperatorWriteNode;
            top.observe_logical_line();
            top.observe_assignment();
            op_assign(node, C::binary_operator_loc);
            push_visit(tree_.child(node, C::receiver));
            push_visit(tree_.child(node, C::value));
            break;
        }
        case NodeType::IndexOperatorWriteNode: {
            using I = F::IndexOperatorWriteNode;
            top.observe_logical_line();
            top.observe_assignment();
            op_assign(node, I::binary_operator_loc);
            push_visit(tree_.child(node, I::receiver));
            push_arguments(tree_.child(node, I::arguments));
            push_block_argument_expression(tree_.child(node, I::block));
            push_visit(tree_.child(node, I::value));
            break;
        }
        case NodeType::LocalVariableOperatorWriteNode: {
            using L = F::LocalVariableOperatorWriteNode;
            top.observe_logical_line();
            top.observe_assignment();
            op_assign(node, L::binary_operator_loc);
            name_operand("Identifier", node, L::name);
            push_visit(tree_.child(node, L::value));
            break;
        }
        case NodeType::LocalVariableAndWriteNode:
        case NodeType::LocalVariableOrWriteNode: {
            using L = F::LocalVariableAndWriteNode;
            static_assert(L::name == F::LocalVariableOrWriteNode::name && L::value == F::LocalVariableOrWriteNode::value);
            top.observe_logical_line();
            top.observe_decision();
            top.observe_assignment();
            top.observe_condition();
            operator_(tree_.type(node) == NodeType::LocalVariableAndWriteNode ? "&&=" : "||=");
            name_operand("Identifier", node, L::name);
            push_visit(tree_.child(node, L::value));
            break;
        }
        case NodeType::LocalVariableWriteNode:
            top.observe_logical_line();
            top.observe_assignment();
            operator_("=");
            name_operand("Identifier", node, F::LocalVariableWriteNode::name);
            push_visit(tree_.child(node, F::LocalVariableWriteNode::value));
            break;
        case NodeType::InstanceVariableWriteNode: {
            top.observe_logical_line();
            top.observe_assignment();
            operator_("=");
            name_operand("InstanceVariable", node, F::InstanceVariableWriteNode::name);
            const zarnu_core::SpaceKind& kind = spaces_.top_kind();
            if (kind == Tag::Class || kind == Tag::Impl) top.observe_attribute(zarnu_metrics::Container::Class, false);
            push_visit(tree_.child(node, F::InstanceVariableWriteNode::value));
            break;
        }
        case NodeType::ConstantWriteNode:
            top.observe_logical_line();
            top.observe_assignment();
            operator_("=");
            name_operand("Constant", node, F::ConstantWriteNode::name);
            push_visit(tree_.child(node, F::ConstantWriteNode::value));
            break;
        case NodeType::CaseNode:
        case NodeType::CaseMatchNode: {
            using C = F::CaseNode;
            static_assert(C::predicate == F::CaseMatchNode::predicate &&
                          C::conditions == F::CaseMatchNode::conditions &&
                          C::else_clause == F::CaseMatchNode::else_clause &&
                          C::end_keyword_loc == F::CaseMatchNode::end_keyword_loc);
            top.observe_logical_line();
            mark_line(tree_.location(node).start);
            mark_location(node, C::end_keyword_loc);
            operator_("case");
            nest();
            push_visit(tree_.child(node, C::predicate));
            push_list(tree_.list(node, C::conditions));
            push_visit(tree_.child(node, C::else_clause), false);
            break;
        }
        case NodeType::WhenNode:
            top.observe_decision();
            top.observe_condition();
            operator_("when");
            push_list(tree_.list(node, F::WhenNode::conditions));
            push_statements(tree_.child(node, F::WhenNode::statements));
            break;
        case NodeType::InNode:
            top.observe_decision();
            top.observe_condition();
            operator_("in");
            push_visit(tree_.child(node, F::InNode::pattern));
            push_statements(tree_.child(node, F::InNode::statements));
            break;
        case NodeType::ClassNode: visit_class_like(node, false); break;
        case NodeType::ModuleNode: visit_class_like(node, true); break;
        case NodeType::SingletonClassNode:
            open(node, zarnu_core::SpaceKind::class_(), std::nullopt);
            after_restore(spaces_.nesting(), in_lambda_, true);
            push_visit(tree_.child(node, F::SingletonClassNode::expression));
            push_visit(tree_.child(node, F::SingletonClassNode::body));
            break;
        case NodeType::DefNode: visit_def(node); break;
        case NodeType::ElseNode:
            flat_increment();
            operator_("else");
            push_statements(tree_.child(node, F::ElseNode::statements));
            break;
        case NodeType::ForNode: {
            using L = F::ForNode;
            top.observe_logical_line();
            mark_line(tree_.location(node).start);
            top.observe_decision();
            top.observe_condition();
            operator_("for");
            nest();
            push_visit(tree_.child(node, L::index));
            push_visit(tree_.child(node, L::collection));
            push_statements(tree_.child(node, L::statements));
            break;
        }
        case NodeType::IfNode: visit_if(node); break;
        case NodeType::UnlessNode: visit_unless(node); break;
        case NodeType::WhileNode: visit_loop(node, true); break;
        case NodeType::UntilNode: visit_loop(node, false); break;
        case NodeType::MatchPredicateNode:
            top.observe_decision();
            top.observe_condition();
            push_visit(tree_.child(node, F::MatchPredicateNode::value));
            push_visit(tree_.child(node, F::MatchPredicateNode::pattern));
            break;
        case NodeType::RescueNode: {
            using R = F::RescueNode;
            top.observe_decision();
            top.observe_condition();
            operator_("rescue");
            nest();
            push_list(tree_.list(node, R::exceptions));
            push_visit(tree_.child(node, R::reference));
            push_statements(tree_.child(node, R::statements));
            push_visit(tree_.child(node, R::subsequent), false);
            break;
        }
        case NodeType::RescueModifierNode:
            top.observe_decision();
            top.observe_condition();
            flat_increment();
            operator_("rescue");
            push_visit(tree_.child(node, F::RescueModifierNode::expression));
            push_visit(tree_.child(node, F::RescueModifierNode::rescue_expression));
            break;
        case NodeType::LocalVariableReadNode:
            name_operand("Identifier", node, F::LocalVariableReadNode::name);
            break;
        case NodeType::RequiredParameterNode:
            name_operand("Identifier", node, F::RequiredParameterNode::name);
            break;
        case NodeType::OptionalParameterNode:
            name_operand("Identifier", node, F::OptionalParameterNode::name);
            push_visit(tree_.child(node, F::OptionalParameterNode::value));
            break;
        case NodeType::InstanceVariableReadNode:
            name_operand("InstanceVariable", node, F::InstanceVariableReadNode::name);
            break;
        case NodeType::ClassVariableReadNode:
            name_operand("ClassVariable", node, F::ClassVariableReadNode::name);
            break;
        case NodeType::GlobalVariableReadNode:
            name_operand("GlobalVariable", node, F::GlobalVariableReadNode::name);
            break;
        case NodeType::ConstantReadNode: name_operand("Constant", node, F::ConstantReadNode::name); break;
        case NodeType::IntegerNode: operand("Integer", ""); break;
        case NodeType::FloatNode: operand("Float", ""); break;
        case NodeType::StringNode: operand("String", ""); break;
        case NodeType::SymbolNode: operand("Symbol", ""); break;
        case NodeType::NilNode: operand("Nil", "nil"); break;
        case NodeType::TrueNode: operand("True", "true"); break;
        case NodeType::FalseNode: operand("False", "false"); break;
        case NodeType::SelfNode: operand("Self", "self"); break;
        default: visit_descent(node); break;
    }
}

void Visitor::op_assign(NodeRef node, std::uint8_t operator_field) {
    std::string_view text;
    if (auto where = tree_.location(node, operator_field)) text = source_of(*where);
    operator_("op_assign", zarnu_core::utf8::is_valid(text) ? text : std::string_view());
}

void Visitor::push_block_argument_expression(NodeRef block) {
    if (block == kNoNode) return;
    if (tree_.type(block) == NodeType::BlockArgumentNode) {
        push_visit(tree_.child(block, F::BlockArgumentNode::expression));
    } else {
        push_visit(block);
    }
}

void Visitor::visit_call(NodeRef node) {
    using C = F::CallNode;
    zarnu_metrics::State& top = spaces_.top();
    top.observe_logical_line();
    const std::string_view name = tree_.constant(node, C::name).value_or(std::string_view());
    if (!zarnu_core::utf8::is_valid(name)) {
        top.observe_branch();
    } else if (is_one_of(name, kOperatorNames)) {
        if (is_one_of(name, kComparisons)) top.observe_condition();
        operator_("call_op", name);
    } else {
        top.observe_branch();
        operand("Identifier", name);
    }
    if (boolean_depth_ == 0) top.cognitive.bool_sequence.reset();
    push_visit(tree_.child(node, C::receiver));
    push_arguments(tree_.child(node, C::arguments));
    push_visit(tree_.child(node, C::block));
}

void Visitor::visit_def(NodeRef node) {
    using D = F::DefNode;
    const std::optional<std::string_view> raw = tree_.constant(node, D::name);
    std::optional<std::string> name;
    if (raw && zarnu_core::utf8::is_valid(*raw)) name = std::string(*raw);
    if (auto owner = spaces_.enclosing_class()) {
        spaces_.observe_method(*owner, zarnu_metrics::member_lane(spaces_.kind(*owner)),
                               !name || is_public_method(*name));
    }
    const NodeRef parameters = tree_.child(node, D::parameters);
    const std::uint32_t count = parameters == kNoNode ? 0 : count_parameters(tree_, parameters);
    operator_("def");
    if (name) operand("Identifier", *name);
    if (parameters != kNoNode) {
        operator_("(");
        for (std::uint32_t i = 1; i < count; ++i) operator_(",");
    }
    const zarnu_metrics::Nesting saved = spaces_.nesting();
    open(node, zarnu_core::SpaceKind::function(), std::move(name));
    zarnu_metrics::State& own = spaces_.top();
    own.observe_logical_line();
    mark_line(tree_.location(node).start);
    mark_location(node, D::end_keyword_loc);
    own.set_function_arguments(count);
    spaces_.enter_function();
    after_restore(saved, in_lambda_, true);
    push_visit(tree_.child(node, D::receiver));
    push_parameters(parameters);
    push_visit(tree_.child(node, D::body));
}

void Visitor::visit_class_like(NodeRef node, bool is_module) {
    const std::uint8_t name_field = is_module ? F::ModuleNode::name : F::ClassNode::name;
    const std::optional<std::string_view> raw = tree_.constant(node, name_field);
    std::optional<std::string> name;
    if (raw && zarnu_core::utf8::is_valid(*raw)) name = std::string(*raw);
    operator_(is_module ? "module" : "class");
    open(node, zarnu_core::SpaceKind::class_(), std::move(name));
    zarnu_metrics::State& own = spaces_.top();
    own.observe_logical_line();
    mark_line(tree_.location(node).start);
    after_restore(spaces_.nesting(), in_lambda_, true);
    if (is_module) {
        mark_location(node, F::ModuleNode::end_keyword_loc);
        push_visit(tree_.child(node, F::ModuleNode::constant_path));
        push_visit(tree_.child(node, F::ModuleNode::body));
    } else {
        mark_location(node, F::ClassNode::end_keyword_loc);
        push_visit(tree_.child(node, F::ClassNode::constant_path));
        push_visit(tree_.child(node, F::ClassNode::superclass));
        push_visit(tree_.child(node, F::ClassNode::body));
    }
}

void Visitor::visit_block(NodeRef node) {
    using B = F::BlockNode;
    const NodeRef parameters = tree_.child(node, B::parameters);
    if (in_lambda_) {
        push_visit(parameters);
        push_visit(tree_.child(node, B::body));
        return;
    }
    const zarnu_metrics::Nesting saved = spaces_.nesting();
    open(node, zarnu_core::SpaceKind::closure(), std::nullopt);
    spaces_.top().set_closure_arguments(count_block_parameters(tree_, parameters));
    spaces_.enter_closure();
    after_restore(saved, in_lambda_, true);
    push_visit(parameters);
    push_visit(tree_.child(node, B::body));
}

void Visitor::visit_lambda(NodeRef node) {
    using L = F::LambdaNode;
    const NodeRef parameters = tree_.child(node, L::parameters);
    const zarnu_metrics::Nesting saved = spaces_.nesting();
    open(node, zarnu_core::SpaceKind::closure(), std::nullopt);
    spaces_.top().set_closure_arguments(count_block_parameters(tree_, parameters));
    spaces_.enter_closure();
    after_restore(saved, in_lambda_, true);
    in_lambda_ = true;
    push_visit(parameters);
    push_visit(tree_.child(node, L::body));
}

void Visitor::visit_if(NodeRef node) {
    using I = F::IfNode;
    zarnu_metrics::State& top = spaces_.top();
    top.observe_logical_line();
    mark_line(tree_.location(node).start);
    top.observe_decision();
    top.observe_condition();
    const bool keyword = tree_.location(node, I::if_keyword_loc).has_value();
    const bool end_keyword = tree_.location(node, I::end_keyword_loc).has_value();
    operator_(keyword ? "if" : "?:");
    if (keyword && end_keyword) {
        mark_location(node, I::end_keyword_loc);
        nest();
    } else {
        flat_increment();
    }
    push_visit(tree_.child(node, I::predicate));
    push_statements(tree_.child(node, I::statements));
    push_visit(tree_.child(node, I::subsequent));
}

void Visitor::visit_unless(NodeRef node) {
    using U = F::UnlessNode;
    zarnu_metrics::State& top = spaces_.top();
    top.observe_logical_line();
    mark_line(tree_.location(node).start);
    top.observe_decision();
    top.observe_condition();
    operator_("unless");
    if (tree_.location(node, U::end_keyword_loc)) {
        mark_location(node, U::end_keyword_loc);
        nest();
    } else {
        flat_increment();
    }
    push_visit(tree_.child(node, U::predicate));
    push_statements(tree_.child(node, U::statements));
    push_visit(tree_.child(node, U::else_clause), false);
}

void Visitor::visit_loop(NodeRef node, bool is_while) {
    using W = F::WhileNode;
    static_assert(W::closing_loc == F::UntilNode::closing_loc && W::predicate == F::UntilNode::predicate &&
                  W::statements == F::UntilNode::statements);
    zarnu_metrics::State& top = spaces_.top();
    top.observe_logical_line();
    mark_line(tree_.location(node).start);
    top.observe_decision();
    top.observe_condition();
    operator_(is_while ? "while" : "until");
    if (tree_.location(node, W::closing_loc)) {
        mark_location(node, W::closing_loc);
        nest();
    } else {
        flat_increment();
    }
    push_visit(tree_.child(node, W::predicate));
    push_statements(tree_.child(node, W::statements));
}

// Node types without a hook of their own: their children, in order.
void Visitor::visit_descent(NodeRef node) {
    switch (tree_.type(node)) {
        case NodeType::AliasGlobalVariableNode:
            push_visit(tree_.child(node, F::AliasGlobalVariableNode::new_name));
            push_visit(tree_.child(node, F::AliasGlobalVariableNode::old_name));
            break;
        case NodeType::AliasMethodNode:
            push_visit(tree_.child(node, F::AliasMethodNode::new_name));
            push_visit(tree_.child(node, F::AliasMethodNode::old_name));
            break;
        case NodeType::AlternationPatternNode:
            push_visit(tree_.child(node, F::AlternationPatternNode::left));
            push_visit(tree_.child(node, F::AlternationPatternNode::right));
            break;
        case NodeType::AssocNode:
            push_visit(tree_.child(node, F::AssocNode::key));
            push_visit(tree_.child(node, F::AssocNode::value));
            break;
        case NodeType::MatchRequiredNode:
            push_visit(tree_.child(node, F::MatchRequiredNode::value));
            push_visit(tree_.child(node, F::MatchRequiredNode::pattern));
            break;
        case NodeType::ArgumentsNode: push_list(tree_.list(node, F::ArgumentsNode::arguments)); break;
        case NodeType::ArrayNode: push_list(tree_.list(node, F::ArrayNode::elements)); break;
        case NodeType::KeywordHashNode: push_list(tree_.list(node, F::KeywordHashNode::elements)); break;
        case NodeType::HashNode: push_list(tree_.list(node, F::HashNode::elements)); break;
        case NodeType::StatementsNode: push_list(tree_.list(node, F::StatementsNode::body)); break;
        case NodeType::UndefNode: push_list(tree_.list(node, F::UndefNode::names)); break;
        case NodeType::InterpolatedStringNode: push_list(tree_.list(node, F::InterpolatedStringNode::parts)); break;
        case NodeType::InterpolatedSymbolNode: push_list(tree_.list(node, F::InterpolatedSymbolNode::parts)); break;
        case NodeType::InterpolatedXStringNode: push_list(tree_.list(node, F::InterpolatedXStringNode::parts)); break;
        case NodeType::InterpolatedRegularExpressionNode:
            push_list(tree_.list(node, F::InterpolatedRegularExpressionNode::parts));
            break;
        case NodeType::InterpolatedMatchLastLineNode:
            push_list(tree_.list(node, F::InterpolatedMatchLastLineNode::parts));
            break;
        case NodeType::AssocSplatNode: push_visit(tree_.child(node, F::AssocSplatNode::value)); break;
        case NodeType::BlockArgumentNode: push_visit(tree_.child(node, F::BlockArgumentNode::expression)); break;
        case NodeType::SplatNode: push_visit(tree_.child(node, F::SplatNode::expression)); break;
        case NodeType::ParenthesesNode: push_visit(tree_.child(node, F::ParenthesesNode::body)); break;
        case NodeType::ConstantPathNode: push_visit(tree_.child(node, F::ConstantPathNode::parent)); break;
        case NodeType::ConstantPathTargetNode: push_visit(tree_.child(node, F::ConstantPathTargetNode::parent)); break;
        case NodeType::CallTargetNode: push_visit(tree_.child(node, F::CallTargetNode::receiver)); break;
        case NodeType::CapturePatternNode: push_visit(tree_.child(node, F::CapturePatternNode::value)); break;
        case NodeType::ImaginaryNode: push_visit(tree_.child(node, F::ImaginaryNode::numeric)); break;
        case NodeType::ImplicitNode: push_visit(tree_.child(node, F::ImplicitNode::value)); break;
        case NodeType::PinnedExpressionNode: push_visit(tree_.child(node, F::PinnedExpressionNode::expression)); break;
        case NodeType::PinnedVariableNode: push_visit(tree_.child(node, F::PinnedVariableNode::variable)); break;
        case NodeType::ShareableConstantNode: push_visit(tree_.child(node, F::ShareableConstantNode::write)); break;
        case NodeType::DefinedNode: push_visit(tree_.child(node, F::DefinedNode::value)); break;
        case NodeType::EmbeddedVariableNode: push_visit(tree_.child(node, F::EmbeddedVariableNode::variable)); break;
        case NodeType::ClassVariableWriteNode: push_visit(tree_.child(node, F::ClassVariableWriteNode::value)); break;
        case NodeType::GlobalVariableWriteNode: push_visit(tree_.child(node, F::GlobalVariableWriteNode::value)); break;
        case NodeType::OptionalKeywordParameterNode:
            push_visit(tree_.child(node, F::OptionalKeywordParameterNode::value));
            break;
        case NodeType::ClassVariableAndWriteNode: push_visit(tree_.child(node, F::ClassVariableAndWriteNode::value)); break;
        case NodeType::ClassVariableOperatorWriteNode:
            push_visit(tree_.child(node, F::ClassVariableOperatorWriteNode::value));
            break;
        case NodeType::ClassVariableOrWriteNode: push_visit(tree_.child(node, F::ClassVariableOrWriteNode::value)); break;
        case NodeType::ConstantAndWriteNode: push_visit(tree_.child(node, F::ConstantAndWriteNode::value)); break;
        case NodeType::ConstantOperatorWriteNode: push_visit(tree_.child(node, F::ConstantOperatorWriteNode::value)); break;
        case NodeType::ConstantOrWriteNode: push_visit(tree_.child(node, F::ConstantOrWriteNode::value)); break;
        case NodeType::GlobalVariableAndWriteNode:
            push_visit(tree_.child(node, F::GlobalVariableAndWriteNode::value));
            break;
        case NodeType::GlobalVariableOperatorWriteNode:
            push_visit(tree_.child(node, F::GlobalVariableOperatorWriteNode::value));
            break;
        case NodeType::GlobalVariableOrWriteNode: push_visit(tree_.child(node, F::GlobalVariableOrWriteNode::value)); break;
        case NodeType::InstanceVariableAndWriteNode:
            push_visit(tree_.child(node, F::InstanceVariableAndWriteNode::value));
            break;
        case NodeType::InstanceVariableOperatorWriteNode:
            push_visit(tree_.child(node, F::InstanceVariableOperatorWriteNode::value));
            break;
        case NodeType::InstanceVariableOrWriteNode:
            push_visit(tree_.child(node, F::InstanceVariableOrWriteNode::value));
            break;
        case NodeType::ConstantPathWriteNode:
        case NodeType::ConstantPathAndWriteNode:
        case NodeType::ConstantPathOperatorWriteNode:
        case NodeType::ConstantPathOrWriteNode: {
            using W = F::ConstantPathWriteNode;
            static_assert(W::target == F::ConstantPathAndWriteNode::target &&
                          W::target == F::ConstantPathOperatorWriteNode::target &&
                          W::target == F::ConstantPathOrWriteNode::target);
            const NodeRef target = tree_.child(node, W::target);
            if (target != kNoNode) push_visit(tree_.child(target, F::ConstantPathNode::parent));
            const std::uint8_t value = tree_.type(node) == NodeType::ConstantPathWriteNode ? W::value
                                       : tree_.type(node) == NodeType::ConstantPathAndWriteNode
                                           ? F::ConstantPathAndWriteNode::value
                                       : tree_.type(node) == NodeType::ConstantPathOperatorWriteNode
                                           ? F::ConstantPathOperatorWriteNode::value
                                           : F::ConstantPathOrWriteNode::value;
            push_visit(tree_.child(node, value));
            break;
        }
        case NodeType::CallAndWriteNode:
            push_visit(tree_.child(node, F::CallAndWriteNode::receiver));
            push_visit(tree_.child(node, F::CallAndWriteNode::value));
            break;
        case NodeType::CallOrWriteNode:
            push_visit(tree_.child(node, F::CallOrWriteNode::receiver));
            push_visit(tree_.child(node, F::CallOrWriteNode::value));
            break;
        case NodeType::IndexAndWriteNode:
            push_visit(tree_.child(node, F::IndexAndWriteNode::receiver));
            push_arguments(tree_.child(node, F::IndexAndWriteNode::arguments));
            push_block_argument_expression(tree_.child(node, F::IndexAndWriteNode::block));
            push_visit(tree_.child(node, F::IndexAndWriteNode::value));
            break;
        case NodeType::IndexOrWriteNode:
            push_visit(tree_.child(node, F::IndexOrWriteNode::receiver));
            push_arguments(tree_.child(node, F::IndexOrWriteNode::arguments));
            push_block_argument_expression(tree_.child(node, F::IndexOrWriteNode::block));
            push_visit(tree_.child(node, F::IndexOrWriteNode::value));
            break;
        case NodeType::IndexTargetNode:
            push_visit(tree_.child(node, F::IndexTargetNode::receiver));
            push_arguments(tree_.child(node, F::IndexTargetNode::arguments));
            push_block_argument_expression(tree_.child(node, F::IndexTargetNode::block));
            break;
        case NodeType::ArrayPatternNode:
            push_visit(tree_.child(node, F::ArrayPatternNode::constant));
            push_list(tree_.list(node, F::ArrayPatternNode::requireds));
            push_visit(tree_.child(node, F::ArrayPatternNode::rest));
            push_list(tree_.list(node, F::ArrayPatternNode::posts));
            break;
        case NodeType::FindPatternNode: {
            push_visit(tree_.child(node, F::FindPatternNode::constant));
            const NodeRef left = tree_.child(node, F::FindPatternNode::left);
            if (left != kNoNode && tree_.type(left) == NodeType::SplatNode) {
                push_visit(tree_.child(left, F::SplatNode::expression));
            }
            push_list(tree_.list(node, F::FindPatternNode::requireds));
            push_visit(tree_.child(node, F::FindPatternNode::right));
            break;
        }
        case NodeType::HashPatternNode:
            push_visit(tree_.child(node, F::HashPatternNode::constant));
            push_list(tree_.list(node, F::HashPatternNode::elements));
            push_visit(tree_.child(node, F::HashPatternNode::rest));
            break;
        case NodeType::RangeNode:
            push_visit(tree_.child(node, F::RangeNode::left));
            push_visit(tree_.child(node, F::RangeNode::right));
            break;
        case NodeType::FlipFlopNode:
            push_visit(tree_.child(node, F::FlipFlopNode::left));
            push_visit(tree_.child(node, F::FlipFlopNode::right));
            break;
        case NodeType::MultiTargetNode:
            push_list(tree_.list(node, F::MultiTargetNode::lefts));
            push_visit(tree_.child(node, F::MultiTargetNode::rest));
            push_list(tree_.list(node, F::MultiTargetNode::rights));
            break;
        case NodeType::MultiWriteNode:
            push_list(tree_.list(node, F::MultiWriteNode::lefts));
            push_visit(tree_.child(node, F::MultiWriteNode::rest));
            push_list(tree_.list(node, F::MultiWriteNode::rights));
            push_visit(tree_.child(node, F::MultiWriteNode::value));
            break;
        case NodeType::MatchWriteNode:
            push_visit(tree_.child(node, F::MatchWriteNode::call), false);
            push_list(tree_.list(node, F::MatchWriteNode::targets));
            break;
        case NodeType::SuperNode:
            push_arguments(tree_.child(node, F::SuperNode::arguments));
            push_visit(tree_.child(node, F::SuperNode::block));
            break;
        case NodeType::BlockParametersNode:
            push_parameters(tree_.child(node, F::BlockParametersNode::parameters));
            push_list(tree_.list(node, F::BlockParametersNode::locals));
            break;
        case NodeType::ParametersNode: push_parameters(node); break;
        case NodeType::EmbeddedStatementsNode:
            push_statements(tree_.child(node, F::EmbeddedStatementsNode::statements));
            break;
        case NodeType::EnsureNode: push_statements(tree_.child(node, F::EnsureNode::statements)); break;
        case NodeType::PreExecutionNode: push_statements(tree_.child(node, F::PreExecutionNode::statements)); break;
        case NodeType::PostExecutionNode: push_statements(tree_.child(node, F::PostExecutionNode::statements)); break;
        case NodeType::ProgramNode: push_statements(tree_.child(node, F::ProgramNode::statements)); break;
        case NodeType::ForwardingSuperNode: push_visit(tree_.child(node, F::ForwardingSuperNode::block), false); break;
        default: break;
    }
}

void Visitor::observe_comment(const prism::Location& comment) {
    const std::uint32_t start = comment.start;
    const std::uint32_t end = comment.start + comment.length;
    spaces_.ranges().observe_comment(start, end, row(start), row(end == 0 ? 0 : end - 1), spaces_.root().loc);
}

zarnu_core::MetricSpace Visitor::finish() && { return std::move(spaces_).finish(); }

}  // namespace zarnu_ruby::walker
