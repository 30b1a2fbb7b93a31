#pragma once
// prism's parse of one source text, serialized, from a fresh instance of the
// WebAssembly module. Parses run one at a time (the module's runtime keeps
// process-wide state); reading the result is left to the caller.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarnu_ruby {

struct FreeBytes {
    void operator()(std::uint8_t* p) const noexcept { std::free(p); }
};

struct SerializedParse {
    std::unique_ptr<std::uint8_t, FreeBytes> bytes;
    std::size_t size = 0;
    // Why no result came, when none did.
    std::optional<std::string> failure;
};

// Bytes at the low end of the module's stack that must be intact after a
// parse: more than the deepest frame the module makes, so a stack that ran
// past them into the memory below cannot go unnoticed.
inline constexpr std::uint32_t kStackGuardBytes = 8192;

// Throws std::bad_alloc when the result cannot be copied out of the module.
SerializedParse serialize_parse(std::string_view source);

}  // namespace zarnu_ruby
