// Macro calls that stand for the string they are given, beside other
// string literals.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::string_literal_calls() {
    auto string_at = [&](std::size_t p) {
        return p < live_.size() && kind_at(p) == Kind::Literal && text_[lexed_.tokens[live_[p]].begin] == '"';
    };
    // `name ("text")` right before or after a string literal: no function's
    // call concatenates with a string, a macro that gives its argument
    // back does (`N_ ("Success") "\0"`).
    std::vector<std::size_t> found;
    std::unordered_map<std::string_view, int> uses, literal_calls;
    for (const std::size_t p : calls()) {
        if (gone_[live_[p]]) continue;
        const std::size_t close = partner_[p + 1];
        bool literals = close != kNone && close > p + 2;
        for (std::size_t q = p + 2; literals && q < close; ++q) literals = string_at(q);
        if (literals) ++literal_calls[at(p)];
        if (!string_at(p + 2) || !punct(p + 3, ")")) continue;
        // (Or before a string macro: `N_("Default: ")⏎ DEFAULT_FORMAT,`.)
        if (!(string_at(p + 4) || (p > 0 && string_at(p - 1)) || (name(p + 4) && string_macro(p + 4)))) continue;
        found.push_back(p);
        ++uses[at(p)];
    }
    // A plain name so written once may be a call whose ',' is missing
    // (`{ f("a") "b" }`); a list of messages writes it again and again.
    // So does a file whose every use of the name is a call given only
    // string literals (`N_("x")`), a message marker, before a string macro.
    for (const std::size_t p : found) {
        const bool marker = name(p + 4) && literal_calls[at(p)] >= 2 && literal_calls[at(p)] == code_uses(at(p));
        if (!macro_like_at(p) && !defined_names_.contains(at(p)) && uses[at(p)] < 2 && !marker) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(p + 3);
    }
}

}  // namespace zarnu_c::macro_idioms
