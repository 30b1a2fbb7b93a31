// The Kotlin lexer's generated data: the counts, numbers and names that the
// parser and the tree walker rely on, read from what the tool wrote, and the
// letter and digit sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KotlinLexer.h"
#include "atn/ATN.h"
#include "atn/ATNState.h"
#include "atn/RuleStartState.h"
#include "atn/Transition.h"
#include "languages/antlr/char_stream.hpp"
#include "support/serialized_atn.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_kotlin::generated::kotlin_lexer::KotlinLexer;
using zarnu_test::SerializedAtn;

const SerializedAtn& lexer_atn() {
    static const SerializedAtn atn = zarnu_test::read_atn(std::string(zarnu_test::env_path("ZARNU_KOTLIN_GENERATED_DIR")) + "/KotlinLexer.interp");
    return atn;
}

// Counted as serialized; the version-3 words are those of the current format
// plus 9.
TEST(KotlinLexerAtn, Counts) {
    const SerializedAtn& atn = lexer_atn();
    EXPECT_EQ(atn.words, 24123u + 9);
    EXPECT_EQ(atn.version, 3);
    EXPECT_EQ(atn.grammar_type, 0);
    EXPECT_EQ(atn.max_token_type, 173);
    EXPECT_EQ(atn.states.size(), 2379u);
    EXPECT_EQ(atn.decisions.size(), 72u);
    EXPECT_EQ(atn.rule_start.size(), 328u);
    EXPECT_EQ(atn.mode_start.size(), 6u);
    EXPECT_EQ(atn.actions.size(), 145u);
    // One non-greedy loop: the body of DelimitedComment (rule 1).
    ASSERT_EQ(atn.non_greedy_states.size(), 1u);
    EXPECT_EQ(atn.states.at(atn.non_greedy_states[0]).rule, 1);
    EXPECT_TRUE(atn.precedence_states.empty());
}

struct Rule {
    const char* name;
    int type;  // 0: a fragment, or a rule whose type comes from its action
};

constexpr Rule kRules[] = {
    {"ShebangLine", 1}, {"DelimitedComment", 2}, {"LineComment", 3}, {"WS", 4}, {"NL", 5}, {"Hidden", 0},
    {"RESERVED", 6}, {"DOT", 7}, {"COMMA", 8}, {"LPAREN", 9}, {"RPAREN", 10}, {"LSQUARE", 11},
    {"RSQUARE", 12}, {"LCURL", 13}, {"RCURL", 14}, {"MULT", 15}, {"MOD", 16}, {"DIV", 17}, {"ADD", 18},
    {"SUB", 19}, {"INCR", 20}, {"DECR", 21}, {"CONJ", 22}, {"DISJ", 23}, {"EXCL_WS", 24}, {"EXCL_NO_WS", 25},
    {"COLON", 26}, {"SEMICOLON", 27}, {"ASSIGNMENT", 28}, {"ADD_ASSIGNMENT", 29}, {"SUB_ASSIGNMENT", 30},
    {"MULT_ASSIGNMENT", 31}, {"DIV_ASSIGNMENT", 32}, {"MOD_ASSIGNMENT", 33}, {"ARROW", 34},
    {"DOUBLE_ARROW", 35}, {"RANGE", 36}, {"RANGE_UNTIL", 37}, {"COLONCOLON", 38}, {"DOUBLE_SEMICOLON", 39},
    {"HASH", 40}, {"AT_NO_WS", 41}, {"AT_POST_WS", 42}, {"AT_PRE_WS", 43}, {"AT_BOTH_WS", 44},
    {"QUEST_WS", 45}, {"QUEST_NO_WS", 46}, {"LANGLE", 47}, {"RANGLE", 48}, {"LE", 49}, {"GE", 50},
    {"EXCL_EQ", 51}, {"EXCL_EQEQ", 52}, {"AS_SAFE", 53}, {"EQEQ", 54}, {"EQEQEQ", 55}, {"SINGLE_QUOTE", 56},
    {"AMP", 57}, {"RETURN_AT", 58}, {"CONTINUE_AT", 59}, {"BREAK_AT", 60}, {"THIS_AT", 61}, {"SUPER_AT", 62},
    {"FILE", 63}, {"FIELD", 64}, {"PROPERTY", 65}, {"GET", 66}, {"SET", 67}, {"RECEIVER", 68}, {"PARAM", 69},
    {"SETPARAM", 70}, {"DELEGATE", 71}, {"PACKAGE", 72}, {"IMPORT", 73}, {"CLASS", 74}, {"INTERFACE", 75},
    {"FUN", 76}, {"OBJECT", 77}, {"VAL", 78}, {"VAR", 79}, {"TYPE_ALIAS", 80}, {"CONSTRUCTOR", 81},
    {"BY", 82}, {"COMPANION", 83}, {"INIT", 84}, {"THIS", 85}, {"SUPER", 86}, {"TYPEOF", 87}, {"WHERE", 88},
    {"IF", 89}, {"ELSE", 90}, {"WHEN", 91}, {"TRY", 92}, {"CATCH", 93}, {"FINALLY", 94}, {"FOR", 95},
    {"DO", 96}, {"WHILE", 97}, {"THROW", 98}, {"RETURN", 99}, {"CONTINUE", 100}, {"BREAK", 101}, {"AS", 102},
    {"IS", 103}, {"IN", 104}, {"NOT_IS", 105}, {"NOT_IN", 106}, {"OUT", 107}, {"DYNAMIC", 108},
    {"PUBLIC", 109}, {"PRIVATE", 110}, {"PROTECTED", 111}, {"INTERNAL", 112}, {"ENUM", 113}, {"SEALED", 114},
    {"ANNOTATION", 115}, {"DATA", 116}, {"INNER", 117}, {"VALUE", 118}, {"TAILREC", 119}, {"OPERATOR", 120},
    {"INLINE", 121}, {"INFIX", 122}, {"EXTERNAL", 123}, {"SUSPEND", 124}, {"OVERRIDE", 125},
    {"ABSTRACT", 126}, {"FINAL", 127}, {"OPEN", 128}, {"CONST", 129}, {"LATEINIT", 130}, {"VARARG", 131},
    {"NOINLINE", 132}, {"CROSSINLINE", 133}, {"REIFIED", 134}, {"EXPECT", 135}, {"ACTUAL", 136},
    {"DecDigit", 0}, {"DecDigitNoZero", 0}, {"DecDigitOrSeparator", 0}, {"DecDigits", 0},
    {"DoubleExponent", 0}, {"RealLiteral", 137}, {"FloatLiteral", 138}, {"DoubleLiteral", 139},
    {"IntegerLiteral", 140}, {"HexDigit", 0}, {"HexDigitOrSeparator", 0}, {"HexLiteral", 141},
    {"BinDigit", 0}, {"BinDigitOrSeparator", 0}, {"BinLiteral", 142}, {"UnsignedLiteral", 143},
    {"LongLiteral", 144}, {"BooleanLiteral", 145}, {"NullLiteral", 146}, {"CharacterLiteral", 147},
    {"UnicodeDigit", 0}, {"Identifier", 148}, {"IdentifierOrSoftKey", 149}, {"FieldIdentifier", 150},
    {"UniCharacterLiteral", 0}, {"EscapedIdentifier", 0}, {"EscapeSeq", 0}, {"Letter", 0},
    {"QUOTE_OPEN", 151}, {"TRIPLE_QUOTE_OPEN", 152}, {"UNICODE_CLASS_LL", 153}, {"UNICODE_CLASS_LM", 154},
    {"UNICODE_CLASS_LO", 155}, {"UNICODE_CLASS_LT", 156}, {"UNICODE_CLASS_LU", 157},
    {"UNICODE_CLASS_ND", 158}, {"UNICODE_CLASS_NL", 159}, {"QUOTE_CLOSE", 160}, {"LineStrRef", 161},
    {"LineStrText", 162}, {"LineStrEscapedChar", 163}, {"LineStrExprStart", 164}, {"TRIPLE_QUOTE_CLOSE", 165},
    {"MultiLineStringQuote", 166}, {"MultiLineStrRef", 167}, {"MultiLineStrText", 168},
    {"MultiLineStrExprStart", 169}, {"Inside_RPAREN", 0}, {"Inside_RSQUARE", 0}, {"Inside_LPAREN", 0},
    {"Inside_LSQUARE", 0}, {"Inside_LCURL", 0}, {"Inside_RCURL", 0}, {"Inside_DOT", 0}, {"Inside_COMMA", 0},
    {"Inside_MULT", 0}, {"Inside_MOD", 0}, {"Inside_DIV", 0}, {"Inside_ADD", 0}, {"Inside_SUB", 0},
    {"Inside_INCR", 0}, {"Inside_DECR", 0}, {"Inside_CONJ", 0}, {"Inside_DISJ", 0}, {"Inside_EXCL_WS", 0},
    {"Inside_EXCL_NO_WS", 0}, {"Inside_COLON", 0}, {"Inside_SEMICOLON", 0}, {"Inside_ASSIGNMENT", 0},
    {"Inside_ADD_ASSIGNMENT", 0}, {"Inside_SUB_ASSIGNMENT", 0}, {"Inside_MULT_ASSIGNMENT", 0},
    {"Inside_DIV_ASSIGNMENT", 0}, {"Inside_MOD_ASSIGNMENT", 0}, {"Inside_ARROW", 0},
    {"Inside_DOUBLE_ARROW", 0}, {"Inside_RANGE", 0}, {"Inside_RANGE_UNTIL", 0}, {"Inside_RESERVED", 0},
    {"Inside_COLONCOLON", 0}, {"Inside_DOUBLE_SEMICOLON", 0}, {"Inside_HASH", 0}, {"Inside_AT_NO_WS", 0},
    {"Inside_AT_POST_WS", 0}, {"Inside_AT_PRE_WS", 0}, {"Inside_AT_BOTH_WS", 0}, {"Inside_QUEST_WS", 0},
    {"Inside_QUEST_NO_WS", 0}, {"Inside_LANGLE", 0}, {"Inside_RANGLE", 0}, {"Inside_LE", 0}, {"Inside_GE", 0},
    {"Inside_EXCL_EQ", 0}, {"Inside_EXCL_EQEQ", 0}, {"Inside_IS", 0}, {"Inside_NOT_IS", 0},
    {"Inside_NOT_IN", 0}, {"Inside_AS", 0}, {"Inside_AS_SAFE", 0}, {"Inside_EQEQ", 0}, {"Inside_EQEQEQ", 0},
    {"Inside_SINGLE_QUOTE", 0}, {"Inside_AMP", 0}, {"Inside_QUOTE_OPEN", 0}, {"Inside_TRIPLE_QUOTE_OPEN", 0},
    {"Inside_VAL", 0}, {"Inside_VAR", 0}, {"Inside_FUN", 0}, {"Inside_OBJECT", 0}, {"Inside_SUPER", 0},
    {"Inside_IN", 0}, {"Inside_OUT", 0}, {"Inside_FIELD", 0}, {"Inside_FILE", 0}, {"Inside_PROPERTY", 0},
    {"Inside_GET", 0}, {"Inside_SET", 0}, {"Inside_RECEIVER", 0}, {"Inside_PARAM", 0}, {"Inside_SETPARAM", 0},
    {"Inside_DELEGATE", 0}, {"Inside_THROW", 0}, {"Inside_RETURN", 0}, {"Inside_CONTINUE", 0},
    {"Inside_BREAK", 0}, {"Inside_RETURN_AT", 0}, {"Inside_CONTINUE_AT", 0}, {"Inside_BREAK_AT", 0},
    {"Inside_IF", 0}, {"Inside_ELSE", 0}, {"Inside_WHEN", 0}, {"Inside_TRY", 0}, {"Inside_CATCH", 0},
    {"Inside_FINALLY", 0}, {"Inside_FOR", 0}, {"Inside_DO", 0}, {"Inside_WHILE", 0}, {"Inside_PUBLIC", 0},
    {"Inside_PRIVATE", 0}, {"Inside_PROTECTED", 0}, {"Inside_INTERNAL", 0}, {"Inside_ENUM", 0},
    {"Inside_SEALED", 0}, {"Inside_ANNOTATION", 0}, {"Inside_DATA", 0}, {"Inside_INNER", 0},
    {"Inside_VALUE", 0}, {"Inside_TAILREC", 0}, {"Inside_OPERATOR", 0}, {"Inside_INLINE", 0},
    {"Inside_INFIX", 0}, {"Inside_EXTERNAL", 0}, {"Inside_SUSPEND", 0}, {"Inside_OVERRIDE", 0},
    {"Inside_ABSTRACT", 0}, {"Inside_FINAL", 0}, {"Inside_OPEN", 0}, {"Inside_CONST", 0},
    {"Inside_LATEINIT", 0}, {"Inside_VARARG", 0}, {"Inside_NOINLINE", 0}, {"Inside_CROSSINLINE", 0},
    {"Inside_REIFIED", 0}, {"Inside_EXPECT", 0}, {"Inside_ACTUAL", 0}, {"Inside_BooleanLiteral", 0},
    {"Inside_IntegerLiteral", 0}, {"Inside_HexLiteral", 0}, {"Inside_BinLiteral", 0},
    {"Inside_CharacterLiteral", 0}, {"Inside_RealLiteral", 0}, {"Inside_NullLiteral", 0},
    {"Inside_LongLiteral", 0}, {"Inside_UnsignedLiteral", 0}, {"Inside_Identifier", 0},
    {"Inside_Comment", 170}, {"Inside_WS", 171}, {"Inside_NL", 172}, {"ErrorCharacter", 173},
    // The two modes of dollar-prefixed strings, whose tokens take the types
    // of the unprefixed ones.
    {"DollarLineStr_QUOTE_CLOSE", 0}, {"DollarLineStrRef", 0}, {"DollarLineStrText", 0},
    {"DollarLineStrEscapedChar", 0}, {"DollarLineStrExprStart", 0}, {"DollarMultiLineStr_TRIPLE_QUOTE_CLOSE", 0},
    {"DollarMultiLineStringQuote", 0}, {"DollarMultiLineStrRef", 0}, {"DollarMultiLineStrText", 0},
    {"DollarMultiLineStrExprStart", 0},
    // A line break ends a line string left open.
    {"LineStr_NL", 0}, {"DollarLineStr_NL", 0},
};

struct TokenName {
    int type;
    const char* symbolic;
    const char* literal;  // "" when the text varies or two rules share it
};

constexpr TokenName kTokens[] = {
    {1, "ShebangLine", ""},
    {2, "DelimitedComment", ""},
    {3, "LineComment", ""},
    {4, "WS", ""},
    {5, "NL", ""},
    {6, "RESERVED", "'...'"},
    {7, "DOT", "'.'"},
    {8, "COMMA", "','"},
    {9, "LPAREN", "'('"},
    {10, "RPAREN", "')'"},
    {11, "LSQUARE", "'['"},
    {12, "RSQUARE", "']'"},
    {13, "LCURL", "'{'"},
    {14, "RCURL", "'}'"},
    {15, "MULT", "'*'"},
    {16, "MOD", "'%'"},
    {17, "DIV", "'/'"},
    {18, "ADD", "'+'"},
    {19, "SUB", "'-'"},
    {20, "INCR", "'++'"},
    {21, "DECR", "'--'"},
    {22, "CONJ", "'&&'"},
    {23, "DISJ", "'||'"},
    {24, "EXCL_WS", ""},
    {25, "EXCL_NO_WS", "'!'"},
    {26, "COLON", "':'"},
    {27, "SEMICOLON", "';'"},
    {28, "ASSIGNMENT", "'='"},
    {29, "ADD_ASSIGNMENT", "'+='"},
    {30, "SUB_ASSIGNMENT", "'-='"},
    {31, "MULT_ASSIGNMENT", "'*='"},
    {32, "DIV_ASSIGNMENT", "'/='"},
    {33, "MOD_ASSIGNMENT", "'%='"},
    {34, "ARROW", "'->'"},
    {35, "DOUBLE_ARROW", "'=>'"},
    {36, "RANGE", "'..'"},
    {37, "RANGE_UNTIL", "'..<'"},
    {38, "COLONCOLON", "'::'"},
    {39, "DOUBLE_SEMICOLON", "';;'"},
    {40, "HASH", "'#'"},
    {41, "AT_NO_WS", "'@'"},
    {42, "AT_POST_WS", ""},
    {43, "AT_PRE_WS", ""},
    {44, "AT_BOTH_WS", ""},
    {45, "QUEST_WS", ""},
    {46, "QUEST_NO_WS", "'?'"},
    {47, "LANGLE", "'<'"},
    {48, "RANGLE", "'>'"},
    {49, "LE", "'<='"},
    {50, "GE", "'>='"},
    {51, "EXCL_EQ", "'!='"},
    {52, "EXCL_EQEQ", "'!=='"},
    {53, "AS_SAFE", "'as?'"},
    {54, "EQEQ", "'=='"},
    {55, "EQEQEQ", "'==='"},
    {56, "SINGLE_QUOTE", "'\\''"},
    {57, "AMP", "'&'"},
    {58, "RETURN_AT", ""},
    {59, "CONTINUE_AT", ""},
    {60, "BREAK_AT", ""},
    {61, "THIS_AT", ""},
    {62, "SUPER_AT", ""},
    {63, "FILE", "'file'"},
    {64, "FIELD", "'field'"},
    {65, "PROPERTY", "'property'"},
    {66, "GET", "'get'"},
    {67, "SET", "'set'"},
    {68, "RECEIVER", "'receiver'"},
    {69, "PARAM", "'param'"},
    {70, "SETPARAM", "'setparam'"},
    {71, "DELEGATE", "'delegate'"},
    {72, "PACKAGE", "'package'"},
    {73, "IMPORT", "'import'"},
    {74, "CLASS", "'class'"},
    {75, "INTERFACE", "'interface'"},
    {76, "FUN", "'fun'"},
    {77, "OBJECT", "'object'"},
    {78, "VAL", "'val'"},
    {79, "VAR", "'var'"},
    {80, "TYPE_ALIAS", "'typealias'"},
    {81, "CONSTRUCTOR", "'constructor'"},
    {82, "BY", "'by'"},
    {83, "COMPANION", "'companion'"},
    {84, "INIT", "'init'"},
    {85, "THIS", "'this'"},
    {86, "SUPER", "'super'"},
    {87, "TYPEOF", "'typeof'"},
    {88, "WHERE", "'where'"},
    {89, "IF", "'if'"},
    {90, "ELSE", "'else'"},
    {91, "WHEN", "'when'"},
    {92, "TRY", "'try'"},
    {93, "CATCH", "'catch'"},
    {94, "FINALLY", "'finally'"},
    {95, "FOR", "'for'"},
    {96, "DO", "'do'"},
    {97, "WHILE", "'while'"},
    {98, "THROW", "'throw'"},
    {99, "RETURN", "'return'"},
    {100, "CONTINUE", "'continue'"},
    {101, "BREAK", "'break'"},
    {102, "AS", "'as'"},
    {103, "IS", "'is'"},
    {104, "IN", "'in'"},
    {105, "NOT_IS", ""},
    {106, "NOT_IN", ""},
    {107, "OUT", "'out'"},
    {108, "DYNAMIC", "'dynamic'"},
    {109, "PUBLIC", "'public'"},
    {110, "PRIVATE", "'private'"},
    {111, "PROTECTED", "'protected'"},
    {112, "INTERNAL", "'internal'"},
    {113, "ENUM", "'enum'"},
    {114, "SEALED", "'sealed'"},
    {115, "ANNOTATION", "'annotation'"},
    {116, "DATA", "'data'"},
    {117, "INNER", "'inner'"},
    {118, "VALUE", "'value'"},
    {119, "TAILREC", "'tailrec'"},
    {120, "OPERATOR", "'operator'"},
    {121, "INLINE", "'inline'"},
    {122, "INFIX", "'infix'"},
    {123, "EXTERNAL", "'external'"},
    {124, "SUSPEND", "'suspend'"},
    {125, "OVERRIDE", "'override'"},
    {126, "ABSTRACT", "'abstract'"},
    {127, "FINAL", "'final'"},
    {128, "OPEN", "'open'"},
    {129, "CONST", "'const'"},
    {130, "LATEINIT", "'lateinit'"},
    {131, "VARARG", "'vararg'"},
    {132, "NOINLINE", "'noinline'"},
    {133, "CROSSINLINE", "'crossinline'"},
    {134, "REIFIED", "'reified'"},
    {135, "EXPECT", "'expect'"},
    {136, "ACTUAL", "'actual'"},
    {137, "RealLiteral", ""},
    {138, "FloatLiteral", ""},
    {139, "DoubleLiteral", ""},
    {140, "IntegerLiteral", ""},
    {141, "HexLiteral", ""},
    {142, "BinLiteral", ""},
    {143, "UnsignedLiteral", ""},
    {144, "LongLiteral", ""},
    {145, "BooleanLiteral", ""},
    {146, "NullLiteral", "'null'"},
    {147, "CharacterLiteral", ""},
    {148, "Identifier", ""},
    {149, "IdentifierOrSoftKey", ""},
    {150, "FieldIdentifier", ""},
    {151, "QUOTE_OPEN", ""},
    {152, "TRIPLE_QUOTE_OPEN", "'\"\"\"'"},
    {153, "UNICODE_CLASS_LL", ""},
    {154, "UNICODE_CLASS_LM", ""},
    {155, "UNICODE_CLASS_LO", ""},
    {156, "UNICODE_CLASS_LT", ""},
    {157, "UNICODE_CLASS_LU", ""},
    {158, "UNICODE_CLASS_ND", ""},
    {159, "UNICODE_CLASS_NL", ""},
    {160, "QUOTE_CLOSE", ""},
    {161, "LineStrRef", ""},
    {162, "LineStrText", ""},
    {163, "LineStrEscapedChar", ""},
    {164, "LineStrExprStart", ""},
    {165, "TRIPLE_QUOTE_CLOSE", ""},
    {166, "MultiLineStringQuote", ""},
    {167, "MultiLineStrRef", ""},
    {168, "MultiLineStrText", ""},
    {169, "MultiLineStrExprStart", ""},
    {170, "Inside_Comment", ""},
    {171, "Inside_WS", ""},
    {172, "Inside_NL", ""},
    {173, "ErrorCharacter", ""},
};

TEST(KotlinLexerAtn, RulesMakeTheirTokenTypes) {
    const SerializedAtn& atn = lexer_atn();
    ASSERT_EQ(atn.rule_token_type.size(), std::size(kRules));
    for (std::size_t i = 0; i < std::size(kRules); ++i) {
        SCOPED_TRACE(kRules[i].name);
        EXPECT_EQ(atn.rule_token_type[i], kRules[i].type);
    }
}

TEST(KotlinLexerNames, VocabularyRulesChannelsAndModes) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "empty.kt");
    KotlinLexer lexer(&chars);
    const antlr4::dfa::Vocabulary& vocabulary = lexer.getVocabulary();
    EXPECT_EQ(vocabulary.getMaxTokenType(), 173u);
    ASSERT_EQ(std::size(kTokens), 173u);
    for (const TokenName& t : kTokens) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(vocabulary.getSymbolicName(t.type), t.symbolic);
        EXPECT_EQ(vocabulary.getLiteralName(t.type), t.literal);
        EXPECT_EQ(vocabulary.getDisplayName(t.type), t.literal[0] != '\0' ? t.literal : t.symbolic);
    }
    for (const std::size_t unnamed : {0u, 174u}) {
        EXPECT_EQ(vocabulary.getSymbolicName(unnamed), "");
        EXPECT_EQ(vocabulary.getLiteralName(unnamed), "");
    }

    std::vector<std::string> rule_names;
    for (const Rule& r : kRules) rule_names.push_back(r.name);
    EXPECT_EQ(lexer.getRuleNames(), rule_names);
    EXPECT_EQ(lexer.getChannelNames(), (std::vector<std::string>{"DEFAULT_TOKEN_CHANNEL", "HIDDEN"}));
    EXPECT_EQ(lexer.getModeNames(),
              (std::vector<std::string>{"DEFAULT_MODE", "LineString", "MultiLineString", "Inside", "DollarLineString",
                                        "DollarMultiLineString"}));
}

// Each UNICODE_CLASS rule matches one character of its set.
TEST(KotlinLexerAtn, UnicodeClassSets) {
    struct Set {
        std::size_t rule;
        std::size_t size;
        std::size_t lowest, highest;
    };
    const Set sets[] = {
        {167, 1219, 0x0061, 0xFF5A},  // Ll
        {168, 224, 0x02B0, 0xFF9F},   // Lm
        {169, 7342, 0x00AA, 0xFFDC},  // Lo
        {170, 31, 0x01C5, 0x1FFC},    // Lt
        {171, 957, 0x0041, 0xFF3A},   // Lu
        {172, 350, 0x0030, 0xFF19},   // Nd
        {173, 65, 0x16EE, 0xA6EF},    // Nl
    };
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "empty.kt");
    KotlinLexer lexer(&chars);
    const antlr4::atn::ATN& atn = lexer.getATN();
    for (const Set& s : sets) {
        SCOPED_TRACE(lexer.getRuleNames()[s.rule]);
        // Rule start, then the one state whose set transition matches.
        const antlr4::atn::ATNState* start = atn.ruleToStartState.at(s.rule);
        ASSERT_EQ(start->transitions.size(), 1u);
        const antlr4::atn::ATNState* body = start->transitions[0]->target;
        ASSERT_EQ(body->transitions.size(), 1u);
        const antlr4::misc::IntervalSet set = body->transitions[0]->label();
        EXPECT_EQ(set.size(), s.size);
        EXPECT_EQ(static_cast<std::size_t>(set.getMinElement()), s.lowest);
        EXPECT_EQ(static_cast<std::size_t>(set.getMaxElement()), s.highest);
    }
}

}  // namespace
