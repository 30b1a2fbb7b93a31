#pragma once
// The Go hook set of the tree walker: function and method declarations open
// Function spaces, function literals Closure spaces; the rule table says what
// every other node counts as.
#include <tree_sitter/api.h>

#include <cstdint>

#include "languages/tree_sitter/hook_walker.hpp"

namespace zarnu_go::walker {

namespace hw = zarnu_tree_sitter::hook_walker;

// The process-wide Go hook set (its rule table is built once).
const hw::WalkerHooks& hooks();

// Arguments of a function, method or function literal: the names in its
// "parameters" list (a parameter given by its type alone counts 1); receiver,
// results and type parameters never count.
std::uint32_t count_go_args(TSNode node);
// Names declared by a const_spec or var_spec (those before "="), at least 1.
std::uint32_t go_spec_name_count(TSNode node);
// Targets on the "left" of an assignment-like node; 1 without a "left".
std::uint32_t go_assignment_target_count(TSNode node);

}  // namespace zarnu_go::walker
