// GNU C and compiler statement forms the grammar does not read: case
// ranges, computed gotos, register variables bound by `asm`, and MSVC's
// line form of inline assembly.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

namespace {

bool operand(Kind k) { return k != Kind::Punct; }

}  // namespace

void Blanker::gnu_statements() {
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (!ident(p) || context_[p] != Context::Code) continue;
        const std::string_view w = at(p);
        if (w == "case") {
            // `case '0' ... '9':` reads as `case '0':`, one label as it
            // is. The high end must be one operand or an expression of
            // them: `case 1 ... :` and `case 1 ... 2 3:` stay errors.
            std::size_t dots = kNone, q = p + 1;
            for (; q < live_.size() && !punct(q, ":") && !punct(q, ";") && !punct(q, "{") && !punct(q, "}"); ++q) {
                if (punct(q, "...")) {
                    if (dots != kNone) break;
                    dots = q;
                }
                if (q > p + 1 && operand(kind_at(q)) && operand(kind_at(q - 1))) break;
            }
            if (dots == kNone || !punct(q, ":") || dots == p + 1 || dots + 1 == q) continue;
            blank_live_range(dots, q - 1);
            p = q;
        } else if (w == "goto" && punct(p + 1, "*")) {
            // `goto *(table[i]);`, `goto *(&&base + off);`: a goto to the
            // expression's last name, `goto off;`, its labels' addresses
            // no decisions.
            std::size_t end = p + 2;
            // (A keyword before the ';' is the next statement's: `goto *p⏎
            // return 0;` misses its ';'.)
            while (end < live_.size() && !punct(end, ";") && !punct(end, "{") && !punct(end, "}") &&
                   !(ident(end) && attrs_[end].word != 0)) {
                ++end;
            }
            std::size_t kept = kNone;
            for (std::size_t q = p + 2; q < end; ++q) {
                if (name(q)) kept = q;
            }
            if (!punct(end, ";") || kept == kNone) continue;
            for (std::size_t q = p + 1; q < end; ++q) {
                if (q != kept) blank_token(live_[q], !punct(q, "&&"));
            }
            p = end;
        } else if (is(p, kAttributeWord) && (w == "__asm__" || w == "__asm" || w == "asm")) {
            const std::size_t open = p + 1;
            if (punct(open, "(") && partner_[open] != kNone && p > 0 && (name(p - 1) || punct(p - 1, "]")) &&
                (punct(partner_[open] + 1, "=") || punct(partner_[open] + 1, ";") || punct(partner_[open] + 1, ","))) {
                // `register int r0 __asm__ ("r0") = fn;`: the register a
                // variable is bound to, after its declarator.
                bool literals = partner_[open] > open + 1;
                for (std::size_t q = open + 1; q < partner_[open]; ++q) literals = literals && kind_at(q) == Kind::Literal;
                if (literals) blank_live_range(p, partner_[open]);
                continue;
            }
            // `__asm mov eax, 1` on a line of its own (MSVC): to the line's
            // end, when no parenthesis or ';' stands on it; `__asm volatle
            // ("nop");` is a misspelt qualifier.
            if (w != "__asm" || !first_on_line(live_[p]) || !name(p + 1) || !same_line(live_[p], live_[p + 1])) continue;
            std::size_t last = p + 1;
            bool plain = true;
            while (last + 1 < live_.size() && same_line(live_[p], live_[last + 1])) {
                ++last;
                plain = plain && !punct(last, "(") && !punct(last, ";") && !punct(last, "{") && !punct(last, "}");
            }
            if (!plain || !(last + 1 < live_.size())) continue;
            blank_live_range(p, last);
            p = last;
        }
    }
}

}  // namespace zarnu_c::macro_idioms
