#pragma once

#include <string>
#include <vector>

#include "core/diagnostic.hpp"
#include "tree/ParseTree.h"

namespace zarnu_antlr::diagnostics {

// At most this many diagnostics end up in the list, counting those already
// there.
inline constexpr std::size_t kMaxDiagnostics = 16;

// Appends one error diagnostic with `code` per error node of `tree`, in
// pre-order, until `out` holds kMaxDiagnostics entries. The position is only
// in the message: "ANTLR error node at line N".
void collect_into(antlr4::tree::ParseTree* tree, const std::string& code,
                  std::vector<zarnu_core::ParseDiagnostic>& out);

}  // namespace zarnu_antlr::diagnostics
