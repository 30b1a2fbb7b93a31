// Names where a declaration's specifiers and declarator leave no room.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

// The one-byte punctuators a declaration's head may follow (see
// declaration_heads()).
constexpr std::array<std::uint8_t, 256> kHeadAfter = [] {
    std::array<std::uint8_t, 256> out{};
    for (unsigned char c : {';', '{', '}', ')', '(', ','}) out[c] = 1;
    return out;
}();

void Blanker::declaration_heads() {
    struct Item {
        std::size_t pos;
        bool star;
    };
    std::vector<Item> items;
    std::vector<std::size_t> specifiers;
    for (std::size_t start = 0; start < live_.size(); ++start) {
        // Past the tokens after which no head starts (the common case), in a
        // loop of their own.
        if (start != 0) {
            const Attrs* const attrs = attrs_.begin();
            const std::size_t size = live_.size();
            while (start < size && !kHeadAfter[static_cast<unsigned char>(attrs[start - 1].byte)]) ++start;
            if (start == size) break;
        }
        // The one-byte punctuator before the head, if any.
        const char before = start == 0 ? '\0' : attrs_[start - 1].byte;
        // Old-style parameter declarations follow the parameter list.
        const bool statement_start = start == 0 || before == ';' || before == '{' || before == '}' ||
                                     (before == ')' && context_[start] == Context::File);
        if (!statement_start && before != '(' && before != ',') continue;
        const std::size_t head_start = start;
        // The head: specifiers, type words, identifiers and stars, up to the
        // first other token.
        items.clear();
        // After a struct body come its declarators (not after a body
        // opened past an old-style head's separator macro).
        bool has_type_word =
            before == '}' && context_[start - 1] == Context::Other && !after_old_style_separator(partner_[start - 1]);
        bool has_tag = false;
        std::size_t p = start;
        while (p < live_.size()) {
            if (punct(p, "*")) {
                items.push_back({p, true});
                ++p;
                continue;
            }
            if (!ident(p)) break;
            if (is(p, kStatementWord)) break;
            if (is(p, kTagWord)) {
                has_type_word = true;
                has_tag = true;
                ++p;
                while (ident(p) && is(p, kAttributeWord) && punct(p + 1, "(") && partner_[p + 1] != kNone) {
                    p = partner_[p + 1] + 1;
                }
                if (name(p)) ++p;
                continue;
            }
            if (is(p, kTypeWord)) {
                has_type_word = true;
                ++p;
                continue;
            }
            if (is(p, kSpecifierWord)) {
                ++p;
                continue;
            }
            if (is(p, kAttributeWord)) {
                if (punct(p + 1, "(") && partner_[p + 1] != kNone) {
                    p = partner_[p + 1] + 1;
                } else {
                    ++p;
                }
                continue;
            }
            items.push_back({p, false});
            ++p;
        }
        start = std::max(start, p == 0 ? 0 : p - 1);
        // Without a type word, one name or star (a call's argument, say)
        // leaves nothing for the rules below.
        if (!has_type_word && items.size() < 2) continue;
        // A name twice in one head (`T x⏎ T y;`) is a missing ';'.
        bool twice = false;
        for (std::size_t a = 0; a < items.size() && !twice; ++a) {
            for (std::size_t b = a + 1; b < items.size() && !twice; ++b) {
                twice = !items[a].star && !items[b].star && at(items[a].pos) == at(items[b].pos);
            }
        }
        if (twice) continue;
        const char stop = byte_at(p);
        // A struct, union or enum body ends a head that names no declarator.
        const bool body = stop == '{' && has_tag;
        // After a tag's body, a function's head and body: no definition
        // returns a type it defines, the body's ';' is missing
        // (`struct s {…}⏎T *f(void) {…}`).
        if (before == '}' && stop == '(' && partner_[p] != kNone && punct(partner_[p] + 1, "{") &&
            context_[head_start - 1] == Context::Other) {
            continue;
        }
        if (!(body || stop == '(' || stop == '[' || stop == ';' || stop == '=' || stop == ',' || stop == ')' ||
              stop == ':')) {
            continue;
        }
        // `T a⏎ U b;`, `long a⏎ DWORD b;` (a member or a variable): a name
        // after a type, last on its line, before two more names, that is
        // spelt as no macro and not #defined, is a declarator missing its
        // ';'. No star may stand in such a head.
        if (!collecting_ && items.size() >= 3 && (stop == ';' || stop == '[' || stop == '=' || stop == ',')) {
            bool stars = false;
            for (const Item& item : items) stars = stars || item.star;
            for (std::size_t k = has_type_word ? 0 : 1; !stars && k + 2 < items.size(); ++k) {
                const std::size_t a = items[k].pos;
                if (!macro_like_at(a) && items[k + 1].pos == a + 1 && !same_line(live_[a], live_[a + 1]) &&
                    !defined_names_.contains(at(a))) {
                    broken_ = true;
                    break;
                }
            }
        }
        // A parameter at file level written `T *`, `T *p` or `T p`: T is a
        // type there (`BN_CTX *ctx`, `Py_ssize_t n`), and of two such types
        // in another parameter neither is a macro to blank (`EC_POINT *
        // BN_CTX *`, `Py_ssize_t PyObject *` miss a comma).
        const bool parameter = (before == '(' || before == ',') && (stop == ')' || stop == ',') &&
                               context_[start] != Context::Code && context_[start] != Context::Data;
        if (collecting_ && parameter && !has_type_word && !items[0].star) {
            std::size_t k = 1;
            while (k < items.size() && items[k].star) ++k;
            const bool pointer = k > 1 && (k == items.size() || (k + 1 == items.size() && name(items[k].pos)));
            const bool named = items.size() == 2 && !items[1].star && !macro_looking_at(items[0].pos) &&
                               !macro_like_at(items[1].pos);
            if (pointer || named) parameter_types_.insert(at(items[0].pos));
        }
        // Two such types in one parameter: neither is a macro.
        std::size_t types = 0;
        if (parameter && !collecting_ && !parameter_types_.empty()) {
            for (const Item& item : items) types += !item.star && parameter_types_.contains(at(item.pos));
        }
        auto blankable = [&](std::size_t s) { return types < 2 || !parameter_types_.contains(at(s)); };
        // A parameter whose line ends in a plain name after a type, with a
        // type and a name on the next line (`T type⏎ unsigned *count,`):
        // two parameters, the comma between them missing.
        if (parameter && !collecting_) {
            bool split = false;
            for (std::size_t q = head_start + 1; q + 2 < p && !split; ++q) {
                split = name(q) && !macro_like_at(q) && !defined_names_.contains(at(q)) &&
                        (name(q - 1) || is(q - 1, kTypeWord) || punct(q - 1, "*")) &&
                        !same_line(live_[q], live_[q + 1]) && ident(q + 1) && !is(q + 1, kAttributeWord);
            }
            if (split) continue;
        }
        // Identifiers before the first star (specifiers) and after it.
        specifiers.clear();
        std::size_t first_star = items.size();
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (items[k].star) {
                first_star = k;
                break;
            }
            specifiers.push_back(items[k].pos);
        }
        // `type (*name)(…)`: the head names no declarator.
        const bool pointer_declarator = stop == '(' && punct(p + 1, "*");
        if (first_star == items.size() && !body && !pointer_declarator && !specifiers.empty()) {
            // Without a star the last identifier is the declarator's name,
            // unless it is an attribute after the name (`int x UNUSED`).
            const std::size_t n = specifiers.size();
            if (n >= 2 && macro_looking_at(specifiers[n - 1]) && !macro_looking_at(specifiers[n - 2]) &&
                (has_type_word || n >= 3)) {
                if (!collecting_) blank_live(specifiers.back());
                specifiers.pop_back();
            }
            specifiers.pop_back();
        }
        if (has_type_word) {
            for (std::size_t s : specifiers) {
                // `z_const unsigned char *p`: a name spelt as no keyword is,
                // right before a type or specifier keyword.
                if (!collecting_ && compound_name(at(s)) && (is(s + 1, kTypeWord) || is(s + 1, kSpecifierWord))) {
                    blank_live(s);
                } else if (!collecting_ && s == head_start && statement_start && context_[s] == Context::File &&
                           first_on_line(live_[s]) && ident(s + 1) &&
                           (is(s + 1, kTypeWord) || is(s + 1, kSpecifierWord) || is(s + 1, kTagWord)) &&
                           same_line(live_[s], live_[s + 1]) && plain_lower_case(at(s)) &&
                           !near_declaration_keyword(at(s))) {
                    // `public void⏎f(…)`: a word first on its line at file
                    // level before a keyword of the type, one edit from none
                    // (`statc int n;` is a typo).
                    blank_live(s);
                } else {
                    blank_if_evident(s);
                }
            }
        } else if (specifiers.size() >= 2) {
            // One of them is the type: the first the file #defines as one,
            // else the last that does not look like a macro, else the first.
            // (`static INLINE RET_TYPE f(`, RET_TYPE #defined as `void`.)
            std::size_t type = specifiers.front();
            bool defined_type = false;
            for (std::size_t s : specifiers) {
                const auto d = defined_names_.find(at(s));
                const bool typed = d != defined_names_.end() && (d->second & kTypeBody);
                if (typed && !defined_type) type = s;
                if (!defined_type && !macro_looking_at(s)) type = s;
                defined_type = defined_type || typed;
            }
            // The others need evidence, inside parentheses too (`(cosnt
            // T *p)` is a typo); a compound name first, before the type of
            // a pointer (`z_const Bytef *p`), is spelt as no keyword is.
            for (std::size_t s : specifiers) {
                if (s == type) continue;
                if (!blankable(s)) continue;
                if (!collecting_ && s == specifiers.front() && specifiers.size() == 2 && compound_name(at(s)) &&
                    s + 1 == type && punct(type + 1, "*")) {
                    blank_live(s);
                } else {
                    blank_if_evident(s);
                }
            }
        }
        // After the star: of two identifiers in a row, the macro-looking one
        // or else the first (`*__cdecl f`, `*p UNUSED`); a macro-looking one
        // between stars (`* FAR *p`).
        for (std::size_t k = first_star + 1; k + 1 < items.size(); ++k) {
            if (items[k].star) continue;
            if (!items[k + 1].star && items[k + 1].pos == items[k].pos + 1) {
                const bool second = macro_looking_at(items[k + 1].pos) && !macro_looking_at(items[k].pos);
                blank_if_evident(items[second ? k + 1 : k].pos);
                ++k;
            } else if (items[k + 1].star && items[k - 1].star && macro_looking_at(items[k].pos)) {
                if (!collecting_ && blankable(items[k].pos)) blank_live(items[k].pos);
            }
        }
    }
}

}  // namespace zarnu_c::macro_idioms
