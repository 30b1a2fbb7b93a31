#pragma once
// Line accounting of one space: code lines, comment-only and mixed lines,
// logical lines and the span that gives SLOC.
#include <cstdint>
#include <optional>

#include "metrics/u32_set.hpp"

namespace zarnu_metrics {

// The lines that hold code, each once.
using LineSet = U32Set;

// The code lines and comment lines of a space as they are observed: all
// that a fact routed to a space after its walk touches.
struct LineFacts {
    // End line of the last comment counted comment-only throughout.
    std::optional<std::uint32_t> last_comment_end_line;
    // Lines are only ever added (a merge may swap the set, then adds the
    // other's lines back), so the last line observed stays in it.
    LineSet code_lines;
    std::uint32_t comment_only_lines = 0;
    std::uint32_t mixed_lines = 0;

    void observe_code_line(std::uint32_t line) {
        // Most nodes start on the line of the one before: nothing changes.
        if (line == last_code_line_ && has_last_code_line_) return;
        observe_new_code_line(line);
    }
    void observe_comment(std::uint32_t start_line, std::uint32_t end_line);

private:
    void observe_new_code_line(std::uint32_t line);
    std::uint32_t last_code_line_ = 0;  // a line known to be in code_lines
    bool has_last_code_line_ = false;
};

struct LocStats : LineFacts {
    std::uint32_t start_line = 0;
    std::uint32_t end_line = 0;
    std::uint32_t lloc = 0;
    // Subtree minima and maxima, kept when spaces close.
    std::uint32_t sloc_min = 0, sloc_max = 0;
    std::uint32_t ploc_min = 0, ploc_max = 0;
    std::uint32_t lloc_min = 0, lloc_max = 0;
    std::uint32_t cloc_min = 0, cloc_max = 0;
    std::uint32_t blank_min = 0, blank_max = 0;
    std::uint32_t space_count = 0;
    bool end_exclusive = false;
    bool span_known = false;
    bool min_max_set = false;

    // Derived counts.
    std::uint32_t sloc() const noexcept;
    std::uint32_t ploc() const noexcept;
    std::uint32_t cloc() const noexcept;
    std::uint32_t blank() const noexcept;
};

}  // namespace zarnu_metrics
