// Dialect statements that real SQL got wrong: per case, the statements'
// kinds, the objects written and read, the flags of a missing WHERE or join
// condition, unused CTEs and the unparsable segments, all hand-checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "facts_table.hpp"

namespace {

using D = zarnu_sql::SqlDialectKind;

struct Case {
    D dialect;
    std::string text;
    std::vector<std::string> kinds;
    std::vector<std::string> writes;  // object names as written (first occurrence), sorted by name
    std::vector<std::string> reads;
    // UPDATE without WHERE, DELETE without WHERE, joins without condition,
    // unused CTEs, unparsable segments.
    std::vector<std::uint32_t> flags;
};

struct Outcome {
    std::vector<std::string> kinds, writes, reads;
    std::vector<std::uint32_t> flags;
};

Outcome outcome_of(const Case& c) {
    Outcome out;
    const auto table = zarnu_sql_test::table_outcome(c.text, c.dialect);
    if (!table) return out;
    const zarnu_sql::SqlFileFacts& f = table->facts;
    for (const auto& s : f.statements) out.kinds.emplace_back(zarnu_sql::statement_kind_label(s.kind));
    out.writes = table->writes;
    out.reads = table->reads;
    out.flags = {f.dml_update_without_where_count, f.dml_delete_without_where_count, f.join_missing_condition_count,
                 f.cte_unused_count, f.unparsable_segment_count};
    return out;
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome o = outcome_of(c);
        const std::string where = std::string(zarnu_sql::dialect_label(c.dialect)) + ": " + c.text;
        EXPECT_EQ(o.kinds, c.kinds) << where;
        EXPECT_EQ(o.writes, c.writes) << where;
        EXPECT_EQ(o.reads, c.reads) << where;
        EXPECT_EQ(o.flags, c.flags) << where;
    }
}

// A WHERE that the statement has, in each dialect's own form, is found.
TEST(SqlDialectStatements, UpdateAndDeleteKeepTheirWhere) {
    check({
        {D::Postgres, "UPDATE t SET a = 1 WHERE CURRENT OF c", {"update"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Postgres, "DELETE FROM t WHERE CURRENT OF c", {"delete"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Tsql, "DELETE FROM t WHERE CURRENT OF GLOBAL c", {"delete"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        // MySQL: several tables, the first written, the others read.
        {D::Mysql, "UPDATE a, b SET a.x = b.y WHERE a.id = b.id", {"update"}, {"a"}, {"b"}, {0, 0, 0, 0, 0}},
        {D::Mysql, "UPDATE a AS x, b y SET x.a = y.b", {"update"}, {"a"}, {"b"}, {1, 0, 0, 0, 0}},
        {D::Sqlite, "UPDATE OR IGNORE t SET a = 1 WHERE b = 2", {"update"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Sqlite, "UPDATE OR ROLLBACK t SET a = 1 WHERE b = 2; UPDATE OR REPLACE u SET a = 1",
         {"update", "update"}, {"t", "u"}, {}, {1, 0, 0, 0, 0}},
        {D::Postgres, "UPDATE t SET (a, b) = (SELECT x, y FROM u) WHERE c = 1", {"update"}, {"t"}, {"u"},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "UPDATE t SET arr[4] = 1, m[1][2] = 2 WHERE c = 1", {"update"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Tsql, "UPDATE t WITH (TABLOCK) SET a = 1 WHERE b = 2", {"update"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Tsql, "DELETE FROM t WITH (ROWLOCK) WHERE b = 2", {"delete"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Tsql, "UPDATE t SET a += 1, b -= 2, c |= 4 WHERE d = 2", {"update"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Oracle, "UPDATE t SET a = b MULTISET UNION DISTINCT c WHERE d = 2", {"update"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        // Functions called in a SET list are no objects; the query's table is read.
        {D::Oracle, "UPDATE t SET a = CAST(MULTISET(SELECT x FROM u) AS tt) WHERE d = 2", {"update"}, {"t"},
         {"u"}, {0, 0, 0, 0, 0}},
        // UPDATE STATISTICS changes no rows; a table named statistics is still updated.
        {D::Tsql, "UPDATE STATISTICS s.t\nUPDATE STATISTICS s.t ix WITH FULLSCAN", {"unknown", "unknown"}, {}, {},
         {0, 0, 0, 0, 0}},
        {D::Tsql, "UPDATE statistics SET a = 1", {"update"}, {"statistics"}, {}, {1, 0, 0, 0, 0}},
        // A real absence is still flagged.
        {D::Postgres, "UPDATE t SET a = (SELECT b FROM u WHERE u.id = 1)", {"update"}, {"t"}, {"u"},
         {1, 0, 0, 0, 0}},
    });
}

// No absence is claimed from a statement whose text did not all parse; the
// unparsable segment is still counted.
TEST(SqlDialectStatements, NoAbsenceFromTextThatDidNotParse) {
    check({
        {D::Ansi, "UPDATE t SET a = 1 $ WHERE b = 2", {"update"}, {"t"}, {}, {0, 0, 0, 0, 1}},
        {D::Ansi, "DELETE FROM t $ WHERE b = 2", {"delete"}, {"t"}, {}, {0, 0, 0, 0, 1}},
        {D::Ansi, "SELECT * FROM a JOIN b $ ON a.id = b.id", {"select"}, {}, {"a", "b"}, {0, 0, 0, 0, 1}},
        {D::Ansi, "WITH x AS (SELECT 1) SELECT $ FROM x", {"with_select"}, {}, {}, {0, 0, 0, 0, 1}},
        // Other statements of the file keep theirs.
        {D::Ansi, "UPDATE t SET a = 1 $ WHERE b = 2; DELETE FROM u", {"update", "delete"}, {"t", "u"}, {},
         {0, 1, 0, 0, 1}},
    });
}

// Object names come from names, never from the keywords around them; the
// kinds follow what the statement holds.
TEST(SqlDialectStatements, ObjectsAndKinds) {
    check({
        {D::Tsql, "UPDATE TOP (10) PERCENT SomeTable SET a = 1 WHERE b = 2", {"update"}, {"SomeTable"}, {},
         {0, 0, 0, 0, 0}},
        {D::Tsql, "DELETE TOP (10) PERCENT FROM SomeTable WHERE b = 2", {"delete"}, {"SomeTable"}, {},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "CREATE INDEX ix ON t (a) INCLUDE (b)", {"create_other"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Tsql, "CREATE INDEX ix ON t (a) INCLUDE (b, c) WITH (FILLFACTOR = 80)", {"create_other"}, {"t"}, {},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "CREATE TABLE t (a int) WITH (fillfactor = 70)", {"create_table"}, {"t"}, {},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "CREATE TABLE t WITH (fillfactor = 70) AS SELECT * FROM u", {"create_table_as"}, {"t"}, {"u"},
         {0, 0, 0, 0, 0}},
        {D::Tsql, "MERGE INTO tgt WITH (HOLDLOCK) AS t USING src AS s ON t.id = s.id\n"
                  "WHEN MATCHED THEN UPDATE SET a = s.a;",
         {"merge"}, {"tgt"}, {"src"}, {0, 0, 0, 0, 0}},
    });
}

// Facts inside constructs that used to end up unparsable.
TEST(SqlDialectStatements, JoinsAndCtesInFullConstructs) {
    check({
        {D::Postgres, "SELECT * FROM (a JOIN b ON a.id = b.id) JOIN c ON c.id = a.id", {"select"}, {},
         {"a", "b", "c"}, {0, 0, 0, 0, 0}},
        {D::Postgres, "SELECT * FROM ((SELECT 1 AS id) s JOIN b ON s.id = b.id) JOIN c ON c.id = b.id", {"select"},
         {}, {"b", "c"}, {0, 0, 0, 0, 0}},
        {D::Postgres, "SELECT * FROM ((SELECT 1) UNION (SELECT 2)) s JOIN c USING (id)", {"select"}, {}, {"c"},
         {0, 0, 0, 0, 0}},
        {D::Postgres,
         "WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t)\n"
         "SEARCH DEPTH FIRST BY n SET ord\nCYCLE n SET is_cycle USING path\nSELECT * FROM t",
         {"with_select"}, {}, {}, {0, 0, 0, 0, 0}},
        {D::Postgres,
         "WITH RECURSIVE a(n) AS (SELECT 1) SEARCH BREADTH FIRST BY n SET o,\n"
         "b(n) AS (SELECT n FROM a) CYCLE n SET c TO true DEFAULT false USING p,\n"
         "c AS (SELECT 1)\nSELECT * FROM b",
         {"with_select"}, {}, {}, {0, 0, 0, 1, 0}},
    });
}

// Constructs of one dialect each, parsed whole: their reads, joins and
// conditions are found and nothing is left unparsable.
TEST(SqlDialectStatements, DialectConstructs) {
    check({
        {D::Clickhouse, "SELECT * FROM a ANY LEFT JOIN b USING id; SELECT * FROM a GLOBAL ALL INNER JOIN b USING a_id, b_id",
         {"select", "select"}, {}, {"a", "b"}, {0, 0, 0, 0, 0}},
        {D::Clickhouse, "SELECT * FROM a ASOF LEFT JOIN b ON a.k = b.k AND a.t >= b.t; SELECT * FROM a PASTE JOIN b",
         {"select", "select"}, {}, {"a", "b"}, {0, 0, 1, 0, 0}},
        {D::Clickhouse, "SELECT count() FROM hits SAMPLE 1 / 10 GROUP BY u WITH TOTALS", {"select"}, {}, {"hits"},
         {0, 0, 0, 0, 0}},
        {D::Db2, "DELETE FROM t WHERE d < CURRENT DATE - 30 DAYS; SELECT * FROM t WHERE a > CURRENT TIMESTAMP - 2 HOURS WITH UR",
         {"delete", "select"}, {"t"}, {"t"}, {0, 0, 0, 0, 0}},
        {D::Sparksql, "SELECT id, v FROM e DISTRIBUTE BY id SORT BY v; SELECT id FROM e CLUSTER BY id",
         {"select", "select"}, {}, {"e"}, {0, 0, 0, 0, 0}},
        {D::Sparksql, "SELECT * FROM VALUES (1, 'a'), (2, 'b') AS t(id, name); SELECT * FROM VALUES 1, 2",
         {"select", "select"}, {}, {}, {0, 0, 0, 0, 0}},
        {D::Sparksql, "SELECT id, k, v FROM e LATERAL VIEW OUTER explode(props) p AS k, v", {"select"}, {},
         {"e"}, {0, 0, 0, 0, 0}},
        {D::Sparksql, "SELECT * FROM s PIVOT (SUM(amount) FOR m IN ('jan' AS jan, 'feb' AS feb)) p", {"select"}, {},
         {"s"}, {0, 0, 0, 0, 0}},
        {D::Snowflake, "SELECT * FROM s UNPIVOT INCLUDE NULLS (amount FOR m IN (jan, feb))", {"select"}, {}, {"s"},
         {0, 0, 0, 0, 0}},
        {D::Snowflake, "SELECT t.id FROM t ASOF JOIN q MATCH_CONDITION(t.ts >= q.ts) ON t.s = q.s", {"select"}, {},
         {"q", "t"}, {0, 0, 0, 0, 0}},
        {D::Snowflake, "SELECT * FROM o AT(TIMESTAMP => '2024-01-01'::timestamp_ltz); SELECT * FROM o BEFORE(STATEMENT => 'x')",
         {"select", "select"}, {}, {"o"}, {0, 0, 0, 0, 0}},
        {D::Tsql, "SELECT * FROM OPENQUERY(srv, 'SELECT 1') AS r JOIN a ON a.id = r.id", {"select"}, {},
         {"a"}, {0, 0, 0, 0, 0}},
        {D::Tsql, "SELECT a.id FROM a LEFT MERGE JOIN b ON a.id = b.id INNER HASH JOIN c ON c.id = b.id", {"select"},
         {}, {"a", "b", "c"}, {0, 0, 0, 0, 0}},
        {D::Tsql, "SELECT id FROM i FOR XML PATH('item'), ROOT('items'), TYPE", {"select"}, {}, {"i"}, {0, 0, 0, 0, 0}},
        {D::Tsql, "SELECT NEXT VALUE FOR dbo.seq OVER (ORDER BY name) AS n FROM i", {"select"}, {}, {"i"},
         {0, 0, 0, 0, 0}},
        {D::Tsql, "SELECT * FROM p FOR SYSTEM_TIME AS OF '2024-01-01' AS x; SELECT * FROM p FOR SYSTEM_TIME BETWEEN @a AND @b",
         {"select", "select"}, {}, {"p"}, {0, 0, 0, 0, 0}},
        {D::Postgres, "SELECT * FROM s ORDER BY v DESC FETCH FIRST 3 ROWS WITH TIES", {"select"}, {}, {"s"},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "CREATE INDEX ix ON p (lower(name) text_pattern_ops, id int4_ops(foo = 1) DESC NULLS LAST)",
         {"create_other"}, {"p"}, {}, {0, 0, 0, 0, 0}},
        {D::Postgres, "SELECT * FROM json_to_record(j) AS (a int, b text); SELECT d @? '$.a ? (@ > 1)' FROM docs",
         {"select", "select"}, {}, {"docs"}, {0, 0, 0, 0, 0}},
        {D::Postgres, "INSERT INTO t (a[1:2], b[1].f, c) VALUES (1, 2, 3)", {"insert"}, {"t"}, {}, {0, 0, 0, 0, 0}},
        {D::Postgres, "TABLE t; SELECT * FROM a* x WHERE x.a = 1", {"select", "select"}, {}, {"a", "t"},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "SELECT sum(c) FROM g GROUP BY GROUPING SETS ((), GROUPING SETS ((a), (b)))", {"select"}, {},
         {"g"}, {0, 0, 0, 0, 0}},
        {D::Postgres, "CREATE INDEX ON p (left(c, 3), right(c, 2))", {"create_other"}, {"p"}, {},
         {0, 0, 0, 0, 0}},
        {D::Postgres, "MERGE INTO t USING s ON t.id = s.id WHEN NOT MATCHED THEN INSERT OVERRIDING USER VALUE VALUES (s.a)",
         {"merge"}, {"t"}, {"s"}, {0, 0, 0, 0, 0}},
    });
}

}  // namespace
