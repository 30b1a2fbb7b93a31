#include "core/line_index.hpp"

#include <cstring>

namespace zarnu_core {

LineIndex::LineIndex(std::string_view text) {
    line_starts_.reserve(text.size() / 32 + 1);
    line_starts_.push_back(0);
    const char* data = text.data();
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        const void* hit = std::memchr(data + pos, '\n', n - pos);
        if (!hit) break;
        std::size_t j = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        line_starts_.push_back(static_cast<std::uint32_t>(j + 1));
        pos = j + 1;
    }
}

}  // namespace zarnu_core
