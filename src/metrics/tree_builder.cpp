#include "metrics/tree_builder.hpp"

#include <fmt/format.h>

#include <utility>

#include "core/invariant.hpp"

namespace zarnu_metrics {

using zarnu_core::invariant_failure;
using zarnu_core::MetricSpace;

MetricTreeBuilder::MetricTreeBuilder(zarnu_core::SourceSpan root_span) {
    stack_.emplace_back(0, zarnu_core::SpaceKind::unit(), std::nullopt, root_span);
}

zarnu_core::SpaceId MetricTreeBuilder::open(zarnu_core::SpaceKind kind, std::optional<std::string> name,
                                            zarnu_core::SourceSpan span) {
    const zarnu_core::SpaceId id = next_id_++;
    stack_.emplace_back(id, std::move(kind), std::move(name), span);
    return id;
}

void MetricTreeBuilder::close() {
    if (stack_.empty()) invariant_failure("MetricTreeBuilder: no space to close");
    if (stack_.size() == 1) invariant_failure("MetricTreeBuilder: cannot close the root unit");
    MetricSpace done = std::move(stack_.back());
    stack_.pop_back();
    stack_.back().spaces.push_back(std::move(done));
}

MetricSpace MetricTreeBuilder::finish() {
    if (stack_.size() != 1) {
        invariant_failure(
            fmt::format("MetricTreeBuilder: unbalanced open/close calls (stack depth = {})", stack_.size()));
    }
    MetricSpace root = std::move(stack_.back());
    stack_.clear();
    return root;
}

MetricSpace& MetricTreeBuilder::current() {
    if (stack_.empty()) invariant_failure("MetricTreeBuilder: stack is empty");
    return stack_.back();
}

const MetricSpace& MetricTreeBuilder::current() const {
    if (stack_.empty()) invariant_failure("MetricTreeBuilder: stack is empty");
    return stack_.back();
}

}  // namespace zarnu_metrics
