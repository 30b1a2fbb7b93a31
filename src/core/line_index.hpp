#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarnu_core {

// Byte offsets of line starts: 0, then one past every line feed.
class LineIndex {
public:
    LineIndex() : line_starts_{0} {}
    explicit LineIndex(std::string_view text);

    // 1-based line of a byte offset. An offset on a line feed belongs to the
    // line it ends; offsets past the end belong to the last line.
    std::uint32_t line_for_offset(std::uint32_t offset) const noexcept {
        auto it = std::lower_bound(line_starts_.begin(), line_starts_.end(), offset);
        auto p = static_cast<std::uint32_t>(it - line_starts_.begin());
        if (it != line_starts_.end() && *it == offset) return p + 1;
        return p == 0 ? 1 : p;
    }
    std::uint32_t line_count() const noexcept { return static_cast<std::uint32_t>(line_starts_.size()); }
    const std::vector<std::uint32_t>& line_starts() const noexcept { return line_starts_; }

private:
    std::vector<std::uint32_t> line_starts_;
};

}  // namespace zarnu_core
