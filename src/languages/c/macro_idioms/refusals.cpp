// What makes a copy unsafe to keep: a decision or a brace blanked, a name
// repeated, an old-style definition whose head would be misread.
#include "languages/c/macro_idioms/blanker.hpp"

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
           !repeated_string_macro(token);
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
    std::size_t storage = kNone;
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (kind_at(p) == Kind::Punct && one_of(at(p), {";", "{", "}", "(", ")", "[", "]", "="})) {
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

bool Blanker::touches_pointer_old_style_head() const {
    for (std::size_t p = 1; p + 2 < live_.size(); ++p) {
        if (context_[p] != Context::File || !punct(p - 1, "*") || !name(p) || attrs_[p + 1].byte != '(') continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || close == p + 2) continue;
        bool names = true;
        for (std::size_t q = p + 2; q < close && names; ++q) names = (q - p) % 2 == 0 ? name(q) : punct(q, ",");
        if (!names || !ident(close + 1)) continue;
        // Declarations of the parameters, then the body.
        std::size_t q = close + 1;
        bool declarations = false;
        while (q < live_.size() && (ident(q) || kind_at(q) == Kind::Number || punct(q, "*") || punct(q, ",") ||
                                    punct(q, ";") || punct(q, "[") || punct(q, "]"))) {
            declarations = declarations || punct(q, ";");
            ++q;
        }
        if (!declarations || !punct(q, "{")) continue;
        std::size_t start = p;
        while (start > 0 && !punct(start - 1, ";") && !punct(start - 1, "}") && !punct(start - 1, "{")) --start;
        const std::uint32_t from = start == 0 ? 0 : live_[start - 1] + 1;
        for (std::uint32_t t = from; t < live_[q]; ++t) {
            if (gone_[t] && lexed_.tokens[t].directive == kCode) return true;
        }
        p = q;
    }
    return false;
}

}  // namespace zarnu_c::macro_idioms
