#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "core/line_index.hpp"
#include "core/span.hpp"

namespace zarnu_core {

// The text handed to every analyzer: path, valid UTF-8 text and its line index.
struct SourceFile {
    std::string path;
    std::string text;
    LineIndex line_index;

    SourceFile() = default;
    SourceFile(std::string path_, std::string text_)
        : path(std::move(path_)), text(std::move(text_)), line_index(text) {}

    SourceSpan full_span() const noexcept {
        constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t end = text.size() > kMax ? kMax : static_cast<std::uint32_t>(text.size());
        return SourceSpan{0, end, 1, line_index.line_count()};
    }
};

}  // namespace zarnu_core
