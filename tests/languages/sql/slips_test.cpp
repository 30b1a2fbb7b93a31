// One-character slips in SQL text (a ";" left out, a quote or bracket too
// many or too few, a keyword misspelt): a changing statement is never lost
// without an unparsable segment and its warning, and valid text that a
// statement word on a new line continues is not split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facts_table.hpp"
#include "languages/sql/analyzer.hpp"
#include "support/analysis.hpp"

namespace {

using D = zarnu_sql::SqlDialectKind;

const zarnu_test::FrontEnd<zarnu_sql::SqlAnalyzer> kSlipSql{"", "slip.sql"};

struct Row {
    D dialect;
    std::string text;                     // after the dialect line, so it starts on line 2
    std::vector<std::string> statements;  // "kind first-last"
    std::vector<std::string> diagnostics; // "code" or, for an unclosed quote, "code: message"
    std::vector<std::string> writes, reads;
    std::vector<std::string> risks;       // the other change risks, in the order recorded
};

void expect_rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const std::string text = "-- sqlfluff:dialect:" + std::string(zarnu_sql::dialect_label(r.dialect)) + "\n" + r.text;
        SCOPED_TRACE(text);
        const auto a = kSlipSql.analyze(text);
        std::vector<std::string> statements;
        for (const auto& s : a.root.spaces) {
            statements.push_back(*s.name + " " + std::to_string(s.span.start_line) + "-" + std::to_string(s.span.end_line));
        }
        EXPECT_EQ(statements, r.statements);
        std::vector<std::string> diagnostics;
        for (const auto& d : a.diagnostics) {
            diagnostics.push_back(d.code == "sql.unclosed_quote" || d.code == "sql.unclosed_comment" ? d.code + ": " + d.message
                                                                                               : d.code);
        }
        EXPECT_EQ(diagnostics, r.diagnostics);
        const auto out = zarnu_sql_test::table_outcome(text, r.dialect);
        if (!out) continue;
        EXPECT_EQ(out->writes, r.writes);
        EXPECT_EQ(out->reads, r.reads);
        EXPECT_EQ(out->risks, r.risks);
        EXPECT_EQ(out->uncovered, 0u);
    }
}

// Where ";" ends statements, a statement word first on its line starts the
// next statement after any kind of statement that cannot go on with it;
// the left-out ";" is an unparsable segment.
TEST(SqlSlips, ALeftOutTerminatorNeverSwallowsTheNextStatement) {
    expect_rows({
        {D::Postgres, "ALTER TABLE a ADD COLUMN c int\nDROP TABLE b;", {"alter_table 2-2", "drop 3-3"},
         {"sql.unparsable"}, {"a", "b"}, {}, {"alter", "drop"}},
        {D::Postgres, "DROP TABLE a\nDROP TABLE b;", {"drop 2-2", "drop 3-3"}, {"sql.unparsable"}, {"a", "b"}, {},
         {"drop", "drop"}},
        {D::Mysql, "TRUNCATE a\nDELETE FROM b;", {"truncate 2-2", "delete 3-3"}, {"sql.unparsable"}, {"a", "b"}, {},
         {"truncate", "delete_without_where"}},
        {D::Snowflake, "GRANT SELECT ON a TO bob\nUPDATE b SET y = 2;", {"grant 2-2", "update 3-3"},
         {"sql.unparsable"}, {"b"}, {}, {"grant_revoke", "update_without_where"}},
        {D::Ansi, "SET x = 1\nINSERT INTO b VALUES (2);", {"unknown 2-2", "insert 3-3"}, {"sql.unparsable"}, {"b"},
         {}, {}},
        {D::Postgres, "CREATE INDEX i ON t (a)\nMERGE INTO b USING c ON b.x = c.x WHEN MATCHED THEN DELETE;",
         {"create_other 2-2", "merge 3-3"}, {"sql.unparsable"}, {"b", "t"}, {"c"}, {"merge"}},
        {D::Postgres, "INSERT INTO a VALUES (1)\nWITH x AS (SELECT 1) DELETE FROM b;", {"insert 2-2", "delete 3-3"},
         {"sql.unparsable"}, {"a", "b"}, {}, {"delete_without_where"}},
        {D::Postgres, "SELECT * FROM a FOR UPDATE\nUPDATE a SET y = 1 WHERE x = 1;", {"select 2-2", "update 3-3"},
         {"sql.unparsable"}, {"a"}, {"a"}, {}},
        // DELETE FROM⏎DELETE FROM b: the second DELETE is no table of the first.
        {D::Postgres, "DELETE FROM\n\nDELETE FROM b;", {"delete 2-2", "delete 4-4"}, {"sql.unparsable"}, {"b"}, {},
         {"delete_without_where", "delete_without_where"}},
        // An Oracle MERGE's DELETE WHERE is no DELETE statement (the grammar
        // does not read it yet).
        {D::Oracle, "MERGE INTO t USING s ON (t.a = s.a) WHEN MATCHED THEN UPDATE SET t.b = s.b\n  DELETE WHERE t.b = 0;",
         {"merge 2-3"}, {"sql.unparsable"}, {"t"}, {"s"}, {"merge"}},
        {D::Bigquery,
         "LOAD DATA INTO d.t1 FROM FILES(format = 'CSV', uris = ['gs://b/a.csv'])\n"
         "LOAD DATA INTO d.t2 FROM FILES(format = 'CSV', uris = ['gs://b/b.csv']);",
         {"unknown 2-2", "unknown 3-3"}, {"sql.unparsable"}, {"d.t1", "d.t2"}, {}, {}},
        // Loading and unloading statements that lose their table or query
        // before the next line's statement.
        {D::Mysql, "LOAD DATA INFILE 'x'\nDELETE FROM t;", {"unknown 2-2", "delete 3-3"}, {"sql.unparsable"}, {"t"},
         {}, {"delete_without_where"}},
        {D::Snowflake, "COPY INTO @s\nDELETE FROM u;", {"unknown 2-2", "delete 3-3"}, {"sql.unparsable"}, {"u"}, {},
         {"delete_without_where"}},
        {D::Bigquery, "FROM t\n|> AS x\nDELETE FROM u;", {"select 2-3", "delete 4-4"}, {"sql.unparsable"}, {"u"},
         {"t"}, {"delete_without_where"}},
    });
}

// Valid text whose statement goes on with a statement word on a new line
// stays one statement, with nothing unparsable.
TEST(SqlSlips, StatementWordsThatGoOnWithTheirStatement) {
    expect_rows({
        {D::Postgres, "CREATE SCHEMA s\n  CREATE TABLE t (a int)\n  GRANT SELECT ON t TO bob;", {"create_other 2-4"},
         {}, {}, {}, {}},
        {D::Postgres, "ALTER TABLE t\n  DROP COLUMN c;", {"alter_table 2-3"}, {}, {"t"}, {}, {"alter"}},
        {D::Postgres, "ALTER TABLE t ALTER COLUMN c\n  DROP DEFAULT;", {"alter_table 2-3"}, {}, {"t"}, {}, {"alter"}},
        {D::Mysql, "ALTER TABLE t\n  DROP INDEX i;", {"alter_table 2-3"}, {}, {"t"}, {}, {"alter"}},
        {D::Postgres, "ALTER DEFAULT PRIVILEGES IN SCHEMA s\n  GRANT SELECT ON TABLES TO bob;", {"unknown 2-3"}, {},
         {}, {}, {}},
        // A rule's action writes and reads what it names.
        {D::Postgres, "CREATE RULE r AS ON DELETE TO t DO INSTEAD\n  DELETE FROM u;", {"create_other 2-3"}, {},
         {"u"}, {}, {"delete_without_where"}},
        {D::Postgres, "CREATE RULE r AS ON INSERT TO t DO ALSO INSERT INTO u\n  SELECT * FROM v;",
         {"create_other 2-3"}, {}, {"u"}, {"v"}, {}},
        {D::Postgres, "CREATE RULE r AS ON INSERT TO t DO INSTEAD\n  WITH x AS (SELECT 1)\n  INSERT INTO u SELECT 1;",
         {"create_other 2-4"}, {}, {"u"}, {}, {}},
        {D::Postgres, "GRANT SELECT, INSERT,\n  UPDATE ON t TO bob;", {"grant 2-3"}, {}, {}, {}, {"grant_revoke"}},
        {D::Postgres, "CREATE TRIGGER tr BEFORE INSERT OR\n  UPDATE ON t FOR EACH ROW EXECUTE FUNCTION f();",
         {"procedural 2-3"}, {}, {}, {}, {}},
        // A body that may be one bare statement keeps it.
        {D::Mysql, "CREATE PROCEDURE p()\nDELETE FROM t;", {"procedural 2-3"}, {}, {}, {}, {}},
    });
}

// A quote that never closes is an unparsable segment to the end of the text
// (a bracketed name to the end of its line), with a warning that says where
// it opened; a quote that closes or opens right against a name, a closing
// bracket that closes nothing, a bracket never closed and a misspelt TABLE
// are unparsable too.
TEST(SqlSlips, QuotesBracketsAndMisspeltWordsAreFlagged) {
    expect_rows({
        {D::Postgres, "TRUNCATE a;\nSELECT 'x;\nTRUNCATE b;\nDROP TABLE c;", {"truncate 2-2", "select 3-5"},
         {"sql.unparsable",
          "sql.unclosed_quote: string literal opened on line 3 is never closed; the rest of the file is unparsable"},
         {"a"}, {}, {"truncate"}},
        {D::Postgres, "DELETE FROM t \"x\nWHERE a = 1;", {"delete 2-3"},
         {"sql.unparsable",
          "sql.unclosed_quote: quoted name opened on line 2 is never closed; the rest of the file is unparsable"},
         {"t"}, {}, {}},
        {D::Tsql, "DROP TABLE a[b;\nDROP TABLE c;", {"drop 2-2", "drop 3-3"},
         {"sql.unparsable",
          "sql.unclosed_quote: quoted name opened on line 2 is not closed on its line; the rest of the line is "
          "unparsable"},
         {"a", "c"}, {}, {"drop", "drop"}},
        // A quote left out pairs every later quote wrongly: the first pair
        // that closes against a name shows it, the last quote is left open.
        {D::Postgres, "SELECT f('v3, true);\nDROP TABLE t;\nSELECT f('v1', true);", {"select 2-4"},
         {"sql.unparsable",
          "sql.unclosed_quote: string literal opened on line 4 is never closed; the rest of the file is unparsable"},
         {}, {}, {}},
        {D::Postgres, "SELECT 'abc'def;\nDROP TABLE t;", {"select 2-2", "drop 3-3"}, {"sql.unparsable"}, {"t"}, {},
         {"drop"}},
        {D::Postgres, "COPY t TO stdou't CSV';\nDROP TABLE t;", {"unknown 2-2", "drop 3-3"}, {"sql.unparsable"}, {"t"},
         {}, {"drop"}},
        {D::Oracle, "SELECT DATE'2024-01-01' FROM t;", {"select 2-2"}, {}, {}, {"t"}, {}},
        {D::Postgres, "ALTER] TABLE t ADD c int;", {"alter_table 2-2"}, {"sql.unparsable"}, {}, {}, {"alter"}},
        {D::Postgres, "ALTER TALBE t ADD c int;\nDROP TABLE u;", {"alter_table 2-2", "drop 3-3"}, {"sql.unparsable"},
         {"u"}, {}, {"alter", "drop"}},
        {D::Postgres, "SELECT count(* FROM t;", {"select 2-2"}, {"sql.unparsable"}, {}, {}, {}},
    });
}

// Bodies of type methods, packages and tasks are one statement, whose
// statements do not count on their own; where the statement holds
// unparsable text without the word WHERE, its missing WHERE still counts.
TEST(SqlSlips, BodiesAreOneStatementAndIncompleteStatementsKeepTheirRisk) {
    expect_rows({
        {D::Oracle,
         "CREATE TYPE BODY t IS MEMBER FUNCTION f RETURN NUMBER IS BEGIN DELETE FROM audit_log; RETURN 1; END; END;\n/",
         {"procedural 2-2"}, {}, {}, {}, {}},
        {D::Oracle, "CREATE OR REPLACE PACKAGE BODY p AS\n  PROCEDURE a IS BEGIN DELETE FROM t; END a;\nEND p;\n/\nDROP TABLE x;",
         {"procedural 2-4", "drop 6-6"}, {}, {"x"}, {}, {"drop", "create_or_replace"}},
        {D::Snowflake, "ALTER TASK t1 MODIFY AS BEGIN DELETE FROM t; INSERT INTO t VALUES (1); END;\nSELECT 1;",
         {"insert 2-2", "select 3-3"}, {}, {"t", "t1"}, {}, {"delete_without_where"}},
        {D::Postgres, "DELETE FROM films *;", {"delete 2-2"}, {"sql.unparsable"}, {"films"}, {},
         {"delete_without_where"}},
        {D::Postgres, "DELETE FROM films * WHERE a = 1;", {"delete 2-2"}, {"sql.unparsable"}, {"films"}, {}, {}},
        {D::Postgres, "UPDATE t SET a = 1 ) x;", {"update 2-2"}, {"sql.unparsable"}, {"t"}, {},
         {"update_without_where"}},
    });
}

}  // namespace

namespace {

// After a statement's grammar has ended, whatever kind it is, a changing
// statement on the same line is an unparsable segment, not part of the
// statement before; where ";" is optional it starts a statement of its own.
TEST(SqlSlips, AStatementEndsWhereItsGrammarEnds) {
    expect_rows({
        {D::Postgres, "CREATE TABLE x (a int) DELETE FROM u;", {"create_table 2-2"}, {"sql.unparsable"}, {"x"}, {},
         {}},
        // not a create_table_as reading u
        {D::Postgres, "CREATE TABLE x (a int) DROP TABLE u;", {"create_table 2-2"}, {"sql.unparsable"}, {"x"}, {}, {}},
        {D::Postgres, "CREATE TABLE x (a int) foo bar baz;", {"create_table 2-2"}, {"sql.unparsable"}, {"x"}, {}, {}},
        {D::Postgres, "CREATE TEMP TABLE x (a) ON COMMIT DROP AS SELECT 1;", {"create_table_as 2-2"}, {}, {"x"}, {},
         {}},
        {D::Postgres, "DROP TABLE a DELETE FROM u;", {"drop 2-2"}, {"sql.unparsable"}, {"a"}, {}, {"drop"}},
        {D::Postgres, "TRUNCATE a DELETE FROM u;", {"truncate 2-2"}, {"sql.unparsable"}, {"a"}, {}, {"truncate"}},
        {D::Postgres, "GRANT SELECT ON t TO bob DELETE FROM u;", {"grant 2-2"}, {"sql.unparsable"}, {}, {},
         {"grant_revoke"}},
        {D::Postgres, "BEGIN DELETE FROM u;", {"transaction_control 2-2"}, {"sql.unparsable"}, {}, {},
         {"transaction_control"}},
        {D::Postgres, "SET x = 1 DELETE FROM u;", {"unknown 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "CREATE VIEW v AS SELECT 1 DROP TABLE u;", {"create_view 2-2"}, {"sql.unparsable"}, {"v"}, {},
         {}},
        {D::Postgres, "CREATE INDEX i ON t (a) DELETE FROM u;", {"create_other 2-2"}, {"sql.unparsable"}, {"t"}, {},
         {}},
        {D::Postgres, "CREATE SCHEMA s DELETE FROM u;", {"create_other 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "CREATE SEQUENCE s DELETE FROM u;", {"create_other 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "CREATE TYPE ty AS (a int) DELETE FROM u;", {"create_other 2-2"}, {"sql.unparsable"}, {}, {},
         {}},
        {D::Postgres, "CREATE EXTENSION e DELETE FROM u;", {"create_other 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "CREATE FUNCTION f() RETURNS int AS $$ select 1 $$ LANGUAGE sql DELETE FROM u;",
         {"procedural 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "SELECT 1 FROM t DELETE FROM u;", {"select 2-2"}, {"sql.unparsable"}, {}, {"t"}, {}},
        {D::Postgres, "UPDATE t SET a = 1 WHERE b = 2 DELETE FROM u;", {"update 2-2"}, {"sql.unparsable"}, {"t"}, {},
         {}},
        {D::Postgres, "ALTER FUNCTION f() PARALLEL SAFE ALTER FUNCTION g() PARALLEL SAFE;", {"alter_table 2-2"},
         {"sql.unparsable"}, {"f"}, {}, {"alter"}},
        // A query or a GRANT joined onto a statement read loosely; after a
        // query's select list the word is a bare label (valid PostgreSQL).
        {D::Postgres, "DROP TABLE a SELECT 1;", {"drop 2-2"}, {"sql.unparsable"}, {"a"}, {}, {"drop"}},
        {D::Ansi, "COLLECT STATISTICS ON t COLUMN (c) DELETE * FROM u WHERE id = 1;", {"unknown 2-2"},
         {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "GRANT SELECT ON t TO bob GRANT SELECT ON u TO bob;", {"grant 2-2"}, {"sql.unparsable"}, {}, {},
         {"grant_revoke"}},
        {D::Postgres, "SET x = 1 SELECT 1;", {"unknown 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "ALTER TABLE t ADD c int GRANT SELECT ON t TO bob;", {"alter_table 2-2"}, {"sql.unparsable"},
         {"t"}, {}, {"alter"}},
        {D::Postgres, "CREATE INDEX i ON t (a) SELECT 1;", {"create_other 2-2"}, {"sql.unparsable"}, {"t"}, {}, {}},
        {D::Postgres, "SELECT 1 DELETE FROM u;", {"select 2-2"}, {}, {}, {"u"}, {}},
        {D::Postgres, "GRANT SELECT ON t TO u WITH GRANT OPTION;", {"grant 2-2"}, {}, {}, {}, {"grant_revoke"}},
        {D::Postgres, "REVOKE GRANT OPTION FOR SELECT ON t FROM u;", {"revoke 2-2"}, {}, {}, {}, {"grant_revoke"}},
        {D::Postgres, "DECLARE c CURSOR FOR SELECT 1;", {"unknown 2-2"}, {}, {}, {}, {}},
        {D::Sparksql, "CACHE TABLE c SELECT * FROM t;", {"unknown 2-2"}, {}, {}, {}, {}},
        // Where ";" is optional the DELETE is a statement of its own; a
        // control statement keeps its statement.
        {D::Tsql, "CREATE TABLE x (a int) DELETE FROM u;", {"create_table 2-2", "delete 2-2"}, {}, {"u", "x"}, {},
         {"delete_without_where"}},
        {D::Tsql, "IF OBJECT_ID(N't') IS NOT NULL DROP TABLE t;", {"unknown 2-2"}, {}, {}, {}, {}},
        // Valid text that goes on with a statement word on the next line.
        {D::Postgres, "SELECT a FROM t FOR NO KEY\nUPDATE;", {"select 2-3"}, {}, {}, {"t"}, {}},
        {D::Ansi, "SET QUERY_BAND = 'a=b;'\nUPDATE FOR SESSION VOLATILE;", {"unknown 2-3"}, {}, {}, {}, {}},
    });
}

// A statement that starts with a word that changes something and does not
// match its grammar is unparsable, its known risk kept; statements that are
// read but carry no facts stay quiet. An ALTER of any kind of object alters
// and writes it.
TEST(SqlSlips, ChangingStatementsAreNeverReadSilently) {
    expect_rows({
        {D::Postgres, "ALTER t ADD COLUMN c int;", {"alter_table 2-2"}, {"sql.unparsable"}, {}, {}, {"alter"}},
        {D::Postgres, "ALTER VIEW v2 AS SLEECT 1;", {"alter_table 2-2"}, {"sql.unparsable"}, {"v2"}, {}, {"alter"}},
        {D::Postgres, "CREATE VIEW v AS SLEECT 1;", {"create_view 2-2"}, {"sql.unparsable"}, {"v"}, {}, {}},
        {D::Postgres, "CREATE t (a int);", {"create_other 2-2"}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "DROP t;", {"drop 2-2"}, {"sql.unparsable"}, {}, {}, {"drop"}},
        {D::Postgres, "LOAD t;", {}, {"sql.unparsable"}, {}, {}, {}},
        {D::Postgres, "SET x = 1;\nSHOW x;\nCOMMIT;\nLOAD 'auto_explain';",
         {"unknown 2-2", "unknown 3-3", "transaction_control 4-4", "unknown 5-5"}, {}, {}, {}, {"transaction_control"}},
        {D::Postgres, "ALTER VIEW v1 OWNER TO u;", {"alter_table 2-2"}, {}, {"v1"}, {}, {"alter"}},
        {D::Postgres, "ALTER MATERIALIZED VIEW mv SET (security_barrier);", {"alter_table 2-2"}, {}, {"mv"}, {},
         {"alter"}},
        {D::Postgres, "ALTER SEQUENCE s1 OWNER TO u;", {"alter_table 2-2"}, {}, {"s1"}, {}, {"alter"}},
        {D::Postgres, "ALTER TYPE ty ADD ATTRIBUTE c int;", {"alter_table 2-2"}, {}, {"ty"}, {}, {"alter"}},
        {D::Postgres, "ALTER INDEX i RENAME TO j;", {"alter_table 2-2"}, {}, {"i"}, {}, {"alter"}},
        {D::Postgres, "ALTER INDEX i SET SCHEMA s;", {"alter_table 2-2"}, {}, {"i"}, {}, {"alter"}},
        {D::Snowflake, "ALTER VIEW v RENAME TO w;", {"alter_table 2-2"}, {}, {"v"}, {}, {"alter"}},
        // settings change no object
        {D::Oracle, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD';", {"unknown 2-2"}, {}, {}, {}, {}},
    });
}

// Statements that change data inside other statements, and PostgreSQL
// forms that were read as unparsable.
TEST(SqlSlips, WritesAndRisksOfStatementsInOtherStatements) {
    expect_rows({
        {D::Postgres, "COPY t2 FROM 'data.csv';", {"unknown 2-2"}, {}, {"t2"}, {}, {}},
        {D::Postgres, "COPY t FROM STDIN;\n1\n\\.", {"unknown 2-2"}, {}, {"t"}, {}, {}},
        {D::Snowflake, "COPY INTO t FROM @stage;", {"unknown 2-2"}, {}, {"t"}, {}, {}},
        {D::Postgres, "MERGE INTO ONLY target USING src ON (src.id = target.id) WHEN MATCHED THEN DELETE;",
         {"merge 2-2"}, {}, {"target"}, {"src"}, {"merge"}},
        {D::Postgres, "WITH c AS (UPDATE t4 SET a = 1 RETURNING *) DELETE FROM t5 WHERE a IN (SELECT a FROM c);",
         {"delete 2-2"}, {}, {"t4", "t5"}, {}, {"update_without_where"}},
        {D::Postgres, "PREPARE p AS UPDATE t SET c = 1;", {"unknown 2-2"}, {}, {"t"}, {}, {"update_without_where"}},
        {D::Postgres, "CREATE RULE r AS ON UPDATE TO t1 DO ALSO UPDATE t2 SET c = 1;", {"create_other 2-2"}, {},
         {"t2"}, {}, {"update_without_where"}},
        // A plain EXPLAIN plans its statement and runs none of it.
        {D::Postgres, "EXPLAIN WITH c AS (DELETE FROM t RETURNING *) SELECT * FROM c;", {"explain 2-2"}, {}, {}, {},
         {}},
        {D::Postgres, "TABLE t ORDER BY 1;", {"select 2-2"}, {}, {}, {"t"}, {}},
        {D::Postgres, "SELECT partition FROM p;", {"select 2-2"}, {}, {}, {"p"}, {}},
        {D::Postgres, "SELECT * FROM a JOIN b USING (i) AS x;", {"select 2-2"}, {}, {}, {"a", "b"}, {}},
        {D::Postgres, "SELECT f((SELECT 1), 2);", {"select 2-2"}, {}, {}, {}, {}},
        {D::Postgres, "MERGE INTO t USING a JOIN b ON a.x = b.x ON t.x = a.x WHEN MATCHED THEN DELETE;", {"merge 2-2"},
         {}, {"t"}, {"a", "b"}, {"merge"}},
        {D::Postgres, "SELECT * FROM t ORDER BY x USING ~<~;", {"select 2-2"}, {}, {}, {"t"}, {}},
        {D::Postgres, "SELECT a COLLATE s.english FROM t;", {"select 2-2"}, {}, {}, {"t"}, {}},
        {D::Postgres, "UPDATE t SET v = 1 WHERE a = 1 RETURNING OLD.v;", {"update 2-2"}, {}, {"t"}, {}, {}},
        {D::Postgres, "SELECT * FROM ROWS FROM (f(5), g(10)) AS x(a, b);", {"select 2-2"}, {}, {}, {}, {}},
        // Any type name, with or without modifiers, before a string is a
        // typed literal.
        {D::Postgres, "SELECT widget '(0,0,3)', timestamp(2) without time zone 'now', char(20) 'x', interval(0) '1';",
         {"select 2-2"}, {}, {}, {}, {}},
        {D::Postgres, "SELECT * FROM d WHERE f BETWEEN SYMMETRIC 1 AND 2 ORDER BY minus;", {"select 2-2"}, {}, {},
         {"d"}, {}},
        {D::Postgres, "SELECT a FROM t GROUP BY DISTINCT ROLLUP (a, b), ROLLUP (a, c);", {"select 2-2"}, {}, {}, {"t"},
         {}},
        {D::Postgres, "SELECT COLLATION FOR ('foo'), 'foo' IS NOT NFC NORMALIZED, set('t');", {"select 2-2"}, {}, {},
         {}, {}},
        {D::Postgres, "CREATE TABLE f (a int, b int, FOREIGN KEY (a, b) REFERENCES p ON DELETE SET DEFAULT (a, b));",
         {"create_table 2-2"}, {}, {"f"}, {"p"}, {}},
        {D::Postgres, "SELECT 'x' = any((SELECT a FROM s)::text[]) FROM t;", {"select 2-2"}, {}, {}, {"s", "t"}, {}},
        {D::Postgres, "SELECT * FROM r WHERE b IN ((SELECT 1), (SELECT 2)) AND c = cast((SELECT 1) AS int);",
         {"select 2-2"}, {}, {}, {"r"}, {}},
        {D::Postgres, "SELECT sum(a) OVER (ROWS BETWEEN unbounded.x PRECEDING AND CURRENT ROW) FROM t;", {"select 2-2"},
         {}, {}, {"t"}, {}},
        {D::Postgres, "SELECT interval '1' minute to second(2), f::INTERVAL DAY TO MINUTE AS m FROM t;",
         {"select 2-2"}, {}, {}, {"t"}, {}},
        // A rule's actions in brackets are one statement with it, its ";"
        // inside; each action is read as its kind.
        {D::Postgres, "CREATE RULE r AS ON INSERT TO c DO INSTEAD (DELETE FROM a; UPDATE b SET x = 1 WHERE y = 2);",
         {"create_other 2-2"}, {}, {"a", "b"}, {}, {"delete_without_where"}},
        // COPY … FROM STDOUT and \copy … from stdin read the rows after them.
        {D::Postgres, "COPY t FROM STDOUT;\n1\tbaz\n\\.\nDELETE FROM u;", {"unknown 2-2", "delete 5-5"}, {},
         {"t", "u"}, {}, {"delete_without_where"}},
        {D::Postgres, "\\copy t from stdin\n'New York'\tnew <-> york\n\\.\nDELETE FROM u;", {"delete 5-5"}, {},
         {"u"}, {}, {"delete_without_where"}},
        // A run of operator characters is one operator, less a "+" or "-"
        // at its end unless it holds one of ~!@#%^&|`?.
        {D::Postgres, "SELECT !=- 10, row(1, 2)::t *< row(1, 3)::t, a >=-1 FROM t;", {"select 2-2"}, {}, {}, {"t"}, {}},
        {D::Postgres, "SELECT 1 /* a /* b */ */ x;\nSELECT 1 /* a /* b", {"select 2-2", "select 3-3"},
         {"sql.unparsable",
          "sql.unclosed_comment: comment opened on line 3 is never closed; the rest of the file is unparsable"},
         {}, {}, {}},
    });
}

// Valid PostgreSQL, and psql input, read as PostgreSQL and psql read them:
// calls written as keywords in FROM, subscripted targets of a multi-column
// SET, U& names and literals, strings after standard_conforming_strings is
// off, COPY rows, "\;" and text that \r discards.
TEST(SqlSlips, PostgresAndPsqlInputReadAsTheyRun) {
    expect_rows({
        {D::Postgres, "SELECT * FROM coalesce(1, 2) AS c, COLLATION FOR ('x'::text) col, current_date AS d;",
         {"select 2-2"}, {}, {}, {}, {}},
        {D::Postgres, "UPDATE d SET (f2[1], f1, r.tag) = (SELECT 1, 2, 'x') WHERE f1 = 1;", {"update 2-2"}, {},
         {"d"}, {}, {}},
        {D::Postgres, "SELECT U&'d\\0061t' AS U&\"d\\0061t\";\nSELECT U&'d!0061t' UESCAPE '!' AS U&\"d*0061t\" UESCAPE '*';",
         {"select 2-2", "select 3-3"}, {}, {}, {}, {}},
        {D::Postgres,
         "SET standard_conforming_strings = off;\nSELECT 'a\\\\b\\'cd' AS f2;\nRESET standard_conforming_strings;\n"
         "SELECT 'abcd\\' AS f4;\nDELETE FROM u;",
         {"unknown 2-2", "select 3-3", "unknown 4-4", "select 5-5", "delete 6-6"}, {}, {"u"}, {},
         {"delete_without_where"}},
        // psql sends every line up to "\." as data, also after a row that
        // ended the data with "\." glued to it (CSV has no such marker).
        {D::Postgres, "COPY t FROM stdin;\n1\n;\\.\nDELETE FROM u;\nCOPY t FROM stdin;\n2\n\\.", {"unknown 2-2"},
         {"sql.unparsable"}, {"t"}, {}, {}},
        {D::Postgres, "COPY t FROM stdin CSV;\na\\.\n\\.\nDELETE FROM u;", {"unknown 2-2", "delete 5-5"}, {}, {"t", "u"},
         {}, {"delete_without_where"}},
        {D::Postgres, "SELECT 1 \\;\nCOPY t FROM STDIN \\;\nDELETE FROM u WHERE a = 1 ;\nMoe\n\\.\nSELECT :{?i} AS d;",
         {"select 2-2", "unknown 3-3", "delete 4-4", "select 7-7"}, {}, {"t", "u"}, {}, {}},
        // psql discards its buffer at \r: what it held is no statement.
        {D::Postgres, "** Remember: DO INSTEAD DELETE\n\\p\n\\r\nSELECT 2 \\r\nDELETE FROM u;", {"delete 6-6"}, {},
         {"u"}, {}, {"delete_without_where"}},
        {D::Postgres, "SELECT 2 \\p\n\\g\nDELETE FROM u;", {"select 2-2", "delete 4-4"}, {}, {"u"}, {},
         {"delete_without_where"}},
    });
}

}  // namespace
