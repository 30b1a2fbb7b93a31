// Macro calls whose arguments hold statements.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::statement_arguments() {
    for (const std::size_t p : calls()) {
        if (p == 0 || context_[p] != Context::Code || !(macro_like_at(p) || defined_names_.contains(at(p)))) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || !punct(close + 1, ";")) continue;
        const char before = byte_at(p - 1);
        const bool start = before == ';' || before == '{' || before == '}' || before == ':' || at(p - 1) == "else" ||
                           (before == ')' && partner_[p - 1] != kNone && partner_[p - 1] > 0 &&
                            one_of(at(partner_[p - 1] - 1), {"if", "while", "for"}));
        if (!start) continue;
        // No expression begins with a statement keyword or holds a ';'
        // outside brackets: such an argument is statements the macro
        // places (`if (x) goto fail`, `a = 1; b = 2;`).
        std::vector<std::size_t> commas;
        bool statements = false, item_start = true;
        for (std::size_t q = p + 2; q < close; ++q) {
            if (item_start && ident(q) &&
                one_of(at(q), {"if", "goto", "return", "break", "continue", "while", "for", "do", "switch"})) {
                statements = true;
            }
            item_start = false;
            if (punct(q, ";")) statements = true;
            if (punct(q, ",")) {
                commas.push_back(q);
                item_start = true;
            }
            if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone) q = partner_[q];
        }
        if (!statements) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(close);
        for (const std::size_t c : commas) {
            blank_live(c);
            semicolons_.push_back(lexed_.tokens[live_[c]].begin);
        }
    }
}

}  // namespace zarnu_c::macro_idioms
