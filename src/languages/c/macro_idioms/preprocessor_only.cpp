// Text that only the preprocessor reads: conditional operators and header
// names in #if lines, token pasting outside a #define, and branches that a
// C compiler never takes.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::conditional_operators() {
    for (const Directive& d : lexed_.directives) {
        const std::string_view n = directive_name(lexed_, text_, d);
        if (n != "if" && n != "elif") continue;
        for (std::uint32_t q = d.first + 2; q < d.last; ++q) {
            // A header name as an operator's argument (`__has_include(<a.h>)`):
            // the '<' to the '>' before the ')'.
            if (lexed_.tokens[q].byte == '<' && lexed_.tokens[q - 1].byte == '(' &&
                lexed_.tokens[q - 2].kind == Kind::Ident) {
                std::uint32_t end = q + 1;
                while (end + 1 < d.last && lexed_.tokens[end].byte != '>') ++end;
                if (end + 1 < d.last && lexed_.tokens[end].byte == '>' && lexed_.tokens[end + 1].byte == ')') {
                    ranges_.emplace_back(lexed_.tokens[q].begin, lexed_.tokens[end].end);
                    for (std::uint32_t t = q; t <= end; ++t) gone_[t] = true;
                    q = end;
                }
                continue;
            }
            if (lexed_.tokens[q].byte != '?') continue;
            // The operator runs to the ')' or ',' that closes the bracket
            // around it, or to the line's end; its ':' stands in it at its
            // own depth, after any nested operator's.
            int depth = 0, nested = 0;
            bool colon = false;
            std::uint32_t end = q + 1;
            for (; end < d.last; ++end) {
                const char c = lexed_.tokens[end].byte;
                if (c == '(') ++depth;
                if (c == ')' && depth-- == 0) break;
                if (c == ',' && depth == 0) break;
                if (depth > 0) continue;
                if (c == '?') ++nested;
                if (c == ':') {
                    if (nested == 0) colon = true;
                    else --nested;
                }
            }
            // `A ? B C` misses its ':': the error stays.
            if (!colon || nested != 0 || lexed_.tokens[end - 1].byte == ':') continue;
            ranges_.emplace_back(lexed_.tokens[q].begin, lexed_.tokens[end - 1].end);
            for (std::uint32_t t = q; t < end; ++t) gone_[t] = true;
            q = end;
        }
    }
}

void Blanker::pasted_names() {
    const std::vector<Token>& tokens = lexed_.tokens;
    for (std::uint32_t t = 1; t + 2 < tokens.size(); ++t) {
        const bool paste = tokens[t].directive == kCode && tokens[t].byte == '#' && tokens[t + 1].byte == '#' &&
                           tokens[t + 1].begin == tokens[t].end;
        if (!paste || tokens[t - 1].directive != kCode || tokens[t + 2].directive != kCode) continue;
        const Kind before = tokens[t - 1].kind, after = tokens[t + 2].kind;
        if ((before != Kind::Ident && before != Kind::Number) || (after != Kind::Ident && after != Kind::Number)) {
            continue;
        }
        // `PREFIX##init (…)` reads as `init (…)`: the last piece names it.
        for (std::uint32_t g = t - 1; g <= t + 1; ++g) {
            if (!gone_[g]) blank_token(g);
        }
        ++t;
    }
}


std::vector<std::uint32_t> Blanker::branch_ends() const {
    std::vector<std::uint32_t> next(lexed_.directives.size(), kNoBranch);
    std::vector<std::uint32_t> open;
    for (std::uint32_t d = 0; d < lexed_.directives.size(); ++d) {
        const std::string_view n = directive_name(lexed_, text_, lexed_.directives[d]);
        if (n == "if" || n == "ifdef" || n == "ifndef") {
            open.push_back(d);
        } else if (n == "elif" || n == "elifdef" || n == "elifndef" || n == "else" || n == "endif") {
            if (open.empty()) continue;
            next[open.back()] = d;
            open.pop_back();
            if (n != "endif") open.push_back(d);
        }
    }
    return next;
}

bool Blanker::only_cplusplus(const Directive& d) const {
    const std::string_view n = directive_name(lexed_, text_, d);
    auto word = [&](std::uint32_t t) { return t < d.last ? str(t) : std::string_view(); };
    if (n == "ifdef") return d.last == d.first + 3 && word(d.first + 2) == "__cplusplus";
    if (n != "if" && n != "elif") return false;
    // A conjunction one of whose terms is false in C: `defined __cplusplus`,
    // `__cplusplus`, `__cplusplus >= N`.
    bool found = false;
    int depth = 0;
    std::uint32_t term = d.first + 2;
    for (std::uint32_t t = d.first + 2; t <= d.last; ++t) {
        const std::string_view s = word(t);
        if (t < d.last && (s == "(" || s == ")")) depth += s == "(" ? 1 : -1;
        if (t < d.last && depth == 0 && s == "||") return false;
        if (t < d.last && (depth != 0 || s != "&&")) continue;
        const std::uint32_t size = t - term;
        const std::string_view a = word(term), b = word(term + 1);
        found = found || (size == 1 && a == "__cplusplus") || (size == 2 && a == "defined" && b == "__cplusplus") ||
                (size == 4 && a == "defined" && b == "(" && word(term + 2) == "__cplusplus" && word(term + 3) == ")") ||
                (size == 3 && a == "__cplusplus" && (b == ">=" || b == ">"));
        term = t + 1;
    }
    return found;
}

void Blanker::skipped_branches() {
    const std::vector<std::uint32_t> next = branch_ends();
    const std::vector<Token>& tokens = lexed_.tokens;
    // The token after the directive `d` and the first of the directive
    // that ends its branch: the branch's tokens.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dropped;
    // Those beside an `#error` line or a configuration check's error line,
    // whose directive lines stay.
    std::vector<std::uint8_t> checks;
    // Whether each of them has a branch beside it.
    bool alternatives = true;
    for (std::uint32_t d = 0; d < lexed_.directives.size(); ++d) {
        if (next[d] == kNoBranch) continue;
        const Directive& line = lexed_.directives[d];
        const std::uint32_t from = line.last, to = lexed_.directives[next[d]].first;
        const bool cplusplus = only_cplusplus(line);
        // Code before the branch ends a declaration (or there is none).
        std::uint32_t before = line.first;
        while (before > 0 && tokens[before - 1].directive != kCode) --before;
        const bool file_level = before == 0 || one_of(str(before - 1), {";", "}"});
        bool drop = false;
        // A line of prose in a branch without groups of its own
        // (`CONFIGURATION ERROR: you must enable one method`), the error
        // text of a configuration no build takes: four plain names in a
        // row on a line with none of a declaration's punctuation, nor a
        // parameter list on the next line (`API RET CALL f (…);` also has
        // four names in a row).
        bool nested = false;
        for (std::uint32_t k = d + 1; k < next[d] && !nested; ++k) {
            nested = one_of(directive_name(lexed_, text_, lexed_.directives[k]), {"if", "ifdef", "ifndef"});
        }
        auto plain_name = [&](std::uint32_t t) {
            return t < to && tokens[t].directive == kCode && tokens[t].kind == Kind::Ident && tokens[t].word == 0;
        };
        auto declaration_like = [&](std::uint32_t t) {
            std::uint32_t first = t, last = t;
            while (first > from && line_feeds_between(first - 1, t) == 0) --first;
            while (last + 1 < to && line_feeds_between(t, last + 1) == 0) ++last;
            for (std::uint32_t k = first; k <= last; ++k) {
                if (tokens[k].byte != 0 && std::string_view("(){};=[*,").find(tokens[k].byte) != std::string_view::npos) {
                    return true;
                }
            }
            return last + 1 < tokens.size() && tokens[last + 1].byte == '(';
        };
        const bool check = !nested && configuration_error_line(d, next[d], from, to);
        bool prose = check;
        for (std::uint32_t t = from; t + 3 < to && !nested && !prose; ++t) {
            prose = plain_name(t) && plain_name(t + 1) && plain_name(t + 2) && plain_name(t + 3) &&
                    line_feeds_between(t, t + 3) == 0 && !declaration_like(t);
        }
        drop = prose;
        int braces = 0;
        for (std::uint32_t t = from; t < to && !drop; ++t) {
            if (tokens[t].directive != kCode) continue;
            std::uint32_t after = t + 1;
            while (after < to && tokens[after].directive != kCode) ++after;
            const bool opens = after < to && tokens[after].byte == '{';
            // C++ only: a template, which no C grammar reads.
            drop = cplusplus && str(t) == "template" && after < to && tokens[after].byte == '<';
            // Another preprocessor's blocks at file level (`INIT {`): no C
            // declaration is a lone name and a block.
            drop = drop || (file_level && braces == 0 && tokens[t].kind == Kind::Ident && tokens[t].word == 0 &&
                            (tokens[t].shape & kMacroLooking) && opens && first_on_line(t));
            braces += tokens[t].byte == '{' ? 1 : tokens[t].byte == '}' ? -1 : 0;
        }
        if (drop) {
            dropped.emplace_back(from, to);
            checks.push_back(check);
            alternatives = alternatives && (prose || directive_name(lexed_, text_, line) == "elif" ||
                                            directive_name(lexed_, text_, lexed_.directives[next[d]]) != "endif");
            d = next[d] - 1;
        }
    }
    if (dropped.empty()) return;
    // A file whose code all lies in such branches, none of them with a
    // branch for C beside it (nor prose), is not C at all: it keeps its
    // errors.
    std::size_t inside = 0, code = 0;
    for (const Token& t : tokens) code += t.directive == kCode;
    for (auto [from, to] : dropped) {
        for (std::uint32_t t = from; t < to; ++t) inside += tokens[t].directive == kCode;
    }
    if (inside == code && !alternatives) return;
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        const auto [from, to] = dropped[i];
        // Beside a check, the directive lines (an `#error`) stay, as in a
        // clean file.
        if (!checks[i]) ranges_.emplace_back(tokens[from - 1].end, tokens[to].begin);
        for (std::uint32_t t = from; t < to; ++t) {
            if (checks[i] && tokens[t].directive == kCode) ranges_.emplace_back(tokens[t].begin, tokens[t].end);
            gone_[t] = true;
        }
    }
}

}  // namespace zarnu_c::macro_idioms
