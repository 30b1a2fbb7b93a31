#include "engine/metric_selector.hpp"

#include <array>
#include <optional>

#include "engine/log.hpp"

namespace zarnu_engine::metric_selector {

namespace {

struct KnownMetric {
    std::string_view name;
    std::string_view label;
    bool higher_is_better;
};

constexpr std::array<KnownMetric, 9> kKnown = {{
    {"cyclomatic", "Cyclomatic", false},
    {"cognitive", "Cognitive", false},
    {"nom.functions", "Functions", false},
    {"loc.lloc", "LLOC", false},
    {"mi.original", "MI (Original)", true},
    {"mi.sei", "MI (SEI)", true},
    {"mi.visual_studio", "MI", true},
    {"halstead.volume", "Halstead Vol", false},
    {"abc", "ABC", false},
}};

constexpr std::array<std::string_view, 5> kDefaults = {
    "cyclomatic", "cognitive", "nom.functions", "loc.lloc", "mi.visual_studio",
};

constexpr std::array<std::string_view, 10> kNamespacedHigherIsBetter = {
    "sql.modularity_health",
    "sql.dialect.confidence",
    "sql.maintainability_index",
    "sql.select.output_alias_coverage",
    "markdown.links.information_scent_score",
    "markdown.grounding.evidence_coverage_score",
    "markdown.maintainability.good_scaffold_score",
    "markdown.grounding.repository_grounding_score",
    "markdown.maintainability.section_balance_score",
    "markdown.maintainability.documentation_maintainability_index",
};

std::optional<MetricSelector> parse_one(std::string_view arg) {
    std::optional<bool> forced;
    if (!arg.empty() && arg.front() == '+') {
        forced = true;
        arg.remove_prefix(1);
    } else if (!arg.empty() && arg.front() == '-') {
        forced = false;
        arg.remove_prefix(1);
    }
    for (const KnownMetric& k : kKnown) {
        if (arg == k.name) {
            return MetricSelector{std::string(k.name), std::string(k.label), forced.value_or(k.higher_is_better)};
        }
    }
    if (arg.starts_with("sql.") || arg.starts_with("markdown.")) {
        return MetricSelector{std::string(arg), std::string(arg),
                              forced.value_or(is_namespaced_higher_is_better(arg))};
    }
    log::warn(kMetricSelectorTarget, "Unknown metric '{}', skipping.", arg);
    return std::nullopt;
}

}  // namespace

std::vector<MetricSelector> parse_metric_selectors(const std::vector<std::string>& args) {
    std::vector<MetricSelector> out;
    if (args.empty()) {
        for (std::string_view name : kDefaults) {
            if (auto s = parse_one(name)) out.push_back(std::move(*s));
        }
        return out;
    }
    for (const std::string& arg : args) {
        if (auto s = parse_one(arg)) out.push_back(std::move(*s));
    }
    return out;
}

bool is_namespaced_higher_is_better(std::string_view name) {
    for (std::string_view n : kNamespacedHigherIsBetter) {
        if (n == name) return true;
    }
    return false;
}

double read_metric(const zarnu_core::MetricSet& metrics, std::string_view name) {
    std::string_view key = name;
    if (name == "cyclomatic") key = "cyclomatic.sum";
    if (name == "cognitive") key = "cognitive.sum";
    return zarnu_core::read_metric_value(metrics, key);
}

}  // namespace zarnu_engine::metric_selector
