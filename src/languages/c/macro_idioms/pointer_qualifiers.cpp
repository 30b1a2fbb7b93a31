// Macros standing as qualifiers between the stars of a declarator.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::pointer_qualifiers() {
    // `code FAR * FAR *table`, `(unsigned char FAR * FAR *)`: a name spelt
    // as a macro between two stars, outside code and data, where only
    // qualifiers stand (in code, `a * B * c` multiplies). The text must
    // also write it as a qualifier after a type (`void FAR *p`), and never
    // as a type itself (`(BN_CTX *ctx)`): `T * BN_CTX *` misses a comma.
    // A name the text #defines is left to the rules for those.
    auto outside_code = [&](std::size_t p) { return context_[p] != Context::Code && context_[p] != Context::Data; };
    std::unordered_set<std::string_view> qualifiers, types;
    for (std::size_t p = 1; p + 1 < live_.size(); ++p) {
        if (!name(p) || !punct(p + 1, "*") || !outside_code(p)) continue;
        if (punct(p - 1, "(") || punct(p - 1, ",") || starts_declaration_at(p - 1)) types.insert(at(p));
        if (macro_looking_at(p) && (is(p - 1, kTypeWord) || name(p - 1))) qualifiers.insert(at(p));
    }
    for (std::size_t p = 1; p + 1 < live_.size(); ++p) {
        if (!punct(p - 1, "*") || !punct(p + 1, "*") || !name(p) || !outside_code(p)) continue;
        if (qualifiers.contains(at(p)) && !types.contains(at(p)) && !defined_names_.contains(at(p))) blank_live(p);
    }
}

}  // namespace zarnu_c::macro_idioms
