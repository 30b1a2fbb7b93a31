#pragma once
// The `diff` subcommand's command line: its options are declared here, in
// one place, and read back into the command's DiffOpts.
#include "cli/command_line.hpp"
#include "engine/diff_opts.hpp"

namespace zarnu_cli {

using zarnu_engine::diff::DiffOpts;

// Adds the options of `diff` to its subcommand; the caller sets the
// subcommand's one-line description afterwards.
void declare_diff(CommandSpec& command);

// Reads the parsed values of the subcommand declared above.
DiffOpts read_diff(const ArgMatches& matches);

}  // namespace zarnu_cli
