// Old-style definitions whose parameter declarations end in macros that
// stand for the ';' (or, in a prototype build, for the ',' and the ')').
#include "languages/c/macro_idioms/blanker.hpp"

#include <algorithm>

namespace zarnu_c::macro_idioms {

void Blanker::old_style_separators() {
    // Separators found so far for the head being read.
    std::vector<std::size_t> separators;
    for (const std::size_t p : calls()) {
        if (p == 0 || context_[p] != Context::File) continue;
        const std::size_t open = p + 1, close = partner_[open];
        if (close == kNone || !(ident(p - 1) || punct(p - 1, "*"))) continue;
        // An identifier list: names parted by commas.
        bool names = close > open + 1;
        for (std::size_t q = open + 1; q < close && names; ++q) names = (q - open) % 2 == 1 ? name(q) : punct(q, ",");
        if (!names) continue;
        // Declarations up to the body's '{', each ended by a macro name
        // that ends its line (`int a SEP⏎int b END⏎{`), or by a ';'; a
        // head's are few, and a long run of declarations after a call is
        // read once per call at most this far.
        constexpr std::size_t kFarthest = 512;
        separators.clear();
        std::size_t q = close + 1;
        bool declarations = true;
        for (std::size_t start = q; declarations && q < live_.size() && q - close < kFarthest && !punct(q, "{");) {
            if (punct(q, "(") || punct(q, "[")) {
                if (partner_[q] == kNone) break;
                q = partner_[q] + 1;
                continue;
            }
            const bool ends_declarator = q > start && (name(q - 1) || punct(q - 1, ")") || punct(q - 1, "]"));
            if (punct(q, ";") && q > start) {
                start = ++q;
            } else if (name(q) && macro_looking_at(q) && ends_declarator && q + 1 < live_.size() &&
                       !same_line(live_[q], live_[q + 1])) {
                separators.push_back(q);
                start = ++q;
            } else if (ident(q) || punct(q, "*") || punct(q, ",")) {
                ++q;
            } else {
                declarations = false;
            }
        }
        if (!declarations || separators.empty() || !punct(q, "{") || separators.back() + 1 != q) continue;
        for (const std::size_t s : separators) separator_tokens_.push_back(live_[s]);
    }
}

bool Blanker::after_old_style_separator(std::size_t open) const {
    return open != kNone && open > 0 &&
           std::binary_search(separator_tokens_.begin(), separator_tokens_.end(), live_[open - 1]);
}

void Blanker::blank_old_style_separators() {
    for (const std::uint32_t token : separator_tokens_) {
        if (!gone_[token]) blank_token(token);
        semicolons_.push_back(lexed_.tokens[token].begin);
    }
}

}  // namespace zarnu_c::macro_idioms
