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
        {"csi\xC2\x9B", "\"csi\\u{9b}\""},
    };
    for (const auto& c : cases) EXPECT_EQ(zarnu_core::debug_path(c.in), c.out);
}

// Log records, parser report lines and usage errors show outside text this
// way: control characters escaped, everything else (quotes and backslashes
// included) as it is.
TEST(DebugForm, EscapesControlCharactersOnly) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"src/a.py", "src/a.py"},
        {"a \"b\"\\c", "a \"b\"\\c"},
        {"x\n::add-mask::HEAD\n::error title=Injected::owned.py",
         "x\\n::add-mask::HEAD\\n::error title=Injected::owned.py"},
        {"\x1b]0;title\x07\x1b[2J", "\\u{1b}]0;title\\u{7}\\u{1b}[2J"},
        {"cr\r tab\t del\x7f", "cr\\r tab\\t del\\u{7f}"},
        {std::string("nul\0", 4), "nul\\0"},
        {"8-bit csi \xC2\x9B and nel \xC2\x85", "8-bit csi \\u{9b} and nel \\u{85}"},
        {"caf\xC3\xA9 \xE2\x80\xA8", "caf\xC3\xA9 \xE2\x80\xA8"},
        {"raw \x9B byte", "raw \\x9B byte"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string out = zarnu_core::escape_controls(c.in);
        EXPECT_EQ(out, c.out);
        // Already escaped text stays as it is.
        EXPECT_EQ(zarnu_core::escape_controls(out), out);
    }
}

}  // namespace
