#pragma once
// The blanking rules over a lexed text, as members of one Blanker: each
// rule family has its own file; macro_idioms.cpp runs them in order.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "languages/c/macro_idioms.hpp"
#include "languages/c/macro_idioms/lexer.hpp"
#include "languages/c/macro_idioms/words.hpp"

namespace zarnu_c::macro_idioms {

// What the bodies of a #define'd name make of it.
// kLoopBody: a body that ends in `for (…)` or `while (…)`, heading the
// statement written after the macro; kStatementBody: one that ends in ';'
// or '}', a statement of its own; kStringBody: string literals alone;
// kSuffixBody: one that begins with a binary operator (`*(1 << 10)`), a
// unit written after a number (`64 KB`).
enum Body : std::uint8_t {
    kTypeBody = 1,
    kValueBody = 2,
    kLoopBody = 4,
    kStatementBody = 8,
    kStringBody = 16,
    kSuffixBody = 32
};

// A list that keeps its storage when it shrinks, and whose elements are
// not initialised: each rebuild of the live tokens writes every element it
// keeps before anything reads it, so growing and shrinking cost nothing.
template <typename T>
class Column {
public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T* begin() const { return items_.get(); }
    const T* end() const { return items_.get() + size_; }
    T* data() { return items_.get(); }
    // The elements past the old length hold no particular values.
    void resize(std::size_t n) {
        if (capacity_ < n) {
            items_.reset(new T[n]);
            capacity_ = n;
        }
        size_ = n;
    }

private:
    std::unique_ptr<T[]> items_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

class Blanker {
public:
    explicit Blanker(std::string_view text) : text_(text), lexed_(lex(text)), gone_(lexed_.tokens.size(), 0) {}

    std::optional<MendedCopy> run();
    // For a text the grammar reads without errors but misreads: only the
    // stars of old-style pointer definitions blanked (see
    // old_style_pointer_stars()), and the directive lines of conditional
    // groups with a branch that begins with `else` (`}⏎#ifdef A⏎else if
    // (b) {…}⏎#endif`, read as a definition of `if`), their later branches
    // with them; nothing when there are none.
    std::optional<MendedCopy> misread_copy();

private:
    std::string_view str(std::uint32_t token) const {
        const Token& t = lexed_.tokens[token];
        return text_.substr(t.begin, t.end - t.begin);
    }
    // The live code token at position `p` of the live list.
    std::string_view at(std::size_t p) const { return p < live_.size() ? str(live_[p]) : std::string_view(); }
    bool ident(std::size_t p) const { return p < live_.size() && attrs_[p].kind == Kind::Ident; }
    bool punct(std::size_t p, std::string_view s) const {
        if (p >= live_.size()) return false;
        if (s.size() == 1) return attrs_[p].byte == s[0];
        return attrs_[p].kind == Kind::Punct && str(live_[p]) == s;
    }
    // The one-byte punctuator at `p`, else 0 (also past the end).
    char byte_at(std::size_t p) const { return p < live_.size() ? attrs_[p].byte : '\0'; }
    // Whether a declaration may start after the live token at `p`: after
    // ; { } (and at the text's start, which callers test themselves).
    bool starts_declaration_at(std::size_t p) const {
        const char c = attrs_[p].byte;
        return c == ';' || c == '{' || c == '}';
    }
    Kind kind_at(std::size_t p) const { return attrs_[p].kind; }
    // Whether the token at `p` is a word of the class `c`.
    bool is(std::size_t p, WordClass c) const { return p < live_.size() && (attrs_[p].word & c); }
    // Whether the token at `p` is spelt as macro_looking() or macro_like() wants.
    bool macro_looking_at(std::size_t p) const { return p < live_.size() && (attrs_[p].shape & kMacroLooking); }
    bool macro_like_at(std::size_t p) const { return p < live_.size() && (attrs_[p].shape & kMacroLike); }
    // A plain identifier: not a keyword.
    bool name(std::size_t p) const { return ident(p) && attrs_[p].word == 0; }

    // How often the file's code (directive lines left out) writes the
    // name; counted on first use.
    int code_uses(std::string_view n);
    std::unordered_map<std::string_view, int> code_uses_;
    // The spaces and tabs that begin the line of the token.
    std::uint32_t line_indent(std::uint32_t token) const;
    // The line feeds between the tokens `a` and `b`.
    std::uint32_t line_feeds_between(std::uint32_t a, std::uint32_t b) const {
        const std::string_view between = text_.substr(lexed_.tokens[a].end, lexed_.tokens[b].begin - lexed_.tokens[a].end);
        return static_cast<std::uint32_t>(std::count(between.begin(), between.end(), '\n'));
    }
    bool same_line(std::uint32_t a, std::uint32_t b) const { return line_feeds_between(a, b) == 0; }
    // Whether only spaces and tabs stand before the token on its line.
    bool first_on_line(std::uint32_t token) const {
        for (std::uint32_t i = lexed_.tokens[token].begin; i > 0; --i) {
            const char c = text_[i - 1];
            if (c == '\n') return true;
            if (c != ' ' && c != '\t' && c != '\r') return false;
        }
        return true;
    }

    // Blanks a code token outside a dropped branch. The copy may blank only
    // macro names with their arguments, directive lines and branches of a
    // split group: a decision or a brace blanked here breaks that, and the
    // copy is refused (see run()), as it is for a name beside the same
    // name; unless the caller knows better (`checked` false: a label's
    // address `&&l`, a string macro repeated).
    void blank_token(std::uint32_t token, bool checked = true);
    void blank_live(std::size_t p) { blank_token(live_[p]); }

    // Whether the name at `p`, which a rule would take for a macro, may be
    // blanked: it looks like one (capitals and underscores, `PyObject_HEAD`
    // too), the text #defines it, or the rules find
    // it in such a place more than once (lua's `l_sinline`). A plain name
    // found once (`statc int n;`, `foo(1)` without its ';') is a typo,
    // and the error it causes stays. While collecting, only counts.
    // A #define'd name is judged by its bodies: one that names a type
    // (`#define uint32 unsigned int`) is a type, and one whose body needs a
    // ';' after it (a call, an expression) is no statement of its own. A
    // statement call (`statement`) whose name the file also calls with its
    // ';' is a function there: its shape is no evidence, only its being
    // found without the ';' more than once; nor is a shape with lower-case
    // letters.
    bool evident(std::size_t p, bool statement = false);
    // Whether the call at `p` is a loop macro: its name reads as iteration,
    // or the text #defines it with a body that ends in `for (…)` or
    // `while (…)`.
    bool loop_macro(std::size_t p) const;
    // Whether the name at `p` heads a call of names alone (or none) that
    // stands on a line of its own.
    bool names_call_alone(std::size_t p) const;
    // Blanks the name at `p` on evidence.
    void blank_if_evident(std::size_t p) {
        if (evident(p)) blank_live(p);
    }

    // The live code tokens and, for each opening bracket among them, the
    // position of its partner (and back), and what the innermost open brace
    // at each token holds, with the braces and the '(' listed: one pass over
    // the tokens from the first one gone since the last time.
    void refresh();
    // The bracket stacks of refresh() as they stood at the live position
    // `redo` of the lists made last time.
    void resume_at(std::size_t redo);

    // The code token before the directive `d`, as a live position (kNone
    // at the text's start).
    std::size_t live_before(const Directive& d) const;
    // Whether the parenthesised arguments opening at `open` read as
    // expressions: none empty, none starting or ending with a binary
    // operator or '=' (`TESTONLY( rc = )` is no call), no ';' or braces.
    bool expression_arguments(std::size_t open) const;
    // Whether the parenthesised arguments opening at `open` have an empty
    // one (`X(a, , 1)`, `X(a, )`): no call of C's, a macro's.
    bool empty_argument(std::size_t open) const;
    // A space or tab where a ';' may go after the token `token`, with only
    // white space between: on its line, else in the indentation of the
    // token `next`, also past comments when `next` is a plain name; 0 when
    // there is none. (A ';' on a line of its own would make a blank line
    // code.)
    std::uint32_t room_after(std::uint32_t token, std::uint32_t next) const;
    // Whether a decision (`if`, `for`, `while`, `do`, `case`, `&&`, `||`,
    // `?`) or a brace is among the code tokens `token`.
    bool decision_or_brace(std::uint32_t token) const;
    // Whether the identifier `token` stands next to the same name (`T T *p`,
    // `OF OF((`): a repeated word, never a macro's.
    bool repeated_name(std::uint32_t token) const;
    // Whether the live tokens [from, to] hold one.
    bool holds_decision(std::size_t from, std::size_t to) const;
    // Whether `token` is a name the text declares with typedef, standing
    // before a declarator's name (`LPDIRENT entry`): a type there. (Before
    // a '*' it may be a type argument that goes: `cast(LX *, p)`.)
    bool typed_declarator(std::uint32_t token) const;
    // The number of arguments between the parentheses opening at `open`.
    std::size_t arguments(std::size_t open) const;

    void evidence_rule(std::size_t rule);

    // Blanks the live tokens [from, to].
    void blank_live_range(std::size_t from, std::size_t to) {
        for (std::size_t q = from; q <= to; ++q) blank_live(q);
    }

    // Conditional groups (#if … #elif … #else … #endif) that split a
    // construct lose their directive lines and every branch but the first;
    // with only_else_led_, only those with a branch that begins with `else`.
    void conditional_groups();
    // Branches a C compiler never takes and the grammar cannot read: for
    // C++ only and holding a template, another preprocessor's blocks at
    // file level (`INIT {`), or a line of prose; their code goes, unless it
    // is all the file's (but for prose).
    void skipped_branches();
    // Whether the branch [from, to) of the directive `d`, which the
    // directive `end` ends, is the deliberate error line of a configuration
    // check (`#if A != B⏎invalid A macros⏎#endif`), or lies beside an
    // `#error` line.
    bool configuration_error_line(std::uint32_t d, std::uint32_t end, std::uint32_t from, std::uint32_t to);
    // For each #if, #ifdef, #ifndef, #elif or #else line, the directive
    // that ends its branch (kNoBranch for others and for open groups).
    std::vector<std::uint32_t> branch_ends() const;
    static constexpr std::uint32_t kNoBranch = static_cast<std::uint32_t>(-1);
    // Whether the condition of the directive is false in C: `#ifdef
    // __cplusplus`, or a conjunction with a term that tests it.
    bool only_cplusplus(const Directive& d) const;
    // The conditional operators of #if and #elif lines (`(defined A ? A :
    // 0) < 2`), which the grammar does not read: from the '?' to the end of
    // its third operand; and header names there (`__has_include(<a.h>)`).
    void conditional_operators();
    // Token pasting outside a #define (`PREFIX##init (…)`): the pieces
    // before the last one, which names the thing.
    void pasted_names();
    // Identifiers that the text #defines as nothing but specifiers and
    // attributes.
    void defined_macros();
    // The body of a #define line, as directive tokens [first, last).
    std::pair<std::uint32_t, std::uint32_t> define_body(const Directive& d) const;
    // Names whose every #define is a statement of its own (`{ … }`, ending
    // in ';', empty, or a call of another such name): a call of one needs
    // no ';' (statement_bodied_). Also the names whose every #define is
    // empty or begins or ends with ',' (comma_items_).
    void statement_bodies();
    // Calls and names in a list of those comma_items_ (`#define NUL {"",
    // 0},`): whole items with their comma.
    void comma_list_macros();
    // Whether the name at `p`, after the live token `b`, is a call of a
    // statement_bodied_ macro, a loop macro, or a macro-spelt name the
    // file calls twice without a ';' (unended_calls_), as the body of an if, else,
    // while or for (`while (n > room)⏎ grow(n)⏎ x = 1;`, `if (a)⏎
    // for_each_item(i, l)⏎ f(i);`): a statement's start.
    bool statement_macro_as_body(std::size_t p, std::size_t b) const;
    std::unordered_set<std::string_view> comma_items_;
    // Units after a number (`64 KB`): names the text #defines with a body
    // that begins with a binary operator, or, not #defined here, spelt as a
    // macro and found after a number more than once.
    void unit_suffixes();
    // Calls of macros whose arguments sit in a second pair of parentheses
    // (`TRACE(("fmt %d", n))`), standing as statements without a ';', when
    // the file writes such calls so more than once: the whole call.
    void trace_calls();
    // A call of a macro #defined as a statement of its own that is a `do`
    // loop's whole body (`do COPY8(d, s) while (d < e);`): a ';' after it.
    void do_body_calls();
    // Names spelt as macros between two stars outside code and data
    // (`code FAR * FAR *table`) that the text also writes after a type
    // before a star, never as a type: qualifiers.
    void pointer_qualifiers();
    // What a #define's body [from, to) (directive tokens) is: kTypeBody,
    // kValueBody, kLoopBody or none, with kStatementBody and kStringBody.
    std::uint8_t body_kind(std::uint32_t from, std::uint32_t to) const;
    // body_kind() of a body that is not empty, without kStatementBody.
    std::uint8_t value_kind(std::uint32_t from, std::uint32_t to) const;
    // Names the text declares with typedef: types, never macros to blank
    // (`f(LPDIR d LPDIRENT e)` misses a comma).
    void typedef_names();
    // Names called as statements ending in ';' (see evident()), in bodies
    // and at file level, and as items of an initializer followed by ','.
    void semicolon_calls();
    // Directive lines other than conditionals inside an initializer or an
    // expression.
    void misplaced_directives();
    // Macro calls and bare macro names that stand for statements, for
    // whole declarations or for attributes of one.
    void statement_macros();
    // `__signed__ int`: a compiler's spelling of `signed` before a type.
    void keyword_spellings();
    // Macro names and calls after a parameter list, before the ';', '{',
    // ',' or '=' that ends the declarator (`) __THROW __wur __nonnull((1));`).
    void declarator_attributes();
    // Lower-case attribute macros after a prototype's parameter list and
    // between a function's return type and its name, and GCC attributes
    // after an array's declarator (see attribute_macros.cpp).
    void attribute_macros();
    // Whether the name at `p` is called with one parenthesised argument,
    // an attribute list's shape (`x_attribute((__noreturn__))`).
    bool attribute_parentheses(std::size_t p) const;
    // A macro given a function's return type and name before its parameter
    // list (`W("sym", int, f)(int a);`).
    void function_name_wrappers();
    // A macro for the parameter list of an unnamed pointer to a function
    // (`void (*)SIGARGS`).
    void abstract_list_macros();
    // `name OF((params))`: the wrapper and its outer parentheses.
    void parameter_list_wrappers();
    // The heads of old-style definitions whose parameter declarations end
    // in macros on their lines' ends, the last before the body's '{'
    // (`f(a, b)⏎int a SEP⏎int b END⏎{`): each such macro becomes a ';'.
    // Found early, among the tokens as written, and put in last (see
    // blank_old_style_separators()).
    void old_style_separators();
    // The separators found: blanked, a ';' in place of each. Last, as the
    // live tokens hold no ';' put in: the rules between would read a head
    // without them as a declaration running into a body.
    void blank_old_style_separators();
    std::vector<std::uint32_t> separator_tokens_;
    // Whether the live token before the '{' at `open` is such a separator.
    bool after_old_style_separator(std::size_t open) const;
    // The live position past the macro names and calls and attribute
    // keywords from `q` on (`__THROW __nonnull ((1))`); the macro names
    // go to `macros` when given.
    std::size_t after_attributes(std::size_t q, std::vector<std::size_t>* macros = nullptr) const;
    // Past the attributes after a parameter list at `q`, and past a second
    // list when the first held a parenthesised declarator (`(*f)(int)`).
    std::size_t after_parameters(std::size_t q) const;
    // Whether the token at `q` ends a declarator: ';', ',', '{' or '='.
    bool declarator_ends(std::size_t q) const {
        return punct(q, ";") || punct(q, ",") || punct(q, "{") || punct(q, "=");
    }
    // `MACRO(declaration;)` where a declaration may start.
    void declaration_wrappers();
    // Whether the parenthesised list opening at `open` declares parameters:
    // `(void)`, `(...)`, or an item that starts with a type or with a name
    // and a declarator (`name *p`, `name p`).
    bool declares_parameters(std::size_t open) const;
    // Whether the live tokens [from, to) read as one declaration.
    bool declaration_argument(std::size_t from, std::size_t to) const;
    // Identifiers where a declaration's specifiers and declarator leave no
    // room for them.
    void declaration_heads();
    // Type names as arguments of calls inside function bodies.
    void type_arguments();
    // The live positions of the stars before the name of old-style
    // definitions that return a pointer (`char * f(a) int a; {`): the
    // grammar reads such a head as a declaration and a block, and the
    // function would be lost without an error; with its stars blanked it
    // reads as the definition it is, and the walk counts the stars again.
    std::vector<std::size_t> old_style_pointer_stars() const;
    // Blanks those stars, each kept in `restored_`.
    void blank_old_style_pointer_stars();
    // The copy of the text with the ranges blanked and the ';' put in (and
    // the splices swapped).
    MendedCopy build_copy(bool swap_splices) const;
    // Whether a declaration of the copy has two storage classes with a
    // blanked token between them (`typedef long a_t⏎typedef __int64 b_t;`):
    // no C declaration has two, a ';' is missing there.
    bool two_storage_classes() const;
    // Whether a declaration whose type a macro call wraps (`W(T) x`,
    // `W(T) f(…)`) runs on, past the end of its line, into another such
    // one or into a storage class (`PyAPI_DATA(int) a⏎PyAPI_DATA(int) b;`,
    // `PyAPI_FUNC(int) f(void)⏎extern int g;`): a ';' is missing there,
    // which the copy would hide by taking one of the wrappers, or the
    // names between them, for attributes.
    bool wrapped_declaration_runs_on() const;
    // Whether the live tokens [from, to] stand in no list: no comma beside
    // them, in no call's or macro's arguments, parameters or braced items,
    // but in a statement, a declarator's initializer, or parentheses or
    // brackets of an expression (`x = 64 KB;`, `(2 GB - 64 MB)`). A comma
    // deleted from valid code leaves two operands side by side in a list;
    // here it would have been a comma expression no one writes.
    bool outside_lists(std::size_t from, std::size_t to) const;
    // Whether the parenthesised arguments opening at `open` read as one
    // type: names, type words, qualifiers and stars (`PyObject *`).
    bool type_argument(std::size_t open) const;

    // Macros known by the declaration around them: in a type's place
    // before a declarator, as an attribute with arguments before one,
    // around a whole function head, and generators of definitions at file
    // level (see shape_macros.cpp).
    void shape_macros();
    // Macros known by the class of declaration they stand in: an attribute
    // before a tag, a macro forming a declarator's name, a generator #defined
    // in the file called without ';', attributes before a storage class, an
    // asm label before an initializer, a GCC attribute after a return type's
    // star (see declaration_classes.cpp).
    void declaration_classes();
    // Whether the tokens right before `p` are a declaration's type (names,
    // type words, stars) from a declaration's start.
    bool declaration_type_before(std::size_t p) const;
    // Whether a brace stands among the live tokens [from, to].
    bool holds_brace(std::size_t from, std::size_t to) const;
    // The live position of the first of the specifier keywords right
    // before `p` (`p` when there are none).
    std::size_t before_specifiers(std::size_t p) const;
    // Whether a declaration may start at the live position `p`.
    bool declaration_starts_at(std::size_t p) const;
    // Whether the arguments of the call opening at `open` hold what only
    // a declaration does, never a parameter list: a storage class, an item
    // in parentheses, or lone names beside typed items.
    bool declaration_items(std::size_t open) const;
    // Whether a string or character literal (or, with `numbers`, a
    // number) stands between the parentheses opening at `open`.
    bool holds_literal(std::size_t open, bool numbers) const;

    // `offsetof(T, a.b)`, `offsetof(T, a[2])`: the member designator past
    // its first member, which the grammar does not read.
    void offsetof_designators();
    // A lower-case macro with an underscore standing for a calling
    // convention or a specifier in a function's head at file level
    // (`void ngx_cdecl⏎f(`, `static ngx_inline ngx_int_t⏎f(`).
    void function_head_macros();
    // Macros before the star of a parenthesised declarator followed by a
    // parameter list (`(PASCAL FAR * f)(…)`).
    void pointer_declarator_macros();
    // Member macros without ';' on lines of their own in a struct or union
    // body (`NGX_COMPAT_BEGIN(2)⏎NGX_COMPAT_END`).
    void member_macros();
    // The `...` after a GNU named variadic parameter (`args...`) of a
    // #define.
    void named_variadic_parameters();
    // Two string macros side by side as a cast's operand or as sizeof's
    // (`(u_char *) A_PROTO B_PROTO;`, `sizeof(A_PROTO B_PROTO)`), or
    // anywhere when the text #defines one of them as a string or both are
    // string_macro()s; the first stands for the run.
    void string_macro_pairs();
    // Whether the name at `p` is a string macro: #defined here as a
    // string, or spelt as a macro and written by the file's code beside a
    // string literal (`"\n" PATH_SEP "\n"`).
    bool string_macro(std::size_t p);
    std::unordered_set<std::string_view> beside_literals_;
    bool beside_literals_listed_ = false;
    // GNU and compiler statement forms: `case 1 ... 3:`, `goto *p;`, a
    // register variable's `asm ("r0")`, MSVC's `__asm mov eax, 1` lines.
    void gnu_statements();
    // Macro calls standing as a statement whose arguments hold statements
    // (`CHECK(r, f(x), if (r) goto fail);`): the call's name and
    // parentheses go and each comma between its arguments becomes a ';'.
    void statement_arguments();
    // Macros giving a condition its parentheses (`if ISSET(X)`), and
    // case-label macros (`CASE_ANY(X):`).
    void condition_macros();
    // A macro holding a declarator's initializer (`int a M (= 0);`): its
    // name and parentheses.
    void initializer_macros();
    // Macro calls given a string, before or after a string literal
    // (`N_ ("Success") "\0"`): the name and the parentheses, on evidence
    // for a plain name (written so more than once, or #defined here).
    void string_literal_calls();
    // Whether the identifier `token` repeats the macro-looking name before
    // it right after a string literal (`"text" CRLF CRLF`): a string macro
    // twice, not a repeated word.
    bool repeated_string_macro(std::uint32_t token) const;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Whether a code token went since the last refresh(), and the first
    // such token.
    bool stale_ = true;
    static constexpr std::uint32_t kNoneGone = static_cast<std::uint32_t>(-1);
    std::uint32_t first_gone_ = kNoneGone;
    // Whether refresh() has made the lists once.
    bool listed_ = false;
    bool collecting_ = false;
    bool only_else_led_ = false;
    // Whether a decision or a brace was blanked outside a dropped branch.
    bool broken_ = false;
    // Per rule (the index rule_): how often it would blank each name.
    std::array<std::unordered_map<std::string_view, int>, 3> uses_;
    std::size_t rule_ = 0;
    // What the bodies of each #define'd name say (kTypeBody, kValueBody).
    std::unordered_map<std::string_view, std::uint8_t> defined_names_;
    std::unordered_set<std::string_view> statement_bodied_;
    // Names the file calls as a statement ending in ';'.
    std::unordered_set<std::string_view> called_with_semicolon_;
    // How often the file calls each name as a statement with no ';' after
    // it, a name or a '}' on the next line: twice is no deleted ';'.
    std::unordered_map<std::string_view, int> unended_calls_;
    // Names without a macro's capitals that the file calls at file level
    // as a statement ending in ';': a call of one without its ';' is no
    // generator of definitions.
    std::unordered_set<std::string_view> file_called_with_semicolon_;
    std::unordered_set<std::string_view> typedef_names_;
    // Names the file writes as a parameter's whole type at file level (`T
    // *p`, `T n`): types, never macros to blank in a parameter that holds
    // two of them.
    std::unordered_set<std::string_view> parameter_types_;
    // Names the file calls as an item of an initializer followed by ','.
    std::unordered_set<std::string_view> called_before_comma_;
    // The number of arguments of each generator blanked at file level, and
    // of each list macro blanked in an enum.
    std::unordered_map<std::string_view, std::size_t> file_call_arguments_;
    // White space where a ';' ends a statement macro that has none.
    std::vector<std::uint32_t> semicolons_;
    // Where the stars of old-style pointer definitions were blanked.
    std::vector<std::uint32_t> restored_;

    std::string_view text_;
    Lexed lexed_;
    // Bytes rather than bits: read for every token of every pass.
    std::vector<std::uint8_t> gone_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
    Column<std::uint32_t> live_;
    // What the passes read of each live token, beside it.
    struct Attrs {
        Kind kind;
        char byte;
        std::uint8_t word;
        std::uint8_t shape;
    };
    Column<Attrs> attrs_;
    Column<std::size_t> partner_;
    enum class Context : std::uint8_t { File, Code, Data, Other };
    Column<Context> context_;
    // Whether the innermost open brace at each live token is an enum's.
    Column<std::uint8_t> in_enum_;
    // The live positions of the plain names before a '(' (calls, and the
    // names of functions declared), and of the plain names that
    // macro_like_at(), ascending: the rules that begin at such a name visit
    // only these. Each is listed when a rule first asks for it after a
    // refresh (calls() and macro_names()); not every refresh is followed by
    // such a rule.
    const Column<std::size_t>& calls();
    const Column<std::size_t>& macro_names();
    Column<std::size_t> calls_;
    Column<std::size_t> macro_names_;
    bool calls_listed_ = false;
    bool macro_names_listed_ = false;
    // The live positions of the braces, and of the '(', ascending.
    Column<std::size_t> braces_at_;
    Column<std::size_t> opening_parens_;
    // refresh()'s stacks, kept to reuse their storage.
    std::array<std::vector<std::size_t>, 3> open_;
    std::vector<Context> braces_;
    std::vector<std::uint8_t> enum_braces_;
};

}  // namespace zarnu_c::macro_idioms
