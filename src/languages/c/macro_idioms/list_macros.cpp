// List macros that bring their own comma.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::comma_list_macros() {
    // Names whose every #define is empty or begins or ends with ',' (one at
    // least; see statement_bodies()): written in a list without a comma
    // beside them, they stand for whole items. A macro #defined otherwise,
    // or not here, misses a comma there.
    if (comma_items_.empty()) return;
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (context_[p] != Context::Data || !name(p) || !comma_items_.contains(at(p))) continue;
        const std::size_t last = punct(p + 1, "(") && partner_[p + 1] != kNone ? partner_[p + 1] : p;
        blank_live_range(p, last);
        p = last;
    }
}

}  // namespace zarnu_c::macro_idioms
