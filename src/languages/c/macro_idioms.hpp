#pragma once
// The macro idioms of real C that the grammar cannot read without a
// preprocessor, and a copy of a text with them blanked out, for a second parse
// of a file whose first parse had syntax errors.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnu_c::macro_idioms {

// `text` with the macro tokens of the idioms below replaced by spaces (line
// feeds and carriage returns kept), so that every offset, row and column of
// the copy is the file's:
// - identifiers the text #defines with an empty body or one made only of
//   specifiers and attributes (`#define local static`, `#define API`);
// - identifiers that stand where a declaration can hold none: before the
//   type of a declaration (`SQLITE_API int f(`, `l_sinline StkId g(`),
//   between the type and the declarator (`int SQLITE_TCLAPI t(`,
//   `const z_crc_t FAR table[]`, `struct tm *__cdecl localtime(`);
// - wrappers of a parameter list (`f OF((int a))`, `g __P((void))`), and
//   of declarations or statements (`LUAI_DDEC(int x;)`, `TESTONLY(return)`),
//   whose contents stay;
// - macro calls and names standing for a statement, a declaration or an
//   attribute (`FALLTHROUGH }`, `ATTR(x) int f(`, `int f(void) NORET;`),
//   and macro calls between string literals;
// - arguments of a call that are type names or lone operators
//   (`cast(T *, p)`, `va_arg(ap, const char *)`, `intop(+, a, b)`), with
//   their comma;
// - block comments inside a directive line with more of the line after
//   them, and directive lines other than conditionals inside an initializer
//   or an expression;
// - conditional groups that split a construct (a branch with brackets it
//   does not close, or a group inside a statement): their directive lines
//   and every branch but the first;
// - and, inside string and character literals, a line splice before CR LF
//   is written CR, backslash, LF, the form the grammar reads.
// Nothing when none of them occurs.
std::optional<std::string> blanked_copy(std::string_view text);

// A copy for the second parse, with the offsets of the one-byte tokens it
// blanks that the walk counts all the same (the stars of an old-style
// definition that returns a pointer, `char *f(a) int a; {`, which the
// grammar reads as a definition only without them).
struct MendedCopy {
    std::string text;
    std::vector<std::uint32_t> restored;
};

// blanked_copy() with those stars blanked too.
std::optional<MendedCopy> mended_copy(std::string_view text);

// For a text the grammar reads without errors but misreads: only the stars
// of old-style pointer definitions blanked, and the directive lines of
// conditional groups with a branch that begins with `else` (with their
// later branches, as blanked_copy() drops them); nothing when it has none
// of these.
std::optional<MendedCopy> misread_copy(std::string_view text);

// Whether the text may hold a branch of a conditional group whose first
// code begins with `else`: a quick look at the line after each #if, #ifdef,
// #ifndef, #elif or #else line, for a text read without errors.
bool may_hold_else_led_branch(std::string_view text);

// The braces of `text` that pair up, as (offset of the '}', offset of its
// '{'), ordered by the '}'; braces in comments, literals and directive
// lines left out.
std::vector<std::pair<std::uint32_t, std::uint32_t>> brace_pairs(std::string_view text);

}  // namespace zarnu_c::macro_idioms
