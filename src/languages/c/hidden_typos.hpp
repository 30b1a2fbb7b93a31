#pragma once
// Typos the grammar reads as valid C, because it lets a name stand for a
// macro or a type where C needs none: a comma deleted between a name and a
// string literal (`infof(data "x")`, read as a string macro beside the
// literal), and a misspelt keyword or a repeated name in a parameter list
// (`ocnst long port`, `itn n`, read as type names).
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarnu_c {

// The lines (from 1, ascending, each once) of such typos in a tree without
// errors parsed from `text` (or from a copy of it with the same bytes in
// every token):
// - a name beside a string literal in a concatenation that the file
//   declares as a variable, a parameter or a function, or assigns to, and
//   does not #define (the standard streams, `errno` and `NULL` count as
//   declared): such a name is never a string macro; nor is one beside a
//   string once in the file that the file compares or computes with, or,
//   not spelt as a macro, passes elsewhere as a whole list item;
// - a call one argument short of the file's own prototype of its callee,
//   an argument concatenating a name (`f(s, ERR "x")`);
// - a declaration in a body whose type is a call the file makes elsewhere
//   as a statement (`put(j)⏎ j = next();`: the call's ';' is missing);
// - a statement keyword read as a declarator, after a call taken for a
//   macro's type (`f(a)⏎break;`);
// - a concatenation whose member is read (`"x" server.host`), or called
//   by a name the file declares so (`"x" describe(e)`);
// - in a parameter's type, a keyword with two neighbouring letters swapped
//   (`itn argc`, `const hcar *s`; beside a sign or size keyword anywhere:
//   `unsigned itn f(`), or a name not spelt as a macro beside `long`,
//   `short`, `signed` or `unsigned` (`ocnst long p`, `long ms ms`,
//   `unsigned maxValue unsigned log`), unless the file #defines it or
//   declares it with typedef: no type name can stand beside those
//   keywords, and a qualifier macro is spelt as one (`FAR`, `__far`);
// - a declaration at file level whose type is the name it declares
//   (`T T;`, `T T(void)`): no scope holds a type and another thing of one
//   name.
// Files without any of these shapes in their text cost one pass over the
// bytes.
std::vector<std::uint32_t> hidden_typo_lines(std::string_view text, TSNode root);

}  // namespace zarnu_c
