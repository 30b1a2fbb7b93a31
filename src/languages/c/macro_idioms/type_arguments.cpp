// Type names as arguments of calls.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::type_arguments() {
    // The '(' after each plain name before one, from the live position
    // `resume` on.
    std::size_t resume = 1;
    // Each call's arguments, as live positions [first, end); one list
    // reused.
    std::vector<std::pair<std::size_t, std::size_t>> args;
    for (const std::size_t call : calls()) {
        const std::size_t p = call + 1;
        if (p < resume || context_[p] == Context::Other) continue;
        // At file level only inside an expression (`verify (MIN (signed
        // char) == 0);`): a name at a declaration's start, or after a
        // star, may head one.
        if (context_[p] == Context::File &&
            (p < 2 || kind_at(p - 2) != Kind::Punct || starts_declaration_at(p - 2) || punct(p - 2, ")") ||
             punct(p - 2, "*"))) {
            continue;
        }
        const std::size_t close = partner_[p];
        if (close == kNone) continue;
        if (at(p - 1) == "__builtin_available") {
            // A list of platforms and versions, no expressions.
            if (close > p + 1) blank_live_range(p + 1, close - 1);
            resume = close + 1;
            continue;
        }
        // A declaration's parameter list: the name follows a type, or a star
        // after one.
        auto type_like = [&](std::size_t q) { return ident(q) && !is(q, kStatementWord); };
        if (p >= 2 && (type_like(p - 2) || (punct(p - 2, "*") && p >= 3 && type_like(p - 3)))) continue;
        std::size_t from = p + 1;
        args.clear();
        for (std::size_t q = p + 1; q <= close; ++q) {
            if (q == close || punct(q, ",")) {
                args.emplace_back(from, q);
                from = q + 1;
                continue;
            }
            if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone) q = partner_[q];
        }
        for (std::size_t k = 0; k < args.size(); ++k) {
            auto [a, b] = args[k];
            if (a >= b) continue;
            bool type_name = ident(a) && (is(a, kTypeWord) || is(a, kTagWord) || at(a) == "const" ||
                                          at(a) == "volatile");
            if (!type_name && b - a >= 2 && punct(b - 1, "*") && name(a)) {
                type_name = true;
                for (std::size_t q = a; q < b; ++q) type_name = type_name && (ident(q) || punct(q, "*"));
            }
            // An operator on its own (`intop(+, a, b)`).
            type_name = type_name || (b - a == 1 && kind_at(a) == Kind::Punct &&
                                      !one_of(at(a), {"(", ")", "[", "]", "{", "}", ";"}));
            // `f(a (T *)&b)`: a lone type before an operand is a cast after
            // a missing comma.
            if (type_name && args.size() == 1 && close + 1 < live_.size() &&
                (kind_at(close + 1) != Kind::Punct ||
                 one_of(at(close + 1), {"(", "&", "*", "-", "!", "~", "++", "--"}))) {
                type_name = false;
            }
            if (!type_name) continue;
            // The argument goes with the comma that separates it.
            std::size_t lo = a, hi = b;
            if (k > 0) {
                lo = a - 1;
            } else if (args.size() > 1) {
                hi = b + 1;
            }
            for (std::size_t q = lo; q < hi; ++q) blank_live(q);
        }
    }
}

}  // namespace zarnu_c::macro_idioms
