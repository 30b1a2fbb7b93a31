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

// The tree reads the text: `text` must outlive it.
zarnu_sql::SegmentTree parse(std::string_view text, D dialect) {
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
                                  ";", "::", "unlexable", "copy_data", "unclosed",
                                  "client_command"};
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
        // Without dollar quoting, a closed $tag$ body after AS, DO or DO LANGUAGE x is one string still.
        {D::Tsql, "AS $$ a; b $$ $$", "word<AS> string<$$ a; b $$> unlexable<$> unlexable<$>"},
        {D::Bigquery, "DO LANGUAGE plpgsql $f$ x $f$", "word<DO> word<LANGUAGE> word<plpgsql> string<$f$ x $f$>"},
        {D::Mysql, "SELECT $$\nEND$$", "word<SELECT> unlexable<$> unlexable<$> word<END$$>"},
        // The client's DELIMITER line, between statements and first on its
        // line, names what ends the statements after it, up to DELIMITER ;.
        {D::Mysql, "DELIMITER $$\nEND$$\nDELIMITER ;\nEND$$",
         "client_command<DELIMITER $$> word<END> ;<$$> client_command<DELIMITER ;> word<END$$>"},
        {D::Mysql, "SELECT 1;\n  delimiter //\nEND//", "word<SELECT> number<1> ;<;> client_command<delimiter //> word<END> ;<//>"},
        {D::Mysql, "SELECT a,\ndelimiter //", "word<SELECT> word<a> comma<,> word<delimiter> operator</> operator</>"},
        {D::Postgres, "DELIMITER //\nEND//", "word<DELIMITER> operator<//> word<END> operator<//>"},
        {D::Ansi, "AS $$ open", "word<AS> unlexable<$> unlexable<$> word<open>"},
        // Numbers, casts, operators and parameters.
        {D::Postgres, "1.5e-3::numeric <> $1", "number<1.5e-3> ::<::> word<numeric> operator<<>> parameter<$1>"},
        {D::Tsql, "@a = @@rowcount", "parameter<@a> operator<=> parameter<@@rowcount>"},
        {D::Oracle, ":name || 'x'", "parameter<:name> operator<||> string<'x'>"},
        {D::Ansi, "a >= .5 AND b != ?", "word<a> operator<>=> number<.5> word<AND> word<b> operator<!=> parameter<?>"},
        // Unterminated constructs run to the end of the text; a string or quoted name as one unclosed token.
        {D::Ansi, "'abc", "unclosed<'abc>"},
        {D::Ansi, "/* abc", "unclosed</* abc>"},  // a comment that never closes
        {D::Postgres, "$x$ abc", "unclosed<$x$ abc>"},
        {D::Tsql, "[abc", "unclosed<[abc>"},
        {D::Mysql, "x 'a\\'", "word<x> unclosed<'a\\'>"},
        {D::Bigquery, "\"\"\"a\"\" b", "unclosed<\"\"\"a\"\" b>"},
        {D::Postgres, "E'a\\' \"b", "unclosed<E'a\\' \"b>"},
        {D::Postgres, "N'a'\"b", "string<N'a'> unclosed<\"b>"},
        // A bracketed name ends with its line; a client command's quotes end with theirs.
        {D::Tsql, "[a;\nb]", "unclosed<[a;> word<b> ]<]>"},
        {D::Postgres, "\\set x 'a\nSELECT 'b'", "unlexable<\\> word<set> word<x> string<'a> word<SELECT> string<'b'>"},
        // The data rows after COPY … FROM stdin, up to the line "\.", are one token.
        {D::Postgres, "COPY t FROM stdin;\nit's\t1\n\\.\nx", "word<COPY> word<t> word<FROM> word<stdin> ;<;> copy_data<it's\t1\n\\.> word<x>"},
        {D::Postgres, "COPY t FROM 'f'; x", "word<COPY> word<t> word<FROM> string<'f'> ;<;> word<x>"},
        // In text format a row that ends in "\." ends the data the server
        // reads; the lines psql sends after it up to "\." are a second token.
        {D::Postgres, "COPY t FROM stdin;\n1\n;\\.\nx\n\\.",
         "word<COPY> word<t> word<FROM> word<stdin> ;<;> copy_data<1\n;\\.> copy_data<\nx\n\\.>"},
        {D::Postgres, "COPY t FROM stdin (FORMAT csv);\na\\.\n\\.",
         "word<COPY> word<t> word<FROM> word<stdin> (<(> word<FORMAT> word<csv> )<)> ;<;> copy_data<a\\.\n\\.>"},
        // psql's "\;" ends a statement without sending it: a COPY's rows
        // follow the line of the ";" that sends them all.
        {D::Postgres, "COPY t FROM stdin \\; SELECT 1;\n2\n\\.",
         "word<COPY> word<t> word<FROM> word<stdin> ;<\\;> word<SELECT> number<1> ;<;> copy_data<2\n\\.>"},
        {D::Postgres, "SELECT :{?x}, :{?}", "word<SELECT> parameter<:{?x}> comma<,> operator<:> operator<{> parameter<?> operator<}>"},
        // U& literals and names, with the UESCAPE that belongs to them.
        {D::Postgres, "U&'d\\0061' UESCAPE '!' u&\"\\\" uescape\n'*' U&'x' UESCAPEx",
         "string<U&'d\\0061' UESCAPE '!'> quoted_identifier<u&\"\\\" uescape\n'*'> string<U&'x'> word<UESCAPEx>"},
        {D::Ansi, "U&'x'", "word<U> operator<&> string<'x'>"},
        // After standard_conforming_strings is off, a backslash escapes in
        // plain strings; on or RESET ends that.
        {D::Postgres, "SET SESSION standard_conforming_strings TO 'off'; 'a\\'b'; RESET ALL; 'a\\'",
         "word<SET> word<SESSION> word<standard_conforming_strings> word<TO> string<'off'> ;<;> string<'a\\'b'> "
         ";<;> word<RESET> word<ALL> ;<;> string<'a\\'>"},
        {D::Postgres, "set standard_conforming_strings = off; N'\\''; set standard_conforming_strings = on; 'a\\'",
         "word<set> word<standard_conforming_strings> operator<=> word<off> ;<;> string<N'\\''> ;<;> word<set> "
         "word<standard_conforming_strings> operator<=> word<on> ;<;> string<'a\\'>"},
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

// The outline of the first segment of a kind, for one construct per row.
struct OutlineCase {
    D dialect;
    const char* text;
    SegmentKind kind;
    const char* outline;
};

void expect_outlines(const std::vector<OutlineCase>& cases) {
    for (const auto& c : cases) {
        const auto tree = parse(c.text, c.dialect);
        EXPECT_EQ(outline_of(tree, c.kind), c.outline) << zarnu_sql::dialect_label(c.dialect) << ": " << c.text;
    }
}

TEST(SqlParser, QueryClausesHaveTheirSegments) {
    expect_outlines({
        {D::Ansi, "SELECT a, b AS c, d e, t.*, * FROM t", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT select_clause_element(column_reference(naked_identifier:a)) comma:, "
         "select_clause_element(column_reference(naked_identifier:b) alias_expression(keyword:AS naked_identifier:c)) "
         "comma:, select_clause_element(column_reference(naked_identifier:d) alias_expression(naked_identifier:e)) "
         "comma:, select_clause_element(wildcard_expression(wildcard_identifier(naked_identifier:t dot:. star:*))) "
         "comma:, select_clause_element(wildcard_expression(wildcard_identifier(star:*))))"},
        {D::Ansi, "SELECT 1 FROM s.t AS x LEFT OUTER JOIN u ON x.id = u.id, v", SegmentKind::FromClause,
         "from_clause(keyword:FROM from_expression(from_expression_element(table_expression(table_reference("
         "naked_identifier:s dot:. naked_identifier:t)) alias_expression(keyword:AS naked_identifier:x)) "
         "join_clause(keyword:LEFT keyword:OUTER keyword:JOIN from_expression_element(table_expression("
         "table_reference(naked_identifier:u))) join_on_condition(keyword:ON expression(column_reference("
         "naked_identifier:x dot:. naked_identifier:id) comparison_operator:= column_reference(naked_identifier:u "
         "dot:. naked_identifier:id))))) comma:, from_expression(from_expression_element(table_expression("
         "table_reference(naked_identifier:v)))))"},
        {D::Ansi, "SELECT 1 FROM a JOIN c USING (id)", SegmentKind::JoinClause,
         "join_clause(keyword:JOIN from_expression_element(table_expression(table_reference(naked_identifier:c))) "
         "keyword:USING bracketed(start_bracket:( naked_identifier:id end_bracket:)))"},
        {D::Tsql, "SELECT 1 FROM a CROSS APPLY f(a.x) AS y", SegmentKind::JoinClause,
         "join_clause(keyword:CROSS keyword:APPLY from_expression_element(table_expression(function(function_name("
         "function_name_identifier:f) bracketed(start_bracket:( column_reference(naked_identifier:a dot:. "
         "naked_identifier:x) end_bracket:)))) alias_expression(keyword:AS naked_identifier:y)))"},
        {D::Oracle, "SELECT 1 FROM dual UNION ALL SELECT 2 FROM dual MINUS SELECT 3 FROM dual",
         SegmentKind::SetExpression,
         "set_expression(select_statement(select_clause(keyword:SELECT select_clause_element(numeric_literal:1)) "
         "from_clause(keyword:FROM from_expression(from_expression_element(table_expression(table_reference("
         "naked_identifier:dual)))))) set_operator(keyword:UNION keyword:ALL) select_statement(select_clause("
         "keyword:SELECT select_clause_element(numeric_literal:2)) from_clause(keyword:FROM from_expression("
         "from_expression_element(table_expression(table_reference(naked_identifier:dual)))))) set_operator("
         "keyword:MINUS) select_statement(select_clause(keyword:SELECT select_clause_element(numeric_literal:3)) "
         "from_clause(keyword:FROM from_expression(from_expression_element(table_expression(table_reference("
         "naked_identifier:dual)))))))"},
        {D::Ansi, "WITH RECURSIVE a (n) AS (SELECT 1), b AS (SELECT n FROM a) SELECT n FROM b",
         SegmentKind::WithCompoundStatement,
         "with_compound_statement(keyword:WITH keyword:RECURSIVE common_table_expression(naked_identifier:a "
         "bracketed(start_bracket:( column_reference(naked_identifier:n) end_bracket:)) keyword:AS bracketed("
         "start_bracket:( select_statement(select_clause(keyword:SELECT select_clause_element(numeric_literal:1))) "
         "end_bracket:))) comma:, common_table_expression(naked_identifier:b keyword:AS bracketed(start_bracket:( "
         "select_statement(select_clause(keyword:SELECT select_clause_element(column_reference(naked_identifier:n))) "
         "from_clause(keyword:FROM from_expression(from_expression_element(table_expression(table_reference("
         "naked_identifier:a)))))) end_bracket:))) select_statement(select_clause(keyword:SELECT "
         "select_clause_element(column_reference(naked_identifier:n))) from_clause(keyword:FROM from_expression("
         "from_expression_element(table_expression(table_reference(naked_identifier:b)))))))"},
        {D::Ansi, "SELECT CASE WHEN a = 1 THEN 'x' WHEN b THEN 'y' ELSE 'z' END", SegmentKind::CaseExpression,
         "case_expression(keyword:CASE when_clause(keyword:WHEN expression(column_reference(naked_identifier:a) "
         "comparison_operator:= numeric_literal:1) keyword:THEN quoted_literal:'x') when_clause(keyword:WHEN "
         "column_reference(naked_identifier:b) keyword:THEN quoted_literal:'y') else_clause(keyword:ELSE "
         "quoted_literal:'z') keyword:END)"},
        {D::Ansi, "SELECT sum(a) OVER (PARTITION BY b ORDER BY c DESC ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM t",
         SegmentKind::OverClause,
         "over_clause(keyword:OVER bracketed(start_bracket:( window_definition(partitionby_clause(keyword:PARTITION "
         "keyword:BY column_reference(naked_identifier:b)) orderby_clause(keyword:ORDER keyword:BY column_reference("
         "naked_identifier:c) keyword:DESC) frame_clause(keyword:ROWS keyword:BETWEEN numeric_literal:1 "
         "keyword:PRECEDING keyword:AND keyword:CURRENT keyword:ROW)) end_bracket:)))"},
        {D::Ansi, "SELECT a FROM t GROUP BY ROLLUP (a, b), CUBE (c), GROUPING SETS ((a), ()) HAVING count(*) > 1",
         SegmentKind::GroupByClause,
         "groupby_clause(keyword:GROUP keyword:BY cube_rollup_clause(function_name(function_name_identifier:ROLLUP) "
         "bracketed(start_bracket:( column_reference(naked_identifier:a) comma:, column_reference(naked_identifier:b) "
         "end_bracket:))) comma:, cube_rollup_clause(function_name(function_name_identifier:CUBE) bracketed("
         "start_bracket:( column_reference(naked_identifier:c) end_bracket:))) comma:, grouping_sets_clause("
         "keyword:GROUPING keyword:SETS bracketed(start_bracket:( bracketed(start_bracket:( column_reference("
         "naked_identifier:a) end_bracket:)) comma:, bracketed(start_bracket:( end_bracket:)) end_bracket:))))"},
        {D::Ansi, "SELECT a FROM t GROUP BY a HAVING count(*) > 1", SegmentKind::HavingClause,
         "having_clause(keyword:HAVING expression(function(function_name(function_name_identifier:count) bracketed("
         "start_bracket:( star:* end_bracket:))) comparison_operator:> numeric_literal:1))"},
        {D::Ansi, "SELECT x FROM (SELECT 1 AS x) AS d", SegmentKind::FromExpressionElement,
         "from_expression_element(table_expression(bracketed(start_bracket:( select_statement(select_clause("
         "keyword:SELECT select_clause_element(numeric_literal:1 alias_expression(keyword:AS naked_identifier:x)))) "
         "end_bracket:))) alias_expression(keyword:AS naked_identifier:d))"},
        {D::Snowflake, "SELECT a FROM t QUALIFY row_number() OVER (ORDER BY a) = 1", SegmentKind::QualifyClause,
         "qualify_clause(keyword:QUALIFY expression(function(function_name(function_name_identifier:row_number) "
         "bracketed(start_bracket:( end_bracket:)) over_clause(keyword:OVER bracketed(start_bracket:( "
         "window_definition(orderby_clause(keyword:ORDER keyword:BY column_reference(naked_identifier:a))) "
         "end_bracket:)))) comparison_operator:= numeric_literal:1))"},
        {D::Db2, "SELECT a FROM t FETCH FIRST 5 ROWS ONLY", SegmentKind::LimitClause,
         "limit_clause(keyword:FETCH keyword:FIRST numeric_literal:5 keyword:ROWS keyword:ONLY)"},
        {D::Sqlite, "SELECT a FROM t LIMIT 1 OFFSET 2", SegmentKind::LimitClause,
         "limit_clause(keyword:LIMIT numeric_literal:1 keyword:OFFSET numeric_literal:2)"},
        {D::Athena, "SELECT a FROM t CROSS JOIN UNNEST(b) AS u (c)", SegmentKind::JoinClause,
         "join_clause(keyword:CROSS keyword:JOIN from_expression_element(table_expression(function(function_name("
         "function_name_identifier:UNNEST) bracketed(start_bracket:( column_reference(naked_identifier:b) "
         "end_bracket:)))) alias_expression(keyword:AS naked_identifier:u bracketed(start_bracket:( "
         "naked_identifier:c end_bracket:)))))"},
    });
}

TEST(SqlParser, ExpressionsAreFlatWithOperatorsBesideTheirOperands) {
    expect_outlines({
        {D::Ansi, "SELECT 1 FROM t WHERE a <> 1 OR b + 2 >= c AND NOT d BETWEEN 1 AND 2", SegmentKind::WhereClause,
         "where_clause(keyword:WHERE expression(column_reference(naked_identifier:a) comparison_operator:<> "
         "numeric_literal:1 binary_operator:OR column_reference(naked_identifier:b) binary_operator:+ "
         "numeric_literal:2 comparison_operator:>= column_reference(naked_identifier:c) binary_operator:AND "
         "keyword:NOT column_reference(naked_identifier:d) keyword:BETWEEN numeric_literal:1 keyword:AND "
         "numeric_literal:2))"},
        {D::Postgres, "SELECT CAST(a AS varchar(10)), b::numeric(5, 2), s.f(1)", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT select_clause_element(function(function_name(function_name_identifier:CAST) "
         "bracketed(start_bracket:( column_reference(naked_identifier:a) keyword:AS data_type(data_type_identifier:"
         "varchar bracketed(start_bracket:( numeric_literal:10 end_bracket:))) end_bracket:)))) comma:, "
         "select_clause_element(cast_expression(column_reference(naked_identifier:b) casting_operator::: data_type("
         "data_type_identifier:numeric bracketed(start_bracket:( numeric_literal:5 comma:, numeric_literal:2 "
         "end_bracket:))))) comma:, select_clause_element(function(function_name(naked_identifier:s dot:. "
         "function_name_identifier:f) bracketed(start_bracket:( numeric_literal:1 end_bracket:)))))"},
        {D::Oracle, "SELECT 1, 'x', NULL, TRUE, :p, -2.5e3 FROM dual", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT select_clause_element(numeric_literal:1) comma:, select_clause_element("
         "quoted_literal:'x') comma:, select_clause_element(null_literal:NULL) comma:, select_clause_element("
         "boolean_literal:TRUE) comma:, select_clause_element(parameter::p) comma:, select_clause_element("
         "expression(symbol:- numeric_literal:2.5e3)))"},
        {D::Tsql, "SELECT [a], \"b\" FROM [dbo].[t]", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT select_clause_element(column_reference(quoted_identifier:[a])) comma:, "
         "select_clause_element(column_reference(quoted_identifier:\"b\")))"},
        {D::Mysql, "SELECT `a` FROM `db`.`t`", SegmentKind::TableReference,
         "table_reference(quoted_identifier:`db` dot:. quoted_identifier:`t`)"},
        {D::Ansi, "SELECT (a + 1) * 2, (SELECT max(b) FROM u) AS m", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT select_clause_element(expression(bracketed(start_bracket:( expression("
         "column_reference(naked_identifier:a) binary_operator:+ numeric_literal:1) end_bracket:)) binary_operator:* "
         "numeric_literal:2)) comma:, select_clause_element(bracketed(start_bracket:( select_statement(select_clause("
         "keyword:SELECT select_clause_element(function(function_name(function_name_identifier:max) bracketed("
         "start_bracket:( column_reference(naked_identifier:b) end_bracket:))))) from_clause(keyword:FROM "
         "from_expression(from_expression_element(table_expression(table_reference(naked_identifier:u)))))) "
         "end_bracket:)) alias_expression(keyword:AS naked_identifier:m)))"},
        {D::Ansi, "SELECT 1 FROM t WHERE EXISTS (SELECT 1) AND a NOT IN (1, 2) AND b IS NULL", SegmentKind::WhereClause,
         "where_clause(keyword:WHERE expression(keyword:EXISTS bracketed(start_bracket:( select_statement("
         "select_clause(keyword:SELECT select_clause_element(numeric_literal:1))) end_bracket:)) binary_operator:AND "
         "column_reference(naked_identifier:a) keyword:NOT keyword:IN bracketed(start_bracket:( numeric_literal:1 "
         "comma:, numeric_literal:2 end_bracket:)) binary_operator:AND column_reference(naked_identifier:b) "
         "keyword:IS null_literal:NULL))"},
        {D::Bigquery, "SELECT ARRAY<INT64>[1]", SegmentKind::SelectClauseElement,
         "select_clause_element(expression(data_type(data_type_identifier:ARRAY symbol:< data_type_identifier:INT64 "
         "symbol:>) bracketed(start_square_bracket:[ numeric_literal:1 end_square_bracket:])))"},
        // A field name is followed by its type; after a type without angle brackets "<" compares.
        {D::Bigquery, "SELECT CAST(x AS STRUCT<a INT64>)", SegmentKind::DataType,
         "data_type(data_type_identifier:STRUCT symbol:< naked_identifier:a data_type_identifier:INT64 symbol:>)"},
        {D::Postgres, "SELECT a::date < b", SegmentKind::Expression,
         "expression(cast_expression(column_reference(naked_identifier:a) casting_operator::: "
         "data_type(data_type_identifier:date)) comparison_operator:< column_reference(naked_identifier:b))"},
        // Oracle's outer-join marker follows a column; it calls nothing.
        {D::Oracle, "SELECT 1 FROM a, b WHERE a.id = b.id(+)", SegmentKind::WhereClause,
         "where_clause(keyword:WHERE expression(column_reference(naked_identifier:a dot:. naked_identifier:id) "
         "comparison_operator:= column_reference(naked_identifier:b dot:. naked_identifier:id) start_bracket:( "
         "symbol:+ end_bracket:)))"},
        // Operators the lexer does not know stay operators, whole in PostgreSQL; a type name before a string is a
        // typed literal.
        {D::Postgres, "SELECT a <<< 0 AND b @@ 'x' AND c ? 'k' AND @ d", SegmentKind::Expression,
         "expression(column_reference(naked_identifier:a) binary_operator:<<< numeric_literal:0 "
         "binary_operator:AND column_reference(naked_identifier:b) binary_operator:@@ "
         "quoted_literal:'x' binary_operator:AND column_reference(naked_identifier:c) binary_operator:? "
         "quoted_literal:'k' binary_operator:AND symbol:@ column_reference(naked_identifier:d))"},
        {D::Postgres, "SELECT point '(1,2)', timestamp with time zone 'now'", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT select_clause_element(expression(data_type_identifier:point "
         "quoted_literal:'(1,2)')) comma:, select_clause_element(expression(data_type_identifier:timestamp "
         "keyword:with keyword:time keyword:zone quoted_literal:'now')))"},
        {D::Tsql, "SELECT name 'alias' FROM t", SegmentKind::SelectClauseElement,
         "select_clause_element(column_reference(naked_identifier:name))"},
        {D::Sparksql, "SELECT /*+ BROADCAST(t) */ a", SegmentKind::SelectClause,
         "select_clause(keyword:SELECT block_comment:/*+ BROADCAST(t) */ select_clause_element(column_reference("
         "naked_identifier:a)))"},
    });
}

TEST(SqlParser, ChangingStatementsHaveTheirSegments) {
    expect_outlines({
        {D::Postgres, "INSERT INTO s.t (a) SELECT x FROM u ON CONFLICT (a) DO NOTHING RETURNING a",
         SegmentKind::InsertStatement,
         "insert_statement(keyword:INSERT keyword:INTO table_reference(naked_identifier:s dot:. naked_identifier:t) "
         "bracketed(start_bracket:( column_reference(naked_identifier:a) end_bracket:)) select_statement("
         "select_clause(keyword:SELECT select_clause_element(column_reference(naked_identifier:x))) from_clause("
         "keyword:FROM from_expression(from_expression_element(table_expression(table_reference(naked_identifier:u)"
         "))))) keyword:ON keyword:CONFLICT bracketed(start_bracket:( column_reference(naked_identifier:a) "
         "end_bracket:)) keyword:DO keyword:NOTHING returning_clause(keyword:RETURNING select_clause_element("
         "column_reference(naked_identifier:a))))"},
        {D::Ansi, "INSERT INTO t VALUES (1, now())", SegmentKind::ValuesClause,
         "values_clause(keyword:VALUES bracketed(start_bracket:( numeric_literal:1 comma:, function(function_name("
         "function_name_identifier:now) bracketed(start_bracket:( end_bracket:))) end_bracket:)))"},
        {D::Tsql, "UPDATE t SET a = 1 OUTPUT inserted.a WHERE b = 2", SegmentKind::UpdateStatement,
         "update_statement(keyword:UPDATE table_reference(naked_identifier:t) set_clause_list(keyword:SET set_clause("
         "column_reference(naked_identifier:a) symbol:= numeric_literal:1)) returning_clause(keyword:OUTPUT "
         "select_clause_element(column_reference(naked_identifier:inserted dot:. naked_identifier:a))) where_clause("
         "keyword:WHERE expression(column_reference(naked_identifier:b) comparison_operator:= numeric_literal:2)))"},
        {D::Ansi, "DELETE FROM t WHERE a IS NOT NULL", SegmentKind::DeleteStatement,
         "delete_statement(keyword:DELETE keyword:FROM table_reference(naked_identifier:t) where_clause(keyword:WHERE "
         "expression(column_reference(naked_identifier:a) keyword:IS keyword:NOT null_literal:NULL)))"},
        {D::Ansi, "MERGE INTO t USING s ON t.id = s.id WHEN MATCHED THEN DELETE", SegmentKind::MergeStatement,
         "merge_statement(keyword:MERGE keyword:INTO table_reference(naked_identifier:t) keyword:USING "
         "from_expression_element(table_expression(table_reference(naked_identifier:s))) join_on_condition(keyword:ON "
         "expression(column_reference(naked_identifier:t dot:. naked_identifier:id) comparison_operator:= "
         "column_reference(naked_identifier:s dot:. naked_identifier:id))) merge_match(keyword:WHEN keyword:MATCHED "
         "keyword:THEN keyword:DELETE))"},
        {D::Ansi, "CREATE TABLE t (id int PRIMARY KEY, p int REFERENCES parent (id))", SegmentKind::CreateTableStatement,
         "create_table_statement(keyword:CREATE keyword:TABLE table_reference(naked_identifier:t) bracketed("
         "start_bracket:( column_definition(naked_identifier:id data_type(data_type_identifier:int) keyword:PRIMARY "
         "keyword:KEY) comma:, column_definition(naked_identifier:p data_type(data_type_identifier:int) "
         "references_clause(keyword:REFERENCES table_reference(naked_identifier:parent) bracketed(start_bracket:( "
         "naked_identifier:id end_bracket:)))) end_bracket:)))"},
        {D::Ansi, "CREATE VIEW v (a) AS SELECT 1", SegmentKind::CreateViewStatement,
         "create_view_statement(keyword:CREATE keyword:VIEW table_reference(naked_identifier:v) bracketed("
         "start_bracket:( column_reference(naked_identifier:a) end_bracket:)) keyword:AS select_statement("
         "select_clause(keyword:SELECT select_clause_element(numeric_literal:1))))"},
        {D::Postgres, "CREATE UNIQUE INDEX i ON t (a, lower(b))", SegmentKind::CreateIndexStatement,
         "create_index_statement(keyword:CREATE keyword:UNIQUE keyword:INDEX object_reference(naked_identifier:i) "
         "keyword:ON table_reference(naked_identifier:t) bracketed(start_bracket:( column_reference("
         "naked_identifier:a) comma:, function(function_name(function_name_identifier:lower) bracketed(start_bracket:( "
         "column_reference(naked_identifier:b) end_bracket:))) end_bracket:)))"},
        {D::Tsql, "DROP INDEX i ON t", SegmentKind::DropIndexStatement,
         "drop_index_statement(keyword:DROP keyword:INDEX object_reference(naked_identifier:i) keyword:ON "
         "table_reference(naked_identifier:t))"},
        {D::Postgres, "DROP FUNCTION IF EXISTS f(int)", SegmentKind::DropFunctionStatement,
         "drop_function_statement(keyword:DROP keyword:FUNCTION keyword:IF keyword:EXISTS function_name("
         "function_name_identifier:f) bracketed(start_bracket:( naked_identifier:int end_bracket:)))"},
        {D::Ansi, "DROP SEQUENCE s CASCADE", SegmentKind::DropStatement,
         "drop_statement(keyword:DROP keyword:SEQUENCE object_reference(naked_identifier:s) keyword:CASCADE)"},
        {D::Snowflake, "CREATE DATABASE d", SegmentKind::CreateDatabaseStatement,
         "create_database_statement(keyword:CREATE keyword:DATABASE database_reference(naked_identifier:d))"},
        {D::Mysql, "USE d", SegmentKind::UseStatement, "use_statement(keyword:USE database_reference(naked_identifier:d))"},
        {D::Ansi, "TRUNCATE TABLE a, b", SegmentKind::TruncateStatement,
         "truncate_table_statement(keyword:TRUNCATE keyword:TABLE table_reference(naked_identifier:a) comma:, "
         "table_reference(naked_identifier:b))"},
        {D::Mysql, "CREATE PROCEDURE p() BEGIN UPDATE t SET a = 1; END", SegmentKind::CreateProcedureStatement,
         "create_procedure_statement(keyword:CREATE keyword:PROCEDURE object_reference(naked_identifier:p) bracketed("
         "start_bracket:( end_bracket:)) procedural_body(keyword:BEGIN statement(update_statement(keyword:UPDATE "
         "table_reference(naked_identifier:t) set_clause_list(keyword:SET set_clause(column_reference("
         "naked_identifier:a) symbol:= numeric_literal:1)))) statement_terminator:; keyword:END))"},
    });
}

TEST(SqlParser, StatementsKeepTheirRangesAndCommentsStayOutside) {
    const std::string text = "-- head\nSELECT 1; /* between */ SELECT a\n  FROM t -- tail\n;";
    const auto tree = parse(text, D::Ansi);
    EXPECT_EQ(outline(tree, tree.root(), true),
              "file@0-59(inline_comment:-- head statement@8-16(select_statement@8-16(select_clause@8-16("
              "keyword:SELECT select_clause_element@15-16(numeric_literal:1)))) statement_terminator:; "
              "block_comment:/* between */ statement@32-49(select_statement@32-49(select_clause@32-40(keyword:SELECT "
              "select_clause_element@39-40(column_reference@39-40(naked_identifier:a))) from_clause@43-49(keyword:FROM "
              "from_expression@48-49(from_expression_element@48-49(table_expression@48-49(table_reference@48-49("
              "naked_identifier:t))))))) inline_comment:-- tail statement_terminator:;)");
}

// Text that no rule places: the rest of its statement, or a whole statement
// that starts with no known word, becomes one flat unparsable segment.
TEST(SqlParser, TextNoRulePlacesIsUnparsable) {
    struct Case {
        D dialect;
        std::string text;
        std::string unparsable;  // the raw texts of the unparsable segments, "|"-separated
    };
    const std::vector<Case> cases = {
        {D::Ansi, "FOO bar; SELECT 1", "FOO bar"},
        {D::Ansi, "SELECT 1 FROM t WHERE a = 1 ) x", ") x"},
        {D::Ansi, "SELECT (1 2) FROM t", "2"},
        {D::Postgres, "\\set x 1\nSELECT :x;\n\\d t", ""},
        // A client command ends the statement before it; COPY data rows are no SQL, quotes and all.
        {D::Postgres, "SELECT 1 AS x \\gset\nCOPY t (a) FROM stdin;\nit's\t1\n\\.\nSELECT 2;", ""},
        {D::Ansi, std::string("SELECT 1 \x01\x02", 11), std::string("\x01\x02", 2)},
        {D::Ansi, "SELECT 1", ""},
    };
    for (const auto& c : cases) {
        const auto tree = parse(c.text, c.dialect);
        std::string found;
        for (auto id : zarnu_sql::search(tree, tree.root(), {SegmentKind::Unparsable})) {
            if (!found.empty()) found += '|';
            found += tree.raw(id);
        }
        EXPECT_EQ(found, c.unparsable) << c.text;
    }
}

std::string nested(std::size_t depth, std::string_view open, std::string_view core, std::string_view close) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += open;
    out += core;
    for (std::size_t i = 0; i < depth; ++i) out += close;
    return out;
}

// Past 1,000 levels the parse stops with an error naming the limit; up to
// it the tree is built (on the ordinary stack, sanitizers included).
TEST(SqlParser, NestingPastTheLimitIsAnErrorNamingIt) {
    struct Case {
        std::string name;
        std::string text;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"1,000 brackets", "SELECT " + nested(1000, "(", "1", ")"), false},
        {"1,001 brackets", "SELECT " + nested(1001, "(", "1", ")"), true},
        {"1,000 subqueries", "SELECT " + nested(999, "(SELECT ", "1", ")"), false},
        {"1,001 CASE expressions", "SELECT " + nested(1001, "CASE WHEN a THEN ", "1", " END"), true},
        {"1,000 CASE expressions", "SELECT " + nested(1000, "CASE WHEN a THEN ", "1", " END"), false},
        {"1,001 EXPLAINs", nested(1001, "EXPLAIN ", "SELECT 1", ""), true},
        {"100,000 unclosed brackets", "SELECT " + std::string(100000, '('), true},
        // Square brackets, ARRAY literals and subscripts go through the same limit.
        {"1,000 array literals", "SELECT " + nested(1000, "[", "1", "]"), false},
        {"1,001 array literals", "SELECT " + nested(1001, "[", "1", "]"), true},
        {"100,000 unclosed square brackets", "SELECT " + std::string(100000, '['), true},
        {"100,000 ARRAY literals", "SELECT " + nested(100000, "ARRAY[", "1", "]"), true},
        {"100,000 subscripts", "SELECT " + nested(100000, "a[", "1", "]"), true},
        {"100,000 brackets in a later statement", "SELECT 1; SELECT " + nested(100000, "(", "1", ")"), true},
    };
    for (const auto& c : cases) {
        auto outcome = zarnu_sql::parse_sql(c.text, D::Ansi);
        EXPECT_EQ(outcome.error.has_value(), c.fails) << c.name;
        EXPECT_EQ(outcome.tree.has_value(), !c.fails) << c.name;
        if (outcome.error) {
            EXPECT_EQ(*outcome.error, "nesting deeper than 1000 levels") << c.name;
        }
    }
}

TEST(SqlParser, EmptyTextGivesNoTreeAndBlankTextAnEmptyFile) {
    auto empty = zarnu_sql::parse_sql("", D::Ansi);
    EXPECT_FALSE(empty.tree);
    EXPECT_FALSE(empty.error);
    const std::string blank = " \n\t\n";
    const auto tree = parse(blank, D::Ansi);
    EXPECT_EQ(outline(tree, tree.root()), "file()");
}

}  // namespace
