#pragma once
// The percentile of the section-balance score.
#include <cstdint>
#include <vector>

namespace zarnu_markdown::section_balance {

// The p-th percentile of `values` (sorted ascending in place) by linear
// interpolation between the two nearest ranks: with rank = p × (n − 1),
// values[hi] × f + (1 − f) × values[lo]. One value is returned as it is. A p
// outside [0, 1] (or NaN) is taken as the nearer end (NaN as 0). `values`
// must not be empty.
double percentile_u64(std::vector<std::uint64_t>& values, double p);

}  // namespace zarnu_markdown::section_balance
