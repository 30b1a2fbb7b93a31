#pragma once
// The structural facts of one parsed SQL file: its top-level statements and
// their kinds, and the file-wide counters behind the "sql." metrics.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/segment.hpp"

namespace zarnu_sql {

enum class StatementKind : std::uint8_t {
    Select,
    WithSelect,
    Insert,
    Update,
    Delete,
    Merge,
    CreateView,
    CreateTable,
    CreateTableAs,
    CreateOther,
    AlterTable,
    Drop,
    Truncate,
    Grant,
    Revoke,
    TransactionControl,
    Explain,
    Procedural,
    SetOperation,
    Unknown,
};

// "select", "with_select" … "unknown".
std::string_view statement_kind_label(StatementKind kind) noexcept;

struct StatementFacts {
    std::uint32_t start_line = 1;
    std::uint32_t end_line = 1;
    std::uint32_t start_byte = 0;
    std::uint32_t end_byte = 0;
    StatementKind kind = StatementKind::Unknown;
};

enum class ChangeRiskKind : std::uint8_t {
    Drop,
    Truncate,
    Alter,
    DeleteWithoutWhere,
    UpdateWithoutWhere,
    GrantRevoke,
    Merge,
    CreateOrReplace,
    TransactionControl,
    WriteObject,
    ReadObject,
};

struct ChangeRiskItem {
    std::uint32_t start_byte = 0;
    std::uint32_t end_byte = 0;
    std::uint32_t start_line = 0;
    std::uint32_t end_line = 0;
    ChangeRiskKind kind = ChangeRiskKind::Drop;
};

struct SqlFileFacts {
    std::vector<StatementFacts> statements;
    std::vector<ChangeRiskItem> change_risk_items;
    std::uint32_t unparsable_segment_count = 0;
    std::uint32_t unparsable_line_count = 0;
};

namespace facts {

// The 1-based line of a byte offset.
std::uint32_t line_of(const zarnu_core::LineIndex& lines, std::uint32_t offset) noexcept;

// The statements and the unparsable-segment counters of the tree.
SqlFileFacts extract(const SegmentTree& tree, const zarnu_core::LineIndex& lines, bool change_risk);

StatementKind classify_statement(const SegmentTree& tree, SegmentId statement);
// Select, WithSelect or SetOperation for the first query found below the
// segment outside brackets; none when there is none.
std::optional<StatementKind> top_level_query_kind(const SegmentTree& tree, SegmentId segment);
bool stmt_contains_create(const SegmentTree& tree, SegmentId statement);
// Keyword segments in the segment (itself included) whose text is `word`,
// ASCII case ignored.
std::uint32_t count_keyword(const SegmentTree& tree, SegmentId segment, std::string_view word);

}  // namespace facts

}  // namespace zarnu_sql
