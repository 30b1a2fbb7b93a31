#include "languages/c/walker.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "metrics/state.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/symbol_table.hpp"

namespace zarnu_c::walker {

using hw::HalsteadRule;
using hw::LineRule;
namespace f = hw::flag;

namespace {

class CHooks final : public hw::WalkerHooks {
public:
    CHooks();
    std::optional<hw::OpenedSpace> open_space(const hw::HookContext& ctx, TSNode node) const override;
    void refine(const hw::HookContext& ctx, TSNode node, TSSymbol parent, hw::NodeRule& rule) const override;

private:
    TSFieldId declarator_field_;
    TSSymbol else_clause_;
    TSSymbol if_statement_;
    std::vector<TSSymbol> eq_tokens_;  // "="
    zarnu_tree_sitter::SymbolSet function_definition_, name_like_, function_declarator_, parameter_list_,
        parameter_declaration_;
};

void build_rules(hw::RuleTable& t) {
    t.add_named("function_definition", f::kOpensSpace);

    // Decisions.
    for (auto k : {"if_statement", "case_statement", "while_statement", "do_statement", "for_statement",
                   "conditional_expression"}) {
        t.add_named(k, f::kDecision);
    }
    t.add_token("||", f::kDecision);
    t.add_token("&&", f::kDecision);

    // Cognitive. An if_statement nests unless it is the `if` of an `else if`
    // (decided in refine).
    for (auto k : {"switch_statement", "while_statement", "do_statement", "for_statement", "conditional_expression"}) {
        t.add_named(k, f::kNesting);
    }
    t.add_named("if_statement", f::kNesting | f::kRefine);
    t.add_named("else_clause", f::kFlat | f::kBoolReset);
    for (auto k : {"declaration", "expression_statement", "return_statement"}) t.add_named(k, f::kBoolReset);
    t.add_named("binary_expression", f::kBoolScan);

    // ABC.
    t.add_named("assignment_expression", f::kAssignment);
    t.add_named("update_expression", f::kAssignment);
    t.add_named("init_declarator", f::kRefine);  // an assignment only with "="
    t.add_named("call_expression", f::kBranch);
    for (auto k : {"if_statement", "else_clause", "case_statement", "while_statement", "do_statement", "for_statement",
                   "conditional_expression"}) {
        t.add_named(k, f::kCondition);
    }
    for (auto k : {"!", "||", "&&", "==", "!=", ">", ">=", "<=", "<"}) t.add_token(k, f::kCondition);

    // Exits.
    t.add_named("return_statement", f::kExit);

    // Lines.
    for (auto k : {"preproc_include", "preproc_def", "preproc_function_def", "preproc_call", "preproc_if",
                   "preproc_ifdef", "preproc_else", "preproc_elif", "preproc_elifdef", "function_definition",
                   "declaration", "type_definition", "labeled_statement", "expression_statement", "if_statement",
                   "switch_statement", "case_statement", "while_statement", "do_statement", "for_statement",
                   "return_statement", "break_statement", "continue_statement", "goto_statement",
                   "seh_try_statement", "seh_leave_statement"}) {
        t.line_named(k, LineRule::Logical);
    }
    for (auto k : {"translation_unit", "compound_statement", "string_literal", "concatenated_string", "char_literal",
                   "string_content", "escape_sequence"}) {
        t.line_named(k, LineRule::Nothing);
    }
    t.line_named("comment", LineRule::Comment);

    // Halstead.
    for (auto k : {"identifier", "field_identifier", "statement_identifier", "type_identifier", "primitive_type",
                   "number_literal", "char_literal", "string_literal", "concatenated_string", "system_lib_string",
                   "true", "false"}) {
        t.halstead_named(k, HalsteadRule::Operand);
    }
    t.halstead_token("NULL", HalsteadRule::Operand);
    t.halstead_token("nullptr", HalsteadRule::Operand);
    for (auto k : {"#include", "#define", "#if", "#ifdef", "#ifndef", "#else", "#elif", "#elifdef", "#elifndef",
                   "#endif", "(", ")", "[", "]", "{", "}", ",", ";", ":", "?", ".", "->", "!", "~", "-", "+", "*",
                   "/", "%", "||", "&&", "|", "^", "&", "==", "!=", ">", ">=", "<=", "<", "<<", ">>", "=", "*=",
                   "/=", "%=", "+=", "-=", "<<=", ">>=", "&=", "^=", "|=", "--", "++", "typedef", "extern", "static",
                   "auto", "register", "inline", "__inline", "__inline__", "__forceinline", "thread_local",
                   "__thread", "const", "constexpr", "volatile", "restrict", "__restrict__", "_Atomic", "_Noreturn",
                   "noreturn", "_Nonnull", "alignas", "_Alignas", "signed", "unsigned", "long", "short", "enum",
                   "struct", "union", "if", "else", "switch", "case", "default", "while", "do", "for", "return",
                   "break", "continue", "goto", "sizeof", "__alignof__", "__alignof", "_alignof", "alignof",
                   "_Alignof", "offsetof", "__volatile__"}) {
        t.halstead_token(k, HalsteadRule::Operator);
    }
}

TSSymbol first_symbol(const hw::RuleTable& t, std::string_view name) {
    auto ids = t.symbols(name, true);
    return ids.empty() ? TSSymbol(0xFFFF) : ids.front();
}

}  // namespace

CHooks::CHooks() : WalkerHooks(tree_sitter_c()) {
    build_rules(table_);
    declarator_field_ = ts_language_field_id_for_name(tree_sitter_c(), "declarator", 10);
    else_clause_ = first_symbol(table_, "else_clause");
    if_statement_ = first_symbol(table_, "if_statement");
    eq_tokens_ = table_.symbols("=", false);
    const TSLanguage* c = tree_sitter_c();
    function_definition_ = {c, {"function_definition"}};
    name_like_ = {c, {"identifier", "field_identifier", "type_identifier"}};
    function_declarator_ = {c, {"function_declarator"}};
    parameter_list_ = {c, {"parameter_list"}};
    parameter_declaration_ = {c, {"parameter_declaration"}};
}

const hw::WalkerHooks& hooks() {
    static const CHooks instance;
    return instance;
}

std::optional<hw::OpenedSpace> CHooks::open_space(const hw::HookContext& ctx, TSNode node) const {
    if (!function_definition_.contains(node)) return std::nullopt;

    // Name: follow the "declarator" chain to the first identifier-like node.
    std::optional<std::string> name;
    for (TSNode d = ts_node_child_by_field_id(node, declarator_field_); !ts_node_is_null(d);
         d = ts_node_child_by_field_id(d, declarator_field_)) {
        if (name_like_.contains(d)) {
            if (auto text = zarnu_tree_sitter::utf8_slice(ctx.source, ts_node_start_byte(d), ts_node_end_byte(d))) {
                name.emplace(*text);
            }
            break;
        }
    }

    // A statement read as a definition in a tree with errors (`if (a) {`
    // after a broken line): no function is named by a keyword, and what it
    // holds is the enclosing space's.
    static constexpr std::string_view kStatementWords[] = {"if",    "else",   "while", "for",   "do",
                                                           "switch", "case",  "return", "sizeof", "goto"};
    if (name && std::find(std::begin(kStatementWords), std::end(kStatementWords), *name) != std::end(kStatementWords)) {
        return std::nullopt;
    }

    // Arguments: the parameter_declarations of the first function_declarator
    // on the same chain; a lone "void" means none.
    std::uint32_t args = 0;
    for (TSNode d = ts_node_child_by_field_id(node, declarator_field_); !ts_node_is_null(d);
         d = ts_node_child_by_field_id(d, declarator_field_)) {
        if (!function_declarator_.contains(d)) continue;
        TSNode list{};
        bool found = false;
        zarnu_tree_sitter::for_each_child(d, [&](TSNode c) {
            if (!parameter_list_.contains(c)) return true;
            list = c;
            found = true;
            return false;
        });
        if (!found) break;
        TSNode only{};
        zarnu_tree_sitter::for_each_child(list, [&](TSNode c) {
            if (parameter_declaration_.contains(c)) {
                if (args == 0) only = c;
                ++args;
            }
        });
        if (args == 1) {
            auto text = zarnu_tree_sitter::utf8_slice(ctx.source, ts_node_start_byte(only), ts_node_end_byte(only));
            if (text && *text == "void") args = 0;
        }
        break;
    }

    hw::OpenedSpace opened = hw::open_node_space(ctx, node, zarnu_core::SpaceKind::function(), std::move(name));
    opened.state.set_function_arguments(args);
    return opened;
}

void CHooks::refine(const hw::HookContext&, TSNode node, TSSymbol parent, hw::NodeRule& rule) const {
    const TSSymbol symbol = ts_node_symbol(node);
    if (symbol == if_statement_) {
        // The `if` of an `else if` only ends the boolean sequence; its body
        // stays at the nesting of the first `if`.
        if (parent == else_clause_) rule.flags = (rule.flags & ~f::kNesting) | f::kBoolReset;
        return;
    }
    // init_declarator: an assignment when one of its direct children is "=".
    const std::uint32_t n = ts_node_child_count(node);
    for (std::uint32_t i = 0; i < n; ++i) {
        const TSSymbol s = ts_node_symbol(ts_node_child(node, i));
        for (TSSymbol eq : eq_tokens_) {
            if (s == eq) {
                rule.flags |= f::kAssignment;
                rule.assignments = 1;
                return;
            }
        }
    }
}

}  // namespace zarnu_c::walker
