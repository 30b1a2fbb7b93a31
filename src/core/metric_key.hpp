#pragma once
#include "core/compact_string.hpp"

namespace zarnu_core {

// Short immutable name of one metric ("cyclomatic", "loc.sloc"); byte order.
using MetricKey = CompactString;

}  // namespace zarnu_core
