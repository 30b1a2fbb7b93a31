// Macros in a function's head known by where they stand: attribute macros
// spelt in lower case after a prototype's parameter list, before its ';',
// and between the return type and the name; GCC attributes after an
// array's declarator; a macro given the return type and the name before
// the parameter list; a macro for an unnamed function pointer's list.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

bool Blanker::attribute_parentheses(std::size_t p) const {
    if (!punct(p + 1, "(") || !punct(p + 2, "(")) return false;
    const std::size_t outer = partner_[p + 1], inner = partner_[p + 2];
    return outer != kNone && inner != kNone && inner + 1 == outer;
}

void Blanker::attribute_macros() {
    // A plain name or call after a parameter list that declares parameters,
    // before the ';' or ',' that ends the declarator: `f(int a)⏎ x_nothrow
    // x_attr_const;`. A single typo leaves one name there (`int f(void) g;`
    // misses a comma), so a name goes only when another stands beside it,
    // when the file writes it so twice or #defines it, or when it is a
    // call of an attribute's shape (`x_attribute((…))`).
    struct Run {
        std::size_t from, to;  // the live tokens of the attributes
        std::size_t names;
    };
    std::vector<Run> runs;
    std::unordered_map<std::string_view, int> seen;
    for (std::size_t p = 1; p + 1 < live_.size(); ++p) {
        if (!punct(p, ")") || context_[p] == Context::Code || context_[p] == Context::Data) continue;
        // The list follows a declarator's name (after a type or a star) or
        // a parenthesised declarator (`(*log_t)(…)`).
        const std::size_t open = partner_[p];
        if (open == kNone || open < 2 || !declares_parameters(open) ||
            !((name(open - 1) && ((ident(open - 2) && !is(open - 2, kStatementWord)) || punct(open - 2, "*"))) ||
              punct(open - 1, ")"))) {
            continue;
        }
        std::size_t q = p + 1, names = 0;
        bool lower = false;
        while (ident(q) && (name(q) || is(q, kAttributeWord))) {
            // A call that declares parameters is the next declarator.
            const bool call = punct(q + 1, "(") && partner_[q + 1] != kNone;
            if (call && declares_parameters(q + 1)) break;
            ++names;
            lower = lower || !macro_like_at(q);
            q = call ? partner_[q + 1] + 1 : q + 1;
        }
        if (!lower || !(punct(q, ";") || punct(q, ","))) continue;
        runs.push_back({p + 1, q - 1, names});
        for (std::size_t r = p + 1; r < q; r = punct(r + 1, "(") ? partner_[r + 1] + 1 : r + 1) ++seen[at(r)];
        p = q;
    }
    for (const Run& run : runs) {
        for (std::size_t r = run.from; r <= run.to;) {
            const std::size_t end = punct(r + 1, "(") ? partner_[r + 1] : r;
            const auto defined = defined_names_.find(at(r));
            const bool evident = run.names >= 2 || macro_like_at(r) || is(r, kAttributeWord) || seen[at(r)] >= 2 ||
                                 attribute_parentheses(r) ||
                                 (defined != defined_names_.end() && !(defined->second & kTypeBody));
            if (evident) blank_live_range(r, end);
            r = end + 1;
        }
    }
    // GCC's attribute keyword after an array's declarator in code or at
    // file level, which the grammar reads only in a member's declaration:
    // `char buf[64] __attribute__((aligned(8)));`.
    for (std::size_t p = 1; p + 2 < live_.size(); ++p) {
        if (!punct(p - 1, "]") || !is(p, kAttributeWord) || !attribute_parentheses(p) ||
            !(context_[p] == Context::Code || context_[p] == Context::File)) {
            continue;
        }
        const std::size_t end = partner_[p + 1];
        if (punct(end + 1, ";") || punct(end + 1, ",") || punct(end + 1, "=")) blank_live_range(p, end);
    }
    refresh();

    // A call of an attribute's shape between the return type and the name,
    // perhaps with more attribute calls after it: `static void
    // x_attribute((__noreturn__))⏎f(void)`, `void * x_attribute((m))
    // x_alloc_size(1)⏎g(size_t n)`.
    for (const std::size_t p : calls()) {
        if (p == 0 || context_[p] != Context::File || gone_[live_[p]] || !attribute_parentheses(p)) continue;
        if (!(is(p - 1, kTypeWord) || is(p - 1, kSpecifierWord) || name(p - 1) || punct(p - 1, "*"))) continue;
        std::size_t last = partner_[p + 1];
        while (name(last + 1) && punct(last + 2, "(") && partner_[last + 2] != kNone &&
               (attribute_parentheses(last + 1) || holds_literal(last + 2, true)) && !declares_parameters(last + 2)) {
            last = partner_[last + 2];
        }
        std::size_t q = last + 1;
        while (punct(q, "*")) ++q;
        if (name(q) && punct(q + 1, "(") && partner_[q + 1] != kNone &&
            (declares_parameters(q + 1) || partner_[q + 1] == q + 2)) {
            blank_live_range(p, last);
        }
    }
}

void Blanker::function_name_wrappers() {
    // `W("sym@V", int, f)(int a) attrs;`: a call at a declaration's start
    // whose last two arguments are a type and a name, followed by a list
    // that declares parameters: it reads as `int f(int a)` once the name,
    // the parentheses, the arguments before the type and the comma before
    // the name go. (A comma deleted, `W("s", int f)(…)`, no longer ends in
    // a lone name, and stays an error.)
    for (const std::size_t p : calls()) {
        const std::size_t close = partner_[p + 1];
        if (close == kNone || context_[p] != Context::File || gone_[live_[p]] ||
            !declaration_starts_at(before_specifiers(p)) || !punct(close + 1, "(") || !declares_parameters(close + 1)) {
            continue;
        }
        std::vector<std::size_t> commas;
        for (std::size_t q = p + 2; q < close; ++q) {
            if (punct(q, ",")) commas.push_back(q);
            if ((punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) q = partner_[q];
        }
        if (commas.empty() || commas.back() + 2 != close || !name(close - 1)) continue;
        const std::size_t type_from = commas.size() >= 2 ? commas[commas.size() - 2] + 1 : p + 2;
        bool type = type_from < commas.back() && ident(type_from);
        for (std::size_t q = type_from; q < commas.back() && type; ++q) {
            type = punct(q, "*") ||
                   (ident(q) && (name(q) || is(q, kTypeWord) || is(q, kTagWord) || is(q, kSpecifierWord)));
        }
        // (Lower-case attributes may follow, which attribute_macros() reads.)
        const std::size_t after = after_attributes(partner_[close + 1] + 1);
        if (!type || !(declarator_ends(after) || name(after))) continue;
        blank_live_range(p, type_from - 1);
        blank_live(commas.back());
        blank_live(close);
    }
}

void Blanker::abstract_list_macros() {
    // `void (*)SIGARGS`, `(void (*)P(SIGARGS))`: a macro, perhaps a call,
    // spelt as one, standing for the parameter list of a pointer to a
    // function written without a name, before the ')' or ',' that ends a
    // parameter or a cast's type. Without it the type reads as a pointer,
    // which measures alike.
    for (std::size_t p = 1; p + 4 < live_.size(); ++p) {
        if (!punct(p, "(") || !punct(p + 1, "*") || !punct(p + 2, ")") || !ident(p - 1) || !name(p + 3) ||
            !macro_looking_at(p + 3)) {
            continue;
        }
        const std::size_t end = punct(p + 4, "(") && partner_[p + 4] != kNone ? partner_[p + 4] : p + 3;
        if (punct(end + 1, ")") || punct(end + 1, ",")) blank_live_range(p + 3, end);
    }
}

}  // namespace zarnu_c::macro_idioms
