#include "languages/c/hidden_typos.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "languages/c/macro_idioms/lexer.hpp"
#include "languages/c/macro_idioms/words.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/symbol_table.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_c {

namespace {

namespace mi = macro_idioms;

// A keyword of a parameter's type with two neighbouring letters swapped
// (`itn`, `hcar`, `ocnst`), three-letter ones included.
bool misspelt_type_word(std::string_view w) {
    if (w.size() < 3 || w.size() > 8) return false;
    if (mi::word_class(w) & mi::kMisspeltWord) return true;
    for (std::string_view k : {"int", "char", "void", "long", "short", "float", "double", "signed", "unsigned", "const",
                               "volatile", "struct", "union", "enum", "register"}) {
        if (k.size() != w.size() || k == w) continue;
        std::size_t i = 0;
        while (k[i] == w[i]) ++i;
        if (i + 1 < k.size() && k[i] == w[i + 1] && k[i + 1] == w[i] && k.substr(i + 2) == w.substr(i + 2)) return true;
    }
    return false;
}

bool sign_or_size(std::string_view w) { return mi::one_of(w, {"long", "short", "signed", "unsigned"}); }

// A word of C's own (a type, a specifier, a statement word): never a name
// the shapes below are about.
bool c_word(std::string_view w) {
    return (mi::word_class(w) & (mi::kTypeWord | mi::kTagWord | mi::kSpecifierWord | mi::kStatementWord |
                                 mi::kAttributeWord)) != 0 ||
           mi::one_of(w, {"return", "case", "sizeof", "extern", "asm", "__asm__", "__asm"});
}

// Whether the text may hold one of the shapes: a name beside a string
// literal (white space between), or a name after '(' or ',' before a sign or
// size keyword. One pass over the bytes, comments and literals skipped;
// directive lines are read as code (a shape there costs only the tree pass).
bool may_hold_typos(std::string_view t) {
    const std::size_t n = t.size();
    // The last two words or punctuators before the current position: a word
    // as its text, a punctuator as one byte.
    std::string_view last, before_last;
    bool last_word = false;
    auto push = [&](std::string_view token, bool word) {
        before_last = last;
        last = token;
        last_word = word;
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            const std::size_t end = t.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == '/' && i + 1 < n && t[i + 1] == '/') {
            while (i < n && t[i] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            // A word before the quote: a name beside the literal, unless it is
            // an encoding prefix written against it (`L"x"`, `u8"x"`).
            if (c == '"' && last_word && !c_word(last)) {
                const bool attached = i > 0 && mi::ident_char(static_cast<unsigned char>(t[i - 1]));
                if (!(attached && mi::one_of(last, {"L", "u", "U", "u8"}))) return true;
            }
            std::size_t j = i + 1;
            while (j < n && t[j] != c && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
            i = std::min(j + 1, n);
            push(t.substr(j < n ? j : n - 1, 1), false);
            if (c == '"') {
                // A word after the literal.
                std::size_t k = i;
                while (k < n && (t[k] == ' ' || t[k] == '\t' || t[k] == '\r' || t[k] == '\n')) ++k;
                if (k < n && mi::ident_start(static_cast<unsigned char>(t[k]))) {
                    std::size_t e = k;
                    while (e < n && mi::ident_char(static_cast<unsigned char>(t[e]))) ++e;
                    if (!c_word(t.substr(k, e - k))) return true;
                }
            }
        } else if (mi::ident_start(static_cast<unsigned char>(c))) {
            std::size_t e = i;
            while (e < n && mi::ident_char(static_cast<unsigned char>(t[e]))) ++e;
            const std::string_view word = t.substr(i, e - i);
            if (misspelt_type_word(word)) return true;
            if (last_word && word == last && !c_word(word)) return true;  // `T T`
            if (sign_or_size(word) && last_word && mi::plain_lower_case(last) && !c_word(last) &&
                (before_last == "(" || before_last == ",")) {
                return true;
            }
            if (last_word && sign_or_size(last) && mi::plain_lower_case(word) && !c_word(word) &&
                (before_last == "(" || before_last == ",")) {
                return true;
            }
            push(word, true);
            i = e;
        } else if (mi::digit(static_cast<unsigned char>(c))) {
            while (i < n && mi::ident_char(static_cast<unsigned char>(t[i]))) ++i;
            push(t.substr(i - 1, 1), false);
        } else {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') push(t.substr(i, 1), false);
            ++i;
        }
    }
    return false;
}

struct Symbols {
    zarnu_tree_sitter::SymbolSet concatenated, identifier, type_identifier, sized, parameter, defines, call, field;
    // Declarations at file level, and the nodes that hold them there.
    zarnu_tree_sitter::SymbolSet declaration, file_level;
    TSFieldId declarator, name, function, argument, type;
};

const Symbols& symbols() {
    static const Symbols s = [] {
        const TSLanguage* c = tree_sitter_c();
        return Symbols{{c, {"concatenated_string"}},
                       {c, {"identifier"}},
                       {c, {"type_identifier"}},
                       {c, {"sized_type_specifier"}},
                       {c, {"parameter_declaration"}},
                       {c, {"preproc_def", "preproc_function_def"}},
                       {c, {"call_expression"}},
                       {c, {"field_expression"}},
                       {c, {"declaration", "function_definition"}},
                       {c, {"translation_unit", "linkage_specification", "declaration_list", "preproc_if",
                            "preproc_ifdef", "preproc_else", "preproc_elif", "preproc_elifdef"}},
                       ts_language_field_id_for_name(c, "declarator", 10),
                       ts_language_field_id_for_name(c, "name", 4),
                       ts_language_field_id_for_name(c, "function", 8),
                       ts_language_field_id_for_name(c, "argument", 8),
                       ts_language_field_id_for_name(c, "type", 4)};
    }();
    return s;
}

// The name a declarator declares (`*f(int)`, `a[2] = {0}`), or a null
// node.
TSNode declared_name(TSNode node, const Symbols& s) {
    for (int depth = 0; !ts_node_is_null(node) && depth < 64; ++depth) {
        if (s.identifier.contains(node)) return node;
        const TSNode inner = ts_node_child_by_field_id(node, s.declarator);
        node = ts_node_is_null(inner) ? ts_node_named_child(node, 0) : inner;
    }
    return TSNode{};
}

}  // namespace

std::vector<std::uint32_t> hidden_typo_lines(std::string_view text, TSNode root) {
    std::vector<std::uint32_t> lines;
    if (zarnu_tree_sitter::parser::count_error_nodes(root, 1) != 0 || !may_hold_typos(text)) return lines;
    const Symbols& s = symbols();
    auto node_text = [&](TSNode node) {
        const std::uint32_t from = std::min<std::uint32_t>(ts_node_start_byte(node), text.size());
        const std::uint32_t to = std::min<std::uint32_t>(ts_node_end_byte(node), text.size());
        return text.substr(from, to > from ? to - from : 0);
    };
    std::unordered_set<std::string_view> declared, defined, typedefs;
    struct Found {
        std::string_view name;
        std::uint32_t line;
    };
    std::vector<Found> beside_literals, misspelt;
    // The standard streams and errno: variables whatever their macros; NULL:
    // a null pointer constant, never a string.
    for (std::string_view v : {"stdin", "stdout", "stderr", "errno", "NULL"}) declared.insert(v);
    // One walk with a cursor, for the field of each node.
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    std::vector<TSSymbol> parents;
    // Of the parents, those that hold no file-level declarations.
    std::size_t inner = 0;
    for (bool more = true; more;) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        const TSFieldId field = ts_tree_cursor_current_field_id(&cursor);
        if (inner == 0 && s.declaration.contains(node)) {
            // `T T;` or `T T(void)` at file level: one name cannot be a type
            // and what is declared in one scope (`ngx_int_t f f(r)`, a
            // wrapper's type read as a macro, repeats the name).
            const TSNode type = ts_node_child_by_field_id(node, s.type);
            if (s.type_identifier.contains(type)) {
                const std::string_view type_name = node_text(type);
                for (std::uint32_t i = 0, n = ts_node_child_count(node); i < n; ++i) {
                    if (ts_node_field_name_for_child(node, i) == nullptr ||
                        std::string_view(ts_node_field_name_for_child(node, i)) != "declarator") {
                        continue;
                    }
                    const TSNode named = declared_name(ts_node_child(node, i), s);
                    if (!ts_node_is_null(named) && node_text(named) == type_name) {
                        lines.push_back(ts_node_start_point(named).row + 1);
                    }
                }
            }
        }
        if (s.identifier.contains(node)) {
            if (field == s.declarator) declared.insert(node_text(node));
            if (field == s.name && !parents.empty() && s.defines.contains(parents.back())) defined.insert(node_text(node));
            if (!parents.empty() && s.concatenated.contains(parents.back())) {
                beside_literals.push_back({node_text(node), ts_node_start_point(node).row + 1});
            }
        } else if (s.type_identifier.contains(node) && !parents.empty()) {
            // A parameter's type: a keyword misspelt, or a plain name beside
            // a sign or size keyword.
            const bool sized = s.sized.contains(parents.back());
            const bool in_parameter =
                s.parameter.contains(parents.back()) ||
                (sized && parents.size() >= 2 && s.parameter.contains(parents[parents.size() - 2]));
            const std::string_view name = node_text(node);
            if (field == s.declarator) typedefs.insert(name);
            if (in_parameter && (misspelt_type_word(name) || (sized && mi::plain_lower_case(name)))) {
                misspelt.push_back({name, ts_node_start_point(node).row + 1});
            }
        } else if (s.concatenated.contains(node) &&
                   ((field == s.function && !parents.empty() && s.call.contains(parents.back())) ||
                    (field == s.argument && !parents.empty() && s.field.contains(parents.back())))) {
            // A concatenation called, or one whose member is read: a comma
            // missing before a variable's name, or before a function's that
            // the file declares (a function-like macro may expand to a
            // string: `"SIG" ngx_value(n)`).
            const TSNode last = ts_node_child(node, ts_node_child_count(node) - 1);
            if (s.identifier.contains(last)) {
                const Found found{node_text(last), ts_node_start_point(last).row + 1};
                if (s.field.contains(parents.back())) {
                    lines.push_back(found.line);
                } else {
                    beside_literals.push_back(found);
                }
            }
        }
        if (ts_tree_cursor_goto_first_child(&cursor)) {
            parents.push_back(ts_node_symbol(node));
            inner += !s.file_level.contains(node);
            continue;
        }
        while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
            if (!ts_tree_cursor_goto_parent(&cursor)) {
                more = false;
                break;
            }
            inner -= !s.file_level.contains(ts_tree_cursor_current_node(&cursor));
            parents.pop_back();
        }
    }
    ts_tree_cursor_delete(&cursor);
    for (const Found& f : beside_literals) {
        if (declared.contains(f.name) && !defined.contains(f.name)) lines.push_back(f.line);
    }
    for (const Found& f : misspelt) {
        if (!defined.contains(f.name) && !typedefs.contains(f.name)) lines.push_back(f.line);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace zarnu_c
