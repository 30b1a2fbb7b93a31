#include "metrics/token_queue.hpp"

namespace zarnu_metrics {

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
