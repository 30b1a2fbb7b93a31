// Halstead counts of small snippets: which tokens are operators, which are
// operands, which count nowhere (type nodes, closing brackets, comments),
// and the member expressions reported as operands.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "languages/typescript/script_analysis.hpp"
#include "support/analysis.hpp"
#include "support/generated_source.hpp"

namespace zarnu_typescript::testing {
namespace {

using zarnu_test::int_metric;
using zarnu_test::repeat;

struct TokenCase {
    const char* name;
    const char* code;
    // Distinct and total operators, distinct and total operands, hand-counted.
    std::int64_t n1, N1, n2, N2;
    Family family = Family::All;
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, HalsteadCountsOfTheFile) {
    const TokenCase& c = GetParam();
    for_each_reading(c.family, c.code, [&](const zarnu_core::LanguageAnalysis& analysis) {
        EXPECT_EQ(int_metric(analysis.root, "halstead.n1"), c.n1);
        EXPECT_EQ(int_metric(analysis.root, "halstead.N1"), c.N1);
        EXPECT_EQ(int_metric(analysis.root, "halstead.n2"), c.n2);
        EXPECT_EQ(int_metric(analysis.root, "halstead.N2"), c.N2);
    });
}

const TokenCase kTokens[] = {
    // let = ; | x 1; the annotation with its colon is a type.
    {"type_annotation_left_out", "let x: number = 1;", 3, 3, 2, 2, Family::TypeScript},
    // === ; | typeof x 'u'
    {"typeof_is_an_operand", "typeof x === 'u';", 2, 2, 3, 3},
    // ; ; ; [ ( { | a b a?.b c d; "?.", "...", "]", ")" and "}" count nowhere.
    {"closing_brackets_and_spread", "a?.b; [...c]; ({d});", 4, 6, 5, 5},
    // ; | `a${ }b${ }c` x y
    {"template_pieces", "`a${x}b${y}c`;", 1, 1, 5, 5},
    // ; | `plain`
    {"template_without_substitutions", "`plain`;", 1, 1, 1, 1},
    // = ( ; | f a a; "=>" and ")" count nowhere.
    {"arrow", "f = (a) => a;", 3, 3, 2, 3},
    // { = ; ( { return . ; | A #p 1 get q this #p; a private field is no member operand.
    {"class_with_private_field_and_getter", "class A { #p = 1; get q() { return this.#p; } }", 6, 8, 6, 7},
    // = ; | r /a+/gi
    {"regular_expression_is_one_token", "r = /a+/gi;", 2, 2, 2, 2},
    // ( , of ; | get; an identifier spelled like a word takes its class, `type` counts nowhere.
    {"identifiers_spelled_like_words", "get(of, type);", 4, 4, 1, 1},
    // ; | x
    {"comments_are_no_tokens", "// c\n/* d */ x;", 1, 1, 1, 1},
    // [ , , , ; | 1 0x1F 1n 1.5e3
    {"numbers", "[1, 0x1F, 1n, 1.5e3];", 3, 5, 4, 4},
    // . . = ; | obj a b 1 obj.a.b obj.a
    {"member_expressions_are_operands", "obj.a.b = 1;", 3, 4, 6, 6},
    // [ = ; | a i 0 a[i]
    {"subscripts_are_operands", "a[i] = 0;", 3, 3, 4, 4},
    // function ( { return as ; | f a a; type parameters, annotations and the asserted type count nowhere.
    {"types_of_a_function", "function f<T>(a: T): T[] { return a as T; }", 6, 6, 2, 3, Family::TypeScript},
    // = < . = > < / . > ; | x a b c "d" t a b; `</` is "<" and "/", a tag name is no member operand.
    {"jsx_tags", "x = <a.b c=\"d\">t</a.b>;", 6, 10, 6, 8, Family::Jsx},
    // = < / > ; | x y; `/>` is "/" and ">".
    {"jsx_self_closing", "x = <y />;", 5, 5, 2, 2, Family::Jsx},
    // const = < > ; | z w; of an angle-bracket assertion only the type is left out.
    {"angle_bracket_assertion", "const z = <T>w;", 5, 5, 2, 2, Family::TypeScriptWithoutJsx},
    // , { | A; the entries of an implements clause are types, the comma between them counts.
    {"implements_clause", "class A implements B, D {}", 2, 2, 1, 1, Family::TypeScript},
    // enum = , = { | E A 1 B 2; an enum's tokens count.
    {"enum_members_count", "enum E { A = 1, B = 2 }", 3, 4, 5, 5, Family::TypeScript},
};

INSTANTIATE_TEST_SUITE_P(Table, Tokens, ::testing::ValuesIn(kTokens),
                         [](const auto& info) { return std::string(info.param.name); });

// Member expressions past a few hundred bytes are keyed apart from the short
// ones; they must still be one operand exactly where their texts are equal.
// Every chain here reaches that length.
TEST(LongMemberChains, AreOperandsByTheirTexts) {
    const struct {
        const char* name;
        std::string code;
        std::int64_t n2, N2;  // hand-counted
        Family family = Family::All;
    } cases[] = {
        // x y a b and the 200 members a.b … a.b….b, met twice.
        {"equal_chains", "x = a" + repeat(".b", 200) + ";\ny = a" + repeat(".b", 200) + ";\n", 204, 804},
        // A space after the first `a` makes all 200 members of the first chain differ.
        {"space_in_the_first_link", "x = a " + repeat(".b", 200) + ";\ny = a" + repeat(".b", 200) + ";\n", 404, 804},
        // x y a b c d; 199 members shared, the last two differ.
        {"different_last_link", "x = a" + repeat(".b", 199) + ".c;\ny = a" + repeat(".b", 199) + ".d;\n", 207,
         804},
        // The same with a comment before the last link: 200 shared, 2 apart.
        {"comment_before_the_last_link", "x = a" + repeat(".b", 200) + "/* c */.b;\ny = a" + repeat(".b", 200) + ".b;\n",
         206, 808},
        // x y a b; 100 members shared across the calls between them.
        {"calls_between_links", "x = a" + repeat(".b()", 100) + ";\ny = a" + repeat(".b()", 100) + ";\n", 104, 404},
        // x y a b 0; 150 subscripts and the member after them shared.
        {"subscripts", "x = a" + repeat("[0]", 150) + ".b;\ny = a" + repeat("[0]", 150) + ".b;\n", 156, 608},
        // x y a b; `?.` and `.` chains share no member.
        {"optional_chain", "x = a" + repeat("?.b", 100) + ";\ny = a" + repeat(".b", 100) + ";\n", 204, 404},
        // x y a b; 100 members shared across the non-null assertions between them.
        {"non_null_assertions", "x = a" + repeat("!.b", 100) + ";\ny = a" + repeat("!.b", 100) + ";\n", 104, 404,
         Family::TypeScript},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for_each_reading(c.family, c.code, [&](const zarnu_core::LanguageAnalysis& analysis) {
            EXPECT_EQ(int_metric(analysis.root, "halstead.n2"), c.n2);
            EXPECT_EQ(int_metric(analysis.root, "halstead.N2"), c.N2);
        });
    }
}

}  // namespace
}  // namespace zarnu_typescript::testing
