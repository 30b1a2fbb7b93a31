#pragma once
// Walks a tree-sitter-rust syntax tree once: opens the metric spaces and
// drives their states, routes the file's tokens to the spaces by byte range
// for line counts and Halstead, and collects the syntax errors.
//
// Counting rules of the Rust front-end. "n" is the nesting level of a
// cognitive increment: structural nesting + function depth + closure depth.
//
//   construct                        decision  condition  cognitive          other
//   for, while (let), loop           +1        +1         +1+n, nests        resets the boolean run
//   if (let)                         +1        +1         +1+n, nests; +1    resets the boolean run
//                                                         more with an else
//   else if                          +1        +1         (the else's +1)    resets the boolean run
//   match                                      +1         +1+n, nests        resets the boolean run
//   match arm                        +1        +1
//   expr?                            +1        +1         +1                 exit
//   && and || (also of let chains)   +1        +1         +1 per change of operator in a run
//   !                                                     breaks the run
//   == != < <= > >=                            +1
//   break 'label, continue 'label                         +1
//   return                                                                   exit
//   call, method call, macro call                                            branch
//   x = …, x op= …, let with a value                                         assignment
//   let, expression statement, tail expression, macro call standing as a
//     statement in a block                                                   logical line
//
// Spaces: the file is the Unit; a function with a body opens a Function, a
// closure a Closure, an `impl` block an Impl named by its self type as
// written, a trait a Trait named by its name. Modules, structs, unions,
// enums and every other item open none. An item's space starts at its outer
// attributes and at the comments directly above it (a blank line ends them,
// except before a doc comment; an inner doc comment never belongs to it). A
// function resets the structural nesting and the closure depth and adds 1 to
// the function depth when another function is open; a closure adds 1 to the
// closure depth; impls and traits change nothing.
//
// NARGS: every parameter, `self` included. NPM: every function of an `impl`
// block (public with a visibility) and of a trait (always public), bodiless
// ones included. NPA: the named and tuple fields of structs, unions and enum
// variants count as attributes of the enclosing space (public with a
// visibility); a struct or union makes the attribute metrics apply there.
//
// Macro calls and `macro_rules!` definitions: nothing inside them is counted,
// and their tokens count nowhere (no Halstead entry, no code line); comments
// inside them are still comment lines.
//
// Lines: every token marks the line where it starts as a code line; a
// comment marks its lines as comment lines of the innermost space that
// contains it.
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.hpp"
#include "core/line_index.hpp"
#include "core/space.hpp"
#include "languages/rust/diagnostics.hpp"
#include "languages/rust/syntax.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"
#include "metrics/space_stack.hpp"
#include "metrics/state.hpp"

namespace zarnu_rust::walker {

// The parameters of a function's or closure's parameter list (0 for a null
// node): every parameter, `self` included.
std::uint32_t count_params(TSNode list);

class Visitor {
public:
    // `text` and its line index must outlive the visitor; the root Unit
    // spans all of the text.
    Visitor(std::string_view text, const zarnu_core::LineIndex& lines);

    // Walks the tree below and including `root` (the source file), opening
    // and closing spaces and routing every token; only the root is open
    // afterwards.
    void walk(TSNode root);
    // Finalizes the root and returns the finished space tree.
    zarnu_core::MetricSpace finish();
    // The syntax diagnostics the walk met, with codes "<prefix>.syntax_error".
    std::vector<zarnu_core::ParseDiagnostic> diagnostics(std::string_view code_prefix);

    // Opens a space of `kind` over bytes [start, end) inside the innermost one.
    void open_space(zarnu_core::SpaceKind kind, std::uint32_t start, std::uint32_t end,
                    std::optional<std::string> name);

private:
    enum class LeaveAction : std::uint8_t {
        Nothing,
        CloseSpace,
        CloseSpaceAndRestore,
        RestoreNesting,
        LeaveMacro,
    };
    struct Action {
        LeaveAction leave = LeaveAction::Nothing;
        Kind kind = Kind::Other;
        bool error = false;       // an ERROR node
        bool trivia = false;      // a comment or an attribute
        bool trait_impl = false;  // an `impl` block of a trait
        bool visible = false;     // a tuple field list: a visibility came since the last field
        bool skip = false;        // a macro with nothing inside to count
        zarnu_metrics::Nesting saved;
        // Where this node's children begin in `trivia_` and `pending_`.
        std::uint32_t trivia_mark = 0;
        std::uint32_t pending_mark = 0;
    };
    // A comment or outer attribute that may belong to the item after it.
    enum class TriviaKind : std::uint8_t { Attribute, Comment, OuterDoc, InnerDoc };
    struct Trivia {
        TriviaKind kind;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    // A token held back until it is known whether the comments and
    // attributes it lies in belong to the item after them.
    struct Pending {
        Token token;
        bool in_macro = false;
    };

    zarnu_tree_sitter::Descend enter(TSNode node);
    void leave();
    void enter_rules(TSNode node, const SymbolInfo& info, Action& action);
    void validate_parameters(TSNode list);
    void validate_visibility(TSNode node);
    void observe_branching(Kind kind, Action& action);
    void observe_binary(TSNode node);
    void observe_let_chain(TSNode node);
    void observe_method(TSNode node);
    void open_function(TSNode node, Action& action);
    void open_closure(TSNode node, Action& action);
    void enter_macro(TSNode node, Action& action);
    void note_trivia(TSNode node, Kind kind);
    // The start of an item: its first outer attribute, or the first of the
    // comments that belong to it.
    std::uint32_t item_start(TSNode node) const;
    // Where held-back tokens go: to the range `item` of the item after them
    // from its start on, else to the range `around` (none: the file); those
    // at or after `macro_start` lie in a macro call or definition.
    struct Held {
        std::optional<std::size_t> around;
        std::optional<std::size_t> item;
        std::optional<std::uint32_t> macro_start;
    };
    // Routes the held-back tokens from `from` on.
    void flush(std::size_t from, const Held& held);
    void emit(const Token& token, bool in_macro);
    void route(const Token& token, bool in_macro, std::optional<std::size_t> entry);
    Kind parent_kind(std::size_t up = 0) const noexcept;
    // The kind of a node's first child (Other when it has none): where a
    // function or field has its visibility.
    Kind first_child_kind(TSNode node) const noexcept;
    zarnu_metrics::State& top();
    std::string_view slice(TSNode node) const noexcept;

    std::string_view text_;
    const zarnu_core::LineIndex& lines_;
    const SymbolTable& table_;
    zarnu_metrics::SpaceStack spaces_;
    SyntaxErrors errors_;
    std::vector<Action> actions_;
    std::vector<Trivia> trivia_;
    std::vector<Pending> pending_;
    // Macro calls and definitions the walk is inside.
    std::uint32_t macro_depth_ = 0;
    // Comments and attributes the walk is inside.
    std::uint32_t trivia_depth_ = 0;
};

}  // namespace zarnu_rust::walker
