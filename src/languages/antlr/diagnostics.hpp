#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/diagnostic.hpp"
#include "tree/ParseTree.h"

namespace zarnu_antlr::diagnostics {

// At most this many diagnostics end up in the list, counting those already
// there.
inline constexpr std::size_t kMaxDiagnostics = 16;

// Appends one error diagnostic with `code` per error node of `tree`, in
// pre-order, until `out` holds kMaxDiagnostics entries. The position is only
// in the message: "ANTLR error node at line N".
void collect_into(antlr4::tree::ParseTree* tree, const std::string& code,
                  std::vector<zarnu_core::ParseDiagnostic>& out);

// Where a syntax error lies: a line (from 1) and a column (from 0).
struct ErrorPlace {
    std::size_t line = 0;
    std::size_t column = 0;

    friend bool operator==(const ErrorPlace&, const ErrorPlace&) = default;
};

// The places of the error nodes of `tree`, in pre-order, appended to `out`.
void collect_error_places(antlr4::tree::ParseTree* tree, std::vector<ErrorPlace>& out);

// The errors a parse reported, beside the error nodes of its tree.
struct ErrorReports {
    // Where the lexer and the parser reported errors, sorted by line.
    std::vector<ErrorPlace> places;
    // Where the text ended inside a string literal: the end of input (where
    // the parser meets the missing close) and the line the string opened on,
    // which is where the error lies.
    std::optional<ErrorPlace> unclosed_string_end;
    std::size_t unclosed_string_line = 0;

    // The line an error at `place` is reported at.
    std::size_t line_of(const ErrorPlace& place) const {
        return unclosed_string_end && place == *unclosed_string_end ? unclosed_string_line : place.line;
    }
};

// The syntax diagnostics of a parse, the first kMaxDiagnostics by line: one
// per error node ("ANTLR error node at line N"; on one line in tree order),
// and one per line where an error was reported that has no error node
// ("ANTLR syntax error at line N": a recovery that skipped nothing, or a
// character the lexer could not read).
std::vector<zarnu_core::ParseDiagnostic> syntax_diagnostics(const std::string& code,
                                                            const std::vector<ErrorPlace>& error_nodes,
                                                            const ErrorReports& reports);

}  // namespace zarnu_antlr::diagnostics
