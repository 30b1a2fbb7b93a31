#include "languages/c/misread_heads.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "languages/c/file_scope.hpp"
#include "languages/c/macro_idioms.hpp"
#include "languages/c/macro_idioms/words.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/symbol_table.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_c {

namespace {

struct HeadSymbols {
    zarnu_tree_sitter::SymbolSet definition, function_declarator, wrapped_declarator, parameters, parameter,
        identifier, type_identifier;
    TSFieldId declarator;
};

const HeadSymbols& head_symbols() {
    static const HeadSymbols s = [] {
        const TSLanguage* c = tree_sitter_c();
        return HeadSymbols{{c, {"function_definition"}},
                           {c, {"function_declarator"}},
                           {c, {"pointer_declarator", "parenthesized_declarator", "attributed_declarator"}},
                           {c, {"parameter_list"}},
                           {c, {"parameter_declaration"}},
                           {c, {"identifier"}},
                           {c, {"type_identifier"}},
                           ts_language_field_id_for_name(c, "declarator", 10)};
    }();
    return s;
}

// The name of a parameter read as a lone type name (`(a)` of `f(a)`), or of
// a lone identifier in the list; empty for any other parameter.
std::string_view lone_name(std::string_view text, TSNode parameter) {
    const HeadSymbols& s = head_symbols();
    if (s.identifier.contains(parameter)) return zarnu_tree_sitter::node_bytes(text, parameter);
    if (!s.parameter.contains(parameter) || ts_node_child_count(parameter) != 1) return {};
    const TSNode only = ts_node_child(parameter, 0);
    return s.type_identifier.contains(only) ? zarnu_tree_sitter::node_bytes(text, only) : std::string_view();
}

// The line of the head's missing ';', if `definition` has one.
std::optional<std::uint32_t> missing_semicolon(std::string_view text, TSNode definition) {
    const HeadSymbols& s = head_symbols();
    TSNode d = ts_node_child_by_field_id(definition, s.declarator);
    while (!ts_node_is_null(d) && s.wrapped_declarator.contains(d)) d = ts_node_child_by_field_id(d, s.declarator);
    if (!s.function_declarator.contains(d)) return std::nullopt;
    // The names after the parameter list, most often none.
    TSNode parameters{};
    std::vector<TSNode> after;
    zarnu_tree_sitter::for_each_child(d, [&](TSNode child) {
        if (s.parameters.contains(child)) {
            parameters = child;
        } else if (!ts_node_is_null(parameters) && s.identifier.contains(child)) {
            after.push_back(child);
        }
    });
    if (after.empty()) return std::nullopt;
    std::vector<std::string_view> names;
    bool only_names = true;
    zarnu_tree_sitter::for_each_child(parameters, [&](TSNode parameter) {
        if (!ts_node_is_named(parameter)) return;
        const std::string_view name = lone_name(text, parameter);
        only_names = only_names && !name.empty();
        names.push_back(name);
    });
    std::optional<std::uint32_t> line;
    for (const TSNode child : after) {
        const std::string_view word = zarnu_tree_sitter::node_bytes(text, child);
        const bool type_word = (macro_idioms::word_class(word) & macro_idioms::kTypeWord) != 0 || word == "register";
        const bool parameter_name =
            only_names && !names.empty() && std::find(names.begin(), names.end(), word) != names.end();
        if (type_word || parameter_name) line = ts_node_start_point(child).row + 1;
    }
    return line;
}

}  // namespace

std::vector<std::uint32_t> old_style_head_lines(std::string_view text, TSNode root) {
    const HeadSymbols& s = head_symbols();
    const zarnu_tree_sitter::SymbolSet& holders = file_scope_holders();
    std::vector<std::uint32_t> lines;
    std::vector<TSNode> stack{root};
    while (!stack.empty()) {
        const TSNode node = stack.back();
        stack.pop_back();
        zarnu_tree_sitter::for_each_child(node, [&](TSNode child) {
            if (s.definition.contains(child)) {
                if (auto line = missing_semicolon(text, child)) lines.push_back(*line);
            } else if (holders.contains(child)) {
                stack.push_back(child);
            }
        });
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

std::vector<std::uint32_t> else_as_type_lines(std::string_view text, TSNode root) {
    std::vector<std::uint32_t> lines;
    if (!macro_idioms::may_hold_else_led_branch(text)) return lines;
    const HeadSymbols& s = head_symbols();
    // Such a type name spans four bytes of the text that read `else`: the
    // walk passes over the subtrees that hold no such four bytes. Nodes come
    // in the order of their starts, so the first of them at or after a
    // node's start only moves on.
    std::vector<std::uint32_t> elses;
    for (std::size_t at = text.find("else"); at != std::string_view::npos; at = text.find("else", at + 1)) {
        elses.push_back(static_cast<std::uint32_t>(at));
    }
    std::size_t next = 0;
    zarnu_tree_sitter::walk_subtree(
        root,
        [&](TSNode node) {
            const std::uint32_t start = ts_node_start_byte(node);
            while (next < elses.size() && elses[next] < start) ++next;
            if (next == elses.size() || elses[next] + 4 > ts_node_end_byte(node)) {
                return zarnu_tree_sitter::Descend::SkipChildren;
            }
            if (s.type_identifier.contains(node) && zarnu_tree_sitter::node_bytes(text, node) == "else") {
                lines.push_back(ts_node_start_point(node).row + 1);
            }
            return zarnu_tree_sitter::Descend::Children;
        },
        [] {});
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

std::vector<std::uint32_t> body_typo_lines(std::string_view text, TSNode root) {
    // Bodies are reached through definitions, groups and statements only:
    // the walk passes over declarations and expressions (and `extern "C"`
    // blocks, which C files seldom hold).
    static const zarnu_tree_sitter::SymbolSet holders{
        tree_sitter_c(),
        {"translation_unit", "preproc_if", "preproc_ifdef", "preproc_else", "preproc_elif", "preproc_elifdef",
         "function_definition", "compound_statement", "if_statement",
         "else_clause", "for_statement", "while_statement", "do_statement", "switch_statement", "case_statement",
         "labeled_statement"}};
    static const zarnu_tree_sitter::SymbolSet body{tree_sitter_c(), {"compound_statement"}};
    static const zarnu_tree_sitter::SymbolSet declaration{tree_sitter_c(), {"declaration"}};
    static const zarnu_tree_sitter::SymbolSet macro_type{tree_sitter_c(), {"macro_type_specifier"}};
    // Typedefs and #defines: their names are their direct children
    // (`typedef int T;`, `typedef int T, U;`, `#define T long`), but for
    // the pointer and array typedefs, which are passed over.
    static const zarnu_tree_sitter::SymbolSet named_types{tree_sitter_c(),
                                                          {"type_definition", "preproc_def", "preproc_function_def"}};
    static const TSFieldId type = ts_language_field_id_for_name(tree_sitter_c(), "type", 4);
    static const TSFieldId name_field = ts_language_field_id_for_name(tree_sitter_c(), "name", 4);
    const HeadSymbols& s = head_symbols();
    // Whether the declarator chain of a definition reaches a parameter list.
    auto has_parameters = [&](TSNode definition) {
        TSNode d = ts_node_child_by_field_id(definition, s.declarator);
        while (!ts_node_is_null(d) && !s.function_declarator.contains(d)) {
            if (!s.wrapped_declarator.contains(d)) return false;
            TSNode inner = ts_node_child_by_field_id(d, s.declarator);
            // A parenthesised declarator holds its declarator unnamed.
            d = ts_node_is_null(inner) && ts_node_named_child_count(d) > 0 ? ts_node_named_child(d, 0) : inner;
        }
        return !ts_node_is_null(d);
    };
    // A declaration in a body that only a deleted ';' or a name written
    // twice makes: a call before a call (`free(a)⏎free(b);`, read as a
    // prototype whose type a macro gives) or a type named as what it
    // declares (`n n = 0;`, `free free(p);`), unless the file declares the
    // name as a type or #defines it (a local may hide a type's name: `T T;`).
    std::vector<std::pair<std::string_view, std::uint32_t>> repeated;
    std::unordered_set<std::string_view> type_names;
    // What a declaration in a body holds of these shapes.
    enum class Typo { None, Always, UnlessTypeName };
    auto typo_in_declaration = [&](TSNode node) {
        const TSNode declared_type = ts_node_child_by_field_id(node, type);
        if (ts_node_is_null(declared_type)) return Typo::None;
        const bool by_macro = macro_type.contains(declared_type);
        if (!by_macro && !s.type_identifier.contains(declared_type)) return Typo::None;
        const std::string_view type_name = zarnu_tree_sitter::node_bytes(text, declared_type);
        Typo typo = Typo::None;
        // A call before a local, its ';' deleted (`free(p)⏎p = NULL;`): a
        // type macro spelt as a plain word, which the file does not #define.
        const TSNode macro_name = by_macro ? ts_node_child_by_field_id(declared_type, name_field) : TSNode{};
        if (by_macro && !ts_node_is_null(macro_name) &&
            macro_idioms::plain_lower_case(zarnu_tree_sitter::node_bytes(text, macro_name)) &&
            !macro_idioms::keyword(zarnu_tree_sitter::node_bytes(text, macro_name))) {
            typo = Typo::UnlessTypeName;
        }
        zarnu_tree_sitter::for_each_child(node, [&](TSNode child) {
            if (by_macro) {
                if (s.function_declarator.contains(child)) typo = Typo::Always;
                return typo != Typo::Always;
            }
            // The declared name, through array, initialised and function
            // declarators (pointers are left alone: `T *T` is no such typo).
            TSNode d = child;
            for (int depth = 0; depth < 8 && !ts_node_is_null(d) && !s.identifier.contains(d); ++depth) {
                if (std::strcmp(ts_node_type(d), "pointer_declarator") == 0) return true;
                d = ts_node_child_by_field_id(d, s.declarator);
            }
            if (!ts_node_is_null(d) && s.identifier.contains(d) && zarnu_tree_sitter::node_bytes(text, d) == type_name) {
                typo = Typo::UnlessTypeName;
            }
            return typo == Typo::None;
        });
        return typo;
    };
    std::vector<std::uint32_t> lines;
    // For each node entered, whether it lies in a body.
    std::vector<bool> in_body{false};
    zarnu_tree_sitter::walk_subtree(
        root,
        [&](TSNode node) {
            const bool parent_in_body = in_body.back();
            in_body.push_back(parent_in_body || body.contains(node));
            if (s.definition.contains(node) && body.contains(ts_node_parent(node)) &&
                (ts_node_is_null(ts_node_child_by_field_id(node, type)) || !has_parameters(node))) {
                lines.push_back(ts_node_start_point(node).row + 1);
            }
            // A type alone as a statement: a call around a call with two
            // names side by side among its arguments (`h(g(a, b c));`, read
            // as a macro call of a function type).
            if (parent_in_body && macro_type.contains(node)) lines.push_back(ts_node_start_point(node).row + 1);
            if (parent_in_body && declaration.contains(node)) {
                const Typo typo = typo_in_declaration(node);
                const std::uint32_t line = ts_node_start_point(node).row + 1;
                if (typo == Typo::Always) lines.push_back(line);
                if (typo == Typo::UnlessTypeName) {
                    TSNode named = ts_node_child_by_field_id(node, type);
                    if (macro_type.contains(named)) named = ts_node_child_by_field_id(named, name_field);
                    repeated.emplace_back(zarnu_tree_sitter::node_bytes(text, named), line);
                }
            }
            if (named_types.contains(node)) {
                zarnu_tree_sitter::for_each_child(node, [&](TSNode child) {
                    if (s.type_identifier.contains(child) || s.identifier.contains(child)) {
                        type_names.insert(zarnu_tree_sitter::node_bytes(text, child));
                    }
                });
            }
            return holders.contains(node) ? zarnu_tree_sitter::Descend::Children
                                          : zarnu_tree_sitter::Descend::SkipChildren;
        },
        [&] { in_body.pop_back(); });
    for (auto [name, line] : repeated) {
        if (!type_names.contains(name)) lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace zarnu_c
