// Conditional groups that split a construct.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

void Blanker::conditional_groups() {
    struct Group {
        std::vector<std::uint32_t> directives;  // the opening one, each #elif/#else, the #endif
        std::int32_t depth;
        std::int32_t before = -1;  // the code token before the group, as its first branch sees the text
    };
    // Groups nested deeper than this are left as they are: every token is
    // looked at once per enclosing group.
    constexpr std::int32_t kMaxDepth = 32;
    std::vector<Group> groups;
    std::vector<std::size_t> open;
    for (std::uint32_t d = 0; d < lexed_.directives.size(); ++d) {
        const std::string_view n = directive_name(lexed_, text_, lexed_.directives[d]);
        if (n == "if" || n == "ifdef" || n == "ifndef") {
            open.push_back(groups.size());
            groups.push_back(Group{{d}, static_cast<std::int32_t>(open.size())});
        } else if (n == "elif" || n == "elifdef" || n == "elifndef" || n == "else") {
            if (!open.empty()) groups[open.back()].directives.push_back(d);
        } else if (n == "endif") {
            if (open.empty()) continue;
            groups[open.back()].directives.push_back(d);
            open.pop_back();
        }
    }
    // Groups still open at the end of the text are left alone.
    for (std::size_t g : open) groups[g].directives.clear();
    for (Group& g : groups) {
        if (g.depth > kMaxDepth) g.directives.clear();
    }

    // For every token, the innermost group in one of whose later branches it
    // lies (groups come in the order they open, outer ones first).
    std::vector<std::int32_t> later_branch_of(lexed_.tokens.size(), -1);
    auto branch_tokens = [&](const Group& g, std::size_t k) {
        return std::pair<std::uint32_t, std::uint32_t>{lexed_.directives[g.directives[k]].last,
                                                       lexed_.directives[g.directives[k + 1]].first};
    };
    std::vector<std::int32_t> opening_at(lexed_.tokens.size(), -1);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        if (g.directives.empty()) continue;
        opening_at[lexed_.directives[g.directives[0]].first] = static_cast<std::int32_t>(gi);
        for (std::size_t k = 1; k + 1 < g.directives.size(); ++k) {
            auto [from, to] = branch_tokens(g, k);
            for (std::uint32_t t = from; t < to; ++t) later_branch_of[t] = static_cast<std::int32_t>(gi);
        }
    }
    // The code token before each group as a group of its depth sees it: a
    // token in a later branch of a group of depth k is seen only by groups
    // deeper than k. last_from[k] is the last code token seen from depth k
    // on, so a group of depth d sees the latest of last_from[0..d].
    std::array<std::int32_t, kMaxDepth + 1> last_from;
    last_from.fill(-1);
    for (std::uint32_t t = 0; t < lexed_.tokens.size(); ++t) {
        if (opening_at[t] >= 0) {
            Group& g = groups[opening_at[t]];
            g.before = *std::max_element(last_from.begin(), last_from.begin() + g.depth + 1);
        }
        // Code a branch no build takes has gone already: no group follows it.
        if (lexed_.tokens[t].directive != kCode || gone_[t]) continue;
        const std::int32_t owner = later_branch_of[t];
        const std::int32_t from = owner < 0 ? 0 : groups[owner].depth + 1;
        if (from <= kMaxDepth) last_from[from] = static_cast<std::int32_t>(t);
    }
    // A label before or at the end of a branch needs the statement after it.
    auto boundary = [&](std::int32_t token) {
        if (token < 0) return true;
        const std::string_view s = str(token);
        return lexed_.tokens[token].kind == Kind::Punct && (s == ";" || s == "{" || s == "}");
    };
    // The first code token after the directive `d` (a few directive lines
    // may stand between).
    auto code_after = [&](std::uint32_t d) -> std::int32_t {
        for (std::uint32_t t = lexed_.directives[d].last; t < lexed_.tokens.size() && t < lexed_.directives[d].last + 64;
             ++t) {
            if (lexed_.tokens[t].directive == kCode) return static_cast<std::int32_t>(t);
        }
        return -1;
    };

    // Whether the directive `d` opens a group whose first branch is for C++
    // only: `#ifdef __cplusplus`, `#if defined(__cplusplus)`, `#if __cplusplus`.
    auto cplusplus_first = [&](std::uint32_t d) {
        const Directive& line = lexed_.directives[d];
        std::vector<std::string_view> words;
        for (std::uint32_t t = line.first + 1; t < line.last && words.size() < 6; ++t) words.push_back(str(t));
        const auto is = [&](std::initializer_list<std::string_view> w) {
            return words.size() == w.size() && std::equal(w.begin(), w.end(), words.begin());
        };
        return is({"ifdef", "__cplusplus"}) || is({"if", "__cplusplus"}) || is({"if", "defined", "__cplusplus"}) ||
               is({"if", "defined", "(", "__cplusplus", ")"});
    };

    // Whether the directive `d` is `#if 0`, whose branch no compiler takes.
    auto never_taken = [&](std::uint32_t d) {
        const Directive& line = lexed_.directives[d];
        return line.last == line.first + 3 && str(line.first + 1) == "if" && str(line.first + 2) == "0";
    };

    // The open '(' of a branch, one list reused.
    std::vector<std::int32_t> opens;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        if (g.directives.size() < 2 || gone_[lexed_.directives[g.directives[0]].first]) continue;
        // Does the group start inside a construct, or does some branch open
        // or close a bracket it does not close or open, or end inside one?
        // An else after the group continues an if statement inside it.
        const std::int32_t after = code_after(g.directives.back());
        const bool inside = !boundary(g.before) || (after >= 0 && str(after) == "else");
        bool splits = inside;
        // Whether a branch continues an if statement of the code before.
        bool else_led = false;
        // Branches that leave different brackets open do not stand for one
        // another: one of them holds a real error, which must stay seen.
        bool nets_differ = false;
        std::pair<int, int> first_net{0, 0};
        // Each branch: whether its brackets pair up, and how many code
        // tokens it holds.
        std::size_t keep = 0, keep_tokens = 0;
        bool keep_balanced = false;
        // Whether every branch is a run of list items, each ending with ','.
        bool items = g.before >= 0 && (str(g.before) == "," || str(g.before) == "{");
        // Or of list items each led by its ',' (`#ifdef B⏎ , { "B", 2 }`),
        // before a ',' or the list's end.
        bool led_items = g.before >= 0 && after >= 0 && (str(after) == "," || str(after) == "}");
        bool any_led = false;
        // Whether some branch ends its last statement with a ';' or '}', and
        // whether another ends one that returns or assigns a value without
        // its ';' (`return 1;⏎#else⏎return E⏎#endif`).
        bool any_ended = false, any_unended = false;
        // The name an `#ifdef` tests.
        std::optional<std::string_view> tested;
        const Directive& opening = lexed_.directives[g.directives[0]];
        if (opening.last == opening.first + 3 && str(opening.first + 1) == "ifdef") tested = str(opening.first + 2);
        for (std::size_t k = 0; k + 1 < g.directives.size(); ++k) {
            auto [from, to] = branch_tokens(g, k);
            int parens = 0, braces = 0;
            bool negative = false;
            std::size_t tokens = 0;
            std::int32_t last_token = -1, first_token = -1;
            // The '(' that the last ')' closes.
            opens.clear();
            std::int32_t last_open = -1;
            // The first token of the branch's last statement, and whether
            // that statement assigns.
            std::int32_t statement_start = -1;
            bool assigns = false;
            for (std::uint32_t t = from; t < to; ++t) {
                if (lexed_.tokens[t].directive != kCode || gone_[t]) continue;
                const std::int32_t owner = later_branch_of[t];
                const bool seen =
                    k == 0 ? owner < 0 || groups[owner].depth < g.depth : owner == static_cast<std::int32_t>(gi);
                if (!seen) continue;
                // A branch that continues an if statement of the code before.
                if (last_token < 0 && lexed_.tokens[t].kind == Kind::Ident && str(t) == "else") else_led = true;
                if (first_token < 0) first_token = static_cast<std::int32_t>(t);
                last_token = static_cast<std::int32_t>(t);
                ++tokens;
                const char c = lexed_.tokens[t].byte;
                parens += c == '(' ? 1 : c == ')' ? -1 : 0;
                if (c == '(') {
                    opens.push_back(static_cast<std::int32_t>(t));
                } else if (c == ')' && !opens.empty()) {
                    last_open = opens.back();
                    opens.pop_back();
                }
                braces += c == '{' ? 1 : c == '}' ? -1 : 0;
                negative = negative || parens < 0 || braces < 0;
                if (c == ';' || c == '{' || c == '}') {
                    statement_start = -1;
                    assigns = false;
                    continue;
                }
                if (statement_start < 0) statement_start = static_cast<std::int32_t>(t);
                const std::string_view s = str(t);
                assigns = assigns || (lexed_.tokens[t].kind == Kind::Punct && s.back() == '=' &&
                                      !one_of(s, {"==", "!=", "<=", ">="}));
            }
            if (last_token >= 0) {
                const Token& last = lexed_.tokens[last_token];
                const bool value_end = (last.kind == Kind::Ident && last.word == 0) || last.kind == Kind::Number ||
                                       last.kind == Kind::Literal || last.byte == ')' || last.byte == ']';
                any_ended = any_ended || last.byte == ';' || last.byte == '}';
                // `#ifdef V⏎return V⏎#else`: the value is the macro tested,
                // which may hold the ';' itself.
                const bool tested_value = k == 0 && tested.has_value() && str(last_token) == *tested;
                any_unended = any_unended || (value_end && !tested_value && statement_start >= 0 &&
                                              (assigns || str(statement_start) == "return"));
            }
            const bool balanced = !negative && parens == 0 && braces == 0;
            items = items && balanced && (last_token < 0 || str(last_token) == ",");
            led_items = led_items && balanced && (first_token < 0 || str(first_token) == ",") &&
                        (last_token < 0 || str(last_token) != ",");
            any_led = any_led || (first_token >= 0 && str(first_token) == ",");
            if (k == 0) first_net = {parens, braces};
            nets_differ = nets_differ || first_net != std::pair<int, int>{parens, braces};
            // A branch that ends inside a construct splits it (`if (a)⏎
            // #endif`, `__declspec(dllexport)⏎#endif`, `int a(void)
            // NOT_REACHED`), unless it ends as a statement or declaration
            // missing its ';' does: after a plain name, `break`, or the
            // parenthesis of a call or an expression. That ';' is the
            // branch's typo.
            auto plain_name = [&](std::int32_t t) {
                const Token& token = lexed_.tokens[t];
                return token.kind == Kind::Ident && token.word == 0 && !(token.shape & kMacroLooking);
            };
            const bool missing_semicolon =
                last_token >= 0 &&
                (plain_name(last_token) || str(last_token) == "break" || str(last_token) == "continue" ||
                 (lexed_.tokens[last_token].byte == ')' && last_open > 0 &&
                  (plain_name(last_open - 1) || lexed_.tokens[last_open - 1].kind == Kind::Punct)));
            // Heads of one function in each branch before its one body
            // (`int wmain(…)⏎#else⏎int main(…)⏎#endif⏎{`) miss no ';'.
            const bool head_before_body = last_token >= 0 && lexed_.tokens[last_token].byte == ')' && after >= 0 &&
                                          lexed_.tokens[after].byte == '{';
            splits = splits || else_led || !balanced ||
                     (!boundary(last_token) && (!missing_semicolon || head_before_body));
            // The branch kept: the first, unless a later one pairs its
            // brackets where the kept one does not, or pairs them too and
            // holds more code (a stub branch before the implementation).
            if (k == 0 || (balanced && (!keep_balanced || tokens > keep_tokens))) {
                keep = k;
                keep_tokens = tokens;
                keep_balanced = balanced;
            }
        }
        // Branches that leave different brackets open do not stand for one
        // another, inside a construct too: dropping one would hide its error.
        led_items = led_items && any_led;
        // One branch ends its statement and another leaves a value without
        // the ';', before a new statement: that ';' is the other's typo,
        // which dropping a branch would hide.
        const bool new_statement = after < 0 || lexed_.tokens[after].kind == Kind::Ident ||
                                   lexed_.tokens[after].byte == '{' || lexed_.tokens[after].byte == '}';
        if (any_ended && any_unended && new_statement) continue;
        if ((!splits && !led_items) || nets_differ || (only_else_led_ && !else_led)) continue;
        // C never takes the branch for C++ (`#ifdef __cplusplus` around
        // `extern "C" {`), nor that of `#if 0`: the one after it stands
        // instead, if any. An `#if 0` branch that opens or closes a brace
        // keeps an editor's braces paired (`extern "C" {⏎#if 0⏎}⏎#endif`):
        // read as written, as a clean file is.
        const bool first_untaken =
            cplusplus_first(g.directives[0]) || (never_taken(g.directives[0]) && first_net.second == 0);
        if (first_untaken) keep = g.directives.size() > 2 ? 1 : kNone;
        // Alternative items of a list all read as items: only the directive
        // lines go, and every branch is measured.
        const bool keep_all = (items || led_items) && !first_untaken;
        for (std::uint32_t d : g.directives) {
            const Directive& line = lexed_.directives[d];
            ranges_.emplace_back(line.begin, line.end);
            for (std::uint32_t t = line.first; t < line.last; ++t) gone_[t] = true;
        }
        for (std::size_t k = 0; k + 1 < g.directives.size(); ++k) {
            if (k == keep || keep_all) continue;
            ranges_.emplace_back(lexed_.directives[g.directives[k]].end, lexed_.directives[g.directives[k + 1]].begin);
            for (std::uint32_t t = lexed_.directives[g.directives[k]].last; t < lexed_.directives[g.directives[k + 1]].first;
                 ++t) {
                gone_[t] = true;
            }
        }
    }
}

}  // namespace zarnu_c::macro_idioms
