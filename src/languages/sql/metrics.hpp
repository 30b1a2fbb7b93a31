#pragma once
// The "sql." metric family of a file's root space: 143 keys, the same set
// on every path (parsed, empty, failed), with six composite scores.
#include "core/analysis_values.hpp"
#include "languages/sql/dialect.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/lines.hpp"

namespace zarnu_sql::metrics {

void publish(const SqlFileFacts& facts, const SqlLineSummary& lines, const SqlDialectChoice& choice,
             zarnu_core::MetricSet& out);

}  // namespace zarnu_sql::metrics
