#include "cli/args.hpp"

#include <array>

namespace zarnu_cli {

namespace {

constexpr std::array<std::string_view, 4> kFormatValues = {"json", "markdown", "yaml", "toml"};
constexpr std::array<std::string_view, 3> kProfileValues = {"default", "ci", "strict"};

template <std::size_t N>
std::vector<std::string> texts(const std::array<std::string_view, N>& values) {
    return {values.begin(), values.end()};
}

// Index of `value` in `values`; the parser only lets listed values through.
template <std::size_t N>
std::size_t index_of(const std::array<std::string_view, N>& values, std::string_view value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value) return i;
    }
    return 0;
}

CommandSpec metrics_definition() {
    CommandSpec metrics("metrics");
    metrics
        .arg(ArgSpec::positional("path", "PATH")
                 .required()
                 .path_value()
                 .help("Path to the file to analyze. `zarnu metrics` never walks directories"))
        .arg(ArgSpec::option("language", "language", "LANGUAGE").help("Override language detection"))
        .arg(ArgSpec::option("format", "format", "FORMAT")
                 .default_value("json")
                 .possible_values(texts(kFormatValues))
                 .help("Output format"))
        .arg(ArgSpec::flag("pretty", "pretty").help("Pretty-print JSON output"))
        .arg(ArgSpec::option("profile", "profile", "PROFILE")
                 .default_value("default")
                 .possible_values(texts(kProfileValues))
                 .help("Built-in profile preset"));
    metrics.about("Analyze exactly one file and emit a metrics report");
    return metrics;
}

MetricsArgs read_metrics(const ArgMatches& m) {
    MetricsArgs args;
    args.path = m.value("path").value_or("");
    args.language = m.value("language");
    args.format = static_cast<OutputFormat>(index_of(kFormatValues, m.value("format").value_or("json")));
    args.pretty = m.flag("pretty");
    args.profile = static_cast<Profile>(index_of(kProfileValues, m.value("profile").value_or("default")));
    return args;
}

}  // namespace

std::string_view to_debug(OutputFormat format) noexcept {
    switch (format) {
        case OutputFormat::Json: return "Json";
        case OutputFormat::Markdown: return "Markdown";
        case OutputFormat::Yaml: return "Yaml";
        case OutputFormat::Toml: return "Toml";
    }
    return "Json";
}

CommandSpec cli_definition() {
    CommandSpec root{std::string(kProgramName)};
    root.about("Compute and report code metrics.")
        .long_about(
            "Compute and report code metrics.\n"
            "\n"
            "`--version` is an ordinary global flag here rather than built-in version handling, so that it can be "
            "combined with `--json`: `zarnu --version --json` prints the machine-readable record "
            "{\"name\":\"zarnu\",\"version\":\"1.4.0\"} that the CI integration reads to stamp its comment footer "
            "with the running version.")
        .arg(ArgSpec::flag("version", "version").short_name('V').global().help("Print version information and exit"))
        .arg(ArgSpec::flag("json", "json")
                 .global()
                 .requires_arg("version")
                 .help("Emit output as JSON. Currently only meaningful with `--version`; rejected unless "
                       "`--version` is also passed"))
        .help_subcommand();

    root.subcommand(metrics_definition());

    CommandSpec diff("diff");
    declare_diff(diff);
    diff.about("Compare metrics between two git revisions");
    root.subcommand(std::move(diff));

    CommandSpec top("top-offenders");
    declare_top_offenders(top);
    top.about("Rank files by one or more metrics (worst offenders first)");
    root.subcommand(std::move(top));
    return root;
}

Cli read_cli(const ArgMatches& matches) {
    Cli cli;
    cli.version = matches.flag("version");
    cli.json = matches.flag("json");
    const std::string* name = matches.subcommand_name();
    if (name == nullptr) return cli;
    const ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "metrics") {
        cli.command = read_metrics(sub);
    } else if (*name == "diff") {
        cli.command = read_diff(sub);
    } else if (*name == "top-offenders") {
        cli.command = read_top_offenders(sub);
    }
    return cli;
}

}  // namespace zarnu_cli
