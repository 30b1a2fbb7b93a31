#include "languages/antlr/char_stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Exceptions.h"
#include "misc/Interval.h"

namespace {

using zarnu_antlr::ByteRange;
using zarnu_antlr::SourceCharStream;

SourceCharStream stream(std::string text) {
    return SourceCharStream(std::make_shared<const std::string>(std::move(text)), "test.java");
}

TEST(SourceCharStream, DecodesCodePointsKeepingTheMarkAndReplacingBadBytes) {
    struct Case {
        std::string bytes;
        std::u32string code_points;
    };
    const Case cases[] = {
        {"", U""},
        {"ab", U"ab"},
        {"\xEF\xBB\xBFx", U"\uFEFFx"},                // the mark stays
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        {"a\xFF" "b", U"a\uFFFD" U"b"},                 // a byte no sequence starts with
        {"\xE2\x82" "x", U"\uFFFDx"},                   // a cut sequence is one U+FFFD
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},        // an encoded surrogate
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto s = stream(c.bytes);
        EXPECT_EQ(s.code_points(), c.code_points);
        EXPECT_EQ(s.size(), c.code_points.size());
        EXPECT_EQ(s.byte_offset(s.size()), c.bytes.size());
    }
}

TEST(SourceCharStream, LooksAheadAndBackAndStopsAtTheEnd) {
    auto s = stream("a\xC3\xA9z");
    EXPECT_EQ(s.LA(1), U'a');
    EXPECT_EQ(s.LA(-1), antlr4::IntStream::EOF);
    s.consume();
    EXPECT_EQ(s.index(), 1u);
    EXPECT_EQ(s.LA(1), U'\u00E9');
    EXPECT_EQ(s.LA(2), U'z');
    EXPECT_EQ(s.LA(3), antlr4::IntStream::EOF);
    EXPECT_EQ(s.LA(-1), U'a');
    s.seek(10);
    EXPECT_EQ(s.index(), 3u);
    EXPECT_EQ(s.LA(1), antlr4::IntStream::EOF);
    EXPECT_THROW(s.consume(), antlr4::IllegalStateException);
    s.seek(0);
    EXPECT_EQ(s.LA(1), U'a');
}

// Byte ranges of code point ranges, stop inclusive; an empty token has
// stop = start - 1.
TEST(SourceCharStream, MapsCodePointRangesToByteRanges) {
    // x = 1 byte, é = 2, € = 3, 😀 = 4, then a bad byte (1) and y.
    auto s = stream("x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFy");
    struct Case {
        std::size_t start;
        std::size_t stop;
        ByteRange bytes;
    };
    const Case cases[] = {
        {0, 0, {0, 1}},
        {1, 1, {1, 3}},
        {2, 2, {3, 6}},
        {3, 3, {6, 10}},
        {4, 4, {10, 11}},
        {5, 5, {11, 12}},
        {1, 5, {1, 12}},
        {6, 5, {12, 12}},                   // EOF: empty at the end
        {0, static_cast<std::size_t>(-1), {0, 0}},  // empty at the start
        {3, 2, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop);
        EXPECT_EQ(s.byte_range(c.start, c.stop), std::optional<ByteRange>(c.bytes));
    }
}

TEST(SourceCharStream, TextComesFromTheSourceBytes) {
    auto s = stream("\xEF\xBB\xBFint \xC3\xA9t\xFF;");
    EXPECT_EQ(s.getText(antlr4::misc::Interval(ssize_t{0}, ssize_t{3})), "\xEF\xBB\xBFint");
    EXPECT_EQ(s.getText(antlr4::misc::Interval(ssize_t{5}, ssize_t{7})), "\xC3\xA9t\xEF\xBF\xBD");  // the bad byte as U+FFFD
    EXPECT_EQ(s.getText(antlr4::misc::Interval(ssize_t{7}, ssize_t{100})), "\xEF\xBF\xBD;");     // clipped at the end
    EXPECT_EQ(s.getText(antlr4::misc::Interval(ssize_t{9}, ssize_t{9})), "");
    EXPECT_EQ(s.getText(antlr4::misc::Interval(ssize_t{3}, ssize_t{2})), "");
    EXPECT_EQ(s.getSourceName(), "test.java");
}

}  // namespace
