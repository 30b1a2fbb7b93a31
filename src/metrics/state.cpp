#include "metrics/state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::invariant_failure;
using zarnu_core::MetricSet;
using zarnu_core::sat_add;
using zarnu_core::sat_inc;
using zarnu_core::SpaceKind;
using Tag = zarnu_core::SpaceKind::Tag;

namespace {

// Folds a value range into a family's minimum and maximum; `set` says
// whether they already hold values. The caller then raises the family flag.
void fold(bool set, std::uint32_t& min, std::uint32_t& max, std::uint32_t low, std::uint32_t high) {
    min = set ? std::min(min, low) : low;
    max = set ? std::max(max, high) : high;
}

double ratio_or_zero(double numerator, std::uint32_t divisor) {
    return divisor == 0 ? 0.0 : numerator / static_cast<double>(divisor);
}

double ratio_or_nan(std::uint32_t numerator, std::uint32_t divisor) {
    return divisor == 0 ? std::numeric_limits<double>::quiet_NaN()
                        : static_cast<double>(numerator) / static_cast<double>(divisor);
}

std::int64_t as_int(std::uint64_t v) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::int64_t>::max()));
}

// The per-function averages, from the subtree sums and the function and
// closure counts.
void update_averages(State& s) {
    const std::uint32_t k = sat_add(s.nom_functions, s.nom_closures);
    s.nexit_average = ratio_or_zero(s.nexit_sum, k);
    s.nargs_functions_average =
        static_cast<double>(s.nargs_functions_total) / std::max<std::uint32_t>(s.nom_functions, 1);
    s.nargs_closures_average =
        static_cast<double>(s.nargs_closures_total) / std::max<std::uint32_t>(s.nom_closures, 1);
    s.cognitive.average = ratio_or_zero(s.cognitive.sum, k);
}

void merge_cyclomatic(State& parent, const State& child) {
    sat_inc(parent.cyclomatic_sum, child.cyclomatic_sum);
    sat_inc(parent.cyclomatic_space_count, child.cyclomatic_space_count);
    if (parent.cyclomatic_min == 0) {
        parent.cyclomatic_min = child.cyclomatic_min;
    } else if (child.cyclomatic_min != 0) {
        parent.cyclomatic_min = std::min(parent.cyclomatic_min, child.cyclomatic_min);
    }
    parent.cyclomatic_max = std::max(parent.cyclomatic_max, child.cyclomatic_max);
    parent.cyclomatic_average = ratio_or_zero(parent.cyclomatic_sum, parent.cyclomatic_space_count);
}

// The line counters and extremes; the line sets merge apart.
void merge_line_counts(LocStats& pl, const LocStats& cl) {
    sat_inc(pl.lloc, cl.lloc);
    sat_inc(pl.comment_only_lines, cl.comment_only_lines);
    sat_inc(pl.mixed_lines, cl.mixed_lines);
    sat_inc(pl.space_count, cl.space_count);
    if (cl.min_max_set) {
        fold(pl.min_max_set, pl.sloc_min, pl.sloc_max, cl.sloc_min, cl.sloc_max);
        fold(pl.min_max_set, pl.ploc_min, pl.ploc_max, cl.ploc_min, cl.ploc_max);
        fold(pl.min_max_set, pl.lloc_min, pl.lloc_max, cl.lloc_min, cl.lloc_max);
        fold(pl.min_max_set, pl.cloc_min, pl.cloc_max, cl.cloc_min, cl.cloc_max);
        fold(pl.min_max_set, pl.blank_min, pl.blank_max, cl.blank_min, cl.blank_max);
        pl.min_max_set = true;
    }
}

void merge_nom(State& parent, const State& child) {
    sat_inc(parent.nom_functions, child.nom_functions);
    sat_inc(parent.nom_closures, child.nom_closures);
    sat_inc(parent.nom_space_count, child.nom_space_count);
    if (child.nom_min_max_set) {
        fold(parent.nom_min_max_set, parent.nom_functions_min, parent.nom_functions_max, child.nom_functions_min,
             child.nom_functions_max);
        fold(parent.nom_min_max_set, parent.nom_closures_min, parent.nom_closures_max, child.nom_closures_min,
             child.nom_closures_max);
        parent.nom_min_max_set = true;
    }
}

void merge_nargs(State& parent, const State& child) {
    sat_inc(parent.nargs_functions_total, child.nargs_functions_total);
    sat_inc(parent.nargs_closures_total, child.nargs_closures_total);
    if (child.has_function_arguments || child.nargs_functions_min_max_set) {
        fold(parent.nargs_functions_min_max_set, parent.nargs_functions_min, parent.nargs_functions_max,
             child.nargs_functions_min, child.nargs_functions_max);
        parent.nargs_functions_min_max_set = true;
    }
    if (child.has_closure_arguments || child.nargs_closures_min_max_set) {
        fold(parent.nargs_closures_min_max_set, parent.nargs_closures_min, parent.nargs_closures_max,
             child.nargs_closures_min, child.nargs_closures_max);
        parent.nargs_closures_min_max_set = true;
    }
}

// A family of one value: the child's sum adds up, its extremes fold in when
// it has them.
void merge_sum_and_extremes(std::uint32_t& sum, std::uint32_t& min, std::uint32_t& max, bool& set,
                            std::uint32_t child_sum, std::uint32_t child_min, std::uint32_t child_max,
                            bool child_set) {
    sat_inc(sum, child_sum);
    if (child_set) {
        fold(set, min, max, child_min, child_max);
        set = true;
    }
}

void merge_nexit(State& parent, const State& child) {
    merge_sum_and_extremes(parent.nexit_sum, parent.nexit_min, parent.nexit_max, parent.nexit_min_max_set,
                           child.nexit_sum, child.nexit_min, child.nexit_max, child.nexit_min_max_set);
}

void merge_abc(State& parent, const State& child) {
    sat_inc(parent.assignments_sum, child.assignments_sum);
    sat_inc(parent.branches_sum, child.branches_sum);
    sat_inc(parent.conditions_sum, child.conditions_sum);
    sat_inc(parent.abc_space_count, child.abc_space_count);
    if (child.abc_min_max_set) {
        const bool set = parent.abc_min_max_set;
        fold(set, parent.assignments_min, parent.assignments_max, child.assignments_min, child.assignments_max);
        fold(set, parent.branches_min, parent.branches_max, child.branches_min, child.branches_max);
        fold(set, parent.conditions_min, parent.conditions_max, child.conditions_min, child.conditions_max);
        parent.abc_min_max_set = true;
    }
}

// NPA, NPM and WMC.
void merge_class_members(State& parent, const State& child) {
    sat_inc(parent.npa_classes, child.npa_classes);
    sat_inc(parent.npa_interfaces, child.npa_interfaces);
    sat_inc(parent.npa_class_attributes, child.npa_class_attributes);
    sat_inc(parent.npa_interface_attributes, child.npa_interface_attributes);
    parent.npa_applicable = parent.npa_applicable || child.npa_applicable;
    sat_inc(parent.npm_classes, child.npm_classes);
    sat_inc(parent.npm_interfaces, child.npm_interfaces);
    sat_inc(parent.npm_class_methods, child.npm_class_methods);
    sat_inc(parent.npm_interface_methods, child.npm_interface_methods);
    parent.npm_applicable = parent.npm_applicable || child.npm_applicable;
    sat_inc(parent.wmc_classes, child.wmc_classes);
    sat_inc(parent.wmc_interfaces, child.wmc_interfaces);
    parent.wmc_applicable = parent.wmc_applicable || child.wmc_applicable;
}

void merge_cognitive(CognitiveStats& parent, const CognitiveStats& child) {
    merge_sum_and_extremes(parent.sum, parent.min, parent.max, parent.min_max_set, child.sum, child.min, child.max,
                           child.min_max_set);
}

// Everything of the merge but the line and Halstead sets.
void merge_counters(State& parent, const State& child) {
    merge_cyclomatic(parent, child);
    merge_line_counts(parent.loc, child.loc);
    merge_nom(parent, child);
    merge_nargs(parent, child);
    merge_nexit(parent, child);
    merge_abc(parent, child);
    merge_class_members(parent, child);
    merge_cognitive(parent.cognitive, child.cognitive);
    update_averages(parent);
}

}  // namespace

State State::for_opened_space(const SpaceKind& kind) {
    State s;
    switch (kind.tag()) {
        case Tag::Function: s.is_function = 1; break;
        case Tag::Closure: s.is_closure = 1; break;
        case Tag::Class:
        case Tag::Impl: s.wmc_applicable = true; [[fallthrough]];
        case Tag::Interface:
        case Tag::Trait:
            s.npa_applicable = true;
            s.npm_applicable = true;
            break;
        case Tag::Unit:
        case Tag::Enum:
        case Tag::Custom: break;
    }
    return s;
}

void State::set_line_span(std::uint32_t start_line, std::uint32_t end_line, bool end_exclusive) {
    loc.start_line = start_line;
    loc.end_line = end_line;
    loc.span_known = true;
    loc.end_exclusive = end_exclusive;
}

void State::observe_decision(std::uint32_t count) { sat_inc(decisions, count); }
void State::add_cognitive(std::uint32_t amount) { sat_inc(cognitive.own, amount); }
void State::observe_logical_line(std::uint32_t count) { sat_inc(loc.lloc, count); }
void State::observe_assignment(std::uint32_t count) { sat_inc(assignments, count); }
void State::observe_branch(std::uint32_t count) { sat_inc(branches, count); }
void State::observe_condition(std::uint32_t count) { sat_inc(conditions, count); }
void State::observe_exit(std::uint32_t count) { sat_inc(exits, count); }

void State::set_function_arguments(std::uint32_t n) {
    function_arguments = n;
    has_function_arguments = true;
}

void State::set_closure_arguments(std::uint32_t n) {
    closure_arguments = n;
    has_closure_arguments = true;
}

void State::observe_attribute(Container container, bool is_public) {
    if (container == Container::Class) {
        sat_inc(class_attributes);
        if (is_public) sat_inc(class_public_attributes);
    } else {
        sat_inc(interface_attributes);
        if (is_public) sat_inc(interface_public_attributes);
    }
}

void State::observe_method(Container container, bool is_public) {
    if (container == Container::Class) {
        sat_inc(class_methods);
        if (is_public) sat_inc(class_public_methods);
    } else {
        sat_inc(interface_methods);
        if (is_public) sat_inc(interface_public_methods);
    }
}

void State::mark_attributes_applicable() { npa_applicable = true; }

void finalize_state(State& s) {
    const std::uint32_t own_cyclomatic = sat_add(s.decisions, 1);
    sat_inc(s.cyclomatic_sum, own_cyclomatic);
    sat_inc(s.cyclomatic_space_count);
    if (s.cyclomatic_min == 0 || own_cyclomatic < s.cyclomatic_min) s.cyclomatic_min = own_cyclomatic;
    s.cyclomatic_max = std::max(s.cyclomatic_max, own_cyclomatic);
    s.cyclomatic_average = ratio_or_zero(s.cyclomatic_sum, s.cyclomatic_space_count);

    LocStats& loc = s.loc;
    sat_inc(loc.space_count);
    if (!loc.min_max_set) {
        loc.sloc_min = loc.sloc_max = loc.sloc();
        loc.ploc_min = loc.ploc_max = loc.ploc();
        loc.lloc_min = loc.lloc_max = loc.lloc;
        loc.cloc_min = loc.cloc_max = loc.cloc();
        loc.blank_min = loc.blank_max = loc.blank();
        loc.min_max_set = true;
    }

    sat_inc(s.nom_functions, s.is_function);
    sat_inc(s.nom_closures, s.is_closure);
    sat_inc(s.nom_space_count);
    fold(s.nom_min_max_set, s.nom_functions_min, s.nom_functions_max, s.is_function, s.is_function);
    fold(s.nom_min_max_set, s.nom_closures_min, s.nom_closures_max, s.is_closure, s.is_closure);
    s.nom_min_max_set = true;

    sat_inc(s.nargs_functions_total, s.function_arguments);
    sat_inc(s.nargs_closures_total, s.closure_arguments);
    if (s.has_function_arguments) {
        fold(s.nargs_functions_min_max_set, s.nargs_functions_min, s.nargs_functions_max, s.function_arguments,
             s.function_arguments);
        s.nargs_functions_min_max_set = true;
    }
    if (s.has_closure_arguments) {
        fold(s.nargs_closures_min_max_set, s.nargs_closures_min, s.nargs_closures_max, s.closure_arguments,
             s.closure_arguments);
        s.nargs_closures_min_max_set = true;
    }

    sat_inc(s.nexit_sum, s.exits);
    fold(s.nexit_min_max_set, s.nexit_min, s.nexit_max, s.exits, s.exits);
    s.nexit_min_max_set = true;

    sat_inc(s.assignments_sum, s.assignments);
    sat_inc(s.branches_sum, s.branches);
    sat_inc(s.conditions_sum, s.conditions);
    sat_inc(s.abc_space_count);
    fold(s.abc_min_max_set, s.assignments_min, s.assignments_max, s.assignments, s.assignments);
    fold(s.abc_min_max_set, s.branches_min, s.branches_max, s.branches, s.branches);
    fold(s.abc_min_max_set, s.conditions_min, s.conditions_max, s.conditions, s.conditions);
    s.abc_min_max_set = true;

    sat_inc(s.npa_classes, s.class_public_attributes);
    sat_inc(s.npa_interfaces, s.interface_public_attributes);
    sat_inc(s.npa_class_attributes, s.class_attributes);
    sat_inc(s.npa_interface_attributes, s.interface_attributes);
    sat_inc(s.npm_classes, s.class_public_methods);
    sat_inc(s.npm_interfaces, s.interface_public_methods);
    sat_inc(s.npm_class_methods, s.class_methods);
    sat_inc(s.npm_interface_methods, s.interface_methods);

    CognitiveStats& cog = s.cognitive;
    sat_inc(cog.sum, cog.own);
    fold(cog.min_max_set, cog.min, cog.max, cog.own, cog.own);
    cog.min_max_set = true;
    update_averages(s);
}

void merge_child_into_parent(State& parent, const State& child) {
    merge_counters(parent, child);
    parent.loc.code_lines.insert_all(child.loc.code_lines);
    parent.halstead.merge(child.halstead);
}

void merge_child_into_parent(State& parent, State&& child) {
    merge_counters(parent, child);
    // Keep the larger line table and insert the smaller one into it.
    if (child.loc.code_lines.size() > parent.loc.code_lines.size()) parent.loc.code_lines.swap(child.loc.code_lines);
    parent.loc.code_lines.insert_all(child.loc.code_lines);
    parent.halstead.merge(std::move(child.halstead));
}

void close_space(StateStack& states, std::vector<SpaceKind>& kinds, MetricTreeBuilder& builder,
                 SpaceRangeTracker* tracker, WmcRule wmc) {
    if (kinds.empty()) invariant_failure("kinds underflow");
    const SpaceKind kind = std::move(kinds.back());
    kinds.pop_back();
    if (states.empty()) invariant_failure("stack underflow");
    State state = std::move(states.back());
    states.pop_back();

    if (kind == Tag::Function) state.function_cyclomatic = sat_add(state.decisions, 1);
    finalize_state(state);
    if (tracker != nullptr && builder.depth() > 1) {
        tracker->record_close(builder.current().id, state.loc, state.cyclomatic_sum);
    }
    if (builder.empty()) invariant_failure("MetricTreeBuilder: stack is empty");
    apply_state_to(state, builder.current().metrics);

    if (!states.empty()) {
        State& parent = states.back();
        const Tag parent_kind = kinds.empty() ? Tag::Unit : kinds.back().tag();
        const std::uint32_t function_cyclomatic = state.function_cyclomatic;
        merge_child_into_parent(parent, std::move(state));
        if (kind == Tag::Function && wmc != WmcRule::None) {
            const bool class_parent = parent_kind == Tag::Class || parent_kind == Tag::Impl ||
                                      (wmc == WmcRule::ClassesAndEnums && parent_kind == Tag::Enum);
            const bool interface_parent = parent_kind == Tag::Interface || parent_kind == Tag::Trait;
            if (class_parent) {
                sat_inc(parent.wmc_classes, function_cyclomatic);
            } else if (interface_parent && wmc == WmcRule::ClassesAndInterfaces) {
                sat_inc(parent.wmc_interfaces, function_cyclomatic);
            }
        }
    }
    builder.close();
}

double halstead_volume(std::uint64_t n1, std::uint64_t total_operators, std::uint64_t n2,
                       std::uint64_t total_operands) noexcept {
    const double n = static_cast<double>(n1) + static_cast<double>(n2);
    const double length = static_cast<double>(total_operators) + static_cast<double>(total_operands);
    return n > 0.0 ? length * std::log2(n) : 0.0;
}

void publish_halstead(std::uint64_t n1, std::uint64_t total_operators, std::uint64_t n2, std::uint64_t total_operands,
                      MetricSet& m) {
    const double dn1 = static_cast<double>(n1);
    const double dn2 = static_cast<double>(n2);
    const double dN2 = static_cast<double>(total_operands);
    const double n = dn1 + dn2;
    const double length = static_cast<double>(total_operators) + dN2;
    const double volume = halstead_volume(n1, total_operators, n2, total_operands);
    const double difficulty = n2 == 0 ? 0.0 : (dn1 * 0.5) * dN2 / dn2;
    const double effort = difficulty * volume;
    const double estimated = (n1 == 0 ? 0.0 : dn1 * std::log2(dn1)) + (n2 == 0 ? 0.0 : dn2 * std::log2(dn2));

    // In key order (capitals first), as every family below.
    m.set_int("halstead.N1", as_int(total_operators));
    m.set_int("halstead.N2", as_int(total_operands));
    m.set_float("halstead.bugs", std::pow(effort, 2.0 / 3.0) / 3000.0);
    m.set_float("halstead.difficulty", difficulty);
    m.set_float("halstead.effort", effort);
    m.set_float("halstead.estimated_program_length", estimated);
    m.set_float("halstead.length", length);
    m.set_float("halstead.level", difficulty == 0.0 ? 0.0 : 1.0 / difficulty);
    m.set_int("halstead.n1", as_int(n1));
    m.set_int("halstead.n2", as_int(n2));
    m.set_float("halstead.purity_ratio", length == 0.0 ? 0.0 : estimated / length);
    m.set_float("halstead.time", effort / 18.0);
    m.set_float("halstead.vocabulary", n);
    m.set_float("halstead.volume", volume);
}

void publish_maintainability_index(double volume, std::uint32_t cyclomatic_sum, const LocStats& loc, MetricSet& m) {
    publish_maintainability_index(volume, cyclomatic_sum, loc.span_known, loc.sloc(), loc.cloc(), m);
}

void publish_maintainability_index(double volume, std::uint32_t cyclomatic_sum, bool span_known, std::uint32_t sloc,
                                   std::uint32_t cloc, MetricSet& m) {
    if (!span_known || sloc == 0 || !(volume > 0.0)) {
        m.set_float("mi.original", 0.0);
        m.set_float("mi.sei", 0.0);
        m.set_float("mi.visual_studio", 0.0);
        return;
    }
    const double cc = static_cast<double>(cyclomatic_sum);
    const double dsloc = static_cast<double>(sloc);
    // Each term is one fused multiply-add on the running value, in this order.
    double original = std::fma(-std::log(volume), 5.2, 171.0);
    original = std::fma(-cc, 0.23, original);
    original = std::fma(-std::log(dsloc), 16.2, original);

    double sei = std::fma(-std::log2(volume), 5.2, 171.0);
    sei = std::fma(-cc, 0.23, sei);
    sei = std::fma(-std::log2(dsloc), 16.2, sei);
    const double comment_ratio = static_cast<double>(cloc) / dsloc;
    sei = std::fma(std::sin(std::sqrt(comment_ratio * 2.4)), 50.0, sei);

    m.set_float("mi.original", original);
    m.set_float("mi.sei", sei);
    m.set_float("mi.visual_studio", std::max(0.0, 100.0 * original / 171.0));
}

namespace {

void publish_cyclomatic(const State& s, MetricSet& m) {
    m.set_int("cyclomatic", sat_add(s.decisions, 1));
    m.set_float("cyclomatic.avg", s.cyclomatic_average);
    m.set_int("cyclomatic.max", s.cyclomatic_max);
    m.set_int("cyclomatic.min", s.cyclomatic_min);
    m.set_int("cyclomatic.sum", s.cyclomatic_sum);
}

void publish_loc(const LocStats& loc, MetricSet& m) {
    const std::uint32_t sloc = loc.sloc();
    const std::uint32_t ploc = loc.ploc();
    const std::uint32_t cloc = loc.cloc();
    const std::uint32_t blank = loc.blank();
    const std::uint32_t c = loc.space_count;
    m.set_int("loc", sloc);
    m.set_int("loc.blank", blank);
    m.set_float("loc.blank.avg", ratio_or_zero(blank, c));
    m.set_int("loc.blank.max", loc.blank_max);
    m.set_int("loc.blank.min", loc.blank_min);
    m.set_int("loc.cloc", cloc);
    m.set_float("loc.cloc.avg", ratio_or_zero(cloc, c));
    m.set_int("loc.cloc.max", loc.cloc_max);
    m.set_int("loc.cloc.min", loc.cloc_min);
    m.set_int("loc.lloc", loc.lloc);
    m.set_float("loc.lloc.avg", ratio_or_zero(loc.lloc, c));
    m.set_int("loc.lloc.max", loc.lloc_max);
    m.set_int("loc.lloc.min", loc.lloc_min);
    m.set_int("loc.ploc", ploc);
    m.set_float("loc.ploc.avg", ratio_or_zero(ploc, c));
    m.set_int("loc.ploc.max", loc.ploc_max);
    m.set_int("loc.ploc.min", loc.ploc_min);
    m.set_int("loc.sloc", sloc);
    m.set_float("loc.sloc.avg", ratio_or_zero(sloc, c));
    m.set_int("loc.sloc.max", loc.sloc_max);
    m.set_int("loc.sloc.min", loc.sloc_min);
}

void publish_nom(const State& s, MetricSet& m) {
    const std::uint32_t nom = sat_add(s.nom_functions, s.nom_closures);
    const std::uint32_t spaces = s.nom_space_count;
    m.set_int("nom", nom);
    m.set_float("nom.average", ratio_or_zero(nom, spaces));
    m.set_int("nom.closures", s.nom_closures);
    m.set_float("nom.closures_average", ratio_or_zero(s.nom_closures, spaces));
    m.set_int("nom.closures_max", s.nom_closures_max);
    m.set_int("nom.closures_min", s.nom_closures_min);
    m.set_int("nom.functions", s.nom_functions);
    m.set_float("nom.functions_average", ratio_or_zero(s.nom_functions, spaces));
    m.set_int("nom.functions_max", s.nom_functions_max);
    m.set_int("nom.functions_min", s.nom_functions_min);
}

void publish_nargs(const State& s, MetricSet& m) {
    const std::uint32_t nom = sat_add(s.nom_functions, s.nom_closures);
    const std::uint32_t nargs = sat_add(s.nargs_functions_total, s.nargs_closures_total);
    m.set_int("nargs", nargs);
    m.set_float("nargs.average", static_cast<double>(nargs) / std::max<std::uint32_t>(nom, 1));
    m.set_float("nargs.average_closures", s.nargs_closures_average);
    m.set_float("nargs.average_functions", s.nargs_functions_average);
    m.set_int("nargs.closures_max", s.nargs_closures_max);
    m.set_int("nargs.closures_min", s.nargs_closures_min);
    m.set_int("nargs.functions_max", s.nargs_functions_max);
    m.set_int("nargs.functions_min", s.nargs_functions_min);
    m.set_int("nargs.total_closures", s.nargs_closures_total);
    m.set_int("nargs.total_functions", s.nargs_functions_total);
}

void publish_nexit(const State& s, MetricSet& m) {
    m.set_int("nexit", s.exits);
    m.set_float("nexit.average", s.nexit_average);
    m.set_int("nexit.max", s.nexit_max);
    m.set_int("nexit.min", s.nexit_min);
    m.set_int("nexit.sum", s.nexit_sum);
}

void publish_cognitive(const CognitiveStats& cognitive, MetricSet& m) {
    m.set_int("cognitive", cognitive.sum);
    m.set_float("cognitive.average", cognitive.average);
    m.set_int("cognitive.max", cognitive.max);
    m.set_int("cognitive.min", cognitive.min);
    m.set_int("cognitive.sum", cognitive.sum);
}

void publish_abc(const State& s, MetricSet& m) {
    const double a = s.assignments_sum;
    const double b = s.branches_sum;
    const double cond = s.conditions_sum;
    const std::uint32_t k = s.abc_space_count;
    m.set_float("abc", std::sqrt(std::fma(a, a, std::fma(b, b, cond * cond))));
    m.set_int("abc.assignments", s.assignments_sum);
    m.set_float("abc.assignments_average", ratio_or_zero(a, k));
    m.set_int("abc.assignments_max", s.assignments_max);
    m.set_int("abc.assignments_min", s.assignments_min);
    m.set_int("abc.branches", s.branches_sum);
    m.set_float("abc.branches_average", ratio_or_zero(b, k));
    m.set_int("abc.branches_max", s.branches_max);
    m.set_int("abc.branches_min", s.branches_min);
    m.set_int("abc.conditions", s.conditions_sum);
    m.set_float("abc.conditions_average", ratio_or_zero(cond, k));
    m.set_int("abc.conditions_max", s.conditions_max);
    m.set_int("abc.conditions_min", s.conditions_min);
}

// The keys of one member family ("npa" or "npm"), in key order.
struct MemberKeys {
    const char* total;
    const char* average;
    const char* class_members;
    const char* classes;
    const char* classes_average;
    const char* interface_members;
    const char* interfaces;
    const char* interfaces_average;
    const char* all_members;
};

constexpr MemberKeys kAttributeKeys{"npa",
                                    "npa.average",
                                    "npa.class_attributes",
                                    "npa.classes",
                                    "npa.classes_average",
                                    "npa.interface_attributes",
                                    "npa.interfaces",
                                    "npa.interfaces_average",
                                    "npa.total_attributes"};
constexpr MemberKeys kMethodKeys{"npm",
                                 "npm.average",
                                 "npm.class_methods",
                                 "npm.classes",
                                 "npm.classes_average",
                                 "npm.interface_methods",
                                 "npm.interfaces",
                                 "npm.interfaces_average",
                                 "npm.total_methods"};

// One member family from its public and all-member sums per lane.
void publish_members(const MemberKeys& keys, std::uint32_t classes, std::uint32_t interfaces,
                     std::uint32_t class_members, std::uint32_t interface_members, MetricSet& m) {
    const std::uint32_t public_members = sat_add(classes, interfaces);
    const std::uint32_t all_members = sat_add(class_members, interface_members);
    m.set_int(keys.total, public_members);
    m.set_float(keys.average, ratio_or_nan(public_members, all_members));
    m.set_int(keys.class_members, class_members);
    m.set_int(keys.classes, classes);
    m.set_float(keys.classes_average, ratio_or_nan(classes, class_members));
    m.set_int(keys.interface_members, interface_members);
    m.set_int(keys.interfaces, interfaces);
    m.set_float(keys.interfaces_average, ratio_or_nan(interfaces, interface_members));
    m.set_int(keys.all_members, all_members);
}

// NPA, NPM and WMC, each only where it applies.
void publish_class_members(const State& s, MetricSet& m) {
    if (s.npa_applicable) {
        publish_members(kAttributeKeys, s.npa_classes, s.npa_interfaces, s.npa_class_attributes,
                        s.npa_interface_attributes, m);
    }
    if (s.npm_applicable) {
        publish_members(kMethodKeys, s.npm_classes, s.npm_interfaces, s.npm_class_methods, s.npm_interface_methods,
                        m);
    }
    if (s.wmc_applicable) {
        m.set_int("wmc", sat_add(s.wmc_classes, s.wmc_interfaces));
        m.set_int("wmc.classes", s.wmc_classes);
        m.set_int("wmc.interfaces", s.wmc_interfaces);
    }
}

}  // namespace

namespace {

// The families go in key order, each writing its keys in key order, so the
// layout's order is the sorted one.
void publish_state(const State& s, MetricSet& m) {
    publish_abc(s, m);
    publish_cognitive(s.cognitive, m);
    publish_cyclomatic(s, m);
    const HalsteadBuilder& h = s.halstead;
    publish_halstead(h.operators.size(), h.total_operators, h.operands.size(), h.total_operands, m);
    publish_loc(s.loc, m);
    publish_maintainability_index(
        halstead_volume(h.operators.size(), h.total_operators, h.operands.size(), h.total_operands),
        s.cyclomatic_sum, s.loc, m);
    publish_nargs(s, m);
    publish_nexit(s, m);
    publish_nom(s, m);
    publish_class_members(s, m);
}

// The keys publish_state writes, one layout per combination of the member
// families that apply.
const zarnu_core::MetricLayout& state_layout(const State& s) {
    static const std::array<const zarnu_core::MetricLayout*, 8> layouts = [] {
        std::array<const zarnu_core::MetricLayout*, 8> out{};
        for (unsigned i = 0; i < out.size(); ++i) {
            State probe;
            probe.npa_applicable = (i & 1u) != 0;
            probe.npm_applicable = (i & 2u) != 0;
            probe.wmc_applicable = (i & 4u) != 0;
            out[i] = &zarnu_core::MetricLayout::of_writes([&](MetricSet& m) { publish_state(probe, m); });
        }
        return out;
    }();
    return *layouts[(s.npa_applicable ? 1u : 0u) | (s.npm_applicable ? 2u : 0u) | (s.wmc_applicable ? 4u : 0u)];
}

}  // namespace

void apply_state_to(const State& s, MetricSet& m) {
    m.begin_fill(state_layout(s));
    publish_state(s, m);
    m.end_fill();
}

}  // namespace zarnu_metrics
