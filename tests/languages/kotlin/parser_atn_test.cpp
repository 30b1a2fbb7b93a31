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
#include "support/test_paths.hpp"

namespace {

using zarnu_kotlin::generated::kotlin_parser::KotlinParser;
using zarnu_test::kAction;
using zarnu_test::kPrecedence;
using zarnu_test::kPredicate;
using zarnu_test::kRule;
using zarnu_test::SerializedAtn;

const SerializedAtn& parser_atn() {
    static const SerializedAtn atn = zarnu_test::read_atn(std::string(zarnu_test::env_path("ZARNU_KOTLIN_GENERATED_DIR")) + "/KotlinParser.interp");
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
    EXPECT_EQ(atn.words, 36585u + 9);
    EXPECT_EQ(atn.version, 3);
    EXPECT_EQ(atn.grammar_type, 1);
    EXPECT_EQ(atn.max_token_type, 174);
    EXPECT_EQ(atn.states.size(), 3973u);
    EXPECT_EQ(atn.decisions.size(), 603u);
    EXPECT_EQ(atn.rule_start.size(), 196u);
    EXPECT_TRUE(atn.precedence_states.empty());
    EXPECT_TRUE(atn.non_greedy_states.empty());
    // One predicate (a bare return before a name is no operand), no
    // actions or precedence edges.
    EXPECT_EQ(atn.edges_of_type(kPredicate), 1u);
    EXPECT_EQ(atn.edges_of_type(kAction), 0u);
    EXPECT_EQ(atn.edges_of_type(kPrecedence), 0u);
}

TEST(KotlinParserAtn, RulesStartAtTwiceTheirIndex) {
    const SerializedAtn& atn = parser_atn();
    ASSERT_EQ(atn.rule_start.size(), 196u);
    for (int i = 0; i < 196; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atn.rule_start[i], 2 * i);
        EXPECT_EQ(atn.states.at(2 * i).type, 2);
        EXPECT_EQ(atn.states.at(2 * i + 1).type, 7);
        EXPECT_EQ(atn.states.at(2 * i + 1).rule, i);
    }
}

// Decision and state pairs as the rule descriptions quote them.
constexpr std::pair<int, int> kDecisionStates[] = {
    {0, 393}, {1, 398}, {2, 404}, {3, 412}, {4, 418}, {5, 423}, {6, 429}, {7, 439}, {14, 485}, {15, 487}, {16, 492},
    {17, 500}, {18, 503}, {19, 510}, {20, 513}, {21, 519}, {22, 526}, {23, 530}, {24, 535}, {25, 542}, {26, 552},
    {27, 555}, {28, 562}, {29, 565}, {30, 568}, {31, 573}, {32, 580}, {33, 584}, {34, 589}, {35, 593}, {36, 598},
    {37, 605}, {38, 609}, {39, 614}, {40, 618}, {41, 623}, {42, 630}, {43, 634}, {44, 637}, {45, 643}, {46, 646},
    {47, 654}, {48, 661}, {49, 670}, {50, 677}, {51, 684}, {52, 690}, {53, 696}, {54, 700}, {55, 702}, {56, 707},
    {57, 713}, {58, 716}, {59, 721}, {60, 729}, {61, 736}, {62, 743}, {63, 747}, {64, 753}, {65, 760}, {66, 766},
    {67, 777}, {68, 781}, {69, 787}, {70, 795}, {71, 801}, {72, 808}, {73, 813}, {74, 820}, {94, 946}, {95, 950},
    {96, 957}, {97, 963}, {98, 969}, {99, 975}, {100, 979}, {101, 984}, {102, 991}, {103, 995}, {104, 1000},
    {105, 1007}, {106, 1011}, {107, 1016}, {108, 1020}, {109, 1026}, {110, 1033}, {111, 1040}, {112, 1046},
    {113, 1052}, {114, 1056}, {115, 1058}, {116, 1063}, {117, 1069}, {118, 1075}, {119, 1082}, {120, 1086},
    {121, 1089}, {122, 1095}, {123, 1099}, {124, 1104}, {125, 1111}, {126, 1116}, {127, 1121}, {128, 1128},
    {129, 1135}, {130, 1142}, {131, 1146}, {132, 1151}, {133, 1155}, {134, 1160}, {135, 1164}, {136, 1171},
    {137, 1175}, {138, 1180}, {139, 1186}, {140, 1193}, {141, 1200}, {142, 1204}, {143, 1210}, {144, 1217},
    {145, 1224}, {146, 1230}, {147, 1236}, {148, 1240}, {149, 1245}, {150, 1251}, {151, 1257}, {152, 1261},
    {153, 1266}, {154, 1273}, {155, 1278}, {156, 1283}, {157, 1288}, {158, 1293}, {159, 1297}, {160, 1302},
    {161, 1309}, {162, 1314}, {163, 1316}, {164, 1321}, {165, 1325}, {166, 1330}, {167, 1337}, {168, 1341},
    {169, 1344}, {170, 1350}, {171, 1354}, {172, 1357}, {173, 1362}, {174, 1364}, {175, 1370}, {176, 1376},
    {177, 1382}, {178, 1389}, {179, 1396}, {180, 1403}, {181, 1407}, {182, 1412}, {183, 1416}, {184, 1419},
    {185, 1425}, {186, 1432}, {187, 1439}, {188, 1443}, {189, 1448}, {190, 1455}, {191, 1462}, {192, 1466},
    {193, 1471}, {194, 1476}, {195, 1482}, {196, 1489}, {197, 1496}, {198, 1502}, {199, 1508}, {200, 1512},
    {201, 1514}, {202, 1519}, {203, 1525}, {204, 1531}, {205, 1538}, {206, 1542}, {207, 1548}, {208, 1555},
    {209, 1559}, {210, 1565}, {211, 1572}, {212, 1578}, {213, 1584}, {214, 1591}, {215, 1598}, {216, 1602},
    {217, 1607}, {218, 1611}, {219, 1614}, {220, 1620}, {221, 1627}, {222, 1634}, {223, 1638}, {224, 1643},
    {225, 1647}, {226, 1653}, {227, 1662}, {228, 1666}, {229, 1671}, {230, 1678}, {231, 1682}, {232, 1687},
    {233, 1696}, {234, 1703}, {235, 1709}, {236, 1715}, {237, 1719}, {238, 1725}, {239, 1728}, {240, 1734},
    {241, 1738}, {242, 1743}, {243, 1747}, {244, 1750}, {245, 1757}, {246, 1761}, {247, 1765}, {248, 1770},
    {249, 1776}, {250, 1784}, {251, 1791}, {252, 1797}, {253, 1804}, {254, 1808}, {255, 1811}, {256, 1815},
    {257, 1820}, {258, 1826}, {259, 1830}, {260, 1836}, {261, 1843}, {262, 1846}, {263, 1852}, {264, 1859},
    {265, 1868}, {266, 1873}, {267, 1878}, {268, 1885}, {269, 1890}, {270, 1894}, {271, 1900}, {272, 1904},
    {273, 1909}, {274, 1918}, {275, 1925}, {276, 1931}, {277, 1936}, {278, 1942}, {279, 1947}, {280, 1952},
    {281, 1958}, {282, 1962}, {283, 1967}, {284, 1974}, {285, 1978}, {286, 1982}, {287, 1990}, {288, 1993},
    {289, 1996}, {290, 2000}, {291, 2002}, {292, 2009}, {293, 2016}, {294, 2021}, {295, 2027}, {296, 2034},
    {297, 2042}, {298, 2048}, {299, 2055}, {300, 2060}, {301, 2068}, {302, 2072}, {303, 2078}, {304, 2087},
    {305, 2092}, {306, 2098}, {307, 2102}, {308, 2107}, {309, 2114}, {310, 2127}, {311, 2132}, {312, 2141},
    {313, 2147}, {314, 2155}, {315, 2162}, {316, 2168}, {317, 2175}, {318, 2182}, {319, 2188}, {320, 2196},
    {321, 2203}, {322, 2211}, {323, 2218}, {324, 2225}, {325, 2233}, {326, 2242}, {327, 2247}, {328, 2249},
    {329, 2256}, {330, 2263}, {331, 2270}, {332, 2281}, {333, 2288}, {334, 2296}, {335, 2302}, {340, 2339},
    {341, 2346}, {342, 2353}, {343, 2359}, {344, 2370}, {345, 2373}, {346, 2379}, {347, 2387}, {348, 2394},
    {349, 2400}, {350, 2407}, {351, 2414}, {352, 2420}, {353, 2427}, {354, 2435}, {355, 2441}, {356, 2448},
    {357, 2455}, {358, 2461}, {359, 2467}, {360, 2471}, {361, 2476}, {362, 2485}, {363, 2491}, {364, 2494},
    {365, 2497}, {366, 2501}, {367, 2506}, {368, 2510}, {369, 2515}, {370, 2524}, {371, 2531}, {372, 2538},
    {373, 2544}, {374, 2550}, {375, 2554}, {376, 2559}, {377, 2568}, {378, 2575}, {379, 2582}, {380, 2588},
    {381, 2594}, {382, 2598}, {383, 2603}, {384, 2606}, {385, 2611}, {386, 2616}, {387, 2623}, {388, 2630},
    {389, 2633}, {390, 2636}, {391, 2641}, {392, 2660}, {395, 2682}, {396, 2689}, {397, 2696}, {398, 2702},
    {399, 2708}, {400, 2712}, {401, 2717}, {402, 2720}, {403, 2728}, {404, 2733}, {405, 2735}, {406, 2744},
    {407, 2746}, {408, 2757}, {409, 2764}, {410, 2775}, {411, 2782}, {418, 2825}, {419, 2832}, {420, 2838},
    {421, 2844}, {422, 2848}, {423, 2855}, {424, 2862}, {425, 2866}, {426, 2868}, {440, 2940}, {449, 2990},
    {450, 2997}, {451, 3002}, {452, 3006}, {453, 3009}, {469, 3095}, {470, 3101}, {471, 3107}, {472, 3114},
    {473, 3121}, {474, 3128}, {475, 3131}, {476, 3140}, {477, 3144}, {478, 3149}, {479, 3156}, {480, 3163},
    {481, 3168}, {482, 3174}, {494, 3244}, {495, 3249}, {496, 3255}, {497, 3264}, {500, 3286}, {504, 3304},
    {510, 3345}, {511, 3354}, {512, 3361}, {513, 3367}, {514, 3370}, {515, 3376}, {516, 3381}, {517, 3404},
    {518, 3410}, {519, 3417}, {520, 3424}, {521, 3429}, {528, 3466}, {536, 3528},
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
        {392, 2}, {401, 3}, {407, 4}, {408, 5}, {409, 8},                // kotlinFile
        {417, 2}, {426, 3}, {432, 4}, {433, 5}, {434, 65}, {435, 74},    // script
        {2493, 103}, {2496, 104}, {2499, 102}, {2500, 104},              // callSuffix
        {2646, 107}, {2652, 122}, {3369, 61},                            // primaryExpression, callableReference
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
    "byPostfixUnarySuffix", "byCallSuffix", "contextModifier", "contextParameter", "guardedWhenEntry", "whenGuard",
    "contextTypeModifier",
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
    EXPECT_EQ(lexer_vocabulary.getMaxTokenType(), 173u);
    for (std::size_t t = 1; t <= 173; ++t) {
        EXPECT_EQ(parser_vocabulary.getSymbolicName(t), lexer_vocabulary.getSymbolicName(t)) << t;
    }
    // The one token of the parser's own, which the front-end gives a name.
    EXPECT_EQ(parser_vocabulary.getMaxTokenType(), 174u);
    EXPECT_EQ(parser_vocabulary.getSymbolicName(KotlinParser::CONTEXT), "CONTEXT");
    EXPECT_EQ(KotlinParser::CONTEXT, 174u);
}

// How many token types can begin a rule.
TEST(KotlinParserAtn, FirstSetSizes) {
    EmptyParser p;
    const antlr4::atn::ATN& atn = p.parser.getATN();
    const std::pair<std::size_t, std::size_t> cases[] = {
        {KotlinParser::RuleStatement, 97},
        {KotlinParser::RuleExpression, 89},
        {KotlinParser::RuleSimpleIdentifier, 49},
        {KotlinParser::RuleModifiers, 30},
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
