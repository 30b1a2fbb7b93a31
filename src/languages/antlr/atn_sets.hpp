#pragma once
// The order of the intervals within each set of a serialized ATN.
//
// The runtime builds a set by adding its intervals one by one, and each
// addition looks for its place from the front of the list built so far.
// The generator lists them in ascending order, so every interval walks the
// whole list: the Unicode letter classes of a lexer, hundreds of intervals
// each, cost tens of millions of instructions at every start. Listed in
// descending order, each interval goes in at the front. The sets read are
// the same either way: a set is kept sorted and merged whatever the order
// of its additions.
#include <cstdint>
#include <vector>

namespace zarnu_antlr {

enum class IntervalOrder { kAscending, kDescending };

// Puts the intervals of every set of `serialized` in `order` by their first
// value, in place. `serialized` is an ATN as the generated code holds it:
// serialization format 3 with 32-bit sets, every value after the first
// raised by 2. False, with `serialized` unchanged, for anything else or for
// data that ends early.
bool order_set_intervals(std::vector<std::uint16_t>& serialized, IntervalOrder order);

}  // namespace zarnu_antlr
