#pragma once
// Typos the grammar reads as valid C, because it lets a name stand for a
// macro where C needs none: a comma deleted between a name and a string
// literal (`infof(data "x")`, read as a string macro beside the literal),
// and a misspelt qualifier before a type keyword in a parameter list
// (`ocnst long port`, read as a type name that `long` qualifies).
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarnu_c {

// The lines (from 1, ascending, each once) of such typos in a tree without
// errors parsed from `text` (or from a copy of it with the same bytes in
// every token):
// - a name beside a string literal in a concatenation that the file
//   declares as a variable, a parameter or a function, and does not
//   #define: such a name is never a macro;
// - in a parameter's type, a name of lower-case letters and digits before
//   `long`, `short`, `signed` or `unsigned`: no type name can stand there,
//   and a qualifier or storage class macro has a capital or an underscore.
// Files without either shape in their text cost one pass over the bytes.
std::vector<std::uint32_t> hidden_typo_lines(std::string_view text, TSNode root);

}  // namespace zarnu_c
