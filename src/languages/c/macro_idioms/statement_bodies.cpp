// Macros whose every body is a statement of its own, so that a call of one
// needs no ';' after it.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

std::pair<std::uint32_t, std::uint32_t> Blanker::define_body(const Directive& d) const {
    std::uint32_t t = d.first + 3;
    // A function-like macro: its parenthesis touches the name.
    if (t < d.last && str(t) == "(" && lexed_.tokens[t].begin == lexed_.tokens[d.first + 2].end) {
        while (t < d.last && str(t) != ")") ++t;
        ++t;
    }
    return {std::min(t, d.last), d.last};
}

void Blanker::statement_bodies() {
    // Per name: whether every body is empty, ends in ';' or '}', or calls
    // another name (`GET_BITS(l, v, 8)`), and the names so called, which
    // must be such macros too. A body ending in `while (0)` needs its ';'.
    // With the same walk, names whose every #define is empty or begins or
    // ends with ',', one at least (`#define F(x) {#x, f_##x},`, `#define
    // OLD(x) , OLD_##x = x`): list items with their comma.
    struct Bodies {
        bool statements = true;
        std::vector<std::string_view> calls;
        bool commas = true;
        bool comma = false;
    };
    std::unordered_map<std::string_view, Bodies> bodies;
    for (const Directive& d : lexed_.directives) {
        if (gone_[d.first] || d.last < d.first + 3 || directive_name(lexed_, text_, d) != "define" ||
            lexed_.tokens[d.first + 2].kind != Kind::Ident) {
            continue;
        }
        Bodies& b = bodies[str(d.first + 2)];
        const auto [from, to] = define_body(d);
        if (from == to) continue;
        const bool comma = str(from) == "," || str(to - 1) == ",";
        b.comma = b.comma || comma;
        b.commas = b.commas && comma;
        if (str(to - 1) == ";" || str(to - 1) == "}") continue;
        const bool call = to - from >= 3 && lexed_.tokens[from].kind == Kind::Ident && !keyword(str(from)) &&
                          str(from + 1) == "(" && str(to - 1) == ")" && [&] {
                              int depth = 0;
                              for (std::uint32_t t = from + 1; t < to; ++t) {
                                  depth += str(t) == "(" ? 1 : str(t) == ")" ? -1 : 0;
                                  if (depth == 0) return t == to - 1;
                              }
                              return false;
                          }();
        if (call) {
            b.calls.push_back(str(from));
        } else {
            b.statements = false;
        }
    }
    for (const auto& [name, b] : bodies) {
        if (b.comma && b.commas) comma_items_.insert(name);
    }
    // Resolved from the names that call none up; a cycle stays out.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [name, b] : bodies) {
            if (!b.statements || statement_bodied_.contains(name)) continue;
            bool all = true;
            for (std::string_view callee : b.calls) all = all && statement_bodied_.contains(callee);
            if (all) {
                statement_bodied_.insert(name);
                changed = true;
            }
        }
    }
}

bool Blanker::statement_macro_as_body(std::size_t p, std::size_t b) const {
    if (b == kNone || context_[p] != Context::Code) return false;
    const auto unended = unended_calls_.find(at(p));
    if (!(statement_bodied_.contains(at(p)) || loop_macro(p) ||
          (macro_looking_at(p) && unended != unended_calls_.end() && unended->second >= 2))) {
        return false;
    }
    if (at(b) == "else") return true;
    if (!punct(b, ")") || partner_[b] == kNone || partner_[b] == 0) return false;
    return one_of(at(partner_[b] - 1), {"if", "while", "for"});
}

}  // namespace zarnu_c::macro_idioms
