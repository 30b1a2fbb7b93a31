#pragma once
// The eleven nested metric families that the JSON report shows for
// source-code languages, also read by the Markdown report's tables.
#include <string_view>

#include "core/analysis_values.hpp"
#include "core/json.hpp"

namespace zarnu_report::metrics_json {

// The value of a key as a float: integers converted, 0.0 when absent.
double as_f64(const zarnu_core::MetricSet& metrics, std::string_view key);

struct SummaryStats {
    double sum = 0.0, average = 0.0, min = 0.0, max = 0.0;
};

struct Nom {
    double functions = 0.0, closures = 0.0, functions_average = 0.0, closures_average = 0.0, total = 0.0,
           average = 0.0, functions_min = 0.0, functions_max = 0.0, closures_min = 0.0, closures_max = 0.0;
};

struct Nargs {
    double total_functions = 0.0, total_closures = 0.0, average_functions = 0.0, average_closures = 0.0,
           total = 0.0, average = 0.0, functions_min = 0.0, functions_max = 0.0, closures_min = 0.0,
           closures_max = 0.0;
};

struct Npa {
    double classes = 0.0, interfaces = 0.0, class_attributes = 0.0, interface_attributes = 0.0,
           classes_average = 0.0, interfaces_average = 0.0, total = 0.0, total_attributes = 0.0, average = 0.0;
};

struct Npm {
    double classes = 0.0, interfaces = 0.0, class_methods = 0.0, interface_methods = 0.0, classes_average = 0.0,
           interfaces_average = 0.0, total = 0.0, total_methods = 0.0, average = 0.0;
};

struct Wmc {
    double classes = 0.0, interfaces = 0.0, total = 0.0;
};

struct Abc {
    double assignments = 0.0, branches = 0.0, conditions = 0.0, magnitude = 0.0, assignments_average = 0.0,
           branches_average = 0.0, conditions_average = 0.0, assignments_min = 0.0, assignments_max = 0.0,
           branches_min = 0.0, branches_max = 0.0, conditions_min = 0.0, conditions_max = 0.0;
};

struct Halstead {
    double n1 = 0.0, N1 = 0.0, n2 = 0.0, N2 = 0.0, length = 0.0, estimated_program_length = 0.0,
           purity_ratio = 0.0, vocabulary = 0.0, volume = 0.0, difficulty = 0.0, level = 0.0, effort = 0.0,
           time = 0.0, bugs = 0.0;
};

struct Loc {
    double sloc = 0.0, ploc = 0.0, lloc = 0.0, cloc = 0.0, blank = 0.0, sloc_average = 0.0, ploc_average = 0.0,
           lloc_average = 0.0, cloc_average = 0.0, blank_average = 0.0, sloc_min = 0.0, sloc_max = 0.0,
           cloc_min = 0.0, cloc_max = 0.0, ploc_min = 0.0, ploc_max = 0.0, lloc_min = 0.0, lloc_max = 0.0,
           blank_min = 0.0, blank_max = 0.0;
};

struct MetricsFamilies {
    SummaryStats cyclomatic;
    SummaryStats cognitive;
    SummaryStats nexits;
    Nom nom;
    Nargs nargs;
    Npa npa;
    Npm npm;
    Wmc wmc;
    Abc abc;
    Halstead halstead;
    Loc loc;

    // Every member read by its fixed key; missing keys read 0.0 and stored
    // NaN or infinite floats are copied as they are.
    static MetricsFamilies from_metrics(const zarnu_core::MetricSet& metrics);

    // One object per family in fixed order, every member a float (non-finite
    // members become null).
    zarnu_core::json::Value to_value() const;
};

}  // namespace zarnu_report::metrics_json
