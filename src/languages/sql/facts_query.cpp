// Query structure and the CTE dependency graph. Subtree measures (CASE and
// call nesting, expression depth, boolean presence) are computed bottom-up
// over one pre-order list, so no walk recurses once per nesting level.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/ascii.hpp"
#include "core/white_space.hpp"
#include "languages/sql/facts_internal.hpp"

namespace zarnu_sql::facts {

namespace {

using K = SegmentKind;

void keep_max(std::uint32_t& counter, std::uint32_t v) noexcept { counter = std::max(counter, v); }

constexpr SearchOptions kOutsideSelects{.stop = {K::SelectStatement}};

// The children without comments (the only non-code segments kept), into a
// reused buffer.
void code_children(const SegmentTree& tree, SegmentId id, std::vector<SegmentId>& out) {
    out.clear();
    for (SegmentId c : tree.children(id)) {
        if (!is_non_code(tree[c].kind)) out.push_back(c);
    }
}

// A comparison operator =, <> or !=.
bool is_equality_or_inequality(const SegmentTree& tree, SegmentId id) {
    if (!tree[id].is(K::ComparisonOperator)) return false;
    const std::string_view op = trimmed(tree.raw(id));
    return op == "=" || op == "<>" || op == "!=";
}

bool is_boolean_operator(const SegmentTree& tree, SegmentId id) {
    if (!tree[id].is(K::BinaryOperator)) return false;
    const std::string_view raw = tree.raw(id);
    return zarnu_core::equals_ignoring_ascii_case(raw, "AND") || zarnu_core::equals_ignoring_ascii_case(raw, "OR");
}

// Raw text without surrounding white space and one pair of quotes,
// backticks or square brackets.
std::string_view unquoted(std::string_view raw) {
    std::string_view t = trimmed(raw);
    if (t.size() >= 2 && ((t.front() == '"' && t.back() == '"') || (t.front() == '`' && t.back() == '`') ||
                          (t.front() == '[' && t.back() == ']'))) {
        t = t.substr(1, t.size() - 2);
    }
    return t;
}

std::optional<std::string_view> function_name(const TreeIndex& index, SegmentId segment) {
    const SegmentId id = index.first(segment, {K::FunctionNameIdentifier});
    if (id == kNoSegment) return std::nullopt;
    return index.tree().raw(id);
}

constexpr KindMask kIdentifiers{K::NakedIdentifier, K::QuotedIdentifier};

std::optional<std::string_view> column_qualifier(const TreeIndex& index, SegmentId ref) {
    const SegmentTree& tree = index.tree();
    if (tree.raw(ref).find('.') == std::string_view::npos) return std::nullopt;
    // The last two identifiers.
    SegmentId before = kNoSegment, last = kNoSegment;
    index.scan(ref, kIdentifiers, [&](SegmentId id) {
        before = last;
        last = id;
    });
    if (before == kNoSegment) return std::nullopt;
    return unquoted(tree.raw(before));
}

// A column, also cast (a.id::text, CAST(a.id AS varchar)) or passed to a
// function (lower(a.e)): the operand still stands for the column.
bool operand_is_column_reference(const SegmentTree& tree, SegmentId id) {
    for (;;) {
        const Segment& s = tree[id];
        if (s.is(K::ColumnReference)) return true;
        if (s.is(K::CastExpression)) {
            auto children = tree.children(id);
            if (children.empty()) return false;
            id = children.front();
            continue;
        }
        if (s.is(K::Function)) {
            return contains(tree, id, {K::ColumnReference}, {.stop = {K::SelectStatement, K::OverClause}});
        }
        if (!s.is(K::Expression) && !s.is(K::Bracketed)) return false;
        SegmentId only = kNoSegment;
        std::size_t n = 0;
        for (SegmentId c : tree.children(id)) {
            const K k = tree[c].kind;
            if (is_non_code(k) || k == K::StartBracket || k == K::EndBracket) continue;
            only = c;
            ++n;
        }
        if (n != 1) return false;
        id = only;
    }
}

bool expression_has_column_equality(const TreeIndex& index, SegmentId start, std::vector<SegmentId>& code) {
    const SegmentTree& tree = index.tree();
    bool found = false;
    index.walk(
        start, [&](SegmentId id) { return found || tree[id].is(K::SelectStatement); },
        [&](SegmentId id) {
            if (found) return;
            code_children(tree, id, code);
            const auto keyword_at = [&](std::size_t i, std::string_view w) {
                return i < code.size() && tree[code[i]].kind == K::Keyword &&
                       zarnu_core::equals_ignoring_ascii_case(tree.raw(code[i]), w);
            };
            for (std::size_t i = 1; i + 1 < code.size(); ++i) {
                // = or IS NOT DISTINCT FROM (the equality that matches nulls).
                std::size_t right = 0;
                if (tree[code[i]].is(K::ComparisonOperator) && trimmed(tree.raw(code[i])) == "=") {
                    right = i + 1;
                } else if (keyword_at(i, "IS") && keyword_at(i + 1, "NOT") && keyword_at(i + 2, "DISTINCT") &&
                           keyword_at(i + 3, "FROM") && i + 4 < code.size()) {
                    right = i + 4;
                }
                if (right != 0 && operand_is_column_reference(tree, code[i - 1]) &&
                    operand_is_column_reference(tree, code[right])) {
                    found = true;
                    return;
                }
            }
        });
    return found;
}

constexpr std::array<std::string_view, 22> kAggregates = {
    "SUM",      "AVG",      "MIN",        "MAX",        "COUNT",       "STDDEV",       "MEDIAN",     "BIT_OR",
    "VAR_POP",  "BOOL_OR",  "BIT_AND",    "VARIANCE",   "VAR_SAMP",    "BOOL_AND",     "ARRAY_AGG",  "COUNT_BIG",
    "STRING_AGG", "STDDEV_POP", "STDDEV_SAMP", "GROUP_CONCAT", "PERCENTILE_CONT", "PERCENTILE_DISC",
};

}  // namespace

void extract_query_structure(const TreeIndex& index, SqlFileFacts& out) {
    const SegmentTree& tree = index.tree();
    const std::vector<SegmentId>& order = index.preorder();
    std::vector<SegmentId> code;  // reused buffer of code children

    // Bottom-up subtree measures, children before parents; on the way, the
    // patterns among a segment's children: NULL compared with = or <>, NOT
    // IN, and EXISTS or IN before a bracketed query.
    const std::size_t n = tree.size();
    std::vector<std::uint32_t> case_depth(n, 0), call_depth(n, 0), expr_depth(n, 1), expr_depth_in(n, 0);
    std::vector<char> has_boolean(n, 0);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const SegmentId id = *it;
        const Segment& s = tree[id];
        auto children = tree.children(id);
        if (children.empty()) {
            case_depth[id] = s.is(K::CaseExpression) ? 1 : 0;
            call_depth[id] = s.is(K::Function) ? 1 : 0;
            has_boolean[id] = is_boolean_operator(tree, id) ? 1 : 0;
            continue;
        }
        std::uint32_t cd = 0, fd = 0, ed = 0, edi = 0;
        char b = is_boolean_operator(tree, id) ? 1 : 0;
        // Consecutive code children (comments skipped): the previous one,
        // and whether it is an = or <> already counted beside a NULL.
        SegmentId prev = kNoSegment;
        bool prev_counted = false;
        for (SegmentId c : children) {
            const Segment& cs = tree[c];
            cd = std::max(cd, case_depth[c]);
            fd = std::max(fd, call_depth[c]);
            const bool counted =
                cs.is(K::Expression) || cs.is(K::Function) || cs.is(K::CaseExpression) || cs.is(K::Bracketed);
            ed = std::max(ed, counted ? expr_depth[c] : expr_depth_in[c]);
            edi = std::max(edi, cs.is(K::Expression) ? expr_depth[c] : expr_depth_in[c]);
            b = static_cast<char>(b | has_boolean[c]);
            if (is_non_code(cs.kind)) continue;
            bool counted_now = false;
            if (prev != kNoSegment) {
                const Segment& ps = tree[prev];
                if (ps.is(K::NullLiteral) && is_equality_or_inequality(tree, c)) {
                    add(out.predicate_null_semantics_risk_count);
                    counted_now = true;
                } else if (!prev_counted && cs.is(K::NullLiteral) && is_equality_or_inequality(tree, prev)) {
                    add(out.predicate_null_semantics_risk_count);
                } else if (ps.kind == K::Keyword && cs.kind == K::Keyword && !ps.is(K::ComparisonOperator) &&
                           zarnu_core::equals_ignoring_ascii_case(tree.raw(prev), "not") &&
                           zarnu_core::equals_ignoring_ascii_case(tree.raw(c), "in")) {
                    add(out.predicate_null_semantics_risk_count);
                }
                if (ps.kind == K::Keyword && cs.is(K::Bracketed)) {
                    const std::string_view w = tree.raw(prev);
                    const bool exists = zarnu_core::equals_ignoring_ascii_case(w, "EXISTS");
                    if ((exists || zarnu_core::equals_ignoring_ascii_case(w, "IN")) &&
                        index.contains(c, {K::SelectStatement})) {
                        add(exists ? out.subquery_exists_count : out.subquery_in_count);
                    }
                }
            }
            prev = c;
            prev_counted = counted_now;
        }
        case_depth[id] = s.is(K::CaseExpression) ? cd + 1 : cd;
        call_depth[id] = s.is(K::Function) ? fd + 1 : fd;
        expr_depth[id] = ed + 1;
        expr_depth_in[id] = edi;
        has_boolean[id] = b;
    }

    // Query blocks.
    const std::span<const SegmentId> selects = index.all(K::SelectStatement);
    out.query_block_count = count_of(selects.size());
    // Per query block, its own select items and FROM elements (those outside
    // nested SELECTs): counted by owner, or by a scan of each block when class
    // kinds make the owners inexact.
    std::vector<std::uint32_t> block_items(selects.size(), 0), block_elements(selects.size(), 0);
    const bool by_owner = !index.has_class_kinds();
    if (by_owner) {
        auto per_block = [&](SegmentKind kind, std::vector<std::uint32_t>& counts) {
            for (SegmentId id : index.all(kind)) {
                const std::uint32_t q = index.owning_select_number(id);
                if (q != kNoSegment) add(counts[q]);
            }
        };
        per_block(K::SelectClauseElement, block_items);
        per_block(K::FromExpressionElement, block_elements);
    } else {
        for (std::size_t i = 0; i < selects.size(); ++i) {
            block_items[i] = index.count(selects[i], {K::SelectClauseElement}, kOutsideSelects);
            block_elements[i] = index.count(selects[i], {K::FromExpressionElement}, kOutsideSelects);
        }
    }
    for (std::size_t i = 0; i < selects.size(); ++i) {
        keep_max(out.query_block_max_depth, index.ancestor_select_depth(selects[i]));
        add(out.query_block_select_item_total, block_items[i]);
        keep_max(out.query_block_max_select_items, block_items[i]);
    }

    // Joins.
    for (SegmentId j : index.all(K::JoinClause)) {
        add(out.join_count);
        // The keywords that open the clause.
        bool left = false, right = false, full = false, cross = false, outer = false, natural = false, lateral = false;
        for (SegmentId c : tree.children(j)) {
            if (tree[c].kind != K::Keyword) break;
            const std::string_view w = tree.raw(c);
            auto is = [&](std::string_view upper) { return zarnu_core::equals_ignoring_ascii_case(w, upper); };
            left |= is("LEFT");
            right |= is("RIGHT");
            full |= is("FULL");
            cross |= is("CROSS");
            outer |= is("OUTER");
            natural |= is("NATURAL");
            lateral |= is("LATERAL") || is("APPLY") || is("ARRAY");  // ARRAY JOIN unfolds the row's arrays
        }
        if (left) add(out.join_left_count);
        else if (right) add(out.join_right_count);
        else if (full) add(out.join_full_count);
        else if (cross) add(out.join_cross_count);
        else if (outer) add(out.join_left_count);
        else add(out.join_inner_count);
        cross = cross && !left && !right && !full;
        if (natural) add(out.join_natural_count);
        if (lateral) add(out.join_lateral_count);
        bool using_ = false;
        for (SegmentId c : tree.children(j)) {
            if (tree[c].kind == K::Keyword && zarnu_core::equals_ignoring_ascii_case(tree.raw(c), "using")) using_ = true;
        }
        if (index.in_incomplete_statement(j)) continue;
        if (index.contains(j, {K::JoinOnCondition})) {
            if (!using_) {
                bool equi = false;
                index.scan(j, {K::JoinOnCondition}, {.include_self = false, .stop = {K::JoinClause}}, [&](SegmentId on) {
                    equi = expression_has_column_equality(index, on, code);
                    return !equi;
                });
                if (!equi) add(out.join_non_equi_count);
            }
        } else if (!cross && !natural && !lateral && !using_) {
            add(out.join_missing_condition_count);
        }
    }

    // Set operators.
    for (SegmentId op : index.all(K::SetOperator)) {
        add(out.set_op_count);
        const std::string text = ascii_upper(tree.raw(op));
        if (text.find("UNION") != std::string::npos) {
            add(text.find("ALL") != std::string::npos ? out.set_op_union_all_count : out.set_op_union_count);
        } else if (text.find("INTERSECT") != std::string::npos) {
            add(out.set_op_intersect_count);
        } else if (text.find("EXCEPT") != std::string::npos || text.find("MINUS") != std::string::npos) {
            add(out.set_op_except_count);
        }
    }

    // CASE expressions.
    for (SegmentId c : index.all(K::CaseExpression)) {
        add(out.case_count);
        keep_max(out.case_max_depth, std::max<std::uint32_t>(case_depth[c], 1));
        std::uint32_t whens = 0;
        bool has_else = false;
        for (SegmentId child : tree.children(c)) {
            if (tree[child].kind == K::WhenClause) ++whens;
            if (tree[child].kind == K::ElseClause) has_else = true;
        }
        add(out.case_when_count, whens);
        keep_max(out.case_max_when_count, whens);
        if (whens > 2) add(out.case_extra_when_count, whens - 2);
        if (!has_else && !index.in_incomplete_statement(c)) add(out.case_missing_else_count);
    }

    // Windows.
    out.window_frame_count = count_of(index.all(K::FrameClause).size());
    for (SegmentId over : index.all(K::OverClause)) {
        add(out.window_function_count);
        auto entries = [&](SegmentKind clause, std::uint32_t& counter) {
            index.scan(over, {clause}, [&](SegmentId c) {
                for (SegmentId e : tree.children(c)) {
                    if (tree[e].kind == K::ColumnReference || tree[e].kind == K::Expression) add(counter);
                }
            });
        };
        entries(K::PartitionByClause, out.window_partition_expression_count);
        entries(K::OrderByClause, out.window_order_expression_count);
    }

    // Aggregates and functions; names compare as their upper-case forms.
    CaselessSet names;
    for (SegmentId f : index.all(K::Function)) {
        add(out.function_call_count);
        keep_max(out.function_nested_call_depth, call_depth[f]);
        const auto name = function_name(index, f);
        if (!name) continue;
        names.insert(*name);
        if (zarnu_core::equals_ignoring_ascii_case(*name, "CAST")) add(out.cast_count);
        const bool aggregate = std::any_of(kAggregates.begin(), kAggregates.end(), [&](std::string_view a) {
            return zarnu_core::equals_ignoring_ascii_case(*name, a);
        });
        if (aggregate) {
            add(out.aggregate_function_count);
            if (index.count_keyword(f, "DISTINCT") > 0) add(out.aggregate_distinct_count);
        }
    }
    out.function_distinct_count = count_of(names.size());
    add(out.cast_count, index.all(K::CastExpression).size());

    // Grouping.
    out.group_by_count = count_of(index.all(K::GroupByClause).size());
    out.having_count = count_of(index.all(K::HavingClause).size());
    out.group_by_grouping_sets_count = count_of(index.all(K::GroupingSetsClause).size());
    for (SegmentId c : index.all(K::CubeRollupClause)) {
        const auto name = function_name(index, c);
        if (!name) continue;
        if (zarnu_core::equals_ignoring_ascii_case(*name, "CUBE")) add(out.group_by_cube_count);
        if (zarnu_core::equals_ignoring_ascii_case(*name, "ROLLUP")) add(out.group_by_rollup_count);
    }

    // Predicates.
    for (SegmentId op : index.all(K::BinaryOperator)) {
        if (is_boolean_operator(tree, op)) add(out.predicate_boolean_operator_count);
    }
    for (SegmentId k : index.all(K::Keyword)) {
        if (zarnu_core::equals_ignoring_ascii_case(tree.raw(k), "NOT")) add(out.predicate_not_count);
    }
    out.predicate_comparison_count = count_of(index.all(K::ComparisonOperator).size());
    std::vector<std::pair<SegmentId, std::uint32_t>> levels;
    std::vector<SegmentId> pending;
    for (SegmentKind kind : {K::WhereClause, K::HavingClause, K::JoinOnCondition}) {
        for (SegmentId clause : index.all(kind)) {
            if (!has_boolean[clause]) continue;
            // Deepest bracket level holding a boolean operator.
            std::uint32_t deepest = 1;
            levels.assign(1, {clause, 1});
            while (!levels.empty()) {
                auto [id, level] = levels.back();
                levels.pop_back();
                if (tree[id].is(K::Bracketed) && has_boolean[id]) ++level;
                deepest = std::max(deepest, level);
                for (SegmentId c : tree.children(id)) levels.emplace_back(c, level);
            }
            // A boolean operator outside every bracket.
            bool outside = false;
            pending.assign(tree.children(clause).begin(), tree.children(clause).end());
            while (!pending.empty() && !outside) {
                const SegmentId id = pending.back();
                pending.pop_back();
                if (is_boolean_operator(tree, id)) outside = true;
                else if (!tree[id].is(K::Bracketed)) pending.insert(pending.end(), tree.children(id).begin(), tree.children(id).end());
            }
            keep_max(out.predicate_max_boolean_depth, outside ? deepest : deepest - 1);
        }
    }
    // Subqueries.
    std::vector<std::string_view> local;
    for (SegmentId q : selects) {
        const std::uint32_t d = index.ancestor_select_depth(q);
        if (d <= 1) continue;
        add(out.subquery_count);
        keep_max(out.subquery_max_depth, d - 1);
        local.clear();
        index.scan(q, {K::FromExpressionElement}, kOutsideSelects, [&](SegmentId e) {
            index.scan(e, {K::TableReference}, kOutsideSelects, [&](SegmentId t) {
                SegmentId last = kNoSegment;
                index.scan(t, kIdentifiers, [&](SegmentId id) { last = id; });
                local.push_back(unquoted(tree.raw(last == kNoSegment ? t : last)));
            });
            index.scan(e, {K::AliasExpression}, kOutsideSelects, [&](SegmentId a) {
                const SegmentId first = index.first(a, kIdentifiers);
                if (first != kNoSegment) local.push_back(unquoted(tree.raw(first)));
            });
        });
        index.scan(q, {K::ColumnReference}, kOutsideSelects, [&](SegmentId ref) {
            const auto qualifier = column_qualifier(index, ref);
            if (!qualifier) return true;
            const bool known = std::any_of(local.begin(), local.end(), [&](std::string_view name) {
                return zarnu_core::equals_ignoring_ascii_case(name, *qualifier);
            });
            if (known) return true;
            add(out.subquery_correlated_count);
            return false;
        });
    }
    for (SegmentId e : index.all(K::FromExpressionElement)) {
        if (index.contains(e, {K::SelectStatement, K::SetExpression}, {.include_self = false})) add(out.derived_table_count);
        for (SegmentId c : tree.children(e)) {
            if (tree[c].kind == K::AliasExpression) add(out.table_alias_count);
        }
    }
    const std::span<const SegmentId> items = index.all(K::SelectClauseElement);
    for (SegmentId e : items) {
        add(out.subquery_scalar_count, index.count(e, {K::SelectStatement}, {.descend_into_matches = false}));
    }

    // Expression depth.
    for (SegmentId e : index.all(K::Expression)) keep_max(out.expression_max_depth, expr_depth[e]);

    // Select lists, identifiers and relations.
    for (SegmentId w : index.all(K::WildcardExpression)) {
        add(out.select_star_count);
        if (index.ancestor_select_depth(w) < 2) add(out.select_outer_star_count);
    }
    for (SegmentId e : items) {
        if (!index.contains(e, {K::Expression, K::Function, K::CaseExpression, K::CastExpression},
                            {.include_self = false})) {
            continue;
        }
        add(out.select_computed_item_count);
        add(index.contains(e, {K::AliasExpression}) ? out.select_aliased_computed_item_count
                                                    : out.select_expression_without_alias_count);
    }
    // Column references of query blocks with two or more FROM elements.
    auto multi_table_reference = [&](SegmentId ref) {
        add(out.multi_table_column_reference_count);
        if (!column_qualifier(index, ref)) add(out.multi_table_unqualified_column_count);
    };
    if (by_owner) {
        for (SegmentId ref : index.all(K::ColumnReference)) {
            const std::uint32_t q = index.owning_select_number(ref);
            if (q != kNoSegment && block_elements[q] >= 2) multi_table_reference(ref);
        }
    } else {
        for (std::size_t i = 0; i < selects.size(); ++i) {
            if (block_elements[i] >= 2) index.scan(selects[i], {K::ColumnReference}, kOutsideSelects, multi_table_reference);
        }
    }
    out.identifier_quoted_count = count_of(index.all(K::QuotedIdentifier).size());
    out.relation_ref_count = count_of(index.all(K::TableReference).size());
    add(out.relation_ref_count, out.derived_table_count);
}

void extract_cte_graph(const TreeIndex& index, SqlFileFacts& out) {
    const SegmentTree& tree = index.tree();
    for (SegmentId w : index.all(K::WithCompoundStatement)) {
        std::vector<SegmentId> ctes;
        index.scan(w, {K::CommonTableExpression}, {.include_self = false, .stop = {K::WithCompoundStatement}},
                   [&](SegmentId c) {
                       if (index.owning_with_block(c) == w) ctes.push_back(c);
                   });
        if (ctes.empty()) continue;
        add(out.cte_count, ctes.size());

        std::vector<std::string> names;  // upper-cased, CTE order
        for (SegmentId c : ctes) {
            names.push_back(ascii_upper(cte_name(tree, c)));
            const bool structured =
                index.contains(c, {K::HavingClause, K::GroupByClause, K::OverClause, K::JoinClause,
                                   K::CaseExpression, K::WhereClause, K::SetExpression});
            if (structured) continue;
            std::uint32_t references = 0;
            index.scan(c, {K::TableReference}, [&](SegmentId) { return ++references < 2; });
            if (references == 1) add(out.cte_trivial_count);
        }
        const std::unordered_set<std::string> name_set(names.begin(), names.end());

        // Dependencies: CTE names read inside each CTE, unless an inner WITH
        // of that CTE defines the name itself.
        std::map<std::string, std::vector<std::string>> depends;
        std::map<std::string, std::uint32_t> fan_in;
        for (std::size_t i = 0; i < ctes.size(); ++i) {
            const SegmentId c = ctes[i];
            std::set<std::string> deps;
            index.scan(c, {K::TableReference}, [&](SegmentId r) {
                std::string name = ascii_upper(tree.raw(r));
                if (!name_set.contains(name)) return;
                bool shadowed = false;
                for (SegmentId inner = index.owning_with_block(r); inner != kNoSegment && !shadowed &&
                                                           inner != c && index.is_within(c, inner);
                     inner = index.owning_with_block(inner)) {
                    for (const std::string& local : cte_local_refs(tree, inner)) {
                        if (local == name) shadowed = true;
                    }
                }
                if (!shadowed) deps.insert(std::move(name));
            });
            for (const std::string& d : deps) {
                if (d == names[i]) {
                    add(out.cte_recursive_count);
                    continue;
                }
                add(out.cte_dependency_edges);
                depends[names[i]].push_back(d);
                ++fan_in[d];
            }
        }
        std::uint32_t fan_out = 0;
        for (const auto& entry : fan_in) fan_out = std::max(fan_out, entry.second);
        keep_max(out.cte_max_fan_out, fan_out);

        // Longest chain on an explicit stack; a name met again while it is
        // being explored counts as one level.
        std::map<std::string, std::uint32_t> memo;
        std::unordered_map<std::string, std::uint32_t> visiting;
        struct Frame {
            const std::string* name;
            std::size_t next;
            std::uint32_t depth;
        };
        auto depth_of = [&](const std::string& start) -> std::uint32_t {
            if (auto it = memo.find(start); it != memo.end()) return it->second;
            std::vector<Frame> stack{{&start, 0, 1}};
            ++visiting[start];
            std::uint32_t result = 1;
            while (!stack.empty()) {
                Frame& f = stack.back();
                auto deps = depends.find(*f.name);
                if (deps != depends.end() && f.next < deps->second.size()) {
                    const std::string& y = deps->second[f.next++];
                    if (auto m = memo.find(y); m != memo.end()) {
                        f.depth = std::max(f.depth, m->second + 1);
                    } else if (visiting[y] > 0) {
                        f.depth = std::max<std::uint32_t>(f.depth, 2);
                    } else {
                        ++visiting[y];
                        stack.push_back({&y, 0, 1});
                    }
                    continue;
                }
                const Frame done = f;
                stack.pop_back();
                --visiting[*done.name];
                memo[*done.name] = done.depth;
                result = done.depth;
                if (!stack.empty()) stack.back().depth = std::max(stack.back().depth, done.depth + 1);
            }
            return result;
        };
        std::uint32_t longest = 0;
        for (const std::string& name : names) longest = std::max(longest, depth_of(name));
        keep_max(out.cte_max_dependency_depth, longest);

        // Uses: references of this WITH statement itself, outside the CTE.
        std::unordered_map<std::string, std::vector<SegmentId>> outer;
        index.scan(w, {K::TableReference}, {.include_self = false, .stop = {K::WithCompoundStatement}},
                   [&](SegmentId r) {
                       if (index.owning_with_block(r) == w) outer[ascii_upper(tree.raw(r))].push_back(r);
                   });
        std::unordered_set<std::string> used;
        for (std::size_t i = 0; i < ctes.size(); ++i) {
            auto refs = outer.find(names[i]);
            if (refs == outer.end()) continue;
            for (SegmentId r : refs->second) {
                if (!index.is_within(ctes[i], r)) {
                    used.insert(names[i]);
                    break;
                }
            }
        }
        if (index.in_incomplete_statement(w)) continue;
        for (const std::string& name : names) {
            if (!used.contains(name)) add(out.cte_unused_count);
        }
    }
}

}  // namespace zarnu_sql::facts
