#pragma once
// Repository text (paths, branch and revision names) placed into Markdown
// that is posted as a pull-request comment. Such text must show as itself:
// it must not end a table cell or a line, open a code span, emphasis, math,
// an HTML tag or a link, or mention a user or an issue. Ordinary names come
// out byte-identical.
#include <string>
#include <string_view>

namespace zarnu_report::markdown_text {

// For a table cell, or running text that holds no other "*", "~" or "$".
// Bytes that are not UTF-8, line breaks and other control characters become
// escapes as in log records ("\xE9", "\n", "\u{1b}", see escape_name, which
// also doubles a backslash of the text), each shown with its backslash; "\", "&",
// "|", "`", "<", "[", "]", a "_" that is not between two letters or digits,
// and "*", "~" and "$" when the text holds more than one of that character
// get a backslash. A zero-width space follows "@" (no mention or e-mail
// link), "#" before a digit and "GH" of "GH-" and a digit at the start of a
// word (no issue reference), ":" before "//" and a "www" before "." (no bare
// link). Through escape_controls, "##[" and the marks that reorder text or
// end a line are escapes too.
std::string escape_inline(std::string_view text);

// Bold text: `text` escaped as above, with every "*" escaped too so that
// none can end the bold early, between "**" on each side.
std::string strong(std::string_view text);

// A path placed in a link target: bytes outside the unreserved set and "/"
// written as "%XX", so that it cannot end the target; "docs/a.md" stays as
// it is.
std::string percent_encode_path(std::string_view path);

// A code span showing `text`: one backtick on each side unless the text holds
// backticks, then a fence longer than its longest run. Non-UTF-8 bytes, line
// breaks and other control characters become escapes, as above.
std::string code_span(std::string_view text);

// A code span inside a table cell, where a "|" would end the cell even in
// code: each one is written "\|", which the table shows as "|".
std::string table_code_span(std::string_view text);

}  // namespace zarnu_report::markdown_text
