#include "languages/antlr/parse_budget.hpp"

#include <algorithm>

#include "core/memory_budget.hpp"

namespace zarnu_antlr {

std::string rule_depth_reason(std::size_t max_rule_depth) {
    return "rules nest deeper than " + std::to_string(max_rule_depth);
}

MemoryWatch::MemoryWatch(std::size_t limit, std::int64_t already) noexcept
    : limit_(static_cast<std::int64_t>(std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max()))),
      already_(already) {
    if (const auto held = zarnu_core::memory::thread_holdings()) start_ = *held;
}

std::int64_t MemoryWatch::used() const noexcept {
    const auto held = zarnu_core::memory::thread_holdings();
    return already_ + (held ? *held - start_ : 0);
}

}  // namespace zarnu_antlr
