#include "languages/antlr/token_offsets.hpp"

#include <algorithm>

#include "core/saturate.hpp"
#include "languages/antlr/char_stream.hpp"

namespace zarnu_antlr {

TokenOffsets token_offsets(const antlr4::Token& token) {
    TokenOffsets out;
    const std::size_t start = token.getStartIndex();
    const std::size_t stop = token.getStopIndex();
    const std::size_t line = token.getLine();
    out.line = line == 0 ? 0 : zarnu_core::sat_u32(line - 1);
    const auto* source = dynamic_cast<const SourceCharStream*>(token.getInputStream());
    if (source != nullptr && start != INVALID_INDEX) {
        if (const auto range = source->byte_range(start, stop)) {
            out.start = range->start;
            out.end = range->end;
            return out;
        }
    }
    out.start = zarnu_core::sat_u32(start);
    // stop + 1 wraps to 0 for the empty token at index 0.
    out.end = std::max(out.start, zarnu_core::sat_u32(stop + 1));
    return out;
}

}  // namespace zarnu_antlr
