#include "languages/markdown/section_balance.hpp"

#include <algorithm>
#include <cmath>

#include "languages/markdown/grounding.hpp"

namespace zarnu_markdown::section_balance {

double percentile_u64(std::vector<std::uint64_t>& values, double p) {
    if (values.size() == 1) return static_cast<double>(values[0]);
    std::sort(values.begin(), values.end());
    const grounding::PercentileRank r = grounding::percentile_rank(values.size(), p);
    const auto lo = static_cast<double>(values[r.lo]);
    if (r.lo == r.hi) return lo;
    const auto hi = static_cast<double>(values[r.hi]);
    return hi * r.f + (1.0 - r.f) * lo;
}

}  // namespace zarnu_markdown::section_balance
