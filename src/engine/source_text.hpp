#pragma once
// Reading a source file for analysis; both commands read through here.
#include <cstdint>
#include <string>

#include "core/result.hpp"

namespace zarnu_engine {

// Files of this size or more cannot be addressed by 32-bit offsets.
inline constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 32;

// Reads a regular file of less than 4 GiB as UTF-8 text. Anything else (a
// directory, a FIFO, a device, a larger file, invalid UTF-8) fails with a
// readable reason, without blocking.
zarnu_core::Result<std::string, std::string> read_source_text(const std::string& path);

}  // namespace zarnu_engine
