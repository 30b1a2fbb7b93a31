// Macros that hold a declarator's initializer.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::initializer_macros() {
    // `int a[2] M (= { 0 });`: an argument that begins with '=' is no
    // call's; the macro gives its initializer in some builds and nothing in
    // others. After a declarator's name or bounds, before its ';' or ',':
    // the name and the parentheses go, the initializer stays (a brace is
    // never blanked).
    for (const std::size_t p : calls()) {
        if (p == 0 || !punct(p + 2, "=") || gone_[live_[p]]) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || !(punct(close + 1, ";") || punct(close + 1, ","))) continue;
        if (!(name(p - 1) || punct(p - 1, "]")) || !(macro_like_at(p) || defined_names_.contains(at(p)))) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(close);
    }
}

}  // namespace zarnu_c::macro_idioms
