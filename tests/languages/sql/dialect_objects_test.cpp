// Dialect statements whose objects, kinds or parse real SQL got wrong: per
// case the statements' kinds, the objects written and read, the flags of a
// missing WHERE, the unparsable segments and the analyzer's warnings, all
// hand-checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facts_table.hpp"
#include "languages/sql/analyzer.hpp"
#include "support/analysis.hpp"

namespace {

using D = zarnu_sql::SqlDialectKind;

const zarnu_test::FrontEnd<zarnu_sql::SqlAnalyzer> kSqlFrontEnd{"", "query.sql"};

struct ObjectRow {
    D dialect;
    std::string text;
    std::vector<std::string> kinds;
    std::vector<std::string> writes;  // object names as written (first occurrence), sorted by name
    std::vector<std::string> reads;
    // UPDATE without WHERE, DELETE without WHERE, unparsable segments.
    std::vector<std::uint32_t> facts;
    std::vector<std::string> warnings;  // diagnostic codes of the analysis, in order
};

void check_rows(const std::vector<ObjectRow>& rows) {
    for (const ObjectRow& r : rows) {
        const std::string label(zarnu_sql::dialect_label(r.dialect));
        SCOPED_TRACE(label + ": " + r.text);
        const auto table = zarnu_sql_test::table_outcome(r.text, r.dialect);
        if (!table) continue;
        const zarnu_sql::SqlFileFacts& f = table->facts;
        std::vector<std::string> kinds;
        for (const auto& s : f.statements) kinds.emplace_back(zarnu_sql::statement_kind_label(s.kind));
        EXPECT_EQ(kinds, r.kinds);
        EXPECT_EQ(table->writes, r.writes);
        EXPECT_EQ(table->reads, r.reads);
        EXPECT_EQ((std::vector<std::uint32_t>{f.dml_update_without_where_count, f.dml_delete_without_where_count,
                                              f.unparsable_segment_count}),
                  r.facts);
        // The whole analysis, with the dialect named in the file, gives the
        // same statements and warns of what did not parse.
        const auto a = kSqlFrontEnd.analyze("-- sqlfluff:dialect:" + label + "\n" + r.text);
        std::vector<std::string> warnings, spaces;
        for (const auto& d : a.diagnostics) warnings.push_back(d.code);
        for (const auto& s : a.root.spaces) spaces.push_back(s.name.value_or(""));
        EXPECT_EQ(warnings, r.warnings);
        EXPECT_EQ(spaces, r.kinds);
    }
}

const std::vector<std::string> kUnparsable{"sql.unparsable"};

// Statements that load, rename, swap or copy tables write them; the queries
// of ALTER VIEW, SET and COPY read theirs.
TEST(SqlDialectObjects, WritesAndReadsOfLoadingRenamingAndCopying) {
    check_rows({
        {D::Snowflake, "COPY INTO mytable FROM @stage", {"unknown"}, {"mytable"}, {}, {0, 0, 0}, {}},
        // Unloading reads the table and writes no object.
        {D::Snowflake, "COPY INTO @stage FROM t FILE_FORMAT = (TYPE = CSV)", {"unknown"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Mysql, "LOAD DATA INFILE 'x' INTO TABLE t1", {"unknown"}, {"t1"}, {}, {0, 0, 0}, {}},
        // A function in the SET list is called, not written.
        {D::Mysql, "LOAD DATA LOCAL INFILE 'x' REPLACE INTO TABLE t1 FIELDS TERMINATED BY ',' (a, @b) SET c = NOW()",
         {"unknown"}, {"t1"}, {}, {0, 0, 0}, {}},
        {D::Bigquery, "LOAD DATA INTO d.t1 FROM FILES (format = 'CSV', uris = ['gs://b/x.csv'])", {"unknown"},
         {"d.t1"}, {}, {0, 0, 0}, {}},
        {D::Sparksql, "LOAD DATA LOCAL INPATH '/tmp/e' OVERWRITE INTO TABLE events", {"unknown"}, {"events"}, {},
         {0, 0, 0}, {}},
        {D::Mysql, "RENAME TABLE t1 TO t2, t3 TO t4", {"unknown"}, {"t1", "t2", "t3", "t4"}, {}, {0, 0, 0}, {}},
        {D::Clickhouse, "RENAME TABLE t1 TO t2 ON CLUSTER c1", {"unknown"}, {"t1", "t2"}, {}, {0, 0, 0}, {}},
        {D::Clickhouse, "CREATE MATERIALIZED VIEW mv TO target AS SELECT id FROM src", {"create_view"},
         {"mv", "target"}, {"src"}, {0, 0, 0}, {}},
        {D::Snowflake, "ALTER TABLE a SWAP WITH b", {"alter_table"}, {"a", "b"}, {}, {0, 0, 0}, {}},
        {D::Bigquery, "DROP SNAPSHOT TABLE d.snap", {"drop"}, {"d.snap"}, {}, {0, 0, 0}, {}},
        // ALTER VIEW … AS redefines the view: written, its query read.
        {D::Mysql, "ALTER VIEW v AS SELECT a FROM t", {"alter_table"}, {"v"}, {"t"}, {0, 0, 0}, {}},
        {D::Tsql, "ALTER VIEW v WITH SCHEMABINDING AS SELECT a FROM dbo.t", {"alter_table"}, {"v"}, {"dbo.t"},
         {0, 0, 0}, {}},
        // Without a query it is still changed, and written.
        {D::Postgres, "ALTER VIEW v RENAME TO w", {"alter_table"}, {"v"}, {}, {0, 0, 0}, {}},
        {D::Mysql, "SET @x = (SELECT max(a) FROM t)", {"unknown"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Postgres, "COPY (SELECT a FROM t) TO '/tmp/o.csv'", {"unknown"}, {}, {"t"}, {0, 0, 0}, {}},
        // LIKE reads the table it copies; a query still fills the new one.
        {D::Mysql, "CREATE TABLE d.t2 LIKE d.t1 AS SELECT * FROM d.t3", {"create_table_as"}, {"d.t2"},
         {"d.t1", "d.t3"}, {0, 0, 0}, {}},
        {D::Mysql, "CREATE TABLE t2 LIKE t1", {"create_table"}, {"t2"}, {"t1"}, {0, 0, 0}, {}},
        {D::Clickhouse, "TRUNCATE DATABASE test", {"truncate"}, {"test"}, {}, {0, 0, 0}, {}},
        {D::Clickhouse, "TRUNCATE TABLES FROM test; TRUNCATE ALL TABLES FROM IF EXISTS db2",
         {"truncate", "truncate"}, {"db2", "test"}, {}, {0, 0, 0}, {}},
    });
}

// Names as the dialect spells them, and names that are no tables.
TEST(SqlDialectObjects, NamesAndNavigation) {
    check_rows({
        {D::Oracle, "SELECT * FROM tabl#e1 JOIN a$b ON tabl#e1.id = a$b.id", {"select"}, {}, {"a$b", "tabl#e1"},
         {0, 0, 0}, {}},
        // Elsewhere "#" is no part of a name.
        {D::Postgres, "SELECT * FROM tabl#e1", {"select"}, {}, {"tabl"}, {0, 0, 1}, kUnparsable},
        // c.c_orders navigates into a column of the table c stands for.
        {D::Redshift, "SELECT o.o_orderkey FROM customers c, c.c_orders o", {"select"}, {}, {"customers"},
         {0, 0, 0}, {}},
        {D::Bigquery, "SELECT * FROM d.t, t.arr AS a; SELECT * FROM d.t, d.u", {"select", "select"}, {},
         {"d.t", "d.u"}, {0, 0, 0}, {}},
        // A later statement's table of the same name is a table again.
        {D::Redshift, "SELECT * FROM customers c, c.c_orders o; SELECT * FROM c.c_orders", {"select", "select"},
         {}, {"c.c_orders", "customers"}, {0, 0, 0}, {}},
        // In PostgreSQL c.x names a table of schema c.
        {D::Postgres, "SELECT * FROM customers c, c.c_orders o", {"select"}, {}, {"c.c_orders", "customers"},
         {0, 0, 0}, {}},
        {D::Sparksql, "SELECT * FROM STREAM read_files('/in'); SELECT * FROM STREAM live.events",
         {"select", "select"}, {}, {"live.events"}, {0, 0, 0}, {}},
        {D::Sparksql, "SELECT * FROM stream s", {"select"}, {}, {"stream"}, {0, 0, 0}, {}},
    });
}

// The kinds follow what the statement does.
TEST(SqlDialectObjects, Kinds) {
    check_rows({
        {D::Tsql, "ALTER PROCEDURE p AS BEGIN SELECT a FROM t; END;", {"procedural"}, {}, {}, {0, 0, 0}, {}},
        {D::Oracle, "CREATE EDITIONING VIEW v AS (SELECT id FROM p)", {"create_view"}, {"v"}, {"p"}, {0, 0, 0}, {}},
        {D::Oracle, "CREATE OR REPLACE NO FORCE VIEW v AS SELECT id FROM p", {"create_view"}, {"v"}, {"p"},
         {0, 0, 0}, {}},
        {D::Sparksql, "CREATE LIVE VIEW v AS SELECT * FROM s", {"create_view"}, {"v"}, {"s"}, {0, 0, 0}, {}},
        {D::Sparksql, "CREATE OR REFRESH STREAMING TABLE st AS SELECT * FROM s", {"create_table_as"}, {"st"}, {"s"},
         {0, 0, 0}, {}},
        {D::Bigquery, "CREATE INTERACTIVE VIEW v AS SELECT * FROM t", {"create_view"}, {"v"}, {"t"}, {0, 0, 0}, {}},
        {D::Sparksql, "CREATE TABLE t STORED AS ORC AS SELECT * FROM s", {"create_table_as"}, {"t"}, {"s"},
         {0, 0, 0}, {}},
        {D::Sparksql, "CREATE TABLE t (a INT) STORED AS ORC", {"create_table"}, {"t"}, {}, {0, 0, 0}, {}},
        {D::Postgres, "CREATE TABLE t AS VALUES (1, 2)", {"create_table_as"}, {"t"}, {}, {0, 0, 0}, {}},
        // A partition bound holds no rows.
        {D::Postgres, "CREATE TABLE p1 PARTITION OF p FOR VALUES FROM (1) TO (10)", {"create_table"}, {"p1"}, {},
         {0, 0, 0}, {}},
        {D::Ansi, "REPLACE VIEW v AS SELECT a FROM t", {"create_view"}, {"v"}, {"t"}, {0, 0, 0}, {}},
        // The event's body runs later: no objects and no missing WHERE now.
        {D::Mysql, "CREATE EVENT e ON SCHEDULE EVERY 1 HOUR DO INSERT INTO t VALUES (1)", {"procedural"}, {}, {},
         {0, 0, 0}, {}},
        {D::Mysql, "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END", {"procedural"}, {}, {},
         {0, 0, 0}, {}},
    });
}

// Dialect constructs parsed whole, with their facts.
TEST(SqlDialectObjects, DialectConstructsParseWhole) {
    check_rows({
        {D::Clickhouse, "SELECT a FROM t PREWHERE b = 1 WHERE c = 2 ORDER BY a WITH FILL FROM 1 TO 10 STEP 1",
         {"select"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Clickhouse, "SELECT a FROM t LIMIT 10 SETTINGS max_threads = 8, x = 'y' FORMAT JSONEachRow", {"select"},
         {}, {"t"}, {0, 0, 0}, {}},
        {D::Clickhouse, "SELECT d, v FROM t ORDER BY d WITH FILL STEP 1 INTERPOLATE (v AS v + 1) FORMAT CSV",
         {"select"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Oracle, "SELECT id FROM emp START WITH mgr IS NULL CONNECT BY PRIOR id = mgr ORDER SIBLINGS BY name",
         {"select"}, {}, {"emp"}, {0, 0, 0}, {}},
        {D::Oracle, "SELECT * FROM sales PARTITION (p1) JOIN s2 SUBPARTITION FOR (2020, 'x') s ON 1 = 1",
         {"select"}, {}, {"s2", "sales"}, {0, 0, 0}, {}},
        {D::Oracle, "SELECT a BULK COLLECT INTO v FROM t; SELECT a, b INTO x, y FROM t", {"select", "select"}, {},
         {"t"}, {0, 0, 0}, {}},
        {D::Oracle, "SELECT * FROM t SAMPLE BLOCK (10) SEED (3) s", {"select"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Postgres, "SELECT a OPERATOR(pg_catalog.+) b, OPERATOR(pg_catalog.-) c FROM t", {"select"}, {}, {"t"},
         {0, 0, 0}, {}},
        {D::Postgres, "SELECT j IS JSON, j IS NOT JSON OBJECT, j IS JSON ARRAY WITH UNIQUE KEYS FROM t",
         {"select"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Postgres, "SELECT * FROM t s TABLESAMPLE SYSTEM (10) REPEATABLE (1)", {"select"}, {}, {"t"}, {0, 0, 0},
         {}},
        {D::Tsql, "SELECT * FROM t TABLESAMPLE (10 PERCENT) REPEATABLE (3)", {"select"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Sparksql, "SELECT * FROM t TABLESAMPLE (BUCKET 1 OUT OF 4 ON rand()) s", {"select"}, {}, {"t"},
         {0, 0, 0}, {}},
        {D::Snowflake, "SELECT * FROM t TABLESAMPLE BERNOULLI (10 ROWS) SEED (1)", {"select"}, {}, {"t"},
         {0, 0, 0}, {}},
        // DuckDB's forms, read as PostgreSQL or ANSI SQL.
        {D::Postgres, "SELECT * FROM t USING SAMPLE 10%; SELECT * FROM u USING SAMPLE reservoir(50 ROWS) REPEATABLE (1)",
         {"select", "select"}, {}, {"t", "u"}, {0, 0, 0}, {}},
        {D::Postgres, "PIVOT cities ON year IN (2000, 2010) USING sum(population) AS total GROUP BY country",
         {"select"}, {}, {"cities"}, {0, 0, 0}, {}},
        {D::Ansi, "UNPIVOT monthly_sales ON jan, feb INTO NAME month VALUE sales", {"select"}, {}, {"monthly_sales"},
         {0, 0, 0}, {}},
        {D::Postgres, "WITH x AS (PIVOT c ON y USING sum(p)) SELECT * FROM (UNPIVOT x ON a INTO NAME n VALUE v) u",
         {"with_select"}, {}, {"c"}, {0, 0, 0}, {}},
        {D::Tsql, "CREATE FULLTEXT INDEX ON t (a, b TYPE COLUMN ext LANGUAGE 1033) KEY INDEX pk ON cat",
         {"create_other"}, {"t"}, {}, {0, 0, 0}, {}},
        {D::Tsql, "UPDATE t SET x.modify('delete /a') WHERE id = 1", {"update"}, {"t"}, {}, {0, 0, 0}, {}},
        {D::Tsql, "SELECT n.c.value('.', 'int') AS v FROM @x.nodes('/r') AS n(c)", {"select"}, {}, {}, {0, 0, 0},
         {}},
        {D::Mysql, "INSERT INTO t (a, b) VALUES (1, 2) AS new(m, n) ON DUPLICATE KEY UPDATE b = m + n", {"insert"},
         {"t"}, {}, {0, 0, 0}, {}},
        {D::Mysql, "VALUES ROW(1, 2), ROW(3, 4) ORDER BY 1 LIMIT 1", {"unknown"}, {}, {}, {0, 0, 0}, {}},
        {D::Postgres, "VALUES (1), (2) ORDER BY 1", {"unknown"}, {}, {}, {0, 0, 0}, {}},
        {D::Ansi, "COLLECT STATISTICS ON t COLUMN (a)", {"unknown"}, {}, {}, {0, 0, 0}, {}},
        // DELETE * FROM t deletes every row: a missing WHERE is one.
        {D::Ansi, "DELETE * FROM t WHERE a = 1; DELETE * FROM u", {"delete", "delete"}, {"t", "u"}, {}, {0, 1, 0}, {}},
        {D::Bigquery, "SELECT a FROM x FULL UNION ALL BY NAME ON (a) SELECT a FROM y", {"set_operation"}, {},
         {"x", "y"}, {0, 0, 0}, {}},
        {D::Bigquery, "SELECT a FROM x LEFT OUTER UNION ALL STRICT CORRESPONDING BY (a) SELECT a FROM y",
         {"set_operation"}, {}, {"x", "y"}, {0, 0, 0}, {}},
        {D::Bigquery, "FROM t |> WHERE a > 1 |> AGGREGATE COUNT(*) AS n GROUP BY b |> ORDER BY n DESC |> LIMIT 3",
         {"select"}, {}, {"t"}, {0, 0, 0}, {}},
        {D::Bigquery, "SELECT * FROM (FROM t |> JOIN u USING (id) |> AS x) s |> UNION ALL (FROM v)", {"select"}, {},
         {"t", "u", "v"}, {0, 0, 0}, {}},
    });
}

// Each construct only where its dialect has it, and a tolerant reading
// hides no typo: what does not fit stays unparsable.
TEST(SqlDialectObjects, TyposAndOtherDialectsStayUnparsable) {
    check_rows({
        {D::Postgres, "SELECT a FROM t PREWHERE b = 1", {"select"}, {}, {"t"}, {0, 0, 1}, kUnparsable},
        {D::Clickhouse, "SELECT a FROM t SETTINGS max_threads 8", {"select"}, {}, {"t"}, {0, 0, 1}, kUnparsable},
        {D::Oracle, "SELECT id FROM emp ORDER SIBLINGS name", {"select"}, {}, {"emp"}, {0, 0, 1}, kUnparsable},
        {D::Postgres, "SELECT id FROM emp ORDER SIBLINGS BY name", {"select"}, {}, {"emp"}, {0, 0, 1}, kUnparsable},
        {D::Postgres, "SELECT * FROM t USING SAMPLE", {"select"}, {}, {"t"}, {0, 0, 1}, kUnparsable},
        {D::Postgres, "PIVOT cities ON year USING sum(population) junk here", {"select"}, {}, {"cities"}, {0, 0, 1},
         kUnparsable},
        // No WHERE anywhere in the statement: the missing one still counts.
        {D::Ansi, "DELETE * t", {"delete"}, {}, {}, {0, 1, 1}, kUnparsable},
        {D::Mysql, "INSERT INTO t VALUES (1) AS", {"insert"}, {"t"}, {}, {0, 0, 1}, kUnparsable},
        {D::Mysql, "RENAME TABLE t1 TO", {"unknown"}, {}, {}, {0, 0, 1}, kUnparsable},
        {D::Bigquery, "FROM t |> FOO bar |> SELECT a", {"select"}, {}, {"t"}, {0, 0, 1}, kUnparsable},
        {D::Bigquery, "FROM t |> WHERE a > 1 b c", {"select"}, {}, {"t"}, {0, 0, 1}, kUnparsable},
        {D::Mysql, "SELECT * FROM t FULL UNION ALL SELECT * FROM u", {"select"}, {}, {"t"}, {0, 0, 1}, kUnparsable},
    });
}

// The client's DELIMITER lines: the bodies they allow parse whole, with the
// statements around them.
TEST(SqlDialectObjects, MysqlDelimiterLines) {
    check_rows({
        {D::Mysql,
         "DELIMITER //\n"
         "CREATE PROCEDURE p(IN n INT)\n"
         "BEGIN\n"
         "  DECLARE i INT DEFAULT 0;\n"
         "  IF n > 1 THEN SELECT 1; ELSEIF n < 0 THEN SELECT 2; ELSE UPDATE t SET a = 1; END IF;\n"
         "  REPEAT SET i = i + 1; UNTIL i > 3 END REPEAT;\n"
         "  lbl: LOOP SET i = i + 1; IF i > 9 THEN LEAVE lbl; END IF; END LOOP lbl;\n"
         "END //\n"
         "DELIMITER ;\n"
         "DELETE FROM u;",
         {"procedural", "delete"}, {"u"}, {}, {0, 1, 0}, {}},
        {D::Mysql, "DELIMITER $$\nCREATE FUNCTION f() RETURNS INT DETERMINISTIC BEGIN RETURN 1; END$$\nSELECT 2$$",
         {"procedural", "select"}, {}, {}, {0, 0, 0}, {}},
        // Elsewhere the word starts no client command: the text up to the
        // next ";" is not SQL.
        {D::Postgres, "DELIMITER //\nSELECT 1", {}, {}, {}, {0, 0, 1}, kUnparsable},
    });
}

}  // namespace
