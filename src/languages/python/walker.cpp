#include "languages/python/walker.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_python::walker {

using zarnu_core::SpaceKind;
using zarnu_tree_sitter::byte_span;
using zarnu_tree_sitter::for_each_child;
using zarnu_tree_sitter::node_bytes;
using zarnu_tree_sitter::node_span;
using zarnu_tree_sitter::SpanEnd;
using zarnu_tree_sitter::walk_subtree;
using zarnu_metrics::Container;
using zarnu_metrics::State;
using Tag = SpaceKind::Tag;

namespace {

bool is_public(std::string_view name) noexcept { return name.empty() || name.front() != '_'; }

// What a branching construct counts (see the table in walker.hpp).
struct Branching {
    bool decision = false;
    bool condition = false;
    bool nests = false;   // 1 + nesting level, then one level deeper inside
    bool flat = false;    // 1
    bool resets = false;  // ends the boolean run
};

constexpr Branching branching(Kind kind) noexcept {
    switch (kind) {
        case Kind::IfStatement:
        case Kind::WhileStatement: return {true, true, true, false, true};
        case Kind::ElifClause: return {true, true, false, true, true};
        case Kind::ElseClause: return {false, true, false, true, false};
        case Kind::ForStatement: return {true, false, true, false, false};
        case Kind::ExceptClause:
        case Kind::ConditionalExpression: return {true, true, true, false, false};
        case Kind::MatchStatement: return {false, false, true, false, false};
        case Kind::CaseClause: return {true, true, false, false, true};
        case Kind::ForInClause: return {true, false, false, true, false};
        case Kind::IfClause: return {true, true, false, true, false};
        default: return {};
    }
}

// Parameters of a def or lambda; the bare `*` and `/` markers are none.
bool is_parameter(Kind kind) noexcept {
    switch (kind) {
        case Kind::Identifier:
        case Kind::TypedParameter:
        case Kind::DefaultParameter:
        case Kind::TypedDefaultParameter:
        case Kind::ListSplatPattern:
        case Kind::DictionarySplatPattern:
        case Kind::TuplePattern: return true;
        default: return false;
    }
}

TSNode field(TSNode node, TSFieldId id) noexcept { return ts_node_child_by_field_id(node, id); }

}  // namespace

Visitor::Visitor(std::string_view text, const zarnu_core::LineIndex& lines)
    : text_(text),
      lines_(lines),
      table_(symbols()),
      spaces_(zarnu_tree_sitter::file_span(lines_, text), 0,
              line0(zarnu_core::sat_u32(text.size())), zarnu_metrics::SpaceStack::Routing::ByRange) {
    spaces_.refer_keys_to(text_);
    frames_.emplace_back();
}

std::uint32_t Visitor::line0(std::uint32_t offset) const noexcept {
    std::uint32_t line = lines_.line_for_offset(offset);
    return line > 0 ? line - 1 : 0;
}

std::string_view Visitor::slice(TSNode node) const noexcept { return node_bytes(text_, node); }

State& Visitor::top() { return spaces_.top(); }

void Visitor::walk(TSNode root, bool release_passed) {
    walk_subtree(
        root,
        [&](TSNode node) {
            const SymbolInfo& info = table_[ts_node_symbol(node)];
            const bool leaf = ts_node_child_count(node) == 0;
            enter(node, info, leaf);
            modes_.push_back(route_tokens(node, info, leaf, modes_.empty() ? TokenMode::Code : modes_.back()));
        },
        [&] {
            modes_.pop_back();
            leave();
        },
        release_passed);
    // Comments last: whether a comment's line is mixed depends on every code
    // line of the space it lands in.
    State& file = spaces_.root();
    for (const PendingComment& c : comments_) {
        spaces_.ranges().observe_comment(c.start, c.end, c.first_line, c.last_line, file.loc);
    }
    comments_.clear();
}

// Adds the nesting increment of a nesting construct and raises the
// structural nesting for the construct's inside.
void Visitor::nest(Action& action) {
    action.leave = Leave::RestoreNesting;
    action.saved = spaces_.nesting();
    spaces_.add_nesting_increment();
}

void Visitor::mark_code_lines(TSNode node) {
    std::uint32_t s = ts_node_start_byte(node);
    std::uint32_t e = ts_node_end_byte(node);
    if (e <= s) return;
    State& state = top();
    std::uint32_t last = ts_node_end_point(node).row;
    for (std::uint32_t line = ts_node_start_point(node).row; line <= last; ++line) {
        state.loc.observe_code_line(line);
        if (line == last) break;
    }
}

void Visitor::enter(TSNode node, const SymbolInfo& info, bool leaf) {
    Action action;
    action.kind = info.kind;
    observe_lines(node, info, leaf);
    switch (info.kind) {
        case Kind::IfStatement:
        case Kind::ElifClause:
        case Kind::ElseClause:
        case Kind::ForStatement:
        case Kind::WhileStatement:
        case Kind::ExceptClause:
        case Kind::ConditionalExpression:
        case Kind::MatchStatement:
        case Kind::CaseClause:
        case Kind::ForInClause:
        case Kind::IfClause:
            observe_branching(info.kind, action);
            break;
        case Kind::BooleanOperator:
        case Kind::NotOperator:
        case Kind::ComparisonOperator:
            observe_logic(node, info.kind);
            break;
        case Kind::ReturnStatement:
        case Kind::RaiseStatement:
        case Kind::Yield:
            top().observe_exit();
            break;
        case Kind::Call:
            top().observe_branch();
            break;
        case Kind::Assignment:
        case Kind::AugmentedAssignment:
        case Kind::NamedExpression:
            observe_assignment(node, info.kind);
            break;
        case Kind::DecoratedDefinition:
            action.static_method = is_static_method(node);
            break;
        case Kind::FunctionDefinition:
            open_function(node, action);
            break;
        case Kind::ClassDefinition:
            open_class(node, action);
            break;
        case Kind::Lambda:
            open_lambda(node, action);
            break;
        default:
            break;
    }
    actions_.push_back(action);
}

// A statement is a logical line and ends a boolean run; a token marks its
// first line as code, a string every line it spans.
void Visitor::observe_lines(TSNode node, const SymbolInfo& info, bool leaf) {
    if (info.statement) {
        top().observe_logical_line();
        top().cognitive.bool_sequence.reset();
    }
    if (info.kind == Kind::String) {
        mark_code_lines(node);
    } else if (leaf && info.kind != Kind::Comment && info.kind != Kind::LineContinuation &&
               ts_node_end_byte(node) > ts_node_start_byte(node)) {
        top().loc.observe_code_line(ts_node_start_point(node).row);
    }
}

// Decisions, conditions and cognitive increments of the branching
// constructs, in this order; an `else` counts only in an `if`.
void Visitor::observe_branching(Kind kind, Action& action) {
    const Branching counts = branching(kind);
    if (kind == Kind::ElseClause && (actions_.empty() || actions_.back().kind != Kind::IfStatement)) return;
    State& state = top();
    if (counts.decision) state.observe_decision();
    if (counts.condition) state.observe_condition();
    if (counts.nests) nest(action);
    if (counts.flat) state.add_cognitive(1);
    if (counts.resets) state.cognitive.bool_sequence.reset();
}

// `and`, `or`, `not` and comparisons.
void Visitor::observe_logic(TSNode node, Kind kind) {
    State& state = top();
    switch (kind) {
        case Kind::BooleanOperator: {
            state.observe_decision();
            state.observe_condition();
            TSNode op = field(node, table_.field_operator());
            if (!ts_node_is_null(op)) state.cognitive.observe_boolean(table_[ts_node_symbol(op)].text);
            break;
        }
        case Kind::NotOperator:
            state.cognitive.bool_sequence.not_operator("not");
            break;
        case Kind::ComparisonOperator:
            // The operands and any comment are named; the operators are not.
            state.observe_condition(ts_node_child_count(node) - ts_node_named_child_count(node));
            break;
        default:
            break;
    }
}

// `x = ...` (a bare annotation is none), `x += ...` and `x := ...`; the first
// two may bind class attributes.
void Visitor::observe_assignment(TSNode node, Kind kind) {
    if (kind != Kind::Assignment || !ts_node_is_null(field(node, table_.field_right()))) top().observe_assignment();
    if (kind != Kind::NamedExpression) observe_targets(node);
}

// Whether a decorated definition carries `@staticmethod`.
bool Visitor::is_static_method(TSNode node) const {
    bool found = false;
    for_each_child(node, [&](TSNode child) {
        if (table_[ts_node_symbol(child)].kind != Kind::Decorator) return true;
        TSNode expr = ts_node_named_child(child, 0);
        found = !ts_node_is_null(expr) && table_[ts_node_symbol(expr)].kind == Kind::Identifier &&
                slice(expr) == "staticmethod";
        return !found;
    });
    return found;
}

void Visitor::open_class(TSNode node, Action& action) {
    TSNode name = field(node, table_.field_name());
    open_space(SpaceKind::class_(), node,
               ts_node_is_null(name) ? std::nullopt : std::optional<std::string>(slice(name)));
    action.leave = Leave::CloseSpace;
}

void Visitor::open_lambda(TSNode node, Action& action) {
    action.leave = Leave::CloseSpaceAndRestore;
    action.saved = spaces_.nesting();
    spaces_.enter_closure();
    std::uint32_t count = 0;
    for_each_child(field(node, table_.field_parameters()), [&](TSNode child) {
        if (is_parameter(table_[ts_node_symbol(child)].kind)) zarnu_core::sat_inc(count);
    });
    open_space(SpaceKind::closure(), node, std::nullopt);
    top().set_closure_arguments(count);
}

void Visitor::open_function(TSNode node, Action& action) {
    TSNode name_node = field(node, table_.field_name());
    std::optional<std::string> name;
    if (!ts_node_is_null(name_node)) name = std::string(slice(name_node));

    // Parameters: the count, and the first one's name when it is positional.
    std::uint32_t count = 0;
    std::optional<std::string_view> first;
    for_each_child(field(node, table_.field_parameters()), [&](TSNode child) {
        const Kind kind = table_[ts_node_symbol(child)].kind;
        if (!is_parameter(kind)) return;
        TSNode ident{};
        bool positional = false;
        switch (kind) {
            case Kind::Identifier:
                ident = child;
                positional = true;
                break;
            case Kind::TypedParameter:
                ident = ts_node_named_child(child, 0);
                positional = !ts_node_is_null(ident) && table_[ts_node_symbol(ident)].kind == Kind::Identifier;
                break;
            case Kind::DefaultParameter:
            case Kind::TypedDefaultParameter:
                ident = field(child, table_.field_name());
                positional = !ts_node_is_null(ident);
                break;
            default: break;
        }
        if (count == 0 && positional) first = slice(ident);
        zarnu_core::sat_inc(count);
    });

    const std::optional<std::size_t> owner = spaces_.enclosing_class();
    const bool method = owner.has_value();
    if (method) spaces_.observe_method(*owner, Container::Class, is_public(name.value_or(std::string())));
    bool static_method = actions_.size() > 0 && actions_.back().kind == Kind::DecoratedDefinition &&
                         actions_.back().static_method;

    action.leave = Leave::CloseSpaceAndRestore;
    action.saved = spaces_.nesting();
    open_space(SpaceKind::function(), node, std::move(name));
    spaces_.enter_function();
    top().set_function_arguments(count);
    if (method && !static_method) frames_.back().receiver = first;
}

void Visitor::open_space(SpaceKind kind, TSNode node, std::optional<std::string> name) {
    const zarnu_core::SourceSpan span = node_span(lines_, node, SpanEnd::EndOffset);
    spaces_.open(std::move(kind), std::move(name), span, ts_node_start_point(node).row, ts_node_end_point(node).row);
    frames_.emplace_back();
}

// Class attributes bound by an assignment: plain names in a class body,
// `self.x` in a method of the class.
void Visitor::observe_targets(TSNode assignment) {
    std::optional<std::size_t> owner = spaces_.enclosing_class();
    const bool class_body = owner.has_value();
    std::optional<std::string_view> receiver;
    if (!class_body) {
        if (!(spaces_.top_kind() == Tag::Function)) return;
        owner = spaces_.enclosing_class(1);
        receiver = frames_.back().receiver;
        if (!owner || !receiver) return;
    }

    std::vector<TSNode> pending{field(assignment, table_.field_left())};
    while (!pending.empty()) {
        TSNode target = pending.back();
        pending.pop_back();
        if (ts_node_is_null(target)) continue;
        switch (table_[ts_node_symbol(target)].kind) {
            case Kind::Identifier:
                if (class_body) record_attribute(*owner, slice(target));
                break;
            case Kind::Attribute: {
                if (class_body) break;
                TSNode object = field(target, table_.field_object());
                TSNode attr = field(target, table_.field_attribute());
                if (!ts_node_is_null(object) && !ts_node_is_null(attr) &&
                    table_[ts_node_symbol(object)].kind == Kind::Identifier && slice(object) == *receiver) {
                    record_attribute(*owner, slice(attr));
                }
                break;
            }
            case Kind::PatternList:
            case Kind::TuplePattern:
            case Kind::ListPattern:
            case Kind::ListSplatPattern: {
                std::size_t first = pending.size();
                for_each_child(target, [&](TSNode child) {
                    if (ts_node_is_named(child)) pending.push_back(child);
                    return true;
                });
                std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
                break;
            }
            default:
                break;
        }
    }
}

void Visitor::record_attribute(std::size_t frame, std::string_view name) {
    if (name.empty()) return;
    if (frames_[frame].names.insert(name).second) {
        spaces_.observe_attribute(frame, Container::Class, is_public(name));
    }
}

void Visitor::leave() {
    if (actions_.empty()) zarnu_core::invariant_failure("walker action stack underflow");
    Action action = actions_.back();
    actions_.pop_back();
    switch (action.leave) {
        case Leave::Nothing:
            break;
        case Leave::RestoreNesting:
            spaces_.restore(action.saved);
            break;
        case Leave::CloseSpace:
        case Leave::CloseSpaceAndRestore:
            if (action.leave == Leave::CloseSpaceAndRestore) spaces_.restore(action.saved);
            spaces_.close();
            frames_.pop_back();
            break;
    }
}

Visitor::TokenMode Visitor::route_tokens(TSNode node, const SymbolInfo& info, bool leaf, TokenMode mode) {
    if (mode == TokenMode::Off) return TokenMode::Off;
    TokenMode child_mode = TokenMode::Code;
    return route_node(node, info, leaf, mode, child_mode) ? child_mode : TokenMode::Off;
}

bool Visitor::route_node(TSNode node, const SymbolInfo& info, bool leaf, TokenMode mode, TokenMode& child_mode) {
    child_mode = mode;
    if (mode == TokenMode::String) {
        if (info.kind == Kind::Interpolation) child_mode = TokenMode::Field;
        return !leaf;
    }
    if (mode == TokenMode::Field) {
        // A replacement field's braces, "=" and conversion are part of the
        // literal, its format spec too; its expression is code.
        if (info.kind == Kind::FormatSpecifier) {
            child_mode = TokenMode::String;
            return true;
        }
        if (leaf && info.role != TokenRole::Operand) return false;
        child_mode = TokenMode::Code;
    }
    return route_code(node, info, leaf, child_mode);
}

bool Visitor::route_code(TSNode node, const SymbolInfo& info, bool leaf, TokenMode& child_mode) {
    // A token lies inside the spaces open around it and outside every space
    // closed before it: the innermost open space is the one its range
    // finds, so it is routed there without a search.
    zarnu_metrics::HalsteadBuilder& halstead = spaces_.ranges().halstead_in(spaces_.open_range(), spaces_.root().halstead);
    const std::uint32_t s = ts_node_start_byte(node);
    const std::uint32_t e = ts_node_end_byte(node);
    if (ts_node_is_missing(node) || e <= s) return false;
    switch (info.kind) {
        case Kind::Comment: {
            const std::uint32_t first = ts_node_start_point(node).row;
            const bool trailing = last_.seen && last_.line == first;
            comments_.push_back(
                PendingComment{trailing ? last_.start : s, trailing ? last_.end : e, first, ts_node_end_point(node).row});
            return false;
        }
        case Kind::String:
            halstead.observe_operand({"String", slice(node)});
            last_ = LastCode{true, s, e, ts_node_end_point(node).row};
            child_mode = TokenMode::String;
            return true;
        case Kind::LineContinuation:
            return false;
        default:
            break;
    }
    if (info.role == TokenRole::JoinedOperator) {
        halstead.observe_operator({info.text});
        last_ = LastCode{true, s, e, ts_node_start_point(node).row};
        return false;
    }
    if (!leaf) return true;
    if (info.role == TokenRole::Operator) {
        operator_numbers_.observe(halstead, ts_node_symbol(node), info.text);
    } else if (info.role == TokenRole::Operand) {
        halstead.observe_operand({info.label, slice(node)});
    }
    last_ = LastCode{true, s, e, ts_node_start_point(node).row};
    return false;
}

zarnu_core::MetricSpace Visitor::finish() { return std::move(spaces_).finish(); }

}  // namespace zarnu_python::walker
