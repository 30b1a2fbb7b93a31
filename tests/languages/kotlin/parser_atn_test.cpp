// The Kotlin parser's generated data: the counts, numbers and names that the
// front-end and the tree walker rely on, read from what the tool wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonTokenStream.h"
#include "KotlinParser.h"
#include "atn/ATNState.h"
#include "atn/Transition.h"
#include "languages/antlr/bracket_depth.hpp"
#include "languages/antlr/char_stream.hpp"
#include "languages/kotlin/lexer.hpp"
#include "support/serialized_atn.hpp"

namespace {

using zarnu_kotlin::generated::kotlin_parser::KotlinParser;
using zarnu_test::kAction;
using zarnu_test::kPrecedence;
using zarnu_test::kPredicate;
using zarnu_test::kRule;
using zarnu_test::SerializedAtn;

const SerializedAtn& parser_atn() {
    static const SerializedAtn atn = zarnu_test::read_atn(ZARNU_KOTLIN_GENERATED_DIR "/KotlinParser.interp");
    return atn;
}

// A parser over no input, for its names and its deserialized ATN.
struct EmptyParser {
    zarnu_antlr::SourceCharStream chars{std::make_shared<const std::string>(), ""};
    zarnu_kotlin::KotlinLexer lexer{&chars};
    antlr4::CommonTokenStream tokens{&lexer};
    KotlinParser parser{&tokens};
};

// The version-3 words are those of the current format plus 9.
TEST(KotlinParserAtn, Counts) {
    const SerializedAtn& atn = parser_atn();
    EXPECT_EQ(atn.words, 34828u + 9);
    EXPECT_EQ(atn.version, 3);
    EXPECT_EQ(atn.grammar_type, 1);
    EXPECT_EQ(atn.max_token_type, 173);
    EXPECT_EQ(atn.states.size(), 3785u);
    EXPECT_EQ(atn.decisions.size(), 575u);
    EXPECT_EQ(atn.rule_start.size(), 191u);
    EXPECT_TRUE(atn.precedence_states.empty());
    EXPECT_TRUE(atn.non_greedy_states.empty());
    // No predicates, actions or precedence edges: nothing but the grammar
    // decides.
    EXPECT_EQ(atn.edges_of_type(kPredicate), 0u);
    EXPECT_EQ(atn.edges_of_type(kAction), 0u);
    EXPECT_EQ(atn.edges_of_type(kPrecedence), 0u);
}

TEST(KotlinParserAtn, RulesStartAtTwiceTheirIndex) {
    const SerializedAtn& atn = parser_atn();
    ASSERT_EQ(atn.rule_start.size(), 191u);
    for (int i = 0; i < 191; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atn.rule_start[i], 2 * i);
        EXPECT_EQ(atn.states.at(2 * i).type, 2);
        EXPECT_EQ(atn.states.at(2 * i + 1).type, 7);
        EXPECT_EQ(atn.states.at(2 * i + 1).rule, i);
    }
}

// Decision and state pairs as the rule descriptions quote them.
constexpr std::pair<int, int> kDecisionStates[] = {
    {0, 383}, {1, 388}, {2, 394}, {3, 402}, {4, 408}, {5, 413}, {6, 419}, {7, 429},
    {14, 475}, {15, 477}, {16, 482}, {17, 490}, {18, 493}, {19, 500}, {20, 503}, {21, 509},
    {22, 516}, {23, 520}, {24, 525}, {25, 532}, {26, 542}, {27, 545}, {28, 552}, {29, 555},
    {30, 558}, {31, 563}, {32, 570}, {33, 574}, {34, 579}, {35, 583}, {36, 588}, {37, 595},
    {38, 599}, {39, 604}, {40, 608}, {41, 613}, {42, 620}, {43, 624}, {44, 627}, {45, 633},
    {46, 636}, {47, 644}, {48, 651}, {49, 660}, {50, 667}, {51, 674}, {52, 680}, {53, 686},
    {54, 690}, {55, 692}, {56, 697}, {57, 703}, {58, 706}, {59, 711}, {60, 719}, {61, 726},
    {62, 733}, {63, 737}, {64, 743}, {65, 750}, {66, 756}, {67, 767}, {68, 771}, {69, 777},
    {70, 785}, {71, 791}, {72, 798}, {73, 803}, {74, 810}, {94, 936}, {95, 940}, {96, 947},
    {97, 953}, {98, 959}, {99, 965}, {100, 969}, {101, 974}, {102, 981}, {103, 985}, {104, 990},
    {105, 997}, {106, 1001}, {107, 1006}, {108, 1010}, {109, 1016}, {110, 1023}, {111, 1030}, {112, 1036},
    {113, 1042}, {114, 1046}, {115, 1048}, {116, 1053}, {117, 1059}, {118, 1065}, {119, 1072}, {120, 1076},
    {121, 1079}, {122, 1085}, {123, 1089}, {124, 1094}, {125, 1101}, {126, 1106}, {127, 1111}, {128, 1118},
    {129, 1125}, {130, 1132}, {131, 1136}, {132, 1141}, {133, 1145}, {134, 1150}, {135, 1154}, {136, 1161},
    {137, 1165}, {138, 1170}, {139, 1176}, {140, 1183}, {141, 1190}, {142, 1194}, {143, 1200}, {144, 1207},
    {145, 1214}, {146, 1220}, {147, 1226}, {148, 1230}, {149, 1235}, {150, 1241}, {151, 1247}, {152, 1251},
    {153, 1256}, {154, 1263}, {155, 1268}, {156, 1273}, {157, 1278}, {158, 1283}, {159, 1287}, {160, 1292},
    {161, 1299}, {162, 1304}, {163, 1306}, {164, 1311}, {165, 1315}, {166, 1320}, {167, 1324}, {168, 1329},
    {169, 1333}, {170, 1336}, {171, 1339}, {172, 1344}, {173, 1348}, {174, 1351}, {175, 1353}, {176, 1359},
    {177, 1365}, {178, 1371}, {179, 1378}, {180, 1385}, {181, 1392}, {182, 1396}, {183, 1401}, {184, 1405},
    {185, 1408}, {186, 1414}, {187, 1421}, {188, 1428}, {189, 1432}, {190, 1437}, {191, 1444}, {192, 1451},
    {193, 1455}, {194, 1460}, {195, 1465}, {196, 1471}, {197, 1478}, {198, 1485}, {199, 1491}, {200, 1497},
    {201, 1501}, {202, 1503}, {203, 1508}, {204, 1514}, {205, 1520}, {206, 1527}, {207, 1531}, {208, 1537},
    {209, 1544}, {210, 1548}, {211, 1554}, {212, 1561}, {213, 1567}, {214, 1573}, {215, 1580}, {216, 1587},
    {217, 1591}, {218, 1596}, {219, 1600}, {220, 1603}, {221, 1609}, {222, 1616}, {223, 1623}, {224, 1627},
    {225, 1632}, {226, 1636}, {227, 1642}, {228, 1651}, {229, 1655}, {230, 1660}, {231, 1667}, {232, 1671},
    {233, 1676}, {234, 1685}, {235, 1692}, {236, 1698}, {237, 1704}, {238, 1708}, {239, 1714}, {240, 1717},
    {241, 1723}, {242, 1727}, {243, 1732}, {244, 1736}, {245, 1739}, {246, 1746}, {247, 1750}, {248, 1754},
    {249, 1759}, {250, 1765}, {251, 1773}, {252, 1780}, {253, 1786}, {254, 1793}, {255, 1797}, {256, 1800},
    {257, 1804}, {258, 1809}, {259, 1815}, {260, 1819}, {261, 1825}, {262, 1832}, {263, 1835}, {264, 1841},
    {265, 1848}, {266, 1857}, {267, 1862}, {268, 1867}, {269, 1874}, {270, 1879}, {271, 1883}, {272, 1889},
    {273, 1893}, {274, 1898}, {275, 1907}, {276, 1914}, {277, 1920}, {278, 1925}, {279, 1931}, {280, 1936},
    {281, 1941}, {282, 1947}, {283, 1951}, {284, 1956}, {285, 1963}, {286, 1967}, {287, 1971}, {288, 1979},
    {289, 1982}, {290, 1985}, {291, 1989}, {292, 1991}, {293, 1998}, {294, 2005}, {295, 2010}, {296, 2016},
    {297, 2023}, {298, 2031}, {299, 2037}, {300, 2044}, {301, 2049}, {302, 2057}, {303, 2061}, {304, 2067},
    {305, 2076}, {306, 2081}, {307, 2087}, {308, 2091}, {309, 2096}, {310, 2103}, {311, 2116}, {312, 2121},
    {313, 2130}, {314, 2136}, {315, 2144}, {316, 2151}, {317, 2157}, {318, 2164}, {319, 2171}, {320, 2177},
    {321, 2185}, {322, 2192}, {323, 2200}, {324, 2207}, {325, 2214}, {326, 2222}, {327, 2231}, {328, 2236},
    {329, 2238}, {330, 2245}, {331, 2252}, {332, 2259}, {333, 2270}, {334, 2277}, {335, 2285}, {336, 2291},
    {341, 2328}, {342, 2335}, {343, 2342}, {344, 2348}, {345, 2359}, {346, 2362}, {347, 2368}, {348, 2376},
    {349, 2383}, {350, 2389}, {351, 2396}, {352, 2403}, {353, 2409}, {354, 2416}, {355, 2424}, {356, 2430},
    {357, 2437}, {358, 2444}, {359, 2450}, {360, 2456}, {361, 2460}, {362, 2465}, {363, 2474}, {364, 2480},
    {365, 2483}, {366, 2486}, {367, 2490}, {368, 2495}, {369, 2499}, {370, 2504}, {371, 2513}, {372, 2520},
    {373, 2527}, {374, 2533}, {375, 2539}, {376, 2543}, {377, 2548}, {378, 2557}, {379, 2564}, {380, 2571},
    {381, 2577}, {382, 2583}, {383, 2587}, {384, 2592}, {385, 2595}, {386, 2600}, {387, 2605}, {388, 2612},
    {389, 2619}, {390, 2622}, {391, 2625}, {392, 2630}, {393, 2649}, {396, 2671}, {397, 2678}, {398, 2685},
    {399, 2691}, {400, 2697}, {401, 2701}, {402, 2706}, {403, 2709}, {404, 2717}, {405, 2722}, {406, 2724},
    {407, 2733}, {408, 2735}, {409, 2746}, {410, 2753}, {411, 2764}, {412, 2771}, {419, 2814}, {420, 2821},
    {421, 2827}, {422, 2833}, {423, 2837}, {424, 2844}, {425, 2851}, {426, 2855}, {427, 2857}, {441, 2929},
    {450, 2979}, {451, 2986}, {452, 2991}, {453, 2995}, {454, 2998}, {465, 3059}, {466, 3065}, {467, 3071},
    {468, 3078}, {469, 3085}, {470, 3092}, {471, 3095}, {472, 3104}, {473, 3108}, {474, 3113}, {475, 3120},
    {476, 3127}, {477, 3132}, {478, 3138}, {490, 3207}, {491, 3212}, {492, 3218}, {493, 3227}, {496, 3249},
    {500, 3267}, {506, 3308}, {507, 3317}, {508, 3323}, {509, 3329}, {510, 3332}, {511, 3338}, {512, 3343},
    {513, 3366}, {514, 3372}, {515, 3379}, {516, 3386}, {517, 3391}, {524, 3427}, {532, 3488},
};

TEST(KotlinParserAtn, DecisionsLieAtTheirStates) {
    const SerializedAtn& atn = parser_atn();
    for (const auto& [decision, state] : kDecisionStates) {
        SCOPED_TRACE(decision);
        ASSERT_LT(static_cast<std::size_t>(decision), atn.decisions.size());
        EXPECT_EQ(atn.decisions[decision], state);
    }
}

// Rule calls that the trees show as invoking states.
TEST(KotlinParserAtn, RuleCallsLeaveFromTheirStates) {
    const SerializedAtn& atn = parser_atn();
    struct Call {
        int state;
        int rule;
    };
    const Call calls[] = {
        {382, 2}, {391, 3}, {397, 4}, {398, 5}, {399, 8},                // kotlinFile
        {407, 2}, {416, 3}, {422, 4}, {423, 5}, {424, 65}, {425, 74},    // script
        {2482, 103}, {2485, 104}, {2488, 102}, {2489, 104},              // callSuffix
        {2635, 107}, {2641, 122}, {3331, 61},                            // primaryExpression, callableReference
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.state);
        const bool found = std::any_of(atn.edges.begin(), atn.edges.end(), [&](const SerializedAtn::Edge& e) {
            return e.type == kRule && e.from == c.state && e.arg1 == 2 * c.rule && e.arg2 == c.rule;
        });
        EXPECT_TRUE(found);
    }
}

constexpr const char* kRuleNames[] = {
    "kotlinFile", "script", "shebangLine", "fileAnnotation", "packageHeader", "importList", "importHeader",
    "importAlias", "topLevelObject", "typeAlias", "declaration", "classDeclaration", "primaryConstructor",
    "classBody", "classParameters", "classParameter", "delegationSpecifiers", "delegationSpecifier",
    "constructorInvocation", "annotatedDelegationSpecifier", "explicitDelegation", "typeParameters",
    "typeParameter", "typeConstraints", "typeConstraint", "classMemberDeclarations", "classMemberDeclaration",
    "anonymousInitializer", "companionObject", "functionValueParameters", "functionValueParameter",
    "functionDeclaration", "functionBody", "variableDeclaration", "multiVariableDeclaration",
    "propertyDeclaration", "propertyDelegate", "getter", "setter", "parametersWithOptionalType",
    "functionValueParameterWithOptionalType", "parameterWithOptionalType", "parameter", "objectDeclaration",
    "secondaryConstructor", "constructorDelegationCall", "enumClassBody", "enumEntries", "enumEntry", "type",
    "typeReference", "nullableType", "quest", "userType", "simpleUserType", "typeProjection",
    "typeProjectionModifiers", "typeProjectionModifier", "functionType", "functionTypeParameters",
    "parenthesizedType", "receiverType", "parenthesizedUserType", "definitelyNonNullableType", "statements",
    "statement", "label", "controlStructureBody", "block", "loopStatement", "forStatement", "whileStatement",
    "doWhileStatement", "assignment", "semi", "semis", "expression", "disjunction", "conjunction", "equality",
    "comparison", "genericCallLikeComparison", "infixOperation", "elvisExpression", "elvis",
    "infixFunctionCall", "rangeExpression", "additiveExpression", "multiplicativeExpression", "asExpression",
    "prefixUnaryExpression", "unaryPrefix", "postfixUnaryExpression", "postfixUnarySuffix",
    "directlyAssignableExpression", "parenthesizedDirectlyAssignableExpression", "assignableExpression",
    "parenthesizedAssignableExpression", "assignableSuffix", "indexingSuffix", "navigationSuffix", "callSuffix",
    "annotatedLambda", "typeArguments", "valueArguments", "valueArgument", "primaryExpression",
    "parenthesizedExpression", "collectionLiteral", "literalConstant", "stringLiteral", "lineStringLiteral",
    "multiLineStringLiteral", "lineStringContent", "lineStringExpression", "multiLineStringContent",
    "multiLineStringExpression", "lambdaLiteral", "lambdaParameters", "lambdaParameter", "anonymousFunction",
    "functionLiteral", "objectLiteral", "thisExpression", "superExpression", "ifExpression", "whenSubject",
    "whenExpression", "whenEntry", "whenCondition", "rangeTest", "typeTest", "tryExpression", "catchBlock",
    "finallyBlock", "jumpExpression", "callableReference", "assignmentAndOperator", "equalityOperator",
    "comparisonOperator", "inOperator", "isOperator", "additiveOperator", "multiplicativeOperator",
    "asOperator", "prefixUnaryOperator", "postfixUnaryOperator", "excl", "memberAccessOperator", "safeNav",
    "modifiers", "parameterModifiers", "modifier", "typeModifiers", "typeModifier", "classModifier",
    "memberModifier", "visibilityModifier", "varianceModifier", "typeParameterModifiers",
    "typeParameterModifier", "functionModifier", "propertyModifier", "inheritanceModifier", "parameterModifier",
    "reificationModifier", "platformModifier", "annotation", "singleAnnotation", "multiAnnotation",
    "annotationUseSiteTarget", "unescapedAnnotation", "simpleIdentifier", "identifier", "byExpression",
    "byDisjunction", "byConjunction", "byEquality", "byComparison", "byGenericCallLikeComparison",
    "byInfixOperation", "byElvisExpression", "byInfixFunctionCall", "byRangeExpression", "byAdditiveExpression",
    "byMultiplicativeExpression", "byAsExpression", "byPrefixUnaryExpression", "byPostfixUnaryExpression",
    "byPostfixUnarySuffix", "byCallSuffix",
};

TEST(KotlinParserNames, RuleNamesInIndexOrder) {
    EmptyParser p;
    const auto& names = p.parser.getRuleNames();
    ASSERT_EQ(names.size(), std::size(kRuleNames));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], kRuleNames[i]) << i;
}

TEST(KotlinParserNames, SharesTheLexerVocabulary) {
    EmptyParser p;
    const auto& parser_vocabulary = p.parser.getVocabulary();
    const auto& lexer_vocabulary = p.lexer.getVocabulary();
    EXPECT_EQ(parser_vocabulary.getMaxTokenType(), 173u);
    for (std::size_t t = 1; t <= 173; ++t) {
        EXPECT_EQ(parser_vocabulary.getSymbolicName(t), lexer_vocabulary.getSymbolicName(t)) << t;
    }
}

// How many token types can begin a rule.
TEST(KotlinParserAtn, FirstSetSizes) {
    EmptyParser p;
    const antlr4::atn::ATN& atn = p.parser.getATN();
    const std::pair<std::size_t, std::size_t> cases[] = {
        {KotlinParser::RuleStatement, 96},
        {KotlinParser::RuleExpression, 88},
        {KotlinParser::RuleSimpleIdentifier, 48},
        {KotlinParser::RuleModifiers, 29},
    };
    for (const auto& [rule, size] : cases) {
        const auto first = atn.nextTokens(atn.ruleToStartState[rule]);
        EXPECT_EQ(first.size(), size) << p.parser.getRuleNames()[rule];
        EXPECT_FALSE(first.contains(antlr4::Token::EPSILON)) << p.parser.getRuleNames()[rule];
    }
}

// The fewest rule levels between an opening bracket and one nested in it:
// with the three bracket pairs, a parenthesised expression opens its
// expression one rule down (0 would mean no bound). A bound holds only
// while every rule closes what it opens: where some bracket's closing token
// is not counted as one, or a rule may end inside brackets, there is none.
TEST(KotlinParserAtn, RuleLevelsPerBracketLevel) {
    EmptyParser p;
    const antlr4::atn::ATN& atn = p.parser.getATN();
    const struct {
        const char* name;
        std::vector<std::size_t> open, close;
        std::size_t levels;
    } cases[] = {
        {"all three pairs", {KotlinParser::LPAREN, KotlinParser::LSQUARE, KotlinParser::LCURL},
         {KotlinParser::RPAREN, KotlinParser::RSQUARE, KotlinParser::RCURL}, 1},
        {"no closing brackets", {KotlinParser::LPAREN, KotlinParser::LSQUARE, KotlinParser::LCURL}, {}, 0},
        {"parentheses closed by square brackets", {KotlinParser::LPAREN}, {KotlinParser::RSQUARE}, 0},
        {"angle brackets, whose '<' is also an operator", {KotlinParser::LANGLE}, {KotlinParser::RANGLE}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zarnu_antlr::fewest_rules_per_bracket(atn, c.open, c.close), c.levels);
    }
}

// Where a look-ahead may pass over a bracketed stretch whole: each rule's
// opening bracket leads to the states right after its own closing bracket.
// Read as brackets, every rule closes what it opens; once the "${" of a
// string template is not taken as one, the template's rule closes a "}" it
// never opened, and no stretch that may reach a template can be passed over.
TEST(KotlinParserAtn, BracketedStretchesEndInTheirRule) {
    EmptyParser p;
    const antlr4::atn::ATN& atn = p.parser.getATN();
    const std::vector<std::size_t> open = {KotlinParser::LPAREN, KotlinParser::LSQUARE, KotlinParser::LCURL,
                                           KotlinParser::LineStrExprStart, KotlinParser::MultiLineStrExprStart};
    const std::vector<std::size_t> close = {KotlinParser::RPAREN, KotlinParser::RSQUARE, KotlinParser::RCURL};
    const auto ends = zarnu_antlr::bracket_region_ends(atn, open, close);
    ASSERT_EQ(ends.size(), atn.states.size());
    // The state of `rule` whose one transition matches `token`, or null.
    const auto opening = [&](std::size_t rule, std::size_t token) -> antlr4::atn::ATNState* {
        for (antlr4::atn::ATNState* s : atn.states) {
            if (s != nullptr && s->ruleIndex == rule && s->transitions.size() == 1 &&
                s->transitions[0]->matches(token, 1, atn.maxTokenType)) {
                return s;
            }
        }
        return nullptr;
    };
    struct Case {
        std::size_t rule, open, close;
    };
    const Case cases[] = {
        {KotlinParser::RuleLambdaLiteral, KotlinParser::LCURL, KotlinParser::RCURL},
        {KotlinParser::RuleBlock, KotlinParser::LCURL, KotlinParser::RCURL},
        {KotlinParser::RuleClassBody, KotlinParser::LCURL, KotlinParser::RCURL},
        {KotlinParser::RuleValueArguments, KotlinParser::LPAREN, KotlinParser::RPAREN},
        {KotlinParser::RuleIndexingSuffix, KotlinParser::LSQUARE, KotlinParser::RSQUARE},
        {KotlinParser::RuleLineStringExpression, KotlinParser::LineStrExprStart, KotlinParser::RCURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(p.parser.getRuleNames()[c.rule]);
        antlr4::atn::ATNState* start = opening(c.rule, c.open);
        ASSERT_NE(start, nullptr);
        // One closing bracket ends each of these rules' stretches: the end is
        // what follows it, with the rule's stop state one step on.
        ASSERT_EQ(ends[start->stateNumber].size(), 1u);
        const antlr4::atn::ATNState* end = ends[start->stateNumber][0];
        EXPECT_EQ(end->ruleIndex, c.rule);
        bool after_close = false;
        for (antlr4::atn::ATNState* s : atn.states) {
            if (s == nullptr || s->ruleIndex != c.rule) continue;
            for (const antlr4::atn::Transition* t : s->transitions) {
                if (t->target == end && t->matches(c.close, 1, atn.maxTokenType)) after_close = true;
            }
        }
        EXPECT_TRUE(after_close);
    }
    // Only states whose one transition opens a bracket have ends.
    for (const antlr4::atn::ATNState* s : atn.states) {
        if (s == nullptr || ends[s->stateNumber].empty()) continue;
        ASSERT_EQ(s->transitions.size(), 1u) << s->stateNumber;
        bool opens = false;
        for (const std::size_t t : open) opens = opens || s->transitions[0]->matches(t, 1, atn.maxTokenType);
        EXPECT_TRUE(opens) << s->stateNumber;
    }

    const auto without_templates = zarnu_antlr::bracket_region_ends(
        atn, {KotlinParser::LPAREN, KotlinParser::LSQUARE, KotlinParser::LCURL}, close);
    for (const Case& c : cases) {
        antlr4::atn::ATNState* start = opening(c.rule, c.open);
        if (c.open == KotlinParser::LineStrExprStart) continue;
        EXPECT_TRUE(without_templates[start->stateNumber].empty()) << p.parser.getRuleNames()[c.rule];
    }
}

}  // namespace
