// The `diff` command line read into its options record.
#include "cli/diff_args.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/args.hpp"

namespace {

using zarnu_cli::DiffOpts;
using zarnu_cli::ParseOutcome;
using zarnu_engine::diff::DiffFormat;
using zarnu_engine::diff::FailOn;

// The options of `zarnu diff ARGS`; a failure when the parser refuses them.
DiffOpts parse_diff(std::vector<std::string> args) {
    args.insert(args.begin(), "diff");
    ParseOutcome outcome = zarnu_cli::parse_command_line(zarnu_cli::cli_definition(), args);
    EXPECT_EQ(outcome.status, ParseOutcome::Status::Ok) << outcome.text;
    zarnu_cli::Cli cli = zarnu_cli::read_cli(outcome.matches);
    if (!cli.command || !std::holds_alternative<DiffOpts>(*cli.command)) {
        ADD_FAILURE() << "no diff command";
        return {};
    }
    return std::get<DiffOpts>(*cli.command);
}

TEST(DiffArgs, DefaultsWhenNothingIsGiven) {
    DiffOpts opts = parse_diff({});
    EXPECT_FALSE(opts.from);
    EXPECT_FALSE(opts.to);
    EXPECT_TRUE(opts.metrics.empty());
    EXPECT_TRUE(opts.paths.empty());
    EXPECT_FALSE(opts.output_format);
    EXPECT_FALSE(opts.show_unchanged);
    EXPECT_TRUE(opts.ignore_generated);
    EXPECT_TRUE(opts.fail_on.empty());
}

TEST(DiffArgs, ListsSplitAtCommasOrTakeSeveralWords) {
    DiffOpts opts = parse_diff({"--from", "v1", "--to=HEAD", "-M", "cognitive,+cyclomatic", "--metrics=-mi.sei",
                                "-p", "a", "b", "-p", "c", "-I", "--exclude", "x,y", "--fail-on", "dmi-drop",
                                "--fail-on", " All ,FILLER-HIGH", "-O", "json", "--show-unchanged",
                                "--ignore-generated=false"});
    EXPECT_EQ(opts.from, "v1");
    EXPECT_EQ(opts.to, "HEAD");
    EXPECT_EQ(opts.metrics, (std::vector<std::string>{"cognitive", "+cyclomatic", "-mi.sei"}));
    EXPECT_EQ(opts.paths, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(opts.include.empty());
    EXPECT_EQ(opts.exclude, (std::vector<std::string>{"x,y"}));
    EXPECT_EQ(opts.fail_on, (std::vector<FailOn>{FailOn::DmiDrop, FailOn::All, FailOn::FillerHigh}));
    EXPECT_EQ(opts.output_format, DiffFormat::Json);
    EXPECT_TRUE(opts.show_unchanged);
    EXPECT_FALSE(opts.ignore_generated);

    EXPECT_TRUE(parse_diff({"--ignore-generated"}).ignore_generated);
    EXPECT_EQ(parse_diff({"-O", "markdown"}).output_format, DiffFormat::Markdown);
}

TEST(DiffArgs, RefusedValues) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--fail-on", "dmi_drop"}, "unknown --fail-on value `dmi_drop`"},
        {{"--fail-on", "dmi-drop,,filler-high"}, "invalid value '' for '--fail-on <FAIL_ON>': unknown --fail-on value ``"},
        {{"--ignore-generated", "false"}, "unexpected argument 'false' found"},
        {{"--ignore-generated=TRUE"}, "invalid value 'TRUE'"},
        {{"-O", "JSON"}, "invalid value 'JSON'"},
        {{"-M", "-mi.sei"}, "a value is required for '--metrics <METRICS>'"},
        {{"--from", "a", "--from", "b"}, "cannot be used multiple times"},
        {{"--to", "\xff"}, "invalid UTF-8 was detected in the value of '--to <TO>'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ParseOutcome outcome = zarnu_cli::parse_command_line(zarnu_cli::cli_definition(), args);
        EXPECT_EQ(outcome.status, ParseOutcome::Status::UsageError) << c.message;
        EXPECT_NE(outcome.text.find(c.message), std::string::npos) << outcome.text;
    }
    // Path values may be any bytes.
    EXPECT_EQ(parse_diff({"-p", "d\xff"}).paths, std::vector<std::string>{"d\xff"});
}

}  // namespace
