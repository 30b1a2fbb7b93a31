#pragma once
// What the commands hand to the renderers.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/analysis.hpp"
#include "core/language.hpp"
#include "core/source.hpp"

namespace zarnu_core {

struct AnalyzeMetricsInput {
    SourceFile source;
    Language language = Language::Python;
    AnalysisOptions options;
};

// One file's report: what the renderers read.
struct MetricsReport {
    std::string schema_version = "1.0";
    std::string tool = "zarnu";
    std::string path;
    LanguageAnalysis analysis;
};

// A metric chosen for ranking or comparison.
struct MetricSelector {
    std::string name;   // the metric name as selected
    std::string label;  // the column title
    bool higher_is_better = false;

    friend bool operator==(const MetricSelector&, const MetricSelector&) = default;
};

// One selected metric value of a file.
struct CliMetricValue {
    std::string name;
    std::string label;
    double value = 0.0;
};

// One analysed file: its path as the walk produced it and one value per
// selector, in selector order. A file that could not be measured (unreadable,
// a failed analysis, a parse that failed or was stopped) has no values: its
// entries read 0 and the reports leave them out.
struct FileOffender {
    std::string path;
    std::vector<CliMetricValue> metrics;
    bool measured = true;
    // Measured from a parse that could not read the file in full.
    bool syntax_errors = false;
};

// Debug forms for diagnostics: the type name and the fields by name.
std::ostream& operator<<(std::ostream& os, const CliMetricValue& value);
std::ostream& operator<<(std::ostream& os, const FileOffender& offender);

// The ranked files of a `top-offenders` run, worst first, and the selectors
// they were ranked by.
struct TopOffendersReport {
    std::vector<MetricSelector> metrics;
    std::vector<FileOffender> offenders;
};

// One compared metric of a file in a `diff` run.
struct MetricDiff {
    std::string name;
    std::string label;
    double current = 0.0;   // 0 when the file has no analysis at the head revision
    double baseline = 0.0;  // 0 when it has none at the base revision
    double delta = 0.0;     // current − baseline
    bool higher_is_better = false;
    bool is_new = false;
    bool is_deleted = false;
    // Equal to the row's flags: that side has no value (`baseline` or
    // `current` is 0 and `delta` means nothing).
    bool baseline_failed = false;
    bool current_failed = false;
    // Equal to the row's flags: that side's value comes from a parse with
    // syntax errors.
    bool baseline_syntax_errors = false;
    bool current_syntax_errors = false;
};

// One compared source file of a `diff` run: its metrics in the order of its
// selector list.
struct FileDiff {
    std::string path;
    std::vector<MetricDiff> metrics;
    bool is_new = false;      // Added, and no analysis at the base revision
    bool is_deleted = false;  // Deleted
    // A side the file has at its revision that could not be analysed: not
    // read, not UTF-8, or its analysis failed or gave no tree.
    bool baseline_failed = false;
    bool current_failed = false;
    // A side analysed despite syntax errors (error diagnostics): measured
    // from what the parser made of it.
    bool baseline_syntax_errors = false;
    bool current_syntax_errors = false;
};

}  // namespace zarnu_core
