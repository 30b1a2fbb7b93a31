// Macros known by the shape of the declaration around them: in the place of
// a type, of an attribute, around a whole function head, or generating
// definitions at file level.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

std::size_t Blanker::before_specifiers(std::size_t p) const {
    std::size_t q = p;
    while (q > 0 && ident(q - 1) && is(q - 1, kSpecifierWord)) --q;
    return q;
}

bool Blanker::declaration_starts_at(std::size_t p) const { return p == 0 || starts_declaration_at(p - 1); }

bool Blanker::declaration_items(std::size_t open) const {
    const std::size_t close = partner_[open];
    bool lone_name = false, typed = false;
    for (std::size_t q = open + 1; q < close; ++q) {
        if (q == open + 1 || punct(q - 1, ",")) {
            // A storage class is no parameter's, and no parameter starts
            // with a parenthesis (`CHECK(f, T, (void *, size_t));`).
            if (one_of(at(q), {"static", "extern", "typedef", "inline"}) || punct(q, "(")) return true;
            const bool ends = punct(q + 1, ",") || q + 1 == close;
            if (name(q) && ends && !typedef_names_.contains(at(q))) lone_name = true;
            // A type with a macro after it (`uch ALIGNED`) is typed too.
            if ((ident(q) && (is(q, kTypeWord) || is(q, kTagWord))) ||
                (name(q) && name(q + 1) && macro_looking_at(q + 1) && (punct(q + 2, ",") || q + 2 == close))) {
                typed = true;
            }
        }
        if ((punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) q = partner_[q];
    }
    // Names and typed items together: no parameter list is both.
    return lone_name && typed;
}

void Blanker::shape_macros() {
    for (const std::size_t p : calls()) {
        const std::size_t open = p + 1;
        const std::size_t close = partner_[open];
        if (close == kNone || gone_[live_[p]] || context_[p] == Context::Data) continue;
        const std::size_t next = close + 1;
        if (next >= live_.size()) continue;
        const std::size_t first = before_specifiers(p);
        const bool at_start = declaration_starts_at(first);
        const bool macro = macro_like_at(p) || defined_names_.contains(at(p));

        // A macro in the place of a type, before a declarator on its line,
        // or on the next when a specifier stands before the macro
        // (`static RB_HEAD(t, b) x;`, `TAILQ_ENTRY(c) entry;`, `static
        // HT_HEAD(m, e)⏎ x = HT_INIT();`); outside code the declarator's
        // name may stand in parentheses (`HEAD(q, r) (requests);`): the
        // name stays as the type, its arguments go.
        std::size_t d = next;
        while (punct(d, "*")) ++d;
        // (In code, `M(a) (b);` calls what the macro gives.)
        const bool parenthesised =
            context_[p] != Context::Code && punct(d, "(") && name(d + 1) && punct(d + 2, ")");
        const std::size_t after = parenthesised ? d + 3 : d + 1;
        const bool declarator = (name(d) || parenthesised) && (same_line(live_[close], live_[d]) || first < p) &&
                                (punct(after, ";") || punct(after, "=") || punct(after, ",") || punct(after, "["));
        if (at_start && declarator && (macro || empty_argument(open)) &&
            (context_[p] != Context::Code || (macro_like_at(p) && !called_with_semicolon_.contains(at(p))))) {
            blank_live_range(open, close);
            continue;
        }
        // A macro's empty argument in code (`RB_NEXT(t, , x)`): the comma
        // that makes it goes; a function has none.
        if (context_[p] == Context::Code && macro_like_at(p) && empty_argument(open)) {
            for (std::size_t q = open + 1; q <= close; ++q) {
                if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone && partner_[q] < close) {
                    q = partner_[q];
                } else if (punct(q, ",") && (punct(q - 1, ",") || q - 1 == open)) {
                    blank_live(q);
                } else if (q == close && punct(q - 1, ",")) {
                    blank_live(q - 1);
                }
            }
            continue;
        }
        if (context_[p] != Context::File) continue;

        // A macro around a whole function head (`W(static int f(int a)) {`,
        // `W(void f(int a));`): the wrapper and its parentheses go.
        // Names spelt as macros may stand before the type (`W(EXPORT size_t
        // f(void));`), and go too; the type may be a typedef's name.
        std::size_t type = p + 2;
        while (type < close && name(type) && macro_looking_at(type)) ++type;
        if (at_start && first == p && ident(type) &&
            (is(type, kTypeWord) || is(type, kSpecifierWord) || is(type, kTagWord) ||
             (name(type) && (name(type + 1) || punct(type + 1, "*")))) &&
            punct(close - 1, ")") &&
            partner_[close - 1] != kNone && name(partner_[close - 1] - 1) && declares_parameters(partner_[close - 1]) &&
            (punct(next, "{") || punct(next, ";"))) {
            blank_live_range(p, type - 1);
            blank_live(close);
            continue;
        }

        // A macro given a function's type, name and parameter list as its
        // arguments (`F(int, f, (int a), ATTR) {`): the head reads as `int
        // f (int a)` once the macro, its parentheses and the commas go,
        // with whatever follows the list. Only before a body: declarations
        // so made (`D(int, f, (int a));`) the older rules read already.
        if (at_start && punct(next, "{")) {
            std::vector<std::size_t> commas;
            for (std::size_t q = open + 1; q < close; ++q) {
                if (punct(q, ",")) commas.push_back(q);
                if ((punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) q = partner_[q];
            }
            const bool typed = commas.size() >= 2 && commas[0] > open + 1 && [&] {
                for (std::size_t q = open + 1; q < commas[0]; ++q) {
                    if (!(ident(q) && (name(q) || is(q, kTypeWord) || is(q, kSpecifierWord) || is(q, kTagWord))) &&
                        !punct(q, "*")) {
                        return false;
                    }
                }
                return true;
            }();
            // The name, perhaps after a calling convention's macros
            // (`F(int, API f, (int a), ATTR)`), which go too; the name and
            // its macros may stand in parentheses (`F(int, (API f), (int a),
            // ATTR)`), which go too, so that the function keeps its name.
            const bool parenthesised = typed && punct(commas[0] + 1, "(") && partner_[commas[0] + 1] + 1 == commas[1];
            // (Read only when typed: with fewer than two commas there is
            // no name to find.)
            const std::size_t name_from = !typed ? 0 : parenthesised ? commas[0] + 2 : commas[0] + 1;
            const std::size_t name_end = !typed ? 0 : parenthesised ? commas[1] - 1 : commas[1];
            const bool named = typed && name_end >= name_from + 1 && name(name_end - 1) && [&] {
                for (std::size_t q = name_from; q + 1 < name_end; ++q) {
                    if (!macro_looking_at(q) || !name(q)) return false;
                }
                return true;
            }();
            const std::size_t list = commas.size() >= 2 ? commas[1] + 1 : kNone;
            if (named && commas.size() <= 3 && punct(list, "(") &&
                partner_[list] != kNone && declares_parameters(list) &&
                partner_[list] + 1 == (commas.size() == 3 ? commas[2] : close) && !holds_decision(open, close)) {
                blank_live(p);
                blank_live(open);
                blank_live(commas[0]);
                if (name_end >= name_from + 2) blank_live_range(name_from, name_end - 2);
                if (parenthesised) {
                    blank_live(commas[0] + 1);
                    blank_live(name_end);
                }
                blank_live(commas[1]);
                blank_live_range(partner_[list] + 1, close);
                continue;
            }
        }

        // An attribute with arguments between the specifiers and the
        // declarator (`static void printflike(3, 4)⏎g(int a, …)`, `static
        // inline FORMAT(1) const char *h(`): after a type or a specifier,
        // before more of them, stars and a name with its parameter list.
        // Its arguments hold a number or a string (a wrapper of the type,
        // `W(T) f(`, holds neither), never parameters.
        // After specifiers alone it shares its line with the type after it
        // (a generator stands on lines of its own).
        const bool typed_before = p > 0 && (is(p - 1, kTypeWord) || name(p - 1) || punct(p - 1, "*"));
        if (p > 0 && (typed_before || (is(p - 1, kSpecifierWord) && same_line(live_[close], live_[next]))) &&
            holds_literal(open, true) && !declares_parameters(open)) {
            // More of them may follow (`ATTR_FORMAT (3, 0) ATTR_NONNULL ((3))`).
            std::size_t last = close;
            while (macro_looking_at(last + 1) && punct(last + 2, "(") && partner_[last + 2] != kNone &&
                   holds_literal(last + 2, true) && !declares_parameters(last + 2)) {
                last = partner_[last + 2];
            }
            std::size_t q = last + 1;
            while (ident(q) && (is(q, kTypeWord) || is(q, kSpecifierWord))) ++q;
            while (punct(q, "*")) ++q;
            if (name(q) && punct(q + 1, "(") && partner_[q + 1] != kNone &&
                (declares_parameters(q + 1) || partner_[q + 1] == q + 2)) {
                blank_live_range(p, last);
                continue;
            }
        }

        // A generator of definitions at file level: arguments that no
        // parameter list holds (a storage class, names beside types) before
        // its ';' (`define_slab(s, struct b);`), or those or a string on
        // lines of their own before a declaration (`static PATH_FUNC(p,
        // "F")⏎int f(int a)`). (A call with a string and its ';' is a
        // statement: a macro may open a body at file level.)
        if (!at_start) continue;
        const bool items = declaration_items(open);
        if (items && punct(next, ";")) {
            blank_live_range(first, next);
        } else if ((items || holds_literal(open, false)) && !same_line(live_[close], live_[next]) && ident(next) &&
                   (is(next, kTypeWord) || is(next, kSpecifierWord) || is(next, kTagWord) ||
                    (name(next) && (name(next + 1) || punct(next + 1, "*"))))) {
            blank_live_range(first, close);
        }
    }
}

bool Blanker::holds_literal(std::size_t open, bool numbers) const {
    for (std::size_t q = open + 1; q < partner_[open]; ++q) {
        if (kind_at(q) == Kind::Literal || (numbers && kind_at(q) == Kind::Number)) return true;
    }
    return false;
}

}  // namespace zarnu_c::macro_idioms
