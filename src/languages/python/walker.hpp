#pragma once
// Walks a tree-sitter-python syntax tree once: opens the metric spaces and
// drives their states, and classifies the tree's tokens for Halstead and
// comments on the way.
//
// Counting rules of the Python front-end. "n" is the nesting level of a
// cognitive increment: structural nesting + function depth + closure depth.
//
//   construct                        decision  condition  cognitive          other
//   if                               +1        +1         +1+n, nests        resets and/or run
//   elif                             +1        +1         +1                 resets and/or run
//   else of an if                              +1         +1
//   for / async for (statement)      +1                   +1+n, nests
//   while                            +1        +1         +1+n, nests        resets and/or run
//   except (also except*)            +1        +1         +1+n, nests
//   match                                                 +1+n, nests
//   case                             +1        +1                            resets and/or run
//   a if c else b                    +1        +1         +1+n, nests
//   comprehension for                +1                   +1
//   comprehension if, case guard     +1        +1         +1
//   and / or                         +1        +1         +1 per change of operator in a run
//   not                                                   breaks the run
//   comparison (<, ==, in, is not …)           +1 per operator
//   return, raise, yield, yield from                                         exit
//   call                                                                     branch
//   x = …, x += …, x := …                                                    assignment (a bare
//                                                                            annotation `x: int` is none)
//   every simple or compound statement                                       logical line, resets the
//     (a decorated def or class counts once)                                  and/or run
//   try, finally, with, else of for/while/try, break, continue, assert: nothing beyond their line.
//
// Spaces: the module is the Unit; `def` and `async def` (methods included)
// open a Function, `class` a Class, `lambda` a Closure. A space spans its
// definition from `def`/`class`/`lambda` to its last token; decorators belong
// to the enclosing space. A function resets the structural nesting and the
// closure depth and adds 1 to the function depth when it lies inside another
// function; a lambda adds 1 to the closure depth; a class changes nothing.
//
// NARGS: every declared parameter, `self`/`cls`, `*args` and `**kwargs`
// included; the bare `*` and `/` markers are not parameters.
//
// NPM: every `def` whose innermost enclosing space is a class is a method of
// that class (property getters and setters too). NPA: the distinct names a
// class binds in its body (`x = 1`, `x: int`, `x += 1`, tuple targets) and the
// distinct `self.x` targets assigned in its methods, `self` being the method's
// first parameter (not for a @staticmethod). A name starting with "_" is not
// public.
//
// Lines: every token marks the line where it starts as a code line, and a
// string marks every line it spans (docstrings are code, not comments).
// Comments are routed through the range tracker in the token pass; a comment
// after code on the same line goes with that code's space.
//
// Halstead (token pass, by byte range):
//   operators  every keyword and punctuation token under its own text, "is not"
//              and "not in" as one operator each; not: ")", "]", "}", the match
//              wildcard "_", the line continuation and the braces, conversion and
//              format spec of an f-string replacement field.
//   operands   identifiers and "__future__" ("Identifier"), integers and floats
//              ("Number"), "True", "False", "None", "Ellipsis", and each string
//              literal as one "String" (the expressions inside f-string
//              replacement fields are counted as tokens of their own).
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/line_index.hpp"
#include "core/space.hpp"
#include "metrics/space_stack.hpp"
#include "metrics/state.hpp"
#include "languages/python/node_kinds.hpp"

namespace zarnu_python::walker {

using zarnu_metrics::Nesting;

class Visitor {
public:
    // `text` and its line index must outlive the visitor; the root Unit
    // spans all of the text.
    Visitor(std::string_view text, const zarnu_core::LineIndex& lines);

    // Walks the tree below `root` (the module), opening and closing spaces,
    // and routes every token's Halstead entry and every comment through the
    // range tracker. `release_passed`: the walk is the tree's last use and
    // frees what it has left (walk_subtree).
    void walk(TSNode root, bool release_passed);
    // Finalizes the root and returns the finished space tree.
    zarnu_core::MetricSpace finish();

private:
    // What leaving a node does.
    enum class Leave : std::uint8_t { Nothing, RestoreNesting, CloseSpace, CloseSpaceAndRestore };
    struct Action {
        Leave leave = Leave::Nothing;
        Kind kind = Kind::Other;
        bool static_method = false;  // a decorated definition marked @staticmethod
        Nesting saved;
    };
    // Per open space, in step with the space stack.
    struct Frame {
        std::optional<std::string_view> receiver;    // a method's `self`
        std::unordered_set<std::string_view> names;  // a class's attributes
    };

    // Inside a string literal only the replacement-field expressions are
    // tokens; the rest belongs to the literal's one operand. Off: a subtree
    // the token pass does not look into.
    enum class TokenMode : std::uint8_t { Code, String, Field, Off };
    // The last code token, for comments that follow code on its line.
    struct LastCode {
        bool seen = false;
        std::uint32_t start = 0, end = 0, line = 0;
    };
    // A comment, routed once every space has closed and knows its code
    // lines: by its own range, or by that of the code before it on its line.
    struct PendingComment {
        std::uint32_t start = 0, end = 0, first_line = 0, last_line = 0;
    };

    zarnu_metrics::State& top();
    void enter(TSNode node, const SymbolInfo& info, bool leaf);
    void leave();
    // The token pass's part of entering a node: its mode, handed down by
    // the parent, and the mode it hands to its children.
    TokenMode route_tokens(TSNode node, const SymbolInfo& info, bool leaf, TokenMode mode);
    void observe_lines(TSNode node, const SymbolInfo& info, bool leaf);
    void observe_branching(Kind kind, Action& action);
    void observe_logic(TSNode node, Kind kind);
    void observe_assignment(TSNode node, Kind kind);
    bool is_static_method(TSNode node) const;
    void nest(Action& action);
    void open_space(zarnu_core::SpaceKind kind, TSNode node, std::optional<std::string> name);
    void open_function(TSNode node, Action& action);
    void open_class(TSNode node, Action& action);
    void open_lambda(TSNode node, Action& action);
    void observe_targets(TSNode assignment);
    void record_attribute(std::size_t frame, std::string_view name);
    void mark_code_lines(TSNode node);
    // The token pass over one node in `mode`: routes what the node counts
    // as and says whether to visit its children, and in which mode.
    bool route_node(TSNode node, const SymbolInfo& info, bool leaf, TokenMode mode, TokenMode& child_mode);
    bool route_code(TSNode node, const SymbolInfo& info, bool leaf, TokenMode& child_mode);
    std::uint32_t line0(std::uint32_t offset) const noexcept;
    std::string_view slice(TSNode node) const noexcept;

    std::string_view text_;
    const zarnu_core::LineIndex& lines_;
    const SymbolTable& table_;
    zarnu_metrics::SpaceStack spaces_;
    std::vector<Frame> frames_;
    std::vector<Action> actions_;
    std::vector<TokenMode> modes_;  // per node on the path from the root
    zarnu_metrics::OperatorNumbers operator_numbers_;  // by symbol
    LastCode last_;
    std::vector<PendingComment> comments_;
};

}  // namespace zarnu_python::walker
