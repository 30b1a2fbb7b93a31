#pragma once
// Walks a JavaScript, TypeScript or TSX syntax tree once, in pre-order on an
// explicit stack: opens the metric spaces, drives their states, and routes
// every token to the innermost space for Halstead.
//
// Counting rules. "n" is the nesting level of a cognitive increment:
// structural nesting + function depth + closure depth.
//
//   construct                         decision condition cognitive   other
//   a ? b : c                         +1       +1        +1+n, nests
//   if                                +1       +1 (+1 for an else that is no if)  +1+n, nests
//   do, while, for, for … in          +1       +1        +1+n, nests
//   for … of                          +1                 +1+n, nests
//   switch                                               +1+n, nests
//   case, default                     +1       +1
//   try                                                  +1+n, nests
//   catch                             +1       +1        +1+n, nests
//   && and ||                         +1       +1        +1 per change of operator in a run
//   !                                                    the next && or || counts again
//   ??                                (nothing)
//   == != === !== < <= > >=                    +1
//   assignment, update, declarator with a value          assignment
//   call, new (not a tagged template, not import())      branch
//   return, throw                                        exit
//   block, empty statement, expression statement, if, loops, continue,
//     break, return, with, switch, throw, try, debugger, import, export
//                                                        logical line
//     (not `import x = require(…)`, `export =`, `export as namespace`)
//
// An expression statement ends the boolean run. A function body's and the
// program's leading string statements are directives: no logical line, and
// the run goes on. A block that is the body of a function, static block or
// namespace is no logical line; neither is the statement that wraps a
// namespace. Every node of the tree but the program, comments and strings
// marks the line where it starts as a code line, so a line of closing
// brackets is none; comments mark no line.
//
// Spaces: a function declaration, a named function expression, a declared
// function or overload signature, a class method (bodiless ones included)
// open a Function, named by the function or by the method's key as written
// (none for a computed, string or numeric key); an unnamed function
// expression, an arrow function and an object-literal method open an unnamed
// Closure, except `export default function () {}`, an unnamed Function; a
// class opens a Class, an interface an Interface. A Function resets the
// structural nesting and the closure depth and adds 1 to the function depth
// when another Function is open; a Closure adds 1 to the closure depth.
//
// NARGS: the formal parameters, without a rest parameter or a `this`
// parameter. NPM: the methods of a class (public unless the key is a private
// name or the method is private or protected); the method signatures met
// while a class or interface is the innermost space (always public). NPA:
// the fields of a class (public by the same rule) and the property
// signatures met while a class or interface is innermost.
//
// Halstead: every token outside a type node (type annotations, type
// arguments and parameters, interfaces…) counts; member expressions (not
// private-field accesses, not JSX tag names) are "MemberExpression" operands
// with the text of the whole expression. One of more than 256 bytes is keyed
// by the number of its chain instead (chain_number), which is equal exactly
// where the texts are.
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/line_index.hpp"
#include "core/space.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"
#include "languages/typescript/syntax.hpp"
#include "metrics/halstead_builder.hpp"
#include "metrics/space_stack.hpp"
#include "metrics/state.hpp"
#include "metrics/token_queue.hpp"

namespace zarnu_typescript::walker {

// The counted parameters of a formal parameter list (0 for a null node).
std::uint32_t count_params(TSNode list, const SymbolTable& table);

class Visitor {
public:
    // `text` and its line index must outlive the visitor; the root Unit spans
    // all of the text.
    Visitor(std::string_view text, const zarnu_core::LineIndex& lines, const SymbolTable& table);

    // Walks the tree below and including `root` (the program); only the root
    // is open afterwards. `release_passed`: the walk is the tree's last use
    // but for its root, and frees the subtrees it has left.
    void walk(TSNode root, bool release_passed);
    // Finalizes the root and returns the finished space tree.
    zarnu_core::MetricSpace finish();

    // Opens a space of `kind` over bytes [start, end) inside the innermost one.
    void open_space(zarnu_core::SpaceKind kind, std::uint32_t start, std::uint32_t end,
                    std::optional<std::string> name);

private:
    struct Action {
        Kind kind = Kind::Other;
        bool close = false;          // closes a space on leaving
        bool restore = false;        // restores `saved` on leaving
        bool method = false;         // a class method: counts in the class once closed
        bool public_member = false;  // …and is public
        bool type = false;           // a type node
        bool jsx_name = false;       // a member expression naming a JSX tag
        bool directives = false;     // the program or a function body: directives may still come
        std::uint32_t body_start = 0;  // a `for`: where its body begins
        zarnu_metrics::Nesting saved;
    };

    zarnu_tree_sitter::Descend enter(TSNode node);
    void leave();
    // The counting rules of one named node.
    void enter_node(TSNode node, const SymbolInfo& info, Action& action);
    // Whether a statement adds nothing of its own: a directive, a namespace's
    // wrapper, a part of a `for` head.
    bool transparent(TSNode node, const SymbolInfo& info);
    bool module_alias(TSNode node, Kind kind) const;
    void open_spaces(TSNode node, const SymbolInfo& info, Action& action);
    void open_function(TSNode node, zarnu_core::SpaceKind kind, std::optional<std::string> name, TSNode params,
                       Action& action);
    void observe_member(TSNode node, Action& action);
    std::uint32_t chain_number(TSNode node);
    void observe_class_member(TSNode node, const SymbolInfo& info);
    void emit_token(TSNode node, const SymbolInfo& info);
    void emit_template(TSNode node);
    void route(std::uint32_t start, std::uint32_t end, TokenClass token, std::string_view key);
    std::optional<std::string> member_name(TSNode node) const;
    bool is_public(TSNode member) const;
    Kind parent_kind() const noexcept;
    Kind kind_of(TSNode node) const noexcept;
    TSNode field(TSNode node, TSFieldId id) const noexcept { return zarnu_node_child_by_field(node, id); }
    zarnu_metrics::State& top();

    std::string_view text_;
    zarnu_tree_sitter::Utf8Source source_;  // the same text, for operand texts
    const zarnu_core::LineIndex& lines_;
    const SymbolTable& table_;
    zarnu_metrics::SpaceStack spaces_;
    // Operator keys come from the symbol table, the word table and literals.
    zarnu_metrics::StaticOperatorKeys operators_;
    // Every token's texts stay where they are for the whole walk, so they
    // are counted in batches.
    zarnu_metrics::TokenQueue tokens_;
    std::vector<Action> actions_;
    // The node just entered, whose children are skipped, is left next
    // without an action of its own; Type: it is a type node.
    enum class Skipped : std::uint8_t { None, Plain, Type };
    Skipped skipped_ = Skipped::None;
    // Type nodes the walk is inside: their tokens count nowhere.
    std::uint32_t type_depth_ = 0;
    // The numbers of long chains (chain_number), and those of the links below
    // the last one numbered, in the order the walk enters them (the next one
    // last).
    zarnu_metrics::HalsteadKeys chains_;
    std::vector<std::pair<const void*, std::uint32_t>> pending_links_;
};

}  // namespace zarnu_typescript::walker
