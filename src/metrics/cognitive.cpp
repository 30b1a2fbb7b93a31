#include "metrics/cognitive.hpp"

#include "core/saturate.hpp"

namespace zarnu_metrics {

void CognitiveStats::observe_boolean(std::string_view op) {
    std::optional<zarnu_core::CompactString>& last = bool_sequence.last;
    if (last && last->view() == op) return;
    zarnu_core::sat_inc(own);
    last = zarnu_core::CompactString(op);
}

}  // namespace zarnu_metrics
