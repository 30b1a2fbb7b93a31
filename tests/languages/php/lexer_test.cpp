// The PHP token lexer: a table of inputs and the tokens they give, as
// "kind key text" lines; white space is left out of the expectations.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "languages/php/lexer.hpp"

namespace zarnu_php::testing {
namespace {

std::string_view kind_name(TokenKind kind) {
    switch (kind) {
        case TokenKind::Operator: return "op";
        case TokenKind::Operand: return "operand";
        case TokenKind::WhiteSpace: return "space";
        case TokenKind::LineComment: return "line-comment";
        case TokenKind::HashComment: return "hash-comment";
        case TokenKind::BlockComment: return "block-comment";
        case TokenKind::DocComment: return "doc-comment";
        case TokenKind::InlineText: return "inline";
        case TokenKind::OpenTag: return "open";
        case TokenKind::CloseTag: return "close";
        case TokenKind::Skipped: return "skip";
        case TokenKind::Error: return "error";
    }
    return "?";
}

// Every token but white space, as "kind key text" (key only when there is one).
std::vector<std::string> lex(std::string_view text) {
    std::vector<std::string> out;
    Lexer lexer(text);
    std::uint32_t expected_start = 0;
    while (auto token = lexer.next()) {
        EXPECT_EQ(token->start, expected_start) << "tokens must tile the text: " << text;
        EXPECT_GT(token->end, token->start) << text;
        expected_start = token->end;
        if (token->kind == TokenKind::WhiteSpace) continue;
        std::string line(kind_name(token->kind));
        if (!token->key.empty()) line += " " + std::string(token->key);
        line += " " + std::string(text.substr(token->start, token->end - token->start));
        out.push_back(line);
    }
    EXPECT_EQ(expected_start, text.size()) << text;
    return out;
}

struct LexCase {
    const char* name;
    std::string_view text;
    std::vector<std::string> tokens;
};

class Lexing : public ::testing::TestWithParam<LexCase> {};

TEST_P(Lexing, Tokens) { EXPECT_EQ(lex(GetParam().text), GetParam().tokens); }

const LexCase kCases[] = {
    // Tags and inline text.
    {"inline_only", "<p>hi</p>\n", {"inline <p>hi</p>\n"}},
    {"open_tag_takes_one_line_break", "<?php\n$a;", {"open <?php\n", "operand Variable $a", "op ; ;"}},
    {"open_tag_any_case", "<?PHP $a", {"open <?PHP ", "operand Variable $a"}},
    {"echo_and_short_tags", "<?= $a ?>x<? $b",
     {"open <?=", "operand Variable $a", "close ?>", "inline x", "open <?", "operand Variable $b"}},
    {"close_tag_takes_its_line_break", "<?php ?>\nx", {"open <?php ", "close ?>\n", "inline x"}},
    {"shebang", "#!/usr/bin/php\n<?php 1;", {"inline #!/usr/bin/php\n", "open <?php ", "operand Integer 1", "op ; ;"}},
    // Comments: four kinds; a single-line one stops before the line break or `?>`.
    {"comments", "<?php // a\n# b\n/* c */ /** d */",
     {"open <?php ", "line-comment // a", "hash-comment # b", "block-comment /* c */", "doc-comment /** d */"}},
    {"line_comment_stops_at_close_tag", "<?php // a ?>b",
     {"open <?php ", "line-comment // a ", "close ?>", "inline b"}},
    {"attribute_is_no_comment", "<?php #[A]", {"open <?php ", "op #[ #[", "operand Identifier A", "skip ]"}},
    {"unterminated_comment", "<?php /* a", {"open <?php ", "block-comment /* a"}},
    // Variables, names, keywords.
    {"variables", "<?php $a $$b $", {"open <?php ", "operand Variable $a", "op $ $", "operand Variable $b", "op $ $"}},
    {"qualified_names", "<?php A\\B \\C\\D namespace\\E \\ ",
     {"open <?php ", "operand Identifier A\\B", "operand Identifier \\C\\D", "operand Identifier namespace\\E",
      "op \\ \\"}},
    {"keywords_ignore_case", "<?php IF Function callable",
     {"open <?php ", "op if IF", "op function Function", "operand Identifier callable"}},
    {"constants_and_magic", "<?php TRUE false Null __LINE__ self PARENT",
     {"open <?php ", "operand True TRUE", "operand False false", "operand Null Null",
      "operand MagicConstant __LINE__", "operand self self", "operand parent PARENT"}},
    {"name_after_arrow", "<?php $a->class $a?->list",
     {"open <?php ", "operand Variable $a", "op -> ->", "operand Identifier class", "operand Variable $a",
      "op ?-> ?->", "operand Identifier list"}},
    {"yield_from", "<?php yield from $a; from", {"open <?php ", "op yield yield", "op from from",
                                                 "operand Variable $a", "op ; ;", "operand Identifier from"}},
    {"enum_only_before_a_name", "<?php enum E enum(",
     {"open <?php ", "op enum enum", "operand Identifier E", "operand Identifier enum", "op ( ("}},
    {"asymmetric_visibility", "<?php public private(set) PROTECTED(SET)",
     {"open <?php ", "op public public", "op private(set) private(set)", "op protected(set) PROTECTED(SET)"}},
    {"end_keywords", "<?php endif; endforeach;",
     {"open <?php ", "op endif endif", "op ; ;", "op endforeach endforeach", "op ; ;"}},
    // Numbers.
    {"numbers", "<?php 1 0x1F 0b10 0o7 017 1_000 1.5 .5 1e3 2.",
     {"open <?php ", "operand Integer 1", "operand Integer 0x1F", "operand Integer 0b10", "operand Integer 0o7",
      "operand Integer 017", "operand Integer 1_000", "operand Float 1.5", "operand Float .5", "operand Float 1e3",
      "operand Float 2."}},
    {"integer_past_64_bits_is_float", "<?php 9223372036854775807 9223372036854775808",
     {"open <?php ", "operand Integer 9223372036854775807", "operand Float 9223372036854775808"}},
    // Casts and operators, by longest match.
    {"casts", "<?php (int) ( INTEGER ) (Bool)(x)",
     {"open <?php ", "op (int) (int)", "op (integer) ( INTEGER )", "op (bool) (Bool)", "op ( (",
      "operand Identifier x", "skip )"}},
    {"longest_match", "<?php a<=>b ?? ?\?= ... **= !== |> ?-> <> ::",
     {"open <?php ", "operand Identifier a", "op <=> <=>", "operand Identifier b", "op ?? ??", "op ?\?= ?\?=",
      "op ... ...", "op **= **=", "op !== !==", "op |> |>", "op ?-> ?->", "op <> <>", "op :: ::"}},
    {"closing_brackets_are_skipped", "<?php f($a)[0]{}",
     {"open <?php ", "operand Identifier f", "op ( (", "operand Variable $a", "skip )", "op [ [", "operand Integer 0",
      "skip ]", "op { {", "skip }"}},
    {"stray_byte", "<?php \x01", {"open <?php ", "error \x01"}},
    // Strings.
    {"plain_strings", "<?php 'a\\'b' \"c\\\"d\"",
     {"open <?php ", "operand String 'a\\'b'", "operand String \"c\\\"d\""}},
    {"escaped_dollar_is_no_interpolation", "<?php \"\\$a\"", {"open <?php ", "operand String \"\\$a\""}},
    {"interpolation", "<?php \"a $b c\"",
     {"open <?php ", "skip \"", "skip a ", "operand Variable $b", "skip  c", "skip \""}},
    {"offsets_and_properties", "<?php \"$a[0] $b[k] $c[$d] $e->f\"",
     {"open <?php ", "skip \"", "operand Variable $a", "op [ [", "operand Integer 0", "skip ]", "skip  ",
      "operand Variable $b", "op [ [", "operand String k", "skip ]", "skip  ", "operand Variable $c", "op [ [",
      "operand Variable $d", "skip ]", "skip  ", "operand Variable $e", "op -> ->", "operand Identifier f",
      "skip \""}},
    {"braced_interpolation", "<?php \"{$a['x']} ${b} ${c . 'd'}\"",
     {"open <?php ", "skip \"", "op { {", "operand Variable $a", "op [ [", "operand String 'x'", "skip ]", "skip }",
      "skip  ", "op ${ ${", "operand Variable b", "skip }", "skip  ", "op ${ ${", "operand Identifier c", "op . .",
      "operand String 'd'", "skip }", "skip \""}},
    {"string_inside_interpolation", "<?php \"{$a[\"x\"]}\"",
     {"open <?php ", "skip \"", "op { {", "operand Variable $a", "op [ [", "operand String \"x\"", "skip ]",
      "skip }", "skip \""}},
    {"unterminated_string", "<?php 'abc", {"open <?php ", "skip 'abc"}},
    // Like an interpolated string: the pieces up to the end of the text.
    {"unterminated_interpolated_string", "<?php \"a $b",
     {"open <?php ", "skip \"", "skip a ", "operand Variable $b"}},
    {"backticks", "<?php `ls $d`", {"open <?php ", "skip `", "skip ls ", "operand Variable $d", "skip `"}},
    {"heredoc", "<?php <<<EOT\na $b\n  EOT;\n",
     {"open <?php ", "skip <<<EOT\n", "skip a ", "operand Variable $b", "skip \n", "skip   EOT", "op ; ;"}},
    {"nowdoc", "<?php <<<'EOT'\na $b\nEOT\n", {"open <?php ", "skip <<<'EOT'\n", "skip a $b\n", "skip EOT"}},
    {"unterminated_heredoc", "<?php <<<EOT\na\n", {"open <?php ", "skip <<<EOT\n", "skip a\n"}},
    // Data after __halt_compiler.
    {"halt_compiler", "<?php __halt_compiler(); 'x\n?><?php",
     {"open <?php ", "op __halt_compiler __halt_compiler", "op ( (", "skip )", "op ; ;", "inline  'x\n?><?php"}},
};

INSTANTIATE_TEST_SUITE_P(Php, Lexing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhpLexer, DataStartsAfterTheHaltStatement) {
    const std::string_view text = "<?php f(); __HALT_COMPILER() ; garbage {";
    EXPECT_EQ(code_extent(text), text.find(';', 12) + 1);
    EXPECT_EQ(code_extent("<?php $a->__halt_compiler(); f("), 31u);
    EXPECT_EQ(code_extent("<?php f();"), 10u);
}

}  // namespace
}  // namespace zarnu_php::testing
