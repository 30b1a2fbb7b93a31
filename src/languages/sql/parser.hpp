#pragma once
// The SQL parser: splits the lexed text into statements (";", T-SQL "GO"
// lines, Oracle "/" lines, procedural bodies) and parses each by recursive
// descent at the statement and clause level, with a flat expression scanner
// whose operators are siblings of their operands. Text that no rule places
// becomes an unparsable segment. Nesting is bounded: past kMaxNesting levels
// of brackets, sub-statements or CASE expressions the parse stops with an
// error that names the limit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "languages/sql/dialect.hpp"
#include "languages/sql/segment.hpp"

namespace zarnu_sql {

inline constexpr std::size_t kMaxNesting = 1000;

// The first string literal, quoted name or block comment whose closing
// quote or */ never comes: it runs to the end of the text (a bracketed name
// to the end of its line).
struct UnclosedQuote {
    std::uint32_t start = 0;  // the byte offset of its opening quote
    bool name = false;        // a quoted name, not a string literal
    bool to_end = true;       // it runs to the end of the text
    bool comment = false;     // a block comment
};

struct ParseOutcome {
    std::optional<SegmentTree> tree;  // none when the lexer yields no segment, or on error
    std::optional<std::string> error;
    std::optional<UnclosedQuote> unclosed;
};

// The text must stay alive as long as the tree.
ParseOutcome parse_sql(std::string_view text, SqlDialectKind dialect);

}  // namespace zarnu_sql
