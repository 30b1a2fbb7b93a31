// The "sql." family from hand-made facts: the key set, the derived ratios
// and the composites' edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "languages/sql/metrics.hpp"

namespace {

using zarnu_core::MetricSet;
using zarnu_core::MetricValue;
using zarnu_sql::SqlDialectChoice;
using zarnu_sql::SqlFileFacts;
using zarnu_sql::SqlLineSummary;
using zarnu_sql::StatementKind;

MetricSet publish(const SqlFileFacts& facts, const SqlLineSummary& lines = {}, const SqlDialectChoice& choice = {}) {
    MetricSet out;
    zarnu_sql::metrics::publish(facts, lines, choice, out);
    return out;
}

double number(const MetricSet& m, std::string_view key) {
    const auto v = m.get(key);
    if (!v) {
        ADD_FAILURE() << "missing " << key;
        return NAN;
    }
    return v->to_double();
}

SqlFileFacts with_kinds(std::initializer_list<StatementKind> kinds) {
    SqlFileFacts f;
    for (StatementKind k : kinds) f.statements.push_back({1, 1, 0, 0, k});
    return f;
}

TEST(SqlMetrics, EmptyFileHasEveryKeyWithItsNeutralValue) {
    const MetricSet m = publish({});
    EXPECT_EQ(m.size(), 143u);
    const std::map<std::string, double> floats = {
        {"sql.loc.comment_density", 0.0},        {"sql.statement.kind_entropy", 0.0},
        {"sql.query_block.avg_select_items", 0.0}, {"sql.set_op.union_all_ratio", 0.0},
        {"sql.identifier.unqualified_column_ratio", 0.0}, {"sql.parser.unparsable_ratio", 0.0},
        {"sql.select.output_alias_coverage", 1.0}, {"sql.halstead.volume", 0.0},
        {"sql.halstead.difficulty", 0.0},         {"sql.halstead.effort", 0.0},
        {"sql.structural_complexity", 0.0},       {"sql.cognitive_complexity", 0.0},
        {"sql.change_risk_score", 0.0},           {"sql.review_burden_index", 0.0},
        {"sql.modularity_health", 0.0},           {"sql.maintainability_index", 100.0},
        {"sql.dialect.confidence", 0.3},
    };
    for (const auto& [key, value] : m) {
        const std::string k(key.view());
        if (auto it = floats.find(k); it != floats.end()) {
            EXPECT_EQ(value, MetricValue::floating(it->second)) << k;
        } else if (value.is_int()) {
            EXPECT_EQ(value, MetricValue::integer(0)) << k;
        }
    }
    for (const char* kind : {"select", "with_select", "procedural", "set_operation", "unknown"}) {
        EXPECT_EQ(number(m, std::string("sql.statement.kind_count.") + kind), 0.0) << kind;
    }
}

TEST(SqlMetrics, KindEntropy) {
    const struct {
        std::initializer_list<StatementKind> kinds;
        double distinct, entropy;
    } cases[] = {
        {{StatementKind::Select, StatementKind::Select}, 1, 0.0},
        {{StatementKind::Select, StatementKind::Insert}, 2, 1.0},
        {{StatementKind::Select, StatementKind::Select, StatementKind::Insert},
         2,
         -((2.0 / 3) * std::log2(2.0 / 3) + (1.0 / 3) * std::log2(1.0 / 3))},
    };
    for (const auto& c : cases) {
        const MetricSet m = publish(with_kinds(c.kinds));
        EXPECT_EQ(number(m, "sql.statement.kind_distinct"), c.distinct);
        EXPECT_NEAR(number(m, "sql.statement.kind_entropy"), c.entropy, 1e-12);
    }
    EXPECT_NEAR(number(publish(with_kinds({StatementKind::Select, StatementKind::Select, StatementKind::Insert})),
                       "sql.statement.kind_entropy"),
                0.918296, 1e-6);
}

TEST(SqlMetrics, CteCreditLowersCognitiveComplexity) {
    // All CTEs referenced; the credit is used × 0.75 below a chain of 4,
    // used × 0.25 from 4 on, at most 5.
    const struct {
        std::uint32_t ctes, depth;
        double credit;
    } cases[] = {{3, 2, 2.25}, {10, 5, 2.5}, {30, 1, 5.0}};
    for (const auto& c : cases) {
        SqlFileFacts f;
        f.cte_count = c.ctes;
        f.cte_max_dependency_depth = c.depth;
        f.query_block_count = 40;  // keeps the sum above the credit
        EXPECT_DOUBLE_EQ(number(publish(f), "sql.cognitive_complexity"), 40.0 + c.ctes - c.credit) << c.ctes;
    }
}

TEST(SqlMetrics, HalsteadGuards) {
    SqlFileFacts f;
    f.halstead_distinct_operators = 1;
    f.halstead_total_operators = 3;
    const MetricSet m = publish(f);
    EXPECT_EQ(number(m, "sql.halstead.vocabulary"), 1.0);
    EXPECT_EQ(number(m, "sql.halstead.volume"), 0.0);
    EXPECT_EQ(number(m, "sql.halstead.difficulty"), 0.0);
    EXPECT_EQ(number(m, "sql.halstead.effort"), 0.0);
}

TEST(SqlMetrics, ParserRatioDialectAndCommentDensity) {
    SqlFileFacts f;
    f.unparsable_segment_count = 2;
    f.unparsable_line_count = 7;
    SqlLineSummary lines;
    lines.code_lines = 4;
    lines.comment_lines = 1;
    SqlDialectChoice choice;
    choice.confidence = 45;
    choice.directive_value = "postgres";
    const MetricSet m = publish(f, lines, choice);
    EXPECT_EQ(number(m, "sql.parser.unparsable_ratio"), 1.0);
    EXPECT_EQ(number(m, "sql.parser.diagnostic_count"), 2.0);
    EXPECT_EQ(number(m, "sql.dialect.confidence"), 0.45);
    EXPECT_EQ(number(m, "sql.dialect.directive_present"), 1.0);
    EXPECT_EQ(number(m, "sql.dialect.requested"), 0.0);
    EXPECT_EQ(number(m, "sql.loc.comment_density"), 0.2);
    // A density of 0.2 takes 2 points off before the clamp; this small file
    // stays above that.
    const double a = 0.08 * (2.0 / 7) + 0.05 * (4.0 / 304);
    EXPECT_NEAR(number(m, "sql.review_burden_index"), 100 * (a - 0.02), 1e-9);
}

TEST(SqlMetrics, ModularityNeedsCtes) {
    SqlFileFacts f;
    EXPECT_EQ(number(publish(f), "sql.modularity_health"), 0.0);
    f.cte_count = 2;
    f.cte_max_dependency_depth = 1;
    // 0.25·(6/7) + 0.35·1 + 0.15 + 0.15 + 0.1
    EXPECT_NEAR(number(publish(f), "sql.modularity_health"), 100 * (0.25 * (6.0 / 7) + 0.35 + 0.15 + 0.15 + 0.1),
                1e-9);
}

}  // namespace
