// Macros standing for a condition's parentheses or for a case label.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::condition_macros() {
    // Case-label macros: calls of one name, ending in ':', at a
    // statement's start, that the file writes so twice or #defines
    // (`CASE_ANY(M_U):`); `f(x):` once is a ';' mistyped.
    std::unordered_map<std::string_view, int> labels;
    std::vector<std::size_t> label_calls;
    for (const std::size_t p : calls()) {
        if (p == 0 || context_[p] != Context::Code || !macro_looking_at(p)) continue;
        const std::size_t close = partner_[p + 1];
        if (close == kNone || close != p + 3 || !name(p + 2) || !punct(close + 1, ":")) continue;
        const char before = byte_at(p - 1);
        if (before != ';' && before != '{' && before != '}' && before != ':') continue;
        ++labels[at(p)];
        label_calls.push_back(p);
    }
    for (const std::size_t p : label_calls) {
        if (labels[at(p)] < 2 && !defined_names_.contains(at(p))) continue;
        // Read as the label `M_U:`.
        blank_live(p);
        blank_live(p + 1);
        blank_live(p + 3);
    }
    // `if ISSET(X) f();`, `while NEXT(p) {`: a macro whose expansion is
    // parenthesised gives the condition its parentheses; its name goes.
    for (const std::size_t p : calls()) {
        if (p == 0 || context_[p] != Context::Code || !macro_looking_at(p) || !one_of(at(p - 1), {"if", "while", "switch"})) {
            continue;
        }
        const std::size_t close = partner_[p + 1];
        if (close == kNone || close + 1 >= live_.size()) continue;
        if (kind_at(close + 1) != Kind::Punct || punct(close + 1, "{") || punct(close + 1, ";")) blank_live(p);
    }
}

}  // namespace zarnu_c::macro_idioms
