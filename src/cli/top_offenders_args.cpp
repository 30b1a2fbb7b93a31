#include "cli/top_offenders_args.hpp"

namespace zarnu_cli {

void declare_top_offenders(CommandSpec& command) {
    command
        .arg(ArgSpec::option("metrics", "metric", "METRICS")
                 .short_name('M')
                 .required()
                 .multiple()
                 .allow_hyphen_values()
                 .help("Metric to rank by. Repeatable; order matters — the first `--metric` is the primary sort "
                       "key, the next breaks ties, etc")
                 .long_help("Metric to rank by. Repeatable; order matters — the first `--metric` is the primary "
                            "sort key, the next breaks ties, etc.\n\nPrefix with `+` to flip a metric to "
                            "higher-is-better (best at top) or `-` for lower-is-better. Without a prefix the "
                            "metric's default polarity is used. Known names: `cyclomatic`, `cognitive`, "
                            "`nom.functions`, `loc.lloc`, `mi.original`, `mi.sei`, `mi.visual_studio`, "
                            "`halstead.volume`, `abc`."))
        .arg(ArgSpec::option("max_results", "max-results", "MAX_RESULTS")
                 .default_value("10")
                 .check(check_unsigned)
                 .help("Maximum number of offenders to return"))
        .arg(ArgSpec::option("output_format", "output-format", "OUTPUT_FORMAT")
                 .short_name('O')
                 .default_value("markdown")
                 .possible_values({"markdown", "json"})
                 .help("Output format"))
        .arg(ArgSpec::option("include", "include", "INCLUDE")
                 .short_name('I')
                 .multiple()
                 .help("Glob to include files. Repeat the flag for multiple patterns"))
        .arg(ArgSpec::option("exclude", "exclude", "EXCLUDE")
                 .short_name('X')
                 .multiple()
                 .help("Glob to exclude files. Repeat the flag for multiple patterns"))
        .arg(ArgSpec::option("num_jobs", "num-jobs", "NUM_JOBS")
                 .short_name('j')
                 .check(check_unsigned)
                 .help("Number of parser jobs"))
        .arg(ArgSpec::option("language_type", "language-type", "LANGUAGE_TYPE")
                 .short_name('l')
                 .help("Language type override (skip auto-detection)"))
        .arg(ArgSpec::positional("paths", "PATHS")
                 .required()
                 .multiple()
                 .path_value()
                 .help("One or more files or directories to analyze"));
}

TopOffendersOpts read_top_offenders(const ArgMatches& matches) {
    using zarnu_engine::top_offenders::TopOffendersFormat;
    TopOffendersOpts opts;
    opts.metrics = matches.values("metrics");
    opts.max_results = parse_unsigned(matches.value("max_results").value_or("10")).value_or(10);
    opts.output_format = matches.value("output_format").value_or("markdown") == "json" ? TopOffendersFormat::Json
                                                                                      : TopOffendersFormat::Markdown;
    opts.include = matches.values("include");
    opts.exclude = matches.values("exclude");
    if (auto jobs = matches.value("num_jobs")) opts.num_jobs = parse_unsigned(*jobs);
    opts.language_type = matches.value("language_type");
    opts.paths = matches.values("paths");
    return opts;
}

}  // namespace zarnu_cli
