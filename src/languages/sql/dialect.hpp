#pragma once
// Which SQL dialect parses a file: inferred from marker substrings of six
// dialect families in a masked, upper-cased copy of the text, or named by an
// in-file directive line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarnu_sql {

enum class SqlDialectKind : std::uint8_t {
    Ansi,
    Athena,
    Bigquery,
    Clickhouse,
    Databricks,
    Db2,
    Duckdb,
    Greenplum,
    Mysql,
    Oracle,
    Postgres,
    Redshift,
    Snowflake,
    Sparksql,
    Sqlite,
    Trino,
    Tsql,
};

inline constexpr std::size_t kDialectCount = 17;

// "ansi" … "tsql".
std::string_view dialect_label(SqlDialectKind kind) noexcept;
// Whether this build parses the dialect (four have no grammar).
bool has_grammar(SqlDialectKind kind) noexcept;
// The dialect with this exact label.
std::optional<SqlDialectKind> dialect_for_label(std::string_view label) noexcept;

// What became of a directive's value: a dialect number (0 to 16), or one of
// the two values past them.
struct SqlDirectiveResolution {
    static constexpr std::uint8_t kUnsupported = 17;
    static constexpr std::uint8_t kUnknown = 18;
    std::uint8_t value = kUnknown;

    bool is_dialect() const noexcept { return value < kDialectCount; }
    friend bool operator==(SqlDirectiveResolution, SqlDirectiveResolution) = default;
};

struct SqlDialectChoice {
    std::optional<std::string> directive_value;
    SqlDirectiveResolution directive_resolution;
    SqlDialectKind inferred = SqlDialectKind::Ansi;
    SqlDialectKind chosen = SqlDialectKind::Ansi;
    std::optional<SqlDialectKind> requested;  // never set by the choice
    std::uint8_t confidence = 30;
    std::uint8_t conflict_count = 0;
};

struct DialectInference {
    SqlDialectKind inferred = SqlDialectKind::Ansi;
    std::uint8_t confidence = 30;
    std::uint8_t conflict_count = 0;
};

// The text with comments and single-quoted literals blanked out, line feeds
// kept; the same length in bytes.
std::string mask_sql_text(std::string_view text);
// Scores the marker families on a masked text whose CR LF pairs are single
// line feeds and whose ASCII letters are upper case.
DialectInference infer_dialect(std::string_view normalised);
// The value of the last directive line of the text.
std::optional<std::string> read_dialect_directive(std::string_view text);
SqlDirectiveResolution resolve_directive(std::string_view value) noexcept;
SqlDialectChoice choose_dialect(std::string_view text);

}  // namespace zarnu_sql
