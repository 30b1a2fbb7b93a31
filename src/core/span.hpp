#pragma once
#include <cstdint>

namespace zarnu_core {

// Byte range [start_byte, end_byte) and the 1-based inclusive lines it covers.
struct SourceSpan {
    std::uint32_t start_byte = 0;
    std::uint32_t end_byte = 0;
    std::uint32_t start_line = 0;
    std::uint32_t end_line = 0;

    friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

}  // namespace zarnu_core
