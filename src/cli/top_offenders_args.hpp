#pragma once
// The `top-offenders` subcommand's command line: its options are declared
// here, in one place, and read back into TopOffendersArgs.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"

namespace zarnu_cli {

struct TopOffendersArgs {
    std::vector<std::string> metrics;
    std::size_t max_results = 10;
    std::string output_format = "markdown";
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::optional<std::size_t> num_jobs;
    std::optional<std::string> language_type;
    std::vector<std::string> paths;
};

// Adds the options of `top-offenders` to its subcommand; the caller sets the
// subcommand's one-line description afterwards.
void declare_top_offenders(CommandSpec& command);

// Reads the parsed values of the subcommand declared above.
TopOffendersArgs read_top_offenders(const ArgMatches& matches);

// Runs the command; ends the process itself on failure.
void run_top_offenders(TopOffendersArgs args);

}  // namespace zarnu_cli
