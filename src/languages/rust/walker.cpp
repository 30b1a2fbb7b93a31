#include "languages/rust/walker.hpp"

#include <algorithm>
#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"

namespace zarnu_rust::walker {

using zarnu_core::SpaceKind;
using zarnu_metrics::Container;
using zarnu_metrics::HalsteadKeyView;
using zarnu_metrics::State;
using zarnu_tree_sitter::byte_span;
using zarnu_tree_sitter::Descend;
using zarnu_tree_sitter::file_span;
using zarnu_tree_sitter::for_each_child;
using zarnu_tree_sitter::SpanEnd;

namespace {

TSNode field(TSNode node, TSFieldId id) noexcept { return ts_node_child_by_field_id(node, id); }

bool is_comparison(std::string_view op) noexcept {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

bool is_trivia(Kind kind) noexcept {
    return kind == Kind::LineComment || kind == Kind::BlockComment || kind == Kind::AttributeItem;
}

bool is_function(Kind kind) noexcept { return kind == Kind::FunctionItem || kind == Kind::FunctionSignatureItem; }

}  // namespace

std::uint32_t count_params(TSNode list) {
    const SymbolTable& table = symbols();
    std::uint32_t count = 0;
    for_each_child(list, [&](TSNode child) {
        if (is_parameter(child, table[ts_node_symbol(child)])) zarnu_core::sat_inc(count);
    });
    return count;
}

Visitor::Visitor(std::string_view text, const zarnu_core::LineIndex& lines)
    : text_(text),
      lines_(lines),
      table_(symbols()),
      spaces_(file_span(lines, text), 0, file_span(lines, text).end_line - 1,
              zarnu_metrics::SpaceStack::Routing::ByRange) {
    spaces_.refer_keys_to(text_);
}

State& Visitor::top() { return spaces_.top(); }

std::string_view Visitor::slice(TSNode node) const noexcept { return zarnu_tree_sitter::node_text(text_, node); }

Kind Visitor::first_child_kind(TSNode node) const noexcept {
    TSNode child = ts_node_child(node, 0);
    return ts_node_is_null(child) ? Kind::Other : table_[ts_node_symbol(child)].kind;
}

Kind Visitor::parent_kind(std::size_t up) const noexcept {
    return up < actions_.size() ? actions_[actions_.size() - 1 - up].kind : Kind::Other;
}

void Visitor::walk(TSNode root) {
    zarnu_tree_sitter::walk_subtree(root, [&](TSNode node) { return enter(node); }, [&] { leave(); });
}

Descend Visitor::enter(TSNode node) {
    const SymbolInfo& info = table_[ts_node_symbol(node)];
    Action action;
    action.kind = info.kind;
    action.error = ts_node_is_error(node);
    Token token;
    const TokenStep step = token_step(node, info, text_, token);
    // Bytes without a token inside an ERROR node are part of that error.
    if (ts_node_is_missing(node) ||
        (action.error && !(step != TokenStep::Descend && !actions_.empty() && actions_.back().error))) {
        errors_.parse_error(node, text_);
    }

    if (macro_depth_ > 0) {
        // Inside a macro call or definition only further macros are looked
        // at, and only comments count.
        if (info.kind == Kind::MacroInvocation || info.kind == Kind::MacroDefinition) enter_macro(node, action);
        if (step == TokenStep::Token) emit(token, true);
    } else {
        const std::optional<std::size_t> around = spaces_.open_range();
        enter_rules(node, info, action);
        if (is_trivia(info.kind)) {
            note_trivia(node, info.kind);
        } else if (trivia_depth_ == 0 && !actions_.empty()) {
            // Any other node ends the run of comments and attributes before
            // it. Those that belong to it go to its space when it opened one,
            // and lie in its span when it is a macro item; the others go to
            // the space around.
            Held held{around, std::nullopt, std::nullopt};
            if (spaces_.open_range() != around) held.item = spaces_.open_range();
            if (info.kind == Kind::MacroDefinition ||
                (info.kind == Kind::MacroInvocation &&
                 (parent_kind() == Kind::SourceFile || parent_kind() == Kind::DeclarationList))) {
                held.macro_start = item_start(node);
            }
            flush(actions_.back().pending_mark, held);
            trivia_.resize(actions_.back().trivia_mark);
        }
        if (action.trivia) ++trivia_depth_;
        if (step == TokenStep::Token) emit(token, macro_depth_ > 0);
    }
    action.trivia_mark = static_cast<std::uint32_t>(trivia_.size());
    action.pending_mark = static_cast<std::uint32_t>(pending_.size());
    actions_.push_back(action);
    return step == TokenStep::Descend && !action.skip ? Descend::Children : Descend::SkipChildren;
}

void Visitor::leave() {
    if (actions_.empty()) zarnu_core::invariant_failure("walker action stack underflow");
    const Action action = actions_.back();
    actions_.pop_back();
    if (action.trivia) --trivia_depth_;
    // Comments left at the end of the node's children go where the ranges
    // put them; a comment's or attribute's own tokens wait with its run.
    if (!action.trivia && trivia_depth_ == 0) flush(action.pending_mark, Held{spaces_.open_range(), {}, {}});
    trivia_.resize(std::min<std::size_t>(trivia_.size(), action.trivia_mark));
    switch (action.leave) {
        case LeaveAction::Nothing:
            break;
        case LeaveAction::RestoreNesting:
            spaces_.restore(action.saved);
            break;
        case LeaveAction::CloseSpace:
            spaces_.close();
            break;
        case LeaveAction::CloseSpaceAndRestore:
            spaces_.close();
            spaces_.restore(action.saved);
            break;
        case LeaveAction::LeaveMacro:
            if (macro_depth_ > 0) --macro_depth_;
            break;
    }
}

// The counting rules of a node outside every macro.
void Visitor::enter_rules(TSNode node, const SymbolInfo& info, Action& action) {
    const Kind parent = parent_kind();
    // A block's tail expression, and a macro call standing in a block as a
    // statement, is a logical line of the space around the block.
    if (info.expression && parent == Kind::Block) top().observe_logical_line();
    switch (info.kind) {
        case Kind::ForExpression:
        case Kind::WhileExpression:
        case Kind::LoopExpression:
        case Kind::IfExpression:
        case Kind::MatchExpression:
            observe_branching(info.kind, action);
            break;
        case Kind::ElseClause:
            if (parent == Kind::IfExpression) top().add_cognitive(1);
            break;
        case Kind::MatchArm:
            top().observe_decision();
            top().observe_condition();
            break;
        case Kind::TryExpression:
            top().observe_decision();
            top().add_cognitive(1);
            top().observe_condition();
            top().observe_exit();
            break;
        case Kind::ReturnExpression:
            top().observe_exit();
            break;
        case Kind::Label:
            // A `break` or `continue` with a label.
            if (parent == Kind::BreakExpression || parent == Kind::ContinueExpression) top().add_cognitive(1);
            break;
        case Kind::BinaryExpression:
            observe_binary(node);
            break;
        case Kind::LetChain:
            observe_let_chain(node);
            break;
        case Kind::AssignmentExpression:
        case Kind::CompoundAssignmentExpr:
            top().observe_assignment();
            break;
        case Kind::CallExpression:
            top().observe_branch();
            break;
        case Kind::MacroInvocation:
            top().observe_branch();
            enter_macro(node, action);
            break;
        case Kind::MacroDefinition:
            enter_macro(node, action);
            break;
        case Kind::LetDeclaration:
        case Kind::ExpressionStatement:
            top().observe_logical_line();
            break;
        case Kind::StructItem:
        case Kind::UnionItem:
            top().mark_attributes_applicable();
            break;
        case Kind::FieldDeclaration:
            top().observe_attribute(Container::Class, first_child_kind(node) == Kind::VisibilityModifier);
            break;
        case Kind::FunctionItem:
            observe_method(node);
            open_function(node, action);
            break;
        case Kind::FunctionSignatureItem:
            observe_method(node);
            break;
        case Kind::ClosureExpression:
            open_closure(node, action);
            break;
        case Kind::ImplItem: {
            TSNode type = field(node, table_.field_type());
            std::optional<std::string> name;
            if (!ts_node_is_null(type) && ts_node_end_byte(type) > ts_node_start_byte(type)) {
                name = std::string(slice(type));
            }
            action.trait_impl = !ts_node_is_null(field(node, table_.field_trait()));
            open_space(SpaceKind::impl(), item_start(node), ts_node_end_byte(node), std::move(name));
            action.leave = LeaveAction::CloseSpace;
            break;
        }
        case Kind::TraitItem: {
            TSNode name_node = field(node, table_.field_name());
            std::optional<std::string> name;
            if (!ts_node_is_null(name_node)) name = std::string(slice(name_node));
            open_space(SpaceKind::trait(), item_start(node), ts_node_end_byte(node), std::move(name));
            action.leave = LeaveAction::CloseSpace;
            break;
        }
        case Kind::Parameters:
            validate_parameters(node);
            break;
        case Kind::VisibilityModifier:
            validate_visibility(node);
            break;
        case Kind::LineComment:
        case Kind::BlockComment:
        case Kind::AttributeItem:
            action.trivia = true;
            break;
        default:
            break;
    }
    // The children of a tuple field list: each type is a field, public when
    // a visibility came since the last comma.
    if (parent == Kind::OrderedFieldDeclarationList) {
        Action& list = actions_.back();
        if (!ts_node_is_named(node)) {
            if (info.text == ",") list.visible = false;
        } else if (info.kind == Kind::VisibilityModifier) {
            list.visible = true;
        } else if (is_parameter(node, info)) {  // a type, not an attribute or comment
            top().observe_attribute(Container::Class, list.visible);
            list.visible = false;
        }
    }
    // A let with a value, and a `!` before an operand.
    if (parent == Kind::LetDeclaration && !ts_node_is_named(node) && info.text == "=") top().observe_assignment();
    if (parent == Kind::UnaryExpression && !ts_node_is_named(node) && info.text == "!") {
        top().cognitive.bool_sequence.not_operator("!");
    }
}

// Loops, `if` and `match`: decisions, conditions and the nesting increment;
// each ends the boolean run. An `else` adds its point when it is met.
void Visitor::observe_branching(Kind kind, Action& action) {
    State& state = top();
    if (kind != Kind::MatchExpression) state.observe_decision();
    state.observe_condition();
    // An else-if continues its `if`: no increment and no deeper nesting.
    if (kind != Kind::IfExpression || parent_kind() != Kind::ElseClause) {
        action.leave = LeaveAction::RestoreNesting;
        action.saved = spaces_.nesting();
        spaces_.add_nesting_increment();
    }
    state.cognitive.bool_sequence.reset();
}

void Visitor::observe_binary(TSNode node) {
    TSNode op = field(node, table_.field_operator());
    if (ts_node_is_null(op)) return;
    const std::string_view text = table_[ts_node_symbol(op)].text;
    State& state = top();
    if (text == "&&" || text == "||") {
        state.observe_decision();
        state.observe_condition();
        state.cognitive.observe_boolean(text);
    } else if (is_comparison(text)) {
        state.observe_condition();
    }
}

// `let P = x && y && …` chains its conditions with `&&`, each one counted as
// a binary `&&` before anything inside the chain.
void Visitor::observe_let_chain(TSNode node) {
    State& state = top();
    for_each_child(node, [&](TSNode child) {
        if (ts_node_is_named(child) || table_[ts_node_symbol(child)].text != "&&") return;
        state.observe_decision();
        state.observe_condition();
        state.cognitive.observe_boolean("&&");
    });
}

// A function declared in an `impl` block or a trait is one of its methods.
void Visitor::observe_method(TSNode node) {
    if (parent_kind() != Kind::DeclarationList) return;
    const Kind owner = parent_kind(1);
    if (owner == Kind::ImplItem) {
        top().observe_method(Container::Class, first_child_kind(node) == Kind::VisibilityModifier);
    } else if (owner == Kind::TraitItem) {
        top().observe_method(Container::Interface, true);
    }
}

void Visitor::open_function(TSNode node, Action& action) {
    if (ts_node_is_null(field(node, table_.field_body()))) return;
    TSNode name_node = field(node, table_.field_name());
    std::optional<std::string> name;
    if (!ts_node_is_null(name_node)) name = std::string(slice(name_node));
    const std::uint32_t count = count_params(field(node, table_.field_parameters()));
    action.leave = LeaveAction::CloseSpaceAndRestore;
    action.saved = spaces_.nesting();
    open_space(SpaceKind::function(), item_start(node), ts_node_end_byte(node), std::move(name));
    spaces_.enter_function();
    top().set_function_arguments(count);
}

void Visitor::open_closure(TSNode node, Action& action) {
    action.leave = LeaveAction::CloseSpaceAndRestore;
    action.saved = spaces_.nesting();
    spaces_.enter_closure();
    open_space(SpaceKind::closure(), ts_node_start_byte(node), ts_node_end_byte(node), std::nullopt);
    top().set_closure_arguments(count_params(field(node, table_.field_parameters())));
}

void Visitor::open_space(SpaceKind kind, std::uint32_t start, std::uint32_t end, std::optional<std::string> name) {
    const zarnu_core::SourceSpan span = byte_span(lines_, start, end, SpanEnd::EndOffset);
    spaces_.open(std::move(kind), std::move(name), span, span.start_line - 1, span.end_line - 1);
}

void Visitor::enter_macro(TSNode node, Action& action) {
    action.leave = LeaveAction::LeaveMacro;
    zarnu_core::sat_inc(macro_depth_);
    // Only comments and parse errors count inside a macro: one without
    // either (no "//" or "/*" among its bytes) needs no visit.
    if (ts_node_has_error(node)) return;
    const std::string_view bytes = zarnu_tree_sitter::node_bytes(text_, node);
    for (std::size_t at = bytes.find('/'); at != std::string_view::npos; at = bytes.find('/', at + 1)) {
        if (at + 1 < bytes.size() && (bytes[at + 1] == '/' || bytes[at + 1] == '*')) return;
    }
    action.skip = true;
}

// `self` first, and only in a function of an `impl` block or a trait.
void Visitor::validate_parameters(TSNode list) {
    const Kind function = parent_kind();
    const bool associated = is_function(function) && parent_kind(1) == Kind::DeclarationList &&
                            (parent_kind(2) == Kind::ImplItem || parent_kind(2) == Kind::TraitItem);
    const bool checked = is_function(function) || function == Kind::FunctionType;
    std::uint32_t before = 0;
    for_each_child(list, [&](TSNode child) {
        const SymbolInfo& info = table_[ts_node_symbol(child)];
        if (!is_parameter(child, info)) return;
        if (info.kind == Kind::SelfParameter) {
            if (before > 0) errors_.self_not_first(child);
            if (checked && !associated) errors_.self_outside_impl_or_trait(child);
        }
        zarnu_core::sat_inc(before);
    });
}

// No visibility on the items of a trait or of a trait's `impl` block.
void Visitor::validate_visibility(TSNode node) {
    if (parent_kind(1) != Kind::DeclarationList || actions_.size() < 3) return;
    const Action& owner = actions_[actions_.size() - 3];
    if (owner.kind == Kind::TraitItem) {
        errors_.visibility_in_trait(node);
    } else if (owner.kind == Kind::ImplItem && owner.trait_impl) {
        errors_.visibility_in_trait_impl(node);
    }
}

void Visitor::note_trivia(TSNode node, Kind kind) {
    Trivia t{TriviaKind::Attribute, ts_node_start_byte(node), ts_node_end_byte(node)};
    if (kind != Kind::AttributeItem) {
        const std::string_view text = zarnu_tree_sitter::byte_slice(text_, t.start, t.end);
        if (kind == Kind::LineComment) t.end = line_comment_end(text_, t.start, t.end);
        t.kind = TriviaKind::Comment;
        if (text.starts_with("//!") || text.starts_with("/*!")) {
            t.kind = TriviaKind::InnerDoc;
        } else if ((text.starts_with("///") && !text.starts_with("////")) ||
                   (text.starts_with("/**") && !text.starts_with("/***") && !text.starts_with("/**/"))) {
            t.kind = TriviaKind::OuterDoc;
        }
    }
    trivia_.push_back(t);
}

std::uint32_t Visitor::item_start(TSNode node) const {
    std::uint32_t start = ts_node_start_byte(node);
    const std::size_t base = actions_.empty() ? 0 : actions_.back().trivia_mark;
    // The outer attributes before an item are part of it, with everything
    // between the first of them and the item.
    std::size_t first = trivia_.size();
    for (std::size_t i = base; i < trivia_.size(); ++i) {
        if (trivia_[i].kind == TriviaKind::Attribute) {
            first = i;
            start = trivia_[i].start;
            break;
        }
    }
    // Comments above it belong to it up to a blank line; a doc comment
    // belongs across one, an inner doc comment never.
    for (std::size_t i = first; i-- > base;) {
        const Trivia& t = trivia_[i];
        if (t.kind == TriviaKind::InnerDoc) break;
        if (t.kind != TriviaKind::OuterDoc) {
            const std::string_view gap = zarnu_tree_sitter::byte_slice(text_, t.end, start);
            if (std::count(gap.begin(), gap.end(), '\n') >= 2) break;
        }
        start = t.start;
    }
    return start;
}

void Visitor::emit(const Token& token, bool in_macro) {
    if (trivia_depth_ > 0) {
        pending_.push_back({token, in_macro});
    } else {
        route(token, in_macro, spaces_.open_range());
    }
}

void Visitor::flush(std::size_t from, const Held& held) {
    if (from >= pending_.size()) return;
    const std::optional<std::uint32_t> item_start =
        held.item ? std::optional<std::uint32_t>(spaces_.ranges().entries()[*held.item].start_byte) : std::nullopt;
    for (std::size_t i = from; i < pending_.size(); ++i) {
        const Pending& p = pending_[i];
        const bool in_item = item_start && p.token.start >= *item_start;
        const bool in_macro = p.in_macro || (held.macro_start && p.token.start >= *held.macro_start);
        route(p.token, in_macro, in_item ? held.item : held.around);
    }
    pending_.resize(from);
}

// A token goes to the innermost space that contains it, whose range is
// `entry` (none: the file). A comment marks its lines as comment lines
// there; outside every macro, any other token marks its first line as a
// code line and counts in Halstead.
void Visitor::route(const Token& t, bool in_macro, std::optional<std::size_t> entry) {
    State& file = spaces_.root();
    zarnu_metrics::SpaceRangeTracker& ranges = spaces_.ranges();
    if (t.token == TokenClass::Comment) {
        ranges.observe_comment_in(entry, t.first_row, t.last_row, file.loc);
        return;
    }
    if (in_macro) return;
    if (t.token == TokenClass::Operator) {
        ranges.observe_operator_in(entry, HalsteadKeyView(t.key), file.halstead);
    } else if (t.token == TokenClass::Operand) {
        const std::string_view source = zarnu_tree_sitter::utf8_slice(text_, t.start, t.end).value_or("");
        ranges.observe_operand_in(entry, HalsteadKeyView(t.key, source), file.halstead);
    }
    ranges.observe_code_line_in(entry, t.first_row, file.loc);
}

zarnu_core::MetricSpace Visitor::finish() { return std::move(spaces_).finish(); }

std::vector<zarnu_core::ParseDiagnostic> Visitor::diagnostics(std::string_view code_prefix) {
    return std::move(errors_).take(code_prefix);
}

}  // namespace zarnu_rust::walker
