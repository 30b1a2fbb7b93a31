// The support routines shared by our generated parsers: line-counting
// tokens, rule spans, error-node diagnostics, report texts and order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommonToken.h"
#include "ParserRuleContext.h"
#include "Vocabulary.h"
#include "languages/antlr/bracket_depth.hpp"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/comments.hpp"
#include "languages/antlr/diagnostics.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/antlr/span.hpp"
#include "languages/antlr/thread_caches.hpp"
#include "tree/ErrorNodeImpl.h"
#include "tree/TerminalNodeImpl.h"

namespace {

using zarnu_antlr::comments::Comment;
using zarnu_core::SourceSpan;

constexpr int kCode = 1, kComment = 2, kWs = 3, kString = 4;

// A token with a character range and no source stream (offsets are then
// character indices).
std::unique_ptr<antlr4::CommonToken> token(int type, std::string text, std::size_t start, std::size_t line) {
    auto t = std::make_unique<antlr4::CommonToken>(static_cast<std::size_t>(type), text);
    t->setStartIndex(start);
    t->setStopIndex(start + text.size() - 1);
    t->setLine(line);
    return t;
}

std::vector<antlr4::Token*> view(const std::vector<std::unique_ptr<antlr4::CommonToken>>& tokens) {
    std::vector<antlr4::Token*> out;
    for (const auto& t : tokens) out.push_back(t.get());
    return out;
}

std::vector<Comment> collect(const std::vector<antlr4::Token*>& tokens, const std::vector<int>& comment_types,
                             const std::vector<int>& embedded_comment_types) {
    zarnu_antlr::comments::Collector collector(comment_types, embedded_comment_types);
    for (const antlr4::Token* token : tokens) collector.add(*token);
    return std::move(collector).take();
}

TEST(Comments, TableOfTokenKinds) {
    struct Case {
        const char* name;
        int type;
        std::string text;
        std::size_t start, line;
        std::vector<Comment> expected;
    };
    const Case cases[] = {
        {"code token", kCode, "foo", 4, 2, {}},
        {"block comment over three lines", kComment, "/*a\nb\nc*/", 0, 5, {{0, 9, 4, 6}}},
        {"line comment on line 1", kComment, "// x", 0, 1, {{0, 4, 0, 0}}},
        {"white space", kWs, " \n ", 0, 1, {}},
        {"string with comment markers, no host type", kString, "\"//a\n/*b*/\"", 3, 2, {}},
        {"end of file", -1, "<EOF>", 0, 1, {}},
        {"line 0 stays 0", kComment, "//", 0, 0, {{0, 2, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<antlr4::CommonToken>> tokens;
        tokens.push_back(token(c.type, c.text, c.start, c.line));
        EXPECT_EQ(collect(view(tokens), {kComment}, {}), c.expected);
    }
    EXPECT_TRUE(collect({}, {kComment}, {}).empty());
}

TEST(Comments, EmptyTokenEndsAtItsStart) {
    std::vector<std::unique_ptr<antlr4::CommonToken>> tokens;
    tokens.push_back(std::make_unique<antlr4::CommonToken>(static_cast<std::size_t>(kComment), ""));
    tokens.back()->setStartIndex(0);
    tokens.back()->setStopIndex(static_cast<std::size_t>(-1));  // stop = start - 1
    tokens.back()->setLine(1);
    EXPECT_EQ(collect(view(tokens), {kComment}, {}), (std::vector<Comment>{{0, 0, 0, 0}}));
}

TEST(Comments, ByteOffsetsFromTheSourceStream) {
    // "é" is two bytes but one character: the comment starts at byte 3.
    auto text = std::make_shared<const std::string>("\xC3\xA9 /*x*/");
    zarnu_antlr::SourceCharStream chars(text, "t");
    antlr4::CommonToken comment({nullptr, &chars}, kComment, 0, 2, 6);
    comment.setLine(1);
    EXPECT_EQ(collect({&comment}, {kComment}, {}), (std::vector<Comment>{{3, 8, 0, 0}}));
}

TEST(Comments, EmbeddedCommentScan) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t start, line;  // line 1-based
        std::vector<Comment> expected;
    };
    const Case cases[] = {
        {"block comment over a line break", "!/*a\nb*/x", 10, 1, {{11, 18, 0, 1}}},
        {"two line comments", "?//c\n//d", 20, 3, {{21, 24, 2, 2}, {25, 28, 3, 3}}},
        {"unterminated block comment runs to the end", "a/*b\nc", 0, 1, {{1, 6, 0, 1}}},
        {"text ending in /*/ is one comment", "x/*/", 0, 1, {{1, 4, 0, 0}}},
        {"a lone slash is no comment", "a/b", 0, 1, {}},
        {"one byte is not scanned", "/", 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<antlr4::CommonToken>> tokens;
        tokens.push_back(token(kString, c.text, c.start, c.line));
        EXPECT_EQ(collect(view(tokens), {kComment}, {kString}), c.expected);
    }
    // A type that is both a comment and a host counts as a comment only.
    std::vector<std::unique_ptr<antlr4::CommonToken>> tokens;
    tokens.push_back(token(kComment, "/*/**/", 0, 1));
    EXPECT_EQ(collect(view(tokens), {kComment}, {kComment}), (std::vector<Comment>{{0, 6, 0, 0}}));
}

TEST(CtxSpan, Table) {
    // "a\nb\nc" has line starts 0, 2, 4.
    const std::vector<std::uint32_t> starts{0, 2, 4};
    auto a = token(kCode, "a", 0, 1);
    auto a_nl = token(kCode, "a\n", 0, 1);  // ends just after a newline
    auto b = token(kCode, "b", 2, 2);
    auto c = token(kCode, "c", 4, 3);
    auto eof = token(-1, "<EOF>", 5, 3);
    struct Case {
        const char* name;
        const antlr4::Token* start;
        const antlr4::Token* stop;
        std::vector<std::uint32_t> line_starts;
        SourceSpan expected;
    };
    const Case cases[] = {
        {"no start token", nullptr, b.get(), starts, {0, 0, 1, 1}},
        {"no stop token: the start stands in", b.get(), nullptr, starts, {2, 3, 2, 2}},
        {"start to stop", a.get(), c.get(), starts, {0, 5, 1, 3}},
        {"stop at end of file ends at eof_end", b.get(), eof.get(), starts, {2, 9, 2, 3}},
        {"ending after a newline stays on its line", a_nl.get(), a_nl.get(), starts, {0, 2, 1, 1}},
        {"stop before start is empty at the start", c.get(), a.get(), starts, {4, 4, 3, 3}},
        {"no line starts", a.get(), c.get(), {}, {0, 5, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(zarnu_antlr::span::ctx_span(k.start, k.stop, k.line_starts, 9), k.expected);
    }
    // a\nb\n: a span from 0 to 4 has lines 1 to 2, not 1 to 3.
    auto ab = token(kCode, "a\nb\n", 0, 1);
    EXPECT_EQ(zarnu_antlr::span::ctx_span(ab.get(), ab.get(), {0, 2, 4}, 4), (SourceSpan{0, 4, 1, 2}));
}

TEST(CollectInto, FirstSixteenErrorNodesInPreOrder) {
    // root: error(line 1), inner(error(line 2) ... error(line 19)), terminal, error(line 20)
    std::vector<std::unique_ptr<antlr4::CommonToken>> tokens;
    for (std::size_t line = 1; line <= 21; ++line) tokens.push_back(token(kCode, "x", line, line));
    antlr4::ParserRuleContext root, inner;
    std::vector<std::unique_ptr<antlr4::tree::ErrorNodeImpl>> nodes;
    const auto error = [&](std::size_t line) {
        nodes.push_back(std::make_unique<antlr4::tree::ErrorNodeImpl>(tokens[line - 1].get()));
        return nodes.back().get();
    };
    root.addChild(error(1));
    root.addChild(&inner);
    for (std::size_t line = 2; line <= 19; ++line) inner.addChild(error(line));
    antlr4::tree::TerminalNodeImpl terminal(tokens[20].get());
    root.addChild(&terminal);
    root.addChild(error(20));

    std::vector<zarnu_core::ParseDiagnostic> out;
    zarnu_antlr::diagnostics::collect_into(&root, "java.syntax_error", out);
    ASSERT_EQ(out.size(), 16u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].code, "java.syntax_error");
        EXPECT_EQ(out[i].message, "ANTLR error node at line " + std::to_string(i + 1));
        EXPECT_EQ(out[i].severity, zarnu_core::DiagnosticSeverity::Error);
        EXPECT_FALSE(out[i].span.has_value());
    }
    // A full list takes nothing more; a tree without error nodes adds none.
    zarnu_antlr::diagnostics::collect_into(&root, "java.syntax_error", out);
    EXPECT_EQ(out.size(), 16u);
    antlr4::ParserRuleContext empty;
    antlr4::tree::TerminalNodeImpl other(tokens[0].get());
    empty.addChild(&other);
    std::vector<zarnu_core::ParseDiagnostic> none;
    zarnu_antlr::diagnostics::collect_into(&empty, "k", none);
    EXPECT_TRUE(none.empty());
}

// Error nodes and reports become diagnostics by line: a report on a line
// without an error node adds one of its own; the first sixteen count.
TEST(SyntaxDiagnostics, ErrorNodesAndReportsByLine) {
    using zarnu_antlr::diagnostics::ErrorPlace;
    using zarnu_antlr::diagnostics::ErrorReports;
    const auto node = [](std::size_t line) { return "ANTLR error node at line " + std::to_string(line); };
    const auto report = [](std::size_t line) { return "ANTLR syntax error at line " + std::to_string(line); };
    const auto reported = [](std::vector<ErrorPlace> places) {
        ErrorReports r;
        r.places = std::move(places);
        return r;
    };
    std::vector<ErrorPlace> twenty_nodes;
    for (std::size_t line = 2; line <= 21; ++line) twenty_nodes.push_back({line, 0});
    ErrorReports open_string;
    open_string.places = {{9, 0}};
    open_string.unclosed_string_end = ErrorPlace{9, 0};
    open_string.unclosed_string_line = 2;
    struct Case {
        const char* name;
        std::vector<ErrorPlace> nodes;
        ErrorReports reports;
        std::vector<std::string> messages;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"reports told by their error nodes", {{3, 4}, {3, 9}}, reported({{3, 4}, {3, 7}}), {node(3), node(3)}},
        {"report without an error node", {}, reported({{1, 16}, {1, 16}, {1, 17}}), {report(1)}},
        {"in line order", {{2, 0}, {7, 0}}, reported({{2, 0}, {5, 3}, {9, 0}}), {node(2), report(5), node(7), report(9)}},
        {"first sixteen by line", twenty_nodes, reported({{1, 0}}), [&] {
             std::vector<std::string> m{report(1)};
             for (std::size_t line = 2; line <= 16; ++line) m.push_back(node(line));
             return m;
         }()},
        {"end of an open string", {{9, 0}, {9, 0}, {4, 1}}, open_string, {node(2), node(2), node(4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = zarnu_antlr::diagnostics::syntax_diagnostics("kotlin.syntax_error", c.nodes, c.reports);
        std::vector<std::string> messages;
        for (const auto& d : out) {
            EXPECT_EQ(d.code, "kotlin.syntax_error");
            EXPECT_EQ(d.severity, zarnu_core::DiagnosticSeverity::Error);
            EXPECT_FALSE(d.span.has_value());
            messages.push_back(d.message);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(ReportTexts, TokensAndExpectedSets) {
    const antlr4::dfa::Vocabulary vocabulary({"", "';'", "", "'.'"}, {"", "SEMI", "IDENTIFIER", "DOT"});
    struct Case {
        std::vector<ssize_t> members;
        std::string expected;
    };
    const Case cases[] = {
        {{1}, "';'"},
        {{-1}, "<EOF>"},
        {{3, 1, 2, -1}, "{<EOF>, ';', IDENTIFIER, '.'}"},
        {{7}, "7"},
        {{}, "{}"},
    };
    for (const Case& c : cases) {
        antlr4::misc::IntervalSet set;
        for (ssize_t m : c.members) set.add(m);
        EXPECT_EQ(zarnu_antlr::expected_set_text(set, vocabulary), c.expected);
    }
    antlr4::CommonToken text_block(static_cast<std::size_t>(2), "\"\"\"\na\"\"\"");
    EXPECT_EQ(zarnu_antlr::quoted_token(&text_block), "'\"\"\"\na\"\"\"'");  // no escapes
    antlr4::CommonToken eof(static_cast<std::size_t>(antlr4::Token::EOF), "");
    EXPECT_EQ(zarnu_antlr::quoted_token(&eof), "'<EOF>'");
}

TEST(ErrorList, ParserListKeepsARepeatedReportOnce) {
    zarnu_antlr::ErrorList unique(true), all;
    for (auto* list : {&unique, &all}) {
        list->syntaxError(nullptr, nullptr, 2, 4, "missing ';' at '}'", nullptr);
        list->syntaxError(nullptr, nullptr, 2, 4, "missing ';' at '}'", nullptr);
        list->syntaxError(nullptr, nullptr, 2, 5, "missing ';' at '}'", nullptr);
        list->syntaxError(nullptr, nullptr, 2, 4, "other", nullptr);
    }
    EXPECT_EQ(unique.errors().size(), 3u);
    EXPECT_EQ(all.errors().size(), 4u);
}

TEST(WriteSorted, ByPositionLexerFirstThenRecordedOrder) {
    const std::vector<zarnu_antlr::RecognitionError> lexer{{"lex b", 3, 0}, {"lex a", 1, 5}};
    const std::vector<zarnu_antlr::RecognitionError> parser{
        {"parse c", 3, 0}, {"parse a", 1, 2}, {"parse b", 3, 0}, {"parse d", 10, 0}};
    std::ostringstream out;
    zarnu_antlr::write_sorted(out, lexer, parser);
    EXPECT_EQ(out.str(),
              "line 1:2 parse a\n"
              "line 1:5 lex a\n"
              "line 3:0 lex b\n"
              "line 3:0 parse c\n"
              "line 3:0 parse b\n"
              "line 10:0 parse d\n");
}

// Bracket depth and matching over a token list: closing brackets with
// nothing open do not count, tokens off the default channel do not either,
// and brackets of any kind pair up, as the grammar's rules close what they
// open. The brackets pair up when none is left without a partner.
TEST(BracketDepth, DeepestNestingMatchesAndTheRulesItNeeds) {
    constexpr int kOpen = 10, kClose = 11, kOther = 12, kOpenSquare = 13, kCloseSquare = 14;
    const zarnu_antlr::Brackets brackets{{kOpen, kOpenSquare}, {kClose, kCloseSquare}, 3, {}, {}};
    struct Case {
        std::string shape;  // ( ) [ ] x, h for a hidden "("
        std::size_t depth;
        std::vector<std::int32_t> matches;
        bool pair_up;
    };
    const Case cases[] = {
        {"", 0, {}, true},
        {"x", 0, {-1}, true},
        {"(x)", 1, {2, -1, -1}, true},
        {"(()(()))", 3, {7, 2, -1, 6, 5, -1, -1, -1}, true},
        {")))((", 2, {-1, -1, -1, -1, -1}, false},
        {"(((", 3, {-1, -1, -1}, false},
        {"(hhh)", 1, {4, -1, -1, -1, -1}, true},
        {"[(])", 2, {3, 2, -1, -1}, true},
        {"())(", 1, {1, -1, -1, -1}, false},
        {"(h", 1, {-1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        std::vector<std::unique_ptr<antlr4::CommonToken>> owned;
        std::vector<antlr4::Token*> tokens;
        for (const char ch : c.shape) {
            const int type = ch == ')'   ? kClose
                             : ch == ']' ? kCloseSquare
                             : ch == '[' ? kOpenSquare
                             : ch == 'x' ? kOther
                                         : kOpen;
            owned.push_back(std::make_unique<antlr4::CommonToken>(type, std::string(1, ch)));
            if (ch == 'h') owned.back()->setChannel(antlr4::Token::HIDDEN_CHANNEL);
            tokens.push_back(owned.back().get());
        }
        const zarnu_antlr::BracketNesting nesting = zarnu_antlr::bracket_nesting(tokens, brackets);
        EXPECT_EQ(nesting.deepest, c.depth);
        EXPECT_EQ(nesting.pair_up, c.pair_up);
        EXPECT_EQ(zarnu_antlr::matching_brackets(tokens, brackets), c.matches);
    }
    // One rule around the outermost bracket, three more per level inside.
    EXPECT_EQ(zarnu_antlr::rules_for_brackets(0, brackets), 0u);
    EXPECT_EQ(zarnu_antlr::rules_for_brackets(1, brackets), 1u);
    EXPECT_EQ(zarnu_antlr::rules_for_brackets(4, brackets), 10u);
    EXPECT_EQ(zarnu_antlr::rules_for_brackets(SIZE_MAX / 2, brackets), SIZE_MAX);
}

}  // namespace
