#pragma once
// Builds the tree of metric spaces while a front-end walks its syntax tree.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/space.hpp"
#include "core/span.hpp"

namespace zarnu_metrics {

class MetricTreeBuilder {
public:
    // Starts with the root Unit (id 0, no name) spanning the whole file.
    explicit MetricTreeBuilder(zarnu_core::SourceSpan root_span);

    // Pushes a new innermost space and returns its id (ids follow opening order).
    zarnu_core::SpaceId open(zarnu_core::SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span);
    // Appends the innermost space as the last child of its parent.
    void close();
    // Sets the root's span, for a front-end that learns it after the walk.
    void set_root_span(zarnu_core::SourceSpan span) { stack_.front().span = span; }
    // Returns the root and ends the builder.
    zarnu_core::MetricSpace finish();

    // Number of open spaces, the root included (0 once finished).
    std::size_t depth() const noexcept { return stack_.size(); }
    bool empty() const noexcept { return stack_.empty(); }
    // The innermost open space; the builder must not be empty.
    zarnu_core::MetricSpace& current();
    const zarnu_core::MetricSpace& current() const;

private:
    // A deque for the reason the States are kept in one (metrics/state.hpp).
    std::deque<zarnu_core::MetricSpace> stack_;
    zarnu_core::SpaceId next_id_ = 1;
};

}  // namespace zarnu_metrics
