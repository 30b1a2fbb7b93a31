#pragma once
// JSON forms of the core analysis types: spans, metric sets and spaces.
#include "core/analysis_values.hpp"
#include "core/json.hpp"
#include "core/space.hpp"
#include "core/span.hpp"

namespace zarnu_core {

// {"start_byte", "end_byte", "start_line", "end_line"}, unsigned integers.
json::Value serialize(const SourceSpan& span);

// Adds the member "span" holding the span's object.
void add_span_member(json::Object& object, const SourceSpan& span);

// One member per metric in key order: integers stay integers, finite floats
// are floats, non-finite floats are null.
json::Value metric_set_to_value(const MetricSet& metrics);

// {"id", "kind", "name", "span", "metrics", "spaces"} for the space and its
// whole subtree; built with an explicit work list, so depth is not bounded by
// the call stack.
json::Value serialize(const MetricSpace& space);

// The same forms written straight as text, without a value tree: for
// reports too large to build one first.
void write(const SourceSpan& span, json::Writer& out);
void write(const MetricSet& metrics, json::Writer& out);
void write(const MetricSpace& space, json::Writer& out);

}  // namespace zarnu_core
