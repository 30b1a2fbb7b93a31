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
#include <utility>
#include <vector>

#include "core/language.hpp"
#include "core/report.hpp"
#include "core/result.hpp"
#include "engine/metric_selector.hpp"
#include "core/path_order.hpp"
#include "engine/registry.hpp"

namespace zarnu_engine::top_offenders {

inline constexpr std::string_view kTopOffendersTarget = "zarnu_engine::top_offenders";

enum class TopOffendersFormat : std::uint8_t { Markdown = 0, Json = 1 };

// The command's options, as the command line fills them.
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

using zarnu_core::CliMetricValue;
using zarnu_core::FileOffender;
using zarnu_core::TopOffendersReport;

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

// The log records of each file, kept while the workers run and written
// afterwards in path order, so that standard error is the same on every run.
class HeldLog {
public:
    void keep(std::string path, std::string records);
    // Writes every file's records, paths compared as in the ranking; a
    // path listed twice keeps its records in the order they came.
    void write_in_path_order();

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> items_;
};

// Shared by every worker of one run; only `results` and `records` change.
struct TopOffendersCfg {
    std::vector<MetricSelector> metrics;
    std::shared_ptr<const AnalyzerRegistry> registry;
    std::shared_ptr<OffenderList> results;
    std::optional<zarnu_core::Language> language;
    // Where the workers keep their records; without it they are written at
    // the end of each file.
    std::shared_ptr<HeldLog> records;
};

// The per-file worker: analyses one file and appends its record; it always
// reports success. Files of no known language or without an analyzer are
// left out silently. A file of a known language that cannot be measured
// (unreadable, not UTF-8, a failed analysis, a parse that failed or was
// stopped, memory refused) is appended without values and gets an error
// record, one with syntax errors a warning. A path need not be UTF-8.
std::error_code act_on_file(std::string path, const TopOffendersCfg& cfg);

// IEEE 754 totalOrder on doubles: negative result when a orders first.
int total_order_compare(double a, double b) noexcept;
// Paths compared component by component, each ordinary name byte-wise.
using ::zarnu_core::compare_paths;
// Stable sort, worst first: selectors in order, each by its polarity, then
// the path; the files without values last, by path.
void rank_offenders(std::vector<FileOffender>& offenders, const std::vector<MetricSelector>& selectors);

// The command's failure: the text of its error record.
using TopOffendersResult = zarnu_core::Result<TopOffendersReport, std::string>;

// Runs the command up to the ranked, truncated records; the caller renders
// them. Unknown metric names are warned about on the way; a failure is
// returned, not logged.
TopOffendersResult run_top_offenders(const TopOffendersOpts& opts);

}  // namespace zarnu_engine::top_offenders
