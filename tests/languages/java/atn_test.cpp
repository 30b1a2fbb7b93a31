// The grammar's metadata and ATNs: the counts, numbers and names that the
// tree walker and the rule numbering rely on, read from what the tool wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonTokenStream.h"
#include "JavaLexer.h"
#include "JavaParser.h"
#include "languages/antlr/char_stream.hpp"
#include "support/serialized_atn.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_java::generated::java_lexer::JavaLexer;
using zarnu_java::generated::java_parser::JavaParser;
using zarnu_test::read_atn;
using zarnu_test::SerializedAtn;
using zarnu_test::kRule;
using zarnu_test::kPredicate;
using zarnu_test::kAction;
using zarnu_test::kPrecedence;

const SerializedAtn& lexer_atn() {
    static const SerializedAtn atn = read_atn(std::string(zarnu_test::env_path("ZARNU_JAVA_GENERATED_DIR")) + "/JavaLexer.interp");
    return atn;
}

const SerializedAtn& parser_atn() {
    static const SerializedAtn atn = read_atn(std::string(zarnu_test::env_path("ZARNU_JAVA_GENERATED_DIR")) + "/JavaParser.interp");
    return atn;
}

// The version-3 words are those of the current format plus 9.
TEST(JavaAtn, Counts) {
    struct Facts {
        const SerializedAtn& atn;
        std::size_t words, states, edges, decisions, sets;
        int grammar_type;
        std::size_t non_greedy_states, precedence_states, modes;
    };
    const Facts facts[] = {
        {lexer_atn(), 9941 + 9, 1134, 1180, 53, 28, 0, 2, 0, 1},
        {parser_atn(), 16877 + 9, 1851, 2058, 232, 15, 1, 0, 1, 0},
    };
    for (const Facts& f : facts) {
        SCOPED_TRACE(f.grammar_type);
        EXPECT_EQ(f.atn.words, f.words);
        EXPECT_EQ(f.atn.version, 3);
        EXPECT_EQ(f.atn.grammar_type, f.grammar_type);
        EXPECT_EQ(f.atn.max_token_type, 129);
        EXPECT_EQ(f.atn.states.size(), f.states);
        EXPECT_EQ(f.atn.edges.size(), f.edges);
        EXPECT_EQ(f.atn.decisions.size(), f.decisions);
        EXPECT_EQ(f.atn.sets, f.sets);
        EXPECT_EQ(f.atn.non_greedy_states.size(), f.non_greedy_states);
        EXPECT_EQ(f.atn.precedence_states.size(), f.precedence_states);
        EXPECT_EQ(f.atn.mode_start.size(), f.modes);
    }
    EXPECT_EQ(lexer_atn().mode_start, std::vector<int>{0});
}

TEST(JavaAtn, LexerRulesTokensAndActions) {
    const SerializedAtn& atn = lexer_atn();
    ASSERT_EQ(atn.rule_start.size(), 136u);
    for (int i = 0; i < 136; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atn.rule_start[i], 2 * i + 1);
        EXPECT_EQ(atn.rule_token_type[i], i < 129 ? i + 1 : 0);  // fragments make no token
    }
    // One action, put on channel 1, reached from WS, COMMENT and LINE_COMMENT.
    ASSERT_EQ(atn.actions.size(), 1u);
    EXPECT_EQ(atn.actions[0].type, 0);
    EXPECT_EQ(atn.actions[0].data1, 1);
    std::vector<int> action_rules;
    for (const auto& e : atn.edges) {
        if (e.type == kAction) action_rules.push_back(e.arg1);
    }
    EXPECT_EQ(action_rules, (std::vector<int>{125, 126, 127}));
    // The two non-greedy loops: TEXT_BLOCK (rule 76) and COMMENT (rule 126).
    std::vector<int> non_greedy_rules;
    for (const int s : atn.non_greedy_states) non_greedy_rules.push_back(atn.states.at(s).rule);
    EXPECT_EQ(non_greedy_rules, (std::vector<int>{76, 126}));
}

TEST(JavaAtn, ParserRulesStartAtTwiceTheirIndex) {
    const SerializedAtn& atn = parser_atn();
    ASSERT_EQ(atn.rule_start.size(), 129u);
    for (int i = 0; i < 129; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atn.rule_start[i], 2 * i);
        EXPECT_EQ(atn.states.at(2 * i).type, 2);
        EXPECT_EQ(atn.states.at(2 * i + 1).type, 7);
        EXPECT_EQ(atn.states.at(2 * i + 1).rule, i);
    }
    // expression (rule 99) is the one precedence rule.
    EXPECT_EQ(atn.precedence_states, std::vector<int>{198});
}

TEST(JavaAtn, ParserPredicatesAndActions) {
    const SerializedAtn& atn = parser_atn();
    std::vector<std::pair<int, int>> predicates;  // rule, predicate index
    std::vector<int> precedence_levels;
    for (const auto& e : atn.edges) {
        if (e.type == kPredicate) predicates.emplace_back(e.arg1, e.arg2);
        if (e.type == kPrecedence) {
            EXPECT_EQ(atn.states.at(e.from).rule, 99);
            precedence_levels.push_back(e.arg1);
        }
        if (e.type == kAction) {
            EXPECT_EQ(e.arg1, 99);
            EXPECT_EQ(e.arg2, 0xFFFF);  // no action: -1
        }
    }
    EXPECT_EQ(predicates, (std::vector<std::pair<int, int>>{{59, 0}, {76, 1}, {102, 19}}));
    std::sort(precedence_levels.begin(), precedence_levels.end());
    EXPECT_EQ(precedence_levels,
              (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 22, 24, 25}));
    EXPECT_EQ(atn.edges_of_type(kAction), 1u);
}

// Decision d lies at state kDecisionStates[d], as the grammar's rule
// descriptions quote them.
constexpr int kDecisionStates[] = {
    259, 263, 265, 270, 272, 279, 284, 292, 301, 306, 313, 321,
    328, 340, 344, 349, 353, 357, 361, 371, 379, 387, 391, 398,
    405, 409, 412, 415, 424, 430, 435, 438, 444, 450, 454, 458,
    466, 475, 482, 488, 492, 504, 513, 518, 524, 528, 540, 547,
    560, 565, 575, 583, 593, 602, 613, 618, 627, 637, 642, 651,
    657, 664, 669, 677, 681, 683, 692, 695, 699, 705, 710, 714,
    722, 729, 735, 737, 744, 750, 756, 759, 769, 779, 785, 792,
    796, 805, 811, 822, 832, 843, 853, 861, 864, 874, 884, 887,
    890, 893, 898, 906, 909, 912, 925, 933, 938, 946, 950, 954,
    958, 962, 964, 968, 974, 984, 988, 996, 1005, 1019, 1022, 1034,
    1037, 1053, 1058, 1065, 1070, 1076, 1085, 1093, 1100, 1104, 1111, 1113,
    1122, 1132, 1137, 1148, 1157, 1164, 1171, 1182, 1209, 1212, 1215, 1223,
    1227, 1237, 1243, 1256, 1265, 1270, 1283, 1289, 1296, 1309, 1318, 1327,
    1333, 1341, 1347, 1354, 1359, 1367, 1370, 1374, 1378, 1382, 1384, 1388,
    1393, 1398, 1409, 1415, 1425, 1429, 1434, 1445, 1453, 1462, 1478, 1523,
    1529, 1534, 1543, 1545, 1547, 1553, 1560, 1568, 1572, 1579, 1586, 1593,
    1602, 1611, 1618, 1621, 1625, 1643, 1645, 1655, 1665, 1672, 1676, 1678,
    1685, 1696, 1699, 1704, 1712, 1716, 1721, 1725, 1729, 1733, 1741, 1750,
    1756, 1759, 1763, 1771, 1776, 1787, 1793, 1798, 1803, 1810, 1821, 1829,
    1833, 1835, 1842, 1846,
};

TEST(JavaAtn, DecisionsLieAtTheirStates) {
    const SerializedAtn& atn = parser_atn();
    ASSERT_EQ(atn.decisions.size(), std::size(kDecisionStates));
    for (std::size_t d = 0; d < atn.decisions.size(); ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(atn.decisions[d], kDecisionStates[d]);
    }
}

// Rule calls the tree walker sees as invoking states.
TEST(JavaAtn, RuleCallsLeaveFromTheirStates) {
    const SerializedAtn& atn = parser_atn();
    struct Call {
        int state;
        int rule;
    };
    const Call calls[] = {
        {258, 2},    // compilationUnit -> packageDeclaration
        {268, 4},    // compilationUnit -> typeDeclaration
        {287, 71},   // modularCompulationUnit -> moduleDeclaration
        {852, 58},   // annotation -> annotationFieldValues
        {993, 72},   // moduleDeclaration -> moduleDirective
        {1002, 73},  // moduleDirective -> requiresModifier
        {1461, 103}, // expression -> lambdaExpression
        {1617, 50},  // lambdaParameters -> lambdaLVTIList
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.state);
        const bool found = std::any_of(atn.edges.begin(), atn.edges.end(), [&](const SerializedAtn::Edge& e) {
            // A rule edge leads to the follow state; its arguments name the
            // callee's start state and rule index.
            return e.type == kRule && e.from == c.state && e.arg1 == 2 * c.rule && e.arg2 == c.rule;
        });
        EXPECT_TRUE(found);
    }
}

struct TokenName {
    int type;
    const char* symbolic;
    const char* literal;  // "" when the text varies
};

constexpr TokenName kTokens[] = {
    {1, "ABSTRACT", "'abstract'"},
    {2, "ASSERT", "'assert'"},
    {3, "BOOLEAN", "'boolean'"},
    {4, "BREAK", "'break'"},
    {5, "BYTE", "'byte'"},
    {6, "CASE", "'case'"},
    {7, "CATCH", "'catch'"},
    {8, "CHAR", "'char'"},
    {9, "CLASS", "'class'"},
    {10, "CONST", "'const'"},
    {11, "CONTINUE", "'continue'"},
    {12, "DEFAULT", "'default'"},
    {13, "DO", "'do'"},
    {14, "DOUBLE", "'double'"},
    {15, "ELSE", "'else'"},
    {16, "ENUM", "'enum'"},
    {17, "EXPORTS", "'exports'"},
    {18, "EXTENDS", "'extends'"},
    {19, "FINAL", "'final'"},
    {20, "FINALLY", "'finally'"},
    {21, "FLOAT", "'float'"},
    {22, "FOR", "'for'"},
    {23, "GOTO", "'goto'"},
    {24, "IF", "'if'"},
    {25, "IMPLEMENTS", "'implements'"},
    {26, "IMPORT", "'import'"},
    {27, "INSTANCEOF", "'instanceof'"},
    {28, "INT", "'int'"},
    {29, "INTERFACE", "'interface'"},
    {30, "LONG", "'long'"},
    {31, "MODULE", "'module'"},
    {32, "NATIVE", "'native'"},
    {33, "NEW", "'new'"},
    {34, "NON_SEALED", "'non-sealed'"},
    {35, "OPEN", "'open'"},
    {36, "OPENS", "'opens'"},
    {37, "PACKAGE", "'package'"},
    {38, "PERMITS", "'permits'"},
    {39, "PRIVATE", "'private'"},
    {40, "PROTECTED", "'protected'"},
    {41, "PROVIDES", "'provides'"},
    {42, "PUBLIC", "'public'"},
    {43, "RECORD", "'record'"},
    {44, "REQUIRES", "'requires'"},
    {45, "RETURN", "'return'"},
    {46, "SEALED", "'sealed'"},
    {47, "SHORT", "'short'"},
    {48, "STATIC", "'static'"},
    {49, "STRICTFP", "'strictfp'"},
    {50, "SUPER", "'super'"},
    {51, "SWITCH", "'switch'"},
    {52, "SYNCHRONIZED", "'synchronized'"},
    {53, "THIS", "'this'"},
    {54, "THROW", "'throw'"},
    {55, "THROWS", "'throws'"},
    {56, "TO", "'to'"},
    {57, "TRANSIENT", "'transient'"},
    {58, "TRANSITIVE", "'transitive'"},
    {59, "TRY", "'try'"},
    {60, "USES", "'uses'"},
    {61, "VAR", "'var'"},
    {62, "VOID", "'void'"},
    {63, "VOLATILE", "'volatile'"},
    {64, "WHEN", "'when'"},
    {65, "WHILE", "'while'"},
    {66, "WITH", "'with'"},
    {67, "YIELD", "'yield'"},
    {68, "DECIMAL_LITERAL", ""},
    {69, "HEX_LITERAL", ""},
    {70, "OCT_LITERAL", ""},
    {71, "BINARY_LITERAL", ""},
    {72, "FLOAT_LITERAL", ""},
    {73, "HEX_FLOAT_LITERAL", ""},
    {74, "BOOL_LITERAL", ""},
    {75, "CHAR_LITERAL", ""},
    {76, "STRING_LITERAL", ""},
    {77, "TEXT_BLOCK", ""},
    {78, "NULL_LITERAL", "'null'"},
    {79, "LPAREN", "'('"},
    {80, "RPAREN", "')'"},
    {81, "LBRACE", "'{'"},
    {82, "RBRACE", "'}'"},
    {83, "LBRACK", "'['"},
    {84, "RBRACK", "']'"},
    {85, "SEMI", "';'"},
    {86, "COMMA", "','"},
    {87, "DOT", "'.'"},
    {88, "ASSIGN", "'='"},
    {89, "GT", "'>'"},
    {90, "LT", "'<'"},
    {91, "BANG", "'!'"},
    {92, "TILDE", "'~'"},
    {93, "QUESTION", "'?'"},
    {94, "COLON", "':'"},
    {95, "EQUAL", "'=='"},
    {96, "LE", "'<='"},
    {97, "GE", "'>='"},
    {98, "NOTEQUAL", "'!='"},
    {99, "AND", "'&&'"},
    {100, "OR", "'||'"},
    {101, "INC", "'++'"},
    {102, "DEC", "'--'"},
    {103, "ADD", "'+'"},
    {104, "SUB", "'-'"},
    {105, "MUL", "'*'"},
    {106, "DIV", "'/'"},
    {107, "BITAND", "'&'"},
    {108, "BITOR", "'|'"},
    {109, "CARET", "'^'"},
    {110, "MOD", "'%'"},
    {111, "ADD_ASSIGN", "'+='"},
    {112, "SUB_ASSIGN", "'-='"},
    {113, "MUL_ASSIGN", "'*='"},
    {114, "DIV_ASSIGN", "'/='"},
    {115, "AND_ASSIGN", "'&='"},
    {116, "OR_ASSIGN", "'|='"},
    {117, "XOR_ASSIGN", "'^='"},
    {118, "MOD_ASSIGN", "'%='"},
    {119, "LSHIFT_ASSIGN", "'<<='"},
    {120, "RSHIFT_ASSIGN", "'>>='"},
    {121, "URSHIFT_ASSIGN", "'>>>='"},
    {122, "ARROW", "'->'"},
    {123, "COLONCOLON", "'::'"},
    {124, "AT", "'@'"},
    {125, "ELLIPSIS", "'...'"},
    {126, "WS", ""},
    {127, "COMMENT", ""},
    {128, "LINE_COMMENT", ""},
    {129, "IDENTIFIER", ""},
};

constexpr const char* kParserRules[] = {
    "compilationUnit", "modularCompulationUnit", "packageDeclaration", "importDeclaration", "typeDeclaration",
    "modifier", "classOrInterfaceModifier", "variableModifier", "classDeclaration", "typeParameters",
    "typeParameter", "typeBound", "enumDeclaration", "enumConstants", "enumConstant", "enumBodyDeclarations",
    "interfaceDeclaration", "classBody", "interfaceBody", "classBodyDeclaration", "memberDeclaration",
    "methodDeclaration", "methodBody", "typeTypeOrVoid", "genericMethodDeclaration",
    "genericConstructorDeclaration", "constructorDeclaration", "compactConstructorDeclaration",
    "fieldDeclaration", "interfaceBodyDeclaration", "interfaceMemberDeclaration", "constDeclaration",
    "constantDeclarator", "interfaceMethodDeclaration", "interfaceMethodModifier",
    "genericInterfaceMethodDeclaration", "interfaceCommonBodyDeclaration", "variableDeclarators",
    "variableDeclarator", "variableDeclaratorId", "variableInitializer", "arrayInitializer", "classType",
    "packageName", "typeArgument", "qualifiedNameList", "formalParameters", "receiverParameter",
    "formalParameterList", "formalParameter", "lambdaLVTIList", "lambdaLVTIParameter", "qualifiedName",
    "literal", "integerLiteral", "floatLiteral", "altAnnotationQualifiedName", "annotation",
    "annotationFieldValues", "annotationFieldValue", "annotationValue", "elementValue",
    "elementValueArrayInitializer", "annotationTypeDeclaration", "annotationTypeBody",
    "annotationTypeElementDeclaration", "annotationTypeElementRest", "annotationMethodOrConstantRest",
    "annotationMethodRest", "annotationConstantRest", "defaultValue", "moduleDeclaration", "moduleDirective",
    "requiresModifier", "recordDeclaration", "recordHeader", "recordComponentList", "recordComponent",
    "recordBody", "block", "blockStatement", "localVariableDeclaration", "identifier", "typeIdentifier",
    "localTypeDeclaration", "statement", "catchClause", "catchType", "finallyBlock", "tryResources",
    "resources", "resource", "switchBlockStatementGroup", "switchLabel", "forControl", "forInit",
    "enhancedForControl", "expressionList", "methodCall", "expression", "pattern", "componentPatternList",
    "componentPattern", "lambdaExpression", "lambdaParameters", "lambdaBody", "primary", "switchExpression",
    "switchLabeledRule", "guard", "casePattern", "switchRuleOutcome", "classOrInterfaceType", "creator",
    "createdName", "innerCreator", "arrayCreatorRest", "classCreatorRest", "explicitGenericInvocation",
    "typeArgumentsOrDiamond", "nonWildcardTypeArgumentsOrDiamond", "nonWildcardTypeArguments", "typeList",
    "typeType", "primitiveType", "typeArguments", "superSuffix", "explicitGenericInvocationSuffix",
    "arguments",
};

TEST(JavaGrammarNames, LexerAndParserShareOneVocabulary) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "empty.java");
    JavaLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    JavaParser parser(&tokens);
    for (const antlr4::dfa::Vocabulary* vocabulary : {&lexer.getVocabulary(), &parser.getVocabulary()}) {
        EXPECT_EQ(vocabulary->getMaxTokenType(), 129u);
        for (const TokenName& t : kTokens) {
            SCOPED_TRACE(t.type);
            EXPECT_EQ(vocabulary->getSymbolicName(t.type), t.symbolic);
            EXPECT_EQ(vocabulary->getLiteralName(t.type), t.literal);
        }
        for (const std::size_t unnamed : {0u, 130u}) {
            EXPECT_EQ(vocabulary->getSymbolicName(unnamed), "");
            EXPECT_EQ(vocabulary->getLiteralName(unnamed), "");
        }
    }
}

TEST(JavaGrammarNames, RuleChannelAndModeNames) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "empty.java");
    JavaLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    JavaParser parser(&tokens);

    std::vector<std::string> lexer_rules;
    for (const TokenName& t : kTokens) lexer_rules.push_back(t.symbolic);
    for (const char* fragment :
         {"ExponentPart", "EscapeSequence", "HexDigits", "HexDigit", "Digits", "LetterOrDigit", "Letter"}) {
        lexer_rules.push_back(fragment);
    }
    EXPECT_EQ(lexer.getRuleNames(), lexer_rules);
    EXPECT_EQ(lexer.getChannelNames(), (std::vector<std::string>{"DEFAULT_TOKEN_CHANNEL", "HIDDEN"}));
    EXPECT_EQ(lexer.getModeNames(), std::vector<std::string>{"DEFAULT_MODE"});
    EXPECT_EQ(parser.getRuleNames(), std::vector<std::string>(std::begin(kParserRules), std::end(kParserRules)));
}

}  // namespace
