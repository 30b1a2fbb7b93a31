// The deliberate error line of a configuration check.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

bool Blanker::configuration_error_line(std::uint32_t d, std::uint32_t end, std::uint32_t from, std::uint32_t to) {
    std::uint32_t first = to, last = to;
    bool punctuation = false;
    for (std::uint32_t t = from; t < to; ++t) {
        if (lexed_.tokens[t].directive != kCode) continue;
        if (first == to) first = t;
        last = t;
        const char c = lexed_.tokens[t].byte;
        punctuation = punctuation || (c != 0 && std::string_view("(){};=,[").find(c) != std::string_view::npos);
    }
    if (first == to || !same_line(first, last)) return false;
    // A branch that holds an `#error` line stops every build that takes it:
    // the one line of code beside it (`# error NAN should be defined⏎choke
    // me`) is never compiled.
    for (std::uint32_t k = d + 1; k < end; ++k) {
        if (directive_name(lexed_, text_, lexed_.directives[k]) == "error") return true;
    }
    // `#if ((0 <= UTIME_NOW && …))⏎invalid UTIME macros⏎#endif`: a check of
    // an expression whose only branch is one line of words that stops the
    // build where the check holds. Words the file's code writes nowhere
    // else, at least three in a row, with none of a declaration's
    // punctuation: a declaration missing its ';' (`API T n`) names a type
    // the file uses again.
    if (punctuation || last < first + 2 || !one_of(directive_name(lexed_, text_, lexed_.directives[d]), {"if", "elif"})) {
        return false;
    }
    for (std::uint32_t t = first; t < first + 3; ++t) {
        const Token& token = lexed_.tokens[t];
        if (token.kind != Kind::Ident || token.word != 0 || code_uses(str(t)) != 1) return false;
    }
    return true;
}

}  // namespace zarnu_c::macro_idioms
