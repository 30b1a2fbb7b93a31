// Statements that real dialect SQL lost or invented: per case, every
// statement with its kind and lines, the objects written and read, the
// change risks other than objects, the join and CTE flags and the
// unparsable segments, all hand-checked; and no code byte outside a
// statement, an unparsable segment or client input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/sql/dialect.hpp"
#include "facts_table.hpp"

namespace {

using D = zarnu_sql::SqlDialectKind;

struct Case {
    D dialect;
    std::string text;
    std::vector<std::string> statements;  // "kind first-last"
    std::vector<std::string> writes;      // as written (first occurrence), by name
    std::vector<std::string> reads;
    std::vector<std::string> risks;       // change risks other than objects, in the order recorded
    // Non-equi joins, joins without condition, unused CTEs, unparsable segments.
    std::vector<std::uint32_t> flags;
};

struct Outcome {
    std::vector<std::string> statements, writes, reads, risks;
    std::vector<std::uint32_t> flags;
    std::size_t uncovered = 0;
};

Outcome outcome_of(const Case& c) {
    Outcome out;
    const auto table = zarnu_sql_test::table_outcome(c.text, c.dialect);
    if (!table) return out;
    const zarnu_sql::SqlFileFacts& f = table->facts;
    for (const auto& s : f.statements) {
        out.statements.push_back(std::string(zarnu_sql::statement_kind_label(s.kind)) + " " +
                                 std::to_string(s.start_line) + "-" + std::to_string(s.end_line));
    }
    out.writes = table->writes;
    out.reads = table->reads;
    out.risks = table->risks;
    out.flags = {f.join_non_equi_count, f.join_missing_condition_count, f.cte_unused_count,
                 f.unparsable_segment_count};
    out.uncovered = table->uncovered;
    return out;
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome o = outcome_of(c);
        const std::string where = std::string(zarnu_sql::dialect_label(c.dialect)) + ": " + c.text;
        EXPECT_EQ(o.statements, c.statements) << where;
        EXPECT_EQ(o.writes, c.writes) << where;
        EXPECT_EQ(o.reads, c.reads) << where;
        EXPECT_EQ(o.risks, c.risks) << where;
        EXPECT_EQ(o.flags, c.flags) << where;
        EXPECT_EQ(o.uncovered, 0u) << where;
    }
}

// A routine body starts only at the creation of a routine with a body;
// other statements that name FUNCTION, PROCEDURE, TRIGGER or PACKAGE end
// at their own terminator.
TEST(SqlStatementCoverage, NoStatementSwallowedByARoutineGuess) {
    check({
        {D::Tsql, "ALTER TABLE dbo.t DISABLE TRIGGER trg;\nDELETE FROM dbo.t;\nALTER TABLE dbo.t ENABLE TRIGGER trg;",
         {"alter_table 1-1", "delete 2-2", "alter_table 3-3"}, {"dbo.t"}, {},
         {"alter", "alter", "delete_without_where"}, {0, 0, 0, 0}},
        {D::Tsql, "CREATE TABLE dbo.Package (id int);\nDELETE FROM dbo.t;\nDROP TABLE dbo.u;",
         {"create_table 1-1", "delete 2-2", "drop 3-3"}, {"dbo.Package", "dbo.t", "dbo.u"}, {},
         {"drop", "delete_without_where"}, {0, 0, 0, 0}},
        {D::Tsql, "CREATE PARTITION FUNCTION pf (INT) AS RANGE LEFT FOR VALUES (1,100);\nDROP TABLE dbo.old;",
         {"create_other 1-1", "drop 2-2"}, {"dbo.old"}, {}, {"drop"}, {0, 0, 0, 0}},
        {D::Tsql, "ALTER PARTITION FUNCTION pf() SPLIT RANGE (10);\nTRUNCATE TABLE dbo.t;",
         {"alter_table 1-1", "truncate 2-2"}, {"dbo.t", "pf"}, {}, {"alter", "truncate"}, {0, 0, 0, 0}},
        {D::Oracle, "ALTER PROCEDURE p COMPILE;\nDROP TABLE t;", {"alter_table 1-1", "drop 2-2"}, {"p", "t"}, {},
         {"alter", "drop"},
         {0, 0, 0, 0}},
        {D::Oracle, "ALTER SESSION ENABLE COMMIT IN PROCEDURE;\nDROP TABLE t;", {"unknown 1-1", "drop 2-2"}, {"t"},
         {}, {"drop"}, {0, 0, 0, 0}},
        // A real routine still holds its body up to the end of the batch.
        {D::Tsql, "CREATE PROCEDURE p AS\nDELETE FROM t;\nDROP TABLE u;\nGO\nDROP TABLE v;",
         {"procedural 1-3", "drop 5-5"}, {"v"}, {}, {"drop"}, {0, 0, 0, 0}},
        {D::Mysql, "CREATE DEFINER=`root`@`%` PROCEDURE p() BEGIN DELETE FROM t; END;\nDROP TABLE u;",
         {"procedural 1-1", "drop 2-2"}, {"u"}, {}, {"drop"}, {0, 0, 0, 0}},
    });
}

// Other statements that used to vanish into the one before or into nothing.
TEST(SqlStatementCoverage, NothingDisappears) {
    check({
        // A closed definition and a statement word first on the next line:
        // the ";" was left out, and the next statement starts there; an
        // empty unparsable segment marks the missing ";".
        {D::Postgres, "CREATE TABLE t (a int)\nDROP TABLE u;", {"create_table 1-1", "drop 2-2"}, {"t", "u"}, {},
         {"drop"}, {0, 0, 0, 1}},
        {D::Postgres, "CREATE VIEW v AS SELECT * FROM s\nDELETE FROM u;", {"create_view 1-1", "delete 2-2"},
         {"u", "v"}, {"s"}, {"delete_without_where"}, {0, 0, 0, 1}},
        {D::Postgres, "CREATE TABLE t (a int);\nDROP TABLE u;", {"create_table 1-1", "drop 2-2"}, {"t", "u"}, {},
         {"drop"}, {0, 0, 0, 0}},
        {D::Postgres, "CREATE TEMP TABLE t (a int) ON COMMIT\nDROP;", {"create_table 1-2"}, {"t"}, {}, {},
         {0, 0, 0, 0}},
        {D::Snowflake, "PUT file:///tmp/x.csv @%t;\nCOPY INTO t FROM @%t;", {"unknown 1-1", "unknown 2-2"}, {"t"}, {},
         {}, {0, 0, 0, 0}},
        {D::Snowflake, "begin name t4;\ndelete from t;\ndrop table u;\ncommit;",
         {"transaction_control 1-1", "delete 2-2", "drop 3-3", "transaction_control 4-4"}, {"t", "u"}, {},
         {"transaction_control", "drop", "transaction_control", "delete_without_where"}, {0, 0, 0, 0}},
        // COPY rows that no "\." ends run to the end: told as unparsable.
        {D::Postgres, "COPY t FROM STDIN;\n1\t2\nDROP TABLE u;", {"unknown 1-1"}, {"t"}, {}, {}, {0, 0, 0, 1}},
        {D::Postgres, "COPY t FROM STDIN;\n1\t2\n\\.\nDROP TABLE u;", {"unknown 1-1", "drop 4-4"}, {"t", "u"}, {},
         {"drop"}, {0, 0, 0, 0}},
        // T-SQL statements that a line break used to split.
        // OUTPUT … INTO fills its table.
        {D::Tsql, "INSERT INTO t (a)\nOUTPUT INSERTED.* INTO Results\nEXEC dbo.p", {"insert 1-3"}, {"Results", "t"},
         {}, {}, {0, 0, 0, 0}},
        {D::Tsql, "UPDATE OPENQUERY (srv, 'SELECT a FROM t')\nSET a = 1", {"update 1-2"}, {}, {},
         {"update_without_where"}, {0, 0, 0, 0}},
        {D::Tsql, "INSERT INTO t WITH (TABLOCK)\n(a, b)\nSELECT a, b FROM s", {"insert 1-3"}, {"t"}, {"s"}, {},
         {0, 0, 0, 0}},
        // Statements this parser knows only by their first words are kept.
        {D::Tsql, "RESTORE DATABASE d FROM DISK = 'x.bak';", {"unknown 1-1"}, {}, {}, {}, {0, 0, 0, 0}},
        {D::Tsql, "DISABLE TRIGGER trg ON dbo.t;\nSAVE TRAN @v;\n:setvar x 1\nSELECT 1;",
         {"unknown 1-1", "transaction_control 2-2", "select 4-4"}, {}, {}, {"transaction_control"}, {0, 0, 0, 0}},
        {D::Tsql, "SELECT 1\nRESTORE DATABASE d FROM DISK = 'x.bak'\nBACKUP LOG d TO DISK = 'l.bak'",
         {"select 1-1", "unknown 2-2", "unknown 3-3"}, {}, {}, {}, {0, 0, 0, 0}},
    });
}

// Objects come only from where the grammar names a table: no keyword, no
// called function or type; a foreign key's table is read.
TEST(SqlStatementCoverage, ObjectsOnlyFromTableReferences) {
    check({
        {D::Postgres, "truncate table if exists temp;", {"truncate 1-1"}, {"temp"}, {}, {"truncate"}, {0, 0, 0, 0}},
        {D::Bigquery, "DROP TABLE FUNCTION d.f;", {"drop 1-1"}, {"d.f"}, {}, {"drop"}, {0, 0, 0, 0}},
        {D::Tsql, "DROP DATABASE SCOPED CREDENTIAL c;", {"drop 1-1"}, {"c"}, {}, {"drop"}, {0, 0, 0, 0}},
        {D::Postgres, "ALTER TABLE t ADD COLUMN m timestamptz DEFAULT now();", {"alter_table 1-1"}, {"t"}, {},
         {"alter"}, {0, 0, 0, 0}},
        {D::Postgres, "ALTER TABLE t ADD CONSTRAINT f FOREIGN KEY (a) REFERENCES addresses (a);",
         {"alter_table 1-1"}, {"t"}, {"addresses"}, {"alter"}, {0, 0, 0, 0}},
        {D::Postgres, "CREATE TABLE c (id int, p int REFERENCES parents (id), CHECK (p > 0));", {"create_table 1-1"},
         {"c"}, {"parents"}, {}, {0, 0, 0, 0}},
        {D::Oracle, "ALTER TABLE t ADD (c NUMBER(18));", {"alter_table 1-1"}, {"t"}, {}, {"alter"}, {0, 0, 0, 0}},
        {D::Tsql, "INSERT TOP (10) PERCENT INTO t SELECT * FROM s;", {"insert 1-1"}, {"t"}, {"s"}, {},
         {0, 0, 0, 0}},
        {D::Postgres, "INSERT INTO t VALUES (now(), lower('A'));", {"insert 1-1"}, {"t"}, {}, {}, {0, 0, 0, 0}},
        {D::Postgres, "CREATE TABLE p (a int) PARTITION BY RANGE (a);\nCREATE TABLE p1 PARTITION OF p FOR VALUES FROM (1) TO (10);",
         {"create_table 1-1", "create_table 2-2"}, {"p", "p1"}, {}, {}, {0, 0, 0, 0}},
        // Each INTO of a multi-table insert writes its table.
        {D::Oracle, "INSERT ALL INTO a VALUES (1) INTO b VALUES (2) SELECT * FROM dual;", {"insert 1-1"},
         {"a", "b"}, {"dual"}, {}, {0, 0, 0, 0}},
        // DELETE alias FROM table alias: the table is written, not the alias.
        {D::Mysql, "DELETE o FROM orders o JOIN customers c ON o.cid = c.id WHERE c.closed = 1;", {"delete 1-1"},
         {"orders"}, {"customers"}, {}, {0, 0, 0, 0}},
        {D::Tsql, "DELETE t FROM dbo.t AS t JOIN dbo.u AS u ON t.id = u.id;\nDELETE dbo.v WHERE a = 1;",
         {"delete 1-1", "delete 2-2"}, {"dbo.t", "dbo.v"}, {"dbo.u"}, {"delete_without_where"}, {0, 0, 0, 0}},
        // A data change inside a CTE writes its own table only.
        {D::Postgres, "WITH d AS (DELETE FROM t RETURNING *) INSERT INTO u SELECT * FROM d;", {"insert 1-1"},
         {"t", "u"}, {}, {"delete_without_where"}, {0, 0, 0, 0}},
    });
}

// Kinds and facts that carried false risk.
TEST(SqlStatementCoverage, KindsAndFacts) {
    check({
        // Only EXPLAIN ANALYZE runs the statement it explains.
        {D::Postgres, "EXPLAIN DROP TABLE t;\nEXPLAIN DELETE FROM t;\nEXPLAIN ANALYZE DELETE FROM t;",
         {"explain 1-1", "explain 2-2", "delete 3-3"}, {"t"}, {}, {"delete_without_where"}, {0, 0, 0, 0}},
        // The END of a body is no transaction control.
        {D::Sqlite, "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET a = 1; END;\nDROP TABLE v;",
         {"procedural 1-1", "drop 2-2"}, {"v"}, {}, {"drop"}, {0, 0, 0, 0}},
        {D::Postgres, "CREATE FUNCTION f() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;\nEND;\nCOMMIT;",
         {"procedural 1-4", "transaction_control 5-5"}, {}, {}, {"transaction_control"}, {0, 0, 0, 0}},
        {D::Snowflake,
         "CREATE TASK tk WAREHOUSE = w SCHEDULE = '5 MINUTE' AS BEGIN DELETE FROM t WHERE a = 1; END;\nSELECT 1;",
         {"delete 1-1", "select 2-2"}, {"t"}, {}, {}, {0, 0, 0, 0}},
        {D::Mysql, "PREPARE s FROM 'SELECT 1';\nDROP PREPARE s;", {"unknown 1-1", "unknown 2-2"}, {}, {}, {},
         {0, 0, 0, 0}},
        {D::Sparksql, "REPLACE TABLE db.t USING iceberg;", {"create_table 1-1"}, {"db.t"}, {}, {}, {0, 0, 0, 0}},
        // Equality joins through casts, calls and IS NOT DISTINCT FROM.
        {D::Postgres,
         "SELECT * FROM a JOIN b ON a.id::text = b.id::text;\nSELECT * FROM a JOIN b ON lower(a.e) = lower(b.e);\n"
         "SELECT * FROM a JOIN b ON a.id = CAST(b.id AS varchar);\nSELECT * FROM a JOIN b ON a.id IS NOT DISTINCT FROM b.id;",
         {"select 1-1", "select 2-2", "select 3-3", "select 4-4"}, {}, {"a", "b"}, {}, {0, 0, 0, 0}},
        // Still non-equi: a comparison that is no equality, or no column on one side.
        {D::Postgres, "SELECT * FROM a JOIN b ON a.id < b.id;\nSELECT * FROM a JOIN b ON lower(a.e) = 'x';",
         {"select 1-1", "select 2-2"}, {}, {"a", "b"}, {}, {2, 0, 0, 0}},
        // WITH options are no CTEs.
        {D::Bigquery, "CREATE TABLE d.t WITH CONNECTION c OPTIONS (a = 1) AS SELECT 1 AS x;", {"create_table_as 1-1"},
         {"d.t"}, {}, {}, {0, 0, 0, 0}},
        {D::Mysql, "CREATE TABLE v (id INT) WITH SYSTEM VERSIONING;", {"create_table 1-1"}, {"v"}, {}, {},
         {0, 0, 0, 0}},
        // ARRAY JOIN unfolds a column: no table, no missing condition.
        {D::Clickhouse, "SELECT a, x FROM t ARRAY JOIN arr AS x;", {"select 1-1"}, {}, {"t"}, {}, {0, 0, 0, 0}},
    });
}

// Dialect forms that were left unparsable, each in a dialect that has it.
TEST(SqlStatementCoverage, DialectFormsParse) {
    check({
        {D::Clickhouse, "SELECT id, v FROM t ORDER BY v LIMIT 1 BY id;", {"select 1-1"}, {}, {"t"}, {}, {0, 0, 0, 0}},
        {D::Clickhouse, "SELECT quantile(0.5)(x) FROM t;", {"select 1-1"}, {}, {"t"}, {}, {0, 0, 0, 0}},
        {D::Clickhouse, "SYSTEM STOP MERGES t;", {"unknown 1-1"}, {}, {}, {}, {0, 0, 0, 0}},
        {D::Mysql, "SELECT SQL_NO_CACHE a FROM t PARTITION (p1);\nCHECK TABLE t;", {"select 1-1", "unknown 2-2"}, {},
         {"t"}, {}, {0, 0, 0, 0}},
        {D::Sparksql, "ADD JAR '/x.jar';\nSELECT 5BD, 1L FROM t;", {"unknown 1-1", "select 2-2"}, {}, {"t"}, {},
         {0, 0, 0, 0}},
        {D::Sparksql, "INSERT INTO s PARTITION (p = 1) SELECT a FROM t;", {"insert 1-1"}, {"s"}, {"t"}, {},
         {0, 0, 0, 0}},
        {D::Bigquery, "IF x > 1 THEN\n  DELETE FROM t WHERE a = 1;\nEND IF;\nDROP TABLE u;",
         {"delete 1-3", "drop 4-4"}, {"t", "u"}, {}, {"drop"}, {0, 0, 0, 0}},
        {D::Bigquery, "FOR r IN (SELECT a FROM t) DO\n  INSERT INTO u VALUES (r.a);\nEND FOR;", {"insert 1-3"}, {"u"},
         {"t"}, {}, {0, 0, 0, 0}},
        {D::Bigquery, "SELECT * FROM my-project.ds.t;\nSELECT BIGNUMERIC '0';", {"select 1-1", "select 2-2"}, {},
         {"my-project.ds.t"}, {}, {0, 0, 0, 0}},
        {D::Postgres, "SELECT a AS cross FROM t;\nSELECT limit AS renamed FROM t;\nSELECT 'a'\n'b' FROM t;",
         {"select 1-1", "select 2-2", "select 3-4"}, {}, {"t"}, {}, {0, 0, 0, 0}},
        // Only across a line break, with nothing but white space between
        // (MySQL takes any space).
        {D::Postgres, "SELECT 'a' 'b';\nSELECT 'a'\n/* x */ 'b';", {"select 1-1", "select 2-3"}, {}, {}, {},
         {0, 0, 0, 2}},
        {D::Mysql, "SELECT 'a' 'b' FROM t;", {"select 1-1"}, {}, {"t"}, {}, {0, 0, 0, 0}},
        {D::Oracle, "SELECT a FROM t WHERE 3 < = 5;\nSELECT * FROM emp@remote;", {"select 1-1", "select 2-2"}, {},
         {"emp@remote", "t"}, {}, {0, 0, 0, 0}},
        {D::Tsql, "SELECT a FROM t OPTION (RECOMPILE);\nMERGE t USING s ON t.id = s.id WHEN MATCHED THEN DELETE OUTPUT $action;",
         {"select 1-1", "merge 2-2"}, {"t"}, {"s", "t"}, {"merge"}, {0, 0, 0, 0}},
        {D::Snowflake, "SELECT raw:foo::string, raw:a.b[0] FROM t;", {"select 1-1"}, {}, {"t"}, {}, {0, 0, 0, 0}},
        // A column named minus is no set operator.
        {D::Postgres, "SELECT a - b AS minus FROM t ORDER BY a;", {"select 1-1"}, {}, {"t"}, {}, {0, 0, 0, 0}},
    });
}

// T-SQL needs a bracketed name where a name stands; DECLARE @x is T-SQL.
TEST(SqlStatementCoverage, InferenceThenStatements) {
    struct Inferred {
        std::string text;
        D dialect;
        std::vector<std::string> statements;
    };
    const std::vector<Inferred> cases = {
        {"SELECT bits[OFFSET(0)] FROM t;\nSELECT myfn([1,2,3]);", D::Ansi, {"select 1-1", "select 2-2"}},
        {"DECLARE @x int = 1\nDELETE FROM audit", D::Tsql, {"unknown 1-1", "delete 2-2"}},
        {"SELECT [order id] FROM [dbo].[orders]", D::Tsql, {"select 1-1"}},
    };
    for (const auto& c : cases) {
        const auto choice = zarnu_sql::choose_dialect(c.text);
        EXPECT_EQ(zarnu_sql::dialect_label(choice.chosen), zarnu_sql::dialect_label(c.dialect)) << c.text;
        const Outcome o = outcome_of({choice.chosen, c.text, {}, {}, {}, {}, {}});
        EXPECT_EQ(o.statements, c.statements) << c.text;
    }
}

}  // namespace
