#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/args.hpp"
#include "core/utf8.hpp"

namespace {

using zarnu_cli::ArgSpec;
using zarnu_cli::CommandSpec;
using zarnu_cli::ParseOutcome;
using Status = ParseOutcome::Status;

// A command shaped like the ranking subcommand: repeatable options, values
// that begin with '-', unsigned numbers, and a list of paths.
CommandSpec ranking_command() {
    CommandSpec root("tool");
    root.arg(ArgSpec::flag("version", "version").short_name('V').global()).help_subcommand();
    CommandSpec rank("rank");
    rank.arg(ArgSpec::option("metrics", "metric", "METRICS").short_name('M').required().multiple().allow_hyphen_values())
        .arg(ArgSpec::option("max", "max-results", "MAX").default_value("10").check(zarnu_cli::check_unsigned))
        .arg(ArgSpec::option("format", "output-format", "FORMAT").short_name('O').default_value("markdown")
                 .possible_values({"markdown", "json"}))
        .arg(ArgSpec::option("include", "include", "INCLUDE").short_name('I').multiple())
        .arg(ArgSpec::option("jobs", "num-jobs", "JOBS").short_name('j').check(zarnu_cli::check_unsigned))
        .arg(ArgSpec::positional("paths", "PATHS").required().multiple().path_value());
    root.subcommand(std::move(rank));
    return root;
}

ParseOutcome parse(const CommandSpec& spec, std::vector<std::string> args) {
    return zarnu_cli::parse_command_line(spec, args);
}

TEST(CommandLine, ReadsRepeatedOptionsHyphenValuesAndPathLists) {
    CommandSpec spec = ranking_command();
    auto outcome = parse(spec, {"rank", "-M", "-cyclomatic", "--metric=cognitive,loc", "-Ojson", "-I", "a/**",
                                "--include", "b", "-j", "+3", "src", "-V", "--", "-odd"});
    ASSERT_EQ(outcome.status, Status::Ok) << outcome.text;
    EXPECT_TRUE(outcome.matches.flag("version"));
    const auto& m = *outcome.matches.subcommand_matches();
    EXPECT_EQ(*outcome.matches.subcommand_name(), "rank");
    EXPECT_EQ(m.values("metrics"), (std::vector<std::string>{"-cyclomatic", "cognitive,loc"}));
    EXPECT_EQ(m.value("format"), "json");
    EXPECT_EQ(m.values("include"), (std::vector<std::string>{"a/**", "b"}));
    EXPECT_EQ(zarnu_cli::parse_unsigned(*m.value("jobs")), 3u);
    EXPECT_EQ(m.values("paths"), (std::vector<std::string>{"src", "-odd"}));
    // Defaults are values but were not given.
    EXPECT_EQ(m.value("max"), "10");
    EXPECT_FALSE(m.present("max"));
    EXPECT_EQ(m.values("absent"), std::vector<std::string>{});
}

TEST(CommandLine, RefusesBadValuesAndMissingArguments) {
    CommandSpec spec = ranking_command();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"rank", "-M", "x", "--max-results", "-1", "p"}, "a value is required for '--max-results <MAX>'"},
        {{"rank", "-M", "x", "--max-results", "1.5", "p"}, "invalid value '1.5' for '--max-results <MAX>'"},
        {{"rank", "-M", "x", "--max-results=99999999999999999999", "p"}, "number too large"},
        {{"rank", "-M", "x", "-O", "JSON", "p"}, "[possible values: markdown, json]"},
        {{"rank", "-M", "x", "-O", "json"}, "the following required arguments were not provided:\n  <PATHS>..."},
        {{"rank", "p"}, "the following required arguments were not provided:\n  --metric <METRICS>"},
        {{"rank", "-M", "x", "p", "-I"}, "a value is required for '--include <INCLUDE>'"},
        {{"rank", "-M", "x", "-j", "2", "-j", "3", "p"}, "cannot be used multiple times"},
        {{"rank", "-M", "x", "-Z", "p"}, "unexpected argument '-Z' found"},
        {{"rank", "-V", "-V", "-M", "x", "p"}, "cannot be used multiple times"},
        {{"help", "rank", "extra"}, "unrecognized subcommand 'extra'"},
    };
    for (const Case& c : cases) {
        auto outcome = parse(spec, c.args);
        EXPECT_EQ(outcome.status, Status::UsageError) << c.message;
        EXPECT_NE(outcome.text.find(c.message), std::string::npos) << outcome.text;
        EXPECT_NE(outcome.text.find("Usage: tool"), std::string::npos) << outcome.text;
    }
}

TEST(CommandLine, HelpComesFromTheCommandItNames) {
    CommandSpec spec = ranking_command();
    for (const auto& args : std::vector<std::vector<std::string>>{{"help", "rank"}, {"rank", "--help"}, {"rank", "-h"}}) {
        auto outcome = parse(spec, args);
        ASSERT_EQ(outcome.status, Status::Help);
        EXPECT_NE(outcome.text.find("Usage: tool rank [OPTIONS] --metric <METRICS> <PATHS>..."), std::string::npos)
            << outcome.text;
    }
}

TEST(CommandLine, ZarnuDefinitionReadsIntoTheCliRecord) {
    CommandSpec spec = zarnu_cli::cli_definition();
    auto outcome = parse(spec, {"metrics", "x.sql", "--profile", "ci", "--format", "markdown", "--pretty",
                                "--language", "sql"});
    ASSERT_EQ(outcome.status, Status::Ok) << outcome.text;
    zarnu_cli::Cli cli = zarnu_cli::read_cli(outcome.matches);
    EXPECT_FALSE(cli.version);
    ASSERT_TRUE(cli.command.has_value());
    const auto& m = std::get<zarnu_cli::MetricsArgs>(*cli.command);
    EXPECT_EQ(m.path, "x.sql");
    EXPECT_EQ(m.language, "sql");
    EXPECT_EQ(m.format, zarnu_cli::OutputFormat::Markdown);
    EXPECT_TRUE(m.pretty);
    EXPECT_EQ(m.profile, zarnu_cli::Profile::Ci);

    auto defaults = zarnu_cli::read_cli(parse(spec, {"metrics", "x.sql"}).matches);
    const auto& d = std::get<zarnu_cli::MetricsArgs>(*defaults.command);
    EXPECT_EQ(d.format, zarnu_cli::OutputFormat::Json);
    EXPECT_EQ(d.profile, zarnu_cli::Profile::Default);
    EXPECT_FALSE(d.language.has_value());
    EXPECT_FALSE(d.pretty);
}

TEST(Utf8, ValidatesAndReplacesLikeTheStandard) {
    struct Case {
        std::string_view bytes;
        bool valid;
        std::string_view lossy;
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xE2\x82", false, "\xEF\xBF\xBD"},                           // truncated
        {"\xE2\x82x", false, "\xEF\xBF\xBDx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zarnu_core::utf8::is_valid(c.bytes), c.valid);
        EXPECT_EQ(zarnu_core::utf8::to_lossy(c.bytes), c.lossy);
    }
}

}  // namespace
