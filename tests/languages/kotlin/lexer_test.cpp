// The Kotlin lexer: which tokens a text becomes in each of its four modes,
// where they lie, what it reports for text no token matches, and how it ends
// on hostile input.
#include "languages/kotlin/lexer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atn/LexerATNSimulator.h"
#include "atn/PredictionContext.h"
#include "dfa/DFA.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "support/generated_source.hpp"
#include "support/lexed.hpp"

namespace {

using zarnu_antlr::SourceCharStream;
using zarnu_kotlin::KotlinLexer;
using namespace std::string_literals;
using zarnu_test::repeat;

// Control characters in token texts, as the cases below write them.
std::string shown(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out;
}

struct Lexed : zarnu_test::Lexed {
    std::size_t mode = 0;
    std::size_t mode_stack = 0;
    std::size_t ended_brackets = 0;

    // "TYPE(text)" for every token of both channels, EOF left out.
    std::string all() const {
        std::string out;
        for (const auto& t : tokens) {
            if (t->getType() == antlr4::Token::EOF) continue;
            if (!out.empty()) out += ' ';
            out += vocabulary->getSymbolicName(t->getType()) + "(" + shown(t->getText()) + ")";
        }
        return out;
    }

    // "line:column message" for every error.
    std::string error_lines() const {
        std::string out;
        for (const auto& e : errors) {
            if (!out.empty()) out += " | ";
            out += std::to_string(e.line) + ":" + std::to_string(e.column) + " " + shown(e.message);
        }
        return out;
    }
};

Lexed lex(std::string text) {
    Lexed out;
    static_cast<zarnu_test::Lexed&>(out) =
        zarnu_test::lex_all<KotlinLexer>(std::move(text), "t.kt", [&](const KotlinLexer& lexer) {
            out.mode = lexer.mode;
            out.mode_stack = lexer.modeStack.size();
            out.ended_brackets = lexer.ended_brackets().size();
        });
    return out;
}

struct Case {
    std::string text;
    std::string tokens;
};

void expect_tokens(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(shown(c->text));
        const Lexed l = lex(c->text);
        EXPECT_EQ(l.all(), c->tokens);
        EXPECT_EQ(l.error_lines(), "");
    }
}

TEST(KotlinLexer, BlanksNewlinesAndCommentsAroundOperators) {
    const Case cases[] = {
        // The "@" forms take the blank, comment or newline beside them.
        {"a @b", "Identifier(a) AT_PRE_WS( @) Identifier(b)"},
        {"a @ b", "Identifier(a) AT_BOTH_WS( @ ) Identifier(b)"},
        {"a/* c */@Ann", "Identifier(a) AT_PRE_WS(/* c */@) Identifier(Ann)"},
        {"x\n@Ann", "Identifier(x) AT_PRE_WS(\\n@) Identifier(Ann)"},
        // The comment before "@" is the one DelimitedComment would match
        // there: it never runs on to a later "*/@".
        {"/* a */ x /* b */@Ann", "DelimitedComment(/* a */) WS( ) Identifier(x) WS( ) AT_PRE_WS(/* b */@) "
                                  "Identifier(Ann)"},
        {"/* a */ val x\n/* b */@Ann", "DelimitedComment(/* a */) WS( ) VAL(val) WS( ) Identifier(x) NL(\\n) "
                                       "AT_PRE_WS(/* b */@) Identifier(Ann)"},
        {"f(/* a */ x, /* b */@A y)", "Identifier(f) LPAREN(() Inside_Comment(/* a */) Inside_WS( ) Identifier(x) "
                                      "COMMA(,) Inside_WS( ) AT_PRE_WS(/* b */@) Identifier(A) Inside_WS( ) "
                                      "Identifier(y) RPAREN())"},
        {"/* a /* b */ c */@X", "AT_PRE_WS(/* a /* b */ c */@) Identifier(X)"},
        {"/* a */@ b /* c */@ d", "AT_BOTH_WS(/* a */@ ) Identifier(b) WS( ) AT_BOTH_WS(/* c */@ ) Identifier(d)"},
        {"x @/* c */y", "Identifier(x) AT_BOTH_WS( @/* c */) Identifier(y)"},
        {"@ x", "AT_POST_WS(@ ) Identifier(x)"},
        {"@Ann", "AT_NO_WS(@) Identifier(Ann)"},
        // "!" and "?"
        {"x !is String", "Identifier(x) WS( ) NOT_IS(!is ) Identifier(String)"},
        {"x !in\ny", "Identifier(x) WS( ) NOT_IN(!in\\n) Identifier(y)"},
        {"!isEmpty", "EXCL_NO_WS(!) Identifier(isEmpty)"},
        {"x!\ny", "Identifier(x) EXCL_NO_WS(!) NL(\\n) Identifier(y)"},
        {"! x", "EXCL_WS(! ) Identifier(x)"},
        {"(!\nx)", "LPAREN(() EXCL_WS(!\\n) Identifier(x) RPAREN())"},
        {"a!!", "Identifier(a) EXCL_NO_WS(!) EXCL_NO_WS(!)"},
        {"T? x", "Identifier(T) QUEST_WS(? ) Identifier(x)"},
        {"a?.b ?: c", "Identifier(a) QUEST_NO_WS(?) DOT(.) Identifier(b) WS( ) QUEST_NO_WS(?) COLON(:) WS( ) "
                      "Identifier(c)"},
        {"as? as ?", "AS_SAFE(as?) WS( ) AS(as) WS( ) QUEST_NO_WS(?)"},
        // Longest match among the operators.
        {"... ..< .. === !== == != => -> :: ;; # &&& ||", "RESERVED(...) WS( ) RANGE_UNTIL(..<) WS( ) RANGE(..) "
                                                         "WS( ) EQEQEQ(===) WS( ) EXCL_EQEQ(!==) WS( ) EQEQ(==) "
                                                         "WS( ) EXCL_EQ(!=) WS( ) DOUBLE_ARROW(=>) WS( ) ARROW(->) "
                                                         "WS( ) COLONCOLON(::) WS( ) DOUBLE_SEMICOLON(;;) WS( ) "
                                                         "HASH(#) WS( ) CONJ(&&) AMP(&) WS( ) DISJ(||)"},
        {"a+=1 b++ --c", "Identifier(a) ADD_ASSIGNMENT(+=) IntegerLiteral(1) WS( ) Identifier(b) INCR(++) WS( ) "
                         "DECR(--) Identifier(c)"},
        // Newlines: NL outside brackets, hidden Inside_NL within them unless
        // braces open the default mode again.
        {"foo(a,\n b)", "Identifier(foo) LPAREN(() Identifier(a) COMMA(,) Inside_NL(\\n) Inside_WS( ) Identifier(b) "
                        "RPAREN())"},
        {"(a\n{b\nc}\n)", "LPAREN(() Identifier(a) Inside_NL(\\n) LCURL({) Identifier(b) NL(\\n) Identifier(c) "
                          "RCURL(}) Inside_NL(\\n) RPAREN())"},
        {"[a\r\n// c\n/* d */]", "LSQUARE([) Identifier(a) Inside_NL(\\r\\n) Inside_Comment(// c) Inside_NL(\\n) "
                                 "Inside_Comment(/* d */) RSQUARE(])"},
        {"a\r\n\tb\f", "Identifier(a) NL(\\r\\n) WS(\t) Identifier(b) WS(\f)"},
        // Comments nest; an unclosed one is no comment.
        {"/* a /* b */ c */x", "DelimitedComment(/* a /* b */ c */) Identifier(x)"},
        {"/* a /* b */ x", "DelimitedComment(/* a /* b */) WS( ) Identifier(x)"},
        {"/* abc", "DIV(/) MULT(*) WS( ) Identifier(abc)"},
        {"a // b\nc", "Identifier(a) WS( ) LineComment(// b) NL(\\n) Identifier(c)"},
        {"a #!b\nc", "Identifier(a) WS( ) ShebangLine(#!b) NL(\\n) Identifier(c)"},
    };
    expect_tokens(std::begin(cases), std::end(cases));
}

TEST(KotlinLexer, WordsNumbersAndCharacters) {
    const Case cases[] = {
        // Keywords are whole words; Inside mode lacks some of them.
        {"class classes", "CLASS(class) WS( ) Identifier(classes)"},
        {"(class this where)", "LPAREN(() Identifier(class) Inside_WS( ) Identifier(this) Inside_WS( ) "
                               "Identifier(where) RPAREN())"},
        {"(val fun package)", "LPAREN(() VAL(val) Inside_WS( ) FUN(fun) Inside_WS( ) Identifier(package) RPAREN())"},
        {"this@Outer", "THIS_AT(this@Outer)"},
        {"(this@Outer)", "LPAREN(() Identifier(this) AT_NO_WS(@) Identifier(Outer) RPAREN())"},
        {"(super@Outer)", "LPAREN(() SUPER(super) AT_NO_WS(@) Identifier(Outer) RPAREN())"},
        {"return@a break@b (continue@c)", "RETURN_AT(return@a) WS( ) BREAK_AT(break@b) WS( ) LPAREN(() "
                                         "CONTINUE_AT(continue@c) RPAREN())"},
        {"true false null nullable", "BooleanLiteral(true) WS( ) BooleanLiteral(false) WS( ) NullLiteral(null) WS( ) "
                                     "Identifier(nullable)"},
        {"get set field value dynamic", "GET(get) WS( ) SET(set) WS( ) FIELD(field) WS( ) VALUE(value) WS( ) "
                                        "DYNAMIC(dynamic)"},
        {"`a b` ` x", "Identifier(`a b`) WS( ) ErrorCharacter(`) WS( ) Identifier(x)"},
        {"$x", "FieldIdentifier($x)"},
        {"${x}", "ErrorCharacter($) LCURL({) Identifier(x) RCURL(})"},
        // Numbers
        {"1.0f 2.5 .5 1e10 1.5e-3F", "RealLiteral(1.0f) WS( ) RealLiteral(2.5) WS( ) RealLiteral(.5) WS( ) "
                                     "RealLiteral(1e10) WS( ) RealLiteral(1.5e-3F)"},
        {"(1.0f)", "LPAREN(() RealLiteral(1.0f) RPAREN())"},
        {"012", "IntegerLiteral(0) IntegerLiteral(12)"},
        {"1_000 1_", "IntegerLiteral(1_000) WS( ) IntegerLiteral(1) Identifier(_)"},
        {"0x 0b2", "IntegerLiteral(0) Identifier(x) WS( ) IntegerLiteral(0) Identifier(b2)"},
        {"1..2", "IntegerLiteral(1) RANGE(..) IntegerLiteral(2)"},
        {"1.e5", "IntegerLiteral(1) DOT(.) Identifier(e5)"},
        {"1uL 1Lu 0XffL 0x1_F 0b1_0", "UnsignedLiteral(1uL) WS( ) LongLiteral(1L) Identifier(u) WS( ) "
                                      "LongLiteral(0XffL) WS( ) HexLiteral(0x1_F) WS( ) BinLiteral(0b1_0)"},
        // Characters
        {"'a' '\\n' '\\u0041'", "CharacterLiteral('a') WS( ) CharacterLiteral('\\n') WS( ) "
                                "CharacterLiteral('\\u0041')"},
        {"x''y", "Identifier(x) SINGLE_QUOTE(') SINGLE_QUOTE(') Identifier(y)"},
        // Letters and digits of Unicode 6.1 in the Basic Multilingual Plane:
        // the CJK ideographs and Hangul syllables only at the ends of their
        // blocks, Georgian as other letters, the New Tai Lue vowels in no set.
        {"\u00E4\u0663 \u0663 \u216B", "Identifier(\u00E4\u0663) WS( ) UNICODE_CLASS_ND(\u0663) WS( ) "
                                       "UNICODE_CLASS_NL(\u216B)"},
        {"\u4E00 \u4E2D \uAC00 \uD55C", "Identifier(\u4E00) WS( ) ErrorCharacter(\u4E2D) WS( ) Identifier(\uAC00) "
                                        "WS( ) ErrorCharacter(\uD55C)"},
        {"\u10D0\u13A0 \u19B0", "Identifier(\u10D0\u13A0) WS( ) ErrorCharacter(\u19B0)"},
        {"\xEF\xBB\xBFval \U0001D49C", "ErrorCharacter(\xEF\xBB\xBF) VAL(val) WS( ) ErrorCharacter(\U0001D49C)"},
    };
    expect_tokens(std::begin(cases), std::end(cases));
}

TEST(KotlinLexer, StringModes) {
    const Case cases[] = {
        {"\"a${b}c$d\"", "QUOTE_OPEN(\") LineStrText(a) LineStrExprStart(${) Identifier(b) RCURL(}) LineStrText(c) "
                         "LineStrRef($d) QUOTE_CLOSE(\")"},
        {"\"\\n\\u00e9\\$\" x", "QUOTE_OPEN(\") LineStrEscapedChar(\\n) LineStrEscapedChar(\\u00e9) "
                                "LineStrEscapedChar(\\$) QUOTE_CLOSE(\") WS( ) Identifier(x)"},
        {"\"$ x\"", "QUOTE_OPEN(\") LineStrText($) LineStrText( x) QUOTE_CLOSE(\")"},
        {"\"\u4E2D\"", "QUOTE_OPEN(\") LineStrText(\u4E2D) QUOTE_CLOSE(\")"},
        {"f(\"${g(\"x\")}\")", "Identifier(f) LPAREN(() QUOTE_OPEN(\") LineStrExprStart(${) Identifier(g) LPAREN(() "
                               "QUOTE_OPEN(\") LineStrText(x) QUOTE_CLOSE(\") RPAREN()) RCURL(}) QUOTE_CLOSE(\") "
                               "RPAREN())"},
        {"\"\"\"a\"\"b\n$c\"\"\"", "TRIPLE_QUOTE_OPEN(\"\"\") MultiLineStrText(a) MultiLineStringQuote(\"\") "
                                   "MultiLineStrText(b\\n) MultiLineStrRef($c) TRIPLE_QUOTE_CLOSE(\"\"\")"},
        {"\"\"\"a\"\"\"\"", "TRIPLE_QUOTE_OPEN(\"\"\") MultiLineStrText(a) TRIPLE_QUOTE_CLOSE(\"\"\"\")"},
        {"\"\"\"\\q${x}\"\"\"", "TRIPLE_QUOTE_OPEN(\"\"\") MultiLineStrText(\\q) MultiLineStrExprStart(${) "
                                "Identifier(x) RCURL(}) TRIPLE_QUOTE_CLOSE(\"\"\")"},
    };
    expect_tokens(std::begin(cases), std::end(cases));
}

// A prefix of n dollars before a string's quotes: only a run of n dollars
// before a name or "{" starts a reference or a template; fewer are text, and
// a longer run's extra dollars are text before it. Strings inside a template
// read one dollar again.
TEST(KotlinLexer, DollarPrefixedStrings) {
    const Case cases[] = {
        {"$$\"a$b\"", "QUOTE_OPEN($$\") LineStrText(a) LineStrText($b) QUOTE_CLOSE(\")"},
        {"$$\"a$$b\"", "QUOTE_OPEN($$\") LineStrText(a) LineStrRef($$b) QUOTE_CLOSE(\")"},
        {"$$\"$${x}\"", "QUOTE_OPEN($$\") LineStrExprStart($${) Identifier(x) RCURL(}) QUOTE_CLOSE(\")"},
        {"$$\"${'$'}{x}\"", "QUOTE_OPEN($$\") LineStrText(${) LineStrText(') LineStrText($) LineStrText('}{x}) "
                            "QUOTE_CLOSE(\")"},
        {"$$\"$$$x$$$$\"", "QUOTE_OPEN($$\") LineStrText($) LineStrRef($$x) LineStrText($$$$) QUOTE_CLOSE(\")"},
        {"$$$\"$$x $$${y}$$$$`z`\"", "QUOTE_OPEN($$$\") LineStrText($$x) LineStrText( ) LineStrExprStart($$${) "
                                     "Identifier(y) RCURL(}) LineStrText($) LineStrRef($$$`z`) QUOTE_CLOSE(\")"},
        {"$$\"\\$\\n$\"", "QUOTE_OPEN($$\") LineStrEscapedChar(\\$) LineStrEscapedChar(\\n) LineStrText($) "
                          "QUOTE_CLOSE(\")"},
        {"$$\"$${\"a$b\" + $$\"$c\"}\"", "QUOTE_OPEN($$\") LineStrExprStart($${) QUOTE_OPEN(\") LineStrText(a) "
                                         "LineStrRef($b) QUOTE_CLOSE(\") WS( ) ADD(+) WS( ) QUOTE_OPEN($$\") "
                                         "LineStrText($c) QUOTE_CLOSE(\") RCURL(}) QUOTE_CLOSE(\")"},
        {"$$\"\"\"a$b\n$$c ${d} $${e}\"\"\"\"", "TRIPLE_QUOTE_OPEN($$\"\"\") MultiLineStrText(a) MultiLineStrText($b) "
                                             "MultiLineStrText(\\n) MultiLineStrRef($$c) MultiLineStrText( ) "
                                             "MultiLineStrText(${) MultiLineStrText(d} ) "
                                             "MultiLineStrExprStart($${) Identifier(e) RCURL(}) "
                                             "TRIPLE_QUOTE_CLOSE(\"\"\"\")"},
        {"$$\"\"\"\"$$$x\"\"\"", "TRIPLE_QUOTE_OPEN($$\"\"\") MultiLineStringQuote(\") MultiLineStrText($) "
                                 "MultiLineStrRef($$x) TRIPLE_QUOTE_CLOSE(\"\"\")"},
        // In parentheses, as an annotation's argument.
        {"@JvmName($$\"run$default\")", "AT_NO_WS(@) Identifier(JvmName) LPAREN(() QUOTE_OPEN($$\") "
                                        "LineStrText(run) LineStrText($default) QUOTE_CLOSE(\") RPAREN())"},
        // One dollar before a quote is no prefix.
        {"$\"a\"", "ErrorCharacter($) QUOTE_OPEN(\") LineStrText(a) QUOTE_CLOSE(\")"},
    };
    expect_tokens(std::begin(cases), std::end(cases));

    // The reference after the extra dollars starts where they end.
    const Lexed l = lex("$$\"$$$x\" y");
    ASSERT_EQ(l.tokens.size(), 7u);
    EXPECT_EQ(l.tokens[2]->getStartIndex(), 4u);
    EXPECT_EQ(l.tokens[2]->getCharPositionInLine(), 4u);
    EXPECT_EQ(l.tokens[5]->getCharPositionInLine(), 9u);
    EXPECT_EQ(l.mode, 0u);
    EXPECT_EQ(l.mode_stack, 0u);
}

// Where a template's "}" leaves the lexer, and what a stray closer does.
TEST(KotlinLexer, ModeStack) {
    struct StackCase {
        std::string text;
        std::string tokens;
        std::size_t mode;
        std::size_t depth;
    };
    const StackCase cases[] = {
        {"\"a${b}c\"", "QUOTE_OPEN(\") LineStrText(a) LineStrExprStart(${) Identifier(b) RCURL(}) LineStrText(c) "
                       "QUOTE_CLOSE(\")",
         0, 0},
        {"}}}", "RCURL(}) RCURL(}) RCURL(})", 0, 0},
        {")))", "RPAREN()) RPAREN()) RPAREN())", 0, 0},
        {"]]]", "RSQUARE(]) RSQUARE(]) RSQUARE(])", 0, 0},
        {"f(}x)y", "Identifier(f) LPAREN(() RCURL(}) Identifier(x) RPAREN()) Identifier(y)", 0, 0},
        {"(a", "LPAREN(() Identifier(a)", KotlinLexer::Inside, 1},
        {"val s = \"abc", "VAL(val) WS( ) Identifier(s) WS( ) ASSIGNMENT(=) WS( ) QUOTE_OPEN(\") LineStrText(abc)",
         KotlinLexer::LineString, 1},
        {"\"a${b", "QUOTE_OPEN(\") LineStrText(a) LineStrExprStart(${) Identifier(b)", 0, 2},
        {"\"\"\"a", "TRIPLE_QUOTE_OPEN(\"\"\") MultiLineStrText(a)", KotlinLexer::MultiLineString, 1},
        {"$$\"a${b", "QUOTE_OPEN($$\") LineStrText(a) LineStrText(${) LineStrText(b)", KotlinLexer::DollarLineString,
         1},
        {"$$\"\"\"a$${b", "TRIPLE_QUOTE_OPEN($$\"\"\") MultiLineStrText(a) MultiLineStrExprStart($${) Identifier(b)", 0,
         2},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Lexed l = lex(c.text);
        EXPECT_EQ(l.all(), c.tokens);
        EXPECT_EQ(l.error_lines(), "");
        EXPECT_EQ(l.mode, c.mode);
        EXPECT_EQ(l.mode_stack, c.depth);
    }
}

// A parenthesis or bracket that its closer never closes ends at the first
// line break before a line no deeper than the line that opened it, which
// begins with a name, an annotation or a brace: that line break and those
// after it are the parser's. One closed by its closer, however its lines
// stand, and one whose next line stands deeper, keep their line breaks
// hidden.
TEST(KotlinLexer, ABracketNeverClosedEndsAtALineBreak) {
    struct EndCase {
        std::string text;
        std::string tokens;
        std::size_t ended;
    };
    const EndCase cases[] = {
        {"f(a\nval b", "Identifier(f) LPAREN(() Identifier(a) NL(\\n) VAL(val) WS( ) Identifier(b)", 1},
        {"  f[a\n\n  g", "WS( ) WS( ) Identifier(f) LSQUARE([) Identifier(a) NL(\\n) NL(\\n) WS( ) WS( ) Identifier(g)",
         1},
        {"f(a\n}", "Identifier(f) LPAREN(() Identifier(a) NL(\\n) RCURL(})", 1},
        {"f(a\n@A", "Identifier(f) LPAREN(() Identifier(a) AT_PRE_WS(\\n@) Identifier(A)", 1},
        // The opening quote of a string deleted: the line break ends the
        // string, then the parenthesis the string's `)` no longer closes.
        {"f(a\", b)\nval c", "Identifier(f) LPAREN(() Identifier(a) QUOTE_OPEN(\") LineStrText(, b)) NL(\\n) "
                               "VAL(val) WS( ) Identifier(c)",
         1},
        // A block in the parentheses: the line after its brace.
        {"if (a {\n  b\n}\nc", "IF(if) WS( ) LPAREN(() Identifier(a) Inside_WS( ) LCURL({) NL(\\n) WS( ) WS( ) Identifier(b) "
                              "NL(\\n) RCURL(}) NL(\\n) Identifier(c)",
         1},
        // Closed by its closer: as written.
        {"f(a,\nb)\ng", "Identifier(f) LPAREN(() Identifier(a) COMMA(,) Inside_NL(\\n) Identifier(b) RPAREN()) "
                        "NL(\\n) Identifier(g)",
         0},
        {"f(a,\nb[c,\nd])", "Identifier(f) LPAREN(() Identifier(a) COMMA(,) Inside_NL(\\n) Identifier(b) LSQUARE([) "
                            "Identifier(c) COMMA(,) Inside_NL(\\n) Identifier(d) RSQUARE(]) RPAREN())",
         0},
        // The next line deeper, or one that goes on with the arguments.
        {"f(a,\n  b", "Identifier(f) LPAREN(() Identifier(a) COMMA(,) Inside_NL(\\n) Inside_WS( ) Inside_WS( ) "
                     "Identifier(b)",
         0},
        {"f(a\n.b", "Identifier(f) LPAREN(() Identifier(a) Inside_NL(\\n) DOT(.) Identifier(b)", 0},
        // Inside another parenthesis: its line breaks would stay hidden.
        {"f(g(a\nb)", "Identifier(f) LPAREN(() Identifier(g) LPAREN(() Identifier(a) Inside_NL(\\n) Identifier(b) "
                     "RPAREN())",
         0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(shown(c.text));
        const Lexed l = lex(c.text);
        EXPECT_EQ(l.all(), c.tokens);
        EXPECT_EQ(l.error_lines(), "");
        EXPECT_EQ(l.ended_brackets, c.ended);
    }
}

// Inside brackets and in line strings some characters begin no token: the
// lexer reports them and goes on after them in the same mode.
TEST(KotlinLexer, RecognitionErrors) {
    struct ErrorCase {
        std::string text;
        std::string tokens;
        std::string errors;
    };
    const ErrorCase cases[] = {
        {"(\u4E2D)", "LPAREN(() RPAREN())", "1:1 token recognition error at: '\u4E2D'"},
        {"($x)", "LPAREN(() Identifier(x) RPAREN())", "1:1 token recognition error at: '$'"},
        {"[a\\b]", "LSQUARE([) Identifier(a) Identifier(b) RSQUARE(])", "1:2 token recognition error at: '\\'"},
        {"\"x\\qy\"", "QUOTE_OPEN(\") LineStrText(x) LineStrText(y) QUOTE_CLOSE(\")",
         "1:2 token recognition error at: '\\q'"},
        {"\"\\u12x\"", "QUOTE_OPEN(\") QUOTE_CLOSE(\")", "1:1 token recognition error at: '\\u12x'"},
        {"a\n(\n\u00A0)", "Identifier(a) NL(\\n) LPAREN(() Inside_NL(\\n) RPAREN())",
         "3:0 token recognition error at: '\u00A0'"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Lexed l = lex(c.text);
        EXPECT_EQ(l.all(), c.tokens);
        EXPECT_EQ(l.error_lines(), c.errors);
    }
}

// Lines count line feeds only; columns and indices count code points, byte
// ranges bytes.
TEST(KotlinLexer, Positions) {
    const Lexed l = lex("a\rb\r\xC3\xA4 c\n\xFF d");
    struct Where {
        std::string type;
        std::size_t line, column, start;
        zarnu_antlr::ByteRange bytes;
    };
    const Where expected[] = {
        {"Identifier", 1, 0, 0, {0, 1}},     {"NL", 1, 1, 1, {1, 2}},         {"Identifier", 1, 2, 2, {2, 3}},
        {"NL", 1, 3, 3, {3, 4}},             {"Identifier", 1, 4, 4, {4, 6}}, {"WS", 1, 5, 5, {6, 7}},
        {"Identifier", 1, 6, 6, {7, 8}},     {"NL", 1, 7, 7, {8, 9}},         {"ErrorCharacter", 2, 0, 8, {9, 10}},
        {"WS", 2, 1, 9, {10, 11}},           {"Identifier", 2, 2, 10, {11, 12}},
    };
    ASSERT_EQ(l.tokens.size(), std::size(expected) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const antlr4::Token& t = *l.tokens[i];
        EXPECT_EQ(l.vocabulary->getSymbolicName(t.getType()), expected[i].type);
        EXPECT_EQ(t.getLine(), expected[i].line);
        EXPECT_EQ(t.getCharPositionInLine(), expected[i].column);
        EXPECT_EQ(t.getStartIndex(), expected[i].start);
        EXPECT_EQ(l.chars->byte_range(t.getStartIndex(), t.getStopIndex()), expected[i].bytes);
    }
    // The ill-formed byte reads as U+FFFD.
    EXPECT_EQ(l.tokens[8]->getText(), "\uFFFD");
    EXPECT_EQ(l.tokens.back()->getType(), antlr4::Token::EOF);
}

TEST(KotlinLexer, HiddenChannel) {
    const Lexed l = lex("/*a*/ // b\n(/*c*/ // d\n)x");
    std::string hidden;
    for (const auto& t : l.tokens) {
        if (t->getChannel() == 1) hidden += l.vocabulary->getSymbolicName(t->getType()) + " ";
    }
    EXPECT_EQ(hidden, "DelimitedComment WS LineComment Inside_Comment Inside_WS Inside_Comment Inside_NL ");
}

TEST(KotlinLexer, NulAndEmptyInput) {
    EXPECT_EQ(lex("a\0b"s).all(), "Identifier(a) ErrorCharacter(\\0) Identifier(b)");
    const Lexed empty = lex("");
    ASSERT_EQ(empty.tokens.size(), 1u);
    EXPECT_EQ(empty.tokens[0]->getType(), antlr4::Token::EOF);
}

// Deep nesting is a deep mode stack, not deep recursion.
TEST(KotlinLexer, DeepNesting) {
    const std::size_t n = 10'000;
    struct DeepCase {
        std::string text;
        std::size_t tokens;  // EOF included
    };
    const DeepCase cases[] = {
        {repeat("(", n) + "a" + repeat(")", n), 2 * n + 2},
        {repeat("\"${", n) + "a" + repeat("}\"", n), 4 * n + 2},
        {"a" + repeat("[{", n), 2 * n + 2},
    };
    for (const DeepCase& c : cases) {
        const Lexed l = lex(c.text);
        EXPECT_EQ(l.tokens.size(), c.tokens);
        EXPECT_TRUE(l.errors.empty());
    }
}

// Nested comments cost the runtime more than linear time in their depth, so
// the lexer stops once a character leads to ten times the configurations
// real sources need, with a reason; below that nothing changes.
TEST(KotlinLexer, NestedCommentsWithinTheWorkLimit) {
    const std::string closed = repeat("/* ", 30) + "x" + repeat(" */", 30);
    EXPECT_EQ(lex(closed + " y").all(), "DelimitedComment(" + closed + ") WS( ) Identifier(y)");
    // A nested opener that never closes: the comment ends at the first closer.
    const std::string unclosed = repeat("/* ", 30) + "*/";
    EXPECT_EQ(lex(unclosed).all(), "DelimitedComment(" + unclosed + ")");
    // No closer at all: no comment.
    EXPECT_EQ(lex(repeat("/* ", 30)).all(), repeat("DIV(/) MULT(*) WS( ) ", 29) + "DIV(/) MULT(*) WS( )");
}

TEST(KotlinLexer, NestedCommentsPastTheWorkLimit) {
    for (const std::string& text : {repeat("/* ", 10'000), repeat("/* ", 10'000) + repeat("*/", 10'000)}) {
        SourceCharStream chars(std::make_shared<const std::string>(text), "t.kt");
        KotlinLexer lexer(&chars);
        try {
            while (lexer.nextToken()->getType() != antlr4::Token::EOF) {
            }
            ADD_FAILURE() << "no stop";
        } catch (const zarnu_antlr::LexerStopped& e) {
            EXPECT_EQ(std::string(e.what()).rfind("lexer work above ", 0), 0u) << e.what();
        }
    }
}

// Our token loop and simulator (the match, the actions run on acceptance)
// against the runtime's own, on texts that use the modes, the actions, the
// errors and the end of input; the filter of comments before "@" and the
// "$$" strings are ours alone, so no text here uses them.
struct RuntimeTokenLoopLexer {
    explicit RuntimeTokenLoopLexer(SourceCharStream* chars) : lexer(chars) {
        const antlr4::atn::ATN& atn = lexer.getATN();
        for (std::size_t i = 0; i < atn.getNumberOfDecisions(); ++i) dfa.emplace_back(atn.getDecisionState(i), i);
        lexer.setInterpreter(new antlr4::atn::LexerATNSimulator(&lexer, atn, dfa, contexts));
    }
    std::vector<antlr4::dfa::DFA> dfa;
    antlr4::atn::PredictionContextCache contexts;
    KotlinLexer lexer;
};

std::string token_lines(std::vector<std::unique_ptr<antlr4::Token>>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        out += std::to_string(static_cast<long long>(t->getType())) + " ch" + std::to_string(t->getChannel()) + " " +
               std::to_string(t->getLine()) + ":" + std::to_string(t->getCharPositionInLine()) + " [" +
               std::to_string(t->getStartIndex()) + "," + std::to_string(static_cast<long long>(t->getStopIndex())) +
               "] " + shown(t->getText()) + "\n";
    }
    return out;
}

TEST(KotlinLexer, TokenLoopAsTheRuntimes) {
    const std::string texts[] = {
        "",
        "package a.b\n\nimport c.*\n\nfun f(x: Int): Int = x + 1\n",
        "val s = \"a${b + \"c${d}e\"}f $g\\n\"\n",
        "val r = \"\"\"\n  raw ${x} $y \"quoted\" \n\"\"\".trimIndent()",
        "when (c) { 'a', '\\'' -> 1; else -> 0x1F + 1_000L + 1.5e-3f }",
        "class A<T : Any?>(val x: T) { // line\n  /* block /* nested */ */ fun g() = x!! }\r\n",
        "val \u00e4\u00df = \"\u00fcber\" // \u4e2d\u6587\n",
        "f(a,\n b) { x ->\n [1, 2]\n}",
        "a ` b \\ c # d",
        "val e = \"\\q and \\u12\" + \"\\z\"",
        "val unclosed = \"abc",
        "val raw = \"\"\"abc ${",
        "`back ticked` + `unclosed",
        "@file:JvmName(\"X\")\n@Ann(1) @ Other x\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(shown(text));
        SourceCharStream ours_chars(std::make_shared<const std::string>(text), "t.kt");
        SourceCharStream runtime_chars(std::make_shared<const std::string>(text), "t.kt");
        KotlinLexer ours(&ours_chars);
        RuntimeTokenLoopLexer runtime(&runtime_chars);
        zarnu_antlr::ErrorList ours_errors;
        zarnu_antlr::ErrorList runtime_errors;
        ours.removeErrorListeners();
        ours.addErrorListener(&ours_errors);
        runtime.lexer.removeErrorListeners();
        runtime.lexer.addErrorListener(&runtime_errors);
        std::vector<std::unique_ptr<antlr4::Token>> ours_tokens;
        std::vector<std::unique_ptr<antlr4::Token>> runtime_tokens;
        do {
            ours_tokens.push_back(ours.zarnu_antlr::SourceTokenLexer<zarnu_kotlin::generated::kotlin_lexer::KotlinLexer>::nextToken());
        } while (ours_tokens.back()->getType() != antlr4::Token::EOF);
        do {
            runtime_tokens.push_back(runtime.lexer.antlr4::Lexer::nextToken());
        } while (runtime_tokens.back()->getType() != antlr4::Token::EOF);
        EXPECT_EQ(token_lines(ours_tokens), token_lines(runtime_tokens));
        ASSERT_EQ(ours_errors.errors().size(), runtime_errors.errors().size());
        for (std::size_t i = 0; i < ours_errors.errors().size(); ++i) {
            const auto& a = ours_errors.errors()[i];
            const auto& b = runtime_errors.errors()[i];
            EXPECT_EQ(std::to_string(a.line) + ":" + std::to_string(a.column) + " " + a.message,
                      std::to_string(b.line) + ":" + std::to_string(b.column) + " " + b.message);
        }
        EXPECT_EQ(ours.mode, runtime.lexer.mode);
        EXPECT_EQ(ours.modeStack, runtime.lexer.modeStack);
    }
}

}  // namespace
