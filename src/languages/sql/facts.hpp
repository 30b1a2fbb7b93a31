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

// "drop", "truncate" … "read_object".
std::string_view change_risk_kind_label(ChangeRiskKind kind) noexcept;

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
    std::uint32_t join_inner_count = 0;
    std::uint32_t join_left_count = 0;
    std::uint32_t join_right_count = 0;
    std::uint32_t join_full_count = 0;
    std::uint32_t join_cross_count = 0;
    std::uint32_t join_natural_count = 0;
    std::uint32_t join_lateral_count = 0;
    std::uint32_t join_missing_condition_count = 0;
    std::uint32_t join_non_equi_count = 0;
    std::uint32_t join_count = 0;
    std::uint32_t predicate_boolean_operator_count = 0;
    std::uint32_t predicate_max_boolean_depth = 0;
    std::uint32_t predicate_not_count = 0;
    std::uint32_t predicate_comparison_count = 0;
    std::uint32_t predicate_null_semantics_risk_count = 0;
    std::uint32_t case_count = 0;
    std::uint32_t case_max_depth = 0;
    std::uint32_t case_when_count = 0;
    std::uint32_t case_max_when_count = 0;
    std::uint32_t case_missing_else_count = 0;
    std::uint32_t case_extra_when_count = 0;
    std::uint32_t window_function_count = 0;
    std::uint32_t window_frame_count = 0;
    std::uint32_t window_partition_expression_count = 0;
    std::uint32_t window_order_expression_count = 0;
    std::uint32_t halstead_distinct_operators = 0;
    std::uint32_t halstead_distinct_operands = 0;
    std::uint32_t halstead_total_operators = 0;
    std::uint32_t halstead_total_operands = 0;
    std::uint32_t query_block_count = 0;
    std::uint32_t query_block_max_depth = 0;
    std::uint32_t query_block_select_item_total = 0;
    std::uint32_t query_block_max_select_items = 0;
    std::uint32_t subquery_count = 0;
    std::uint32_t subquery_max_depth = 0;
    std::uint32_t subquery_correlated_count = 0;
    std::uint32_t subquery_scalar_count = 0;
    std::uint32_t subquery_exists_count = 0;
    std::uint32_t subquery_in_count = 0;
    std::uint32_t derived_table_count = 0;
    std::uint32_t aggregate_function_count = 0;
    std::uint32_t aggregate_distinct_count = 0;
    std::uint32_t group_by_count = 0;
    std::uint32_t group_by_rollup_count = 0;
    std::uint32_t group_by_cube_count = 0;
    std::uint32_t group_by_grouping_sets_count = 0;
    std::uint32_t having_count = 0;
    std::uint32_t set_op_count = 0;
    std::uint32_t set_op_union_count = 0;
    std::uint32_t set_op_union_all_count = 0;
    std::uint32_t set_op_intersect_count = 0;
    std::uint32_t set_op_except_count = 0;
    std::uint32_t expression_max_depth = 0;
    std::uint32_t function_call_count = 0;
    std::uint32_t function_distinct_count = 0;
    std::uint32_t function_nested_call_depth = 0;
    std::uint32_t cast_count = 0;
    std::uint32_t select_star_count = 0;
    std::uint32_t select_outer_star_count = 0;
    std::uint32_t select_expression_without_alias_count = 0;
    std::uint32_t select_computed_item_count = 0;
    std::uint32_t select_aliased_computed_item_count = 0;
    std::uint32_t multi_table_column_reference_count = 0;
    std::uint32_t multi_table_unqualified_column_count = 0;
    std::uint32_t identifier_quoted_count = 0;
    std::uint32_t table_alias_count = 0;
    std::uint32_t cte_count = 0;
    std::uint32_t cte_recursive_count = 0;
    std::uint32_t cte_dependency_edges = 0;
    std::uint32_t cte_max_dependency_depth = 0;
    std::uint32_t cte_max_fan_out = 0;
    std::uint32_t cte_unused_count = 0;
    std::uint32_t cte_trivial_count = 0;
    std::uint32_t dml_insert_count = 0;
    std::uint32_t dml_update_count = 0;
    std::uint32_t dml_delete_count = 0;
    std::uint32_t dml_merge_count = 0;
    std::uint32_t dml_update_without_where_count = 0;
    std::uint32_t dml_delete_without_where_count = 0;
    std::uint32_t ddl_create_count = 0;
    std::uint32_t ddl_alter_count = 0;
    std::uint32_t ddl_drop_count = 0;
    std::uint32_t ddl_truncate_count = 0;
    std::uint32_t ddl_create_or_replace_count = 0;
    std::uint32_t dcl_grant_revoke_count = 0;
    std::uint32_t transaction_control_count = 0;
    std::uint32_t dml_returning_count = 0;
    std::uint32_t object_write_count = 0;
    std::uint32_t object_read_count = 0;
    std::uint32_t object_touch_count = 0;
    std::uint32_t relation_ref_count = 0;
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
