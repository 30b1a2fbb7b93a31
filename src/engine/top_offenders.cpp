#include "engine/top_offenders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "core/analyzer.hpp"
#include "core/invariant.hpp"
#include "core/json.hpp"
#include "core/saturate.hpp"
#include "core/source.hpp"
#include "core/utf8.hpp"
#include "engine/concurrent_files.hpp"
#include "engine/detection.hpp"
#include "engine/log.hpp"

namespace zarnu_engine::top_offenders {

namespace {

// Offsets inside an analysis are 32-bit.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 32;

// The whole regular file as UTF-8 text; nothing on any failure.
std::optional<std::string> read_utf8_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) >= kMaxSourceBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (true) {
        if (have == text.size()) text.resize(text.size() + 4096);  // the file may have grown
        ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
        if (have >= kMaxSourceBytes) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    text.resize(have);
    if (!zarnu_core::utf8::is_valid(text)) return std::nullopt;
    return text;
}

enum class ComponentKind : std::uint8_t { Root, CurDir, ParentDir, Normal };

struct Component {
    ComponentKind kind;
    std::string_view name;
};

// Splits like a Unix path parser: repeated and trailing separators make no
// component and "." counts only at the very start.
std::vector<Component> components(std::string_view path) {
    std::vector<Component> out;
    std::size_t i = 0;
    if (!path.empty() && path.front() == '/') {
        out.push_back({ComponentKind::Root, {}});
        while (i < path.size() && path[i] == '/') ++i;
    }
    bool first = true;
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        if (part == ".") {
            if (first && out.empty()) out.push_back({ComponentKind::CurDir, {}});
        } else if (part == "..") {
            out.push_back({ComponentKind::ParentDir, {}});
        } else if (!part.empty()) {
            out.push_back({ComponentKind::Normal, part});
        }
        if (!part.empty()) first = false;
        i = end;
        while (i < path.size() && path[i] == '/') ++i;
    }
    return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const CliMetricValue& value) {
    return os << fmt::format("CliMetricValue {{ name: {}, label: {}, value: {} }}", debug_path(value.name),
                             debug_path(value.label), value.value);
}

std::ostream& operator<<(std::ostream& os, const FileOffender& offender) {
    os << "FileOffender { path: " << debug_path(offender.path) << ", metrics: [";
    for (std::size_t i = 0; i < offender.metrics.size(); ++i) os << (i > 0 ? ", " : "") << offender.metrics[i];
    return os << "] }";
}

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

std::error_code act_on_file(std::string path, const TopOffendersCfg& cfg) {
    if (!zarnu_core::utf8::is_valid(path)) return {};
    std::optional<zarnu_core::Language> language = cfg.language;
    if (!language) language = detection::detect_language(path);
    if (!language) return {};
    std::unique_ptr<zarnu_core::LanguageAnalyzer> analyzer = cfg.registry->analyzer_for(*language);
    if (!analyzer) return {};
    std::optional<std::string> text = read_utf8_file(path);
    if (!text) return {};

    zarnu_core::SourceFile source(path, std::move(*text));
    zarnu_core::AnalysisOptions options;  // collect_contributions off, then 4 and 0
    zarnu_core::AnalysisResult analysis = analyzer->analyze(source, options);
    if (!analysis.ok()) return {};

    const zarnu_core::MetricSet& root = analysis.value().root.metrics;
    std::vector<CliMetricValue> values;
    values.reserve(cfg.metrics.size());
    for (const MetricSelector& s : cfg.metrics) {
        values.push_back(CliMetricValue{s.name, s.label, metric_selector::read_metric(root, s.name)});
    }
    cfg.results->append(FileOffender{std::move(path), std::move(values)});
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

int compare_paths(std::string_view a, std::string_view b) {
    std::vector<Component> ca = components(a), cb = components(b);
    std::size_t n = std::min(ca.size(), cb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (ca[i].kind != cb[i].kind) return ca[i].kind < cb[i].kind ? -1 : 1;
        if (ca[i].kind == ComponentKind::Normal) {
            int c = ca[i].name.compare(cb[i].name);  // byte-wise, as unsigned chars
            if (c != 0) return c < 0 ? -1 : 1;
        }
    }
    if (ca.size() == cb.size()) return 0;
    return ca.size() < cb.size() ? -1 : 1;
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

std::string format_cell(double value) {
    if (std::isnan(value)) return "NaN";
    if (value == std::trunc(value) && std::fabs(value) < 1e18) {
        return fmt::format("{}", zarnu_core::saturating_cast<std::int64_t>(value));
    }
    return fmt::format("{:.2f}", value);
}

std::string render_markdown(const std::vector<FileOffender>& offenders, const std::vector<MetricSelector>& selectors) {
    if (offenders.empty()) return "## Top Offenders\n\nNo matching files found.\n";
    std::string out = "## Top Offenders (by ";
    for (std::size_t i = 0; i < selectors.size(); ++i) {
        if (i > 0) out += ", ";
        out += selectors[i].name;
    }
    out += ")\n\n| File |";
    for (const MetricSelector& s : selectors) out += fmt::format(" {} |", s.label);
    out += "\n|---|";
    for (std::size_t i = 0; i < selectors.size(); ++i) out += "---:|";
    out += "\n";
    for (const FileOffender& f : offenders) {
        out += fmt::format("| {} |", f.path);
        for (const CliMetricValue& v : f.metrics) out += fmt::format(" {} |", format_cell(v.value));
        out += "\n";
    }
    return out;
}

std::string render_json(const std::vector<FileOffender>& offenders) {
    namespace json = zarnu_core::json;
    json::Array list;
    list.reserve(offenders.size());
    for (const FileOffender& f : offenders) {
        json::Array metrics;
        metrics.reserve(f.metrics.size());
        for (const CliMetricValue& v : f.metrics) {
            json::Object m;
            m.insert("name", v.name);
            m.insert("label", v.label);
            m.insert("value", v.value);  // the writer prints null when not finite
            metrics.emplace_back(std::move(m));
        }
        json::Object record;
        record.insert("path", f.path);
        record.insert("metrics", std::move(metrics));
        list.emplace_back(std::move(record));
    }
    std::string out = json::to_string_pretty(json::Value(std::move(list)));
    out += "\n";
    return out;
}

std::optional<std::string> build_report(const TopOffendersOpts& opts) {
    std::vector<MetricSelector> selectors = metric_selector::parse_metric_selectors(opts.metrics);
    if (selectors.empty()) {
        log::error(kTopOffendersTarget, "No valid metrics selected. See `zarnu top-offenders --help`.");
        return std::nullopt;
    }

    std::optional<zarnu_core::Language> language;
    if (opts.language_type && !opts.language_type->empty()) {
        auto parsed = zarnu_core::language_from_str(*opts.language_type);
        if (!parsed.ok()) {
            log::error(kTopOffendersTarget, "Unknown language type '{}'.", *opts.language_type);
            return std::nullopt;
        }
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
    if (!outcome.ok()) {
        log::error(kTopOffendersTarget, "{}", outcome.error().to_string());
        return std::nullopt;
    }

    // Every thread has been joined: the run holds the only handles.
    if (cfg.use_count() != 1 || cfg->results.use_count() != 1) {
        zarnu_core::invariant_failure("results Arc still has outstanding references");
    }
    std::optional<std::vector<FileOffender>> taken = cfg->results->take();
    if (!taken) zarnu_core::invariant_failure("results mutex poisoned");
    std::vector<FileOffender> offenders = std::move(*taken);

    rank_offenders(offenders, selectors);
    if (offenders.size() > opts.max_results) offenders.resize(opts.max_results);

    if (opts.output_format == TopOffendersFormat::Json) return render_json(offenders);
    return render_markdown(offenders, selectors);
}

void run_top_offenders(const TopOffendersOpts& opts) {
    std::optional<std::string> report = build_report(opts);
    if (!report) std::exit(1);
    bool ok = std::fwrite(report->data(), 1, report->size(), stdout) == report->size();
    ok = std::fflush(stdout) == 0 && ok;
    if (!ok) {
        log::error(kTopOffendersTarget, "failed to write to stdout");
        std::exit(1);
    }
}

}  // namespace zarnu_engine::top_offenders
