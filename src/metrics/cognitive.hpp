#pragma once
// Cognitive complexity of one space and the boolean-operator sequence that
// decides when an operator starts a new run.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/compact_string.hpp"

namespace zarnu_metrics {

struct BoolSequence {
    // The operator last seen in the current expression; absent: no run open.
    std::optional<zarnu_core::CompactString> last;

    // A negation breaks the run: it becomes the remembered operator.
    void not_operator(std::string_view op) { last = zarnu_core::CompactString(op); }
    // The expression ends.
    void reset() noexcept { last.reset(); }
};

struct CognitiveStats {
    BoolSequence bool_sequence;
    double average = 0.0;
    std::uint32_t own = 0;
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    std::uint32_t sum = 0;
    bool min_max_set = false;

    // A boolean operator counts 1 unless it continues a run of the same operator.
    void observe_boolean(std::string_view op);
};

}  // namespace zarnu_metrics
