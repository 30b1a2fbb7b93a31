// Whether a name a rule takes for a macro may be blanked.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

bool Blanker::evident(std::size_t p, bool statement) {
    const std::string_view n = at(p);
    if (collecting_) {
        ++uses_[rule_][n];
        return false;
    }
    auto it = uses_[rule_].find(n);
    const bool repeated = it != uses_[rule_].end() && it->second >= 2;
    // A macro #defined as a statement of its own needs no ';', wherever
    // else the file writes one.
    if (statement && statement_bodied_.contains(n)) return true;
    if (statement && called_with_semicolon_.contains(n)) return repeated;
    if (auto d = defined_names_.find(n); d != defined_names_.end()) {
        if (d->second & kTypeBody) return false;
        if (!(statement && (d->second & kValueBody))) return true;
    } else if (statement ? macro_looking(n) : macro_like(n)) {
        // A statement call needs the shape of a macro, capitals and
        // underscores only: `Curl_pgrsTime(…)` is a function's.
        return true;
    }
    return repeated;
}

void Blanker::typedef_names() {
    // The names before a ',' or ';' at the typedef's own bracket depth
    // (`typedef struct s S, *PS;`, `typedef struct {…} T;`).
    const std::vector<Token>& tokens = lexed_.tokens;
    for (std::uint32_t t = 0; t < tokens.size(); ++t) {
        // (The word class first: it passes over most tokens.)
        if (!(tokens[t].word & kSpecifierWord) || tokens[t].directive != kCode || str(t) != "typedef") continue;
        int depth = 0;
        std::uint32_t u = t + 1;
        for (; u < tokens.size() && depth >= 0; ++u) {
            if (tokens[u].directive != kCode) continue;
            const char c = tokens[u].byte;
            depth += (c == '(' || c == '[' || c == '{') ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
            if (depth == 0 && (c == ',' || c == ';') && tokens[u - 1].kind == Kind::Ident && tokens[u - 1].word == 0 &&
                tokens[u - 1].directive == kCode) {
                typedef_names_.insert(str(u - 1));
            }
            if (depth == 0 && c == ';') break;
        }
        t = u;
    }
}

void Blanker::semicolon_calls() {
    // One pass over the calls, read by the context they stand in.
    for (const std::size_t p : calls()) {
        if (p == 0) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone) continue;
        if (context_[p] == Context::Code) {
            const char before = attrs_[p - 1].byte;
            const bool start = before == ';' || before == '{' || before == '}' || before == ')' || before == ':' ||
                               at(p - 1) == "else";
            if (start && punct(close + 1, ";")) called_with_semicolon_.insert(at(p));
            if (start && close + 1 < live_.size() && !same_line(live_[close], live_[close + 1]) &&
                (ident(close + 1) || punct(close + 1, "}"))) {
                ++unended_calls_[at(p)];
            }
        } else if (context_[p] == Context::File) {
            // At file level, where a macro opens a function's body
            // (`UNITTEST_START`).
            if (!macro_looking_at(p) && starts_declaration_at(p - 1) && punct(close + 1, ";")) {
                file_called_with_semicolon_.insert(at(p));
            }
        } else if (context_[p] == Context::Data) {
            if ((punct(p - 1, "{") || punct(p - 1, ",")) && punct(close + 1, ",")) called_before_comma_.insert(at(p));
        }
    }
}

}  // namespace zarnu_c::macro_idioms
