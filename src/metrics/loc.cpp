#include "metrics/loc.hpp"

#include <utility>

#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::sat_add;
using zarnu_core::sat_inc;
using zarnu_core::sat_sub;

void LineFacts::observe_new_code_line(std::uint32_t line) {
    if (last_comment_end_line == line && !code_lines.contains(line)) {
        comment_only_lines = sat_sub(comment_only_lines, 1);
        sat_inc(mixed_lines);
    }
    code_lines.insert(line);
    last_code_line_ = line;
    has_last_code_line_ = true;
}

void LineFacts::observe_comment(std::uint32_t start, std::uint32_t end) {
    const std::uint32_t extra = end > start ? end - start : 0;
    if (code_lines.contains(start) || (end > start && code_lines.contains(end))) {
        // The line shared with code is mixed; the others hold only the comment.
        sat_inc(mixed_lines);
        sat_inc(comment_only_lines, extra);
        return;
    }
    sat_inc(comment_only_lines, sat_add(extra, 1));
    last_comment_end_line = end;
}

std::uint32_t LocStats::sloc() const noexcept {
    if (!span_known) return 0;
    const std::uint32_t diff = end_line >= start_line ? end_line - start_line : 0;
    return end_exclusive ? diff : sat_add(diff, 1);
}

std::uint32_t LocStats::ploc() const noexcept { return zarnu_core::sat_u32(code_lines.size()); }

std::uint32_t LocStats::cloc() const noexcept { return sat_add(comment_only_lines, mixed_lines); }

std::uint32_t LocStats::blank() const noexcept { return sat_sub(sat_sub(sloc(), ploc()), comment_only_lines); }

}  // namespace zarnu_metrics
