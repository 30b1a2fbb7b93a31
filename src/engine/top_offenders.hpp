#pragma once
// `zarnu top-offenders`: analyses every file under the given paths on a pool
// of threads and ranks the files by the selected metrics, worst first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/language.hpp"
#include "engine/metric_selector.hpp"
#include "engine/registry.hpp"

namespace zarnu_engine::top_offenders {

inline constexpr std::string_view kTopOffendersTarget = "zarnu_engine::top_offenders";

enum class TopOffendersFormat : std::uint8_t { Markdown = 0, Json = 1 };

struct TopOffendersOpts {
    std::vector<std::string> metrics;
    std::size_t max_results = 10;
    TopOffendersFormat output_format = TopOffendersFormat::Markdown;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::optional<std::size_t> num_jobs;
    std::optional<std::string> language_type;
    std::vector<std::string> paths;
};

// One selected metric value of a file.
struct CliMetricValue {
    std::string name;
    std::string label;
    double value = 0.0;
};

// One analysed file: its path as the walk produced it and one value per
// selector, in selector order.
struct FileOffender {
    std::string path;
    std::vector<CliMetricValue> metrics;
};

// Debug forms for diagnostics: the type name and the fields by name.
std::ostream& operator<<(std::ostream& os, const CliMetricValue& value);
std::ostream& operator<<(std::ostream& os, const FileOffender& offender);

// The result list the workers append to, one record at a time. A failure
// while the lock is held marks the list poisoned.
class OffenderList {
public:
    // Throws std::runtime_error when the list is poisoned.
    void append(FileOffender offender);
    // Takes the records out; nothing when the list is poisoned.
    std::optional<std::vector<FileOffender>> take();

    // "Mutex { data: [...], poisoned: false }".
    friend std::ostream& operator<<(std::ostream& os, OffenderList& list);

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    std::vector<FileOffender> items_;
};

// Shared by every worker of one run; only `results` changes.
struct TopOffendersCfg {
    std::vector<MetricSelector> metrics;
    std::shared_ptr<const AnalyzerRegistry> registry;
    std::shared_ptr<OffenderList> results;
    std::optional<zarnu_core::Language> language;
};

// The per-file worker: analyses one file and appends its record. Files that
// cannot be used (non-UTF-8 path or text, unknown language, no analyzer,
// failed analysis) are left out silently; it always reports success.
std::error_code act_on_file(std::string path, const TopOffendersCfg& cfg);

// IEEE 754 totalOrder on doubles: negative result when a orders first.
int total_order_compare(double a, double b) noexcept;
// Paths compared component by component, each ordinary name byte-wise.
int compare_paths(std::string_view a, std::string_view b);
// Stable sort, worst first: selectors in order, each by its polarity, then
// the path.
void rank_offenders(std::vector<FileOffender>& offenders, const std::vector<MetricSelector>& selectors);

// A value cell of the Markdown table.
std::string format_cell(double value);
std::string render_markdown(const std::vector<FileOffender>& offenders, const std::vector<MetricSelector>& selectors);
// Pretty JSON followed by a line break.
std::string render_json(const std::vector<FileOffender>& offenders);

// The whole command up to the report text; nothing when it failed, after an
// error record has been logged.
std::optional<std::string> build_report(const TopOffendersOpts& opts);

// Runs the command and writes the report to standard output; on failure it
// logs an error record and ends the process with status 1.
void run_top_offenders(const TopOffendersOpts& opts);

}  // namespace zarnu_engine::top_offenders
