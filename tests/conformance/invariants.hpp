#pragma once
// Rules that every space tree must obey, whichever front-end built it: the
// aggregate keys agree with the children and with each space's own values,
// minima do not exceed maxima, averages divide by the right count, children
// lie inside their parent in source order, and ids number the spaces in
// pre-order.
#include <cstddef>
#include <string>
#include <vector>

#include "core/space.hpp"

namespace zarnu_conformance {

struct InvariantOptions {
    // The front-end routes comments and code lines to spaces after its walk
    // and rewrites their line keys then, so below the root the LOC averages
    // (and a leaf's LOC minima and maxima) keep the values of the close.
    bool lines_routed_after_walk = false;
};

// One line per broken rule, at most `limit` of them; empty when the tree
// obeys every rule.
std::vector<std::string> invariant_violations(const zarnu_core::MetricSpace& root, InvariantOptions options = {},
                                              std::size_t limit = 20);

}  // namespace zarnu_conformance
