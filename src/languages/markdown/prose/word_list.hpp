#pragma once
// The text format of the embedded word lists: one entry per line, lines
// trimmed of white space, empty lines and lines starting with "#" skipped.
#include <string>
#include <string_view>
#include <vector>

#include "core/white_space.hpp"

namespace zarnu_markdown::prose {

// Calls f(line) for each trimmed line that is neither empty nor a comment.
// Lines end at line feeds; a carriage return before one goes with the
// trimming.
template <typename F>
void for_each_list_line(std::string_view text, F f) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = zarnu_core::trim_white_space(line);
        if (line.empty() || line.front() == '#') continue;
        f(line);
    }
}

// The entries of a list text in file order.
inline std::vector<std::string> read_word_list(std::string_view text) {
    std::vector<std::string> out;
    for_each_list_line(text, [&](std::string_view line) { out.emplace_back(line); });
    return out;
}

}  // namespace zarnu_markdown::prose
