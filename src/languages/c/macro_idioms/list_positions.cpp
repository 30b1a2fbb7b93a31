// Where a comma cannot have been deleted: the tokens of an operand that
// stands in no list.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

bool Blanker::outside_lists(std::size_t from, std::size_t to) const {
    // Looked for within this many tokens each way, so each question stays
    // cheap; farther, the answer is no.
    constexpr std::size_t kReach = 256;
    // Outwards from `from`, groups passed whole, to the innermost open
    // bracket or the statement's start.
    bool in_bracket = false;
    for (std::size_t q = from, steps = 0;; ++steps) {
        if (q == 0 || steps == kReach) return q == 0 && context_[from] == Context::File;
        --q;
        const char c = attrs_[q].byte;
        if (c == ',') return false;
        if ((c == ')' || c == ']') && partner_[q] != kNone) {
            q = partner_[q];
            continue;
        }
        if (c == ';' || c == '}') break;
        if (c == '{') {
            // A braced list's items, an enum's included, are a list.
            if (context_[from] == Context::Data) return false;
            break;
        }
        if (c == '[') {
            in_bracket = true;
            break;
        }
        if (c == '(') {
            // A call's or a macro's arguments, a parameter list: a list.
            // (`if (`, `sizeof (`, `= (`: an expression.)
            if (q > 0 && ((ident(q - 1) && !one_of(at(q - 1), {"if", "while", "for", "switch", "return", "case", "sizeof"})) ||
                          punct(q - 1, ")") || punct(q - 1, "]"))) {
                return false;
            }
            in_bracket = true;
            break;
        }
    }
    // Onwards from `to`, to the bracket's close or the statement's end.
    for (std::size_t q = to + 1, steps = 0; q < live_.size() && steps < kReach; ++q, ++steps) {
        const char c = attrs_[q].byte;
        if (c == ',') return false;
        if ((c == '(' || c == '[') && partner_[q] != kNone) {
            q = partner_[q];
            continue;
        }
        if (c == ')' || c == ']') return in_bracket;
        if (c == ';' || c == '}' || c == '{') return true;
    }
    return false;
}

}  // namespace zarnu_c::macro_idioms
