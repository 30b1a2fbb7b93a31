#include <gtest/gtest.h>

#include <vector>

#include "core/line_index.hpp"
#include "core/source.hpp"

using zarnu_core::LineIndex;

TEST(LineIndex, LineStartsAndLookups) {
    struct Case {
        const char* text;
        std::vector<std::uint32_t> starts;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> offset_to_line;
    };
    const Case cases[] = {
        {"", {0}, {{0, 1}, {5, 1}}},
        {"ab\ncd\n", {0, 3, 6}, {{0, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {100, 3}}},
        {"a\r\nb", {0, 3}, {{1, 1}, {2, 1}, {3, 2}}},
        {"a\rb", {0}, {{2, 1}}},
        {"\n\n", {0, 1, 2}, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const auto& c : cases) {
        LineIndex idx(c.text);
        EXPECT_EQ(idx.line_starts(), c.starts) << c.text;
        EXPECT_EQ(idx.line_count(), c.starts.size());
        for (auto [offset, line] : c.offset_to_line) {
            EXPECT_EQ(idx.line_for_offset(offset), line) << "offset " << offset << " in " << c.text;
        }
    }
}

TEST(SourceFile, FullSpan) {
    zarnu_core::SourceFile f("x.c", "ab\ncd\n");
    EXPECT_EQ(f.full_span(), (zarnu_core::SourceSpan{0, 6, 1, 3}));
    zarnu_core::SourceFile empty("e.c", "");
    EXPECT_EQ(empty.full_span(), (zarnu_core::SourceSpan{0, 0, 1, 1}));
}
