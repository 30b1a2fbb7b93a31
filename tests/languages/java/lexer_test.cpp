// The Java lexer: which tokens a text becomes, where they lie, and what it
// reports for text no token matches.
#include "languages/java/lexer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonTokenStream.h"
#include "WritableToken.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "support/lexed.hpp"

namespace {

using zarnu_antlr::ByteRange;
using zarnu_antlr::RecognitionError;
using zarnu_antlr::SourceCharStream;
using GeneratedLexer = zarnu_java::generated::java_lexer::JavaLexer;

struct Lexed : zarnu_test::Lexed {
    // "TYPE(text)" for every token on the default channel, EOF left out.
    std::string visible() const {
        std::string out;
        for (const auto& t : tokens) {
            if (t->getChannel() != 0 || t->getType() == antlr4::Token::EOF) continue;
            if (!out.empty()) out += ' ';
            out += vocabulary->getSymbolicName(t->getType()) + "(" + t->getText() + ")";
        }
        return out;
    }
};

template <class Lexer = zarnu_java::JavaLexer>
Lexed lex(std::string text) {
    return Lexed{zarnu_test::lex_all<Lexer>(std::move(text), "t.java")};
}

TEST(JavaLexer, TokenTable) {
    struct Case {
        std::string text;
        std::string tokens;
    };
    const Case cases[] = {
        // Numbers
        {"0 1_000 017 0_7 0x1F 0b101L 9L", "DECIMAL_LITERAL(0) DECIMAL_LITERAL(1_000) OCT_LITERAL(017) OCT_LITERAL(0_7) "
                                          "HEX_LITERAL(0x1F) BINARY_LITERAL(0b101L) DECIMAL_LITERAL(9L)"},
        {"08", "DECIMAL_LITERAL(0) DECIMAL_LITERAL(8)"},
        {"08.5", "FLOAT_LITERAL(08.5)"},
        {"1000_", "DECIMAL_LITERAL(1000) IDENTIFIER(_)"},
        {"0x", "DECIMAL_LITERAL(0) IDENTIFIER(x)"},
        {"1e10 1f 1.0 .5 1.0.0", "FLOAT_LITERAL(1e10) FLOAT_LITERAL(1f) FLOAT_LITERAL(1.0) FLOAT_LITERAL(.5) "
                                 "FLOAT_LITERAL(1.0) FLOAT_LITERAL(.0)"},
        {"0x1.8p1 0x1.8", "HEX_FLOAT_LITERAL(0x1.8p1) HEX_LITERAL(0x1) FLOAT_LITERAL(.8)"},
        // Keywords, literals and names
        {"class classes", "CLASS(class) IDENTIFIER(classes)"},
        {"true false null trueish nullable", "BOOL_LITERAL(true) BOOL_LITERAL(false) NULL_LITERAL(null) "
                                             "IDENTIFIER(trueish) IDENTIFIER(nullable)"},
        {"record var yield sealed permits when module",
         "RECORD(record) VAR(var) YIELD(yield) SEALED(sealed) PERMITS(permits) WHEN(when) MODULE(module)"},
        {"non-sealed", "NON_SEALED(non-sealed)"},
        {"non - sealed", "IDENTIFIER(non) SUB(-) SEALED(sealed)"},
        {"non-sealedX", "NON_SEALED(non-sealed) IDENTIFIER(X)"},
        {"$a _b c1", "IDENTIFIER($a) IDENTIFIER(_b) IDENTIFIER(c1)"},
        {"a\u00A0b \u00E9t\u00E9 \U0001D49C", "IDENTIFIER(a\u00A0b) IDENTIFIER(\u00E9t\u00E9) IDENTIFIER(\U0001D49C)"},
        {"\xEF\xBB\xBFpackage a;", "IDENTIFIER(\xEF\xBB\xBFpackage) IDENTIFIER(a) SEMI(;)"},
        // Operators: longest match, no shift tokens
        {"<<= << >>>= >> >= -> ... .. ::", "LSHIFT_ASSIGN(<<=) LT(<) LT(<) URSHIFT_ASSIGN(>>>=) GT(>) GT(>) GE(>=) "
                                          "ARROW(->) ELLIPSIS(...) DOT(.) DOT(.) COLONCOLON(::)"},
        // Strings, characters and text blocks
        {R"('a' '\n' '\u0041' '\u005cn' "x\"y" "\uuu00e9")",
         R"(CHAR_LITERAL('a') CHAR_LITERAL('\n') CHAR_LITERAL('\u0041') CHAR_LITERAL('\u005cn') )"
         R"(STRING_LITERAL("x\"y") STRING_LITERAL("\uuu00e9"))"},
        {"\"\"\" \n a \"\" b\n\"\"\"", "TEXT_BLOCK(\"\"\" \n a \"\" b\n\"\"\")"},
        {"\"\"\"abc\"\"\"", "STRING_LITERAL(\"\") STRING_LITERAL(\"abc\") STRING_LITERAL(\"\")"},
        // Comments: hidden, not nested; an unclosed one falls apart
        {"a /* b /* c */ d // e\nf", "IDENTIFIER(a) IDENTIFIER(d) IDENTIFIER(f)"},
        {"/* a", "DIV(/) MUL(*) IDENTIFIER(a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Lexed l = lex(c.text);
        EXPECT_EQ(l.visible(), c.tokens);
        EXPECT_TRUE(l.errors.empty());
    }
}

TEST(JavaLexer, WhiteSpaceAndCommentsStayOnTheHiddenChannel) {
    const Lexed l = lex("a\t/*x*/ // y\r\n\fb");
    std::vector<std::pair<std::size_t, std::size_t>> types_and_channels;
    for (const auto& t : l.tokens) types_and_channels.emplace_back(t->getType(), t->getChannel());
    const std::size_t eof = antlr4::Token::EOF;
    EXPECT_EQ(types_and_channels, (std::vector<std::pair<std::size_t, std::size_t>>{
                                      {129, 0}, {126, 1}, {127, 1}, {126, 1}, {128, 1}, {126, 1}, {129, 0}, {eof, 0}}));
}

TEST(JavaLexer, EmptyTextIsOnlyEndOfInput) {
    const Lexed l = lex("");
    ASSERT_EQ(l.tokens.size(), 1u);
    EXPECT_EQ(l.tokens[0]->getType(), antlr4::Token::EOF);
    EXPECT_EQ(l.tokens[0]->getLine(), 1u);
    EXPECT_EQ(l.tokens[0]->getCharPositionInLine(), 0u);
    EXPECT_EQ(l.tokens[0]->getText(), "<EOF>");
}

// Lines and columns count code points; only a line feed starts a line.
TEST(JavaLexer, LinesColumnsAndByteRanges) {
    struct Case {
        std::string text;
        std::size_t line;     // of the last token before EOF
        std::size_t column;
        ByteRange bytes;
    };
    const Case cases[] = {
        {"a\nb", 2, 0, {2, 3}},
        {"a\r\nb", 2, 0, {3, 4}},               // CR LF: as with LF alone
        {"a\rb", 1, 2, {2, 3}},                 // CR alone: one line
        {"\u00E9 x", 1, 2, {3, 4}},             // after a two-byte letter
        {"/* \u20AC */ \U0001F600z", 1, 8, {10, 15}},  // the emoji starts a name
        {"\"\u00E9\"", 1, 0, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Lexed l = lex(c.text);
        ASSERT_GE(l.tokens.size(), 2u);
        const antlr4::Token& t = *l.tokens[l.tokens.size() - 2];
        EXPECT_EQ(t.getLine(), c.line);
        EXPECT_EQ(t.getCharPositionInLine(), c.column);
        EXPECT_EQ(l.chars->byte_range(t.getStartIndex(), t.getStopIndex()), std::optional<ByteRange>(c.bytes));
    }
}

TEST(JavaLexer, TextNoTokenMatchesIsReportedAndSkipped) {
    struct Case {
        std::string text;
        std::vector<RecognitionError> errors;
        std::string tokens;
    };
    const Case cases[] = {
        {"a #b", {{"token recognition error at: '#'", 1, 2}}, "IDENTIFIER(a) IDENTIFIER(b)"},
        {"x \\u0041", {{"token recognition error at: '\\'", 1, 2}}, "IDENTIFIER(x) IDENTIFIER(u0041)"},
        {"\v;", {{"token recognition error at: '\\u{b}'", 1, 0}}, "SEMI(;)"},
        // An unclosed string: one error through the line feed, then the next line.
        {"s = \"abc\nx;", {{"token recognition error at: '\"abc\\n'", 1, 4}}, "IDENTIFIER(s) ASSIGN(=) IDENTIFIER(x) SEMI(;)"},
        {std::string("a\0b", 3), {{"token recognition error at: '\\0'", 1, 1}}, "IDENTIFIER(a) IDENTIFIER(b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const Lexed l = lex(c.text);
        EXPECT_EQ(l.errors, c.errors);
        EXPECT_EQ(l.visible(), c.tokens);
    }
    // The line after the unclosed string is counted.
    const Lexed l = lex("\"abc\nx");
    EXPECT_EQ(l.tokens[0]->getLine(), 2u);
}

// A byte that is no UTF-8 reads as U+FFFD, which counts as a letter.
TEST(JavaLexer, InvalidUtf8BecomesPartOfAName) {
    const Lexed l = lex("int a\xFF" "b = 1;");
    EXPECT_EQ(l.visible(), "INT(int) IDENTIFIER(a\xEF\xBF\xBD" "b) ASSIGN(=) DECIMAL_LITERAL(1) SEMI(;)");
    EXPECT_TRUE(l.errors.empty());
    const antlr4::Token& after = *l.tokens[4];  // '='
    EXPECT_EQ(l.chars->byte_range(after.getStartIndex(), after.getStopIndex()), std::optional<ByteRange>({8, 9}));
}

TEST(JavaLexer, ManyUnmatchedCharactersAreEachOneError) {
    const Lexed l = lex(std::string(100000, '#'));
    EXPECT_EQ(l.errors.size(), 100000u);
    EXPECT_EQ(l.errors.back(), (RecognitionError{"token recognition error at: '#'", 1, 99999}));
    EXPECT_EQ(l.tokens.size(), 1u);
}

// The generated lexer ran every unclosed "/*" to the end of the input; ours
// answers at once with the same tokens. The input is large enough that a
// quadratic lexer would not finish in any reasonable time.
TEST(JavaLexer, UnclosedCommentOpenersAreLexedInLinearTime) {
    std::string text = "/* closed */ ";
    for (int i = 0; i < 30000; ++i) text += "/* ";
    const Lexed l = lex(text);
    std::size_t div = 0, mul = 0;
    for (const auto& t : l.tokens) {
        div += t->getType() == GeneratedLexer::DIV;
        mul += t->getType() == GeneratedLexer::MUL;
    }
    EXPECT_EQ(div, 30000u);
    EXPECT_EQ(mul, 30000u);
    EXPECT_EQ(l.tokens[0]->getType(), GeneratedLexer::COMMENT);
}

TEST(JavaLexer, SameTokensAsTheGeneratedLexerAroundComments) {
    const std::string texts[] = {
        "/*", "/*/", "/**/", "/* */ /*", "a /* b */ c /* d", "*/ /* x */ /*", "/*/ */", "x/*=*/y", "/*\n\n*/ /*\nz",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Lexed ours = lex(text);
        const Lexed generated = lex<GeneratedLexer>(text);
        ASSERT_EQ(ours.tokens.size(), generated.tokens.size());
        for (std::size_t i = 0; i < ours.tokens.size(); ++i) {
            EXPECT_EQ(ours.tokens[i]->toString(), generated.tokens[i]->toString());
        }
        EXPECT_EQ(ours.errors, generated.errors);
    }
}

}  // namespace

// Our lexer's compact tokens answer every question as the runtime's own
// tokens do, over multi-byte text, hidden tokens, recognition errors, the
// unclosed comment our lexer ends sooner, and the end of the input; their text
// still reads once the character stream has released its code points. The
// last text needs more than 16 bits for lines, columns, offsets and a
// token's length, and spreads hidden and visible tokens over many blocks.
TEST(JavaLexerTokens, CompactTokensAnswerAsTheRuntimesTokens) {
    std::string many;
    for (int i = 0; i < 300; ++i) many += "a(b); // c\n";
    const std::string texts[] = {
        "",
        "class A {\n  int x = 1; // note\n}\n",
        "String s = \"\xC3\xA9\xE2\x82\xAC\"; /* a\nb */ x",
        "a # b \x01 c",
        "x = 1 /* never closed",
        "\xEF\xBB\xBF\tint\r\ny;",
        std::string(70000, '\n') + std::string(70000, ' ') + "x /*" + std::string(70000, '*') + "*/ y\n" + many,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        SourceCharStream ours_chars(std::make_shared<const std::string>(text), "t.java");
        SourceCharStream runtime_chars(std::make_shared<const std::string>(text), "t.java");
        zarnu_java::JavaLexer ours(&ours_chars);
        GeneratedLexer runtime(&runtime_chars);
        ours.removeErrorListeners();
        runtime.removeErrorListeners();
        antlr4::CommonTokenStream ours_stream(&ours);
        antlr4::CommonTokenStream runtime_stream(&runtime);
        ours_stream.fill();
        runtime_stream.fill();
        ours_chars.release_code_points();
        const std::vector<antlr4::Token*> got = ours_stream.getTokens();
        const std::vector<antlr4::Token*> want = runtime_stream.getTokens();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i]->toString(), want[i]->toString());
            EXPECT_EQ(got[i]->getType(), want[i]->getType());
            EXPECT_EQ(got[i]->getChannel(), want[i]->getChannel());
            EXPECT_EQ(got[i]->getStartIndex(), want[i]->getStartIndex());
            EXPECT_EQ(got[i]->getStopIndex(), want[i]->getStopIndex());
            EXPECT_EQ(got[i]->getLine(), want[i]->getLine());
            EXPECT_EQ(got[i]->getCharPositionInLine(), want[i]->getCharPositionInLine());
            EXPECT_EQ(got[i]->getTokenIndex(), want[i]->getTokenIndex());
            EXPECT_EQ(got[i]->getText(), want[i]->getText());
            EXPECT_EQ(got[i]->getTokenSource(), &ours);
            EXPECT_EQ(got[i]->getInputStream(), &ours_chars);
        }
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back()->getText(), "<EOF>");
    }
}

// Tokens of several streams lexed at once each read their own stream, also
// once the tokens of the other one are gone.
TEST(JavaLexerTokens, TokensOfStreamsLexedAtOnceKeepTheirOwnStream) {
    std::string a_text, b_text;
    for (int i = 0; i < 1500; ++i) {
        a_text += "a" + std::to_string(i) + " /*x*/ ";
        b_text += "b" + std::to_string(i) + "\n";
    }
    SourceCharStream a_chars(std::make_shared<const std::string>(a_text), "a.java");
    SourceCharStream b_chars(std::make_shared<const std::string>(b_text), "b.java");
    zarnu_java::JavaLexer a(&a_chars);
    zarnu_java::JavaLexer b(&b_chars);
    std::vector<std::unique_ptr<antlr4::Token>> a_tokens, b_tokens;
    for (int i = 0; i < 3000; ++i) {
        a_tokens.push_back(a.nextToken());
        b_tokens.push_back(b.nextToken());
    }
    const auto check = [](const std::vector<std::unique_ptr<antlr4::Token>>& tokens, const std::string& text,
                          antlr4::TokenSource* source, antlr4::CharStream* input) {
        for (const auto& t : tokens) {
            ASSERT_EQ(t->getTokenSource(), source);
            ASSERT_EQ(t->getInputStream(), input);
            ASSERT_EQ(t->getText(), text.substr(t->getStartIndex(), t->getStopIndex() + 1 - t->getStartIndex()));
        }
    };
    check(a_tokens, a_text, &a, &a_chars);
    check(b_tokens, b_text, &b, &b_chars);
    EXPECT_EQ(a_tokens[2000]->getText(), "a500");
    EXPECT_EQ(b_tokens[2000]->getText(), "b1000");
    // The hidden tokens of one stream go, then all of the other's.
    std::erase_if(a_tokens, [](const auto& t) { return t->getChannel() != antlr4::Token::DEFAULT_CHANNEL; });
    b_tokens.clear();
    check(a_tokens, a_text, &a, &a_chars);
    ASSERT_EQ(a_tokens.size(), 750u);
    EXPECT_EQ(a_tokens[700]->getText(), "a700");
}

// A stream that drops the hidden tokens as it reads them holds the tokens
// on the channel of one that keeps them all, numbered among themselves, and
// the text of any stretch of them is the same, the dropped ones included,
// also when the text begins or ends with hidden tokens.
TEST(JavaLexerTokens, DroppingHiddenTokensKeepsTheStretchTexts) {
    const std::string texts[] = {
        "",
        "/* a */ // b\n",
        "/* lead */ class A {\n  int x = 1; // note\n}\n// tail",
        "a # b \x01 /*x*/ c\t\t",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        SourceCharStream all_chars(std::make_shared<const std::string>(text), "t.java");
        SourceCharStream kept_chars(std::make_shared<const std::string>(text), "t.java");
        zarnu_java::JavaLexer all_lexer(&all_chars);
        zarnu_java::JavaLexer kept_lexer(&kept_chars);
        all_lexer.removeErrorListeners();
        kept_lexer.removeErrorListeners();
        antlr4::CommonTokenStream all(&all_lexer);
        zarnu_antlr::ParseTokens kept(&kept_lexer);
        std::vector<std::string> observed;
        kept.drop_hidden([&observed](const antlr4::Token& t) { observed.push_back(t.getText()); });
        all.fill();
        kept.fill();
        ASSERT_GT(kept.size(), 0u);
        EXPECT_EQ(kept.LT(1), kept.get(0));  // where a parse starts reading
        // The tokens on the channel, by their index in the full stream.
        std::vector<std::size_t> visible;
        std::vector<std::string> every;
        for (antlr4::Token* t : all.getTokens()) {
            every.push_back(t->getText());
            if (t->getChannel() == antlr4::Token::DEFAULT_CHANNEL) visible.push_back(t->getTokenIndex());
        }
        EXPECT_EQ(observed, every);
        EXPECT_EQ(kept.read_count(), all.size());
        ASSERT_EQ(kept.size(), visible.size());
        for (std::size_t i = 0; i < visible.size(); ++i) {
            EXPECT_EQ(kept.get(i)->getTokenIndex(), i);
            EXPECT_EQ(kept.get(i)->getText(), all.get(visible[i])->getText());
            for (std::size_t j = i; j < visible.size(); ++j) {
                EXPECT_EQ(kept.getText(antlr4::misc::Interval(i, j)),
                          all.getText(antlr4::misc::Interval(visible[i], visible[j])))
                    << i << ".." << j;
            }
        }
    }
}

// Once every token is read, the parse stream's look-ups and steps take the
// runtime's tokens: ahead over hidden tokens, the one before, and a token
// taken off the channel after the fill (as a recovering prediction does).
TEST(JavaLexerTokens, FilledStreamLooksUpAsTheRuntime) {
    const std::string text = "/* a */ class A { // b\n  int x = f(1, 2); /* c */ }\n// end";
    SourceCharStream runtime_chars(std::make_shared<const std::string>(text), "t.java");
    SourceCharStream ours_chars(std::make_shared<const std::string>(text), "t.java");
    zarnu_java::JavaLexer runtime_lexer(&runtime_chars);
    zarnu_java::JavaLexer ours_lexer(&ours_chars);
    antlr4::CommonTokenStream runtime(&runtime_lexer);
    zarnu_antlr::ParseTokens ours(&ours_lexer);
    runtime.fill();
    ours.fill();
    ASSERT_EQ(ours.size(), runtime.size());
    const auto index_of = [](const antlr4::Token* t) {
        return t == nullptr ? std::string("none") : std::to_string(t->getTokenIndex());
    };
    const auto walk = [&](std::size_t from) {
        runtime.seek(from);
        ours.seek(from);
        for (;;) {
            SCOPED_TRACE(ours.index());
            ASSERT_EQ(ours.index(), runtime.index());
            for (const ssize_t k : {1, 2, 3, -1}) {
                EXPECT_EQ(index_of(ours.LT(k)), index_of(runtime.LT(k))) << "LT(" << k << ")";
            }
            EXPECT_EQ(ours.LA(1), runtime.LA(1));
            if (runtime.LA(1) == antlr4::Token::EOF) break;
            runtime.consume();
            ours.consume();
        }
    };
    walk(0);
    // `int` and `f` off the channel.
    for (const std::size_t i : {std::size_t{10}, std::size_t{16}}) {
        ASSERT_NE(runtime.get(i)->getChannel(), antlr4::Token::HIDDEN_CHANNEL) << i;
        dynamic_cast<antlr4::WritableToken*>(runtime.get(i))->setChannel(antlr4::Token::HIDDEN_CHANNEL);
        dynamic_cast<antlr4::WritableToken*>(ours.get(i))->setChannel(antlr4::Token::HIDDEN_CHANNEL);
    }
    walk(0);
    walk(9);
}

// A text set on a compact token replaces the one read from the input.
TEST(JavaLexerTokens, SetTextOverridesTheInput) {
    SourceCharStream chars(std::make_shared<const std::string>("abc def"), "t.java");
    zarnu_java::JavaLexer lexer(&chars);
    std::unique_ptr<antlr4::Token> token = lexer.nextToken();
    auto* writable = dynamic_cast<antlr4::WritableToken*>(token.get());
    ASSERT_NE(writable, nullptr);
    EXPECT_EQ(token->getText(), "abc");
    writable->setText("xyz");
    EXPECT_EQ(token->getText(), "xyz");
    writable->setTokenIndex(7);
    EXPECT_EQ(token->getTokenIndex(), 7u);
}
