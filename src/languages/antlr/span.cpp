#include "languages/antlr/span.hpp"

#include <algorithm>

#include "core/saturate.hpp"
#include "languages/antlr/token_offsets.hpp"

namespace zarnu_antlr::span {

namespace {

std::uint32_t line_of(const std::vector<std::uint32_t>& line_starts, std::uint32_t offset) {
    const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(after - line_starts.begin()));
}

}  // namespace

zarnu_core::SourceSpan ctx_span(const antlr4::Token* start, const antlr4::Token* stop,
                                const std::vector<std::uint32_t>& line_starts, std::uint64_t eof_end) {
    if (start == nullptr) return {0, 0, 1, 1};
    if (stop == nullptr) stop = start;
    zarnu_core::SourceSpan span;
    span.start_byte = token_offsets(*start).start;
    span.end_byte = stop->getType() == antlr4::Token::EOF ? zarnu_core::sat_u32(eof_end) : token_offsets(*stop).end;
    span.end_byte = std::max(span.end_byte, span.start_byte);
    if (line_starts.empty()) {
        span.start_line = span.end_line = 1;
        return span;
    }
    span.start_line = line_of(line_starts, span.start_byte);
    const std::uint32_t last = std::max(span.end_byte == 0 ? 0 : span.end_byte - 1, span.start_byte);
    span.end_line = line_of(line_starts, last);
    return span;
}

}  // namespace zarnu_antlr::span
