#include "languages/antlr/char_stream.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "Exceptions.h"
#include "core/utf8.hpp"
#include "misc/Interval.h"

namespace zarnu_antlr {

namespace utf8 = zarnu_core::utf8;

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

SourceCharStream::SourceCharStream(std::shared_ptr<const std::string> text, std::string source_name)
    : text_(text ? std::move(text) : std::make_shared<const std::string>()), name_(std::move(source_name)) {
    const std::string_view bytes = *text_;
    code_points_.reserve(bytes.size());
    std::size_t extra = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            code_points_.push_back(b0);
            ++i;
            continue;
        }
        std::size_t len = utf8::sequence_length(bytes, i);
        if (len != 0) {
            code_points_.push_back(utf8::decode(bytes, i, len));
        } else {
            len = utf8::ill_formed_length(bytes, i);
            code_points_.push_back(kReplacementCharacter);
        }
        i += len;
        if (len > 1) {
            extra += len - 1;
            shifts_.push_back({code_points_.size(), extra});
        }
    }
    code_points_.shrink_to_fit();
    size_ = code_points_.size();
}

void SourceCharStream::release_code_points() noexcept { std::u32string().swap(code_points_); }

void SourceCharStream::consume() {
    if (pos_ >= size_) throw antlr4::IllegalStateException("cannot consume EOF");
    ++pos_;
}

std::size_t SourceCharStream::LA(ssize_t i) {
    if (i == 0) return 0;  // undefined
    // LA(1) is the current code point, LA(-1) the one before it.
    const auto at = static_cast<ssize_t>(pos_) + (i > 0 ? i - 1 : i);
    if (at < 0 || at >= static_cast<ssize_t>(code_points_.size())) return antlr4::IntStream::EOF;
    return code_points_[static_cast<std::size_t>(at)];
}

void SourceCharStream::seek(std::size_t index) { pos_ = std::min(index, size_); }

std::size_t SourceCharStream::byte_offset(std::size_t index) const noexcept {
    index = std::min(index, size_);
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), index,
                                        [](std::size_t i, const Shift& s) { return i < s.index; });
    return after == shifts_.begin() ? index : index + std::prev(after)->extra;
}

std::optional<ByteRange> SourceCharStream::byte_range(std::size_t start, std::size_t stop) const noexcept {
    const std::size_t begin = byte_offset(start);
    // stop + 1 wraps to 0 for the empty token at index 0; the range is then
    // empty at its start.
    const std::size_t end = std::max(begin, byte_offset(stop + 1));
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (begin > kMax || end > kMax) return std::nullopt;
    return ByteRange{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
}

std::string SourceCharStream::getText(const antlr4::misc::Interval& interval) {
    if (interval.a < 0 || interval.b < interval.a) return {};
    const auto start = static_cast<std::size_t>(interval.a);
    if (start >= size_) return {};
    const std::size_t stop = std::min(static_cast<std::size_t>(interval.b), size_ - 1);
    const std::size_t begin = byte_offset(start);
    const std::string_view bytes = std::string_view(*text_).substr(begin, byte_offset(stop + 1) - begin);
    return utf8::is_valid(bytes) ? std::string(bytes) : utf8::to_lossy(bytes);
}

std::string SourceCharStream::toString() const { return utf8::to_lossy(*text_); }

}  // namespace zarnu_antlr
