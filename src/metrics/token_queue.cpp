#include "metrics/token_queue.hpp"

namespace zarnu_metrics {

void TokenQueue::observe_operand(HalsteadKeyView key) {
    const std::uint64_t hash = HalsteadKeys::hash(key);
    if (const auto& keys = spaces_.root().halstead.keys) keys->prefetch(hash);
    push(Token{spaces_.open_range(), key.text, key.detail, true, hash});
}

void TokenQueue::flush() {
    HalsteadBuilder& file = spaces_.root().halstead;
    SpaceRangeTracker& ranges = spaces_.ranges();
    for (std::size_t i = 0; i < size_; ++i) {
        const Token& token = tokens_[i];
        HalsteadBuilder& builder = ranges.halstead_in(token.range, file);
        if (token.operand) {
            builder.observe_operand(HalsteadKeyView(token.text, token.detail), token.hash);
        } else {
            operators_.observe(builder, token.text);
        }
    }
    size_ = 0;
}

}  // namespace zarnu_metrics
