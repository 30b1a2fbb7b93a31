#pragma once
// Standard-output writing for the commands.
#include <string_view>

namespace zarnu_cli {

// Writes the whole text to standard output in one piece, after anything
// already buffered there. Returns 0 or the errno of the failed write.
int write_stdout(std::string_view text);

}  // namespace zarnu_cli
