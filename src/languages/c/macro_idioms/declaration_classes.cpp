// Macros known by the class of declaration they stand in, whatever their
// names: an attribute between `struct`/`union` and the tag, a macro that
// forms a declarator's name or wraps a declaration after an alignment,
// generators of definitions #defined in the file and called at file level
// without ';', attribute calls before a storage class or after a
// parameter's name, GCC attributes and asm labels where the grammar reads
// none.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::declaration_classes() {
    // The close of the last generator call blanked, so that the next one on
    // the following line starts a declaration too.
    std::size_t generator_close = kNone;
    for (const std::size_t p : calls()) {
        const std::size_t open = p + 1;
        const std::size_t close = partner_[open];
        if (close == kNone || gone_[live_[p]] || context_[p] == Context::Data) continue;

        // `typedef struct ALIGN(16) state_s {`: an attribute call between
        // the tag word and the tag (or the body) goes.
        if (p > 0 && is(p - 1, kTagWord) && (macro_looking_at(p) || attribute_parentheses(p)) &&
            (punct(close + 1, "{") || (name(close + 1) && punct(close + 2, "{")))) {
            blank_live_range(p, close);
            continue;
        }

        // `const T PRIV(name) = {`, `extern T PRIV(name)[];`, `int⏎NAME (f)
        // (const char *p)`: a macro spelt so, given one plain name, after a
        // declaration's type and before an initializer, an array's brackets
        // or a function's parameter list and body (no function has them
        // so), forms the name: the name stays, the macro and its parentheses
        // go. (Before ';' or ',' it reads as a prototype, `extern void
        // F(T);`, and a prototype's name the older rules read already.)
        if (p > 0 && macro_like_at(p) && name(open + 1) && open + 2 == close &&
            (is(p - 1, kTypeWord) || punct(p - 1, "*") ||
             // (After `int h` the declarator stands already: `int h⏎
             // UNUSED(n);` is an attribute's call.)
             (name(p - 1) && !(p > 1 && (is(p - 2, kTypeWord) || name(p - 2))))) &&
            declaration_type_before(p) &&
            (punct(close + 1, "=") || punct(close + 1, "[") ||
             (punct(close + 1, "(") && partner_[close + 1] != kNone && declares_parameters(close + 1) &&
              punct(partner_[close + 1] + 1, "{")))) {
            blank_live(p);
            blank_live(open);
            blank_live(close);
            continue;
        }

        // `ALIGN_MEMBER(64, T acc[8]);`: outside code, a macro given numbers
        // and then a whole declaration, before its ';': the declaration
        // stays, the macro, its parentheses and the numbers go.
        if (macro_looking_at(p) && context_[p] != Context::Code && declaration_starts_at(p) && punct(close + 1, ";") &&
            kind_at(open + 1) == Kind::Number) {
            std::size_t comma = open + 1;
            while (comma < close && (kind_at(comma) == Kind::Number || punct(comma, ","))) ++comma;
            if (comma > open + 2 && punct(comma - 1, ",") &&
                (declaration_argument(comma, close) ||
                 (name(comma) && name(comma + 1) && (comma + 2 == close || punct(comma + 2, "["))))) {
                blank_live_range(p, comma - 1);
                blank_live(close);
                continue;
            }
        }

        // `LOOKS(ascii, t != T)⏎LOOKS(latin1, …)`: at file level, first on
        // its line, a call of a name every #define of which in this file is
        // a definition of its own (a body ending in '}' or ';'), without
        // its ';', before a later line.
        if (context_[p] == Context::File && (declaration_starts_at(p) || (p > 0 && p - 1 == generator_close)) &&
            first_on_line(live_[p]) && statement_bodied_.contains(at(p)) && defined_names_.contains(at(p)) &&
            (close + 1 >= live_.size() || !same_line(live_[close], live_[close + 1])) && !punct(close + 1, ";")) {
            // Its arguments are the generated code's, decisions too
            // (`t != T && t != I`): they go with it; a brace does not.
            const bool broken = broken_;
            blank_live_range(p, close);
            broken_ = broken || holds_brace(open, close);
            generator_close = close;
            continue;
        }

        // `ALIGNED(16)⏎static const T t[] = …`, `ATTR_UNUSED ATTR_NONNULL
        // ((1))⏎static void f(`: at a declaration's start, names and calls
        // spelt as macros, one given a number or a string, before a storage
        // class or qualifier: attributes of the declaration.
        std::size_t from = p;
        while (from > 0 && name(from - 1) && macro_looking_at(from - 1)) --from;
        if (declaration_starts_at(from) && macro_looking_at(from)) {
            std::size_t q = from;
            bool literal = false;
            while (name(q) && macro_looking_at(q)) {
                if (punct(q + 1, "(") && partner_[q + 1] != kNone) {
                    if (declares_parameters(q + 1)) break;
                    literal = literal || holds_literal(q + 1, true) || attribute_parentheses(q);
                    q = partner_[q + 1] + 1;
                } else {
                    ++q;
                }
            }
            // In code only before `static`, of a name never called with its
            // ';' (`CHECK(0)⏎const int n = 1;` misses one).
            const bool code = context_[p] == Context::Code;
            if (q > from && literal && is(q, kSpecifierWord) && !is(q, kTypeWord) &&
                (!code || (at(q) == "static" && !called_with_semicolon_.contains(at(p))))) {
                blank_live_range(from, q - 1);
            }
        }
    }

    for (std::size_t p = 2; p + 1 < live_.size(); ++p) {
        // `mode_t mode maybe_unused)`: after a parameter's type and name,
        // before its ',' or ')', a name the file #defines as no type.
        const auto defined = defined_names_.find(at(p));
        if (name(p) && defined != defined_names_.end() && !(defined->second & kTypeBody) &&
            (punct(p + 1, ",") || punct(p + 1, ")")) && name(p - 1) &&
            (is(p - 2, kTypeWord) || name(p - 2) || punct(p - 2, "*")) && context_[p] != Context::Code &&
            context_[p] != Context::Data && !gone_[live_[p]]) {
            blank_live(p);
        }
    }
    for (std::size_t p = 1; p + 2 < live_.size(); ++p) {
        if (!is(p, kAttributeWord) || gone_[live_[p]] || !punct(p + 1, "(") || partner_[p + 1] == kNone) continue;
        const std::size_t end = partner_[p + 1];
        // `register long r0 __asm__ ("r0") = a;`: an asm label before an
        // initializer, which the grammar reads only before ';'.
        if (at(p).find("asm") != std::string_view::npos && name(p - 1) && punct(end + 1, "=") &&
            holds_literal(p + 1, false)) {
            blank_live_range(p, end);
            continue;
        }
        // `const char * __attribute__((format_arg(3)))⏎f(…)`: a GCC
        // attribute after a pointer's star, before a function's name.
        if (context_[p] == Context::File && punct(p - 1, "*") && attribute_parentheses(p)) {
            std::size_t q = end + 1;
            while (punct(q, "*")) ++q;
            if (name(q) && punct(q + 1, "(") && partner_[q + 1] != kNone && declares_parameters(q + 1)) {
                blank_live_range(p, end);
            }
        }
    }
}

bool Blanker::holds_brace(std::size_t from, std::size_t to) const {
    for (std::size_t q = from; q <= to; ++q) {
        if (punct(q, "{") || punct(q, "}")) return true;
    }
    return false;
}

bool Blanker::declaration_type_before(std::size_t p) const {
    // Back over the type: words, tags, names and stars, to the start.
    std::size_t q = p;
    bool typed = false;
    while (q > 0 && ((ident(q - 1) && !is(q - 1, kStatementWord)) || punct(q - 1, "*"))) {
        typed = typed || ident(q - 1);
        --q;
    }
    return typed && declaration_starts_at(q);
}

}  // namespace zarnu_c::macro_idioms
