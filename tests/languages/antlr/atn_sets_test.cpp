// The order of the intervals within the sets of a serialized ATN: the build
// lists them in descending order in the generated code, and the runtime must
// read from that exactly the ATN it reads from the tool's own output.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonTokenStream.h"
#include "JavaLexer.h"
#include "JavaParser.h"
#include "KotlinLexer.h"
#include "KotlinParser.h"
#include "atn/ATN.h"
#include "atn/ATNDeserializationOptions.h"
#include "atn/ATNDeserializer.h"
#include "atn/ATNSerializer.h"
#include "languages/antlr/atn_sets.hpp"
#include "languages/antlr/char_stream.hpp"
#include "support/serialized_atn.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_antlr::IntervalOrder;
using zarnu_antlr::order_set_intervals;
using Words = std::vector<std::uint16_t>;

// An ATN serialized: its sets are written as the runtime holds them,
// sorted and merged.
std::vector<std::size_t> serialized(const antlr4::atn::ATN& atn) {
    return antlr4::atn::ATNSerializer(const_cast<antlr4::atn::ATN*>(&atn)).serialize();
}

// What the runtime reads from `words`, checking it as it reads.
std::vector<std::size_t> read_back(const Words& words) {
    antlr4::atn::ATNDeserializationOptions options;
    options.setVerifyATN(true);
    antlr4::atn::ATNDeserializer deserializer(options);
    return serialized(deserializer.deserialize(words));
}

// For a lexer and the parser that reads its tokens: the ATN each runs with
// is the one in the tool's .interp file; a lexer keeps its serialized
// words, which are the tool's but for the order of the intervals in each
// set.
template <class Lexer, class Parser>
void expect_the_tools_atns(const std::string& generated_dir, const std::string& lexer_name,
                           const std::string& parser_name) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "empty");
    Lexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    Parser parser(&tokens);
    const Words lexer_tool = zarnu_test::read_atn_words(generated_dir + "/" + lexer_name + ".interp");
    const Words parser_tool = zarnu_test::read_atn_words(generated_dir + "/" + parser_name + ".interp");
    EXPECT_EQ(serialized(lexer.getATN()), read_back(lexer_tool));
    EXPECT_EQ(serialized(parser.getATN()), read_back(parser_tool));

    const Words generated = lexer.getSerializedATN();
    ASSERT_EQ(generated.size(), lexer_tool.size());
    // The character classes span many intervals: their order changed.
    EXPECT_NE(generated, lexer_tool);
    Words ascending = generated;
    ASSERT_TRUE(order_set_intervals(ascending, IntervalOrder::kAscending));
    EXPECT_EQ(ascending, lexer_tool);
    Words descending = lexer_tool;
    ASSERT_TRUE(order_set_intervals(descending, IntervalOrder::kDescending));
    EXPECT_EQ(descending, generated);
}

TEST(AtnSetOrder, GeneratedAtnIsTheToolsWithSetsDescending) {
    {
        SCOPED_TRACE("Kotlin");
        expect_the_tools_atns<zarnu_kotlin::generated::kotlin_lexer::KotlinLexer,
                              zarnu_kotlin::generated::kotlin_parser::KotlinParser>(zarnu_test::env_path("ZARNU_KOTLIN_GENERATED_DIR"),
                                                                                    "KotlinLexer", "KotlinParser");
    }
    {
        SCOPED_TRACE("Java");
        expect_the_tools_atns<zarnu_java::generated::java_lexer::JavaLexer,
                              zarnu_java::generated::java_parser::JavaParser>(zarnu_test::env_path("ZARNU_JAVA_GENERATED_DIR"), "JavaLexer",
                                                                              "JavaParser");
    }
}

// A serialized parser ATN with no states and three sets, as the generated
// code holds it: every word after the first raised by 2.
Words raised(std::vector<std::uint32_t> words) {
    Words out;
    for (std::size_t i = 0; i < words.size(); ++i) out.push_back(static_cast<std::uint16_t>(i == 0 ? words[i] : words[i] + 2));
    return out;
}

const std::vector<std::uint32_t> kHeader = {3, 0x6089, 0xa728, 0x8131, 0xb9eb, 0x417a, 0x3be5, 0x7784, 0x5962,
                                            1,  // parser
                                            9,  // highest token type
                                            0, 0, 0, 0, 0};  // states, non-greedy, precedence, rules, modes

std::vector<std::uint32_t> with_header(std::vector<std::uint32_t> rest) {
    std::vector<std::uint32_t> all = kHeader;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// Two 16-bit sets ({1-2, 4, 7-9}; EOF and 5) and one 32-bit set
// (0x10000-0x10005, 0x20000-0x20001, low word first), then no edges and no
// decisions.
const std::vector<std::uint32_t> kAscendingSets = {
    2, 3, 0, 1, 2, 4, 4, 7, 9, 1, 1, 5, 5,  //
    1, 2, 0, 0x0000, 0x0001, 0x0005, 0x0001, 0x0000, 0x0002, 0x0001, 0x0002,  //
    0, 0};
const std::vector<std::uint32_t> kDescendingSets = {
    2, 3, 0, 7, 9, 4, 4, 1, 2, 1, 1, 5, 5,  //
    1, 2, 0, 0x0000, 0x0002, 0x0001, 0x0002, 0x0000, 0x0001, 0x0005, 0x0001,  //
    0, 0};

TEST(AtnSetOrder, OrdersEachSetByItsFirstValues) {
    const Words ascending = raised(with_header(kAscendingSets));
    const Words descending = raised(with_header(kDescendingSets));
    const struct {
        const char* name;
        const Words& from;
        IntervalOrder order;
        const Words& expected;
    } cases[] = {
        {"ascending to descending", ascending, IntervalOrder::kDescending, descending},
        {"descending to ascending", descending, IntervalOrder::kAscending, ascending},
        {"already ascending", ascending, IntervalOrder::kAscending, ascending},
        {"already descending", descending, IntervalOrder::kDescending, descending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Words words = c.from;
        ASSERT_TRUE(order_set_intervals(words, c.order));
        EXPECT_EQ(words, c.expected);
    }
}

TEST(AtnSetOrder, LeavesDataItCannotReadAsItWas) {
    const Words whole = raised(with_header(kAscendingSets));
    // Every cut before the end of the sets; the edges and decisions after
    // them are not read.
    const std::size_t sets_end = whole.size() - 2;
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        Words words(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const Words before = words;
        EXPECT_EQ(order_set_intervals(words, IntervalOrder::kDescending), cut >= sets_end);
        if (cut < sets_end) {
            EXPECT_EQ(words, before);
        }
    }
    std::vector<std::uint32_t> format_4 = with_header(kAscendingSets);
    format_4[0] = 4;
    std::vector<std::uint32_t> other_identifier = with_header(kAscendingSets);
    other_identifier[8] = 0x5963;
    std::vector<std::uint32_t> too_many_sets = with_header(kAscendingSets);
    too_many_sets[kHeader.size()] = 3;
    for (const auto& damaged : {format_4, other_identifier, too_many_sets}) {
        Words words = raised(damaged);
        const Words before = words;
        EXPECT_FALSE(order_set_intervals(words, IntervalOrder::kDescending));
        EXPECT_EQ(words, before);
    }
}

}  // namespace
