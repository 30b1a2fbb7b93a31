#pragma once
// Texts from files, repositories and the command line as they may be
// printed to a terminal or a CI log: every log record, parser report line
// and usage error passes its texts through `escape_controls`.
#include <string>
#include <string_view>

namespace zarnu_core {

// `text` with every control character escaped: line feed, carriage return,
// tab and NUL as "\n", "\r", "\t" and "\0", any other C0 or C1 control and
// DEL as "\u{1b}" (hexadecimal code point), and each byte that is not part
// of UTF-8 as "\xFF". The direction embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069) and the line and paragraph
// separators (U+2028, U+2029) are escaped the same way, and so is the second
// "#" of "##[" ("#\u{23}["). Nothing else changes, so ordinary text stays as
// it is, a terminal sees no control sequence and no reordered text, and the
// result is one line: no line of it can begin with "::", nor hold "##[" (the
// two forms of a CI workflow command).
std::string escape_controls(std::string_view text);

// A name (a path, a branch) shown as `escape_controls` shows text, with each
// backslash doubled as well, so that two names never show the same: a name
// holding a backslash and "n" does not look like one holding a line feed.
// A name without a backslash shows as `escape_controls` shows it.
std::string escape_name(std::string_view text);

// A name where the text must be UTF-8 (a JSON string): its undecodable bytes
// escaped as above ("\xFF") and, so that no name reads as another's escape,
// each backslash doubled; any other valid UTF-8 comes back unchanged.
std::string escape_name_bytes(std::string_view text);

// A path's (or any text's) debug form: in double quotes, with quotes and
// backslashes escaped as well as the control characters above.
std::string debug_path(std::string_view path);

}  // namespace zarnu_core
