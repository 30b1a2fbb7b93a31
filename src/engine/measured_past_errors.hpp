#pragma once
// Values measured from input the parser could not read in full are shown
// with a mark, by `diff` and `top-offenders` alike.
#include <string_view>

#include "core/diagnostic.hpp"

namespace zarnu_engine {

// The SQL front-end's warning for a segment its parser could not parse: the
// statement's values are measured past it.
inline constexpr std::string_view kSqlUnparsableCode = "sql.unparsable";

// Whether values measured despite `d` come from a parse that could not read
// its input in full: a syntax error (an error or fatal diagnostic) or a SQL
// segment that could not be parsed.
inline bool measured_past_errors(const zarnu_core::ParseDiagnostic& d) {
    return d.severity == zarnu_core::DiagnosticSeverity::Error ||
           d.severity == zarnu_core::DiagnosticSeverity::Fatal || d.code == kSqlUnparsableCode;
}

}  // namespace zarnu_engine
