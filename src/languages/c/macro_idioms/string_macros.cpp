// String macros side by side.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

bool Blanker::string_macro(std::size_t p) {
    if (!beside_literals_listed_) {
        beside_literals_listed_ = true;
        const std::vector<Token>& tokens = lexed_.tokens;
        for (std::uint32_t t = 0; t + 1 < tokens.size(); ++t) {
            for (const auto& [n, l] : {std::pair{t, t + 1}, std::pair{t + 1, t}}) {
                if (tokens[n].kind == Kind::Ident && (tokens[n].shape & kMacroLooking) && tokens[n].directive == kCode &&
                    tokens[l].kind == Kind::Literal && text_[tokens[l].begin] == '"' && tokens[l].directive == kCode) {
                    beside_literals_.insert(str(n));
                }
            }
        }
    }
    const auto d = defined_names_.find(at(p));
    return (d != defined_names_.end() && (d->second & kStringBody)) || beside_literals_.contains(at(p));
}

void Blanker::string_macro_pairs() {
    // Among the plain names spelt as macros, from the live position `resume` on.
    std::size_t resume = 2;
    for (const std::size_t p : macro_names()) {
        if (p < resume) continue;
        if (p + 2 >= live_.size()) break;
        if (!macro_looking_at(p) || !name(p + 1) || !macro_looking_at(p + 1) || !same_line(live_[p], live_[p + 1])) {
            continue;
        }
        // Either #defined here as a string: a pair of string macros
        // anywhere (`p = ANSI_PREFIX DISPLAY_PREFIX;`); or both string
        // macros by the file's other uses (`strstr(p, SEP SEP)`): a comma
        // deleted before a name never written beside a literal
        // (`f(p, SEP LEN)`) stays an error.
        auto string_body = [&](std::size_t q) {
            const auto d = defined_names_.find(at(q));
            return d != defined_names_.end() && (d->second & kStringBody);
        };
        const bool strings = string_body(p) || string_body(p + 1) || (string_macro(p) && string_macro(p + 1));
        if (context_[p] != Context::Code && !strings) continue;
        // The whole operand of sizeof: no comma can be missing there.
        const bool in_sizeof = punct(p - 1, "(") && partner_[p - 1] == p + 2 && at(p - 2) == "sizeof";
        // The operand of a cast that ends a statement (`x = (u_char *) A B;`):
        // `f((T *) A B)` misses a comma.
        bool after_cast = false;
        if (punct(p - 1, ")") && punct(p + 2, ";") && partner_[p - 1] != kNone) {
            const std::size_t open = partner_[p - 1];
            bool type = open + 1 < p - 1;
            for (std::size_t q = open + 1; q < p - 1 && type; ++q) {
                type = punct(q, "*") || (ident(q) && !is(q, kStatementWord) && !is(q, kAttributeWord));
            }
            after_cast = type && open > 0 && (punct(open - 1, "=") || at(open - 1) == "return");
        }
        if (!in_sizeof && !after_cast && !strings) continue;
        // The first stands for them all (`SEP SEP`, `SEP MARK SEP`): a
        // string macro repeated is no repeated word.
        std::size_t q = p + 1;
        for (; q == p + 1 || (q < live_.size() && name(q) && macro_looking_at(q) && same_line(live_[p], live_[q]) &&
                              !punct(q + 1, "("));
             ++q) {
            blank_token(live_[q], !strings);
        }
        resume = q + 1;
    }
}

bool Blanker::repeated_string_macro(std::uint32_t token) const {
    const std::vector<Token>& tokens = lexed_.tokens;
    // The pair: `token` and the one before it, after a string literal.
    if (token < 2) return false;
    const Token &literal = tokens[token - 2], &first = tokens[token - 1];
    return literal.kind == Kind::Literal && text_[literal.begin] == '"' && literal.directive == kCode &&
           first.kind == Kind::Ident && (first.shape & kMacroLooking) && first.directive == kCode &&
           str(token - 1) == str(token);
}

}  // namespace zarnu_c::macro_idioms
