#pragma once
#include <cstdint>

#include "cli/args.hpp"

namespace zarnu_cli {

// Runs one parsed command and returns the process exit status: for
// `metrics` 0, 1 (a failure, or an error diagnostic in the report) or 3 (the
// report could not be rendered or written); for `top-offenders` 0 (also
// with files not measured), 1 (a refusal or a failed run) or 3 (the output
// could not be written); for `diff` 0, 1 (the repository
// could not be read, or an analysis failed) or 2 (the output could not be
// produced or written).
std::uint8_t run(Command command);

}  // namespace zarnu_cli
