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
    EXPECT_EQ(atn.words, 35083u + 9);
    EXPECT_EQ(atn.version, 3);
    EXPECT_EQ(atn.grammar_type, 1);
    EXPECT_EQ(atn.max_token_type, 173);
    EXPECT_EQ(atn.states.size(), 3811u);
    EXPECT_EQ(atn.decisions.size(), 579u);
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
    {0, 383}, {1, 388}, {2, 394}, {3, 402}, {4, 408}, {5, 413}, {6, 419}, {7, 429}, {14, 475}, {15, 477},
    {16, 482}, {17, 490}, {18, 493}, {19, 500}, {20, 503}, {21, 509}, {22, 516}, {23, 520}, {24, 525}, {25, 532},
    {26, 542}, {27, 545}, {28, 552}, {29, 555}, {30, 558}, {31, 563}, {32, 570}, {33, 574}, {34, 579}, {35, 583},
    {36, 588}, {37, 595}, {38, 599}, {39, 604}, {40, 608}, {41, 613}, {42, 620}, {43, 624}, {44, 627}, {45, 633},
    {46, 636}, {47, 644}, {48, 651}, {49, 660}, {50, 667}, {51, 674}, {52, 680}, {53, 686}, {54, 690}, {55, 692},
    {56, 697}, {57, 703}, {58, 706}, {59, 711}, {60, 719}, {61, 726}, {62, 733}, {63, 737}, {64, 743}, {65, 750},
    {66, 756}, {67, 767}, {68, 771}, {69, 777}, {70, 785}, {71, 791}, {72, 798}, {73, 803}, {74, 810}, {94, 936},
    {95, 940}, {96, 947}, {97, 953}, {98, 959}, {99, 965}, {100, 969}, {101, 974}, {102, 981}, {103, 985},
    {104, 990}, {105, 997}, {106, 1001}, {107, 1006}, {108, 1010}, {109, 1016}, {110, 1023}, {111, 1030},
    {112, 1036}, {113, 1042}, {114, 1046}, {115, 1048}, {116, 1053}, {117, 1059}, {118, 1065}, {119, 1072},
    {120, 1076}, {121, 1079}, {122, 1085}, {123, 1089}, {124, 1094}, {125, 1101}, {126, 1106}, {127, 1111},
    {128, 1118}, {129, 1125}, {130, 1132}, {131, 1136}, {132, 1141}, {133, 1145}, {134, 1150}, {135, 1154},
    {136, 1161}, {137, 1165}, {138, 1170}, {139, 1176}, {140, 1183}, {141, 1190}, {142, 1194}, {143, 1200},
    {144, 1207}, {145, 1214}, {146, 1220}, {147, 1226}, {148, 1230}, {149, 1235}, {150, 1241}, {151, 1247},
    {152, 1251}, {153, 1256}, {154, 1263}, {155, 1268}, {156, 1273}, {157, 1278}, {158, 1283}, {159, 1287},
    {160, 1292}, {161, 1299}, {162, 1304}, {163, 1306}, {164, 1311}, {165, 1315}, {166, 1320}, {167, 1327},
    {168, 1331}, {169, 1334}, {170, 1340}, {171, 1344}, {172, 1347}, {173, 1352}, {174, 1354}, {175, 1360},
    {176, 1366}, {177, 1372}, {178, 1379}, {179, 1386}, {180, 1393}, {181, 1397}, {182, 1402}, {183, 1406},
    {184, 1409}, {185, 1415}, {186, 1422}, {187, 1429}, {188, 1433}, {189, 1438}, {190, 1445}, {191, 1452},
    {192, 1456}, {193, 1461}, {194, 1466}, {195, 1472}, {196, 1479}, {197, 1486}, {198, 1492}, {199, 1498},
    {200, 1502}, {201, 1504}, {202, 1509}, {203, 1515}, {204, 1521}, {205, 1528}, {206, 1532}, {207, 1538},
    {208, 1545}, {209, 1549}, {210, 1555}, {211, 1562}, {212, 1568}, {213, 1574}, {214, 1581}, {215, 1588},
    {216, 1592}, {217, 1597}, {218, 1601}, {219, 1604}, {220, 1610}, {221, 1617}, {222, 1624}, {223, 1628},
    {224, 1633}, {225, 1637}, {226, 1643}, {227, 1652}, {228, 1656}, {229, 1661}, {230, 1668}, {231, 1672},
    {232, 1677}, {233, 1686}, {234, 1693}, {235, 1699}, {236, 1705}, {237, 1709}, {238, 1715}, {239, 1718},
    {240, 1724}, {241, 1728}, {242, 1733}, {243, 1737}, {244, 1740}, {245, 1747}, {246, 1751}, {247, 1755},
    {248, 1760}, {249, 1766}, {250, 1774}, {251, 1781}, {252, 1787}, {253, 1794}, {254, 1798}, {255, 1801},
    {256, 1805}, {257, 1810}, {258, 1816}, {259, 1820}, {260, 1826}, {261, 1833}, {262, 1836}, {263, 1842},
    {264, 1849}, {265, 1858}, {266, 1863}, {267, 1868}, {268, 1875}, {269, 1880}, {270, 1884}, {271, 1890},
    {272, 1894}, {273, 1899}, {274, 1908}, {275, 1915}, {276, 1921}, {277, 1926}, {278, 1932}, {279, 1937},
    {280, 1942}, {281, 1948}, {282, 1952}, {283, 1957}, {284, 1964}, {285, 1968}, {286, 1972}, {287, 1980},
    {288, 1983}, {289, 1986}, {290, 1990}, {291, 1992}, {292, 1999}, {293, 2006}, {294, 2011}, {295, 2017},
    {296, 2024}, {297, 2032}, {298, 2038}, {299, 2045}, {300, 2050}, {301, 2058}, {302, 2062}, {303, 2068},
    {304, 2077}, {305, 2082}, {306, 2088}, {307, 2092}, {308, 2097}, {309, 2104}, {310, 2117}, {311, 2122},
    {312, 2131}, {313, 2137}, {314, 2145}, {315, 2152}, {316, 2158}, {317, 2165}, {318, 2172}, {319, 2178},
    {320, 2186}, {321, 2193}, {322, 2201}, {323, 2208}, {324, 2215}, {325, 2223}, {326, 2232}, {327, 2237},
    {328, 2239}, {329, 2246}, {330, 2253}, {331, 2260}, {332, 2271}, {333, 2278}, {334, 2286}, {335, 2292},
    {340, 2329}, {341, 2336}, {342, 2343}, {343, 2349}, {344, 2360}, {345, 2363}, {346, 2369}, {347, 2377},
    {348, 2384}, {349, 2390}, {350, 2397}, {351, 2404}, {352, 2410}, {353, 2417}, {354, 2425}, {355, 2431},
    {356, 2438}, {357, 2445}, {358, 2451}, {359, 2457}, {360, 2461}, {361, 2466}, {362, 2475}, {363, 2481},
    {364, 2484}, {365, 2487}, {366, 2491}, {367, 2496}, {368, 2500}, {369, 2505}, {370, 2514}, {371, 2521},
    {372, 2528}, {373, 2534}, {374, 2540}, {375, 2544}, {376, 2549}, {377, 2558}, {378, 2565}, {379, 2572},
    {380, 2578}, {381, 2584}, {382, 2588}, {383, 2593}, {384, 2596}, {385, 2601}, {386, 2606}, {387, 2613},
    {388, 2620}, {389, 2623}, {390, 2626}, {391, 2631}, {392, 2650}, {395, 2672}, {396, 2679}, {397, 2686},
    {398, 2692}, {399, 2698}, {400, 2702}, {401, 2707}, {402, 2710}, {403, 2718}, {404, 2723}, {405, 2725},
    {406, 2734}, {407, 2736}, {408, 2747}, {409, 2754}, {410, 2765}, {411, 2772}, {418, 2815}, {419, 2822},
    {420, 2828}, {421, 2834}, {422, 2838}, {423, 2845}, {424, 2852}, {425, 2856}, {426, 2858}, {440, 2930},
    {449, 2980}, {450, 2987}, {451, 2992}, {452, 2996}, {453, 2999}, {469, 3085}, {470, 3091}, {471, 3097},
    {472, 3104}, {473, 3111}, {474, 3118}, {475, 3121}, {476, 3130}, {477, 3134}, {478, 3139}, {479, 3146},
    {480, 3153}, {481, 3158}, {482, 3164}, {494, 3233}, {495, 3238}, {496, 3244}, {497, 3253}, {500, 3275},
    {504, 3293}, {510, 3334}, {511, 3343}, {512, 3349}, {513, 3355}, {514, 3358}, {515, 3364}, {516, 3369},
    {517, 3392}, {518, 3398}, {519, 3405}, {520, 3412}, {521, 3417}, {528, 3453}, {536, 3514},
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
        {2483, 103}, {2486, 104}, {2489, 102}, {2490, 104},              // callSuffix
        {2636, 107}, {2642, 122}, {3357, 61},                            // primaryExpression, callableReference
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
