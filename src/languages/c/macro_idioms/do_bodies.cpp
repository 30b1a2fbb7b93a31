// Statement macros that are a `do` loop's whole body.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::do_body_calls() {
    // `do COPY8(op, ip) while (op < e);` with `#define COPY8(d, s) { …; }`:
    // the macro is a statement of its own, and the copy gets the ';' that a
    // call there needs. A call the text does not #define so (`do f(x)
    // while (c);`) misses its ';'.
    for (const std::size_t p : calls()) {
        if (p == 0 || context_[p] != Context::Code || at(p - 1) != "do") continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || at(close + 1) != "while") continue;
        const auto d = defined_names_.find(at(p));
        if (d == defined_names_.end() || !(d->second & kStatementBody)) continue;
        if (const std::uint32_t room = room_after(live_[close], live_[close + 1]); room != 0) semicolons_.push_back(room);
    }
}

}  // namespace zarnu_c::macro_idioms
