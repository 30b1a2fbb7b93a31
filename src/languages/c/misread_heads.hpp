#pragma once
// Heads the grammar reads as valid where C has none: an old-style definition
// whose declaration of its parameters lacks its ';' (`char *f(a) int a⏎{`,
// the declaration read as macros after the parameter list, as in `void
// f(void) NORETURN {`), and `else` read as a type name (`else if (b) {` as
// the definition of a function `if`).
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarnu_c {

// The lines (from 1, ascending, each once) of such heads in a tree parsed
// from `text`: a definition whose declarator has, after its parameter list,
// a name that is a type keyword or `register`, or one of the names of a
// parameter list made only of names. Neither can follow a parameter list in
// C. Definitions at file level, in conditional groups and in `extern "C"`
// blocks are looked at; the line is that of the last such name, where the
// ';' is missing.
std::vector<std::uint32_t> old_style_head_lines(std::string_view text, TSNode root);

// The lines (ascending, each once) where a tree parsed from `text` reads
// `else` as a type name: an `else` clause that no if statement comes
// before, which a conditional group hid from the grammar. The tree is
// walked only when the text has a conditional branch that begins with
// `else` (see macro_idioms::may_hold_else_led_branch).
std::vector<std::uint32_t> else_as_type_lines(std::string_view text, TSNode root);

// The lines (ascending, each once) of statements the grammar misreads as
// definitions or declarations inside a body:
// - a definition without a type or without a parameter list (`fi (i) {⏎
//   g(i);⏎}`, read as a function `i` of type `fi`): GNU C's nested
//   functions have both, so such a head is a misspelt statement;
// - a prototype whose type is a macro call (`free(a)⏎free(b);`): two calls,
//   the first without its ';';
// - a declaration of the name its type is named by (`n n = 0;`,
//   `free free(p);`): a name written twice.
std::vector<std::uint32_t> body_typo_lines(std::string_view text, TSNode root);

}  // namespace zarnu_c
