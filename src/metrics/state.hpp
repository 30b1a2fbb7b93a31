#pragma once
// The metric state of one open code space, the events a front-end reports
// into it, and the operations that close a space and publish its metrics.
#include <cstdint>
#include <deque>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/space.hpp"
#include "metrics/cognitive.hpp"
#include "metrics/halstead_builder.hpp"
#include "metrics/halstead_routing.hpp"
#include "metrics/loc.hpp"
#include "metrics/tree_builder.hpp"

namespace zarnu_metrics {

// Where an attribute or method is declared.
enum class Container : std::uint8_t { Class, Interface };

// "Own" fields describe the space itself; "sum", "min", "max", "total" and
// average fields describe its subtree and are kept by finalize_state and
// merge_child_into_parent. Counters saturate at 2^32 - 1.
struct State {
    LocStats loc;
    std::uint32_t function_cyclomatic = 0;
    std::uint32_t wmc_classes = 0;
    std::uint32_t wmc_interfaces = 0;
    bool wmc_applicable = false;
    double nexit_average = 0.0;
    std::uint32_t exits = 0;
    std::uint32_t nexit_min = 0, nexit_max = 0, nexit_sum = 0;
    bool nexit_min_max_set = false;
    std::uint32_t is_function = 0;
    std::uint32_t is_closure = 0;
    std::uint32_t nom_functions = 0, nom_closures = 0;
    std::uint32_t nom_functions_min = 0, nom_functions_max = 0;
    std::uint32_t nom_closures_min = 0, nom_closures_max = 0;
    std::uint32_t nom_space_count = 0;
    bool nom_min_max_set = false;
    std::uint32_t assignments = 0, branches = 0, conditions = 0;
    std::uint32_t assignments_sum = 0, branches_sum = 0, conditions_sum = 0;
    std::uint32_t assignments_min = 0, assignments_max = 0;
    std::uint32_t branches_min = 0, branches_max = 0;
    std::uint32_t conditions_min = 0, conditions_max = 0;
    std::uint32_t abc_space_count = 0;
    bool abc_min_max_set = false;
    double nargs_functions_average = 0.0, nargs_closures_average = 0.0;
    std::uint32_t function_arguments = 0, closure_arguments = 0;
    std::uint32_t nargs_functions_total = 0, nargs_closures_total = 0;
    std::uint32_t nargs_functions_min = 0, nargs_functions_max = 0;
    std::uint32_t nargs_closures_min = 0, nargs_closures_max = 0;
    bool has_function_arguments = false, has_closure_arguments = false;
    bool nargs_functions_min_max_set = false, nargs_closures_min_max_set = false;
    CognitiveStats cognitive;
    HalsteadBuilder halstead;
    double cyclomatic_average = 0.0;
    std::uint32_t decisions = 0;
    std::uint32_t cyclomatic_min = 0;  // 0: nothing recorded yet
    std::uint32_t cyclomatic_max = 0, cyclomatic_sum = 0, cyclomatic_space_count = 0;
    std::uint32_t class_public_attributes = 0, interface_public_attributes = 0;
    std::uint32_t class_attributes = 0, interface_attributes = 0;
    std::uint32_t npa_classes = 0, npa_interfaces = 0, npa_class_attributes = 0, npa_interface_attributes = 0;
    bool npa_applicable = false;
    std::uint32_t class_public_methods = 0, interface_public_methods = 0;
    std::uint32_t class_methods = 0, interface_methods = 0;
    std::uint32_t npm_classes = 0, npm_interfaces = 0, npm_class_methods = 0, npm_interface_methods = 0;
    bool npm_applicable = false;

    // A fresh State for a space of `kind` that is being opened.
    static State for_opened_space(const zarnu_core::SpaceKind& kind);

    // Events.
    // end_exclusive: SLOC is end - start instead of end - start + 1.
    void set_line_span(std::uint32_t start_line, std::uint32_t end_line, bool end_exclusive);
    void observe_decision(std::uint32_t count = 1);
    void add_cognitive(std::uint32_t amount);
    void observe_logical_line(std::uint32_t count = 1);
    void observe_assignment(std::uint32_t count = 1);
    void observe_branch(std::uint32_t count = 1);
    void observe_condition(std::uint32_t count = 1);
    void observe_exit(std::uint32_t count = 1);
    void set_function_arguments(std::uint32_t n);
    void set_closure_arguments(std::uint32_t n);
    void observe_attribute(Container container, bool is_public);
    void observe_method(Container container, bool is_public);
    void mark_attributes_applicable();
};

// Folds the space's own values into its subtree accumulators.
void finalize_state(State& state);

// Folds a finalized child into the enclosing State.
void merge_child_into_parent(State& parent, const State& child);
// The same, free to take the child's line and Halstead storage.
void merge_child_into_parent(State& parent, State&& child);

// Which parents a closing Function adds its cyclomatic value to as WMC:
// Class and Impl parents to the class counter and Interface and Trait
// parents to the interface counter; or Class, Impl and Enum parents to the
// class counter only; or none.
enum class WmcRule : std::uint8_t { ClassesAndInterfaces, ClassesAndEnums, None };

// The States of the open spaces, outermost first. A deque, not a vector:
// code nested hundreds of thousands deep holds as many States, which a
// vector would copy to new memory at every doubling and hold twice over while
// it does.
using StateStack = std::deque<State>;

// Closes the innermost space: finalizes its State, hands its lines to the
// tracker, writes its metric set, merges it into the parent State (with WMC
// attribution by `wmc`) and closes the builder's innermost space. `states`,
// `kinds` and the builder's open spaces run in step. Without a tracker the
// lines go nowhere else.
void close_space(StateStack& states, std::vector<zarnu_core::SpaceKind>& kinds, MetricTreeBuilder& builder,
                 SpaceRangeTracker* tracker, WmcRule wmc = WmcRule::ClassesAndInterfaces);
inline void close_space(StateStack& states, std::vector<zarnu_core::SpaceKind>& kinds,
                        MetricTreeBuilder& builder, SpaceRangeTracker& tracker) {
    close_space(states, kinds, builder, &tracker);
}

// Writes every metric key of a finalized State; present keys are replaced.
void apply_state_to(const State& state, zarnu_core::MetricSet& metrics);

// Writes the "halstead." keys from the distinct and total counts.
void publish_halstead(std::uint64_t n1, std::uint64_t total_operators, std::uint64_t n2, std::uint64_t total_operands,
                      zarnu_core::MetricSet& metrics);

// Writes the three "mi." keys (all 0 without a span, with SLOC 0 or with a
// volume that is not positive).
void publish_maintainability_index(double volume, std::uint32_t cyclomatic_sum, const LocStats& loc,
                                   zarnu_core::MetricSet& metrics);
// The same from the span flag, SLOC and CLOC that it reads of the LocStats.
void publish_maintainability_index(double volume, std::uint32_t cyclomatic_sum, bool span_known, std::uint32_t sloc,
                                   std::uint32_t cloc, zarnu_core::MetricSet& metrics);

// N * log2(n), 0 when n is 0.
double halstead_volume(std::uint64_t n1, std::uint64_t total_operators, std::uint64_t n2,
                       std::uint64_t total_operands) noexcept;

}  // namespace zarnu_metrics
