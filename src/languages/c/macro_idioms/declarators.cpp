// Macros around a declarator: a compiler's spelling of a keyword, attributes
// after a parameter list, wrappers of a parameter list.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::keyword_spellings() {
    for (std::size_t p = 0; p + 1 < live_.size(); ++p) {
        // (Both spellings have the shape of a macro: a cheap first test.)
        if (macro_looking_at(p) && (at(p) == "__signed__" || at(p) == "__signed") && is(p + 1, kTypeWord)) {
            blank_live(p);
        }
    }
}

void Blanker::declarator_attributes() {
    // A declarator that names its function, parameter list and the symbol
    // it binds to (`*__REDIRECT (tmpfile, (void), tmpfile64)`): the name and
    // the parameter list stay.
    bool redirected = false;
    // Among the plain names before a '(', from the live position `resume` on.
    std::size_t resume = 1;
    for (const std::size_t p : calls()) {
        if (p < resume) continue;
        if (p + 5 >= live_.size()) break;
        if (!(punct(p - 1, "*") || ident(p - 1)) || !macro_looking_at(p) || !name(p + 2) || !punct(p + 3, ",") ||
            !punct(p + 4, "(") || context_[p] == Context::Code || context_[p] == Context::Data) {
            continue;
        }
        const std::size_t close = partner_[p + 1], params = partner_[p + 4];
        if (close == kNone || params == kNone || params + 2 >= close || !punct(params + 1, ",")) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(p + 3);
        blank_live_range(params + 1, close);
        resume = close + 1;
        redirected = true;
    }
    bool changed = redirected;
    // `GIT_EXTERN(int) f(`, `Py_DEPRECATED(3.0) PyAPI_FUNC(T *) g(`: at a
    // declaration's start, attribute calls and a call wrapping the return
    // type, before a declarator. The wrapper's contents stay.
    std::vector<std::size_t> head_calls;
    for (std::size_t p = 0; p + 3 < live_.size(); ++p) {
        if (context_[p] == Context::Code || context_[p] == Context::Data) continue;
        if (p > 0 && !punct(p - 1, ";") && !punct(p - 1, "{") && !punct(p - 1, "}") &&
            !(ident(p - 1) && is(p - 1, kSpecifierWord))) {
            continue;
        }
        // The wrapper is the last of the calls that holds only names, stars
        // and qualifiers and that a declarator follows.
        head_calls.clear();
        std::size_t q = p, w = kNone;
        while (name(q) && macro_like_at(q) && punct(q + 1, "(") && partner_[q + 1] != kNone) {
            head_calls.push_back(q);
            const std::size_t close = partner_[q + 1];
            bool type = close > q + 2;
            for (std::size_t t = q + 2; t < close && type; ++t) {
                type = punct(t, "*") || (ident(t) && !is(t, kStatementWord) && !is(t, kAttributeWord));
            }
            const std::size_t d = close + 1;
            // (An attribute may stand between: `PyAPI_FUNC(void) _Py_NO_RETURN f(`.)
            const std::size_t n = name(d) && macro_like_at(d) && name(d + 1) && punct(d + 2, "(") ? d + 1 : d;
            // A function's parameter list declares parameters or ends a
            // declaration (`;`, `{`), perhaps after attributes: `F(a) F(b)⏎
            // int g(` is a run of generator calls, not a wrapped type.
            const bool declarator =
                (name(n) && ((punct(n + 1, "(") && partner_[n + 1] != kNone &&
                              (declares_parameters(n + 1) || declarator_ends(after_parameters(partner_[n + 1] + 1)))) ||
                             punct(n + 1, ";") || punct(n + 1, "[") || punct(n + 1, ",") || punct(n + 1, "="))) ||
                (punct(d, "*") && (name(d + 1) || punct(d + 1, "*")));
            if (type && declarator) w = q;
            // Once a wrapper is found, a call declaring parameters that ends
            // its line is the declarator: the next line's calls head the
            // next declaration (`F(int) f(int, int)⏎F(int) g(void);` misses
            // a ';').
            if (w != kNone && q != w && declares_parameters(q + 1) && d < live_.size() &&
                !same_line(live_[close], live_[d])) {
                break;
            }
            q = d;
        }
        if (w == kNone) continue;
        const std::size_t close = partner_[w + 1];
        for (std::size_t c : head_calls) {
            if (c == w) break;
            blank_live_range(c, partner_[c + 1]);
        }
        blank_live(w);
        blank_live(w + 1);
        blank_live(close);
        changed = true;
        p = close;
    }
    // After a type, `int GIT_CALLBACK(name)(…)`, a macro that makes the
    // name a pointer, and `int __NTH (f (int c))`, one that wraps the whole
    // declarator.
    for (const std::size_t p : calls()) {
        if (p == 0) continue;
        if (p + 4 >= live_.size()) break;
        if (context_[p] == Context::Code || !(ident(p - 1) || punct(p - 1, "*")) || is(p - 1, kStatementWord) ||
            !macro_like_at(p) || !name(p + 2)) {
            continue;
        }
        if (punct(p + 3, ")") && punct(p + 4, "(")) {
            blank_live(p);
            changed = true;
        } else if (const std::size_t outer = partner_[p + 1], inner = partner_[p + 3];
                   punct(p + 3, "(") && outer != kNone && inner != kNone && inner + 1 == outer &&
                   declares_parameters(p + 3)) {
            blank_live(p);
            blank_live(p + 1);
            blank_live(outer);
            changed = true;
        }
    }
    if (changed) refresh();
    std::vector<std::size_t> macros;
    for (std::size_t p = 1; p + 1 < live_.size(); ++p) {
        if (!punct(p, ")") || context_[p] == Context::Code || context_[p] == Context::Data) continue;
        // A parameter list: its '(' follows a declarator's name (after a type
        // or a star; a call at a declaration's start is a macro) or a
        // parenthesised declarator.
        const std::size_t open = partner_[p];
        if (open == kNone || open < 2) continue;
        const bool named = name(open - 1) && ((ident(open - 2) && !is(open - 2, kStatementWord)) || punct(open - 2, "*"));
        if (!named && !punct(open - 1, ")")) continue;
        macros.clear();
        const std::size_t q = after_attributes(p + 1, &macros);
        if (macros.empty() || !declarator_ends(q)) continue;
        for (std::size_t m : macros) {
            blank_live(m);
            if (punct(m + 1, "(")) blank_live_range(m + 1, partner_[m + 1]);
        }
        p = q - 1;
    }
}

void Blanker::parameter_list_wrappers() {
    for (const std::size_t p : calls()) {
        if (p == 0) continue;
        if (p + 2 >= live_.size()) break;
        if (!punct(p + 2, "(") || gone_[live_[p]]) continue;
        const std::size_t outer = partner_[p + 1], inner = partner_[p + 2];
        if (outer == kNone || inner == kNone || inner + 1 != outer) continue;
        // After a declarator's name, or after a parenthesised declarator when
        // the wrapper looks like a macro.
        if (!(name(p - 1) || (punct(p - 1, ")") && (macro_looking_at(p) || at(p) == "OF")))) continue;
        blank_live(p);
        blank_live(p + 1);
        blank_live(outer);
    }
}

}  // namespace zarnu_c::macro_idioms
