// Macros standing for members of a struct or union.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::member_macros() {
    // A '{' opening a struct's or union's body: after the tag or its name.
    auto body_at = [&](std::size_t p) {
        return (p >= 1 && is(p - 1, kTagWord) && at(p - 1) != "enum") ||
               (p >= 2 && name(p - 1) && is(p - 2, kTagWord) && at(p - 2) != "enum");
    };
    // Whether each open brace is a struct's or union's body.
    std::vector<std::uint8_t> bodies;
    // Names the text writes as members with their ';' (`MEMBERS(x);`,
    // `PADDING;`): a member without it misses the ';'.
    std::unordered_set<std::string_view> with_semicolon;
    // Outside a struct's or union's body only the braces matter: the
    // position `p` moves on to the next brace, the index of the first brace
    // at or after `p` kept in `brace`.
    std::size_t brace = 0;
    auto next_brace = [&](std::size_t p) {
        while (brace < braces_at_.size() && braces_at_[brace] < p) ++brace;
        return brace < braces_at_.size() ? braces_at_[brace] : live_.size();
    };
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (bodies.empty() || !bodies.back()) {
            p = next_brace(p);
            if (p == live_.size()) break;
        }
        if (punct(p, "{")) {
            bodies.push_back(body_at(p));
        } else if (punct(p, "}")) {
            if (!bodies.empty()) bodies.pop_back();
        } else if (!bodies.empty() && bodies.back() && name(p) && (punct(p - 1, ";") || punct(p - 1, "{"))) {
            const std::size_t last = punct(p + 1, "(") && partner_[p + 1] != kNone ? partner_[p + 1] : p;
            if (punct(last + 1, ";")) with_semicolon.insert(at(p));
        }
    }
    bodies.clear();
    brace = 0;
    // The end of the last member macro blanked: the next member starts there.
    std::size_t member_after = kNone;
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (bodies.empty() || !bodies.back()) {
            p = next_brace(p);
            if (p == live_.size()) break;
        }
        if (punct(p, "{")) {
            bodies.push_back(body_at(p));
            continue;
        }
        if (punct(p, "}")) {
            if (!bodies.empty()) bodies.pop_back();
            continue;
        }
        // Spelt as a macro, or #defined here as members with their ';'
        // (`#define LOCK(n) mutex_t n;`).
        const auto defined = defined_names_.find(at(p));
        const bool members = defined != defined_names_.end() && (defined->second & kStatementBody);
        if (bodies.empty() || !bodies.back() || !name(p) || !(macro_looking_at(p) || members)) continue;
        if (!(punct(p - 1, ";") || punct(p - 1, "{") || p == member_after)) continue;
        // A name or a call alone on its line(s), no decision in it.
        const bool call = punct(p + 1, "(") && partner_[p + 1] != kNone;
        const std::size_t last = call ? partner_[p + 1] : p, next = last + 1;
        if (next >= live_.size() || !first_on_line(live_[p]) || same_line(live_[last], live_[next]) ||
            (call && holds_decision(p + 2, last)) || with_semicolon.contains(at(p))) {
            continue;
        }
        // Before the body's end, another such macro, or a member that starts
        // with a keyword or with a type and a declarator (`T x;`, `T *x;`):
        // never before a lone name (`NGX_TYPE⏎  name;` is a member).
        const bool member = (ident(next) && (is(next, kTypeWord) || is(next, kTagWord) || is(next, kSpecifierWord))) ||
                            (name(next) && (name(next + 1) || punct(next + 1, "*")));
        const bool macro_next = name(next) && macro_looking_at(next) && first_on_line(live_[next]);
        if (!(punct(next, "}") || member || macro_next)) continue;
        blank_live_range(p, last);
        member_after = next;
        p = last;
    }
}

}  // namespace zarnu_c::macro_idioms
