// Names the text #defines, judged by their bodies.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

std::uint8_t Blanker::body_kind(std::uint32_t from, std::uint32_t to) const {
    if (from >= to) return 0;
    const std::uint8_t statement = (str(to - 1) == ";" || str(to - 1) == "}") ? kStatementBody : 0;
    bool strings = true;
    for (std::uint32_t t = from; t < to && strings; ++t) {
        strings = lexed_.tokens[t].kind == Kind::Literal && text_[lexed_.tokens[t].begin] == '"';
    }
    const std::uint8_t suffix =
        lexed_.tokens[from].kind == Kind::Punct && one_of(str(from), {"*", "/", "%", "<<", ">>"}) ? kSuffixBody : 0;
    return statement | suffix | (strings ? kStringBody : 0) | value_kind(from, to);
}

std::uint8_t Blanker::value_kind(std::uint32_t from, std::uint32_t to) const {
    // Type words, tags with their names and qualifiers, one type word or
    // tag at least, perhaps stars after it: a type.
    bool type = false, other = false;
    for (std::uint32_t t = from; t < to && !other; ++t) {
        const std::uint8_t w = lexed_.tokens[t].kind == Kind::Ident ? word_class(str(t)) : 0;
        if (w & (kTypeWord | kTagWord)) {
            type = true;
            if ((w & kTagWord) && t + 1 < to && lexed_.tokens[t + 1].kind == Kind::Ident) ++t;
        } else if (!(w & kSpecifierWord) && !(type && str(t) == "*")) {
            // (Stars after the type make a pointer type: `char *`.)
            other = true;
        }
    }
    if (type && !other) return kTypeBody;
    // An assignment not ended by a ';' (`V[I>>3] &= ~(1<<(I&7))`): an
    // expression that needs its ';' as a statement.
    if (const std::string_view end = str(to - 1); end != ";" && end != "}") {
        int depth = 0;
        for (std::uint32_t t = from; t < to; ++t) {
            const std::string_view s = str(t);
            depth += (s == "(" || s == "[" || s == "{") ? 1 : (s == ")" || s == "]" || s == "}") ? -1 : 0;
            if (depth == 0 && lexed_.tokens[t].kind == Kind::Punct &&
                one_of(s, {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="})) {
                return kValueBody;
            }
        }
    }
    // A call (perhaps in parentheses) or `do { … } while (0)`: a value
    // or a statement that needs its ';'.
    std::uint32_t first = from, last = to - 1;
    while (first < last && str(first) == "(" && str(last) == ")") {
        ++first;
        --last;
    }
    if (str(last) != ")") return 0;
    if (str(first) == "do") return kValueBody;
    // `for (…)` or `while (…)` closing at the body's end: a loop head.
    {
        int depth = 0;
        std::uint32_t open = last;
        for (; open > from; --open) {
            depth += str(open) == ")" ? 1 : str(open) == "(" ? -1 : 0;
            if (depth == 0) break;
        }
        if (depth == 0 && open > from && (str(open - 1) == "for" || str(open - 1) == "while")) return kLoopBody;
    }
    if (lexed_.tokens[first].kind != Kind::Ident || keyword(str(first)) || first + 1 > last || str(first + 1) != "(") {
        return 0;
    }
    // The call's parenthesis closes at the body's end.
    int depth = 0;
    for (std::uint32_t t = first + 1; t <= last; ++t) {
        depth += str(t) == "(" ? 1 : str(t) == ")" ? -1 : 0;
        if (depth == 0) return t == last ? kValueBody : 0;
    }
    return 0;
}

void Blanker::defined_macros() {
    // name -> whether every definition is blankable, and the names its
    // bodies lean on.
    struct Definition {
        bool blankable = true;
        std::vector<std::string_view> uses;
    };
    std::unordered_map<std::string_view, Definition> defined;
    for (const Directive& d : lexed_.directives) {
        if (gone_[d.first] || directive_name(lexed_, text_, d) != "define" || d.last < d.first + 3) continue;
        const std::uint32_t name_token = d.first + 2;
        if (lexed_.tokens[name_token].kind != Kind::Ident) continue;
        const std::string_view name = str(name_token);
        if (keyword(name)) continue;
        Definition& def = defined[name];
        std::uint32_t t = name_token + 1;
        const auto [body, end] = define_body(d);
        defined_names_[name] |= body_kind(body, end);
        // A function-like macro.
        if (body != t) {
            def.blankable = false;
            continue;
        }
        while (t < d.last && def.blankable) {
            const std::string_view s = str(t);
            if (lexed_.tokens[t].kind != Kind::Ident) {
                def.blankable = false;
            } else if (attribute_keyword(s)) {
                // The attribute's parenthesised argument goes with it.
                ++t;
                for (int depth = 0; t < d.last && (depth > 0 || (t < d.last && str(t) == "("));) {
                    depth += str(t) == "(" ? 1 : str(t) == ")" ? -1 : 0;
                    ++t;
                    if (depth == 0) break;
                }
                continue;
            } else if (!specifier_keyword(s)) {
                if (keyword(s)) {
                    def.blankable = false;
                } else {
                    def.uses.push_back(s);
                }
            }
            ++t;
        }
    }
    // A name is blankable when everything its bodies use is, found from
    // the names that use nothing up: a name defined as itself
    // (`#define stdin stdin`) or in a cycle is a name, not a specifier.
    std::unordered_set<std::string_view> resolved;
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [name, def] : defined) {
            if (!def.blankable || resolved.contains(name)) continue;
            bool all = true;
            for (std::string_view use : def.uses) all = all && resolved.contains(use);
            if (all) {
                resolved.insert(name);
                changed = true;
            }
        }
    }
    // The blankable names by first byte and length: most identifiers are
    // passed over without a hash lookup, all of them when there is none.
    std::array<std::uint64_t, 256> maybe{};
    bool any = false;
    for (auto& [name, def] : defined) {
        def.blankable = def.blankable && resolved.contains(name);
        if (!def.blankable) continue;
        any = true;
        maybe[static_cast<unsigned char>(name[0])] |= std::uint64_t{1} << (name.size() & 63);
    }
    if (!any) return;
    for (std::uint32_t t = 0; t < lexed_.tokens.size(); ++t) {
        const Token& token = lexed_.tokens[t];
        if (gone_[t] || token.directive != kCode || token.kind != Kind::Ident) continue;
        if (!(maybe[static_cast<unsigned char>(text_[token.begin])] & (std::uint64_t{1} << ((token.end - token.begin) & 63)))) {
            continue;
        }
        auto it = defined.find(str(t));
        if (it != defined.end() && it->second.blankable) blank_token(t);
    }
}

}  // namespace zarnu_c::macro_idioms
