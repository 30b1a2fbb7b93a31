#pragma once
// The `top-offenders` subcommand's command line: its options are declared
// here, in one place, and read back into the command's TopOffendersOpts.
#include "cli/command_line.hpp"
#include "engine/top_offenders.hpp"

namespace zarnu_cli {

using zarnu_engine::top_offenders::TopOffendersOpts;

// Adds the options of `top-offenders` to its subcommand; the caller sets the
// subcommand's one-line description afterwards.
void declare_top_offenders(CommandSpec& command);

// Reads the parsed values of the subcommand declared above.
TopOffendersOpts read_top_offenders(const ArgMatches& matches);

}  // namespace zarnu_cli
