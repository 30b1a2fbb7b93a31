#pragma once
// Walks a tree-sitter-php tree once, in pre-order on an explicit stack:
// opens the metric spaces and drives their states. Comments, code lines and
// Halstead tokens come afterwards from the text, by byte range.
//
// Counting rules. "n" is the nesting level of a cognitive increment:
// structural nesting + function depth + closure depth.
//
//   construct                       decision condition cognitive         other
//   if                              +1       +1        +1+n, nests; +1 with an else
//   else if (an if in an else)      +1       +1        (the else's +1; no nesting of its own)
//   elseif                          +1       +1        +1
//   else                                     +1
//   for, foreach, while, do         +1       +1        +1+n, nests
//   switch                                   +1        +1+n, nests
//   case / default                  +1 / -   +1
//   try                                                +1+n, nests
//   catch                           +1       +1        +1+n, nests
//   a ? b : c, a ?: c               +1       +1        +1+n, nests
//   match                                    +1        +1+n, nests
//   match arm with conditions       +1       +1
//   default arm                              +1
//   && || and or                    +1       +1        +1 per change of operator in a run
//   !                                                  the next && or || counts again
//   == != === !== <> < <= > >= <=>           +1
//   assignment (any), ++, --                                             A
//   call, method call, new, yield, include, require                      B
//   return, throw, exit, die                                             exit
//
// A call to isset, empty, eval or __halt_compiler, a first-class callable
// (`f(...)`) and a die(…) are no branch. Logical lines: every statement but
// a block, an empty statement, tags and inline text, `__halt_compiler();`;
// each case and default; each member but trait uses and enum cases. An
// expression statement and an exit end the boolean run, except an
// expression right after `<?=` (an echo); so do if, elseif, else, switch,
// match and the loops.
//
// Spaces: classes, interfaces, traits and enums (from their attributes or
// modifiers), named functions, methods with a body, closures and arrow
// functions (Closure, no name), anonymous classes (Class, no name, from
// `new`). A function-like starts from structural nesting 0; its function
// depth grows by 1 when a named function or method is open outside it, its
// closure depth by 1 for a closure (0 for a named function).
//
// Members: NPA counts the variables of plain properties (not hooked ones),
// each case of an enum, and each promoted constructor parameter; NPM counts
// methods (class lanes in a class, interface lanes in a trait and an
// interface, where every method is public); enum methods count in no lane.
// Public: no `private`, `private(set)`, `protected` or `protected(set)`.
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.hpp"
#include "core/line_index.hpp"
#include "core/space.hpp"
#include "languages/php/syntax.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"
#include "metrics/space_stack.hpp"
#include "metrics/state.hpp"

namespace zarnu_php::walker {

class Visitor {
public:
    // `text` and its line index must outlive the visitor; the root Unit
    // spans all of the text.
    Visitor(std::string_view text, const zarnu_core::LineIndex& lines);

    // Walks the tree below and including `root` (the program); only the
    // root is open afterwards.
    void walk(TSNode root);
    // After the walk: the comments, then the code lines, then the Halstead
    // tokens, each to the innermost space that contains it.
    void observe_text();
    // Finalizes the root and returns the finished space tree.
    zarnu_core::MetricSpace finish();

private:
    enum class Leave : std::uint8_t { Nothing, Restore, CloseSpace, CloseFunction };
    struct Action {
        Kind kind = Kind::Other;
        Leave leave = Leave::Nothing;
        zarnu_metrics::Nesting saved;
    };

    zarnu_tree_sitter::Descend enter(TSNode node);
    void leave();
    // The counting rules of one named node.
    zarnu_tree_sitter::Descend enter_named(TSNode node, Kind kind, Action& action);
    void enter_if(TSNode node, bool else_if, Action& action);
    void enter_call(TSNode node, TSNode callee);
    void enter_method(TSNode node, Action& action);
    void enter_property(TSNode node);
    // A nesting construct: its cognitive increment, then one more level.
    void nest(Action& action);
    void open_class_like(zarnu_core::SpaceKind kind, TSNode node, std::optional<std::string> name, Action& action);
    void open_function_like(zarnu_core::SpaceKind kind, TSNode node, std::optional<std::string> name,
                            Action& action);
    void observe_comments_and_tokens();
    void observe_code_lines();
    std::uint32_t row(std::uint32_t offset) const noexcept;
    std::string_view slice(TSNode node) const noexcept { return zarnu_tree_sitter::node_bytes(text_, node); }
    std::optional<std::string> name_of(TSNode node) const;
    bool is_public(TSNode member) const;
    zarnu_metrics::State& top() { return spaces_.top(); }

    std::string_view text_;
    const zarnu_core::LineIndex& lines_;
    const SymbolTable& table_;
    zarnu_metrics::SpaceStack spaces_;
    std::vector<Action> actions_;
    bool else_if_pending_ = false;  // the next statement is the `if` of an `else if`
    bool echo_tag_ = false;         // the last node was a `<?=` tag
};

// The "php.parse_error" diagnostics of a tree: one per ERROR and MISSING
// node, in pre-order, without limit.
std::vector<zarnu_core::ParseDiagnostic> parse_errors(TSNode root, std::string_view parser_name);

}  // namespace zarnu_php::walker
