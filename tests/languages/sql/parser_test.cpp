// The SQL lexer, splitter and parser, through segment outlines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/sql/facts.hpp"
#include "languages/sql/lexer.hpp"
#include "languages/sql/parser.hpp"
#include "outline.hpp"

namespace {

using zarnu_sql::SegmentKind;
using zarnu_sql::SqlDialectKind;
using D = SqlDialectKind;
using zarnu_sql_test::outline;
using zarnu_sql_test::outline_of;

zarnu_sql::SegmentTree parse(const std::string& text, D dialect) {
    auto outcome = zarnu_sql::parse_sql(text, dialect);
    EXPECT_FALSE(outcome.error) << *outcome.error;
    if (!outcome.tree) {
        ADD_FAILURE() << "no tree for " << text;
        return zarnu_sql::SegmentTree(text);
    }
    return std::move(*outcome.tree);
}

std::string tokens(const std::string& text, D dialect) {
    static const char* names[] = {"ws", "nl", "inline_comment", "block_comment", "word", "quoted_identifier",
                                  "string", "number", "parameter", "operator", "comma", "dot", "(", ")", "[", "]",
                                  ";", "::", "unlexable"};
    std::string out;
    for (const auto& t : zarnu_sql::lex(text, zarnu_sql::dialect_config(dialect))) {
        if (t.kind == zarnu_sql::TokenKind::Whitespace || t.kind == zarnu_sql::TokenKind::Newline) continue;
        if (!out.empty()) out += ' ';
        out += std::string(names[static_cast<int>(t.kind)]) + "<" + text.substr(t.start, t.end - t.start) + ">";
    }
    return out;
}

struct LexCase {
    D dialect;
    std::string text;
    std::string tokens;
};

TEST(SqlLexer, DialectsLexTheirOwnQuotesCommentsAndParameters) {
    const std::vector<LexCase> cases = {
        // Comments: nested block comments in PostgreSQL and T-SQL only.
        {D::Postgres, "/* a /* b */ c */ x", "block_comment</* a /* b */ c */> word<x>"},
        {D::Ansi, "/* a /* b */ c */ x", "block_comment</* a /* b */> word<c> operator<*> operator</> word<x>"},
        {D::Mysql, "# note\nx", "inline_comment<# note> word<x>"},
        {D::Tsql, "SELECT * INTO #tmp", "word<SELECT> operator<*> word<INTO> word<#tmp>"},
        {D::Snowflake, "x // note", "word<x> inline_comment<// note>"},
        {D::Ansi, "x -- note\r\ny", "word<x> inline_comment<-- note> word<y>"},
        // Quoted identifiers per dialect.
        {D::Mysql, "`a b`.\"c\"", "quoted_identifier<`a b`> dot<.> string<\"c\">"},
        {D::Tsql, "[a]]b].\"c\"", "quoted_identifier<[a]]b]> dot<.> quoted_identifier<\"c\">"},
        {D::Bigquery, "`p.d.t`", "quoted_identifier<`p.d.t`>"},
        {D::Postgres, "a[1]", "word<a> [<[> number<1> ]<]>"},
        // Strings: doubled quotes, backslash escapes, prefixes, dollar and triple quoting.
        {D::Ansi, "'it''s' 'a\\' b", "string<'it''s'> string<'a\\'> word<b>"},
        {D::Mysql, "'a\\' b'", "string<'a\\' b'>"},
        {D::Postgres, "E'a\\'b' N'x'", "string<E'a\\'b'> string<N'x'>"},
        {D::Postgres, "$$ a ' b $$ $f$ x $$ y $f$", "string<$$ a ' b $$> string<$f$ x $$ y $f$>"},
        {D::Bigquery, "'''a'b''' r'\\d'", "string<'''a'b'''> string<r'\\d'>"},
        // Numbers, casts, operators and parameters.
        {D::Postgres, "1.5e-3::numeric <> $1", "number<1.5e-3> ::<::> word<numeric> operator<<>> parameter<$1>"},
        {D::Tsql, "@a = @@rowcount", "parameter<@a> operator<=> parameter<@@rowcount>"},
        {D::Oracle, ":name || 'x'", "parameter<:name> operator<||> string<'x'>"},
        {D::Ansi, "a >= .5 AND b != ?", "word<a> operator<>=> number<.5> word<AND> word<b> operator<!=> parameter<?>"},
        // Unterminated constructs run to the end of the text.
        {D::Ansi, "'abc", "string<'abc>"},
        {D::Ansi, "/* abc", "block_comment</* abc>"},
        {D::Postgres, "$x$ abc", "string<$x$ abc>"},
        {D::Tsql, "[abc", "quoted_identifier<[abc>"},
        // Control bytes stand alone.
        {D::Ansi, std::string("a\x01\x7f", 3), "word<a> unlexable<\x01> unlexable<\x7f>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokens(c.text, c.dialect), c.tokens) << zarnu_sql::dialect_label(c.dialect) << ": " << c.text;
    }
}

TEST(SqlLexer, EveryByteLandsInOneToken) {
    const std::string text = std::string("SELECT 'a\n' -- x\r\n/* y */ \"q\" $$ z", 35) + std::string("\0\x02", 2);
    for (std::size_t d = 0; d < zarnu_sql::kDialectCount; ++d) {
        auto all = zarnu_sql::lex(text, zarnu_sql::dialect_config(static_cast<D>(d)));
        std::uint32_t at = 0;
        for (const auto& t : all) {
            EXPECT_EQ(t.start, at);
            EXPECT_LT(t.start, t.end);
            at = t.end;
        }
        EXPECT_EQ(at, text.size());
    }
}

}  // namespace
