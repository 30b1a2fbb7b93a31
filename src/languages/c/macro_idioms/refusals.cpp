// What makes a copy unsafe to keep: a decision or a brace blanked, a name
// repeated; and the stars of old-style definitions that return a pointer,
// which the copy blanks so that the grammar reads them as definitions.
#include "languages/c/macro_idioms/blanker.hpp"

#include <algorithm>

namespace zarnu_c::macro_idioms {

bool Blanker::decision_or_brace(std::uint32_t token) const {
    const Token& t = lexed_.tokens[token];
    if (t.directive != kCode) return false;
    if (t.kind == Kind::Punct) {
        return t.byte == '{' || t.byte == '}' || t.byte == '?' || str(token) == "&&" || str(token) == "||";
    }
    return t.kind == Kind::Ident && (t.word & kStatementWord) &&
           one_of(str(token), {"if", "for", "while", "do", "case"});
}

bool Blanker::repeated_name(std::uint32_t token) const {
    const Token& t = lexed_.tokens[token];
    if (t.kind != Kind::Ident || t.word != 0) return false;
    auto same = [&](std::uint32_t other) {
        const Token& o = lexed_.tokens[other];
        return o.kind == Kind::Ident && o.directive == t.directive && str(other) == str(token);
    };
    return ((token > 0 && same(token - 1)) || (token + 1 < lexed_.tokens.size() && same(token + 1))) &&
           !repeated_string_macro(token) && !comma_items_.contains(str(token));
}

bool Blanker::holds_decision(std::size_t from, std::size_t to) const {
    for (std::size_t q = from; q <= to && q < live_.size(); ++q) {
        if (decision_or_brace(live_[q])) return true;
    }
    return false;
}

bool Blanker::typed_declarator(std::uint32_t token) const {
    if (token + 1 >= lexed_.tokens.size() || !typedef_names_.contains(str(token))) return false;
    const Token& next = lexed_.tokens[token + 1];
    return next.directive == kCode && next.kind == Kind::Ident && next.word == 0;
}

std::size_t Blanker::arguments(std::size_t open) const {
    const std::size_t close = partner_[open];
    if (close == open + 1) return 0;
    std::size_t n = 1;
    for (std::size_t q = open + 1; q < close; ++q) {
        if ((punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone && partner_[q] < close) {
            q = partner_[q];
        } else if (punct(q, ",")) {
            ++n;
        }
    }
    return n;
}

bool Blanker::two_storage_classes() const {
    // The one-byte punctuators that end the stretch of a storage class.
    static constexpr std::array<bool, 256> kEnds = [] {
        std::array<bool, 256> out{};
        for (unsigned char c : {';', '{', '}', '(', ')', '[', ']', '='}) out[c] = true;
        return out;
    }();
    std::size_t storage = kNone;
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (kEnds[static_cast<unsigned char>(attrs_[p].byte)]) {
            storage = kNone;
        } else if (is(p, kSpecifierWord) && one_of(at(p), {"typedef", "extern", "static", "auto", "register"})) {
            if (storage != kNone) {
                for (std::uint32_t t = live_[storage] + 1; t < live_[p]; ++t) {
                    if (gone_[t] && lexed_.tokens[t].directive == kCode) return true;
                }
            }
            storage = p;
        }
    }
    return false;
}

bool Blanker::type_argument(std::size_t open) const {
    const std::size_t close = partner_[open];
    if (close == kNone || close < open + 2) return false;
    for (std::size_t q = open + 1; q < close; ++q) {
        if (!punct(q, "*") && !(ident(q) && !is(q, kStatementWord) && !is(q, kAttributeWord))) return false;
    }
    return true;
}

bool Blanker::wrapped_declaration_runs_on() const {
    // A wrapped type at a declaration's start, then the declarator's name
    // and perhaps its parameter list.
    auto wrapper = [&](std::size_t p) {
        return name(p) && macro_like_at(p) && punct(p + 1, "(") && type_argument(p + 1) &&
               name(partner_[p + 1] + 1) && same_line(live_[partner_[p + 1]], live_[partner_[p + 1] + 1]);
    };
    for (std::size_t p = 0; p + 3 < live_.size(); ++p) {
        if (attrs_[p + 1].byte != '(' || context_[p] == Context::Code || context_[p] == Context::Data ||
            (p > 0 && !starts_declaration_at(p - 1)) || !wrapper(p)) {
            continue;
        }
        std::size_t end = partner_[p + 1] + 1;  // the declarator's name
        if (punct(end + 1, "(")) {
            if (partner_[end + 1] == kNone) continue;
            end = partner_[end + 1];
        }
        const std::size_t next = end + 1;
        if (next >= live_.size() || same_line(live_[end], live_[next])) continue;
        if ((ident(next) && one_of(at(next), {"extern", "static", "typedef"})) || wrapper(next)) return true;
    }
    return false;
}

std::vector<std::size_t> Blanker::old_style_pointer_stars() const {
    std::vector<std::size_t> stars;
    // The ';' put in for macros that stood for them end declarations too.
    std::vector<std::uint32_t> put_in(semicolons_);
    std::sort(put_in.begin(), put_in.end());
    auto put_in_between = [&](std::size_t a, std::size_t b) {
        auto it = std::lower_bound(put_in.begin(), put_in.end(), lexed_.tokens[live_[a]].end);
        return it != put_in.end() && *it < lexed_.tokens[live_[b]].begin;
    };
    for (std::size_t p = 1; p + 2 < live_.size(); ++p) {
        if (context_[p] != Context::File || !punct(p - 1, "*")) continue;
        // The declarator's name, or a name in parentheses: `*f(a)`, `*(f)(a)`.
        std::size_t open = kNone;
        if (name(p) && attrs_[p + 1].byte == '(') {
            open = p + 1;
        } else if (attrs_[p].byte == '(' && name(p + 1) && punct(p + 2, ")") && punct(p + 3, "(")) {
            open = p + 3;
        }
        if (open == kNone) continue;
        const std::size_t close = partner_[open];
        if (close == kNone || close == open + 1) continue;
        bool names = true;
        for (std::size_t q = open + 1; q < close && names; ++q) names = (q - open) % 2 == 1 ? name(q) : punct(q, ",");
        if (!names || !ident(close + 1)) continue;
        // Declarations of the parameters, then the body.
        std::size_t q = close + 1;
        bool declarations = false;
        while (q < live_.size() && (ident(q) || kind_at(q) == Kind::Number || punct(q, "*") || punct(q, ",") ||
                                    punct(q, ";") || punct(q, "[") || punct(q, "]"))) {
            declarations = declarations || punct(q, ";");
            ++q;
        }
        declarations = declarations || (q < live_.size() && put_in_between(close, q));
        if (!declarations || !punct(q, "{")) continue;
        for (std::size_t s = p; s > 0 && punct(s - 1, "*"); --s) stars.push_back(s - 1);
        p = q;
    }
    return stars;
}

}  // namespace zarnu_c::macro_idioms
