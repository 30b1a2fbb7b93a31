#pragma once
// The `diff` subcommand's command line, and the command itself: the engine
// compares, the report renders, this writes the output and picks the status.
#include <cstdint>

#include "cli/command_line.hpp"
#include "engine/diff_opts.hpp"

namespace zarnu_cli {

using zarnu_engine::diff::DiffOpts;

// Adds the options of `diff` to its subcommand; the caller sets the
// subcommand's one-line description afterwards.
void declare_diff(CommandSpec& command);

// Reads the parsed values of the subcommand declared above.
DiffOpts read_diff(const ArgMatches& matches);

// Runs `zarnu diff` and returns its exit status: 0; 1 when the run failed or
// an analysis reported an error; 2 when the output could not be written.
std::uint8_t run_diff(const DiffOpts& opts);

}  // namespace zarnu_cli
