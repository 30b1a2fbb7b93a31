#include "engine/top_offenders.hpp"

#include <algorithm>
#include <bit>
#include <new>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "core/analyzer.hpp"
#include "core/invariant.hpp"
#include "core/parser_console.hpp"
#include "core/source.hpp"
#include "engine/concurrent_files.hpp"
#include "engine/detection.hpp"
#include "core/path_order.hpp"
#include "engine/log.hpp"
#include "engine/measured_past_errors.hpp"
#include "engine/source_text.hpp"

namespace zarnu_engine::top_offenders {

std::ostream& operator<<(std::ostream& os, OffenderList& list) {
    std::lock_guard lock(list.mutex_);
    os << "Mutex { data: [";
    for (std::size_t i = 0; i < list.items_.size(); ++i) os << (i > 0 ? ", " : "") << list.items_[i];
    return os << "], poisoned: " << (list.poisoned_ ? "true" : "false") << " }";
}

void OffenderList::append(FileOffender offender) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw std::runtime_error("top-offenders results mutex poisoned");
    try {
        items_.push_back(std::move(offender));
    } catch (...) {
        poisoned_ = true;
        throw;
    }
}

std::optional<std::vector<FileOffender>> OffenderList::take() {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::nullopt;
    return std::move(items_);
}

void HeldLog::keep(std::string path, std::string records) {
    if (records.empty()) return;
    std::lock_guard lock(mutex_);
    items_.emplace_back(std::move(path), std::move(records));
}

void HeldLog::write_in_path_order() {
    std::lock_guard lock(mutex_);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return compare_paths(a.first, b.first) < 0; });
    for (const auto& [path, records] : items_) log::write_held(records);
    items_.clear();
}

namespace {

// Whether a diagnostic says the file's parse failed, so that its values
// were never measured: a fatal one, or the SQL front-end's parse error,
// which is an error by its severity but leaves no tree behind.
bool parse_failed(const zarnu_core::ParseDiagnostic& d) {
    return d.severity == zarnu_core::DiagnosticSeverity::Fatal ||
           (d.severity == zarnu_core::DiagnosticSeverity::Error && d.code == "sql.parse_error");
}

// The record of a file whose values are not known: each reads 0.
FileOffender without_values(const std::string& path, const TopOffendersCfg& cfg) {
    FileOffender out{path, {}, false};
    out.metrics.reserve(cfg.metrics.size());
    for (const MetricSelector& s : cfg.metrics) out.metrics.push_back(CliMetricValue{s.name, s.label, 0.0});
    return out;
}

// The record of one file of a known language: its values, or none when it
// cannot be read or analysed or its parse failed or was stopped (an error
// record says why). A syntax error leaves the file measured, with a warning.
FileOffender measure_file(const std::string& path, const zarnu_core::LanguageAnalyzer& analyzer,
                          const TopOffendersCfg& cfg) {
    FileOffender out = without_values(path, cfg);
    auto text = read_source_text(path);
    if (!text.ok()) {
        log::error(kTopOffendersTarget, "`{}` is not measured: {}", path, text.error());
        return out;
    }
    zarnu_core::SourceFile source(path, std::move(text).value());
    zarnu_core::AnalysisOptions options;  // collect_contributions off, then 4 and 0
    // Among many files a parser's report line must name its file.
    const zarnu_core::ParserConsole console(
        [&path](std::string_view line) { log::warn(kParserReportTarget, "{}: {}", path, line); });
    zarnu_core::AnalysisResult analysis = analyzer.analyze(source, options);
    if (!analysis.ok()) {
        log::error(kTopOffendersTarget, "`{}` is not measured: {}", path, analysis.error().to_string());
        return out;
    }

    const zarnu_core::ParseDiagnostic* first_error = nullptr;
    bool past_errors = false;
    // An error the parser reported more than once counts once.
    std::set<std::pair<std::string_view, std::string_view>> errors;
    for (const zarnu_core::ParseDiagnostic& d : analysis.value().diagnostics) {
        if (parse_failed(d)) {
            log::error(kTopOffendersTarget, "`{}` is not measured: {}", path, d.message);
            return out;
        }
        past_errors = past_errors || measured_past_errors(d);
        if (d.severity != zarnu_core::DiagnosticSeverity::Error) continue;
        if (first_error == nullptr) first_error = &d;
        errors.emplace(d.code, d.message);
    }
    if (first_error != nullptr) {
        log::warn(kTopOffendersTarget, "`{}` is measured with {} syntax error{}, the first: {}", path, errors.size(),
                  errors.size() == 1 ? "" : "s", first_error->message);
    }

    const zarnu_core::MetricSet& root = analysis.value().root.metrics;
    for (CliMetricValue& v : out.metrics) v.value = metric_selector::read_metric(root, v.name);
    out.measured = true;
    out.syntax_errors = past_errors;
    return out;
}

std::error_code measure_and_keep(const std::string& path, const TopOffendersCfg& cfg) {
    std::optional<zarnu_core::Language> language = cfg.language;
    if (!language) language = detection::detect_language(path);
    if (!language) return {};
    std::unique_ptr<zarnu_core::LanguageAnalyzer> analyzer = cfg.registry->analyzer_for(*language);
    if (!analyzer) return {};
    std::optional<FileOffender> offender;
    std::string records;
    {
        // This file's records wait for the end of the run, where they are
        // written in path order whatever thread measured the file.
        log::HeldRecords held;
        // A path that is not UTF-8 is measured as any other; the reports
        // escape its bytes.
        try {
            offender = measure_file(path, *analyzer, cfg);
        } catch (const std::bad_alloc&) {
            // The file's analysis is gone with its memory; the others go on.
            log::error(kTopOffendersTarget, "out of memory while analysing `{}`", path);
            offender = without_values(path, cfg);
        }
        records = held.take();
    }
    if (cfg.records) {
        cfg.records->keep(path, std::move(records));
    } else {
        log::write_held(records);
    }
    if (offender) cfg.results->append(std::move(*offender));
    return {};
}

}  // namespace

std::error_code act_on_file(std::string path, const TopOffendersCfg& cfg) {
    try {
        return measure_and_keep(path, cfg);
    } catch (const std::bad_alloc&) {
        // Even the file's record of running out of memory ran out, as when
        // other threads still hold what they took: the record goes out now,
        // unheld, and the file has no row; the other files go on.
        log::out_of_memory(kTopOffendersTarget, path);
        return {};
    }
}

int total_order_compare(double a, double b) noexcept {
    auto key = [](double d) {
        auto bits = std::bit_cast<std::int64_t>(d);
        // Negative values: flip every bit but the sign, so that the signed
        // integers order like totalOrder.
        return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    };
    std::int64_t ka = key(a), kb = key(b);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

void rank_offenders(std::vector<FileOffender>& offenders, const std::vector<MetricSelector>& selectors) {
    auto value_at = [](const FileOffender& f, std::size_t i) { return i < f.metrics.size() ? f.metrics[i].value : 0.0; };
    std::stable_sort(offenders.begin(), offenders.end(), [&](const FileOffender& a, const FileOffender& b) {
        // Files without values come after every measured one, by path.
        if (a.measured != b.measured) return a.measured;
        if (!a.measured) return compare_paths(a.path, b.path) < 0;
        for (std::size_t i = 0; i < selectors.size(); ++i) {
            int c = total_order_compare(value_at(a, i), value_at(b, i));
            if (c == 0) continue;
            return selectors[i].higher_is_better ? c < 0 : c > 0;
        }
        return compare_paths(a.path, b.path) < 0;
    });
}

TopOffendersResult run_top_offenders(const TopOffendersOpts& opts) {
    using zarnu_core::make_err;
    std::vector<MetricSelector> selectors = metric_selector::parse_metric_selectors(opts.metrics);
    if (selectors.empty()) return make_err(std::string("No valid metrics selected. See `zarnu top-offenders --help`."));

    std::optional<zarnu_core::Language> language;
    if (opts.language_type && !opts.language_type->empty()) {
        auto parsed = zarnu_core::language_from_str(*opts.language_type);
        if (!parsed.ok()) return make_err(fmt::format("Unknown language type '{}'.", *opts.language_type));
        language = parsed.value();
    }

    FilesData data{mk_glob_set(opts.include), mk_glob_set(opts.exclude), opts.paths};

    auto cfg = std::make_shared<TopOffendersCfg>();
    cfg->metrics = selectors;
    cfg->registry = std::make_shared<const AnalyzerRegistry>(AnalyzerRegistry::default_set());
    cfg->results = std::make_shared<OffenderList>();
    cfg->language = language;
    cfg->records = std::make_shared<HeldLog>();

    ConcurrentRunner<TopOffendersCfg> runner(act_on_file, opts.num_jobs);
    auto outcome = runner.run(std::move(data), cfg);
    cfg->records->write_in_path_order();
    if (!outcome.ok()) return make_err(outcome.error().to_string());

    // Every thread has been joined: the run holds the only handles.
    if (cfg.use_count() != 1 || cfg->results.use_count() != 1 || cfg->records.use_count() != 1) {
        zarnu_core::invariant_failure("results Arc still has outstanding references");
    }
    std::optional<std::vector<FileOffender>> taken = cfg->results->take();
    if (!taken) zarnu_core::invariant_failure("results mutex poisoned");

    TopOffendersReport report{std::move(selectors), std::move(*taken)};
    rank_offenders(report.offenders, report.metrics);
    if (report.offenders.size() > opts.max_results) report.offenders.resize(opts.max_results);
    return report;
}

}  // namespace zarnu_engine::top_offenders
