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
#include "metrics/state.hpp"

namespace zarnu_conformance {

struct InvariantOptions {
    // The front-end routes comments and code lines to spaces after its walk
    // and rewrites their line keys then, so below the root the CLOC and blank
    // averages (and a leaf's CLOC and blank minima and maxima) leave out the
    // routed comments. Those of SLOC, PLOC and LLOC follow the lines measured
    // all the same.
    bool lines_routed_after_walk = false;
    // The parents whose WMC a closing function adds to, as the front-end
    // closes its spaces; with ClassesAndEnums an Enum space holds members
    // like a class.
    zarnu_metrics::WmcRule wmc = zarnu_metrics::WmcRule::ClassesAndInterfaces;
    // Methods of anonymous classes open in the space around the class yet
    // add no WMC there, so a space's WMC may fall short of its functions'.
    bool uncounted_methods = false;
    // Closures open Function spaces whose own NOM counts a closure, so a
    // Function space is a closure when its own "nom.closures" is 1.
    bool closures_in_function_spaces = false;
};

// One line per broken rule, at most `limit` of them; empty when the tree
// obeys every rule.
std::vector<std::string> invariant_violations(const zarnu_core::MetricSpace& root, InvariantOptions options = {},
                                              std::size_t limit = 20);

// The rules for a document's root (Markdown): no child spaces; every
// "markdown." key of the report's group tables, counts as integers and the
// rest as floats, nothing else; values finite and not negative; the line
// classes add up and the ratios divide by the document's lines; the Halstead
// totals add up; the parts never exceed their wholes; the scores stay in
// their ranges.
std::vector<std::string> document_invariant_violations(const zarnu_core::MetricSpace& root);

// The rules for a SQL file's tree: only "sql." keys on the root, among them
// exactly one "sql.dialect.is_" key of value 1; below it one childless
// "sql.statement" space per statement, numbered from 1 in source order,
// inside the root's span, named by a statement kind and carrying only
// "sql.statement.lines", its line count (at least 1).
std::vector<std::string> sql_invariant_violations(const zarnu_core::MetricSpace& root);

}  // namespace zarnu_conformance
