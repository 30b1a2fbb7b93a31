// Parameter lists of function-like #defines.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::named_variadic_parameters() {
    for (const Directive& d : lexed_.directives) {
        if (gone_[d.first] || d.last < d.first + 4 || directive_name(lexed_, text_, d) != "define") continue;
        const std::uint32_t name_token = d.first + 2, open = name_token + 1;
        // A function-like macro: its parenthesis touches the name.
        if (lexed_.tokens[name_token].kind != Kind::Ident || str(open) != "(" ||
            lexed_.tokens[open].begin != lexed_.tokens[name_token].end) {
            continue;
        }
        // `(a, b, args...)`: the `...` right after the last name, before
        // the ')'; `(a b...)` and `(a, ...)` are left as they are.
        std::uint32_t t = open + 1;
        while (t + 1 < d.last && lexed_.tokens[t].kind == Kind::Ident && str(t + 1) == ",") t += 2;
        if (t + 2 < d.last && lexed_.tokens[t].kind == Kind::Ident && str(t + 1) == "..." && str(t + 2) == ")") {
            ranges_.emplace_back(lexed_.tokens[t + 1].begin, lexed_.tokens[t + 1].end);
        }
    }
}

}  // namespace zarnu_c::macro_idioms
