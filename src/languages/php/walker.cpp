#include "languages/php/walker.hpp"

#include <fmt/format.h>

#include <utility>

#include "core/ascii.hpp"
#include "core/invariant.hpp"
#include "core/saturate.hpp"
#include "core/utf8.hpp"
#include "core/white_space.hpp"
#include "languages/php/lexer.hpp"

namespace zarnu_php::walker {

using zarnu_core::equals_ignoring_ascii_case;
using zarnu_core::SpaceKind;
using zarnu_metrics::Container;
using zarnu_metrics::HalsteadKeyView;
using zarnu_metrics::State;
using zarnu_tree_sitter::Descend;
using zarnu_tree_sitter::for_each_child;
using Tag = zarnu_core::SpaceKind::Tag;

namespace {

TSNode field(TSNode node, TSFieldId id) noexcept { return ts_node_child_by_field_id(node, id); }

bool is_comparison(std::string_view op) noexcept {
    return op == "==" || op == "!=" || op == "===" || op == "!==" || op == "<>" || op == "<" || op == "<=" ||
           op == ">" || op == ">=" || op == "<=>";
}

// The fixed text of a logical operator, none for any other.
std::optional<std::string_view> logical_operator(std::string_view op) noexcept {
    if (op == "&&" || op == "||") return op;
    if (equals_ignoring_ascii_case(op, "and")) return "and";
    if (equals_ignoring_ascii_case(op, "or")) return "or";
    return std::nullopt;
}

// Parents under which a bare name is an expression.
bool holds_expression(Kind kind) noexcept {
    switch (kind) {
        case Kind::ExpressionStatement:
        case Kind::ExpressionHolder:
        case Kind::BinaryExpression:
        case Kind::ConditionalExpression:
        case Kind::Assignment:
        case Kind::ReturnStatement:
        case Kind::ArrowFunction:
        case Kind::MatchConditional:
        case Kind::MatchDefault:
            return true;
        default:
            return false;
    }
}

bool is_exit_word(std::string_view word) noexcept {
    return equals_ignoring_ascii_case(word, "die") || equals_ignoring_ascii_case(word, "exit");
}

// Built-in forms that the grammar reads as calls but that branch nowhere.
bool is_language_construct(std::string_view word) noexcept {
    return equals_ignoring_ascii_case(word, "isset") || equals_ignoring_ascii_case(word, "empty") ||
           equals_ignoring_ascii_case(word, "eval") || equals_ignoring_ascii_case(word, "__halt_compiler");
}

SpaceKind space_kind(ClassLike kind) {
    switch (kind) {
        case ClassLike::Interface:
            return SpaceKind::interface();
        case ClassLike::Trait:
            return SpaceKind::trait();
        case ClassLike::Enum:
            return SpaceKind::enum_();
        default:
            return SpaceKind::class_();
    }
}

}  // namespace

Visitor::Visitor(std::string_view text, const zarnu_core::LineIndex& lines)
    : text_(text),
      lines_(lines),
      table_(symbols()),
      spaces_(zarnu_tree_sitter::file_span(lines, text), 0, zarnu_tree_sitter::file_span(lines, text).end_line - 1,
              zarnu_metrics::SpaceStack::Routing::ByRange) {
    spaces_.refer_keys_to(text_);
}

std::uint32_t Visitor::row(std::uint32_t offset) const noexcept {
    const std::uint32_t line = lines_.line_for_offset(offset);
    return line > 0 ? line - 1 : 0;
}

std::optional<std::string> Visitor::name_of(TSNode node) const {
    TSNode name = field(node, table_.name);
    if (ts_node_is_null(name)) return std::nullopt;
    return zarnu_core::utf8::to_lossy(slice(name));
}

bool Visitor::is_public(TSNode member) const {
    bool hidden = false;
    for_each_child(member, [&](TSNode child) {
        if (table_.kind(child) != Kind::VisibilityModifier) return true;
        const std::string_view word = slice(child);
        hidden = zarnu_core::ascii_lowercase(word.substr(0, 7)) == "private" ||
                 zarnu_core::ascii_lowercase(word.substr(0, 9)) == "protected";
        return !hidden;
    });
    return !hidden;
}

void Visitor::walk(TSNode root) {
    zarnu_tree_sitter::walk_subtree(root, [&](TSNode node) { return enter(node); }, [&] { leave(); });
}

Descend Visitor::enter(TSNode node) {
    Action action;
    Descend next = Descend::SkipChildren;
    if (ts_node_is_named(node)) {
        action.kind = table_.kind(node);
        next = enter_named(node, action.kind, action);
    }
    actions_.push_back(action);
    return next;
}

void Visitor::leave() {
    if (actions_.empty()) zarnu_core::invariant_failure("walker stack underflow");
    const Action action = actions_.back();
    actions_.pop_back();
    switch (action.leave) {
        case Leave::Nothing:
            break;
        case Leave::Restore:
            spaces_.restore(action.saved);
            break;
        case Leave::CloseSpace:
            spaces_.close();
            break;
        case Leave::CloseFunction:
            spaces_.close();
            spaces_.restore(action.saved);
            break;
    }
}

void Visitor::nest(Action& action) {
    action.saved = spaces_.nesting();
    action.leave = Leave::Restore;
    spaces_.add_nesting_increment();
}

Descend Visitor::enter_named(TSNode node, Kind kind, Action& action) {
    if (kind == Kind::Skip) return Descend::SkipChildren;
    const Kind parent = actions_.empty() ? Kind::Other : actions_.back().kind;
    const bool else_if = std::exchange(else_if_pending_, false);
    const bool echo = std::exchange(echo_tag_, false);
    switch (kind) {
        case Kind::PhpTag:
            echo_tag_ = slice(node) == "<?=";
            break;
        case Kind::Name:
            if (holds_expression(parent) && is_exit_word(slice(node))) top().observe_exit();
            break;
        case Kind::ExpressionStatement: {
            // `__halt_compiler();` counts nothing.
            TSNode inner = ts_node_named_child(node, 0);
            if (table_.kind(inner) == Kind::FunctionCall &&
                equals_ignoring_ascii_case(slice(field(inner, table_.function)), "__halt_compiler")) {
                return Descend::SkipChildren;
            }
            top().observe_logical_line();
            if (!echo) top().cognitive.bool_sequence.reset();
            break;
        }
        case Kind::LogicalLine:
        case Kind::EchoStatement:
            top().observe_logical_line();
            break;
        case Kind::ReturnStatement:
            top().observe_logical_line();
            top().observe_exit();
            break;
        case Kind::ExitStatement:
            top().observe_logical_line();
            top().cognitive.bool_sequence.reset();
            top().observe_exit();
            break;
        case Kind::ClassLike:
            top().observe_logical_line();
            open_class_like(space_kind(table_[ts_node_symbol(node)].class_like), node, name_of(node), action);
            break;
        case Kind::FunctionDefinition:
            top().observe_logical_line();
            open_function_like(SpaceKind::function(), node, name_of(node), action);
            break;
        case Kind::MethodDeclaration:
            enter_method(node, action);
            break;
        case Kind::PropertyDeclaration:
            enter_property(node);
            break;
        case Kind::EnumCase:
            if (spaces_.top_kind() == Tag::Enum) top().observe_attribute(Container::Class, true);
            break;
        case Kind::IfStatement:
            enter_if(node, else_if, action);
            break;
        case Kind::ElseIfClause:
            top().observe_decision();
            top().observe_condition();
            top().add_cognitive(1);
            top().cognitive.bool_sequence.reset();
            break;
        case Kind::ElseClause:
            top().observe_condition();
            top().cognitive.bool_sequence.reset();
            else_if_pending_ = table_.kind(field(node, table_.body)) == Kind::IfStatement;
            break;
        case Kind::SwitchStatement:
            top().observe_logical_line();
            top().observe_condition();
            nest(action);
            top().cognitive.bool_sequence.reset();
            break;
        case Kind::CaseStatement:
            top().observe_logical_line();
            top().observe_decision();
            top().observe_condition();
            break;
        case Kind::DefaultStatement:
            top().observe_logical_line();
            top().observe_condition();
            break;
        case Kind::Loop:
            top().observe_logical_line();
            top().observe_decision();
            top().observe_condition();
            nest(action);
            top().cognitive.bool_sequence.reset();
            break;
        case Kind::TryStatement:
            top().observe_logical_line();
            nest(action);
            break;
        case Kind::CatchClause:
            top().observe_decision();
            top().observe_condition();
            nest(action);
            break;
        case Kind::BinaryExpression: {
            const std::string_view op = slice(field(node, table_.operator_));
            if (is_comparison(op)) {
                top().observe_condition();
            } else if (auto logical = logical_operator(op)) {
                top().observe_decision();
                top().observe_condition();
                top().cognitive.observe_boolean(*logical);
            }
            break;
        }
        case Kind::UnaryOpExpression:
            if (slice(field(node, table_.operator_)) == "!") top().cognitive.bool_sequence.not_operator("!");
            break;
        case Kind::Assignment:
        case Kind::UpdateExpression:
            top().observe_assignment();
            break;
        case Kind::ConditionalExpression:
            top().observe_decision();
            top().observe_condition();
            nest(action);
            break;
        case Kind::MatchExpression:
            top().observe_condition();
            nest(action);
            top().cognitive.bool_sequence.reset();
            break;
        case Kind::MatchConditional:
            top().observe_decision();
            top().observe_condition();
            break;
        case Kind::MatchDefault:
            top().observe_condition();
            break;
        case Kind::FunctionCall:
            enter_call(node, field(node, table_.function));
            break;
        case Kind::MethodCall:
            enter_call(node, TSNode{});
            break;
        case Kind::ObjectCreation: {
            TSNode first = ts_node_named_child(node, 0);
            if (table_.kind(first) == Kind::AnonymousClass) {
                open_class_like(SpaceKind::class_(), node, std::nullopt, action);
            } else {
                top().observe_branch();
            }
            break;
        }
        case Kind::AnonymousFunction:
        case Kind::ArrowFunction:
            open_function_like(SpaceKind::closure(), node, std::nullopt, action);
            break;
        case Kind::Branch:
            top().observe_branch();
            break;
        case Kind::ThrowExpression:
            top().observe_exit();
            break;
        default:
            break;
    }
    return Descend::Children;
}

void Visitor::enter_if(TSNode node, bool else_if, Action& action) {
    top().observe_logical_line();
    top().observe_decision();
    top().observe_condition();
    action.saved = spaces_.nesting();
    action.leave = Leave::Restore;
    // An `else if` stays at the level of the outer `if`'s body.
    if (!else_if) spaces_.add_nesting_increment();
    bool has_else = false;
    for_each_child(node, [&](TSNode child) {
        has_else = table_.kind(child) == Kind::ElseClause;
        return !has_else;
    });
    if (has_else) top().add_cognitive(1);
    top().cognitive.bool_sequence.reset();
}

void Visitor::enter_call(TSNode node, TSNode callee) {
    if (!ts_node_is_null(callee) && table_.kind(callee) == Kind::Name) {
        const std::string_view word = slice(callee);
        if (is_exit_word(word)) {
            top().observe_exit();
            return;
        }
        if (is_language_construct(word)) return;
    }
    // A first-class callable makes no call.
    bool placeholder = false;
    for_each_child(field(node, table_.arguments), [&](TSNode child) {
        placeholder = table_.kind(child) == Kind::VariadicPlaceholder;
        return !placeholder;
    });
    if (!placeholder) top().observe_branch();
}

void Visitor::enter_method(TSNode node, Action& action) {
    top().observe_logical_line();
    const SpaceKind& owner = spaces_.top_kind();
    const bool visible = is_public(node);
    if (owner == Tag::Class) {
        top().observe_method(Container::Class, visible);
    } else if (owner == Tag::Trait) {
        top().observe_method(Container::Interface, visible);
    } else if (owner == Tag::Interface) {
        top().observe_method(Container::Interface, true);
    }
    std::optional<std::string> name = name_of(node);
    TSNode params = field(node, table_.parameters);
    if (name && equals_ignoring_ascii_case(*name, "__construct")) {
        // Promoted constructor parameters are attributes of the class-like.
        for_each_child(params, [&](TSNode param) {
            if (table_.kind(param) == Kind::PromotedParameter) {
                top().observe_attribute(Container::Class, is_public(param));
            }
        });
    }
    if (!ts_node_is_null(field(node, table_.body))) {
        open_function_like(SpaceKind::function(), node, std::move(name), action);
    }
}

void Visitor::enter_property(TSNode node) {
    top().observe_logical_line();
    std::uint32_t variables = 0;
    bool hooked = false;
    for_each_child(node, [&](TSNode child) {
        const Kind kind = table_.kind(child);
        if (kind == Kind::PropertyElement) zarnu_core::sat_inc(variables);
        hooked = hooked || kind == Kind::PropertyHookList;
    });
    if (hooked) return;
    const SpaceKind& owner = spaces_.top_kind();
    const bool visible = is_public(node);
    Container lane = Container::Class;
    if (owner == Tag::Interface) {
        lane = Container::Interface;
    } else if (!(owner == Tag::Class || owner == Tag::Trait || owner == Tag::Enum)) {
        return;
    }
    for (std::uint32_t i = 0; i < variables; ++i) top().observe_attribute(lane, visible);
}

void Visitor::open_class_like(SpaceKind kind, TSNode node, std::optional<std::string> name, Action& action) {
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    State state = State::for_opened_space(kind);
    if (kind == Tag::Enum) {
        // An enum holds cases and methods.
        state.npa_applicable = true;
        state.npm_applicable = true;
    }
    state.set_line_span(row(start), row(end), false);
    spaces_.open(std::move(kind), std::move(name),
                 zarnu_tree_sitter::byte_span(lines_, start, end, zarnu_tree_sitter::SpanEnd::EndOffset),
                 std::move(state));
    action.leave = Leave::CloseSpace;
}

void Visitor::open_function_like(SpaceKind kind, TSNode node, std::optional<std::string> name, Action& action) {
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    const bool closure = kind == Tag::Closure;
    action.saved = spaces_.nesting();
    action.leave = Leave::CloseFunction;
    State state = State::for_opened_space(kind);
    state.set_line_span(row(start), row(end), false);
    std::uint32_t params = 0;
    for_each_child(field(node, table_.parameters), [&](TSNode child) {
        const Kind k = table_.kind(child);
        if (k == Kind::Parameter || k == Kind::PromotedParameter) zarnu_core::sat_inc(params);
    });
    if (closure) {
        state.set_closure_arguments(params);
    } else {
        state.set_function_arguments(params);
    }
    spaces_.open(std::move(kind), std::move(name),
                 zarnu_tree_sitter::byte_span(lines_, start, end, zarnu_tree_sitter::SpanEnd::EndOffset),
                 std::move(state));
    // The body starts afresh; one level deeper for each named function open
    // outside it, and for each closure since the innermost one.
    zarnu_metrics::Nesting nesting = spaces_.nesting();
    nesting.structural = 0;
    if (spaces_.function_open_outside_top()) zarnu_core::sat_inc(nesting.function_depth);
    nesting.closure_depth = closure ? zarnu_core::sat_add(nesting.closure_depth, 1) : 0;
    spaces_.restore(nesting);
}

void Visitor::observe_text() {
    observe_comments_and_tokens();
    observe_code_lines();
}

void Visitor::observe_comments_and_tokens() {
    // Comments and tokens touch different counts, so one lexer run serves
    // both; every comment is still observed before the first code line.
    zarnu_metrics::SpaceRangeTracker& ranges = spaces_.ranges();
    State& root = spaces_.root();
    Lexer lexer(text_);
    std::string lossy;
    while (const std::optional<Token> token = lexer.next()) {
        const Token& t = *token;
        if (t.kind == TokenKind::Operator) {
            ranges.observe_operator(t.start, t.end, HalsteadKeyView(t.key), root.halstead);
        } else if (t.kind == TokenKind::Operand) {
            std::string_view source = text_.substr(t.start, t.end - t.start);
            if (!zarnu_core::utf8::is_valid(source)) {
                lossy = zarnu_core::utf8::to_lossy(source);
                source = lossy;
            }
            ranges.observe_operand(t.start, t.end, HalsteadKeyView(t.key, source), root.halstead);
        } else if (is_comment(t.kind)) {
            ranges.observe_comment(t.start, t.end, row(t.start), row(t.end), root.loc);
        }
    }
}

void Visitor::observe_code_lines() {
    zarnu_metrics::SpaceRangeTracker& ranges = spaces_.ranges();
    State& root = spaces_.root();
    std::uint32_t number = 0;
    std::size_t start = 0;
    while (start < text_.size()) {
        std::size_t eol = text_.find('\n', start);
        const std::size_t next = eol == std::string_view::npos ? text_.size() : eol + 1;
        if (eol == std::string_view::npos) eol = text_.size();
        std::size_t end = eol;
        if (end > start && text_[end - 1] == '\r') --end;
        std::string_view content = text_.substr(start, end - start);
        // A byte-order mark is no part of the first line's content.
        if (start == 0 && content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
        const std::string_view line = zarnu_core::trim_white_space(content);
        // `#[` opens an attribute: code, unlike a `#` comment.
        const bool comment = line.starts_with("//") || line.starts_with("/*") || line.starts_with("*") ||
                             (line.starts_with("#") && !line.starts_with("#["));
        if (!line.empty() && line != "<?php" && line != "<?" && line != "?>" && !comment) {
            ranges.observe_code_line(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), number,
                                     root.loc);
        }
        zarnu_core::sat_inc(number);
        start = next;
    }
}

zarnu_core::MetricSpace Visitor::finish() { return std::move(spaces_).finish(); }

std::vector<zarnu_core::ParseDiagnostic> parse_errors(TSNode root, std::string_view parser_name) {
    std::vector<zarnu_core::ParseDiagnostic> out;
    if (!ts_node_has_error(root)) return out;
    zarnu_tree_sitter::walk_subtree(
        root,
        [&](TSNode node) {
            const bool missing = ts_node_is_missing(node);
            if (missing || ts_node_is_error(node)) {
                const std::uint32_t line = ts_node_start_point(node).row + 1;
                std::string message =
                    missing ? fmt::format("{}: missing {} at line {}", parser_name, ts_node_type(node), line)
                            : fmt::format("{}: syntax error at line {}", parser_name, line);
                out.push_back(zarnu_core::ParseDiagnostic{zarnu_core::DiagnosticSeverity::Error, "php.parse_error",
                                                          std::move(message), std::nullopt});
            }
            return ts_node_has_error(node) ? Descend::Children : Descend::SkipChildren;
        },
        [] {});
    return out;
}

}  // namespace zarnu_php::walker
