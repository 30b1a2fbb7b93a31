#include "languages/sql/metrics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace zarnu_sql::metrics {

namespace {

double f(std::uint32_t c) { return static_cast<double>(c); }
double s(double x, double k) { return x / (x + k); }
double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }
std::uint32_t minus(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

void publish(const SqlFileFacts& x, const SqlLineSummary& lines, const SqlDialectChoice& choice,
             zarnu_core::MetricSet& out) {
    auto put = [&](std::string_view key, std::uint32_t v) { out.set_int(key, static_cast<std::int64_t>(v)); };

    // Lines.
    put("sql.loc.physical", lines.physical_lines);
    put("sql.loc.code", lines.code_lines);
    put("sql.loc.comment", lines.comment_lines);
    put("sql.loc.blank", lines.blank_lines);
    put("sql.loc.logical", lines.logical_lines);
    std::uint32_t code_and_comment = lines.code_lines + lines.comment_lines;  // wraps like the counters
    if (code_and_comment == 0) code_and_comment = 1;
    const double comment_density = f(lines.comment_lines) / f(code_and_comment);
    out.set_float("sql.loc.comment_density", comment_density);
    put("sql.loc.max_statement_lines", lines.max_statement_lines);
    out.set_float("sql.loc.avg_statement_lines", lines.avg_statement_lines);

    // Statements by kind.
    out.set_int("sql.statement.count", static_cast<std::int64_t>(x.statements.size()));
    std::array<std::uint64_t, 20> per_kind{};
    for (const StatementFacts& st : x.statements) ++per_kind[static_cast<std::size_t>(st.kind)];
    std::uint32_t distinct = 0;
    static const std::array<std::string, 20> kind_keys = [] {
        std::array<std::string, 20> keys;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            keys[k] = "sql.statement.kind_count." + std::string(statement_kind_label(static_cast<StatementKind>(k)));
        }
        return keys;
    }();
    for (std::size_t k = 0; k < per_kind.size(); ++k) {
        out.set_int(kind_keys[k], static_cast<std::int64_t>(per_kind[k]));
        if (per_kind[k] > 0) ++distinct;
    }
    put("sql.statement.kind_distinct", distinct);
    double entropy = 0.0;
    if (distinct >= 2) {
        const double n = static_cast<double>(x.statements.size());
        double h = -0.0;
        for (std::uint64_t c : per_kind) {
            if (c == 0) continue;
            const double p = static_cast<double>(c) / n;
            h = h - p * std::log2(p);
        }
        entropy = h / std::log2(f(distinct));
    }
    out.set_float("sql.statement.kind_entropy", entropy);
    out.set_int("sql.statement.unparsed_count",
                static_cast<std::int64_t>(per_kind[static_cast<std::size_t>(StatementKind::Unknown)]));

    // Query structure.
    put("sql.query_block.count", x.query_block_count);
    put("sql.query_block.max_depth", x.query_block_max_depth);
    out.set_float("sql.query_block.avg_select_items",
                  x.query_block_count == 0 ? 0.0 : f(x.query_block_select_item_total) / f(x.query_block_count));
    put("sql.query_block.max_select_items", x.query_block_max_select_items);
    put("sql.cte.count", x.cte_count);
    put("sql.cte.recursive_count", x.cte_recursive_count);
    put("sql.cte.dependency_edges", x.cte_dependency_edges);
    put("sql.cte.max_dependency_depth", x.cte_max_dependency_depth);
    put("sql.cte.max_fan_out", x.cte_max_fan_out);
    put("sql.cte.unused_count", x.cte_unused_count);
    put("sql.cte.trivial_count", x.cte_trivial_count);
    put("sql.join.count", x.join_count);
    put("sql.join.kind_count.inner", x.join_inner_count);
    put("sql.join.kind_count.left", x.join_left_count);
    put("sql.join.kind_count.right", x.join_right_count);
    put("sql.join.kind_count.full", x.join_full_count);
    put("sql.join.kind_count.cross", x.join_cross_count);
    put("sql.join.kind_count.natural", x.join_natural_count);
    put("sql.join.kind_count.lateral", x.join_lateral_count);
    const std::uint32_t outer = x.join_left_count + x.join_right_count + x.join_full_count;
    put("sql.join.outer_count", outer);
    put("sql.join.cross_count", x.join_cross_count);
    put("sql.join.natural_count", x.join_natural_count);
    put("sql.join.non_equi_count", x.join_non_equi_count);
    put("sql.join.missing_condition_count", x.join_missing_condition_count);
    put("sql.subquery.count", x.subquery_count);
    put("sql.subquery.max_depth", x.subquery_max_depth);
    put("sql.subquery.correlated_count", x.subquery_correlated_count);
    put("sql.subquery.scalar_count", x.subquery_scalar_count);
    put("sql.subquery.exists_count", x.subquery_exists_count);
    put("sql.subquery.in_count", x.subquery_in_count);
    put("sql.derived_table.count", x.derived_table_count);
    put("sql.predicate.boolean_operator_count", x.predicate_boolean_operator_count);
    put("sql.predicate.max_boolean_depth", x.predicate_max_boolean_depth);
    put("sql.predicate.not_count", x.predicate_not_count);
    put("sql.predicate.comparison_count", x.predicate_comparison_count);
    put("sql.predicate.null_semantics_risk_count", x.predicate_null_semantics_risk_count);
    put("sql.case.count", x.case_count);
    put("sql.case.max_depth", x.case_max_depth);
    put("sql.case.when_count", x.case_when_count);
    put("sql.case.max_when_count", x.case_max_when_count);
    put("sql.case.missing_else_count", x.case_missing_else_count);
    put("sql.aggregate.function_count", x.aggregate_function_count);
    put("sql.aggregate.distinct_count", x.aggregate_distinct_count);
    put("sql.group_by.count", x.group_by_count);
    put("sql.group_by.rollup_count", x.group_by_rollup_count);
    put("sql.group_by.cube_count", x.group_by_cube_count);
    put("sql.group_by.grouping_sets_count", x.group_by_grouping_sets_count);
    put("sql.having.count", x.having_count);
    put("sql.window.function_count", x.window_function_count);
    put("sql.window.frame_count", x.window_frame_count);
    put("sql.window.partition_expression_count", x.window_partition_expression_count);
    put("sql.window.order_expression_count", x.window_order_expression_count);
    put("sql.set_op.count", x.set_op_count);
    put("sql.set_op.kind_count.union", x.set_op_union_count);
    put("sql.set_op.kind_count.union_all", x.set_op_union_all_count);
    put("sql.set_op.kind_count.intersect", x.set_op_intersect_count);
    put("sql.set_op.kind_count.except", x.set_op_except_count);
    const std::uint32_t unions = x.set_op_union_count + x.set_op_union_all_count;
    out.set_float("sql.set_op.union_all_ratio", unions == 0 ? 0.0 : f(x.set_op_union_all_count) / f(unions));
    put("sql.expression.max_depth", x.expression_max_depth);
    put("sql.function.call_count", x.function_call_count);
    put("sql.function.distinct_count", x.function_distinct_count);
    put("sql.function.nested_call_depth", x.function_nested_call_depth);
    put("sql.cast.count", x.cast_count);
    put("sql.select.star_count", x.select_star_count);
    put("sql.select.outer_star_count", x.select_outer_star_count);
    put("sql.select.expression_without_alias_count", x.select_expression_without_alias_count);
    out.set_float("sql.select.output_alias_coverage",
                  x.select_computed_item_count == 0
                      ? 1.0
                      : f(x.select_aliased_computed_item_count) / f(x.select_computed_item_count));
    out.set_float("sql.identifier.unqualified_column_ratio",
                  x.multi_table_column_reference_count == 0
                      ? 0.0
                      : f(x.multi_table_unqualified_column_count) / f(x.multi_table_column_reference_count));
    put("sql.identifier.quoted_count", x.identifier_quoted_count);
    put("sql.alias.table_alias_count", x.table_alias_count);
    put("sql.relation.ref_count", x.relation_ref_count);

    // Objects, statements by family, dialect and parser.
    put("sql.object.read_count", x.object_read_count);
    put("sql.object.write_count", x.object_write_count);
    put("sql.object.touch_count", x.object_touch_count);
    put("sql.dml.insert_count", x.dml_insert_count);
    put("sql.dml.update_count", x.dml_update_count);
    put("sql.dml.delete_count", x.dml_delete_count);
    put("sql.dml.merge_count", x.dml_merge_count);
    put("sql.dml.update_without_where_count", x.dml_update_without_where_count);
    put("sql.dml.delete_without_where_count", x.dml_delete_without_where_count);
    put("sql.dml.returning_count", x.dml_returning_count);
    put("sql.ddl.create_count", x.ddl_create_count);
    put("sql.ddl.alter_count", x.ddl_alter_count);
    put("sql.ddl.drop_count", x.ddl_drop_count);
    put("sql.ddl.truncate_count", x.ddl_truncate_count);
    put("sql.ddl.create_or_replace_count", x.ddl_create_or_replace_count);
    put("sql.dcl.grant_revoke_count", x.dcl_grant_revoke_count);
    put("sql.transaction.control_count", x.transaction_control_count);
    out.set_float("sql.dialect.confidence", static_cast<double>(choice.confidence) / 100.0);
    put("sql.dialect.conflict_count", choice.conflict_count);
    put("sql.dialect.requested", choice.requested ? 1 : 0);
    put("sql.dialect.directive_present", choice.directive_value ? 1 : 0);
    put("sql.parser.unparsable_segment_count", x.unparsable_segment_count);
    put("sql.parser.unparsable_line_count", x.unparsable_line_count);
    const std::uint32_t unparsable_base = std::max(lines.code_lines, x.unparsable_line_count);
    out.set_float("sql.parser.unparsable_ratio",
                  unparsable_base == 0 ? 0.0 : std::min(1.0, f(x.unparsable_line_count) / f(unparsable_base)));
    put("sql.parser.diagnostic_count", x.unparsable_segment_count);

    // Halstead.
    const double n1 = f(x.halstead_distinct_operators), n2 = f(x.halstead_distinct_operands);
    const double big_n1 = f(x.halstead_total_operators), big_n2 = f(x.halstead_total_operands);
    put("sql.halstead.distinct_operators", x.halstead_distinct_operators);
    put("sql.halstead.distinct_operands", x.halstead_distinct_operands);
    put("sql.halstead.total_operators", x.halstead_total_operators);
    put("sql.halstead.total_operands", x.halstead_total_operands);
    const double vocabulary = n1 + n2;
    const double length = big_n1 + big_n2;
    const double volume = vocabulary > 0 ? length * std::log2(vocabulary) : 0.0;
    const double difficulty = x.halstead_distinct_operands != 0 ? (n1 * 0.5) * (big_n2 / n2) : 0.0;
    out.set_float("sql.halstead.vocabulary", vocabulary);
    out.set_float("sql.halstead.length", length);
    out.set_float("sql.halstead.volume", volume);
    out.set_float("sql.halstead.difficulty", difficulty);
    out.set_float("sql.halstead.effort", difficulty * volume);

    // Composites; every weighted sum is accumulated left to right.
    const double QB = f(x.query_block_count), C = f(x.cte_count), Dd = f(x.cte_max_dependency_depth);
    const double FO = f(x.cte_max_fan_out), T = f(x.cte_trivial_count);
    const double J = f(x.join_count), OJ = f(outer), X = f(x.join_cross_count);
    const double SQ = f(x.subquery_count), SD = f(x.subquery_max_depth), SC = f(x.subquery_correlated_count);
    const double DT = f(x.derived_table_count), BO = f(x.predicate_boolean_operator_count);
    const double BD = f(x.predicate_max_boolean_depth), CC = f(x.case_count), CMD = f(x.case_max_depth);
    const double WF = f(x.window_function_count), SO = f(x.set_op_count), EMD = f(x.expression_max_depth);
    const double AGG = f(x.aggregate_function_count);
    const double US = f(x.unparsable_segment_count), DC = f(choice.conflict_count);
    const double OT = f(x.object_touch_count), CODE = f(lines.code_lines);

    const double S = QB + 0.8 * C + 1.2 * Dd + J + 0.8 * OJ + 2 * X + 1.5 * SQ + 1.25 * SD + 2 * SC + 0.35 * BO +
                     BD + 0.8 * CC + 0.8 * CMD + 0.6 * WF + 0.35 * AGG + SO + 0.5 * EMD + 0.5 * DT;

    const std::uint32_t used = minus(x.cte_count, x.cte_unused_count);
    double credit = 0.0;
    if (x.cte_count != 0) {
        const double w = x.cte_max_dependency_depth < 4 ? 0.75 : 0.25;
        credit = std::min(5.0, f(used) * w);
    }
    const std::uint32_t join_shapes = x.join_natural_count + x.join_lateral_count + x.join_cross_count + outer;
    const double Cg =
        std::max(0.0, QB + SD + 2 * SC + C + f(minus(x.cte_dependency_edges, 1)) + J + f(join_shapes) + CC +
                          f(minus(x.case_max_depth, 1)) + 0.25 * f(x.case_extra_when_count) + 0.25 * BO +
                          f(minus(x.predicate_max_boolean_depth, 2)) + 0.5 * WF + f(x.window_frame_count) +
                          0.5 * SO + 0.25 * f(x.select_expression_without_alias_count) +
                          0.5 * f(x.select_outer_star_count) - credit);

    const double CR = 8 * f(x.ddl_drop_count) + 8 * f(x.ddl_truncate_count) + 6 * f(x.ddl_alter_count) +
                      6 * f(x.dml_delete_without_where_count) + 6 * f(x.dml_update_without_where_count) +
                      5 * f(x.dcl_grant_revoke_count) + 4 * f(x.dml_merge_count) +
                      4 * f(x.ddl_create_or_replace_count) + 3 * f(x.transaction_control_count) +
                      2 * f(x.object_write_count) + f(x.object_read_count);

    const double A = 0.3 * s(Cg, 60) + 0.18 * s(S, 80) + 0.14 * s(OT, 20) + 0.12 * s(CR, 25) +
                     0.1 * s(volume, 1500) + 0.08 * s(US, 5) + 0.05 * s(DC, 20) + 0.05 * s(CODE, 300);
    const double review = 100 * clamp01(A - 0.02 * std::min(1.0, comment_density / 0.2));

    const double B = 0.22 * s(Cg, 60) + 0.22 * s(volume, 1500) + 0.16 * s(S, 80) + 0.12 * s(BO, 30) +
                     0.1 * s(Dd, 6) + 0.08 * s(SD, 4) + 0.05 * s(US, 5) + 0.05 * s(DC, 20);
    const double maintainability = 100 * clamp01(1 - B);

    double modularity = 0.0;
    if (x.cte_count != 0) {
        modularity = 100 * clamp01(0.25 * (1 - s(Dd, 6)) + 0.35 * (f(used) / C) + 0.15 * (1 - s(FO, 8)) +
                                   0.15 * (1 - s(DT, 5)) + 0.1 * (1 - T / C));
    }

    out.set_float("sql.structural_complexity", S);
    out.set_float("sql.cognitive_complexity", Cg);
    out.set_float("sql.change_risk_score", CR);
    out.set_float("sql.review_burden_index", review);
    out.set_float("sql.maintainability_index", maintainability);
    out.set_float("sql.modularity_health", modularity);
}

}  // namespace zarnu_sql::metrics
