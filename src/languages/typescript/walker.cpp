#include "languages/typescript/walker.hpp"

#include <algorithm>
#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"

namespace zarnu_typescript::walker {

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

// Member expressions up to this many bytes are keyed by their text, longer
// ones by the number of their chain.
constexpr std::size_t kTextKeyedMember = 256;

// The links of a chain: each begins with the object, callee or expression
// before it.
bool is_chain_link(Kind kind) noexcept {
    return kind == Kind::MemberExpression || kind == Kind::SubscriptExpression || kind == Kind::CallExpression ||
           kind == Kind::NonNullExpression;
}

std::string_view number_bytes(const std::uint32_t& number) noexcept {
    return {reinterpret_cast<const char*>(&number), sizeof number};
}

bool is_comparison(std::string_view op) noexcept {
    return op == "==" || op == "!=" || op == "===" || op == "!==" || op == "<" || op == "<=" || op == ">" ||
           op == ">=";
}

// Nodes whose block is a body, not a block statement.
bool has_body_block(Kind kind) noexcept {
    switch (kind) {
        case Kind::FunctionDeclaration:
        case Kind::FunctionExpression:
        case Kind::ArrowFunction:
        case Kind::MethodDefinition:
        case Kind::ClassStaticBlock:
        case Kind::InternalModule:
        case Kind::Module:
        case Kind::AmbientDeclaration:
            return true;
        default:
            return false;
    }
}

bool is_function_like(Kind kind) noexcept {
    return kind == Kind::FunctionDeclaration || kind == Kind::FunctionExpression || kind == Kind::ArrowFunction ||
           kind == Kind::MethodDefinition;
}

bool adds_logical_line(Kind kind) noexcept {
    switch (kind) {
        case Kind::StatementBlock:
        case Kind::EmptyStatement:
        case Kind::ExpressionStatement:
        case Kind::IfStatement:
        case Kind::DoStatement:
        case Kind::WhileStatement:
        case Kind::ForStatement:
        case Kind::ForInStatement:
        case Kind::ContinueStatement:
        case Kind::BreakStatement:
        case Kind::ReturnStatement:
        case Kind::WithStatement:
        case Kind::SwitchStatement:
        case Kind::ThrowStatement:
        case Kind::TryStatement:
        case Kind::DebuggerStatement:
        case Kind::ImportStatement:
        case Kind::ExportStatement:
            return true;
        default:
            return false;
    }
}

// The first named child that is no comment; a null node when there is none.
TSNode first_named(TSNode node, const SymbolTable& table) {
    TSNode found{};
    for_each_child(node, [&](TSNode child) {
        if (!ts_node_is_named(child) || table[ts_node_symbol(child)].kind == Kind::Comment) return true;
        found = child;
        return false;
    });
    return found;
}

}  // namespace

std::uint32_t count_params(TSNode list, const SymbolTable& table) {
    std::uint32_t count = 0;
    for_each_child(list, [&](TSNode child) {
        if (!ts_node_is_named(child) || ts_node_is_error(child) || ts_node_is_missing(child)) return;
        const Kind kind = table[ts_node_symbol(child)].kind;
        if (kind == Kind::Comment || kind == Kind::RestPattern) return;
        if (kind == Kind::RequiredParameter) {
            // `...rest: T[]` and `this: T` are parameters of the grammar.
            TSNode pattern = zarnu_node_child_by_field(child, table.pattern);
            if (ts_node_is_null(pattern)) pattern = first_named(child, table);
            const Kind inner = ts_node_is_null(pattern) ? Kind::Other : table[ts_node_symbol(pattern)].kind;
            if (inner == Kind::RestPattern || inner == Kind::This) return;
        }
        zarnu_core::sat_inc(count);
    });
    return count;
}

Visitor::Visitor(std::string_view text, const zarnu_core::LineIndex& lines, const SymbolTable& table)
    : text_(text),
      source_(text),
      lines_(lines),
      table_(table),
      spaces_(file_span(lines, text), 0, file_span(lines, text).end_line - 1,
              zarnu_metrics::SpaceStack::Routing::TokensByRange),
      tokens_(spaces_, operators_) {
    spaces_.refer_keys_to(text_);
}

State& Visitor::top() { return spaces_.top(); }

Kind Visitor::parent_kind() const noexcept { return actions_.empty() ? Kind::Other : actions_.back().kind; }

// `export = x;`, `export as namespace N;` and `import x = require("m");`:
// TypeScript's forms of the older module systems, which are no import or
// export declarations.
bool Visitor::module_alias(TSNode node, Kind kind) const {
    bool alias = false;
    if (kind == Kind::ImportStatement) {
        for_each_child(node, [&](TSNode child) {
            alias = kind_of(child) == Kind::ImportRequireClause;
            return !alias;
        });
    } else if (kind == Kind::ExportStatement) {
        // The token after `export` (decorators may come before it).
        bool after_export = false;
        for_each_child(node, [&](TSNode child) {
            const std::string_view key = ts_node_is_named(child) ? std::string_view() : table_[ts_node_symbol(child)].key;
            if (after_export) {
                alias = key == "=" || key == "as";
                return false;
            }
            after_export = key == "export";
            return true;
        });
    }
    return alias;
}

Kind Visitor::kind_of(TSNode node) const noexcept {
    return ts_node_is_null(node) ? Kind::Other : table_[ts_node_symbol(node)].kind;
}

void Visitor::walk(TSNode root, bool release_passed) {
    zarnu_tree_sitter::walk_subtree(root, [&](TSNode node) { return enter(node); }, [&] { leave(); }, release_passed);
}

Descend Visitor::enter(TSNode node) {
    ZarnuNodeFacts facts;
    zarnu_node_facts(node, &facts);
    const SymbolInfo& info = table_[facts.symbol];
    // A node the parser inserted, a comment, and JSX text of white space only
    // (which the grammar keeps only where a carriage return is in it) are
    // nothing.
    if (facts.missing || info.kind == Kind::Comment ||
        (info.jsx_text && zarnu_tree_sitter::node_bytes(text_, node).find_first_not_of(" \t\r\n") ==
                              std::string_view::npos)) {
        skipped_ = Skipped::Plain;
        return Descend::SkipChildren;
    }
    Action action;
    action.kind = info.kind;
    // A type identifier naming a class or a type alias is a name, not a type;
    // of `<T>x` only `T` is a type, its brackets are operators.
    const Kind parent = parent_kind();
    action.type = info.type &&
                  !(info.kind == Kind::TypeIdentifier && (parent == Kind::Class || parent == Kind::TypeAliasDeclaration)) &&
                  !(info.kind == Kind::TypeArguments && parent == Kind::TypeAssertion);
    if (action.type) zarnu_core::sat_inc(type_depth_);
    if (facts.named && !facts.error) {
        open_spaces(node, info, action);
        enter_node(node, info, action);
    }
    const bool leaf = info.atomic || facts.child_count == 0;
    if (leaf) {
        emit_token(node, info);
    } else if (info.kind == Kind::TemplateString) {
        emit_template(node);
    }
    // Most nodes are leaves: one whose leaving has nothing to close or
    // restore needs no action on the stack, as no child of it is visited.
    if (leaf && !action.close && !action.restore) {
        skipped_ = action.type ? Skipped::Type : Skipped::Plain;
        return Descend::SkipChildren;
    }
    actions_.push_back(action);
    return leaf ? Descend::SkipChildren : Descend::Children;
}

void Visitor::leave() {
    // A node whose children are skipped is left right after it was entered.
    if (skipped_ != Skipped::None) {
        if (skipped_ == Skipped::Type && type_depth_ > 0) --type_depth_;
        skipped_ = Skipped::None;
        return;
    }
    if (actions_.empty()) zarnu_core::invariant_failure("walker stack underflow");
    const Action action = actions_.back();
    actions_.pop_back();
    if (action.type && type_depth_ > 0) --type_depth_;
    if (action.restore) spaces_.restore(action.saved);
    if (action.close) {
        tokens_.flush();
        spaces_.close();
        // A method counts in its class once its own space is closed.
        if (action.method && spaces_.top_kind() == SpaceKind::class_()) {
            if (auto owner = spaces_.enclosing_class()) {
                spaces_.observe_method(*owner, Container::Class, action.public_member);
            }
        }
    }
}

bool Visitor::transparent(TSNode node, const SymbolInfo& info) {
    if (actions_.empty()) return false;
    Action& parent = actions_.back();
    if (parent.directives && info.kind != Kind::HashBangLine) {
        // The leading string statements of the program or a function body.
        if (info.kind == Kind::ExpressionStatement && ts_node_named_child_count(node) == 1 &&
            kind_of(ts_node_named_child(node, 0)) == Kind::String) {
            return true;
        }
        parent.directives = false;
    }
    if (info.kind == Kind::ExpressionStatement) {
        const Kind inner = kind_of(first_named(node, table_));
        return inner == Kind::InternalModule || inner == Kind::Module;
    }
    // The parts of a `for` head that the grammar makes statements.
    return parent.kind == Kind::ForStatement && ts_node_start_byte(node) != parent.body_start;
}

void Visitor::enter_node(TSNode node, const SymbolInfo& info, Action& action) {
    State& state = top();
    const Kind parent = parent_kind();
    bool nests = false;
    switch (info.kind) {
        case Kind::TernaryExpression:
            state.observe_decision();
            state.observe_condition();
            nests = true;
            break;
        case Kind::IfStatement: {
            state.observe_decision();
            state.observe_condition();
            TSNode alternative = field(node, table_.alternative);
            if (!ts_node_is_null(alternative) && kind_of(first_named(alternative, table_)) != Kind::IfStatement) {
                state.observe_condition();
            }
            nests = true;
            break;
        }
        case Kind::ForStatement: {
            TSNode body = field(node, table_.body);
            action.body_start = ts_node_is_null(body) ? ts_node_end_byte(node) : ts_node_start_byte(body);
            [[fallthrough]];
        }
        case Kind::DoStatement:
        case Kind::WhileStatement:
            state.observe_decision();
            state.observe_condition();
            nests = true;
            break;
        case Kind::ForInStatement: {
            state.observe_decision();
            TSNode op = field(node, table_.operator_);
            if (!ts_node_is_null(op) && table_[ts_node_symbol(op)].key == "in") state.observe_condition();
            nests = true;
            break;
        }
        case Kind::SwitchStatement:
        case Kind::TryStatement:
            nests = true;
            break;
        case Kind::SwitchCase:
            state.observe_decision();
            state.observe_condition();
            break;
        case Kind::CatchClause:
            state.observe_decision();
            state.observe_condition();
            nests = true;
            break;
        case Kind::BinaryExpression: {
            TSNode op = field(node, table_.operator_);
            const std::string_view text = ts_node_is_null(op) ? std::string_view() : table_[ts_node_symbol(op)].key;
            if (text == "&&" || text == "||") {
                state.observe_decision();
                state.observe_condition();
                state.cognitive.observe_boolean(text);
            } else if (is_comparison(text)) {
                state.observe_condition();
            }
            break;
        }
        case Kind::UnaryExpression: {
            TSNode op = field(node, table_.operator_);
            if (!ts_node_is_null(op) && table_[ts_node_symbol(op)].key == "!") {
                state.cognitive.bool_sequence.not_operator("!");
            }
            break;
        }
        case Kind::Assignment:
        case Kind::UpdateExpression:
            state.observe_assignment();
            break;
        case Kind::VariableDeclarator:
            if (!ts_node_is_null(field(node, table_.value))) state.observe_assignment();
            break;
        case Kind::CallExpression:
            // A tagged template and `import()` are no calls.
            if (kind_of(field(node, table_.function)) != Kind::Import &&
                kind_of(field(node, table_.arguments)) != Kind::TemplateString) {
                state.observe_branch();
            }
            break;
        case Kind::NewExpression:
            state.observe_branch();
            break;
        case Kind::ReturnStatement:
        case Kind::ThrowStatement:
            state.observe_exit();
            break;
        case Kind::FieldDefinition:
        case Kind::PropertySignature:
            observe_class_member(node, info);
            break;
        case Kind::MethodSignature:
            if (parent != Kind::ClassBody) observe_class_member(node, info);
            break;
        case Kind::MemberExpression:
        case Kind::SubscriptExpression:
            observe_member(node, action);
            break;
        case Kind::StatementBlock:
            if (is_function_like(parent)) action.directives = true;
            break;
        case Kind::Program:
            action.directives = true;
            break;
        default:
            break;
    }
    if (info.kind == Kind::Program || info.kind == Kind::String) return;
    const bool plain = !transparent(node, info);
    if (plain && adds_logical_line(info.kind) &&
        !(info.kind == Kind::StatementBlock && has_body_block(parent)) && !module_alias(node, info.kind)) {
        state.observe_logical_line();
    }
    if (plain && info.kind == Kind::ExpressionStatement) state.cognitive.bool_sequence.reset();
    state.loc.observe_code_line(ts_node_start_point(node).row);
    if (nests) {
        action.saved = spaces_.nesting();
        action.restore = true;
        spaces_.add_nesting_increment();
    }
}

void Visitor::open_spaces(TSNode node, const SymbolInfo& info, Action& action) {
    const Kind parent = parent_kind();
    auto own_name = [&]() -> std::optional<std::string> {
        TSNode name = field(node, table_.name);
        if (ts_node_is_null(name) || ts_node_is_missing(name)) return std::nullopt;
        return std::string(zarnu_tree_sitter::node_text(text_, name));
    };
    switch (info.kind) {
        case Kind::FunctionDeclaration:
        case Kind::FunctionSignature:
            open_function(node, SpaceKind::function(), own_name(), field(node, table_.parameters), action);
            break;
        case Kind::FunctionExpression: {
            std::optional<std::string> name = own_name();
            // `export default function () {}` declares an unnamed function.
            const bool declared = name || parent == Kind::ExportStatement;
            open_function(node, declared ? SpaceKind::function() : SpaceKind::closure(), std::move(name),
                          field(node, table_.parameters), action);
            break;
        }
        case Kind::ArrowFunction: {
            TSNode params = field(node, table_.parameters);
            open_function(node, SpaceKind::closure(), std::nullopt, params, action);
            // `x => …`: one parameter without parentheses.
            if (ts_node_is_null(params) && !ts_node_is_null(field(node, table_.parameter))) {
                top().set_closure_arguments(1);
            }
            break;
        }
        case Kind::MethodDefinition:
        case Kind::MethodSignature:
            if (parent == Kind::ClassBody) {
                action.method = true;
                action.public_member = is_public(node);
                open_function(node, SpaceKind::function(), member_name(node), field(node, table_.parameters), action);
            } else if (info.kind == Kind::MethodDefinition) {
                // An object literal's method, getter or setter.
                open_function(node, SpaceKind::closure(), std::nullopt, field(node, table_.parameters), action);
            }
            break;
        case Kind::Class:
            open_space(SpaceKind::class_(), ts_node_start_byte(node), ts_node_end_byte(node), own_name());
            action.close = true;
            break;
        case Kind::InterfaceDeclaration:
            open_space(SpaceKind::interface(), ts_node_start_byte(node), ts_node_end_byte(node), own_name());
            action.close = true;
            break;
        default:
            break;
    }
}

void Visitor::open_function(TSNode node, SpaceKind kind, std::optional<std::string> name, TSNode params,
                            Action& action) {
    const bool closure = kind == SpaceKind::closure();
    const std::uint32_t count = count_params(params, table_);
    action.close = true;
    action.restore = true;
    action.saved = spaces_.nesting();
    if (closure) spaces_.enter_closure();
    open_space(std::move(kind), ts_node_start_byte(node), ts_node_end_byte(node), std::move(name));
    if (closure) {
        top().set_closure_arguments(count);
    } else {
        spaces_.enter_function();
        top().set_function_arguments(count);
    }
}

void Visitor::open_space(SpaceKind kind, std::uint32_t start, std::uint32_t end, std::optional<std::string> name) {
    tokens_.flush();
    const zarnu_core::SourceSpan span = byte_span(lines_, start, end, SpanEnd::EndOffset);
    spaces_.open(std::move(kind), std::move(name), span, span.start_line - 1, span.end_line - 1);
}

std::optional<std::string> Visitor::member_name(TSNode node) const {
    TSNode key = field(node, table_.name);
    const Kind kind = kind_of(key);
    if (ts_node_is_null(key) || ts_node_is_missing(key) ||
        !(kind == Kind::PrivatePropertyIdentifier || table_[ts_node_symbol(key)].word)) {
        return std::nullopt;
    }
    return std::string(zarnu_tree_sitter::node_text(text_, key));
}

// Public unless the key is a private name or a `private` or `protected`
// modifier stands before it.
bool Visitor::is_public(TSNode member) const {
    TSNode key = field(member, table_.name);
    if (ts_node_is_null(key)) key = field(member, table_.property);
    if (kind_of(key) == Kind::PrivatePropertyIdentifier) return false;
    bool visible = true;
    for_each_child(member, [&](TSNode child) {
        if (kind_of(child) != Kind::AccessibilityModifier) return;
        const std::string_view word = zarnu_tree_sitter::node_bytes(text_, child);
        if (word == "private" || word == "protected") visible = false;
    });
    return visible;
}

void Visitor::observe_class_member(TSNode node, const SymbolInfo& info) {
    const std::optional<std::size_t> owner = spaces_.enclosing_class();
    if (!owner) return;
    switch (info.kind) {
        case Kind::FieldDefinition:
            spaces_.observe_attribute(*owner, Container::Class, is_public(node));
            break;
        case Kind::PropertySignature:
            spaces_.observe_attribute(*owner, Container::Interface, true);
            break;
        default:
            spaces_.observe_method(*owner, Container::Interface, true);
            break;
    }
}

void Visitor::observe_member(TSNode node, Action& action) {
    // The name of a JSX tag, and the member expressions inside it.
    if (parent_kind() == Kind::JsxTag || (!actions_.empty() && actions_.back().jsx_name)) {
        action.jsx_name = true;
        return;
    }
    if (type_depth_ > 0) return;
    if (action.kind == Kind::MemberExpression && kind_of(field(node, table_.property)) == Kind::PrivatePropertyIdentifier) {
        return;
    }
    const std::string_view source = source_.node_text(node);
    if (source.size() <= kTextKeyedMember) {
        tokens_.observe_operand(HalsteadKeyView("MemberExpression", source));
        return;
    }
    // The chain's key is a local's bytes, counted at once, after the queued
    // tokens.
    const std::uint32_t number = chain_number(node);
    tokens_.flush();
    spaces_.ranges().observe_operand_in(spaces_.open_range(),
                                        HalsteadKeyView("MemberExpression chain", number_bytes(number)),
                                        spaces_.root().halstead);
}

// A long link is numbered by the number of its first child (the object,
// callee or asserted expression: numbered the same way when it is a long
// link, else by its text) and the text after that child, so equal texts get
// equal numbers. Keyed by
// its whole text instead, a chain `a.b.c…` of n links would read and keep
// every prefix: time and memory growing with n squared. The links below a
// chain are numbered with it and kept for their turn, which comes next: each
// is the first child of the one before.
std::uint32_t Visitor::chain_number(TSNode node) {
    while (!pending_links_.empty() && pending_links_.back().first != node.id) pending_links_.pop_back();
    if (!pending_links_.empty()) {
        const std::uint32_t number = pending_links_.back().second;
        pending_links_.pop_back();
        return number;
    }
    std::vector<TSNode> links;
    TSNode base = node;
    for (;;) {
        const TSNode first = ts_node_child(base, 0);
        if (ts_node_is_null(first) || ts_node_start_byte(first) != ts_node_start_byte(base)) break;
        links.push_back(base);
        base = first;
        if (!is_chain_link(kind_of(base)) || source_.node_text(base).size() <= kTextKeyedMember) break;
    }
    // A base and a link differ in the size of the first text.
    std::uint32_t number = chains_.id({std::string_view(), source_.node_text(base)});
    for (std::size_t i = links.size(); i-- > 0;) {
        const std::uint32_t first_end = ts_node_end_byte(i + 1 < links.size() ? links[i + 1] : base);
        const std::string_view rest = source_.slice(first_end, ts_node_end_byte(links[i])).value_or("");
        number = chains_.id({number_bytes(number), rest});
        if (i > 0) pending_links_.emplace_back(links[i].id, number);
    }
    return number;
}

void Visitor::emit_token(TSNode node, const SymbolInfo& info) {
    if (type_depth_ > 0) return;
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    if (end <= start) return;
    if (info.split) {
        // `</` is "<" then "/"; `/>` is "/" then ">".
        const bool closing_tag = text_.substr(start, 1) == "<";
        route(start, start + 1, TokenClass::Operator, closing_tag ? "<" : "/");
        route(start + 1, end, TokenClass::Operator, closing_tag ? "/" : ">");
        return;
    }
    if (info.word) {
        const WordClass word = classify_word(zarnu_tree_sitter::byte_slice(text_, start, end));
        route(start, end, word.token, word.key);
        return;
    }
    route(start, end, info.token, info.key);
}

// A template without substitutions is one token; one with substitutions is
// its head (to the first `${`), its middles (from a `}` to the next `${`) and
// its tail (from the last `}`).
void Visitor::emit_template(TSNode node) {
    if (type_depth_ > 0) return;
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    std::uint32_t from = start;
    for_each_child(node, [&](TSNode child) {
        if (kind_of(child) != Kind::TemplateSubstitution) return;
        const std::uint32_t open = std::min(ts_node_start_byte(child) + 2, ts_node_end_byte(child));
        route(from, std::max(from, open), TokenClass::Operand, "TemplateString");
        from = std::max(open, ts_node_end_byte(child) - (ts_node_end_byte(child) > open ? 1 : 0));
    });
    route(from, std::max(from, end), TokenClass::Operand, "TemplateString");
}

void Visitor::route(std::uint32_t start, std::uint32_t end, TokenClass token, std::string_view key) {
    if (token == TokenClass::Operator) {
        tokens_.observe_operator(key);
    } else if (token == TokenClass::Operand) {
        tokens_.observe_operand(HalsteadKeyView(key, source_.slice(start, end).value_or("")));
    }
}

zarnu_core::MetricSpace Visitor::finish() {
    tokens_.flush();
    return std::move(spaces_).finish();
}

}  // namespace zarnu_typescript::walker
