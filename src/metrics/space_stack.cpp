#include "metrics/space_stack.hpp"

#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::SpaceKind;
using Tag = zarnu_core::SpaceKind::Tag;

bool is_class_like(const SpaceKind& kind) noexcept {
    return kind == Tag::Class || kind == Tag::Interface || kind == Tag::Trait || kind == Tag::Impl;
}

Container member_lane(const SpaceKind& kind) noexcept {
    return kind == Tag::Interface || kind == Tag::Trait ? Container::Interface : Container::Class;
}

SpaceStack::SpaceStack(zarnu_core::SourceSpan span, std::uint32_t first_row, std::uint32_t last_row, Routing routing)
    : keys_(std::make_shared<HalsteadKeys>()), builder_(span), routing_(routing) {
    kinds_.reserve(8);
    if (by_range()) ranges_.share_keys(keys_);
    if (routing_ == Routing::TokensByRange) ranges_.route_tokens_only();
    State root = State::for_opened_space(SpaceKind::unit());
    root.halstead.keys = keys_;
    root.set_line_span(first_row, last_row, true);
    states_.push_back(std::move(root));
    kinds_.push_back(SpaceKind::unit());
}

zarnu_core::SpaceId SpaceStack::open(SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span,
                                     std::uint32_t first_row, std::uint32_t last_row) {
    State state = State::for_opened_space(kind);
    state.set_line_span(first_row, last_row, false);
    return open(std::move(kind), std::move(name), span, std::move(state));
}

zarnu_core::SpaceId SpaceStack::open(SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span,
                                     State state) {
    const zarnu_core::SpaceId id = builder_.open(kind, std::move(name), span);
    if (by_range()) {
        ranges_.record_open(id, span.start_byte, span.end_byte);
        open_ranges_.push_back(ranges_.entries().size() - 1);
    }
    if (kind == Tag::Function) ++open_functions_;
    if (!state.halstead.keys) state.halstead.keys = keys_;
    states_.push_back(std::move(state));
    kinds_.push_back(std::move(kind));
    return id;
}

void SpaceStack::close(WmcRule wmc) {
    if (states_.size() < 2) zarnu_core::invariant_failure("SpaceStack: no space to close");
    if (kinds_.back() == Tag::Function) --open_functions_;
    if (!open_ranges_.empty()) open_ranges_.pop_back();
    close_space(states_, kinds_, builder_, by_range() ? &ranges_ : nullptr, wmc);
}

zarnu_core::MetricSpace SpaceStack::finish() && {
    if (states_.size() != 1) zarnu_core::invariant_failure("SpaceStack: spaces left open at the finish");
    State root = std::move(states_.back());
    states_.pop_back();
    kinds_.pop_back();
    finalize_state(root);
    zarnu_core::MetricSpace tree = builder_.finish();
    const bool lines_routed = by_range() && ranges_.code_lines_routed();
    if (by_range()) finalize_into_tree(std::move(ranges_), tree, root.halstead, root.loc);
    apply_state_to(root, tree.metrics);
    // The children's extremes came from the lines routed after they closed.
    if (lines_routed) fold_line_extremes_of_children(tree);
    return tree;
}

State& SpaceStack::top() {
    if (states_.empty()) zarnu_core::invariant_failure("walker stack empty");
    return states_.back();
}

const SpaceKind& SpaceStack::top_kind() const {
    if (kinds_.empty()) zarnu_core::invariant_failure("kinds underflow");
    return kinds_.back();
}

std::uint32_t SpaceStack::nesting_level() const noexcept {
    return zarnu_core::sat_add(nesting_.structural, zarnu_core::sat_add(nesting_.function_depth, nesting_.closure_depth));
}

void SpaceStack::add_nesting_increment() {
    top().add_cognitive(zarnu_core::sat_add(nesting_level(), 1));
    zarnu_core::sat_inc(nesting_.structural);
}

bool SpaceStack::function_open_outside_top() const noexcept {
    const bool top_is_function = !kinds_.empty() && kinds_.back() == Tag::Function;
    return open_functions_ > (top_is_function ? 1u : 0u);
}

void SpaceStack::enter_function() noexcept {
    nesting_.structural = 0;
    nesting_.closure_depth = 0;
    if (function_open_outside_top()) zarnu_core::sat_inc(nesting_.function_depth);
}

void SpaceStack::enter_closure() noexcept { zarnu_core::sat_inc(nesting_.closure_depth); }

std::optional<std::size_t> SpaceStack::enclosing_class(std::size_t below_top) const noexcept {
    if (below_top >= kinds_.size()) return std::nullopt;
    const std::size_t index = kinds_.size() - 1 - below_top;
    if (!is_class_like(kinds_[index])) return std::nullopt;
    return index;
}

void SpaceStack::observe_attribute(std::size_t owner, Container lane, bool is_public) {
    states_[owner].observe_attribute(lane, is_public);
}

void SpaceStack::observe_method(std::size_t owner, Container lane, bool is_public) {
    states_[owner].observe_method(lane, is_public);
}

}  // namespace zarnu_metrics
