#include "core/debug_form.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DebugForm, QuotesAndEscapes) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"src/a.py", "\"src/a.py\""},
        {"a \"b\"\\c", "\"a \\\"b\\\"\\\\c\""},
        {"x\ny\t", "\"x\\ny\\t\""},
        {std::string("nul\0", 4), "\"nul\\0\""},
        {"\x1b", "\"\\u{1b}\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"bad\xFF", "\"bad\\xFF\""},
    };
    for (const auto& c : cases) EXPECT_EQ(zarnu_core::debug_path(c.in), c.out);
}

}  // namespace
