#include "engine/top_offenders.hpp"

#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>

#include <fmt/format.h>

#include "core/analyzer.hpp"
#include "core/invariant.hpp"
#include "core/parser_console.hpp"
#include "core/source.hpp"
#include "core/utf8.hpp"
#include "engine/concurrent_files.hpp"
#include "engine/detection.hpp"
#include "core/path_order.hpp"
#include "engine/log.hpp"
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

namespace {

// The record of one file, or nothing for a file that is left out.
std::optional<FileOffender> measure_file(const std::string& path, zarnu_core::Language language,
                                         const TopOffendersCfg& cfg) {
    std::unique_ptr<zarnu_core::LanguageAnalyzer> analyzer = cfg.registry->analyzer_for(language);
    if (!analyzer) return std::nullopt;
    auto text = read_source_text(path);
    if (!text.ok()) return {};

    zarnu_core::SourceFile source(path, std::move(text).value());
    zarnu_core::AnalysisOptions options;  // collect_contributions off, then 4 and 0
    // Among many files a parser's report line must name its file.
    const zarnu_core::ParserConsole console(
        [&path](std::string_view line) { log::warn(kParserReportTarget, "{}: {}", path, line); });
    zarnu_core::AnalysisResult analysis = analyzer->analyze(source, options);
    if (!analysis.ok()) return std::nullopt;

    // A file whose parse gave no tree is ranked all the same, with nothing
    // measured, so its values read as 0: say why.
    for (const zarnu_core::ParseDiagnostic& d : analysis.value().diagnostics) {
        if (d.severity != zarnu_core::DiagnosticSeverity::Fatal) continue;
        log::warn(kTopOffendersTarget, "`{}` is listed without metrics: {}", path, d.message);
        break;
    }

    const zarnu_core::MetricSet& root = analysis.value().root.metrics;
    std::vector<CliMetricValue> values;
    values.reserve(cfg.metrics.size());
    for (const MetricSelector& s : cfg.metrics) {
        values.push_back(CliMetricValue{s.name, s.label, metric_selector::read_metric(root, s.name)});
    }
    return FileOffender{path, std::move(values)};
}

}  // namespace

std::error_code act_on_file(std::string path, const TopOffendersCfg& cfg) {
    if (!zarnu_core::utf8::is_valid(path)) return {};
    std::optional<zarnu_core::Language> language = cfg.language;
    if (!language) language = detection::detect_language(path);
    if (!language) return {};
    std::optional<FileOffender> offender;
    try {
        offender = measure_file(path, *language, cfg);
    } catch (const std::bad_alloc&) {
        // The file's analysis is gone with its memory; the others go on.
        log::error(kTopOffendersTarget, "out of memory while analysing `{}`", path);
        return {};
    }
    if (offender) cfg.results->append(std::move(*offender));
    return {};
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

    ConcurrentRunner<TopOffendersCfg> runner(act_on_file, opts.num_jobs);
    auto outcome = runner.run(std::move(data), cfg);
    if (!outcome.ok()) return make_err(outcome.error().to_string());

    // Every thread has been joined: the run holds the only handles.
    if (cfg.use_count() != 1 || cfg->results.use_count() != 1) {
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
