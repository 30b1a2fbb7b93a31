// Statement splitting and classification, through the statement facts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/parser.hpp"

namespace {

using D = zarnu_sql::SqlDialectKind;

// "kind lines" per statement, e.g. "select 1-1".
std::vector<std::string> statements(const std::string& text, D dialect) {
    auto outcome = zarnu_sql::parse_sql(text, dialect);
    if (!outcome.tree) {
        ADD_FAILURE() << "no tree for " << text;
        return {};
    }
    const zarnu_core::LineIndex lines(text);
    std::vector<std::string> out;
    for (const auto& s : zarnu_sql::facts::extract(*outcome.tree, lines, true).statements) {
        out.push_back(std::string(zarnu_sql::statement_kind_label(s.kind)) + " " + std::to_string(s.start_line) + "-" +
                      std::to_string(s.end_line));
    }
    return out;
}

struct Case {
    D dialect;
    std::string text;
    std::vector<std::string> statements;
};

void expect_statements(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(statements(c.text, c.dialect), c.statements) << zarnu_sql::dialect_label(c.dialect) << ": " << c.text;
    }
}

TEST(SqlStatements, SplitAtTerminatorsBatchesAndBodies) {
    expect_statements({
        {D::Ansi, "SELECT 1; SELECT 2;SELECT 3", {"select 1-1", "select 1-1", "select 1-1"}},
        {D::Ansi, "SELECT 'a;b'; -- x;\nSELECT 2 /* ; */", {"select 1-1", "select 2-2"}},
        {D::Ansi, ";;\n\n  SELECT\n 1\n;\n", {"select 3-4"}},
        // T-SQL: a GO line ends a batch; a procedure runs to the end of its batch.
        {D::Tsql, "SELECT 1\nGO\nCREATE PROCEDURE p AS\nSELECT 1;\nUPDATE t SET a = 1;\nGO 2\nSELECT 2",
         {"select 1-1", "procedural 3-5", "select 7-7"}},
        {D::Tsql, "SELECT go FROM t", {"select 1-1"}},
        // A body's own statements do not end the statement that holds them.
        {D::Mysql, "CREATE PROCEDURE p()\nBEGIN\n  UPDATE t SET a = 1;\n  IF x THEN SELECT 1; END IF;\nEND;\nSELECT 2;",
         {"procedural 1-5", "select 6-6"}},
        {D::Oracle, "CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  DELETE FROM t;\nEND;\n/\nSELECT 1 FROM dual;",
         {"procedural 1-4", "select 6-6"}},
        {D::Postgres, "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql; SELECT 2",
         {"procedural 1-1", "select 1-1"}},
        {D::Tsql, "BEGIN TRAN; UPDATE t SET a=1; COMMIT", {"transaction_control 1-1", "update 1-1", "transaction_control 1-1"}},
        // Client commands run to the end of their line and place nothing, nor do COPY data rows.
        {D::Postgres, "\\set x 1\nSELECT :x;\n\\d t", {"select 2-2"}},
        {D::Postgres, "SELECT 1 AS x \\gset\nCOPY t (a) FROM stdin;\nit's\t1\nSELECT;\n\\.\nSELECT 2;",
         {"select 1-1", "unknown 2-2", "select 6-6"}},
        {D::Mysql, "SELECT 1\\G\nSELECT 2;", {"select 1-1", "select 2-2"}},
        // A body quoted in dollars is plainly PostgreSQL's: its ";" ends it even in T-SQL, and
        // where dollar quoting is unknown its inner ";" splits nothing.
        {D::Tsql, "CREATE FUNCTION f(a float8[]) RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;\nDROP TABLE t;\nDELETE FROM t;",
         {"procedural 1-1", "drop 2-2", "delete 3-3"}},
        {D::Bigquery, "DO LANGUAGE plpgsql\n$$\nBEGIN\n  UPDATE t SET a = 1;\nEND\n$$;\nSELECT 1;", {"unknown 1-6", "select 7-7"}},
    });
}

// Where the terminator is optional, a statement word first on a line starts
// a statement, unless the statement before expects it there or it stands
// inside brackets.
TEST(SqlStatements, TsqlStatementsEndWithoutTerminator) {
    expect_statements({
        {D::Tsql, "INSERT INTO t VALUES (1)\nDELETE FROM t", {"insert 1-1", "delete 2-2"}},
        {D::Tsql, "INSERT INTO t (a)\nSELECT a FROM u\nUPDATE t\nSET a = 1\nWHERE b = 2", {"insert 1-2", "update 3-5"}},
        {D::Tsql, "WITH x AS (SELECT 1 AS a)\nSELECT a FROM x\nSELECT 1\nUNION ALL\nSELECT 2",
         {"with_select 1-2", "set_operation 3-5"}},
        {D::Tsql, "SELECT * FROM t WHERE a IN (\nSELECT a FROM u)\nDELETE FROM t WHERE a = 1", {"select 1-2", "delete 3-3"}},
        {D::Tsql, "IF @x = 1\nBEGIN\n  UPDATE t SET a = 1\n  DELETE FROM t\nEND\nSELECT 1",
         {"unknown 1-1", "update 2-5", "select 6-6"}},
        {D::Tsql, "SET NOCOUNT ON\nEXEC p\nRAISERROR('x', 16, 1)\nSELECT a FROM t\nWITH (NOLOCK)",
         {"unknown 1-1", "unknown 2-2", "unknown 3-3", "select 4-5"}},
        // A procedure still runs to the end of its batch.
        {D::Tsql, "CREATE PROCEDURE p AS\nSET NOCOUNT ON\nSELECT 1\nGO\nSELECT 2", {"procedural 1-3", "select 5-5"}},
        // Elsewhere it starts one too, and the left-out ";" is flagged (below).
        {D::Ansi, "INSERT INTO t VALUES (1)\nDELETE FROM t", {"insert 1-1", "delete 2-2"}},
    });
}

// T-SQL without terminators: a statement word continues the statement
// before where that one is not complete or its grammar goes on with it, and
// starts one where it is complete, on a new line or the same one. Each row:
// the statements, the objects read and written, and the change-risk items
// (a wrong split shows as a false drop, a false "without WHERE" or a lost
// read).
TEST(SqlStatements, TsqlStatementWordsSplitOnlyWhereTheStatementBeforeIsComplete) {
    struct Row {
        std::string text;
        std::vector<std::string> statements;
        std::uint32_t reads;
        std::uint32_t writes;
        std::vector<std::string> risks;  // change-risk item labels in order, reads and writes left out
    };
    const std::vector<Row> rows = {
        {"MERGE INTO tgt WITH (HOLDLOCK) AS t USING src AS s ON t.id = s.id\nWHEN MATCHED THEN\nUPDATE SET a = s.a\n"
         "WHEN NOT MATCHED THEN\nINSERT (id, a) VALUES (s.id, s.a);",
         {"merge 1-5"}, 1, 1, {"merge"}},
        {"DECLARE c CURSOR FOR\nSELECT a FROM t WHERE b = 1\nOPEN c\nFETCH NEXT FROM c INTO @a\nCLOSE c\nDEALLOCATE c",
         {"select 1-2", "unknown 3-3", "unknown 4-4", "unknown 5-5", "unknown 6-6"}, 1, 0, {}},
        {"CREATE VIEW v\nWITH SCHEMABINDING\nAS SELECT a FROM dbo.t\nGO\nSELECT 1", {"create_view 1-3", "select 5-5"}, 1, 1,
         {}},
        {"INSERT INTO #x (a)\nEXEC dbo.p;\nSELECT a FROM #x", {"insert 1-2", "select 3-3"}, 1, 1, {}},
        {"ALTER DATABASE SCOPED CONFIGURATION\nSET MAXDOP = 1;", {"unknown 1-2"}, 0, 0, {}},
        {"ALTER SECURITY POLICY p ADD FILTER PREDICATE dbo.f(a) ON dbo.t,\nDROP FILTER PREDICATE ON dbo.u;",
         {"alter_table 1-2"}, 0, 1, {"alter"}},
        {"ALTER TABLE t\nDROP COLUMN c\nALTER TABLE u\nALTER COLUMN d int\nDROP TABLE w",
         {"alter_table 1-2", "alter_table 3-4", "drop 5-5"}, 0, 3, {"alter", "alter", "drop"}},
        {"EXEC sp_configure 'show advanced options', 1\nRECONFIGURE\nSELECT 1", {"unknown 1-1", "unknown 2-2", "select 3-3"},
         0, 0, {}},
        {"SELECT 1 DELETE FROM t", {"select 1-1", "delete 1-1"}, 0, 1, {"delete_without_where"}},
        {"UPDATE t SET a = 1 WHERE b = 2 SELECT @@ROWCOUNT", {"update 1-1", "select 1-1"}, 0, 1, {}},
        {"INSERT INTO t VALUES (1) ;WITH x AS (SELECT 1 AS a) SELECT a FROM x", {"insert 1-1", "with_select 1-1"}, 0, 1,
         {}},
        // Where the grammar goes on, the word stays: OFFSET … FETCH, a table hint, TOP … WITH TIES.
        {"SELECT a FROM t ORDER BY a OFFSET 0 ROWS\nFETCH NEXT 5 ROWS ONLY\nSELECT TOP 1 WITH TIES a FROM u WITH (NOLOCK) ORDER BY a",
         {"select 1-2", "select 3-3"}, 2, 0, {}},
        // A DELETE inside an IF's line still belongs to it, as before.
        {"IF @x = 1 DELETE FROM t WHERE a = 1", {"unknown 1-1"}, 0, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(statements(row.text, D::Tsql), row.statements);
        auto outcome = zarnu_sql::parse_sql(row.text, D::Tsql);
        ASSERT_TRUE(outcome.tree);
        const zarnu_core::LineIndex lines(row.text);
        const auto facts = zarnu_sql::facts::extract(*outcome.tree, lines, true);
        EXPECT_EQ(facts.unparsable_segment_count, 0u);
        EXPECT_EQ(facts.object_read_count, row.reads);
        EXPECT_EQ(facts.object_write_count, row.writes);
        std::vector<std::string> risks;
        for (const auto& item : facts.change_risk_items) {
            const std::string label(zarnu_sql::change_risk_kind_label(item.kind));
            if (label != "read_object" && label != "write_object") risks.push_back(label);
        }
        EXPECT_EQ(risks, row.risks);
    }
}

// Constructs of one dialect or another: each parses whole, and its tables
// reach the facts.
TEST(SqlStatements, DialectConstructsKeepTheirReadsAndWrites) {
    struct Construct {
        D dialect;
        std::string text;
        std::vector<std::string> kinds;
        std::uint32_t reads;
        std::uint32_t writes;
    };
    const std::vector<Construct> constructs = {
        {D::Mysql, "SELECT a INTO OUTFILE '/tmp/x' FIELDS TERMINATED BY ',' FROM t;", {"select"}, 1, 0},
        {D::Mysql, "SELECT * FROM t INTO DUMPFILE '/tmp/x'; SELECT a, b INTO @x, @y FROM u;", {"select", "select"}, 2, 0},
        {D::Mysql, "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; RESIGNAL;", {"unknown", "unknown"}, 0, 0},
        {D::Mysql, "SELECT * FROM t FORCE INDEX (i) JOIN u USE INDEX FOR JOIN (j) ON t.a = u.a;", {"select"}, 2, 0},
        {D::Mysql, "CREATE PROCEDURE p() BEGIN l: LOOP DELETE FROM t; LEAVE l; END LOOP l; REPEAT UPDATE u SET a = 1; "
                   "UNTIL x END REPEAT; END;",
         {"procedural"}, 0, 0},
        {D::Mysql, "# note; SELECT 1\nSELECT 'it\\'s' FROM t;", {"select"}, 1, 0},
        {D::Snowflake, "SELECT * REPLACE ('x' AS a) FROM t; SELECT * EXCLUDE (a, b) FROM t; SELECT u.* EXCLUDE a FROM u;",
         {"select", "select", "select"}, 2, 0},
        {D::Bigquery, "SELECT * EXCEPT (a) FROM t; SELECT x, off FROM UNNEST([1, 2]) AS x WITH OFFSET AS off;",
         {"select", "select"}, 1, 0},
        {D::Bigquery, "EXPORT DATA OPTIONS (uri = 'gs://b/*.csv', format = 'CSV') AS SELECT * FROM t;", {"select"}, 1, 0},
        {D::Bigquery, "ASSERT (SELECT COUNT(*) FROM t) > 0 AS 'no rows';", {"unknown"}, 1, 0},
        {D::Oracle, "BEGIN FOR r IN (SELECT a FROM t) LOOP UPDATE u SET b = r.a; END LOOP; p(1); pkg.p(2); END;",
         {"update"}, 1, 1},
        {D::Oracle, "SELECT MAX(a) KEEP (DENSE_RANK FIRST ORDER BY b) FROM t, u WHERE t.id = u.id(+);", {"select"}, 2, 0},
        {D::Postgres, "\\set x 1\nCOPY t (a) FROM stdin;\n1\n\\.\nSELECT * FROM u \\gset", {"unknown", "select"}, 1, 1},
        {D::Postgres, "SELECT\xC2\xA0" "a FROM t CROSS JOIN unnest(b) WITH ORDINALITY AS z(v, n);", {"select"}, 1, 0},
        {D::Tsql, "SELECT * FROM a JOIN b JOIN c ON b.id = c.id ON a.id = b.id", {"select"}, 3, 0},
    };
    for (const auto& c : constructs) {
        SCOPED_TRACE(std::string(zarnu_sql::dialect_label(c.dialect)) + ": " + c.text);
        auto outcome = zarnu_sql::parse_sql(c.text, c.dialect);
        ASSERT_TRUE(outcome.tree);
        const zarnu_core::LineIndex lines(c.text);
        const auto facts = zarnu_sql::facts::extract(*outcome.tree, lines, false);
        std::vector<std::string> kinds;
        for (const auto& s : facts.statements) kinds.emplace_back(zarnu_sql::statement_kind_label(s.kind));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(facts.unparsable_segment_count, 0u);
        EXPECT_EQ(facts.object_read_count, c.reads);
        EXPECT_EQ(facts.object_write_count, c.writes);
    }
}

TEST(SqlStatements, ClassificationTakesTheFirstMatchingRule) {
    expect_statements({
        {D::Ansi, "INSERT INTO t SELECT * FROM u; SELECT 1", {"insert 1-1", "select 1-1"}},
        {D::Ansi, "\n\n  create index i on t (a)", {"create_other 3-3"}},
        {D::Ansi, "CREATE TABLE t (a int)", {"create_table 1-1"}},
        {D::Ansi, "CREATE TABLE t AS SELECT 1", {"create_table_as 1-1"}},
        {D::Postgres, "CREATE TABLE t AS WITH x AS (SELECT 1) SELECT * FROM x", {"create_table_as 1-1"}},
        {D::Mysql, "CREATE FUNCTION f() RETURNS INT BEGIN INSERT INTO t VALUES (1); RETURN 1; END", {"procedural 1-1"}},
        {D::Ansi, "GRANT SELECT ON t TO u; REVOKE ALL ON t FROM u", {"grant 1-1", "revoke 1-1"}},
        {D::Ansi, "(SELECT 1)", {"unknown 1-1"}},
        {D::Ansi, "SET x = 1; USE db", {"unknown 1-1", "unknown 1-1"}},
        // A plain EXPLAIN plans the statement; EXPLAIN ANALYZE runs it.
        {D::Postgres, "EXPLAIN UPDATE t SET a = 1; EXPLAIN SELECT 1", {"explain 1-1", "explain 1-1"}},
        {D::Postgres, "EXPLAIN ANALYZE UPDATE t SET a = 1; EXPLAIN (ANALYZE, COSTS OFF) DELETE FROM t",
         {"update 1-1", "delete 1-1"}},
        {D::Postgres, "EXPLAIN (ANALYZE false) DELETE FROM t", {"explain 1-1"}},
        {D::Ansi, "SELECT 1 UNION SELECT 2", {"set_operation 1-1"}},
        {D::Ansi, "WITH a AS (SELECT 1) SELECT * FROM a", {"with_select 1-1"}},
        {D::Postgres, "WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x", {"insert 1-1"}},
        {D::Ansi, "MERGE INTO t USING s ON t.a = s.a WHEN MATCHED THEN UPDATE SET b = s.b", {"merge 1-1"}},
        {D::Ansi, "DELETE FROM t; UPDATE t SET a = 1; TRUNCATE t", {"delete 1-1", "update 1-1", "truncate 1-1"}},
        {D::Ansi, "ALTER TABLE t ADD c int; ALTER VIEW v RENAME TO w", {"alter_table 1-1", "alter_table 1-1"}},
        {D::Postgres, "DROP VIEW v; DROP SEQUENCE s; DROP SCHEMA x", {"drop 1-1", "drop 1-1", "drop 1-1"}},
        {D::Postgres, "BEGIN; COMMIT; ROLLBACK; START TRANSACTION",
         {"transaction_control 1-1", "transaction_control 1-1", "transaction_control 1-1", "transaction_control 1-1"}},
        {D::Postgres, "CREATE VIEW v AS SELECT 1; CREATE MATERIALIZED VIEW m AS SELECT 1",
         {"create_view 1-1", "create_view 1-1"}},
        {D::Postgres, "CREATE SCHEMA s; CREATE SEQUENCE q", {"create_other 1-1", "create_other 1-1"}},
        {D::Ansi, "VALUES (1), (2)", {"unknown 1-1"}},
    });
}

}  // namespace
