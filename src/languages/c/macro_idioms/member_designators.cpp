// Member designators of offsetof beyond a plain member.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::offsetof_designators() {
    // The name before each '(', from the live position `resume` on.
    std::size_t resume = 0;
    for (const std::size_t open : opening_parens_) {
        if (open == 0 || open - 1 < resume) continue;
        const std::size_t p = open - 1;
        // (Only identifiers have a word class.)
        if (!(attrs_[p].word & kStatementWord) || at(p) != "offsetof") continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone) continue;
        // The member designator follows the comma after the type.
        std::size_t comma = kNone;
        for (std::size_t q = p + 2; q < close && comma == kNone; ++q) {
            if ((punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) {
                q = partner_[q];
            } else if (punct(q, ",")) {
                comma = q;
            }
        }
        if (comma == kNone || !name(comma + 1)) continue;
        // `.member` and `[index]` up to the closing parenthesis, each whole:
        // `a.`, `a b`, `a[]` or `a[2` stay as they are.
        const std::size_t from = comma + 2;
        std::size_t q = from;
        while (q < close) {
            if (punct(q, ".") && q + 1 < close && name(q + 1)) {
                q += 2;
            } else if (punct(q, "[") && partner_[q] != kNone && partner_[q] < close && partner_[q] > q + 1) {
                q = partner_[q] + 1;
            } else {
                break;
            }
        }
        if (q != close || from == close || holds_decision(from, close - 1)) continue;
        // An index is a constant: no call in it whose branch would be lost.
        bool call = false;
        for (std::size_t r = from; r < close && !call; ++r) call = punct(r, "(");
        if (call) continue;
        blank_live_range(from, close - 1);
        resume = close + 1;
    }
}

}  // namespace zarnu_c::macro_idioms
