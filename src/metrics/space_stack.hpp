#pragma once
// The open code spaces of one walk: the tree builder, one State and one kind
// per open space (the root Unit at the bottom), the three nesting counters of
// cognitive complexity, and, for front-ends that learn tokens by byte range
// after their walk, the range tracker. Every front-end opens, closes and
// finishes its spaces here, so the lifecycle of a space exists once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/space.hpp"
#include "core/span.hpp"
#include "metrics/halstead_routing.hpp"
#include "metrics/state.hpp"
#include "metrics/tree_builder.hpp"

namespace zarnu_metrics {

// The counters whose sum is the nesting level of a cognitive increment.
struct Nesting {
    std::uint32_t structural = 0;      // nesting constructs around the point, inside the innermost function
    std::uint32_t function_depth = 0;  // functions around the innermost function
    std::uint32_t closure_depth = 0;   // closures entered since the innermost function began

    friend bool operator==(const Nesting&, const Nesting&) = default;
};

// Class, Interface, Trait and Impl spaces hold attributes and methods.
bool is_class_like(const zarnu_core::SpaceKind& kind) noexcept;
// The member lane of a class-like kind: Interface for an Interface or Trait,
// Class otherwise.
Container member_lane(const zarnu_core::SpaceKind& kind) noexcept;

class SpaceStack {
public:
    // Whether tokens, comments and code lines reach the spaces by byte range
    // after the walk (through `ranges()`), or only through the States; or
    // only the Halstead tokens by range, the lines through the States.
    enum class Routing : std::uint8_t { None, ByRange, TokensByRange };

    // Opens the root Unit over `span` (the whole file) with a State over
    // rows [first_row, last_row), the end row excluded from its SLOC.
    SpaceStack(zarnu_core::SourceSpan span, std::uint32_t first_row, std::uint32_t last_row,
               Routing routing = Routing::None);

    // Opens a space inside the innermost one with a fresh State of `kind`
    // over rows [first_row, last_row], the end row included. Nesting counters
    // are left alone (see enter_function and enter_closure).
    zarnu_core::SpaceId open(zarnu_core::SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span,
                             std::uint32_t first_row, std::uint32_t last_row);
    // The same with a State the caller built.
    zarnu_core::SpaceId open(zarnu_core::SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span,
                             State state);
    // Closes the innermost space (`close_space`): its metrics are written,
    // its State merges into its parent's, a Function adds its cyclomatic
    // value to the WMC of the parents `wmc` names.
    void close(WmcRule wmc = WmcRule::ClassesAndInterfaces);
    // Long Halstead key texts that lie in `source` are kept by where they lie
    // (HalsteadKeys::refer_to); `source` must outlive the walk.
    void refer_keys_to(std::string_view source) noexcept { keys_->refer_to(source); }
    // The root Unit's span, where it is known only after the walk.
    void set_root_span(zarnu_core::SourceSpan span) { builder_.set_root_span(span); }
    // Finalizes and writes the root and returns the finished tree. With range
    // routing the routed facts are overlaid first. Every other space must be
    // closed.
    zarnu_core::MetricSpace finish() &&;

    // Open spaces, the root included.
    std::size_t depth() const noexcept { return states_.size(); }
    // The innermost State and kind.
    State& top();
    const zarnu_core::SpaceKind& top_kind() const;
    // By position from the root (0) outwards.
    State& state(std::size_t index) { return states_[index]; }
    const zarnu_core::SpaceKind& kind(std::size_t index) const { return kinds_[index]; }
    State& root() { return states_.front(); }
    SpaceRangeTracker& ranges() noexcept { return ranges_; }
    // With range routing: the entry in `ranges()` of the innermost open space,
    // none while only the root is open.
    std::optional<std::size_t> open_range() const noexcept {
        return open_ranges_.empty() ? std::nullopt : std::optional<std::size_t>(open_ranges_.back());
    }

    // Nesting. Callers save `nesting()` where a construct or a space begins
    // and `restore` it where it ends.
    const Nesting& nesting() const noexcept { return nesting_; }
    void restore(const Nesting& saved) noexcept { nesting_ = saved; }
    // structural + function depth + closure depth, saturating.
    std::uint32_t nesting_level() const noexcept;
    // A nesting construct: adds 1 + the nesting level to the innermost
    // State's cognitive value, then one more structural level.
    void add_nesting_increment();
    // Entering a function: structural nesting and closure depth start again
    // from 0, and the function depth grows by 1 when a Function other than
    // the innermost space is open.
    void enter_function() noexcept;
    // Entering a closure: one more closure level.
    void enter_closure() noexcept;
    // Whether a Function other than the innermost space is open.
    bool function_open_outside_top() const noexcept;

    // Class members. The position of the space `below_top` levels under the
    // innermost one, when that space is class-like (a member whose own space
    // is already open asks for 1).
    std::optional<std::size_t> enclosing_class(std::size_t below_top = 0) const noexcept;
    // One attribute or method of the class-like space at `owner`.
    void observe_attribute(std::size_t owner, Container lane, bool is_public);
    void observe_method(std::size_t owner, Container lane, bool is_public);

private:
    std::shared_ptr<HalsteadKeys> keys_;
    MetricTreeBuilder builder_;
    StateStack states_;
    std::vector<zarnu_core::SpaceKind> kinds_;
    SpaceRangeTracker ranges_;
    std::vector<std::size_t> open_ranges_;  // entries of the open spaces, root excluded
    Nesting nesting_;
    std::uint32_t open_functions_ = 0;
    Routing routing_;
    bool by_range() const noexcept { return routing_ != Routing::None; }
};

}  // namespace zarnu_metrics
