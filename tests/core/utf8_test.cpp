#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

namespace utf8 = zarnu_core::utf8;

// For each position: the well-formed sequence found there (0 for none) and
// how many bytes one U+FFFD covers when there is none.
TEST(Utf8, SequenceAndIllFormedLengths) {
    struct Case {
        std::string_view bytes;
        std::size_t at;
        std::size_t sequence;
        std::size_t ill_formed;
    };
    const Case cases[] = {
        {"a", 0, 1, 1},
        {"\xC3\xA9", 0, 2, 2},
        {"\xE2\x82\xAC", 0, 3, 3},
        {"\xF0\x9F\x98\x80", 0, 4, 4},
        {"\xF4\x8F\xBF\xBF", 0, 4, 4},  // U+10FFFF
        {"x\xE2\x82\xAC", 1, 3, 3},      // index inside the text
        {"\x80", 0, 0, 1},               // lone continuation byte
        {"\xC1\xBF", 0, 0, 1},           // overlong lead
        {"\xE0\x9F\x80", 0, 0, 1},       // overlong three-byte form
        {"\xED\xA0\x80", 0, 0, 1},       // surrogate
        {"\xF4\x90\x80\x80", 0, 0, 1},   // above U+10FFFF
        {"\xF5\x80", 0, 0, 1},
        {"\xE2\x82", 0, 0, 2},           // cut short
        {"\xF0\x9F\x98x", 0, 0, 3},      // broken by ASCII
        {"\xE2\x82\xAC\xE2", 3, 0, 1},   // cut short at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(utf8::sequence_length(c.bytes, c.at), c.sequence);
        EXPECT_EQ(utf8::ill_formed_length(c.bytes, c.at), c.ill_formed);
        EXPECT_EQ(utf8::is_valid(c.bytes.substr(c.at)), c.sequence == c.bytes.size() - c.at);
    }
    EXPECT_EQ(utf8::to_lossy("\xF0\x9F\x98x\xC0\xAF\xE2\x82"),
              "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, DecodesEachSequenceLength) {
    struct Case {
        std::string_view bytes;
        char32_t code_point;
    };
    const Case cases[] = {
        {"A", U'A'},
        {"\xC3\xA9", U'\u00E9'},
        {"\xE2\x82\xAC", U'\u20AC'},
        {"\xEF\xBB\xBF", U'\uFEFF'},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::decode(c.bytes, 0, utf8::sequence_length(c.bytes, 0)), c.code_point);
    }
    EXPECT_EQ(utf8::decode("x\xF0\x9F\x98\x80", 1, 4), U'\U0001F600');
}

}  // namespace
