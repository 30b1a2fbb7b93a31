#include "languages/c/analyzer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "languages/c/hidden_typos.hpp"
#include "languages/c/macro_idioms.hpp"
#include "languages/c/misread_heads.hpp"
#include "languages/c/walker.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/symbol_table.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_c {

namespace {

// Node kinds whose children are whole declarations, statements or
// directives: an error is judged by the child of one of them that holds it.
bool holds_constructs(const char* type) {
    static constexpr const char* kKinds[] = {"translation_unit", "compound_statement", "declaration_list",
                                             "preproc_if",       "preproc_ifdef",      "preproc_else",
                                             "preproc_elif",     "preproc_elifdef"};
    for (const char* k : kKinds) {
        if (std::strcmp(type, k) == 0) return true;
    }
    return false;
}

// The '(' of the parenthesised list that ends right before the '{' at
// `brace` (white space between), or `brace` when none does; the list is
// looked for within a few kilobytes, comments and literals not told apart.
std::size_t parameter_list_before(std::string_view text, std::size_t brace) {
    constexpr std::size_t kFarthest = 4096;
    std::size_t i = brace;
    while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\r' || text[i - 1] == '\n')) --i;
    if (i == 0 || text[i - 1] != ')') return brace;
    int depth = 0;
    for (std::size_t at = i; at > 0 && brace - at < kFarthest; --at) {
        const char c = text[at - 1];
        depth += c == ')' ? 1 : c == '(' ? -1 : 0;
        if (depth == 0) return at - 1;
        if (c == ';' || c == '{' || c == '}') break;
    }
    return brace;
}

}  // namespace

namespace {

// copy_explains_errors() with `changed`, differing_stretches(text, copy).
bool copy_explains_errors(TSNode first_root, std::string_view text, std::string_view copy,
                          const std::vector<std::pair<std::uint32_t, std::uint32_t>>& changed) {
    auto changed_within = [&](std::size_t from, std::size_t to) {
        auto it = std::lower_bound(changed.begin(), changed.end(), std::pair<std::uint32_t, std::uint32_t>{static_cast<std::uint32_t>(from), 0},
                                   [](const auto& a, const auto& b) { return a.second <= b.first; });
        return it != changed.end() && it->first < to;
    };
    // The stretch judged for an error: the construct that holds it (the
    // child of the nearest node whose children are whole constructs) with
    // the sibling before it, as a macro often derails the parse only at
    // the next token.
    struct Stretch {
        std::uint32_t from, to;
    };
    struct Entry {
        TSNode node;
        Stretch construct;         // for an error at this node
        Stretch parent_construct;  // for a missing token: the one its parent is part of
    };
    const Stretch whole{ts_node_start_byte(first_root), ts_node_end_byte(first_root)};
    // The copy's brace pairs, read once a lone '}' needs them.
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> braces;
    // Depth-first over the subtrees that hold errors, with an explicit stack;
    // children are read with a node walk, parents and siblings are known on
    // the way down.
    std::vector<Entry> stack{{first_root, whole, whole}};
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        const TSNode node = entry.node;
        if (!ts_node_is_error(node) && !ts_node_is_missing(node)) {
            const bool holds = holds_constructs(ts_node_type(node));
            std::optional<std::uint32_t> previous_start;
            zarnu_tree_sitter::for_each_child(node, [&](TSNode child) {
                const std::uint32_t start = ts_node_start_byte(child);
                if (ts_node_has_error(child)) {
                    const Stretch construct =
                        holds ? Stretch{previous_start.value_or(start), ts_node_end_byte(child)} : entry.construct;
                    stack.push_back({child, construct, entry.construct});
                }
                previous_start = start;
            });
            continue;
        }
        // A missing token ends the construct it belongs to (a group's
        // `#endif`, a body's `}`), which went wrong anywhere from its start.
        const Stretch construct = ts_node_is_missing(node) ? entry.parent_construct : entry.construct;
        std::size_t from = construct.from;
        // A lone '}' left over once an error earlier in its block broke the
        // parse there: its block, as the copy pairs the braces, went wrong
        // from its '{' on, or from the parameter list before it when it is a
        // function's body (a group inside the list broke the head).
        if (ts_node_is_error(node) && ts_node_child_count(node) == 1 &&
            std::strcmp(ts_node_type(ts_node_child(node, 0)), "}") == 0) {
            if (!braces) braces = macro_idioms::brace_pairs(copy);
            const std::uint32_t closing = ts_node_start_byte(node);
            auto it = std::lower_bound(braces->begin(), braces->end(), std::pair<std::uint32_t, std::uint32_t>{closing, 0});
            if (it != braces->end() && it->first == closing) {
                from = std::min<std::size_t>(from, parameter_list_before(copy, it->second));
            }
        }
        // From the start of the line before: a directive line ends where the
        // next construct may begin.
        for (int lines = 0; from > 0 && lines < 2; --from) {
            if (text[from - 1] == '\n') ++lines;
            if (lines == 2) break;
        }
        // To the end of the line after, blank lines passed over: a parse
        // stopped just before a directive or a macro reports the error at
        // the end of the code before it, and a ';' placed after a macro
        // call may stand past a blank line.
        std::size_t to = std::max<std::size_t>(construct.to, from + 1);
        bool blank = true;
        for (int lines = 0; to < text.size() && lines < 2; ++to) {
            const char c = text[to];
            // A line holding only a comment counts as blank (`else⏎ /* why
            // */⏎#endif`): the parse stopped at the code or directive after it.
            if (blank && c == '/' && to + 1 < text.size() && (text[to + 1] == '*' || text[to + 1] == '/')) {
                const std::size_t end = text[to + 1] == '*' ? text.find("*/", to + 2) : text.find('\n', to);
                if (end == std::string_view::npos) break;
                to = text[to + 1] == '*' ? end + 1 : end - 1;
                continue;
            }
            if (c == '\n') {
                if (lines == 0 || !blank) ++lines;
                blank = true;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                blank = false;
            }
        }
        // A directive's spliced lines are one line: a comment blanked inside
        // a multi-line definition explains an error at its last line.
        auto spliced_before = [&](std::size_t line_feed) {
            return (line_feed >= 1 && text[line_feed - 1] == '\\') ||
                   (line_feed >= 2 && text[line_feed - 1] == '\r' && text[line_feed - 2] == '\\');
        };
        while (from > 0 && spliced_before(from - 1)) {
            for (--from; from > 0 && text[from - 1] != '\n'; --from) {
            }
        }
        while (to < text.size() && to > 0 && text[to - 1] == '\n' && spliced_before(to - 1)) {
            while (to < text.size() && text[to] != '\n') ++to;
            if (to < text.size()) ++to;
        }
        if (!changed_within(from, to)) return false;
    }
    return true;
}

}  // namespace

bool copy_explains_errors(TSNode first_root, std::string_view text, std::string_view copy) {
    return copy_explains_errors(first_root, text, copy, zarnu_tree_sitter::differing_stretches(text, copy));
}

std::optional<zarnu_tree_sitter::RetryCopy> retry_copy(std::string_view text, TSNode first_root) {
    if (!ts_node_has_error(first_root)) {
        auto copy = macro_idioms::misread_copy(text);
        if (!copy) return std::nullopt;
        return zarnu_tree_sitter::RetryCopy{std::move(copy->text), std::move(copy->restored)};
    }
    auto copy = macro_idioms::mended_copy(text);
    if (!copy) return std::nullopt;
    // Found once, for the judgement here and for the second parse's edits.
    auto changed = zarnu_tree_sitter::differing_stretches(text, copy->text);
    if (!copy_explains_errors(first_root, text, copy->text, changed)) return std::nullopt;
    return zarnu_tree_sitter::RetryCopy{std::move(copy->text), std::move(copy->restored), std::move(changed)};
}

namespace {

// The copy retry_copy() would give, for a text whose first parse left no tree.
std::optional<zarnu_tree_sitter::RetryCopy> stopped_retry_copy(std::string_view text) {
    auto copy = macro_idioms::mended_copy(text);
    if (!copy) return std::nullopt;
    return zarnu_tree_sitter::RetryCopy{std::move(copy->text), std::move(copy->restored)};
}

// Whether the text's own parse, part by part, has only errors the copy
// explains (see copy_explains_errors()), the copy's tree `copy_root` having
// none.
bool parts_explained(std::string_view text, std::string_view copy, TSNode copy_root) {
    namespace parser = zarnu_tree_sitter::parser;
    // Parts of about this many bytes: runs of neighbouring constructs of the
    // copy's tree (children of the file or of a conditional group), each
    // parsed from the text alone, where the copy differs from it.
    constexpr std::uint32_t kPartBytes = 16 * 1024;
    const auto changed = zarnu_tree_sitter::differing_stretches(text, copy);
    auto changed_within = [&](std::uint32_t from, std::uint32_t to) {
        auto it = std::lower_bound(changed.begin(), changed.end(), std::pair<std::uint32_t, std::uint32_t>{from, 0},
                                   [](const auto& a, const auto& b) { return a.second <= b.first; });
        return it != changed.end() && it->first < to;
    };
    // The parts' parses together take no more steps than a clean parse of
    // the whole text may.
    std::uint64_t steps_left = parser::parse_step_limit(text.size()) + text.size() / parser::kPassedBytesPerStep;
    auto explained = [&](std::uint32_t from, std::uint32_t to) {
        if (from >= to || !changed_within(from, to)) return true;
        parser::ParseLimits limits;
        limits.steps = steps_left;
        auto part = parser::TreeSitterParser::borrow(tree_sitter_c(), text.substr(from, to - from), limits);
        if (!part.ok()) return false;
        steps_left -= std::min(steps_left, part.value().steps());
        const std::string_view part_text = text.substr(from, to - from), part_copy = copy.substr(from, to - from);
        return !ts_node_has_error(part.value().root()) ||
               copy_explains_errors(part.value().root(), part_text, part_copy,
                                    zarnu_tree_sitter::differing_stretches(part_text, part_copy));
    };
    // A run ends at a nested group, whose constructs make runs of their own;
    // a group's directive line is read by the copy as it stands.
    bool ok = true;
    std::vector<TSNode> stack{copy_root};
    while (ok && !stack.empty()) {
        const TSNode node = stack.back();
        stack.pop_back();
        const std::uint32_t directive_row = ts_node_start_point(node).row;
        const bool group = !ts_node_eq(node, copy_root);
        std::uint32_t run_from = 0, run_to = 0;
        auto end_run = [&] {
            ok = ok && explained(run_from, run_to);
            run_from = run_to = 0;
            return ok;
        };
        zarnu_tree_sitter::for_each_child(node, [&](TSNode child) {
            if (holds_constructs(ts_node_type(child))) {
                stack.push_back(child);
                return end_run();
            }
            if (!ts_node_is_named(child) || std::strcmp(ts_node_type(child), "comment") == 0 ||
                (group && ts_node_start_point(child).row == directive_row)) {
                return true;
            }
            const std::uint32_t from = ts_node_start_byte(child), to = ts_node_end_byte(child);
            if (run_to > run_from && to - run_from > kPartBytes && !end_run()) return false;
            if (run_to == run_from) run_from = from;
            run_to = to;
            return true;
        });
        end_run();
    }
    return ok;
}

}  // namespace

bool block_at_file_level(TSNode root) {
    static const zarnu_tree_sitter::SymbolSet blocks{tree_sitter_c(), {"compound_statement"}};
    static const zarnu_tree_sitter::SymbolSet groups{
        tree_sitter_c(), {"preproc_if", "preproc_ifdef", "preproc_else", "preproc_elif", "preproc_elifdef"}};
    std::vector<TSNode> stack{root};
    bool found = false;
    while (!stack.empty() && !found) {
        const TSNode node = stack.back();
        stack.pop_back();
        zarnu_tree_sitter::for_each_child(node, [&](TSNode child) {
            if (blocks.contains(child)) {
                found = true;
                return false;
            }
            if (groups.contains(child)) stack.push_back(child);
            return true;
        });
    }
    return found;
}

namespace {

// Errors the grammar reads as valid code: typos read as macros, heads of
// old-style definitions without their ';', `else` read as a type, and
// statements read as definitions without a type.
std::vector<std::uint32_t> hidden_error_lines(std::string_view text, TSNode root) {
    std::vector<std::uint32_t> lines = hidden_typo_lines(text, root);
    const std::vector<std::uint32_t> heads = old_style_head_lines(text, root);
    const std::vector<std::uint32_t> elses = else_as_type_lines(text, root);
    const std::vector<std::uint32_t> nested = body_typo_lines(text, root);
    if (heads.empty() && elses.empty() && nested.empty()) return lines;
    for (const auto* more : {&heads, &elses, &nested}) lines.insert(lines.end(), more->begin(), more->end());
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace

bool misread(std::string_view text, TSNode first_root) {
    return block_at_file_level(first_root) || macro_idioms::may_hold_else_led_branch(text);
}

zarnu_tree_sitter::TreeSitterLanguage c_language() {
    zarnu_tree_sitter::TreeSitterLanguage c{zarnu_core::Language::C, zarnu_core::AnalysisBackend::Kind::TreeSitter,
                                            tree_sitter_c, "tree-sitter-c", "c", &walker::hooks()};
    c.retry_text = &retry_copy;
    c.misread = &misread;
    c.stopped_retry_text = &stopped_retry_copy;
    c.parts_explained = &parts_explained;
    c.hidden_errors = &hidden_error_lines;
    return c;
}

CAnalyzer::CAnalyzer() : TreeSitterAnalyzer(c_language()) {}

}  // namespace zarnu_c

ZARNU_REGISTER_ANALYZER(C, zarnu_c::CAnalyzer)
