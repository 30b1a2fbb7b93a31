// The per-file comparison of `diff`: both sides of each source file through
// its analyzer, the selected metrics read from the two root spaces.
#include <algorithm>
#include <new>
#include <array>
#include <cstdint>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "core/parser_console.hpp"
#include "core/saturate.hpp"
#include "core/utf8.hpp"
#include "engine/concurrent_files.hpp"
#include "engine/diff.hpp"
#include "engine/log.hpp"
#include "engine/measured_past_errors.hpp"
#include "core/path_order.hpp"
#include "engine/source_text.hpp"

namespace zarnu_engine::diff {

using zarnu_core::compare_paths;

namespace {

constexpr std::array<std::string_view, 5> kSqlDefaults = {
    "sql.change_risk_score", "sql.maintainability_index", "sql.review_burden_index", "sql.cognitive_complexity",
    "sql.loc.code",
};

bool is_failing(zarnu_core::DiagnosticSeverity severity) {
    return severity == zarnu_core::DiagnosticSeverity::Error || severity == zarnu_core::DiagnosticSeverity::Fatal;
}

// The selected metrics of one side's root space, in selector order.
using SideValues = std::vector<double>;

SideValues read_selected(const zarnu_core::MetricSpace& root, const std::vector<MetricSelector>& selectors) {
    SideValues values;
    values.reserve(selectors.size());
    for (const MetricSelector& s : selectors) values.push_back(metric_selector::read_metric(root.metrics, s.name));
    return values;
}

MetricDiff compare_metric(const MetricSelector& selector, double baseline, double current, const FileDiff& row) {
    MetricDiff d;
    d.name = selector.name;
    d.label = selector.label;
    d.current = current;
    d.baseline = baseline;
    d.delta = d.current - d.baseline;
    d.higher_is_better = selector.higher_is_better;
    d.is_new = row.is_new;
    d.is_deleted = row.is_deleted;
    d.baseline_failed = row.baseline_failed;
    d.current_failed = row.current_failed;
    d.baseline_syntax_errors = row.baseline_syntax_errors;
    d.current_syntax_errors = row.current_syntax_errors;
    return d;
}

// The row-order key: the first "nom.functions" current value, truncated.
std::int64_t function_count(const FileDiff& row) {
    for (const MetricDiff& d : row.metrics) {
        if (d.name == "nom.functions") return zarnu_core::saturating_cast<std::int64_t>(d.current);
    }
    return 0;
}

}  // namespace

std::string_view side_word(Side side) noexcept { return side == Side::Baseline ? "baseline" : "current"; }

void note_lfs_pointer(Side side, std::string_view path) {
    log::warn(kDiffTarget, "Skipping {} for {}: a Git LFS pointer, not the file; the file is not compared",
              side_word(side), path);
}

GoneSide::GoneSide(const zarnu_git::ChangedFile& file, Side side, bool& run_failed)
    : failed(file.status == zarnu_git::ChangeStatus::Deleted && side == Side::Baseline ? own_failed_ : run_failed) {
    if (&failed == &own_failed_) warnings_.emplace();
}

std::optional<std::string> read_side(const SideReader& read, Side side, std::string_view path, bool& failed,
                                     bool too_large_fails, bool* absent) {
    auto bytes = read(side, path);
    if (bytes.ok()) {
        if (bytes.value().size() < kMaxSourceBytes) return std::move(bytes).value();
        const std::string reason = fmt::format("file is too large ({} bytes)", bytes.value().size());
        if (too_large_fails) {
            log::error(kDiffTarget, "Skipping {} for {}: {}", side_word(side), path, reason);
            failed = true;
        } else {
            log::warn(kDiffTarget, "Skipping {} for {}: {}", side_word(side), path, reason);
        }
        return std::nullopt;
    }
    // A file absent at a revision (a push whose previous commit is not in
    // the clone, say) loses that side; a repository that cannot be read (a
    // corrupt object) fails the run too.
    if (bytes.error().kind() == zarnu_git::GitError::Kind::Internal) {
        log::error(kDiffTarget, "Skipping {} for {}: {}", side_word(side), path, bytes.error().to_string());
        failed = true;
    } else {
        log::warn(kDiffTarget, "Skipping {} for {}: {}", side_word(side), path, bytes.error().to_string());
        if (absent != nullptr) *absent = true;
    }
    return std::nullopt;
}

std::optional<zarnu_core::MetricSpace> analyze_blob(std::string bytes, Side side, std::string_view path,
                                                    const zarnu_core::LanguageAnalyzer& analyzer,
                                                    const zarnu_core::AnalysisOptions& options,
                                                    bool& analyzer_failed, bool* syntax_errors) {
    const std::string_view word = side_word(side);
    if (!zarnu_core::utf8::is_valid(bytes)) {
        log::error(kDiffTarget, "Skipping {} for {}: not valid UTF-8", word, path);
        analyzer_failed = true;
        return std::nullopt;
    }
    std::optional<zarnu_core::AnalysisResult> result;
    // Among many files a parser's report line must name its file and side.
    const zarnu_core::ParserConsole console([path, word](std::string_view line) {
        log::warn(kParserReportTarget, "{} ({}): {}", path, word, line);
    });
    try {
        zarnu_core::SourceFile source{std::string(path), std::move(bytes)};
        result.emplace(analyzer.analyze(source, options));
    } catch (const std::bad_alloc&) {
        // The side's analysis is gone with its memory; the other files go on.
        log::error(kDiffTarget, "out of memory while analysing `{}` ({})", path, word);
        analyzer_failed = true;
        return std::nullopt;
    }
    zarnu_core::AnalysisResult& analysis = *result;
    if (!analysis.ok()) {
        log::error(kDiffTarget, "{} ({}): analyzer failed: {}", path, word, analysis.error().to_string());
        analyzer_failed = true;
        return std::nullopt;
    }
    bool no_tree = false;
    // A parser may report one error many times; its record says it once.
    std::set<std::tuple<bool, std::string_view, std::string_view>> logged;
    for (const zarnu_core::ParseDiagnostic& d : analysis.value().diagnostics) {
        const bool repeated = !logged.emplace(is_failing(d.severity), d.code, d.message).second;
        if (syntax_errors != nullptr && measured_past_errors(d)) *syntax_errors = true;
        if (is_failing(d.severity)) {
            if (!repeated) log::error(kDiffTarget, "{} ({}): {}: {}", path, word, d.code, d.message);
            analyzer_failed = true;
            no_tree = no_tree || d.severity == zarnu_core::DiagnosticSeverity::Fatal;
        } else if (!repeated) {
            log::warn(kDiffTarget, "{} ({}): {}: {}", path, word, d.code, d.message);
        }
    }
    // A parse that gave no tree measured nothing: its zeros are no values.
    if (no_tree) return std::nullopt;
    return std::move(analysis.value().root);
}

namespace {

constexpr std::string_view kLfsVersion = "version https://git-lfs.github.com/spec/v1\n";

}  // namespace

bool begins_as_lfs_pointer(std::string_view bytes) noexcept {
    // Git LFS keeps its pointers below 1024 bytes.
    return bytes.size() < 1024 && bytes.starts_with(kLfsVersion);
}

bool is_lfs_pointer(std::string_view bytes) noexcept {
    if (!bytes.starts_with(kLfsVersion)) return false;
    bytes.remove_prefix(kLfsVersion.size());
    constexpr std::string_view kOid = "oid sha256:";
    if (!bytes.starts_with(kOid)) return false;
    bytes.remove_prefix(kOid.size());
    constexpr std::size_t kOidDigits = 64;
    if (bytes.size() < kOidDigits) return false;
    for (char c : bytes.substr(0, kOidDigits)) {
        if (!zarnu_core::is_ascii_digit(c) && (c < 'a' || c > 'f')) return false;
    }
    bytes.remove_prefix(kOidDigits);
    constexpr std::string_view kSize = "\nsize ";
    if (!bytes.starts_with(kSize)) return false;
    bytes.remove_prefix(kSize.size());
    // The digits of the size, then the last line feed and nothing more.
    if (bytes.size() < 2 || bytes.back() != '\n') return false;
    bytes.remove_suffix(1);
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return zarnu_core::is_ascii_digit(c); });
}

std::uint64_t change_cost(const zarnu_git::ChangedFile& file, const SideSizer& size) {
    std::uint64_t cost = 0;
    if (file.status != zarnu_git::ChangeStatus::Added) cost += size(Side::Baseline, file.path);
    if (file.status != zarnu_git::ChangeStatus::Deleted) cost += size(Side::Current, file.path);
    return cost;
}

void for_each_side(std::size_t count, std::optional<std::size_t> jobs,
                   const std::function<void(std::size_t, Side, bool&)>& side_work, bool& failed,
                   const std::function<std::uint64_t(std::size_t)>& cost) {
    struct Held {
        std::string records;
        bool failed = false;
    };
    std::vector<Held> held(count * 2);
    std::vector<std::size_t> order;
    if (cost) {
        std::vector<std::uint64_t> costs(count);
        for (std::size_t i = 0; i < count; ++i) costs[i] = cost(i);
        order.resize(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    }
    // One work item is one file, its baseline then its current side: the two
    // texts mostly agree, so the second analysis finds the first one's
    // predictions in the thread's caches.
    auto error = run_indexed(count, jobs, [&](std::size_t i) {
        for (const Side side : {Side::Baseline, Side::Current}) {
            log::HeldRecords hold;
            Held& out = held[i * 2 + (side == Side::Baseline ? 0 : 1)];
            try {
                side_work(i, side, out.failed);
            } catch (const std::bad_alloc&) {
                // Out of memory past the analysis (which names its file), as
                // in reading the side or in the record of its failure.
                log::out_of_memory(kDiffTarget);
                out.failed = true;
            } catch (const std::exception& e) {
                log::error(kDiffTarget, "analysis of a {} side failed: {}", side_word(side), e.what());
                out.failed = true;
            } catch (...) {
                log::error(kDiffTarget, "analysis of a {} side failed", side_word(side));
                out.failed = true;
            }
            out.records = hold.take();
        }
    }, order);
    for (const Held& h : held) {
        log::write_held(h.records);
        failed = failed || h.failed;
    }
    if (error) {
        log::error(kDiffTarget, "{}", error->to_string());
        failed = true;
    }
}

Comparison compare_source_files(const std::vector<SourceChange>& files,
                                const std::optional<std::vector<MetricSelector>>& chosen,
                                const AnalyzerRegistry& registry, const SideReader& read, bool& analyzer_failed,
                                std::optional<std::size_t> jobs, const SideSizer& size) {
    Comparison out;
    const bool fixed = chosen.has_value();
    std::vector<MetricSelector> code_defaults, sql_defaults;
    if (fixed) {
        out.columns = *chosen;
    } else {
        code_defaults = metric_selector::parse_metric_selectors({});
        sql_defaults = metric_selector::parse_metric_selectors({kSqlDefaults.begin(), kSqlDefaults.end()});
    }
    // No profile: contributions off, then 4 and 0.
    const zarnu_core::AnalysisOptions options{};

    const auto selectors_for = [&](const SourceChange& change) -> const std::vector<MetricSelector>& {
        return fixed ? *chosen : (change.language == zarnu_core::Language::Sql ? sql_defaults : code_defaults);
    };

    // Both sides of every file, analysed on the pool down to the selected
    // values; a file without an analyzer is not read.
    std::vector<std::array<std::optional<SideValues>, 2>> sides(files.size());
    // Sides the file does not have at their revision after all, sides
    // measured despite syntax errors, and sides that are Git LFS pointers.
    std::vector<std::array<bool, 2>> absent(files.size(), {false, false});
    std::vector<std::array<bool, 2>> syntax_errors(files.size(), {false, false});
    std::vector<std::array<bool, 2>> pointer(files.size(), {false, false});
    for_each_side(files.size(), jobs, [&](std::size_t i, Side side, bool& failed) {
        const SourceChange& change = files[i];
        if (side == Side::Baseline && change.file.status == zarnu_git::ChangeStatus::Added) return;
        if (side == Side::Current && change.file.status == zarnu_git::ChangeStatus::Deleted) return;
        std::unique_ptr<zarnu_core::LanguageAnalyzer> analyzer = registry.analyzer_for(change.language);
        if (!analyzer) return;
        const int s = static_cast<int>(side);
        const GoneSide gone(change.file, side, failed);
        std::optional<std::string> bytes = read_side(read, side, change.file.path, gone.failed, true, &absent[i][s]);
        if (!bytes) return;
        if (is_lfs_pointer(*bytes)) {
            note_lfs_pointer(side, change.file.path);
            pointer[i][s] = true;
            return;
        }
        std::optional<zarnu_core::MetricSpace> root = analyze_blob(std::move(*bytes), side, change.file.path, *analyzer,
                                                                   options, gone.failed, &syntax_errors[i][s]);
        if (root) sides[i][s] = read_selected(*root, selectors_for(change));
    }, analyzer_failed, size ? std::function<std::uint64_t(std::size_t)>([&](std::size_t i) {
        return registry.analyzer_for(files[i].language) ? change_cost(files[i].file, size) : 0;
    }) : nullptr);

    for (std::size_t i = 0; i < files.size(); ++i) {
        const SourceChange& change = files[i];
        if (!registry.analyzer_for(change.language)) continue;
        const std::vector<MetricSelector>& selectors = selectors_for(change);
        if (!fixed) {
            for (const MetricSelector& s : selectors) {
                auto known = [&](const MetricSelector& c) { return c.name == s.name; };
                if (std::none_of(out.columns.begin(), out.columns.end(), known)) out.columns.push_back(s);
            }
        }
        // A pointer stands for a file the repository does not hold: nothing
        // to compare (its note is logged).
        if (pointer[i][0] || pointer[i][1]) continue;
        const auto& baseline = sides[i][static_cast<int>(Side::Baseline)];
        const auto& current = sides[i][static_cast<int>(Side::Current)];

        FileDiff row;
        row.path = change.file.path;
        row.is_new = change.file.status == zarnu_git::ChangeStatus::Added && !baseline;
        row.is_deleted = change.file.status == zarnu_git::ChangeStatus::Deleted;
        // A side the file has that gave no values (each such side logged an
        // error).
        row.baseline_failed = change.file.status != zarnu_git::ChangeStatus::Added && !baseline &&
                              !absent[i][static_cast<int>(Side::Baseline)];
        row.current_failed = change.file.status != zarnu_git::ChangeStatus::Deleted && !current &&
                             !absent[i][static_cast<int>(Side::Current)];
        row.baseline_syntax_errors = baseline && syntax_errors[i][static_cast<int>(Side::Baseline)];
        row.current_syntax_errors = current && syntax_errors[i][static_cast<int>(Side::Current)];
        row.metrics.reserve(selectors.size());
        for (std::size_t m = 0; m < selectors.size(); ++m) {
            row.metrics.push_back(
                compare_metric(selectors[m], baseline ? (*baseline)[m] : 0.0, current ? (*current)[m] : 0.0, row));
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

void keep_and_order_rows(std::vector<FileDiff>& rows, bool show_unchanged) {
    if (!show_unchanged) {
        // `delta != 0` also holds for NaN. A side not analysed is no
        // comparison, and one measured despite syntax errors a doubtful one:
        // their rows stay to say so.
        std::erase_if(rows, [](const FileDiff& row) {
            if (!row.metrics.empty() && (row.baseline_failed || row.current_failed || row.baseline_syntax_errors ||
                                         row.current_syntax_errors)) {
                return false;
            }
            return std::none_of(row.metrics.begin(), row.metrics.end(), [](const MetricDiff& d) { return d.delta != 0.0; });
        });
    }
    if (rows.size() < 2) return;
    std::stable_sort(rows.begin(), rows.end(), [](const FileDiff& a, const FileDiff& b) {
        std::int64_t ka = function_count(a), kb = function_count(b);
        if (ka != kb) return ka > kb;
        return compare_paths(a.path, b.path) < 0;
    });
}

}  // namespace zarnu_engine::diff
