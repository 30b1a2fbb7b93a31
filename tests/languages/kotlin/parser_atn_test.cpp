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
    EXPECT_EQ(atn.words, 32482u + 9);
    EXPECT_EQ(atn.version, 3);
    EXPECT_EQ(atn.grammar_type, 1);
    EXPECT_EQ(atn.max_token_type, 173);
    EXPECT_EQ(atn.states.size(), 3520u);
    EXPECT_EQ(atn.decisions.size(), 542u);
    EXPECT_EQ(atn.rule_start.size(), 174u);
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
    ASSERT_EQ(atn.rule_start.size(), 174u);
    for (int i = 0; i < 174; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atn.rule_start[i], 2 * i);
        EXPECT_EQ(atn.states.at(2 * i).type, 2);
        EXPECT_EQ(atn.states.at(2 * i + 1).type, 7);
        EXPECT_EQ(atn.states.at(2 * i + 1).rule, i);
    }
}

// Decision and state pairs as the rule descriptions quote them.
constexpr std::pair<int, int> kDecisionStates[] = {
    {0, 349}, {1, 354}, {2, 360}, {3, 368}, {4, 374}, {5, 379}, {6, 385}, {7, 395},
    {14, 441}, {15, 443}, {16, 448}, {17, 456}, {18, 459}, {19, 466}, {20, 469}, {21, 475},
    {22, 482}, {23, 486}, {24, 491}, {25, 498}, {26, 508}, {27, 511}, {28, 518}, {29, 521},
    {30, 524}, {31, 529}, {32, 536}, {33, 540}, {34, 545}, {35, 549}, {36, 554}, {37, 561},
    {38, 565}, {39, 570}, {40, 574}, {41, 579}, {42, 586}, {43, 590}, {44, 593}, {45, 599},
    {46, 602}, {47, 610}, {48, 617}, {49, 626}, {50, 633}, {51, 640}, {52, 646}, {53, 652},
    {54, 656}, {55, 658}, {56, 663}, {57, 669}, {58, 672}, {59, 677}, {60, 685}, {61, 692},
    {62, 699}, {63, 703}, {64, 709}, {65, 716}, {66, 722}, {67, 733}, {68, 737}, {69, 743},
    {70, 751}, {71, 757}, {72, 764}, {73, 769}, {74, 776}, {94, 902}, {95, 906}, {96, 913},
    {97, 919}, {98, 925}, {99, 931}, {100, 935}, {101, 940}, {102, 947}, {103, 951}, {104, 956},
    {105, 963}, {106, 967}, {107, 972}, {108, 976}, {109, 982}, {110, 989}, {111, 996}, {112, 1002},
    {113, 1008}, {114, 1012}, {115, 1014}, {116, 1019}, {117, 1025}, {118, 1031}, {119, 1038}, {120, 1042},
    {121, 1045}, {122, 1051}, {123, 1055}, {124, 1060}, {125, 1067}, {126, 1072}, {127, 1077}, {128, 1084},
    {129, 1091}, {130, 1098}, {131, 1102}, {132, 1107}, {133, 1111}, {134, 1116}, {135, 1120}, {136, 1127},
    {137, 1131}, {138, 1136}, {139, 1142}, {140, 1149}, {141, 1156}, {142, 1160}, {143, 1166}, {144, 1173},
    {145, 1180}, {146, 1186}, {147, 1192}, {148, 1196}, {149, 1201}, {150, 1207}, {151, 1213}, {152, 1217},
    {153, 1222}, {154, 1229}, {155, 1234}, {156, 1239}, {157, 1244}, {158, 1249}, {159, 1253}, {160, 1258},
    {161, 1265}, {162, 1270}, {163, 1272}, {164, 1277}, {165, 1281}, {166, 1286}, {167, 1290}, {168, 1295},
    {169, 1299}, {170, 1302}, {171, 1305}, {172, 1310}, {173, 1314}, {174, 1317}, {175, 1319}, {176, 1325},
    {177, 1331}, {178, 1337}, {179, 1344}, {180, 1351}, {181, 1358}, {182, 1362}, {183, 1367}, {184, 1371},
    {185, 1374}, {186, 1380}, {187, 1387}, {188, 1394}, {189, 1398}, {190, 1403}, {191, 1410}, {192, 1417},
    {193, 1421}, {194, 1426}, {195, 1431}, {196, 1437}, {197, 1444}, {198, 1451}, {199, 1457}, {200, 1463},
    {201, 1467}, {202, 1469}, {203, 1474}, {204, 1480}, {205, 1486}, {206, 1493}, {207, 1497}, {208, 1503},
    {209, 1510}, {210, 1514}, {211, 1520}, {212, 1527}, {213, 1533}, {214, 1539}, {215, 1546}, {216, 1553},
    {217, 1557}, {218, 1562}, {219, 1566}, {220, 1569}, {221, 1575}, {222, 1582}, {223, 1589}, {224, 1593},
    {225, 1598}, {226, 1602}, {227, 1608}, {228, 1617}, {229, 1621}, {230, 1626}, {231, 1633}, {232, 1637},
    {233, 1642}, {234, 1651}, {235, 1658}, {236, 1664}, {237, 1670}, {238, 1674}, {239, 1680}, {240, 1683},
    {241, 1689}, {242, 1693}, {243, 1698}, {244, 1702}, {245, 1705}, {246, 1712}, {247, 1716}, {248, 1720},
    {249, 1725}, {250, 1731}, {251, 1739}, {252, 1746}, {253, 1752}, {254, 1759}, {255, 1763}, {256, 1766},
    {257, 1770}, {258, 1775}, {259, 1781}, {260, 1785}, {261, 1791}, {262, 1798}, {263, 1801}, {264, 1807},
    {265, 1814}, {266, 1823}, {267, 1828}, {268, 1833}, {269, 1840}, {270, 1845}, {271, 1849}, {272, 1855},
    {273, 1859}, {274, 1864}, {275, 1873}, {276, 1880}, {277, 1886}, {278, 1891}, {279, 1897}, {280, 1902},
    {281, 1907}, {282, 1913}, {283, 1917}, {284, 1922}, {285, 1929}, {286, 1933}, {287, 1937}, {288, 1945},
    {289, 1948}, {290, 1951}, {291, 1955}, {292, 1957}, {293, 1964}, {294, 1971}, {295, 1976}, {296, 1982},
    {297, 1989}, {298, 1997}, {299, 2003}, {300, 2010}, {301, 2015}, {302, 2023}, {303, 2027}, {304, 2033},
    {305, 2042}, {306, 2047}, {307, 2053}, {308, 2057}, {309, 2062}, {310, 2069}, {311, 2082}, {312, 2087},
    {313, 2096}, {314, 2102}, {315, 2110}, {316, 2117}, {317, 2123}, {318, 2130}, {319, 2137}, {320, 2143},
    {321, 2151}, {322, 2158}, {323, 2166}, {324, 2173}, {325, 2180}, {326, 2188}, {327, 2197}, {328, 2202},
    {329, 2204}, {330, 2211}, {331, 2218}, {332, 2225}, {333, 2236}, {334, 2243}, {335, 2251}, {336, 2257},
    {341, 2294}, {342, 2301}, {343, 2308}, {344, 2314}, {345, 2325}, {346, 2328}, {347, 2334}, {348, 2342},
    {349, 2349}, {350, 2355}, {351, 2362}, {352, 2369}, {353, 2375}, {354, 2382}, {355, 2390}, {356, 2396},
    {357, 2403}, {358, 2410}, {359, 2416}, {360, 2422}, {361, 2426}, {362, 2431}, {363, 2440}, {364, 2446},
    {365, 2449}, {366, 2452}, {367, 2456}, {368, 2461}, {369, 2465}, {370, 2470}, {371, 2479}, {372, 2486},
    {373, 2493}, {374, 2499}, {375, 2505}, {376, 2509}, {377, 2514}, {378, 2523}, {379, 2530}, {380, 2537},
    {381, 2543}, {382, 2549}, {383, 2553}, {384, 2558}, {385, 2561}, {386, 2566}, {387, 2571}, {388, 2578},
    {389, 2585}, {390, 2588}, {391, 2591}, {392, 2596}, {393, 2615}, {396, 2637}, {397, 2644}, {398, 2651},
    {399, 2657}, {400, 2663}, {401, 2667}, {402, 2672}, {403, 2675}, {404, 2683}, {405, 2688}, {406, 2690},
    {407, 2699}, {408, 2701}, {409, 2712}, {410, 2719}, {411, 2730}, {412, 2737}, {419, 2780}, {420, 2787},
    {421, 2793}, {422, 2799}, {423, 2803}, {424, 2810}, {425, 2817}, {426, 2821}, {427, 2823}, {441, 2895},
    {450, 2945}, {451, 2952}, {452, 2957}, {453, 2961}, {454, 2964}, {465, 3025}, {466, 3031}, {467, 3037},
    {468, 3044}, {469, 3051}, {470, 3058}, {471, 3061}, {472, 3070}, {473, 3074}, {474, 3079}, {475, 3086},
    {476, 3093}, {477, 3098}, {478, 3104}, {490, 3173}, {491, 3178}, {492, 3184}, {493, 3193}, {496, 3215},
    {500, 3233}, {506, 3274}, {507, 3283}, {508, 3289}, {509, 3295}, {510, 3298}, {511, 3304}, {512, 3309},
    {513, 3332}, {514, 3338}, {515, 3345}, {516, 3352}, {517, 3357}, {524, 3393}, {532, 3454},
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
        {348, 2}, {357, 3}, {363, 4}, {364, 5}, {365, 8},                // kotlinFile
        {373, 2}, {382, 3}, {388, 4}, {389, 5}, {390, 65}, {391, 74},    // script
        {2448, 103}, {2451, 104}, {2454, 102}, {2455, 104},              // callSuffix
        {2601, 107}, {2607, 122}, {3297, 61},                            // primaryExpression, callableReference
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
    "annotationUseSiteTarget", "unescapedAnnotation", "simpleIdentifier", "identifier",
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
