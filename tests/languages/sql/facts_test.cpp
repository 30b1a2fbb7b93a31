// The fact passes over parsed SQL: query structure, the CTE graph, objects
// read and written, data-modification checks, Halstead counts and the
// change-risk items, each against hand-counted cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/parser.hpp"

namespace {

using zarnu_sql::SqlFileFacts;
using Field = std::uint32_t SqlFileFacts::*;

using D = zarnu_sql::SqlDialectKind;

SqlFileFacts facts_of(const std::string& text, bool change_risk = true, D dialect = D::Postgres) {
    auto outcome = zarnu_sql::parse_sql(text, dialect);
    if (!outcome.tree) {
        ADD_FAILURE() << "no tree for " << text;
        return {};
    }
    const zarnu_core::LineIndex lines(text);
    return zarnu_sql::facts::extract(*outcome.tree, lines, change_risk);
}

struct Expect {
    const char* name;
    Field field;
    std::uint32_t value;
};
#define F(field, value) Expect{#field, &SqlFileFacts::field, value}

struct Case {
    std::string text;
    std::vector<Expect> expect;
    D dialect = D::Postgres;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const SqlFileFacts facts = facts_of(c.text, true, c.dialect);
        for (const Expect& e : c.expect) EXPECT_EQ(facts.*(e.field), e.value) << e.name << " of: " << c.text;
    }
}

TEST(SqlFacts, Joins) {
    check({
        {"SELECT * FROM a LEFT OUTER JOIN b ON a.id = b.id",
         {F(join_count, 1), F(join_left_count, 1), F(join_non_equi_count, 0), F(join_missing_condition_count, 0)}},
        {"SELECT * FROM a JOIN b ON a.id = b.id AND a.x > 1", {F(join_inner_count, 1), F(join_non_equi_count, 0)}},
        {"SELECT * FROM a JOIN b ON a.x > b.y", {F(join_non_equi_count, 1)}},
        {"SELECT * FROM a JOIN b ON a.id = 5", {F(join_non_equi_count, 1)}},
        {"SELECT * FROM a JOIN b ON (a.id) = b.id", {F(join_non_equi_count, 0)}},
        {"SELECT * FROM a NATURAL JOIN b",
         {F(join_natural_count, 1), F(join_inner_count, 1), F(join_missing_condition_count, 0)}},
        {"SELECT * FROM a CROSS JOIN b", {F(join_cross_count, 1), F(join_missing_condition_count, 0)}},
        {"SELECT * FROM a JOIN b", {F(join_inner_count, 1), F(join_missing_condition_count, 1)}},
        {"SELECT * FROM a JOIN b USING (id)", {F(join_missing_condition_count, 0), F(join_non_equi_count, 0)}},
        {"SELECT * FROM a RIGHT JOIN b ON a.i = b.i FULL JOIN c ON c.i = b.i",
         {F(join_count, 2), F(join_right_count, 1), F(join_full_count, 1)}},
    });
}

// Facts that real SQL of several dialects got wrong.
TEST(SqlFacts, DialectConstructsGiveTheirFacts) {
    check({
        // The star of count(*) is no wildcard of a select list.
        {"SELECT count(*) FROM t;", {F(select_star_count, 0), F(select_outer_star_count, 0), F(function_call_count, 1)}},
        // LATERAL after JOIN makes the join a lateral one.
        {"SELECT * FROM a CROSS JOIN LATERAL (SELECT 1) s; SELECT * FROM a LEFT JOIN LATERAL f(a.x) s ON true;",
         {F(join_lateral_count, 2), F(join_cross_count, 1), F(join_left_count, 1), F(join_missing_condition_count, 0)}},
        // T-SQL statements need no terminator: the DELETE is not lost.
        {"INSERT INTO t VALUES (1)\nDELETE FROM t",
         {F(dml_insert_count, 1), F(dml_delete_count, 1), F(dml_delete_without_where_count, 1), F(unparsable_segment_count, 0)},
         D::Tsql},
        // MySQL deletes from several tables, and from a table's partitions, with a WHERE.
        {"DELETE t1, t2 FROM t1 INNER JOIN t2 WHERE t1.id = t2.id; DELETE FROM a PARTITION (p) WHERE x = 1;",
         {F(dml_delete_count, 2), F(dml_delete_without_where_count, 0), F(unparsable_segment_count, 0)},
         D::Mysql},
        // Oracle's b.id(+) is a column reference, not a call.
        {"SELECT * FROM a, b WHERE a.id = b.id(+)",
         {F(function_call_count, 0), F(multi_table_column_reference_count, 2), F(unparsable_segment_count, 0)},
         D::Oracle},
        // Type names are operators: SELECT ARRAY < INT64 > [ ] and the operands 1, 2.
        {"SELECT ARRAY<INT64>[1, 2]",
         {F(halstead_distinct_operators, 7), F(halstead_distinct_operands, 2), F(halstead_total_operands, 2)},
         D::Bigquery},
    });
}

TEST(SqlFacts, SetOperatorsCaseAndWindows) {
    check({
        {"SELECT 1 UNION ALL SELECT 2 UNION SELECT 3 INTERSECT SELECT 4 EXCEPT SELECT 5",
         {F(set_op_count, 4), F(set_op_union_all_count, 1), F(set_op_union_count, 1), F(set_op_intersect_count, 1),
          F(set_op_except_count, 1), F(query_block_count, 5)}},
        {"SELECT CASE WHEN a THEN 1 WHEN b THEN 2 WHEN c THEN 3 END FROM t",
         {F(case_count, 1), F(case_when_count, 3), F(case_max_when_count, 3), F(case_extra_when_count, 1),
          F(case_missing_else_count, 1), F(case_max_depth, 1)}},
        {"SELECT CASE WHEN a THEN CASE WHEN b THEN 1 ELSE 2 END ELSE 0 END FROM t",
         {F(case_count, 2), F(case_max_depth, 2), F(case_missing_else_count, 0)}},
        {"SELECT sum(x) OVER (PARTITION BY a, b ORDER BY c ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM t",
         {F(window_function_count, 1), F(window_frame_count, 1), F(window_partition_expression_count, 2),
          F(window_order_expression_count, 1), F(aggregate_function_count, 1)}},
    });
}

TEST(SqlFacts, AggregatesGroupingFunctionsAndCasts) {
    check({
        {"SELECT count(DISTINCT x), COUNT(DISTINCT y), total(z) FROM t",
         {F(aggregate_function_count, 2), F(aggregate_distinct_count, 2), F(function_call_count, 3),
          F(function_distinct_count, 2)}},
        {"SELECT a, sum(b) FROM t GROUP BY ROLLUP (a) HAVING sum(b) > 1",
         {F(group_by_count, 1), F(group_by_rollup_count, 1), F(having_count, 1)}},
        {"SELECT upper(lower(trim(a))) FROM t", {F(function_nested_call_depth, 3)}},
        {"SELECT CAST(a AS int), b::text FROM t", {F(cast_count, 2)}},
    });
}

TEST(SqlFacts, Predicates) {
    check({
        {"SELECT 1 FROM t WHERE (a AND b)", {F(predicate_max_boolean_depth, 1), F(predicate_boolean_operator_count, 1)}},
        {"SELECT 1 FROM t WHERE a AND (b OR c)", {F(predicate_max_boolean_depth, 2), F(predicate_boolean_operator_count, 2)}},
        {"SELECT 1 FROM t WHERE a = 1", {F(predicate_max_boolean_depth, 0), F(predicate_comparison_count, 1)}},
        {"SELECT 1 FROM t WHERE x = NULL OR NULL <> y OR a NOT IN (1, 2)",
         {F(predicate_null_semantics_risk_count, 3), F(predicate_not_count, 1)}},
        {"SELECT 1 FROM t WHERE x IS NULL", {F(predicate_null_semantics_risk_count, 0)}},
    });
}

TEST(SqlFacts, Subqueries) {
    check({
        {"SELECT * FROM v WHERE EXISTS (SELECT 1 FROM t AS u WHERE u.a = v.b)",
         {F(subquery_count, 1), F(subquery_max_depth, 1), F(subquery_correlated_count, 1), F(subquery_exists_count, 1),
          F(query_block_max_depth, 2)}},
        {"SELECT * FROM v WHERE a IN (SELECT b FROM s.t WHERE T.a = 1)",
         {F(subquery_correlated_count, 0), F(subquery_in_count, 1)}},
        {"SELECT * FROM t WHERE a IN (1, 2)", {F(subquery_in_count, 0)}},
        {"SELECT * FROM t WHERE NOT EXISTS (SELECT 1 FROM u)", {F(subquery_exists_count, 1)}},
        {"SELECT (SELECT max(b) FROM u) AS m FROM (SELECT * FROM t) AS d",
         {F(subquery_scalar_count, 1), F(derived_table_count, 1), F(relation_ref_count, 3), F(table_alias_count, 1),
          F(select_star_count, 1), F(select_outer_star_count, 0)}},
    });
}

TEST(SqlFacts, SelectListsAndIdentifiers) {
    check({
        {"SELECT *, a + 1, a, b * 2 AS c, \"Q\" FROM t",
         {F(select_star_count, 1), F(select_outer_star_count, 1), F(select_computed_item_count, 2),
          F(select_expression_without_alias_count, 1), F(select_aliased_computed_item_count, 1),
          F(identifier_quoted_count, 1), F(query_block_select_item_total, 5), F(query_block_max_select_items, 5)}},
        {"SELECT a, t.b, u.c FROM t, u",
         {F(multi_table_column_reference_count, 3), F(multi_table_unqualified_column_count, 1)}},
        {"SELECT a FROM t", {F(multi_table_column_reference_count, 0)}},
    });
}

TEST(SqlFacts, CteGraph) {
    check({
        {"SELECT 1", {F(cte_count, 0), F(cte_max_dependency_depth, 0)}},
        {"WITH a AS (SELECT 1), b AS (SELECT * FROM a), c AS (SELECT * FROM b) SELECT * FROM c",
         {F(cte_count, 3), F(cte_recursive_count, 0), F(cte_dependency_edges, 2), F(cte_max_dependency_depth, 3),
          F(cte_max_fan_out, 1), F(cte_unused_count, 0), F(cte_trivial_count, 2)}},
        {"WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t WHERE n < 5) SELECT * FROM t",
         {F(cte_count, 1), F(cte_recursive_count, 1), F(cte_dependency_edges, 0), F(cte_max_dependency_depth, 1),
          F(cte_max_fan_out, 0), F(cte_unused_count, 0), F(cte_trivial_count, 0)}},
        {"WITH a AS (SELECT 1), b AS (SELECT * FROM a), c AS (SELECT * FROM a) SELECT * FROM b, c",
         {F(cte_dependency_edges, 2), F(cte_max_fan_out, 2), F(cte_max_dependency_depth, 2)}},
        {"WITH x AS (SELECT 1) SELECT 2", {F(cte_unused_count, 1)}},
        {"WITH Foo AS (SELECT 1) SELECT * FROM FOO", {F(cte_unused_count, 0)}},
        {"WITH a AS (SELECT 1) SELECT * FROM s.a", {F(cte_unused_count, 1)}},
        {"WITH a AS (SELECT 1), b AS (WITH a AS (SELECT 2) SELECT * FROM a) SELECT * FROM b",
         {F(cte_count, 3), F(cte_dependency_edges, 0), F(cte_max_dependency_depth, 1), F(cte_unused_count, 1),
          F(cte_trivial_count, 1)}},
        {"WITH a AS (SELECT * FROM b), b AS (SELECT * FROM a) SELECT * FROM a",
         {F(cte_dependency_edges, 2), F(cte_max_fan_out, 1), F(cte_max_dependency_depth, 3), F(cte_unused_count, 0)}},
        {"WITH a AS (SELECT 1) SELECT * FROM a; WITH p AS (SELECT 1), q AS (SELECT * FROM p) SELECT * FROM q",
         {F(cte_count, 3), F(cte_dependency_edges, 1), F(cte_max_dependency_depth, 2)}},
    });
}

TEST(SqlFacts, ObjectsAndDataModification) {
    check({
        {"INSERT INTO t SELECT * FROM u", {F(object_write_count, 1), F(object_read_count, 1), F(object_touch_count, 2)}},
        {"UPDATE t SET a = 1 FROM u WHERE t.id = u.id",
         {F(object_write_count, 1), F(object_read_count, 1), F(dml_update_without_where_count, 0)}},
        {"CREATE VIEW v AS SELECT * FROM t", {F(object_write_count, 1), F(object_read_count, 1), F(ddl_create_count, 1)}},
        {"SELECT * FROM t; SELECT * FROM T;", {F(object_read_count, 1), F(object_touch_count, 1)}},
        {"INSERT INTO t SELECT * FROM t", {F(object_write_count, 1), F(object_read_count, 1), F(object_touch_count, 1)}},
        {"WITH x AS (SELECT * FROM t) SELECT * FROM x", {F(object_read_count, 1), F(object_write_count, 0)}},
        {"DROP TABLE a, b", {F(object_write_count, 2), F(ddl_drop_count, 1)}},
        // A called function is no object.
        {"INSERT INTO t VALUES (now())", {F(object_write_count, 1), F(object_read_count, 0), F(dml_insert_count, 1)}},
        {"UPDATE t SET a = (SELECT b FROM u WHERE u.c = 1)", {F(dml_update_without_where_count, 1)}},
        {"UPDATE t SET a = 1 WHERE b IN (SELECT c FROM u)", {F(dml_update_without_where_count, 0)}},
        {"DELETE FROM t; DELETE FROM t WHERE a = 1", {F(dml_delete_without_where_count, 1), F(dml_delete_count, 2)}},
        {"DELETE FROM t WHERE a = 1 RETURNING *", {F(dml_returning_count, 1)}},
        {"create or replace view v as select 1", {F(ddl_create_or_replace_count, 1)}},
        {"CREATE /* x */ OR -- y\nREPLACE VIEW v AS SELECT 1", {F(ddl_create_or_replace_count, 1)}},
        {"SELECT 'CREATE OR REPLACE'", {F(ddl_create_or_replace_count, 0)}},
        {"GRANT SELECT ON t TO bob; REVOKE SELECT ON t FROM bob; BEGIN; COMMIT;",
         {F(dcl_grant_revoke_count, 2), F(transaction_control_count, 2)}},
        {"TRUNCATE t; ALTER TABLE t ADD COLUMN c int;", {F(ddl_truncate_count, 1), F(ddl_alter_count, 1)}},
    });
}

TEST(SqlFacts, Halstead) {
    check({
        {"SELECT a FROM t;", {F(halstead_distinct_operators, 2), F(halstead_total_operators, 2),
                              F(halstead_distinct_operands, 2), F(halstead_total_operands, 2)}},
        {"select T.Col, t.col from T", {F(halstead_distinct_operands, 2), F(halstead_total_operands, 3)}},
        // SELECT, COUNT, *, FROM, WHERE, = ; x, 1, t.
        {"SELECT count(*) FROM t WHERE x = 1", {F(halstead_distinct_operators, 6), F(halstead_distinct_operands, 3)}},
        {"SELECT 'Abc', 'aBC'", {F(halstead_distinct_operands, 1), F(halstead_total_operands, 2)}},
        {"-- only a comment\n", {F(halstead_total_operators, 0), F(halstead_total_operands, 0)}},
    });
}

// "kind@start_byte" per item.
std::vector<std::string> items(const SqlFileFacts& facts) {
    static const char* const labels[] = {"drop", "truncate", "alter", "delete_without_where", "update_without_where",
                                         "grant_revoke", "merge", "create_or_replace", "transaction_control",
                                         "write_object", "read_object"};
    std::vector<std::string> out;
    for (const auto& i : facts.change_risk_items) {
        out.push_back(std::string(labels[static_cast<int>(i.kind)]) + "@" + std::to_string(i.start_byte));
    }
    return out;
}

TEST(SqlFacts, ChangeRiskItemsInPassOrderAndOnlyWithTheFlag) {
    const std::string text = "DROP TABLE a;\nINSERT INTO t SELECT * FROM u;\nUPDATE w SET x = 1;\nCREATE OR REPLACE VIEW v AS SELECT 1;";
    const SqlFileFacts with = facts_of(text, true);
    // Written objects in name order: A, T, V, W.
    EXPECT_EQ(items(with), (std::vector<std::string>{"drop@0", "write_object@11", "write_object@26", "write_object@88",
                                                     "write_object@52", "read_object@42", "update_without_where@45",
                                                     "create_or_replace@65"}));
    const SqlFileFacts without = facts_of(text, false);
    EXPECT_TRUE(without.change_risk_items.empty());
    // Every counter is the same without the flag.
    EXPECT_EQ(std::vector<std::uint32_t>(reinterpret_cast<const std::uint32_t*>(&with.join_inner_count),
                                         reinterpret_cast<const std::uint32_t*>(&with.relation_ref_count) + 1),
              std::vector<std::uint32_t>(reinterpret_cast<const std::uint32_t*>(&without.join_inner_count),
                                         reinterpret_cast<const std::uint32_t*>(&without.relation_ref_count) + 1));
}

TEST(SqlFacts, StatementsInsideProceduralBodiesAddNoObjectsOrRisks) {
    const SqlFileFacts f = facts_of(
        "CREATE FUNCTION f() RETURNS void AS $$ BEGIN UPDATE t SET a = 1; END $$ LANGUAGE plpgsql;");
    EXPECT_EQ(f.dml_update_without_where_count, 0u);
    EXPECT_EQ(f.object_touch_count, 0u);
    EXPECT_EQ(f.statements.size(), 1u);
}

}  // namespace

namespace {

// Long flat chains and wide CASE expressions end with exact results: none
// of the walks recurses once per CTE or WHEN.
TEST(SqlFacts, HundredThousandLinksAndWhens) {
    constexpr int n = 100000;
    std::string chain = "WITH c0 AS (SELECT 1)";
    for (int i = 1; i < n; ++i) chain += ", c" + std::to_string(i) + " AS (SELECT * FROM c" + std::to_string(i - 1) + ")";
    chain += " SELECT * FROM c" + std::to_string(n - 1) + ";";
    const SqlFileFacts cte = facts_of(chain);
    EXPECT_EQ(cte.cte_count, static_cast<std::uint32_t>(n));
    EXPECT_EQ(cte.cte_max_dependency_depth, static_cast<std::uint32_t>(n));
    EXPECT_EQ(cte.cte_dependency_edges, static_cast<std::uint32_t>(n - 1));
    EXPECT_EQ(cte.cte_unused_count, 0u);

    std::string wide = "SELECT CASE";
    for (int i = 0; i < n; ++i) wide += " WHEN a = " + std::to_string(i) + " THEN " + std::to_string(i);
    wide += " END FROM t;";
    const SqlFileFacts c = facts_of(wide);
    EXPECT_EQ(c.case_when_count, static_cast<std::uint32_t>(n));
    EXPECT_EQ(c.case_extra_when_count, static_cast<std::uint32_t>(n - 2));
    EXPECT_EQ(c.case_max_depth, 1u);
}

}  // namespace
