#include "cli/diff_args.hpp"

#include "engine/diff_opts.hpp"

namespace zarnu_cli {

namespace {

namespace diff = zarnu_engine::diff;

std::optional<std::string> check_fail_on(std::string_view item) {
    auto parsed = diff::parse_fail_on_flag(item);
    if (parsed.ok()) return std::nullopt;
    return std::move(parsed).error();
}

}  // namespace

void declare_diff(CommandSpec& command) {
    command.arg(ArgSpec::option("from", "from", "FROM").help("Base revision to compare from"))
        .arg(ArgSpec::option("to", "to", "TO").help("Head revision to compare to"))
        .arg(ArgSpec::option("metrics", "metrics", "METRICS")
                 .short_name('M')
                 .multiple()
                 .value_delimiter(',')
                 .help("Comma-separated metrics to compare (default: "
                       "cyclomatic,cognitive,nom.functions,loc.lloc,mi.visual_studio). Prefix with + for "
                       "higher-is-better, - for lower-is-better"))
        .arg(ArgSpec::option("paths", "paths", "PATHS")
                 .short_name('p')
                 .multiple()
                 .zero_or_more_values()
                 .path_value()
                 .help("Repository-relative files or directories to compare"))
        .arg(ArgSpec::option("include", "include", "INCLUDE")
                 .short_name('I')
                 .multiple()
                 .zero_or_more_values()
                 .help("Glob to include files"))
        .arg(ArgSpec::option("exclude", "exclude", "EXCLUDE")
                 .short_name('X')
                 .multiple()
                 .zero_or_more_values()
                 .help("Glob to exclude files"))
        .arg(ArgSpec::option("output_format", "output-format", "OUTPUT_FORMAT")
                 .short_name('O')
                 .possible_values({"markdown", "json"})
                 .help("Output format"))
        .arg(ArgSpec::flag("show_unchanged", "show-unchanged").help("Show files where all metrics are unchanged"))
        .arg(ArgSpec::option("ignore_generated", "ignore-generated", "IGNORE_GENERATED")
                 .optional_attached_value("true")
                 .default_value("true")
                 .possible_values({"true", "false"})
                 .help("Skip files marked as generated via `linguist-generated` git attributes"))
        .arg(ArgSpec::option("fail_on", "fail-on", "FAIL_ON")
                 .multiple()
                 .value_delimiter(',')
                 .check(check_fail_on)
                 .help("Exit non-zero when the named thresholds are crossed (comma-separated: `dmi-drop`, "
                       "`new-broken-link`, `filler-high`, `all`)"));
}

DiffOpts read_diff(const ArgMatches& matches) {
    DiffOpts opts;
    opts.from = matches.value("from");
    opts.to = matches.value("to");
    opts.metrics = matches.values("metrics");
    opts.paths = matches.values("paths");
    opts.include = matches.values("include");
    opts.exclude = matches.values("exclude");
    if (auto format = matches.value("output_format")) {
        opts.output_format = *format == "json" ? diff::DiffFormat::Json : diff::DiffFormat::Markdown;
    }
    opts.show_unchanged = matches.flag("show_unchanged");
    opts.ignore_generated = matches.value("ignore_generated").value_or("true") == "true";
    for (const std::string& item : matches.values("fail_on")) {
        // The parser let only valid items through.
        if (auto parsed = diff::parse_fail_on_flag(item); parsed.ok()) opts.fail_on.push_back(parsed.value());
    }
    return opts;
}

}  // namespace zarnu_cli
