// Directive lines inside an initializer or an expression.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

namespace {

bool conditional_directive(std::string_view name) {
    return one_of(name, {"if", "ifdef", "ifndef", "elif", "elifdef", "elifndef", "else", "endif"});
}

}  // namespace

void Blanker::misplaced_directives() {
    for (const Directive& d : lexed_.directives) {
        if (gone_[d.first]) continue;
        if (d.last == d.first + 1) {
            // A null directive: `#` and perhaps a comment, nothing else.
            ranges_.emplace_back(d.begin, d.end);
            gone_[d.first] = true;
            continue;
        }
        if (conditional_directive(directive_name(lexed_, text_, d))) continue;
        const std::size_t before = live_before(d);
        if (before == kNone) continue;
        const bool in_data = before + 1 < live_.size() && context_[before + 1] == Context::Data;
        const bool in_expression = kind_at(before) == Kind::Punct &&
                                   !one_of(at(before), {";", "{", "}", ":", ")", "]"});
        // Between a statement's head and its body (`if (a)⏎#pragma x⏎  f();`):
        // the body may be no directive.
        const bool in_statement = (punct(before, ")") && partner_[before] != kNone && partner_[before] > 0 &&
                                   one_of(at(partner_[before] - 1), {"if", "while", "for", "switch"})) ||
                                  (ident(before) && one_of(at(before), {"else", "do"}));
        // Between a function's parameter list and its body (`f(int n)⏎
        // #undef f⏎{`).
        const bool in_head = punct(before, ")") && punct(before + 1, "{") && context_[before] == Context::File &&
                             partner_[before] != kNone && partner_[before] > 0 && name(partner_[before] - 1);
        if (!in_data && !in_expression && !in_statement && !in_head) continue;
        ranges_.emplace_back(d.begin, d.end);
        for (std::uint32_t t = d.first; t < d.last; ++t) gone_[t] = true;
    }
}

}  // namespace zarnu_c::macro_idioms
