// Macros in the head of a function's declaration that the rules keyed on
// macro-looking names or on evidence leave.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

namespace {

// Lower-case letters, digits and underscores, with an underscore after the
// first letter (`ngx_cdecl`, `ngx_libc_cdecl`): spelt as no keyword and no
// misspelt one is.
bool lower_case_macro(std::string_view s) {
    return compound_name(s) &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

void Blanker::function_head_macros() {
    for (std::size_t start = 0; start < live_.size(); ++start) {
        if (context_[start] != Context::File || (start > 0 && !starts_declaration_at(start - 1))) continue;
        // Specifier keywords, then type keywords, names and stars up to the
        // name before the parameter list.
        std::size_t p = start, specifiers = 0, type_words = 0, last_type_word = kNone;
        while (ident(p) && is(p, kSpecifierWord)) {
            ++specifiers;
            ++p;
        }
        std::vector<std::size_t> names;
        std::size_t first_star = kNone;
        for (; p < live_.size(); ++p) {
            if (ident(p) && is(p, kTypeWord)) {
                ++type_words;
                last_type_word = p;
            } else if (punct(p, "*")) {
                if (first_star == kNone) first_star = p;
            } else if (name(p)) {
                names.push_back(p);
            } else {
                break;
            }
        }
        if (names.empty() || !punct(p, "(") || partner_[p] == kNone) continue;
        const std::size_t declarator = names.back(), close = partner_[p];
        names.pop_back();
        start = p;
        // A function's parameter list, then its body or the declaration's end.
        if (declarator + 1 != p || !(declares_parameters(p) || close == p + 1) ||
            !declarator_ends(after_parameters(close + 1))) {
            continue;
        }
        // Which name is the macro: with a type keyword, the one name after
        // it (`void ngx_cdecl f(`; one before it is another rule's); else
        // the name after a star (`u_char * ngx_cdecl f(`), or of two names
        // after a specifier, the first (`static ngx_inline ngx_int_t f(`).
        std::size_t macro = kNone;
        if (type_words > 0) {
            if (names.size() == 1 && names[0] > last_type_word) macro = names[0];
        } else if (names.size() == 2 && first_star != kNone && names[0] < first_star && first_star < names[1]) {
            macro = names[1];
        } else if (names.size() == 2 && first_star == kNone && specifiers > 0) {
            macro = names[0];
        }
        if (macro == kNone || !lower_case_macro(at(macro)) || typedef_names_.contains(at(macro))) continue;
        blank_live(macro);
    }
}

void Blanker::pointer_declarator_macros() {
    // Among the plain names spelt as macros, from the live position `resume` on.
    std::size_t resume = 1;
    for (const std::size_t p : macro_names()) {
        if (p < resume) continue;
        if (p + 3 >= live_.size()) break;
        if (!punct(p - 1, "(") || !macro_looking_at(p)) continue;
        // `(` MACRO… `*` name `)` `(`, also once another rule has blanked
        // one of them (`FAR`).
        std::size_t q = p;
        while (name(q) && macro_looking_at(q)) ++q;
        if ( !punct(q, "*") || !name(q + 1) || !punct(q + 2, ")") || !punct(q + 3, "(") ||
            partner_[p - 1] != q + 2) {
            continue;
        }
        blank_live_range(p, q - 1);
        resume = q + 1;
    }
}

}  // namespace zarnu_c::macro_idioms
