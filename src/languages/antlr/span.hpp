#pragma once

#include <cstdint>
#include <vector>

#include "Token.h"
#include "core/span.hpp"

namespace zarnu_antlr::span {

// The span of a rule context from its start and stop tokens (either may be
// null). A stop token at the end of file ends the span at `eof_end`; the
// lines come from `line_starts`, and a span that ends just after a newline
// ends on that newline's line.
zarnu_core::SourceSpan ctx_span(const antlr4::Token* start, const antlr4::Token* stop,
                                const std::vector<std::uint32_t>& line_starts, std::uint64_t eof_end);

}  // namespace zarnu_antlr::span
