#include "languages/go/walker.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "core/saturate.hpp"
#include "metrics/state.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/symbol_table.hpp"

namespace zarnu_go::walker {

using hw::HalsteadRule;
using hw::LineRule;
using zarnu_tree_sitter::for_each_child;
namespace f = hw::flag;

namespace {

class GoHooks final : public hw::WalkerHooks {
public:
    GoHooks();
    std::optional<hw::OpenedSpace> open_space(const hw::HookContext& ctx, TSNode node) const override;
    void refine(const hw::HookContext& ctx, TSNode node, TSSymbol parent, hw::NodeRule& rule) const override;
};

void build_rules(hw::RuleTable& t) {
    for (auto k : {"function_declaration", "method_declaration", "func_literal"}) t.add_named(k, f::kOpensSpace);

    // Decisions; a default_case is one only inside a select (refine).
    for (auto k : {"if_statement", "for_statement", "expression_case", "type_case", "communication_case"}) {
        t.add_named(k, f::kDecision);
    }
    t.add_named("default_case", f::kRefine);
    t.add_token("&&", f::kDecision);
    t.add_token("||", f::kDecision);

    // Cognitive. The `if` of an `else if` counts nothing (refine).
    for (auto k : {"for_statement", "expression_switch_statement", "type_switch_statement", "select_statement"}) {
        t.add_named(k, f::kNesting);
    }
    t.add_named("if_statement", f::kNesting | f::kRefine);
    t.add_token("else", f::kFlat);
    t.add_named("binary_expression", f::kBoolScan);
    t.add_named("unary_expression", f::kRefine);  // "!" breaks the sequence
    for (auto k : {"const_spec", "var_spec", "expression_statement", "send_statement", "receive_statement",
                   "inc_statement", "dec_statement", "assignment_statement", "short_var_declaration",
                   "return_statement"}) {
        t.add_named(k, f::kBoolReset);
    }

    // ABC. Counted assignments are worked out per node (refine).
    for (auto k : {"assignment_statement", "short_var_declaration", "var_spec", "const_spec", "range_clause",
                   "receive_statement"}) {
        t.add_named(k, f::kRefine);
    }
    t.add_named("inc_statement", f::kAssignment);
    t.add_named("dec_statement", f::kAssignment);
    t.add_named("call_expression", f::kBranch);
    for (auto k : {"!", "==", "!=", "<", "<=", ">", ">=", "&&", "||"}) t.add_token(k, f::kCondition);
    for (auto k : {"if_statement", "for_statement", "expression_case", "default_case", "type_case",
                   "communication_case"}) {
        t.add_named(k, f::kCondition);
    }

    // Exits.
    t.add_named("return_statement", f::kExit);

    // Lines.
    for (auto k : {"import_spec", "const_spec", "var_spec", "type_spec", "empty_statement", "expression_statement",
                   "send_statement", "receive_statement", "inc_statement", "dec_statement", "assignment_statement",
                   "short_var_declaration", "labeled_statement", "fallthrough_statement", "break_statement",
                   "continue_statement", "goto_statement", "return_statement", "go_statement", "defer_statement",
                   "if_statement", "for_statement", "expression_switch_statement", "type_switch_statement",
                   "select_statement"}) {
        t.line_named(k, LineRule::Logical);
    }
    t.line_named("comment", LineRule::Comment);
    t.line_named("source_file", LineRule::Nothing);

    // Halstead.
    for (auto k : {";", "package", "import", ".", "(", "const", ",", "=", "var", "func", "[", "...", "type", "*",
                   "struct", "~", "{", "interface", "|", "map", "chan", "<-", ":=", "++", "--", "*=", "/=", "%=",
                   "<<=", ">>=", "&=", "&^=", "+=", "-=", "|=", "^=", ":", "fallthrough", "break", "continue",
                   "goto", "return", "go", "defer", "if", "else", "for", "range", "switch", "case", "default",
                   "select", "+", "-", "!", "^", "&", "/", "%", "<<", ">>", "&^", "==", "!=", "<", "<=", ">", ">=",
                   "&&", "||"}) {
        t.halstead_token(k, HalsteadRule::Operator);
    }
    for (auto k : {"identifier", "blank_identifier", "field_identifier", "package_identifier", "type_identifier",
                   "label_name", "int_literal", "float_literal", "imaginary_literal", "rune_literal",
                   "raw_string_literal", "interpreted_string_literal", "nil", "true", "false", "iota"}) {
        t.halstead_named(k, HalsteadRule::Operand);
    }
}

// Symbols and fields the hooks compare against, by id.
struct GoSymbols {
    std::vector<bool> if_statement, default_case, select_statement, unary_expression, assignment_like, var_spec,
        const_spec, left_optional;
    zarnu_tree_sitter::SymbolSet opens_closure, opens_function, parameter_declaration, parameter_name, equals,
        comma, comment, not_token;
    TSFieldId name, parameters, left;
    static std::vector<bool> set_of(const hw::RuleTable& t, std::initializer_list<const char*> names) {
        std::vector<bool> out(ts_language_symbol_count(t.language()), false);
        for (const char* n : names) {
            for (TSSymbol s : t.symbols(n, true)) out[s] = true;
        }
        return out;
    }
    // The tokens of that text.
    static zarnu_tree_sitter::SymbolSet tokens(const hw::RuleTable& t, const char* text) {
        return {t.language(), {text}, zarnu_tree_sitter::SymbolSet::Pick::Tokens};
    }
    explicit GoSymbols(const hw::RuleTable& t)
        : if_statement(set_of(t, {"if_statement"})),
          default_case(set_of(t, {"default_case"})),
          select_statement(set_of(t, {"select_statement"})),
          unary_expression(set_of(t, {"unary_expression"})),
          assignment_like(set_of(t, {"assignment_statement", "short_var_declaration"})),
          var_spec(set_of(t, {"var_spec"})),
          const_spec(set_of(t, {"const_spec"})),
          left_optional(set_of(t, {"range_clause", "receive_statement"})),
          opens_closure(t.language(), {"func_literal"}),
          opens_function(t.language(), {"function_declaration", "method_declaration"}),
          parameter_declaration(t.language(), {"parameter_declaration", "variadic_parameter_declaration"}),
          parameter_name(t.language(), {"identifier", "blank_identifier"}),
          equals(tokens(t, "=")),
          comma(tokens(t, ",")),
          comment(t.language(), {"comment"}),
          not_token(tokens(t, "!")),
          name(zarnu_tree_sitter::field_id(t.language(), "name")),
          parameters(zarnu_tree_sitter::field_id(t.language(), "parameters")),
          left(zarnu_tree_sitter::field_id(t.language(), "left")) {}
};

bool in(const std::vector<bool>& set, TSSymbol s) { return s < set.size() && set[s]; }

const GoSymbols& symbols() {
    static const GoSymbols s(hooks().rules());
    return s;
}

// The child in field `id`; null when the node has none.
TSNode field(TSNode node, TSFieldId id) { return id == 0 ? TSNode{} : ts_node_child_by_field_id(node, id); }

}  // namespace

GoHooks::GoHooks() : WalkerHooks(tree_sitter_go()) { build_rules(table_); }

const hw::WalkerHooks& hooks() {
    static const GoHooks instance;
    return instance;
}

std::uint32_t count_go_args(TSNode node) {
    const GoSymbols& ids = symbols();
    TSNode params = field(node, ids.parameters);
    if (ts_node_is_null(params)) return 0;
    std::uint32_t total = 0;
    for_each_child(params, [&](TSNode decl) {
        if (!ids.parameter_declaration.contains(decl)) return;
        std::uint32_t names = 0;
        for_each_child(decl, [&](TSNode c) {
            if (ids.parameter_name.contains(c)) zarnu_core::sat_inc(names);
        });
        zarnu_core::sat_inc(total, names == 0 ? 1 : names);
    });
    return total;
}

std::uint32_t go_spec_name_count(TSNode node) {
    const GoSymbols& ids = symbols();
    std::uint32_t names = 0;
    for_each_child(node, [&](TSNode c) {
        if (ids.equals.contains(c)) return false;
        if (ids.parameter_name.contains(c)) zarnu_core::sat_inc(names);
        return true;
    });
    return names == 0 ? 1 : names;
}

std::uint32_t go_assignment_target_count(TSNode node) {
    const GoSymbols& ids = symbols();
    TSNode left = field(node, ids.left);
    if (ts_node_is_null(left)) return 1;
    std::uint32_t targets = 0;
    for_each_child(left, [&](TSNode c) {
        if (!ids.comma.contains(c) && !ids.comment.contains(c)) zarnu_core::sat_inc(targets);
    });
    return targets;
}

std::optional<hw::OpenedSpace> GoHooks::open_space(const hw::HookContext& ctx, TSNode node) const {
    const GoSymbols& ids = symbols();
    const bool closure = ids.opens_closure.contains(node);
    if (!closure && !ids.opens_function.contains(node)) return std::nullopt;
    const zarnu_core::SpaceKind kind = closure ? zarnu_core::SpaceKind::closure() : zarnu_core::SpaceKind::function();
    std::optional<std::string> name;
    if (!closure) {
        TSNode n = field(node, ids.name);
        if (!ts_node_is_null(n)) name.emplace(zarnu_tree_sitter::node_text(ctx.source, n));
    }
    hw::OpenedSpace opened = hw::open_node_space(ctx, node, kind, std::move(name));
    const std::uint32_t args = count_go_args(node);
    if (closure) {
        opened.state.set_closure_arguments(args);
    } else {
        opened.state.set_function_arguments(args);
    }
    return opened;
}

void GoHooks::refine(const hw::HookContext&, TSNode node, TSSymbol parent, hw::NodeRule& rule) const {
    const GoSymbols& ids = symbols();
    const TSSymbol s = ts_node_symbol(node);
    if (in(ids.if_statement, s)) {
        if (in(ids.if_statement, parent)) rule.flags &= ~f::kNesting;
    } else if (in(ids.default_case, s)) {
        if (in(ids.select_statement, parent)) rule.flags |= f::kDecision;
    } else if (in(ids.unary_expression, s)) {
        const std::uint32_t n = ts_node_child_count(node);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (ids.not_token.contains(ts_node_child(node, i))) {
                rule.flags |= f::kNotOperator;
                break;
            }
        }
    } else if (in(ids.assignment_like, s)) {
        rule.flags |= f::kAssignment;
        rule.assignments = go_assignment_target_count(node);
    } else if (in(ids.const_spec, s)) {
        rule.flags |= f::kAssignment;
        rule.assignments = go_spec_name_count(node);
    } else if (in(ids.var_spec, s)) {
        const std::uint32_t n = ts_node_child_count(node);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (ids.equals.contains(ts_node_child(node, i))) {
                rule.flags |= f::kAssignment;
                rule.assignments = go_spec_name_count(node);
                break;
            }
        }
    } else if (in(ids.left_optional, s)) {
        if (!ts_node_is_null(field(node, ids.left))) {
            rule.flags |= f::kAssignment;
            rule.assignments = go_assignment_target_count(node);
        }
    }
}

}  // namespace zarnu_go::walker
