// Dialect inference from markers, the in-file directive and the choice.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "languages/sql/dialect.hpp"

namespace {

using zarnu_sql::SqlDialectKind;
using D = SqlDialectKind;

TEST(SqlDialect, MaskingBlanksCommentsAndStringsAndKeepsLength) {
    struct Case {
        std::string text;
        std::string masked;
    };
    const std::vector<Case> cases = {
        {"a -- b\nc", "a     \nc"},
        {"a # b\n#c", "a    \n#c"},
        {"'x''y' z", "       z"},
        {"'a\nb' c", "  \n   c"},
        {"'a\\' b 'c'", "     b    "},
        {"/* a\n*/b", "    \n  b"},
        {"/* open", "       "},
        {"\"q\" `b` [s]", "\"q\" `b` [s]"},
        {"'unclosed", "         "},
    };
    for (const auto& c : cases) {
        const std::string masked = zarnu_sql::mask_sql_text(c.text);
        EXPECT_EQ(masked, c.masked) << c.text;
        EXPECT_EQ(masked.size(), c.text.size());
    }
}

TEST(SqlDialect, MarkersInferTheDialect) {
    struct Case {
        std::string text;
        D inferred;
        int confidence;
        int conflicts;
    };
    const std::vector<Case> cases = {
        {"", D::Ansi, 30, 0},
        {"GO", D::Ansi, 30, 0},
        {"GO\n", D::Tsql, 45, 1},
        {"select isnull(a, 0) from t", D::Tsql, 45, 1},
        {"SELECT 'CROSS APPLY' FROM t", D::Ansi, 30, 0},
        {"-- CROSS APPLY", D::Ansi, 30, 0},
        {"SELECT \"CROSS APPLY\" FROM t", D::Tsql, 45, 1},
        {"SELECT x::VARIANT FROM t", D::Postgres, 40, 2},
        {"SELECT TOP 10 * FROM [s].[t] CROSS APPLY f(x)", D::Tsql, 90, 1},
        {"SELECT a FROM t#CONNECT BY x", D::Oracle, 45, 1},
        {"SELECT 'x CONNECT BY", D::Ansi, 30, 0},
        {"SELECT 'a\\' CONNECT BY '", D::Oracle, 45, 1},
        {"SELECT a FROM t WHERE b ILIKE 'x' RETURNING\tc", D::Postgres, 70, 1},
        {"CREATE TABLE t (a INT UNSIGNED AUTO_INCREMENT) ENGINE=InnoDB", D::Mysql, 90, 1},
        {"SELECT `a` FROM t LIMIT 1 OFFSET 2", D::Mysql, 40, 2},
        {"SELECT UNNEST(a), SAFE_CAST(b AS INT64) FROM `p.d.t`", D::Bigquery, 90, 1},
        {"SELECT IFF(a, 1, 2) QUALIFY x", D::Snowflake, 70, 1},
        // Only a bracketed name where a name stands counts: not an empty "[]"
        // (an array type), a subscript or an array literal.
        {"CREATE FUNCTION f(a float8[], b text[]) RETURNS int", D::Ansi, 30, 0},
        {"SELECT a::int[] FROM t", D::Postgres, 45, 1},
        {"SELECT [a] FROM t WHERE b = c[]", D::Tsql, 45, 1},
        {"SELECT x[1] FROM t", D::Ansi, 30, 0},
        {"SELECT a[] ]", D::Ansi, 30, 0},
        {"SELECT bits[OFFSET(0)], myfn([1,2,3]), m['k'] FROM t", D::Ansi, 30, 0},
        {"SELECT a FROM dbo.[Order Details]", D::Tsql, 45, 1},
        {"SELECT * FROM x\n[t]", D::Tsql, 45, 1},
        // DECLARE @x marks T-SQL, also without any other marker.
        {"DECLARE @x int = 1\nDELETE FROM audit", D::Tsql, 45, 1},
        {"DECLARE x INT DEFAULT 1;", D::Ansi, 30, 0},
    };
    for (const auto& c : cases) {
        const auto choice = zarnu_sql::choose_dialect(c.text);
        EXPECT_EQ(zarnu_sql::dialect_label(choice.inferred), zarnu_sql::dialect_label(c.inferred)) << c.text;
        EXPECT_EQ(choice.confidence, c.confidence) << c.text;
        EXPECT_EQ(choice.conflict_count, c.conflicts) << c.text;
        EXPECT_EQ(choice.chosen, choice.inferred) << c.text;
        EXPECT_FALSE(choice.directive_value) << c.text;
        EXPECT_FALSE(choice.requested) << c.text;
    }
}

TEST(SqlDialect, TheLastUsableDirectiveLineDecides) {
    struct Case {
        std::string text;
        std::optional<std::string> value;
        D chosen;
        int confidence;
        std::uint8_t resolution;
    };
    constexpr std::uint8_t kUnknown = zarnu_sql::SqlDirectiveResolution::kUnknown;
    constexpr std::uint8_t kUnsupported = zarnu_sql::SqlDirectiveResolution::kUnsupported;
    constexpr std::uint8_t kTsql = static_cast<std::uint8_t>(D::Tsql);
    const std::vector<Case> cases = {
        {"-- sqlfluff:dialect:tsql", "tsql", D::Tsql, 100, kTsql},
        {"--sqlfluff: dialect : tsql\nSELECT 1", "tsql", D::Tsql, 100, kTsql},
        {"--  sqlfluff:dialect:tsql", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- sqlfluff :dialect:tsql", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- SQLFLUFF:dialect:tsql", std::nullopt, D::Ansi, 30, kUnknown},
        {"   -- sqlfluff:dialect:tsql", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- sqlfluff:dialect:postgres:x", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- sqlfluff:Dialect:tsql", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- sqlfluff:dialect:", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- sqlfluff:dialect:TSQL", "TSQL", D::Ansi, 30, kUnknown},
        {"-- sqlfluff:dialect:trino", "trino", D::Ansi, 30, kUnsupported},
        {"-- sqlfluff:dialect:tsql\r\n-- sqlfluff:dialect:duckdb\r\n", "duckdb", D::Ansi, 30, kUnsupported},
        {"-- sqlfluff:dialect:duckdb\n-- sqlfluff:dialect:mysql", "mysql", D::Mysql, 100, 8},
        {"\xEF\xBB\xBF-- sqlfluff:dialect:sqlite", "sqlite", D::Sqlite, 100, 14},
        {"SELECT 1\n\xEF\xBB\xBF-- sqlfluff:dialect:sqlite", std::nullopt, D::Ansi, 30, kUnknown},
        {"-- sqlfluff:dialect:tsql\nSELECT TOP 1 a FROM [t]", "tsql", D::Tsql, 100, kTsql},
        {"/*\n-- sqlfluff:dialect:oracle\n*/", "oracle", D::Oracle, 100, 9},
    };
    for (const auto& c : cases) {
        const auto choice = zarnu_sql::choose_dialect(c.text);
        EXPECT_EQ(choice.directive_value, c.value) << c.text;
        EXPECT_EQ(choice.chosen, c.chosen) << c.text;
        EXPECT_EQ(choice.confidence, c.confidence) << c.text;
        if (c.value) {
            EXPECT_EQ(choice.directive_resolution.value, c.resolution) << c.text;
        }
    }
}

TEST(SqlDialect, LabelsAndGrammars) {
    std::size_t without = 0;
    for (std::size_t k = 0; k < zarnu_sql::kDialectCount; ++k) {
        const auto kind = static_cast<D>(k);
        EXPECT_EQ(zarnu_sql::dialect_for_label(zarnu_sql::dialect_label(kind)), kind);
        if (!zarnu_sql::has_grammar(kind)) ++without;
    }
    EXPECT_EQ(without, 4u);
    EXPECT_FALSE(zarnu_sql::has_grammar(D::Databricks));
    EXPECT_FALSE(zarnu_sql::dialect_for_label("Postgres"));
}

}  // namespace
