#include "languages/sql/dialect.hpp"

#include <array>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "core/white_space.hpp"

namespace zarnu_sql {

namespace {

constexpr std::array<std::string_view, kDialectCount> kLabels = {
    "ansi",  "athena", "bigquery", "clickhouse", "databricks", "db2",       "duckdb",   "greenplum", "mysql",
    "oracle", "postgres", "redshift", "snowflake", "sparksql", "sqlite", "trino", "tsql",
};

bool contains(std::string_view text, std::string_view needle) noexcept {
    return text.find(needle) != std::string_view::npos;
}


// A bracketed name in a name position: "[" where a name may stand (not
// after a name, a bracket or a literal, as a subscript bits[OFFSET(0)]
// is), holding a name's characters up to its "]" on the same line, not a
// number or a list ([1,2,3]). An empty "[]" is an array type suffix.
bool has_bracketed_name(std::string_view t) noexcept {
    for (std::size_t at = t.find('['); at != std::string_view::npos; at = t.find('[', at + 1)) {
        if (at > 0) {
            const unsigned char before = static_cast<unsigned char>(t[at - 1]);
            if (zarnu_core::is_ascii_alnum(static_cast<char>(before)) || before == '_' || before == ']' ||
                before == ')' || before == '"' || before == '`' || before == '$' || before == '@' || before == '#' ||
                before >= 0x80) {
                continue;
            }
        }
        const std::size_t close = t.find_first_of("][,()'\n", at + 1);
        if (close == std::string_view::npos || t[close] != ']' || close == at + 1) continue;
        const std::string_view inside = t.substr(at + 1, close - at - 1);
        if (inside.find_first_not_of("0123456789.:+- ") == std::string_view::npos) continue;  // [1], [1:2]
        return true;
    }
    return false;
}

int score_tsql(std::string_view t) {
    const bool go_line = contains(t, "\nGO\n") || t.starts_with("GO\n") || t.ends_with("\nGO");
    return int(go_line) + int(contains(t, "CROSS APPLY") || contains(t, "OUTER APPLY")) +
           int(has_bracketed_name(t)) +
           int(contains(t, "ISNULL(") || contains(t, "NVARCHAR") || contains(t, "DATETIME2") ||
               contains(t, "DECLARE @")) +
           int(contains(t, "SELECT TOP ") || contains(t, "SELECT TOP("));
}

int score_snowflake(std::string_view t) {
    return int(contains(t, "QUALIFY ")) + int(contains(t, "IFF(")) + int(contains(t, "COPY INTO ")) +
           int(contains(t, ":: VARIANT") || contains(t, "::VARIANT") || contains(t, " VARIANT")) +
           int(contains(t, "LATERAL FLATTEN"));
}

int score_postgres(std::string_view t) {
    bool returning = false;
    for (std::size_t at = t.find("RETURNING"); at != std::string_view::npos; at = t.find("RETURNING", at + 1)) {
        const std::size_t next = at + 9;
        if (next < t.size() && (t[next] == ' ' || t[next] == '\n' || t[next] == '\t' || t[next] == '\r')) {
            returning = true;
            break;
        }
    }
    return int(contains(t, "::")) + int(contains(t, "DISTINCT ON")) + int(contains(t, " ILIKE ")) + int(returning) +
           int(contains(t, "ARRAY["));
}

int score_bigquery(std::string_view t) {
    return int(contains(t, "`")) + int(contains(t, " STRUCT<") || contains(t, " STRUCT(")) +
           int(contains(t, "UNNEST(")) + int(contains(t, "ARRAY<")) + int(contains(t, "SAFE_CAST("));
}

int score_oracle(std::string_view t) {
    return int(contains(t, "CONNECT BY")) + int(contains(t, " MINUS ")) +
           int(contains(t, "NVL(") || contains(t, "NVL2(")) + int(contains(t, " DUAL")) + int(contains(t, "VARCHAR2"));
}

int score_mysql(std::string_view t) {
    return int(contains(t, "ENGINE=") || contains(t, "ENGINE =")) + int(contains(t, "AUTO_INCREMENT")) +
           int(contains(t, "`") && contains(t, "ENGINE")) + int(contains(t, "UNSIGNED")) +
           int(contains(t, "LIMIT ") && contains(t, "OFFSET "));
}

struct Family {
    SqlDialectKind dialect;
    int (*score)(std::string_view);
};

// In candidate order: at equal scores the later one wins.
constexpr std::array<Family, 6> kFamilies = {{
    {SqlDialectKind::Tsql, score_tsql},
    {SqlDialectKind::Snowflake, score_snowflake},
    {SqlDialectKind::Postgres, score_postgres},
    {SqlDialectKind::Bigquery, score_bigquery},
    {SqlDialectKind::Oracle, score_oracle},
    {SqlDialectKind::Mysql, score_mysql},
}};

// The directive value of one line, if the line is a directive.
std::optional<std::string> directive_of_line(std::string_view line) {
    std::string_view rest;
    if (line.starts_with("-- sqlfluff")) {
        rest = line.substr(2);
    } else if (line.starts_with("--sqlfluff")) {
        rest = line.substr(2);
    } else {
        return std::nullopt;
    }
    rest = zarnu_core::trim_white_space(rest);
    if (!rest.starts_with("sqlfluff:")) return std::nullopt;
    rest = zarnu_core::trim_white_space(rest.substr(9));
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    if (zarnu_core::trim_white_space(rest.substr(0, colon)) != "dialect") return std::nullopt;
    const std::string_view value = zarnu_core::trim_white_space(rest.substr(colon + 1));
    if (value.empty() || contains(value, ":")) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::string_view dialect_label(SqlDialectKind kind) noexcept { return kLabels[static_cast<std::size_t>(kind)]; }

bool has_grammar(SqlDialectKind kind) noexcept {
    return kind != SqlDialectKind::Databricks && kind != SqlDialectKind::Duckdb &&
           kind != SqlDialectKind::Greenplum && kind != SqlDialectKind::Trino;
}

std::optional<SqlDialectKind> dialect_for_label(std::string_view label) noexcept {
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        if (kLabels[i] == label) return static_cast<SqlDialectKind>(i);
    }
    return std::nullopt;
}

std::string mask_sql_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto blank_to_line_end = [&] {
        while (i < n && text[i] != '\n') {
            out += ' ';
            ++i;
        }
    };
    while (i < n) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        const bool has_next = i + 1 < n;
        if (c == '-' && next == '-') {
            blank_to_line_end();
        } else if (c == '#' && (!has_next || next == ' ' || next == '\t' || next == '\n' || next == '\r')) {
            blank_to_line_end();
        } else if (c == '\'') {
            out += ' ';
            ++i;
            while (i < n) {
                if (text[i] == '\n') {
                    out += '\n';
                    ++i;
                } else if (text[i] == '\'' && i + 1 < n && text[i + 1] == '\'') {
                    out += "  ";
                    i += 2;
                } else if (text[i] == '\'') {
                    out += ' ';
                    ++i;
                    break;
                } else {
                    out += ' ';
                    ++i;
                }
            }
        } else if (c == '/' && next == '*') {
            out += "  ";
            i += 2;
            while (i < n) {
                if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
                    out += "  ";
                    i += 2;
                    break;
                }
                out += text[i] == '\n' ? '\n' : ' ';
                ++i;
            }
        } else {
            std::size_t len = zarnu_core::utf8::sequence_length(text, i);
            if (len == 0) len = 1;
            if (i + len > n) len = n - i;
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

DialectInference infer_dialect(std::string_view normalised) {
    std::array<int, kFamilies.size()> scores{};
    for (std::size_t f = 0; f < kFamilies.size(); ++f) scores[f] = kFamilies[f].score(normalised);
    DialectInference result;
    int best = 0;
    std::size_t winner = kFamilies.size();
    for (std::size_t f = 0; f < kFamilies.size(); ++f) {
        if (scores[f] <= 0) continue;
        ++result.conflict_count;
        if (scores[f] >= best) {
            best = scores[f];
            winner = f;
        }
    }
    if (winner == kFamilies.size()) return result;
    result.inferred = kFamilies[winner].dialect;
    bool tie = false;
    for (std::size_t f = 0; f < kFamilies.size(); ++f) tie = tie || (f != winner && scores[f] == best);
    result.confidence = tie ? 40 : best >= 3 ? 90 : best == 2 ? 70 : 45;
    return result;
}

std::optional<std::string> read_dialect_directive(std::string_view text) {
    std::optional<std::string> value;
    bool first = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!last && line.ends_with('\r')) line.remove_suffix(1);
        if (first) {
            while (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
            first = false;
        }
        if (auto v = directive_of_line(line)) value = std::move(v);
        start = end + 1;
    }
    return value;
}

SqlDirectiveResolution resolve_directive(std::string_view value) noexcept {
    auto kind = dialect_for_label(value);
    if (!kind) return {SqlDirectiveResolution::kUnknown};
    if (!has_grammar(*kind)) return {SqlDirectiveResolution::kUnsupported};
    return {static_cast<std::uint8_t>(*kind)};
}

SqlDialectChoice choose_dialect(std::string_view text) {
    std::string normalised = mask_sql_text(text);
    std::size_t w = 0;
    for (std::size_t r = 0; r < normalised.size(); ++r) {
        char c = normalised[r];
        if (c == '\r' && r + 1 < normalised.size() && normalised[r + 1] == '\n') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        normalised[w++] = c;
    }
    normalised.resize(w);
    const DialectInference inference = infer_dialect(normalised);

    SqlDialectChoice choice;
    choice.inferred = inference.inferred;
    choice.chosen = inference.inferred;
    choice.confidence = inference.confidence;
    choice.conflict_count = inference.conflict_count;
    choice.directive_value = read_dialect_directive(text);
    if (choice.directive_value) {
        choice.directive_resolution = resolve_directive(*choice.directive_value);
        if (choice.directive_resolution.is_dialect()) {
            choice.chosen = static_cast<SqlDialectKind>(choice.directive_resolution.value);
            choice.confidence = 100;
        }
    }
    return choice;
}

}  // namespace zarnu_sql
