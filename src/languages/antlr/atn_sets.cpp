#include "languages/antlr/atn_sets.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "atn/ATNState.h"
#include "atn/ATNType.h"

namespace zarnu_antlr {

namespace {

using antlr4::atn::ATNState;

constexpr std::uint16_t kFormat = 3;
// The feature identifier of the generator's format 3 that has a second list
// of sets with 32-bit values after the 16-bit one, as the runtime reads it.
constexpr std::array<std::uint16_t, 8> kWithWideSets = {0x6089, 0xa728, 0x8131, 0xb9eb,
                                                        0x417a, 0x3be5, 0x7784, 0x5962};

// Reads the values of a serialized ATN in order, taking off the offset of 2.
class Reader {
public:
    explicit Reader(const std::vector<std::uint16_t>& data) : data_(data) {}

    std::optional<std::uint16_t> next() {
        if (at_ >= data_.size()) return std::nullopt;
        const std::uint16_t raw = data_[at_];
        return at_++ == 0 ? raw : static_cast<std::uint16_t>(raw - 2);
    }
    bool skip(std::size_t n) {
        if (n > data_.size() - at_) return false;
        at_ += n;
        return true;
    }
    std::size_t at() const noexcept { return at_; }

private:
    const std::vector<std::uint16_t>& data_;
    std::size_t at_ = 0;
};

// Reads up to the first list of sets: false where the layout is not the
// one expected.
bool skip_to_sets(Reader& in) {
    if (in.next() != kFormat) return false;
    for (const std::uint16_t word : kWithWideSets) {
        if (in.next() != word) return false;
    }
    const auto grammar_type = in.next();
    if (!grammar_type || !in.skip(1)) return false;  // the highest token type
    const auto states = in.next();
    if (!states) return false;
    for (std::size_t i = 0; i < *states; ++i) {
        const auto type = in.next();
        if (!type) return false;
        if (*type == ATNState::ATN_INVALID_TYPE) continue;
        if (!in.skip(1)) return false;  // the rule
        switch (*type) {
            case ATNState::LOOP_END:          // its loop-back state
            case ATNState::BLOCK_START:       // its end state, for each kind
            case ATNState::PLUS_BLOCK_START:  // of block start
            case ATNState::STAR_BLOCK_START:
                if (!in.skip(1)) return false;
                break;
            default: break;
        }
    }
    for (int list = 0; list < 2; ++list) {  // non-greedy, then precedence states
        const auto n = in.next();
        if (!n || !in.skip(*n)) return false;
    }
    const auto rules = in.next();
    if (!rules) return false;
    const std::size_t per_rule = *grammar_type == static_cast<std::uint16_t>(antlr4::atn::ATNType::LEXER) ? 2 : 1;
    if (!in.skip(*rules * per_rule)) return false;  // start state (and token type)
    const auto modes = in.next();
    return modes && in.skip(*modes);
}

// Orders the sets of one list, whose values are `width` words each (low
// word first); `in` is at its count.
bool order_sets(std::vector<std::uint16_t>& data, Reader& in, std::size_t width, IntervalOrder order) {
    const auto sets = in.next();
    if (!sets) return false;
    const std::size_t block = 2 * width;
    std::vector<std::pair<std::uint32_t, std::size_t>> starts;  // first value, block position
    std::vector<std::uint16_t> ordered;
    for (std::size_t s = 0; s < *sets; ++s) {
        const auto intervals = in.next();
        if (!intervals || !in.skip(1)) return false;  // the flag for EOF
        const std::size_t first = in.at();
        if (!in.skip(*intervals * block)) return false;
        starts.clear();
        for (std::size_t i = 0; i < *intervals; ++i) {
            const std::size_t at = first + i * block;
            std::uint32_t start = static_cast<std::uint16_t>(data[at] - 2);
            if (width == 2) start |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(data[at + 1] - 2)) << 16;
            starts.emplace_back(start, at);
        }
        if (order == IntervalOrder::kAscending) {
            std::stable_sort(starts.begin(), starts.end(), [](auto& a, auto& b) { return a.first < b.first; });
        } else {
            std::stable_sort(starts.begin(), starts.end(), [](auto& a, auto& b) { return a.first > b.first; });
        }
        ordered.clear();
        for (const auto& [start, at] : starts) ordered.insert(ordered.end(), data.begin() + at, data.begin() + at + block);
        std::copy(ordered.begin(), ordered.end(), data.begin() + first);
    }
    return true;
}

}  // namespace

bool order_set_intervals(std::vector<std::uint16_t>& serialized, IntervalOrder order) {
    std::vector<std::uint16_t> data = serialized;
    Reader in(data);
    if (!skip_to_sets(in) || !order_sets(data, in, 1, order) || !order_sets(data, in, 2, order)) return false;
    serialized.swap(data);
    return true;
}

}  // namespace zarnu_antlr
