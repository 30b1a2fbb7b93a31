#include "cli/commands.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "cli/io.hpp"
#include "core/heap_growth.hpp"
#include "core/language.hpp"
#include "core/report.hpp"
#include "core/utf8.hpp"
#include "engine/analyze.hpp"
#include "engine/detection.hpp"
#include "engine/diff.hpp"
#include "engine/log.hpp"
#include "engine/source_text.hpp"
#include "engine/top_offenders.hpp"
#include "report/diff_report.hpp"
#include "report/github_markdown_docs.hpp"
#include "report/json_report.hpp"
#include "report/markdown_report.hpp"
#include "report/top_offenders_report.hpp"

namespace zarnu_cli {

namespace {

namespace log = zarnu_engine::log;
constexpr std::string_view kTarget = "zarnu::commands";

bool has_failing_diagnostic(const zarnu_core::MetricsReport& report) {
    const auto& diagnostics = report.analysis.diagnostics;
    return std::any_of(diagnostics.begin(), diagnostics.end(), [](const zarnu_core::ParseDiagnostic& d) {
        return d.severity == zarnu_core::DiagnosticSeverity::Error || d.severity == zarnu_core::DiagnosticSeverity::Fatal;
    });
}

std::uint8_t analyse_and_print(const MetricsArgs& args, zarnu_core::Language language);

std::uint8_t run_metrics(const MetricsArgs& args) {
    // One file: its report reads the whole space tree once more, fastest
    // from the huge pages it was built in.
    zarnu_core::memory::keep_freed_pages();
    if (!zarnu_core::utf8::is_valid(args.path)) {
        log::error(kTarget, "path is not valid UTF-8: {}", zarnu_core::utf8::to_lossy(args.path));
        return 1;
    }
    const std::string& path = args.path;

    zarnu_core::Language language{};
    if (args.language) {
        auto parsed = zarnu_core::language_from_str(*args.language);
        if (!parsed.ok()) {
            log::error(kTarget, "unknown --language value: {}", *args.language);
            return 1;
        }
        language = parsed.value();
    } else {
        auto detected = zarnu_engine::detection::detect_language(path);
        if (!detected) {
            log::error(kTarget, "could not detect language from path `{}`; pass --language explicitly", path);
            return 1;
        }
        language = *detected;
    }

    try {
        return analyse_and_print(args, language);
    } catch (const std::bad_alloc&) {
        // Whatever the file's analysis held is released by now.
        log::error(kTarget, "out of memory while analysing `{}`", path);
        return 1;
    }
}

// Reads, analyses and prints the file of a `metrics` run.
std::uint8_t analyse_and_print(const MetricsArgs& args, zarnu_core::Language language) {
    const std::string& path = args.path;
    auto text = zarnu_engine::read_source_text(path);
    if (!text.ok()) {
        log::error(kTarget, "failed to read `{}`: {}", path, text.error());
        return 1;
    }

    zarnu_core::AnalyzeMetricsInput input;
    input.source = zarnu_core::SourceFile(path, std::move(text).value());
    input.language = language;
    input.options.collect_contributions = args.profile == Profile::Default;
    input.options.setting_two = 4;
    input.options.setting_three = 0;

    auto analysed = zarnu_engine::analyze_metrics(std::move(input));
    if (!analysed.ok()) {
        log::error(kTarget, "analysis failed: {}", analysed.error().to_string());
        return 1;
    }
    const zarnu_core::MetricsReport& report = analysed.value();

    if (args.format == OutputFormat::Yaml || args.format == OutputFormat::Toml) {
        log::error(kTarget, "the {} format is reserved for a future phase; use --format json or markdown.",
                   to_debug(args.format));
        return 1;
    }

    if (args.format == OutputFormat::Json) {
        // Written as it is rendered: the text of a large file's report is
        // about as large as the report itself.
        int write_error = 0;
        const auto write = [&write_error](std::string_view piece) {
            if (write_error == 0) write_error = write_stdout(piece);
        };
        if (auto error = zarnu_report::json::write_metrics_json(report, args.pretty, write)) {
            log::error(kTarget, "failed to render JSON: {}", *error);
            return 3;
        }
        write("\n");
        if (write_error != 0) return 3;
    } else {
        std::string rendered = zarnu_report::markdown::render_metrics_markdown(report);
        rendered += '\n';
        if (write_stdout(rendered) != 0) return 3;
    }

    return has_failing_diagnostic(report) ? 1 : 0;
}

// Failures are logged under the command's own target and end with 1, a
// report that cannot be written with 3; a file that could not be analysed
// does not change the status.
std::uint8_t run_top_offenders_command(const TopOffendersOpts& opts) {
    namespace top = zarnu_engine::top_offenders;
    auto ranked = top::run_top_offenders(opts);
    if (!ranked.ok()) {
        log::error(top::kTopOffendersTarget, "{}", ranked.error());
        return 1;
    }
    std::string rendered = opts.output_format == top::TopOffendersFormat::Json
                               ? zarnu_report::top_offenders::render_json(ranked.value())
                               : zarnu_report::top_offenders::render_markdown(ranked.value());
    if (write_stdout(rendered) != 0) {
        log::error(top::kTopOffendersTarget, "failed to write to stdout");
        return 3;
    }
    return 0;
}

// The engine compares, the report renders, this writes the output, runs
// the `--fail-on` gates and picks the status. A comment that did not reach
// its reader is no success.
std::uint8_t run_diff_command(const DiffOpts& opts) {
    namespace diff = zarnu_engine::diff;
    using diff::kDiffTarget;
    auto outcome = diff::run_diff_inner(opts);
    if (!outcome.ok()) {
        log::error(kDiffTarget, "{}", outcome.error().to_string());
        return 1;
    }
    const diff::DiffRun& run = outcome.value();

    if (opts.output_format == diff::DiffFormat::Json) {
        zarnu_core::json::Object document = zarnu_report::diff::diff_json_document(run.rows);
        zarnu_report::diff::add_markdown_documents(document, run.documents);
        if (int err = write_stdout(zarnu_report::diff::render_diff_json(std::move(document))); err != 0) {
            log::error(kDiffTarget, "diff: failed to emit JSON output: {}", std::strerror(err));
            return 2;
        }
    } else {
        std::string comment = zarnu_report::diff::render_metrics_comment(
            run.rows, run.columns, run.baseline_label, run.base_revision, run.head_revision);
        if (!run.documents.empty()) {
            if (auto section = zarnu_report::docs::render_doc_section(run.documents, diff::doc_section_options(run))) {
                comment += '\n';
                comment += *section;
            }
        }
        if (int err = write_stdout(comment); err != 0) {
            log::error(kDiffTarget, "diff: failed to emit Markdown output: {}", std::strerror(err));
            return 2;
        }
    }
    // After the output, so that it is complete even when the build fails.
    std::vector<std::string> hits = diff::evaluate_fail_on(opts.fail_on, run.documents);
    if (!hits.empty()) {
        log::error(kDiffTarget, "--fail-on threshold crossed: {}", fmt::join(hits, ", "));
        return 2;
    }
    return run.analyzer_failed ? 1 : 0;
}

}  // namespace

std::uint8_t run(Command command) {
    if (auto* metrics = std::get_if<MetricsArgs>(&command)) {
        std::uint8_t status = run_metrics(*metrics);
        // A metrics failure is always logged as an error record, whether or
        // not the filter shows it.
        if (status == 0 && log::error_logged()) status = 1;
        return status;
    }
    if (auto* diff = std::get_if<DiffOpts>(&command)) return run_diff_command(*diff);
    return run_top_offenders_command(std::get<TopOffendersOpts>(command));
}

}  // namespace zarnu_cli
