// Debug macros whose arguments sit in a second pair of parentheses.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::trace_calls() {
    // `TRACE(("fmt %d", n))`: the old way to hand a macro any number of
    // arguments; such a macro often ends in its own ';' or expands to
    // nothing, and the file writes it without one. A function is never
    // called so (the inner parentheses would make one comma expression).
    struct Call {
        std::size_t name, close;
    };
    std::vector<Call> found;
    std::size_t previous_close = kNone;
    for (const std::size_t p : calls()) {
        if (context_[p] != Context::Code || !macro_looking_at(p) || !punct(p + 2, "(")) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || partner_[p + 2] == kNone || partner_[p + 2] + 1 != close) continue;
        // A statement of its own, first on its line, the next token on a
        // later line and no ';' after it; one such call may follow another.
        const bool start = p == 0 || starts_declaration_at(p - 1) || byte_at(p - 1) == ':' || p - 1 == previous_close;
        if (!start || !first_on_line(live_[p]) || close + 1 >= live_.size() || punct(close + 1, ";") ||
            same_line(live_[close], live_[close + 1]) || holds_decision(p + 1, close)) {
            continue;
        }
        found.push_back({p, close});
        previous_close = close;
    }
    // Once without its ';' may be a typo (`TRACE(("x"));` with it
    // deleted); a file that writes such calls so twice or more (of one
    // macro or of several: `DEBUG1((…))`, `TRACE((…))`) uses the macros'
    // own way.
    if (found.size() < 2) return;
    for (const Call& c : found) blank_live_range(c.name, c.close);
}

}  // namespace zarnu_c::macro_idioms
