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
    EXPECT_EQ(atn.words, 36032u + 9);
    EXPECT_EQ(atn.version, 3);
    EXPECT_EQ(atn.grammar_type, 1);
    EXPECT_EQ(atn.max_token_type, 174);
    EXPECT_EQ(atn.states.size(), 3914u);
    EXPECT_EQ(atn.decisions.size(), 594u);
    EXPECT_EQ(atn.rule_start.size(), 195u);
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
    ASSERT_EQ(atn.rule_start.size(), 195u);
    for (int i = 0; i < 195; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atn.rule_start[i], 2 * i);
        EXPECT_EQ(atn.states.at(2 * i).type, 2);
        EXPECT_EQ(atn.states.at(2 * i + 1).type, 7);
        EXPECT_EQ(atn.states.at(2 * i + 1).rule, i);
    }
}

// Decision and state pairs as the rule descriptions quote them.
constexpr std::pair<int, int> kDecisionStates[] = {
    {0, 391}, {1, 396}, {2, 402}, {3, 410}, {4, 416}, {5, 421}, {6, 427}, {7, 437}, {14, 483}, {15, 485},
    {16, 490}, {17, 498}, {18, 501}, {19, 508}, {20, 511}, {21, 517}, {22, 524}, {23, 528}, {24, 533}, {25, 540},
    {26, 550}, {27, 553}, {28, 560}, {29, 563}, {30, 566}, {31, 571}, {32, 578}, {33, 582}, {34, 587}, {35, 591},
    {36, 596}, {37, 603}, {38, 607}, {39, 612}, {40, 616}, {41, 621}, {42, 628}, {43, 632}, {44, 635}, {45, 641},
    {46, 644}, {47, 652}, {48, 659}, {49, 668}, {50, 675}, {51, 682}, {52, 688}, {53, 694}, {54, 698}, {55, 700},
    {56, 705}, {57, 711}, {58, 714}, {59, 719}, {60, 727}, {61, 734}, {62, 741}, {63, 745}, {64, 751}, {65, 758},
    {66, 764}, {67, 775}, {68, 779}, {69, 785}, {70, 793}, {71, 799}, {72, 806}, {73, 811}, {74, 818}, {94, 944},
    {95, 948}, {96, 955}, {97, 961}, {98, 967}, {99, 973}, {100, 977}, {101, 982}, {102, 989}, {103, 993},
    {104, 998}, {105, 1005}, {106, 1009}, {107, 1014}, {108, 1018}, {109, 1024}, {110, 1031}, {111, 1038},
    {112, 1044}, {113, 1050}, {114, 1054}, {115, 1056}, {116, 1061}, {117, 1067}, {118, 1073}, {119, 1080},
    {120, 1084}, {121, 1087}, {122, 1093}, {123, 1097}, {124, 1102}, {125, 1109}, {126, 1114}, {127, 1119},
    {128, 1126}, {129, 1133}, {130, 1140}, {131, 1144}, {132, 1149}, {133, 1153}, {134, 1158}, {135, 1162},
    {136, 1169}, {137, 1173}, {138, 1178}, {139, 1184}, {140, 1191}, {141, 1198}, {142, 1202}, {143, 1208},
    {144, 1215}, {145, 1222}, {146, 1228}, {147, 1234}, {148, 1238}, {149, 1243}, {150, 1249}, {151, 1255},
    {152, 1259}, {153, 1264}, {154, 1271}, {155, 1276}, {156, 1281}, {157, 1286}, {158, 1291}, {159, 1295},
    {160, 1300}, {161, 1307}, {162, 1312}, {163, 1314}, {164, 1319}, {165, 1323}, {166, 1328}, {167, 1335},
    {168, 1339}, {169, 1342}, {170, 1348}, {171, 1352}, {172, 1355}, {173, 1360}, {174, 1362}, {175, 1368},
    {176, 1374}, {177, 1380}, {178, 1387}, {179, 1394}, {180, 1401}, {181, 1405}, {182, 1410}, {183, 1414},
    {184, 1417}, {185, 1423}, {186, 1430}, {187, 1437}, {188, 1441}, {189, 1446}, {190, 1453}, {191, 1460},
    {192, 1464}, {193, 1469}, {194, 1474}, {195, 1480}, {196, 1487}, {197, 1494}, {198, 1500}, {199, 1506},
    {200, 1510}, {201, 1512}, {202, 1517}, {203, 1523}, {204, 1529}, {205, 1536}, {206, 1540}, {207, 1546},
    {208, 1553}, {209, 1557}, {210, 1563}, {211, 1570}, {212, 1576}, {213, 1582}, {214, 1589}, {215, 1596},
    {216, 1600}, {217, 1605}, {218, 1609}, {219, 1612}, {220, 1618}, {221, 1625}, {222, 1632}, {223, 1636},
    {224, 1641}, {225, 1645}, {226, 1651}, {227, 1660}, {228, 1664}, {229, 1669}, {230, 1676}, {231, 1680},
    {232, 1685}, {233, 1694}, {234, 1701}, {235, 1707}, {236, 1713}, {237, 1717}, {238, 1723}, {239, 1726},
    {240, 1732}, {241, 1736}, {242, 1741}, {243, 1745}, {244, 1748}, {245, 1755}, {246, 1759}, {247, 1763},
    {248, 1768}, {249, 1774}, {250, 1782}, {251, 1789}, {252, 1795}, {253, 1802}, {254, 1806}, {255, 1809},
    {256, 1813}, {257, 1818}, {258, 1824}, {259, 1828}, {260, 1834}, {261, 1841}, {262, 1844}, {263, 1850},
    {264, 1857}, {265, 1866}, {266, 1871}, {267, 1876}, {268, 1883}, {269, 1888}, {270, 1892}, {271, 1898},
    {272, 1902}, {273, 1907}, {274, 1916}, {275, 1923}, {276, 1929}, {277, 1934}, {278, 1940}, {279, 1945},
    {280, 1950}, {281, 1956}, {282, 1960}, {283, 1965}, {284, 1972}, {285, 1976}, {286, 1980}, {287, 1988},
    {288, 1991}, {289, 1994}, {290, 1998}, {291, 2000}, {292, 2007}, {293, 2014}, {294, 2019}, {295, 2025},
    {296, 2032}, {297, 2040}, {298, 2046}, {299, 2053}, {300, 2058}, {301, 2066}, {302, 2070}, {303, 2076},
    {304, 2085}, {305, 2090}, {306, 2096}, {307, 2100}, {308, 2105}, {309, 2112}, {310, 2125}, {311, 2130},
    {312, 2139}, {313, 2145}, {314, 2153}, {315, 2160}, {316, 2166}, {317, 2173}, {318, 2180}, {319, 2186},
    {320, 2194}, {321, 2201}, {322, 2209}, {323, 2216}, {324, 2223}, {325, 2231}, {326, 2240}, {327, 2245},
    {328, 2247}, {329, 2254}, {330, 2261}, {331, 2268}, {332, 2279}, {333, 2286}, {334, 2294}, {335, 2300},
    {340, 2337}, {341, 2344}, {342, 2351}, {343, 2357}, {344, 2368}, {345, 2371}, {346, 2377}, {347, 2385},
    {348, 2392}, {349, 2398}, {350, 2405}, {351, 2412}, {352, 2418}, {353, 2425}, {354, 2433}, {355, 2439},
    {356, 2446}, {357, 2453}, {358, 2459}, {359, 2465}, {360, 2469}, {361, 2474}, {362, 2483}, {363, 2489},
    {364, 2492}, {365, 2495}, {366, 2499}, {367, 2504}, {368, 2508}, {369, 2513}, {370, 2522}, {371, 2529},
    {372, 2536}, {373, 2542}, {374, 2548}, {375, 2552}, {376, 2557}, {377, 2566}, {378, 2573}, {379, 2580},
    {380, 2586}, {381, 2592}, {382, 2596}, {383, 2601}, {384, 2604}, {385, 2609}, {386, 2614}, {387, 2621},
    {388, 2628}, {389, 2631}, {390, 2634}, {391, 2639}, {392, 2658}, {395, 2680}, {396, 2687}, {397, 2694},
    {398, 2700}, {399, 2706}, {400, 2710}, {401, 2715}, {402, 2718}, {403, 2726}, {404, 2731}, {405, 2733},
    {406, 2742}, {407, 2744}, {408, 2755}, {409, 2762}, {410, 2773}, {411, 2780}, {418, 2823}, {419, 2830},
    {420, 2836}, {421, 2842}, {422, 2846}, {423, 2853}, {424, 2860}, {425, 2864}, {426, 2866}, {440, 2938},
    {449, 2988}, {450, 2995}, {451, 3000}, {452, 3004}, {453, 3007}, {469, 3093}, {470, 3099}, {471, 3105},
    {472, 3112}, {473, 3119}, {474, 3126}, {475, 3129}, {476, 3138}, {477, 3142}, {478, 3147}, {479, 3154},
    {480, 3161}, {481, 3166}, {482, 3172}, {494, 3242}, {495, 3247}, {496, 3253}, {497, 3262}, {500, 3284},
    {504, 3302}, {510, 3343}, {511, 3352}, {512, 3359}, {513, 3365}, {514, 3368}, {515, 3374}, {516, 3379},
    {517, 3402}, {518, 3408}, {519, 3415}, {520, 3422}, {521, 3427}, {528, 3464}, {536, 3525},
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
        {390, 2}, {399, 3}, {405, 4}, {406, 5}, {407, 8},                // kotlinFile
        {415, 2}, {424, 3}, {430, 4}, {431, 5}, {432, 65}, {433, 74},    // script
        {2491, 103}, {2494, 104}, {2497, 102}, {2498, 104},              // callSuffix
        {2644, 107}, {2650, 122}, {3367, 61},                            // primaryExpression, callableReference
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
