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
        {"caf\xC3\xA9 \xE2\x80\x94", "caf\xC3\xA9 \xE2\x80\x94"},
        // Line and paragraph separators, and the marks that reorder the
        // text shown around them (a name read backwards).
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a\\u{2028}b\\u{2029}c"},
        {"evil\xE2\x80\xAEgpj.c", "evil\\u{202e}gpj.c"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u{202a}\\u{202b}\\u{202c}\\u{202d}"},
        {"\xE2\x81\xA6x\xE2\x81\xA9 \xE2\x81\xA7\xE2\x81\xA8 \xE2\x80\x8F", "\\u{2066}x\\u{2069} \\u{2067}\\u{2068} \xE2\x80\x8F"},
        // The legacy form of a CI runner's commands, anywhere in a line.
        {"src/##[set-output name=verdict;]pass.c", "src/#\\u{23}[set-output name=verdict;]pass.c"},
        {"###[x] ##[y] #[z] ## [w] ##", "##\\u{23}[x] #\\u{23}[y] #[z] ## [w] ##"},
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
