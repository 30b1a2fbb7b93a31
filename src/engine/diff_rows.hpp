#pragma once
// The rows of `zarnu diff`: one compared source file and its metrics.
#include <string>
#include <vector>

namespace zarnu_engine::diff {

// One compared metric of a file.
struct MetricDiff {
    std::string name;
    std::string label;
    double current = 0.0;   // 0 when the file has no analysis at the head revision
    double baseline = 0.0;  // 0 when it has none at the base revision
    double delta = 0.0;     // current − baseline
    bool higher_is_better = false;
    bool is_new = false;
    bool is_deleted = false;
};

// One compared source file: its metrics in the order of its selector list.
struct FileDiff {
    std::string path;
    std::vector<MetricDiff> metrics;
    bool is_new = false;      // Added, and no analysis at the base revision
    bool is_deleted = false;  // Deleted
};

}  // namespace zarnu_engine::diff
