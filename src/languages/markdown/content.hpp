#pragma once
// The inline content of a leaf block as one string: its content lines (the
// source bytes after container markers and indentation) joined by line
// feeds, with the way back from a position in that string to a byte offset
// in the source. Internal to the parser.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarnu_markdown::detail {

class Content {
public:
    void clear() {
        text_.clear();
        pieces_.clear();
    }
    // Appends source[start, end) as the next line.
    void append_line(std::string_view source, std::uint32_t start, std::uint32_t end) {
        if (!pieces_.empty()) text_.push_back('\n');
        pieces_.push_back({static_cast<std::uint32_t>(text_.size()), start, end - start});
        text_.append(source.substr(start, end - start));
    }
    // Drops trailing spaces and tabs of the last line.
    void trim_end() {
        while (!pieces_.empty() && pieces_.back().length > 0 &&
               (text_.back() == ' ' || text_.back() == '\t')) {
            text_.pop_back();
            --pieces_.back().length;
        }
    }
    std::string_view text() const noexcept { return text_; }
    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(text_.size()); }
    std::size_t line_count() const noexcept { return pieces_.size(); }

    // The source offset of a content position. The line feed that joins two
    // lines maps to the end of the line before it.
    std::uint32_t to_source(std::uint32_t v) const noexcept {
        if (pieces_.empty()) return 0;
        auto it = std::upper_bound(pieces_.begin(), pieces_.end(), v,
                                   [](std::uint32_t value, const Piece& p) { return value < p.vstart; });
        const Piece& p = it == pieces_.begin() ? pieces_.front() : *(it - 1);
        const std::uint32_t within = v > p.vstart ? v - p.vstart : 0;
        return p.sstart + std::min(within, p.length);
    }

private:
    struct Piece {
        std::uint32_t vstart;
        std::uint32_t sstart;
        std::uint32_t length;
    };
    std::string text_;
    std::vector<Piece> pieces_;
};

}  // namespace zarnu_markdown::detail
