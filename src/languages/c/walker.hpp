#pragma once
// The C hook set of the tree walker: every function_definition opens a
// Function space; the rule table says what every other node counts as.
#include <tree_sitter/api.h>

#include "languages/tree_sitter/hook_walker.hpp"

namespace zarnu_c::walker {

namespace hw = zarnu_tree_sitter::hook_walker;

// The process-wide C hook set (its rule table is built once).
const hw::WalkerHooks& hooks();

}  // namespace zarnu_c::walker
