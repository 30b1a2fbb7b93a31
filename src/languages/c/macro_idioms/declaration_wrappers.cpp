// Macros wrapping a whole declaration.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::declaration_wrappers() {
    // A plain name before a '('.
    for (const std::size_t p : calls()) {
        if (p > 0 && !starts_declaration_at(p - 1)) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || close < p + 3) continue;
        // Declarations or statements inside: a semicolon of their own, or a
        // statement keyword first (`TESTONLY(return x)`).
        bool statements = punct(close - 1, ";") || (ident(p + 2) && is(p + 2, kStatementWord) &&
                                                     !one_of(at(p + 2), {"sizeof", "offsetof", "defined"}));
        for (std::size_t q = p + 2; q < close && !statements; ++q) {
            if (punct(q, ";")) statements = true;
            if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone && partner_[q] < close) {
                q = partner_[q];
            }
        }
        // Or one declaration without its ';' (`VERBOSE(int x = 0);`): the
        // ';' takes the place of the ')' unless one follows.
        const bool declaration = !statements && declaration_argument(p + 2, close) &&
                                 (punct(close + 1, ";") || context_[p] == Context::Code);
        if (!(statements || declaration) || !evident(p)) continue;
        blank_live(p);
        blank_live(p + 1);
        if (declaration && !punct(close + 1, ";")) {
            if (!collecting_) semicolons_.push_back(lexed_.tokens[live_[close]].begin);
            gone_[live_[close]] = true;
            first_gone_ = std::min(first_gone_, live_[close]);
            stale_ = true;
        } else {
            blank_live(close);
        }
    }
}

bool Blanker::declaration_argument(std::size_t from, std::size_t to) const {
    // Specifiers and a type, then stars and the declarator's name, then
    // nothing, an initializer or an array size.
    std::size_t q = from;
    bool type = false;
    while (q < to && ident(q) && (is(q, kTypeWord) || is(q, kSpecifierWord) || is(q, kTagWord))) {
        type = true;
        ++q;
        if (is(q - 1, kTagWord) && name(q)) ++q;
    }
    if (!type) {
        // A typedef name as the type (`size_t x = 0`), only with an
        // initializer (`g(a b)` is a call missing its comma) that has a
        // value (`TESTONLY( T *p = ) f();` keeps its call whole).
        if (!name(q)) return false;
        ++q;
        while (q < to && punct(q, "*")) ++q;
        return q + 2 < to && name(q) && punct(q + 1, "=");
    }
    if (name(q) && q + 1 < to && (name(q + 1) || punct(q + 1, "*"))) ++q;  // a typedef name after the specifiers
    while (q < to && punct(q, "*")) ++q;
    if (q >= to || !name(q)) return false;
    ++q;
    return q == to || punct(q, "=") || punct(q, "[");
}

}  // namespace zarnu_c::macro_idioms
