// The SQL analyzer: statement spaces, the dialect key and the diagnostics
// on each of its three paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "languages/sql/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/run_zarnu.hpp"

#include <nlohmann/json.hpp>

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::SourceSpan;
using Tag = zarnu_core::SpaceKind::Tag;

const zarnu_test::FrontEnd<zarnu_sql::SqlAnalyzer> kSql{"", "query.sql"};

std::vector<std::string> describe(const zarnu_core::LanguageAnalysis& a) {
    std::vector<std::string> out;
    for (const auto& d : a.diagnostics) {
        EXPECT_FALSE(d.span.has_value());
        out.push_back(std::string(zarnu_core::to_text(d.severity)) + " " + d.code + ": " + d.message);
    }
    return out;
}

// The root's "sql.dialect.is_" keys.
std::vector<std::string> dialect_keys(const zarnu_core::MetricSpace& root) {
    std::vector<std::string> out;
    for (const auto& [key, value] : root.metrics) {
        if (key.view().starts_with("sql.dialect.is_")) {
            EXPECT_EQ(value, zarnu_core::MetricValue::integer(1));
            out.push_back(std::string(key.view()));
        }
    }
    return out;
}

TEST(SqlAnalyzer, OneSpacePerStatementNumberedInFileOrder) {
    const auto a = kSql.analyze("SELECT 1; INSERT INTO t VALUES (1);\n\nUPDATE t\n  SET a = 2\n  WHERE b = 3;\n");
    EXPECT_TRUE(a.diagnostics.empty());
    EXPECT_EQ(a.language, zarnu_core::Language::Sql);
    EXPECT_EQ(a.backend.label(), "sql-parser");
    EXPECT_EQ(a.root.id, 0u);
    EXPECT_EQ(a.root.kind.tag(), Tag::Unit);
    EXPECT_EQ(a.root.span, (SourceSpan{0, 73, 1, 6}));
    const auto statement = zarnu_core::SpaceKind::custom("sql.statement");
    zarnu_test::expect_spaces(a.root, {
                                          {{0}, statement, "select", {0, 8, 1, 1}, {{"sql.statement.lines", 1}}},
                                          {{1}, statement, "insert", {10, 34, 1, 1}, {{"sql.statement.lines", 1}}},
                                          {{2}, statement, "update", {37, 71, 3, 5}, {{"sql.statement.lines", 3}}},
                                      });
    ASSERT_EQ(a.root.spaces.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.root.spaces[i].id, i + 1);
        EXPECT_TRUE(a.root.spaces[i].spaces.empty());
        EXPECT_EQ(a.root.spaces[i].metrics.size(), 1u);
    }
    EXPECT_EQ(dialect_keys(a.root), std::vector<std::string>{"sql.dialect.is_ansi"});
    EXPECT_TRUE(a.contributions.empty());
}

TEST(SqlAnalyzer, TheRootCarriesTheChosenDialectsKeyOnly) {
    struct Case {
        std::string text;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"", "sql.dialect.is_ansi"},
        {"SELECT TOP 1 a FROM [t] CROSS APPLY f(a)", "sql.dialect.is_tsql"},
        {"-- sqlfluff:dialect:bigquery\nSELECT 1", "sql.dialect.is_bigquery"},
        {"-- sqlfluff:dialect:duckdb\nSELECT a::int", "sql.dialect.is_postgres"},
        {"-- sqlfluff:dialect:clickhouse\nSELECT " + std::string(2000, '('), "sql.dialect.is_clickhouse"},
    };
    for (const auto& c : cases) EXPECT_EQ(dialect_keys(kSql.analyze(c.text).root), std::vector<std::string>{c.key}) << c.text;
}

TEST(SqlAnalyzer, DiagnosticsComeInTheOrderOfTheirPath) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> diagnostics;
        std::size_t statements;
    };
    const std::string deep = "SELECT " + std::string(1001, '(') + "1" + std::string(1001, ')');
    const std::vector<Case> cases = {
        {"empty file", "", {}, 0},
        {"tree, unparsable text and an unavailable dialect",
         "-- sqlfluff:dialect:trino\nFOO bar;\nSELECT 1 FROM t WHERE ) x;",
         {"warning sql.unparsable: 2 unparsable SQL segment(s); some metrics may be incomplete",
          "warning sql.dialect.unsupported: in-file directive requested dialect 'trino', which is not compiled into "
          "this build; falling back to inferred dialect 'ansi'"},
         1},
        {"tree and an unknown dialect", "-- sqlfluff:dialect:TSQL\nSELECT isnull(a, 1)",
         {"warning sql.dialect.unknown: in-file directive requested unknown dialect 'TSQL'; falling back to inferred "
          "dialect 'tsql'"},
         1},
        {"parse error and an unknown dialect", "-- sqlfluff:dialect:nonsense\n" + deep,
         {"warning sql.dialect.unknown: in-file directive requested unknown dialect 'nonsense'; falling back to "
          "inferred dialect 'ansi'",
          "error sql.parse_error: sql-parser failed to parse: nesting deeper than 1000 levels"},
         0},
        {"blank text", " \n\n", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = kSql.analyze(c.text);
        EXPECT_EQ(describe(a), c.diagnostics);
        EXPECT_EQ(a.root.spaces.size(), c.statements);
        EXPECT_EQ(a.root.span, kSql.analyze(c.text).root.span);
        EXPECT_EQ(dialect_keys(a.root).size(), 1u);
        // The whole family on every path, besides the dialect key.
        EXPECT_EQ(a.root.metrics.size(), 144u);
        EXPECT_TRUE(a.contributions.empty());
    }
    const auto failed = kSql.analyze(deep);
    EXPECT_EQ(failed.root.span, (SourceSpan{0, static_cast<std::uint32_t>(deep.size()), 1, 1}));
    EXPECT_EQ(zarnu_test::int_metric(failed.root, "sql.parser.unparsable_segment_count"), 1);
    EXPECT_EQ(zarnu_test::int_metric(failed.root, "sql.parser.unparsable_line_count"), 1);
    EXPECT_EQ(zarnu_test::int_metric(failed.root, "sql.loc.comment"), 1);
    EXPECT_EQ(zarnu_test::int_metric(failed.root, "sql.loc.code"), 0);
    EXPECT_EQ(zarnu_test::int_metric(failed.root, "sql.statement.count"), 0);
}

// The file of a DELETE without WHERE and a SELECT of the same table, through
// the executable under both kinds of profile.
TEST(SqlAnalyzer, ChangeRiskScoreUnderEveryProfileContributionsOnlyByDefault) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "sql_change_risk";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "risk.sql").string();
    std::ofstream(path) << "DELETE FROM t; SELECT a FROM t;\n";

    for (const std::string profile : {"default", "ci", "strict"}) {
        SCOPED_TRACE(profile);
        const zarnu_test::RunResult r = zarnu_test::run_zarnu({"metrics", "--profile", profile, path});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto report = nlohmann::json::parse(r.out);
        const auto& root = report.at("root");
        const auto& m = root.at("metrics");
        const std::vector<std::pair<std::string, double>> expected = {
            {"sql.change_risk_score", 9.0},         {"sql.dml.delete_without_where_count", 1},
            {"sql.object.write_count", 1},          {"sql.object.read_count", 1},
            {"sql.object.touch_count", 1},          {"sql.halstead.distinct_operators", 3},
            {"sql.halstead.total_operators", 4},    {"sql.halstead.distinct_operands", 2},
            {"sql.halstead.total_operands", 3},
        };
        for (const auto& [key, value] : expected) EXPECT_EQ(m.at(key).get<double>(), value) << key;
        const auto& spaces = root.at("spaces");
        ASSERT_EQ(spaces.size(), 2u);
        EXPECT_EQ(spaces.at(0).at("name"), "delete");
        EXPECT_EQ(spaces.at(1).at("name"), "select");

        if (profile != "default") {
            EXPECT_FALSE(report.contains("contributions"));
            continue;
        }
        std::vector<std::string> seen;
        for (const auto& c : report.at("contributions")) {
            EXPECT_EQ(c.at("metric"), "sql.change_risk_score");
            seen.push_back(c.at("reason").get<std::string>() + " " + std::to_string(c.at("amount").get<double>()) +
                           " @" + std::to_string(c.at("span").at("start_byte").get<int>()) + "-" +
                           std::to_string(c.at("span").at("end_byte").get<int>()));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"sql.change_risk.delete_without_where 6.000000 @0-13",
                                                  "sql.change_risk.write_object 2.000000 @12-13",
                                                  "sql.change_risk.read_object 1.000000 @29-30"}));
    }
}

TEST(SqlAnalyzer, AStatementWithoutLinesOfItsOwnCountsOne) {
    // Two statements on one line, and one that ends on the line it starts.
    const auto a = kSql.analyze("SELECT 1; SELECT 2\n");
    ASSERT_EQ(a.root.spaces.size(), 2u);
    for (const auto& s : a.root.spaces) EXPECT_EQ(zarnu_test::int_metric(s, "sql.statement.lines"), 1);
    EXPECT_EQ(a.root.span, (SourceSpan{0, 19, 1, 2}));
}

}  // namespace
