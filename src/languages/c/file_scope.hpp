#pragma once
// The node kinds of the C grammar whose children stand at file scope: the
// translation unit, conditional groups, and `extern "C" { … }` blocks.
#include "languages/tree_sitter/symbol_table.hpp"

namespace zarnu_c {

const zarnu_tree_sitter::SymbolSet& file_scope_holders();

}  // namespace zarnu_c
