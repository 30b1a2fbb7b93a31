#pragma once
// File reading and standard-output writing for the commands.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace zarnu_cli {

// Files of this size or more cannot be addressed by 32-bit offsets.
inline constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 32;

// Reads a regular file of less than 4 GiB as UTF-8 text. Anything else (a
// directory, a FIFO, a device, a larger file, invalid UTF-8) fails with a
// readable reason, without blocking.
zarnu_core::Result<std::string, std::string> read_source_text(const std::string& path);

// Writes the whole text to standard output in one piece, after anything
// already buffered there. Returns 0 or the errno of the failed write.
int write_stdout(std::string_view text);

}  // namespace zarnu_cli
