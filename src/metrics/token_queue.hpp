#pragma once
// Halstead tokens of a walk with range routing, counted in batches. On a
// large file the key table is out of cache and each operand's look-up waits
// on memory; queued, an operand's slot is asked for when it comes and read
// when the batch is counted, so that the waits overlap. Tokens are counted in
// the order they came, so keys get the numbers that counting each at once
// gives them.
//
// Queued tokens are not yet in any State: flush() before the spaces change
// (opening, closing, finishing a space) and before counting a token another
// way.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "metrics/halstead_builder.hpp"
#include "metrics/space_stack.hpp"

namespace zarnu_metrics {

class TokenQueue {
public:
    // Tokens go to the innermost open space of `spaces`, operators through
    // `operators`; both must outlive the queue.
    TokenQueue(SpaceStack& spaces, StaticOperatorKeys& operators) noexcept : spaces_(spaces), operators_(operators) {}

    // An operator whose text stays where it is until the queue is flushed.
    void observe_operator(std::string_view key) { push(key, std::nullopt, false, 0); }
    // An operand whose texts stay where they are until the queue is flushed.
    void observe_operand(const HalsteadKeyView& key) {
        const auto& keys = spaces_.root().halstead.keys;
        const std::uint64_t hash = keys ? keys->hash_of(key) : HalsteadKeys::hash(key);
        if (keys) keys->prefetch(hash);
        push(key.text, key.detail, true, hash);
    }
    // Counts the queued tokens, in the order they came.
    void flush();

private:
    struct Token {
        std::optional<std::size_t> range;  // the space's entry in the range tracker
        std::string_view text;
        std::optional<std::string_view> detail;
        bool operand = false;
        std::uint64_t hash = 0;  // an operand's HalsteadKeys::hash_of
    };
    // Long enough for a slot to arrive before it is read.
    static constexpr std::size_t kBatch = 32;

    // Writes the token field by field into its slot: a token built apart
    // and copied in is read back in wider pieces than it was written in, and
    // each such read waits for the writes to finish.
    void push(std::string_view text, std::optional<std::string_view> detail, bool operand, std::uint64_t hash) {
        Token& token = tokens_[size_];
        token.range = spaces_.open_range();
        token.text = text;
        token.detail = detail;
        token.operand = operand;
        token.hash = hash;
        if (++size_ == kBatch) flush();
    }

    SpaceStack& spaces_;
    StaticOperatorKeys& operators_;
    std::array<Token, kBatch> tokens_{};
    std::size_t size_ = 0;
};

}  // namespace zarnu_metrics
