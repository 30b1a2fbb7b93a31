// Units written after a number.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::unit_suffixes() {
    // `64 KB` with `#define KB *(1 << 10)` reads as `64`; so does a name
    // spelt as a macro that the text does not #define (a header's) when
    // it follows a number more than once. A name after a number once
    // (`f(64 n)`, `f(1 MAX)`) misses an operator or a comma: its error
    // stays, as it does for a name #defined as anything else.
    auto unit_at = [&](std::size_t p) {
        return kind_at(p - 1) == Kind::Number && name(p) && !punct(p + 1, "(");
    };
    std::unordered_map<std::string_view, int> after_numbers;
    for (std::size_t p = 1; p < live_.size(); ++p) {
        if (unit_at(p) && macro_looking_at(p)) ++after_numbers[at(p)];
    }
    for (std::size_t p = 1; p < live_.size(); ++p) {
        if (!unit_at(p)) continue;
        const auto d = defined_names_.find(at(p));
        const bool defined = d != defined_names_.end();
        // Once is enough where no list holds it (`x = 64 KB;`, `(2 GB)`).
        if ((defined && (d->second & kSuffixBody)) ||
            (!defined && macro_looking_at(p) && (after_numbers[at(p)] >= 2 || (same_line(live_[p - 1], live_[p]) && outside_lists(p - 1, p))))) {
            blank_live(p);
        }
    }
}

}  // namespace zarnu_c::macro_idioms
