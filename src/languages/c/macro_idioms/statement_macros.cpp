// Macro calls and names that stand for statements, declarations or
// attributes.
#include "languages/c/macro_idioms/blanker.hpp"

namespace zarnu_c::macro_idioms {

namespace {

bool compound_assignment(std::string_view s) {
    return one_of(s, {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="});
}

}  // namespace

bool Blanker::names_call_alone(std::size_t p) const {
    if (!name(p) || !punct(p + 1, "(") || partner_[p + 1] == kNone || !first_on_line(live_[p])) return false;
    const std::size_t close = partner_[p + 1];
    // Names parted by commas: `(a, b)`, never `(a b)` or `(a, )`.
    for (std::size_t q = p + 2; q < close; ++q) {
        if ((q - p) % 2 == 0 ? !name(q) : !punct(q, ",") || q + 1 == close) return false;
    }
    return close + 1 >= live_.size() || !same_line(live_[close], live_[close + 1]);
}

int Blanker::code_uses(std::string_view n) {
    if (code_uses_.empty()) {
        for (const Token& t : lexed_.tokens) {
            if (t.kind == Kind::Ident && t.word == 0 && t.directive == kCode) {
                ++code_uses_[text_.substr(t.begin, t.end - t.begin)];
            }
        }
    }
    const auto it = code_uses_.find(n);
    return it == code_uses_.end() ? 0 : it->second;
}

std::uint32_t Blanker::line_indent(std::uint32_t token) const {
    std::uint32_t start = lexed_.tokens[token].begin;
    while (start > 0 && text_[start - 1] != '\n') --start;
    std::uint32_t i = start;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
    return i - start;
}

bool Blanker::loop_macro(std::size_t p) const {
    if (iteration_name(at(p))) return true;
    const auto d = defined_names_.find(at(p));
    return d != defined_names_.end() && (d->second & kLoopBody);
}

void Blanker::statement_macros() {
    // The token before the last run of macros blanked here: a run of them
    // starts where the first one does.
    std::size_t run_before = kNone;
    // The token after a statement macro whose ';' is placed in white space.
    std::size_t statement_after = kNone;
    for (std::size_t p = 0; p < live_.size(); ++p) {
        if (!name(p)) continue;
        std::size_t b = p == 0 ? kNone : p - 1;
        if (b != kNone && gone_[live_[b]]) b = run_before;
        const bool start = b == kNone || starts_declaration_at(b) || (attrs_[b].byte == ':' && context_[p] == Context::Code) ||
                           p == statement_after || statement_macro_as_body(p, b);
        const bool call = punct(p + 1, "(") && partner_[p + 1] != kNone;
        const std::size_t last = call ? partner_[p + 1] : p;
        const std::size_t next = last + 1;
        const bool at_end = next >= live_.size();
        // Inside a body, past a statement's start, a name without a macro's
        // shape can only be a call between string literals (the rule for it
        // below); nothing else below applies to it.
        if (context_[p] == Context::Code && !start && !macro_looking_at(p) &&
            !(call && ((p > 0 && kind_at(p - 1) == Kind::Literal) || (!at_end && kind_at(next) == Kind::Literal)))) {
            continue;
        }
        const std::string_view before = b == kNone ? std::string_view() : at(b);
        bool blank = false;
        // Names only between the parentheses (an old-style parameter list).
        bool plain = true;
        for (std::size_t q = p + 2; call && context_[p] == Context::File && start && q < last; ++q) {
            plain = plain && (name(q) || punct(q, ",")) && !(punct(q, ",") && punct(q - 1, "("));
        }
        // `mq_gen(static, mq_, mq_t, link)` on lines of its own at file
        // level, where no statement can stand, before a declaration or the
        // end: a generator of definitions, unless its list may be an
        // old-style function's (names only, no blank line after it, and
        // a name that may be a function's). A call of names alone on the
        // next line, with nothing after it on its line, is no declaration
        // of a parameter: a run of them (`hidden_def (f)⏎alias (f, g)`).
        const bool generator = call && context_[p] == Context::File && start && (at_end || ident(next)) &&
                               first_on_line(live_[p]) && !declares_parameters(p + 1) && [&] {
                                   const std::uint32_t line_feeds =
                                       at_end ? 2 : line_feeds_between(live_[last], live_[next]);
                                   return line_feeds > 0 &&
                                          (!plain || line_feeds >= 2 || macro_like_at(p) ||
                                           (line_feeds == 1 && names_call_alone(next)));
                               }() && !file_called_with_semicolon_.contains(at(p));
        if (context_[p] == Context::Code && start) {
            // A statement that no C statement can be: a call followed by a
            // name, a keyword or a brace; a name followed by a closing brace,
            // a keyword or the start of another statement.
            if (call) {
                // (Or by a parenthesis on the next line, `(void)p;`, on the
                // evidence below.)
                blank = at_end || ident(next) || punct(next, "{") || punct(next, "}") ||
                        (punct(next, "(") && !same_line(live_[last], live_[next]));
            } else {
                // (Or, #defined as a statement of its own, before anything
                // on the next line: `SPEW_FIELDS⏎done:`.)
                blank = punct(next, "}") || punct(next, "{") || (ident(next) && is(next, kStatementWord)) ||
                        (statement_bodied_.contains(at(p)) && !at_end && !same_line(live_[p], live_[next])) ||
                        (name(next) && (punct(next + 1, "->") || punct(next + 1, ".") || punct(next + 1, "++") ||
                                        punct(next + 1, "--") || compound_assignment(at(next + 1)))) ||
                        // Lone macros on lines of their own, one after the
                        // other (`FOR_EACH_END⏎HOOK_EPILOGUE⏎}`).
                        (macro_looking_at(p) && name(next) && macro_looking_at(next) &&
                         !same_line(live_[p], live_[next]) &&
                         (punct(next + 1, "}") || (next + 1 < live_.size() && !same_line(live_[next], live_[next + 1])))) ||
                        // A lone macro on a line of its own before a call
                        // statement (`UNITTEST_BEGIN_SIMPLE⏎  f(1);`).
                        (macro_looking_at(p) && first_on_line(live_[p]) && name(next) &&
                         !same_line(live_[p], live_[next]) && punct(next + 1, "(") && partner_[next + 1] != kNone &&
                         punct(partner_[next + 1] + 1, ";"));
            }
        } else if (context_[p] == Context::File && start) {
            // Before the next declaration: a macro call (an old-style
            // definition's names are all plain), or a lone name at the end.
            // A lone macro-looking name before a macro call or the end.
            // A lone macro-looking name before a macro call, the end, or a
            // declaration that starts with a storage class or a tag
            // (`__BEGIN_DECLS extern int f(void);`).
            // Lone names on lines of their own in a row count as one
            // (`TEST_END⏎⏎DIAG_PUSH⏎DIAG_IGNORE_X⏎TEST_BEGIN(t) {`).
            std::size_t after = next;
            if (!call && macro_looking_at(p) && first_on_line(live_[p]) && !at_end &&
                !same_line(live_[p], live_[next])) {
                while (name(after) && macro_looking_at(after) && !punct(after + 1, "(") && after + 1 < live_.size() &&
                       !same_line(live_[after], live_[after + 1])) {
                    ++after;
                }
            }
            const bool lone = at_end || after >= live_.size() || (macro_looking_at(after) && punct(after + 1, "(")) ||
                              one_of(at(after), {"extern", "static", "typedef", "struct", "union", "enum"});
            blank = generator ||
                    ((at_end || ident(next)) && (call ? macro_looking_at(p) || !plain : lone && macro_looking_at(p)));
        }
        const bool by_literal = p > 0 && kind_at(p - 1) == Kind::Literal;
        if (!blank && call && (by_literal || (!at_end && kind_at(next) == Kind::Literal)) &&
            (macro_looking_at(p) || defined_names_.contains(at(p)) || (macro_like_at(p) && holds_literal(p + 1, false)))) {
            // A macro call in a concatenation of string literals: spelt as
            // a macro or #defined here (`"a" f(x)` misses a comma), or
            // with a macro's capitals and given a literal (`Doc_STR("x")`);
            // `Lib_run(a, b) ""` is a function's call missing its comma.
            blank = true;
        }
        if (!blank && call && macro_looking_at(p) && name(next) && punct(next + 1, "(") &&
            (before == "*" || (p > 0 && ident(p - 1) && !statement_keyword(before)))) {
            // An attribute between the return type and the function's name.
            blank = true;
        }
        if (!blank && macro_looking_at(p) && (punct(next, ";") || punct(next, ",") || punct(next, "{") ||
                                               punct(next, "=") || at_end)) {
            // An attribute after a declarator: after its parameter list or
            // array size, or after `type name`.
            // (Items of an initializer have no declarator: `K(1) K(2),`
            // misses a comma.)
            const bool after_list = context_[p] != Context::Data &&
                                    ((before == ")" && context_[p] != Context::Code) || before == "]");
            // (Or after the body of a struct's type: `} state ATTR (2);`.)
            const bool after_name = p >= 2 && name(p - 1) &&
                                    ((ident(p - 2) && !is(p - 2, kStatementWord)) || punct(p - 2, "*") ||
                                     (punct(p - 2, "}") && context_[p] != Context::Code));
            // A call whose arguments declare parameters is the function's
            // own declarator (`__ssize_t __getdelim (char **p);`), and one
            // before a body heads a function (`TEST_BEGIN(name) {`).
            // A call that starts a later line no further in than the
            // declaration's, or after a blank line, is a statement of its
            // own (`U32 h⏎⏎LOG(5, "x");` misses a ';'); an attribute on a
            // line of its own is indented under its declaration.
            const bool own_statement =
                after_name && first_on_line(live_[p]) &&
                (line_feeds_between(live_[p - 1], live_[p]) >= 2 || line_indent(live_[p]) <= line_indent(live_[p - 1]));
            blank = (after_list && (call || punct(next, ";") || punct(next, "{"))) ||
                    (after_name && call && !punct(next, "{") && !declares_parameters(p + 1) && !own_statement);
        }
        if (!blank && macro_looking_at(p) && !call && before == "]" && (punct(next, ")") || punct(next, ",")) &&
            (context_[p] == Context::File || context_[p] == Context::Other)) {
            blank = true;  // an attribute after a parameter's array size
        }
        if (!blank && !call && !start && context_[p] != Context::File && name(next) && !punct(next + 1, "(") &&
            macro_looking_at(p) && macro_looking_at(next) &&
            (kind_at(b) == Kind::Literal || (kind_at(b) == Kind::Punct && !one_of(before, {")", "]", "*", "}"})))) {
            // Macros that expand to adjacent string literals: the first one
            // stands for them all. Only beside a literal or three in a row
            // on one line (`REDIS_VERSION REDIS_BUILD_ID REDIS_GIT_DIRTY`):
            // one edit of valid code (`x = A⏎ B *b;`, `f(A B)`) leaves two.
            std::size_t end = next;
            while (name(end + 1) && macro_looking_at(end + 1) && !punct(end + 2, "(") &&
                   same_line(live_[end], live_[end + 1])) {
                ++end;
            }
            const bool literal = kind_at(b) == Kind::Literal || (end + 1 < live_.size() && kind_at(end + 1) == Kind::Literal);
            if ((literal || end >= next + 1) && same_line(live_[p], live_[next]) && !punct(end + 1, "*")) {
                if (!collecting_) blank_live_range(next, end);
                p = end;
                continue;
            }
            // Else, on lines of their own, a list macro may stand before an
            // item (below).
            if (same_line(live_[p], live_[next])) continue;
        }
        // List macros stand on lines of their own: `{A b}` and `K(1) K(2)`
        // on one line miss a comma.
        const bool own_line = !at_end && !same_line(live_[last], live_[next]);
        if (!blank && !call && context_[p] == Context::Data && name(next) &&
            (!punct(next + 1, "(") || macro_like_at(next)) && (before == "{" || before == ",") && own_line &&
            (defined_names_.contains(at(p)) || code_uses(at(p)) == 1)) {
            // A list macro before the next item, no comma between; the item
            // may be another list macro's call. A name the file's code uses
            // elsewhere (`case st_two:`) is a value, missing its comma.
            blank = true;
        }
        // A list item that is a macro call takes its comma along.
        bool with_comma = false;
        if (!blank && call && context_[p] == Context::Data && (before == "{" || before == ",")) {
            // A list macro call standing for items: before the next item
            // with no comma between, or, in an enum, anywhere an enumerator
            // could stand (an enumerator is never a call), or anywhere an
            // item could when an argument is empty (`X(a, , 1)`).
            // An item the file writes with its ',' elsewhere is a value:
            // before the next item it misses that comma.
            const bool item = in_enum_[p] || empty_argument(p + 1);
            blank = (name(next) && own_line && !called_before_comma_.contains(at(p))) ||
                    (item && (punct(next, ",") || punct(next, "}")));
            with_comma = blank && item && punct(next, ",");
        }
        if (!blank && call && in_enum_[p] && macro_looking_at(p) && p >= 2 && name(p - 1) &&
            (punct(p - 2, "{") || punct(p - 2, ",")) && (punct(next, ",") || punct(next, "}") || punct(next, "="))) {
            blank = true;  // an attribute after an enumerator (`OLD DEPRECATED(8.3, "…"),`)
        }
        if (!blank && !call && macro_looking_at(p) && before == "(" && punct(next, "*") && name(next + 1) &&
            punct(next + 2, ")") && punct(next + 3, "(")) {
            // A calling convention in `(WINAPI *f)(…)`; `(FILE *fp)` without
            // a parameter list after it is a parameter.
            blank = true;
        }
        if (!blank && !call && macro_looking_at(p) && before == "(" && name(next) && punct(next + 1, ")") &&
            punct(next + 2, "(")) {
            // A calling convention with the star in it: `(APIENTRYP f)(…)`.
            blank = true;
        }
        // `ql_foreach(e, &list, link) {`: a call heading a block on its own
        // line is a loop macro; no keyword has an underscore or a capital,
        // so it is no misspelt `while (…) {`.
        // A loop macro heading a statement without braces
        // (`for_each_item(i, l)⏎  if (i->x) return 1;`), or a block on the
        // next line, goes as one.
        const bool loop_header = blank && call && context_[p] == Context::Code && start &&
                                 ((punct(next, "{") && same_line(live_[last], live_[next]) && !plain_lower_case(at(p))) ||
                                  (!at_end && (ident(next) || punct(next, "{")) && loop_macro(p)));
        // `deliberate_fall_through⏎case 2:`: a lone name before a brace or
        // a keyword, spelt as no keyword (`brek`) is.
        const bool marker = blank && !call && context_[p] == Context::Code && start && compound_name(at(p)) &&
                            (punct(next, "}") || is(next, kStatementWord));
        // A call before a statement on the next line misses its ';' unless
        // it is a loop macro heading that statement, or the file calls it so
        // more than once (`STEP(F, a, b, 7)⏎STEP(F, b, a, 12)`) or #defines
        // it as a statement of its own; a blank line after it ends it too
        // (`test_cond(…)⏎⏎x = 2;`).
        const bool before_statement = blank && call && context_[p] == Context::Code && start && !loop_header &&
                                      !at_end && !same_line(live_[last], live_[next]) &&
                                      ((ident(next) && line_feeds_between(live_[last], live_[next]) < 2) ||
                                       punct(next, "("));
        if (before_statement && !collecting_) {
            const auto uses = uses_[rule_].find(at(p));
            const auto d = defined_names_.find(at(p));
            blank = (uses != uses_[rule_].end() && uses->second >= 2) ||
                    (d != defined_names_.end() && (d->second & kStatementBody)) || statement_bodied_.contains(at(p));
        }
        if (blank && (collecting_ || !(loop_header || generator || marker)) &&
            !evident(p, call && context_[p] == Context::Code && start)) {
            blank = false;
            if (collecting_) {
                // As if blanked: the next statement starts after it.
                statement_after = last + 1;
                p = last;
                continue;
            }
        }
        if (blank && call && context_[p] == Context::Code && start && !at_end && expression_arguments(p + 1)) {
            // A statement call without its ';': the arguments stay code, and
            // a ';' goes into the white space after the call if there is
            // room on its line or before the next token on that one's.
            if (const std::uint32_t room = room_after(live_[last], live_[next]); room != 0) {
                semicolons_.push_back(room);
                statement_after = last + 1;
                p = last;
                continue;
            }
        }
        // A call whose arguments hold a decision or a brace is never
        // blanked whole: they are the file's code, whatever the macro.
        if (blank && call && holds_decision(p + 1, last)) blank = false;
        if (blank && call && (context_[p] == Context::File || in_enum_[p]) && !collecting_) {
            // A generator, or a list macro in an enum, called with another
            // number of arguments than elsewhere in the file misses a comma
            // (or has one too many).
            const auto [it, first] = file_call_arguments_.try_emplace(at(p), arguments(p + 1));
            if (!first && it->second != arguments(p + 1)) broken_ = true;
        }
        if (blank) {
            if (b == kNone || !gone_[live_[b]]) run_before = b;
            blank_live_range(p, last);
            p = last;
            if (with_comma) blank_live(++p);
        }
    }
}

}  // namespace zarnu_c::macro_idioms
