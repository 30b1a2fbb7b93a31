#include "cli/commands.hpp"

#include <algorithm>
#include <cstring>

#include "cli/io.hpp"
#include "core/language.hpp"
#include "core/report.hpp"
#include "core/utf8.hpp"
#include "engine/analyze.hpp"
#include "engine/detection.hpp"
#include "engine/log.hpp"
#include "report/json_report.hpp"
#include "report/markdown_report.hpp"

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

std::uint8_t run_metrics(const MetricsArgs& args) {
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

    auto text = read_source_text(path);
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

    std::string rendered;
    if (args.format == OutputFormat::Json) {
        auto json = zarnu_report::json::render_metrics_json(report, args.pretty);
        if (!json.ok()) {
            log::error(kTarget, "failed to render JSON: {}", json.error());
            return 3;
        }
        rendered = std::move(json).value();
    } else {
        rendered = zarnu_report::markdown::render_metrics_markdown(report);
    }
    rendered += '\n';
    if (write_stdout(rendered) != 0) return 3;

    return has_failing_diagnostic(report) ? 1 : 0;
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
    if (auto* top = std::get_if<TopOffendersArgs>(&command)) {
        // Its failures end the process with 1 from inside; a file that could
        // not be analysed does not change the status.
        run_top_offenders(std::move(*top));
    }
    return 0;
}

}  // namespace zarnu_cli
