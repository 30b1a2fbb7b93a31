// The token view over the tree-sitter-rust tree: one token per lexical
// token, classified for Halstead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/rust/syntax.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_rust::testing {
namespace {

// Every token of a parsed text, in document order: the nodes of a pre-order
// walk, as the token view makes them.
template <typename Fn>
void for_each_token(TSNode root, std::string_view text, Fn&& fn) {
    Token token;
    zarnu_tree_sitter::walk_subtree(
        root,
        [&](TSNode node) {
            switch (token_step(node, symbols()[ts_node_symbol(node)], text, token)) {
                case TokenStep::Descend: return zarnu_tree_sitter::Descend::Children;
                case TokenStep::Token: fn(static_cast<const Token&>(token)); break;
                case TokenStep::Skip: break;
            }
            return zarnu_tree_sitter::Descend::SkipChildren;
        },
        [] {});
}

// Each token of `text` as "op" (an operator's text), "Label(text)" (an
// operand), "[text]" (neither) or "comment L1-L2" (zero-based lines).
std::vector<std::string> tokens(const std::string& text) {
    auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_rust(), text);
    EXPECT_TRUE(parsed.ok());
    std::vector<std::string> out;
    for_each_token(parsed.value().root(), parsed.value().text(), [&](const Token& t) {
        const std::string source = text.substr(t.start, t.end - t.start);
        switch (t.token) {
            case TokenClass::Operator: out.push_back(std::string(t.key)); break;
            case TokenClass::Operand: out.push_back(std::string(t.key) + "(" + source + ")"); break;
            case TokenClass::Comment:
                out.push_back("comment " + std::to_string(t.first_row) + "-" + std::to_string(t.last_row));
                break;
            default: out.push_back("[" + source + "]"); break;
        }
    });
    return out;
}

using Tokens = std::vector<std::string>;

struct TokenCase {
    const char* name;
    const char* text;
    Tokens expected;
};

class TokenView : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenView, ClassifiesEveryToken) { EXPECT_EQ(tokens(GetParam().text), GetParam().expected); }

const TokenCase kTokens[] = {
    {"let_with_generics", "let x: Vec<u8> = v;",
     {"let", "Identifier(x)", ":", "Identifier(Vec)", "<", "Identifier(u8)", ">", "=", "Identifier(v)", ";"}},
    {"closing_brackets_are_no_operators", "f(a)[0];",
     {"Identifier(f)", "(", "Identifier(a)", "[)]", "[", "Number(0)", "[]]", ";"}},
    {"literals", "x(true, false, 'a', b'a', \"s\", b\"s\", r\"s\", 1, 1.5);",
     {"Identifier(x)", "(", "True(true)", ",", "False(false)", ",", "Char('a')", ",", "Char(b'a')", ",",
      "String(\"s\")", ",", "String(b\"s\")", ",", "String(r\"s\")", ",", "Number(1)", ",", "Number(1.5)", "[)]",
      ";"}},
    {"raw_string_with_hashes_is_one_token", "let s = r#\"a \"q\" b\"#;",
     {"let", "Identifier(s)", "=", "String(r#\"a \"q\" b\"#)", ";"}},
    {"string_with_escapes_is_one_token", "let s = \"a\\n\\\"b\";",
     {"let", "Identifier(s)", "=", "String(\"a\\n\\\"b\")", ";"}},
    {"labels_and_lifetimes", "'outer: loop { break 'outer; } fn f<'a>(x: &'static str) {}",
     {"Lifetime('outer)", ":", "loop", "{", "break", "Lifetime('outer)", ";", "[}]", "fn", "Identifier(f)", "<",
      "Lifetime('a)", ">", "(", "Identifier(x)", ":", "&", "Lifetime('static)", "Identifier(str)", "[)]", "{",
      "[}]"}},
    {"self_super_crate_mut_and_Self", "impl S { fn f(&mut self) -> Self { crate::a(); super::b() } }",
     {"impl", "Identifier(S)", "{", "fn", "Identifier(f)", "(", "&", "mut", "self", "[)]", "->", "Self", "{",
      "crate", "::", "Identifier(a)", "(", "[)]", ";", "super", "::", "Identifier(b)", "(", "[)]", "[}]", "[}]"}},
    {"joined_operators", "c >>= d && e || f; let r = f..=g::h;",
     {"Identifier(c)", ">>=", "Identifier(d)", "&&", "Identifier(e)", "||", "Identifier(f)", ";", "let",
      "Identifier(r)", "=", "Identifier(f)", "..=", "Identifier(g)", "::", "Identifier(h)", ";"}},
    {"nested_generic_closers_stay_apart", "let v: Vec<Vec<u8>> = a >> b;",
     {"let", "Identifier(v)", ":", "Identifier(Vec)", "<", "Identifier(Vec)", "<", "Identifier(u8)", ">", ">", "=",
      "Identifier(a)", ">>", "Identifier(b)", ";"}},
    {"empty_closure_parameters_are_one_token", "let f = || 1; let g = |x| x;",
     {"let", "Identifier(f)", "=", "||", "Number(1)", ";", "let", "Identifier(g)", "=", "|", "Identifier(x)", "|",
      "Identifier(x)", ";"}},
    {"contextual_keywords", "union U { x: u8 } impl T for S { default fn f() {} } let union = 1;",
     {"[union]", "Identifier(U)", "{", "Identifier(x)", ":", "Identifier(u8)", "[}]", "impl", "Identifier(T)",
      "for", "Identifier(S)", "{", "[default]", "fn", "Identifier(f)", "(", "[)]", "{", "[}]", "[}]", "let",
      "Identifier(union)", "=", "Number(1)", ";"}},
    {"raw_identifier", "let r#type = 1;", {"let", "Identifier(r#type)", "=", "Number(1)", ";"}},
    {"attributes_and_wildcard", "#[derive(Debug)] let _ = a?;",
     {"[#]", "[", "Identifier(derive)", "(", "Identifier(Debug)", "[)]", "[]]", "let", "[_]", "=", "Identifier(a)",
      "?", ";"}},
    {"comments", "// plain\n/// doc\n/* block\n spans */ x",
     {"comment 0-0", "comment 1-1", "comment 2-3", "Identifier(x)"}},
    {"comments_before_crlf", "// plain\r\n/// doc\r\nx", {"comment 0-0", "comment 1-1", "Identifier(x)"}},
    {"shebang", "#!/usr/bin/env run\nfn main() {}", {"[#!/usr/bin/env run\n]", "fn", "Identifier(main)", "(",
                                                     "[)]", "{", "[}]"}},
};

INSTANTIATE_TEST_SUITE_P(Rust, TokenView, ::testing::ValuesIn(kTokens),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

// An identifier-like word by its text.
TEST(RustTokens, WordsByTheirText) {
    struct Case {
        const char* word;
        TokenClass token;
        const char* key;
    };
    const Case cases[] = {
        {"Self", TokenClass::Operator, "Self"},     {"self", TokenClass::Operator, "self"},
        {"dyn", TokenClass::Operator, "dyn"},       {"async", TokenClass::Operator, "async"},
        {"box", TokenClass::None, ""},              {"macro", TokenClass::None, ""},
        {"virtual", TokenClass::None, ""},          {"union", TokenClass::Operand, "Identifier"},
        {"auto", TokenClass::Operand, "Identifier"}, {"selfish", TokenClass::Operand, "Identifier"},
        {"i32", TokenClass::Operand, "Identifier"}, {"r#box", TokenClass::Operand, "Identifier"},
    };
    for (const Case& c : cases) {
        const WordClass w = classify_word(c.word);
        EXPECT_EQ(w.token, c.token) << c.word;
        EXPECT_EQ(w.text, c.key) << c.word;
    }
}

// Tokens are in source order and lie apart: the view never goes back.
TEST(RustTokens, InSourceOrderWithoutOverlap) {
    const std::string text =
        "/// d\nfn f<'a>(x: &'a str) -> u8 { let r = r##\"x\"##; m!(a, b); 'l: loop { break 'l; } || 1; 0 }\n";
    auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_rust(), text);
    ASSERT_TRUE(parsed.ok());
    std::uint32_t last_end = 0;
    for_each_token(parsed.value().root(), parsed.value().text(), [&](const Token& t) {
        EXPECT_LE(last_end, t.start);
        EXPECT_LT(t.start, t.end);
        last_end = t.end;
    });
    EXPECT_EQ(last_end, text.size() - 1);
}

}  // namespace
}  // namespace zarnu_rust::testing
