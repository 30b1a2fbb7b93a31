#include "languages/c/hidden_typos.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "languages/c/file_scope.hpp"
#include "languages/c/macro_idioms/lexer.hpp"
#include "languages/c/macro_idioms/words.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/symbol_table.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_c {

namespace {

namespace mi = macro_idioms;

// The keywords of a parameter's type with two neighbouring letters swapped
// (`itn`, `hcar`, `ocnst`), three-letter ones included, by first byte and
// length, with a bit for each first byte and length that one of them has:
// most names are passed by it, the rest compared with a bucket's few.
struct SwappedTypeWords {
    static constexpr std::size_t kLongest = 8;
    std::array<std::array<std::vector<std::string>, kLongest + 1>, 128> buckets;
    std::array<std::uint16_t, 128> lengths{};
};

// Made at start-up rather than on first use: the scan asks at every name.
const SwappedTypeWords kSwappedTypeWords = [] {
    SwappedTypeWords out;
    for (std::string_view k : {"int", "char", "void", "long", "short", "float", "double", "signed", "unsigned",
                               "const", "volatile", "struct", "union", "enum", "register"}) {
        for (std::size_t i = 0; i + 1 < k.size(); ++i) {
            std::string w(k);
            std::swap(w[i], w[i + 1]);
            if (w == k) continue;
            out.lengths[static_cast<unsigned char>(w[0])] |= static_cast<std::uint16_t>(1u << w.size());
            out.buckets[static_cast<unsigned char>(w[0])][w.size()].push_back(std::move(w));
        }
    }
    return out;
}();

// `word_class` is mi::word_class(w), when known.
inline bool misspelt_type_word(std::string_view w, std::uint8_t word_class) {
    if (w.size() < 3 || w.size() > SwappedTypeWords::kLongest) return false;
    if (word_class & mi::kMisspeltWord) return true;
    const SwappedTypeWords& swapped = kSwappedTypeWords;
    const auto first = static_cast<unsigned char>(w[0]);
    if (first >= swapped.lengths.size() || !((swapped.lengths[first] >> w.size()) & 1u)) return false;
    const std::vector<std::string>& bucket = swapped.buckets[first][w.size()];
    return std::find(bucket.begin(), bucket.end(), w) != bucket.end();
}

bool misspelt_type_word(std::string_view w) { return misspelt_type_word(w, mi::word_class(w)); }

bool sign_or_size(std::string_view w, std::uint8_t word_class) {
    return (word_class & mi::kTypeWord) && mi::one_of(w, {"long", "short", "signed", "unsigned"});
}

// A word of C's own (a type, a specifier, a statement word): never a name
// the shapes below are about.
bool c_word(std::string_view w) {
    return (mi::word_class(w) & (mi::kTypeWord | mi::kTagWord | mi::kSpecifierWord | mi::kStatementWord |
                                 mi::kAttributeWord)) != 0 ||
           mi::one_of(w, {"return", "case", "sizeof", "extern", "asm", "__asm__", "__asm"});
}

// The keywords that begin a statement: never a name, though the grammar
// reads one as a declarator after a call it takes for a macro's type
// (`f(a)⏎break;`).
bool statement_opener(std::string_view w) {
    return mi::one_of(w, {"break", "continue", "return", "goto", "case", "default", "do", "else", "for", "if",
                          "switch", "while"});
}

// The end of the directive line whose '#' is at `hash` (the line feed
// that ends it, its spliced lines passed over), or 0 for a '#' with no
// directive name after it.
std::size_t directive_end(std::string_view t, std::size_t hash) {
    const std::string_view name = mi::word_after_hash(t, hash);
    if (name.empty()) return 0;
    return mi::spliced_line_end(t, static_cast<std::size_t>(name.data() - t.data()) + name.size());
}

// The first byte at or after `i` that is neither white space nor in a
// comment or a directive line.
std::size_t next_code(std::string_view t, std::size_t i) {
    const std::size_t n = t.size();
    bool line_start = false;
    while (i < n) {
        const char c = t[i];
        if (c == '\n') {
            line_start = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            const std::size_t end = t.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            line_start = false;
        } else if (c == '/' && i + 1 < n && t[i + 1] == '/') {
            while (i < n && t[i] != '\n') ++i;
        } else if (const std::size_t end = c == '#' && line_start ? directive_end(t, i) : 0) {
            i = end;
        } else {
            break;
        }
    }
    return i;
}

// Whether the text may hold one of the shapes: a name beside a string
// literal (white space between), a name after '(' or ',' before a sign or
// size keyword, or one after such a keyword followed by more than the end
// of a declarator. One pass over the bytes, comments, literals and
// directive lines skipped.
bool may_hold_typos(std::string_view t) {
    const std::size_t n = t.size();
    // The last two words or punctuators before the current position: a word
    // as its text (and word class), a punctuator as one byte.
    std::string_view last, before_last;
    bool last_word = false;
    std::uint8_t last_class = 0;
    auto push = [&](std::string_view token, bool word, std::uint8_t word_class = 0) {
        before_last = last;
        last = token;
        last_word = word;
        last_class = word_class;
    };
    std::size_t i = 0;
    // Whether only white space stands between the last line feed and i.
    bool line_start = true;
    // Parentheses open at i (those of directive lines passed over): a
    // parameter stands within some.
    std::size_t depth = 0;
    // For each open '(', whether a name other than a keyword stands before
    // it (a call's, or a macro's); and whether the last ')' closed such a one.
    std::vector<bool> call_parens;
    bool after_call = false;
    // Spaces, tabs and carriage returns change nothing below: passed over in
    // a run.
    static constexpr std::array<bool, 256> kPassedOver = [] {
        std::array<bool, 256> out{};
        out[' '] = out['\t'] = out['\r'] = true;
        return out;
    }();
    while (i < n) {
        const char c = t[i];
        if (kPassedOver[static_cast<unsigned char>(c)]) {
            for (++i; i < n && kPassedOver[static_cast<unsigned char>(t[i])];) ++i;
            continue;
        }
        if (c == '#' && line_start) {
            // The tree reads no concatenation or parameter in a directive
            // line (a condition's expression has none): the line is passed
            // over, the words around it kept as they were, as a copy for the
            // second parse that blanks the line joins them.
            if (const std::size_t end = directive_end(t, i)) {
                i = end;
                continue;
            }
        }
        if (c == '\n') {
            line_start = true;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
            line_start = false;
        }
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
                const std::size_t k = next_code(t, i);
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
            const std::uint8_t word_class = mi::word_class(word);
            if (misspelt_type_word(word, word_class)) return true;
            // A statement keyword right after a call (`f(a)⏎break;`).
            if (after_call && last == ")" && statement_opener(word)) return true;
            // A name right after a call outside parentheses: a declarator of a
            // call read as a macro type (`f(x)⏎ y = 1;`).
            if (after_call && last == ")" && depth == 0 && !c_word(word)) return true;
            // `T T`, but for a tag and its typedef name (`typedef struct T T;`),
            // whose type the tree reads as no type name.
            if (last_word && word == last && !c_word(word) && !mi::one_of(before_last, {"struct", "union", "enum"})) {
                return true;
            }
            if (sign_or_size(word, word_class) && last_word && mi::plain_lower_case(last) && !c_word(last) &&
                (before_last == "(" || before_last == ",")) {
                return true;
            }
            // After a sign or size keyword, a name that more follows than the
            // end of a declarator (a qualifier may stand before the keyword),
            // but for a function's name outside parentheses (`unsigned long
            // f(void)`), which is no parameter's.
            if (last_word && sign_or_size(last, last_class) && !mi::macro_like(word) && !c_word(word)) {
                const std::size_t after = next_code(t, e);
                if (after >= n || (std::string_view(",);=[").find(t[after]) == std::string_view::npos &&
                                   !(t[after] == '(' && depth == 0))) {
                    return true;
                }
            }
            push(word, true, word_class);
            i = e;
        } else if (mi::digit(static_cast<unsigned char>(c))) {
            while (i < n && mi::ident_char(static_cast<unsigned char>(t[i]))) ++i;
            push(t.substr(i - 1, 1), false);
        } else {
            const bool after_name = last_word && !c_word(last);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') push(t.substr(i, 1), false);
            if (c == '(') {
                ++depth;
                call_parens.push_back(after_name);
            }
            if (c == ')' && depth > 0) {
                --depth;
                after_call = !call_parens.empty() && call_parens.back();
                if (!call_parens.empty()) call_parens.pop_back();
            }
            ++i;
        }
    }
    return false;
}

struct Symbols {
    zarnu_tree_sitter::SymbolSet concatenated, identifier, type_identifier, sized, parameter, defines, call, field,
        assignment, with_declarator;
    // Declarations, looked at where they stand at file scope.
    zarnu_tree_sitter::SymbolSet declaration;
    // A call's arguments and a braced initializer: lists of whole items.
    zarnu_tree_sitter::SymbolSet list;
    // Where a name stands for a value no string has: an operand of a
    // binary operator, a case label.
    zarnu_tree_sitter::SymbolSet valued;
    zarnu_tree_sitter::SymbolSet function_declarator, parameter_list, comment;
    zarnu_tree_sitter::SymbolSet macro_type, expression_statement;
    TSFieldId declarator, type, parameters;
};

constexpr std::uint32_t kNoFields = static_cast<std::uint32_t>(-1);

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
                       {c, {"assignment_expression"}},
                       // The kinds with a `declarator` field.
                       {c,
                        {"abstract_array_declarator", "abstract_function_declarator", "abstract_pointer_declarator",
                         "array_declarator", "declaration", "field_declaration", "function_declarator",
                         "function_definition", "init_declarator", "parameter_declaration", "pointer_declarator",
                         "type_definition", "type_descriptor"}},
                       {c, {"declaration", "function_definition"}},
                       {c, {"argument_list", "initializer_list"}},
                       {c, {"binary_expression", "case_statement"}},
                       {c, {"function_declarator"}},
                       {c, {"parameter_list"}},
                       {c, {"comment"}},
                       {c, {"macro_type_specifier"}},
                       {c, {"expression_statement"}},
                       ts_language_field_id_for_name(c, "declarator", 10),
                       ts_language_field_id_for_name(c, "type", 4),
                       ts_language_field_id_for_name(c, "parameters", 10)};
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
    const zarnu_tree_sitter::SymbolSet& holders = file_scope_holders();
    auto node_text = [&](TSNode node) {
        const std::uint32_t from = std::min<std::uint32_t>(ts_node_start_byte(node), text.size());
        const std::uint32_t to = std::min<std::uint32_t>(ts_node_end_byte(node), text.size());
        return text.substr(from, to > from ? to - from : 0);
    };
    std::unordered_set<std::string_view> declared, defined, typedefs;
    // Names called as a whole item of a list (`g(name(x))`); a plain name
    // passed so proves nothing: a string macro from a header is passed on its
    // own as well as beside strings.
    std::unordered_set<std::string_view> listed, valued;
    // The parameter counts of the functions the file declares with a
    // prototype (no `...`), by name: a count of -1 where two differ.
    std::unordered_map<std::string_view, int> parameter_counts;
    // Calls with an argument that concatenates a name (`f(s, ERR "x")`):
    // the callee, its argument count and the line.
    struct ShortCall {
        std::string_view callee;
        int arguments;
        std::uint32_t line;
    };
    std::vector<ShortCall> short_calls;
    // Names called as a statement of their own (`f(x);`), and the macro
    // types of declarations in a body (`f(x)⏎ y = 1;`).
    std::unordered_set<std::string_view> statement_calls;
    struct Found {
        std::string_view name;
        std::uint32_t line;
        // Its first byte, where several may share a line.
        std::uint32_t at = 0;
    };
    std::vector<Found> beside_literals, misspelt, plain_calls, swapped_keywords, body_macro_types;
    // The standard streams and errno: variables whatever their macros; NULL:
    // a null pointer constant, never a string.
    for (std::string_view v : {"stdin", "stdout", "stderr", "errno", "NULL"}) declared.insert(v);
    // One node walk. The field of a node is read only where a field matters:
    // `declarator` off the children of the kinds that have it, read with a
    // cursor when such a node is entered; `name` of a #define is its one
    // identifier child; `function` of a call and `argument` of a member
    // access are their first child.
    struct Frame {
        TSSymbol symbol;
        // Whether this node's children stand at file level.
        bool holds_file_level = false;
        std::uint32_t next_child = 0;
        // Where this node's children's fields start in `fields`, if read.
        std::uint32_t fields_from = kNoFields;
    };
    std::vector<Frame> frames;
    std::vector<TSFieldId> fields;
    std::vector<TSNode> declarators;
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    zarnu_tree_sitter::walk_subtree(
        root,
        [&](TSNode node) {
            const TSSymbol symbol = ts_node_symbol(node);
            TSFieldId field = 0;
            bool first_child = false;
            const Frame* parent = frames.empty() ? nullptr : &frames.back();
            if (parent != nullptr) {
                const std::uint32_t index = frames.back().next_child++;
                first_child = index == 0;
                if (parent->fields_from != kNoFields) field = fields[parent->fields_from + index];
            }
            if (s.identifier.contains(symbol)) {
                // Declared, or assigned to: no string literal is assigned.
                if (field == s.declarator || (first_child && s.assignment.contains(parent->symbol))) {
                    declared.insert(node_text(node));
                }
                if (parent != nullptr && s.defines.contains(parent->symbol)) defined.insert(node_text(node));
                if (parent != nullptr && s.valued.contains(parent->symbol)) valued.insert(node_text(node));
                if (parent != nullptr && s.concatenated.contains(parent->symbol)) {
                    beside_literals.push_back({node_text(node), ts_node_start_point(node).row + 1, ts_node_start_byte(node)});
                }
                if (mi::word_class(node_text(node)) & mi::kMisspeltWord) {
                    swapped_keywords.push_back({node_text(node), ts_node_start_point(node).row + 1});
                }
                // Reported where the declaration it ends starts: the line
                // missing its ';'. A statement macro spelt as one may stand
                // without its ';' (`UNUSED(x)⏎return;`).
                if (statement_opener(node_text(node))) {
                    const TSNode type = ts_node_child_by_field_id(ts_node_parent(node), s.type);
                    const TSNode macro = ts_node_is_null(type) ? type : ts_node_named_child(type, 0);
                    if (ts_node_is_null(macro) || !mi::macro_like(node_text(macro))) {
                        lines.push_back(ts_node_start_point(ts_node_parent(node)).row + 1);
                    }
                }
            } else if (s.type_identifier.contains(symbol) && parent != nullptr) {
                // A parameter's type: a keyword misspelt, or a plain name
                // beside a sign or size keyword.
                const bool sized = s.sized.contains(parent->symbol);
                const bool in_parameter =
                    s.parameter.contains(parent->symbol) ||
                    (sized && frames.size() >= 2 && s.parameter.contains(frames[frames.size() - 2].symbol));
                const std::string_view name = node_text(node);
                if (field == s.declarator) typedefs.insert(name);
                if (mi::word_class(name) & mi::kMisspeltWord) {
                    swapped_keywords.push_back({name, ts_node_start_point(node).row + 1});
                }
                // Beside a sign or size keyword anywhere, a misspelt type
                // keyword (`unsigned itn f(`): no type name stands there.
                if ((in_parameter && (misspelt_type_word(name) || (sized && !mi::macro_like(name)))) ||
                    (sized && misspelt_type_word(name))) {
                    misspelt.push_back({name, ts_node_start_point(node).row + 1});
                }
            } else if (s.call.contains(symbol)) {
                const TSNode callee = ts_node_child(node, 0);
                if (s.identifier.contains(callee)) {
                    if (parent != nullptr && s.list.contains(parent->symbol)) listed.insert(node_text(callee));
                    if (parent != nullptr && s.expression_statement.contains(parent->symbol)) {
                        statement_calls.insert(node_text(callee));
                    }
                    const TSNode arguments = ts_node_next_sibling(callee);
                    int count = 0;
                    std::uint32_t line = 0;
                    for (std::uint32_t i = 0, n = ts_node_named_child_count(arguments); i < n; ++i) {
                        TSNode argument = ts_node_named_child(arguments, i);
                        if (s.comment.contains(argument)) continue;
                        ++count;
                        // The name may be called, or have its member read.
                        if (s.call.contains(argument) || s.field.contains(argument)) argument = ts_node_child(argument, 0);
                        if (!s.concatenated.contains(argument)) continue;
                        for (std::uint32_t j = 0, m = ts_node_child_count(argument); j < m; ++j) {
                            if (s.identifier.contains(ts_node_child(argument, j))) line = ts_node_start_point(argument).row + 1;
                        }
                    }
                    if (line != 0) short_calls.push_back({node_text(callee), count, line});
                }
            } else if (s.macro_type.contains(symbol) && field == s.type && frames.size() >= 2 &&
                       s.declaration.contains(parent->symbol) && !frames[frames.size() - 2].holds_file_level) {
                const TSNode name = ts_node_child(node, 0);
                if (s.identifier.contains(name)) {
                    body_macro_types.push_back({node_text(name), ts_node_start_point(node).row + 1});
                }
            } else if (s.function_declarator.contains(symbol)) {
                const TSNode named = ts_node_child_by_field_id(node, s.declarator);
                const TSNode list = ts_node_child_by_field_id(node, s.parameters);
                if (s.identifier.contains(named) && s.parameter_list.contains(list)) {
                    int count = 0;
                    for (std::uint32_t i = 0, n = ts_node_named_child_count(list); i < n && count >= 0; ++i) {
                        const TSNode p = ts_node_named_child(list, i);
                        if (s.parameter.contains(p)) {
                            ++count;
                        } else if (!s.comment.contains(p)) {
                            count = -1;  // `...`, or a K&R name list
                        }
                    }
                    const auto [at, added] = parameter_counts.emplace(node_text(named), count);
                    if (!added && at->second != count) at->second = -1;
                }
            } else if (s.concatenated.contains(symbol) && first_child &&
                       (s.call.contains(parent->symbol) || s.field.contains(parent->symbol))) {
                // A concatenation called, or one whose member is read: a comma
                // missing before a variable's name, or before a function's that
                // the file declares or that is spelt as a plain word (a
                // function-like macro may expand to a string, and has a
                // capital or an underscore: `"SIG" ngx_value(n)`, `"v" STR(V)`),
                // or called without arguments by a name not spelt in capitals
                // (`"v" ZSTD_version()`: a string macro stringifies its
                // argument).
                const TSNode last = ts_node_child(node, ts_node_child_count(node) - 1);
                if (s.identifier.contains(last)) {
                    const Found found{node_text(last), ts_node_start_point(last).row + 1, ts_node_start_byte(last)};
                    if (s.field.contains(parent->symbol)) {
                        lines.push_back(found.line);
                    } else {
                        const TSNode arguments = ts_node_next_sibling(node);
                        const bool no_arguments = !ts_node_is_null(arguments) && ts_node_named_child_count(arguments) == 0;
                        (mi::plain_lower_case(found.name) || (no_arguments && !mi::macro_looking(found.name))
                             ? plain_calls
                             : beside_literals)
                            .push_back(found);
                    }
                }
            }
            const bool at_file_level = parent == nullptr || parent->holds_file_level;
            Frame frame{symbol, at_file_level && holders.contains(symbol)};
            if (s.with_declarator.contains(symbol)) {
                // `T T;` or `T T(void)` at file level: one name cannot be a
                // type and what is declared in one scope (`ngx_int_t f f(r)`,
                // a wrapper's type read as a macro, repeats the name).
                const bool file_declaration = at_file_level && s.declaration.contains(symbol);
                TSNode type{};
                declarators.clear();
                frame.fields_from = static_cast<std::uint32_t>(fields.size());
                ts_tree_cursor_reset(&cursor, node);
                for (bool more = ts_tree_cursor_goto_first_child(&cursor); more;
                     more = ts_tree_cursor_goto_next_sibling(&cursor)) {
                    const TSFieldId child_field = ts_tree_cursor_current_field_id(&cursor);
                    fields.push_back(child_field);
                    if (!file_declaration) continue;
                    if (child_field == s.type) type = ts_tree_cursor_current_node(&cursor);
                    if (child_field == s.declarator) declarators.push_back(ts_tree_cursor_current_node(&cursor));
                }
                if (file_declaration && !ts_node_is_null(type) && s.type_identifier.contains(type)) {
                    const std::string_view type_name = node_text(type);
                    for (const TSNode declarator : declarators) {
                        const TSNode named = declared_name(declarator, s);
                        if (!ts_node_is_null(named) && node_text(named) == type_name) {
                            lines.push_back(ts_node_start_point(named).row + 1);
                        }
                    }
                }
            }
            frames.push_back(frame);
        },
        [&] {
            if (frames.back().fields_from != kNoFields) fields.resize(frames.back().fields_from);
            frames.pop_back();
        });
    ts_tree_cursor_delete(&cursor);
    for (const Found& f : plain_calls) {
        if (!defined.contains(f.name)) lines.push_back(f.line);
    }
    // A name beside a string once in the file is no string macro where the
    // file compares it, computes with it or takes it as a case label, or,
    // not spelt as a macro, calls it as a whole list item elsewhere
    // (`"%s: x\n" f(o)` beside `g(f(o))`). A called name is found twice,
    // as a member and as a callee: counted once.
    std::unordered_map<std::string_view, std::unordered_set<std::uint32_t>> beside_at;
    for (const Found& f : beside_literals) beside_at[f.name].insert(f.at);
    for (const Found& f : beside_literals) {
        if (defined.contains(f.name)) continue;
        const bool once = beside_at[f.name].size() == 1;
        if (declared.contains(f.name) || (once && valued.contains(f.name)) ||
            (once && !mi::macro_like(f.name) && listed.contains(f.name))) {
            lines.push_back(f.line);
        }
    }
    // A declaration in a body typed by a name the file calls as a statement
    // elsewhere: that call's ';' is missing, the next statement read as its
    // declarator (`put(j)⏎ j = next();`).
    for (const Found& f : body_macro_types) {
        if (statement_calls.contains(f.name) && !defined.contains(f.name)) lines.push_back(f.line);
    }
    // A call one argument short of the prototype the file gives its callee,
    // one argument concatenating a name: a comma beside that name is
    // missing (`gz_error(state, Z_MEM_ERROR "out of memory")`).
    for (const ShortCall& c : short_calls) {
        const auto declared_count = parameter_counts.find(c.callee);
        if (declared_count != parameter_counts.end() && declared_count->second >= 2 &&
            c.arguments + 1 == declared_count->second) {
            lines.push_back(c.line);
        }
    }
    for (const Found& f : misspelt) {
        if (!defined.contains(f.name) && !typedefs.contains(f.name)) lines.push_back(f.line);
    }
    for (const Found& f : swapped_keywords) {
        if (!defined.contains(f.name) && !typedefs.contains(f.name) && !declared.contains(f.name)) {
            lines.push_back(f.line);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace zarnu_c
