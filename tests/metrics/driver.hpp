#pragma once
// Drives the metric state machine the way a front-end does: parallel stacks
// of States, kinds and builder spaces, plus a range tracker.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/space.hpp"
#include "metrics/halstead_routing.hpp"
#include "metrics/state.hpp"
#include "metrics/tree_builder.hpp"

namespace zarnu_metrics::testing {

using zarnu_core::MetricSet;
using zarnu_core::MetricSpace;
using zarnu_core::MetricValue;
using zarnu_core::SourceSpan;
using zarnu_core::SpaceId;
using zarnu_core::SpaceKind;
using Tag = zarnu_core::SpaceKind::Tag;

class Driver {
public:
    // A root Unit spanning lines [1, lines] (inclusive end) and bytes [0, 1000].
    explicit Driver(std::uint32_t lines = 10) : builder(SourceSpan{0, 1000, 1, lines}) {
        states.push_back(State::for_opened_space(SpaceKind::unit()));
        states.back().set_line_span(1, lines, false);
    }

    // The State of the innermost open space.
    State& top() { return states.back(); }

    // Opens a space over lines [first, last] and registers bytes [start, end].
    SpaceId open(SpaceKind kind, std::uint32_t first, std::uint32_t last, std::uint32_t start_byte = 0,
                 std::uint32_t end_byte = 0, std::optional<std::string> name = std::nullopt) {
        const SpaceId id = builder.open(kind, std::move(name), SourceSpan{start_byte, end_byte, first, last});
        states.push_back(State::for_opened_space(kind));
        states.back().set_line_span(first, last, false);
        kinds.push_back(std::move(kind));
        if (use_tracker) tracker.record_open(id, start_byte, end_byte);
        return id;
    }

    void close(WmcRule wmc = WmcRule::ClassesAndInterfaces) { close_space(states, kinds, builder, &tracker, wmc); }

    // Finalizes and writes the root, then returns the tree.
    MetricSpace finish() {
        State& root = states.front();
        finalize_state(root);
        MetricSpace tree = builder.finish();
        apply_state_to(root, tree.metrics);
        return tree;
    }

    // The road of token-pass front-ends: the tracker overlays the tree, then
    // the root keys come from the root State.
    MetricSpace finish_with_tracker() {
        State& root = states.front();
        finalize_state(root);
        MetricSpace tree = builder.finish();
        const bool lines_routed = tracker.code_lines_routed();
        finalize_into_tree(std::move(tracker), tree, root.halstead, root.loc);
        apply_state_to(root, tree.metrics);
        if (lines_routed) fold_line_extremes_of_children(tree);
        return tree;
    }

    bool use_tracker = false;
    StateStack states;
    std::vector<SpaceKind> kinds;
    MetricTreeBuilder builder;
    SpaceRangeTracker tracker;
};

inline MetricValue I(std::int64_t v) { return MetricValue::integer(v); }
inline MetricValue F(double v) { return MetricValue::floating(v); }

// Operator and operand keys as the C front-end forms them.
inline HalsteadOperand op(const char* text) { return HalsteadOperand{text}; }
inline HalsteadOperand operand(const char* text) { return HalsteadOperand{"Operand", text}; }

}  // namespace zarnu_metrics::testing

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace zarnu_core {
inline void PrintTo(const MetricValue& v, std::ostream* os) {
    if (v.is_int()) {
        *os << "Int(" << v.as_int() << ")";
    } else {
        *os << "Float(" << v.as_float() << ")";
    }
}
}  // namespace zarnu_core

namespace zarnu_metrics::testing {

using Expected = std::initializer_list<std::pair<const char*, MetricValue>>;

// Each listed key holds exactly the listed value (same nature, same bits).
inline void expect_metrics(const MetricSet& metrics, Expected expected) {
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        const auto actual = metrics.get(key);
        if (!actual) {
            ADD_FAILURE() << "missing key " << key;
            continue;
        }
        EXPECT_EQ(*actual, value);
    }
}

}  // namespace zarnu_metrics::testing
