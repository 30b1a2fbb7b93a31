// Objects written and read, DML without WHERE, CREATE OR REPLACE,
// RETURNING, and the file's Halstead counts.
#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/ascii.hpp"
#include "core/white_space.hpp"
#include "languages/sql/facts_internal.hpp"

namespace zarnu_sql::facts {

namespace {

using K = SegmentKind;
using zarnu_core::SourceSpan;
// Per object name (upper-cased), the first occurrence by position: its
// byte range, or none when positions are not kept.
struct Occurrence {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool located = false;
};
using ObjectMap = std::unordered_map<std::string, Occurrence>;

constexpr std::initializer_list<SegmentKind> kProcedural = {K::CreateFunctionStatement, K::CreateProcedureStatement,
                                                            K::CreateTriggerStatement};

bool first_target_kind(const Segment& s) {
    for (K k : {K::DeleteStatement, K::UpdateStatement, K::InsertStatement, K::MergeStatement,
                K::CreateIndexStatement, K::DropIndexStatement}) {
        if (s.is(k)) return true;
    }
    return false;
}

// Keeps, per name, the first located occurrence by position.
void record_object_occurrence(ObjectMap& map, std::string name, const Segment& s, bool change_risk) {
    Occurrence candidate;
    if (change_risk) candidate = Occurrence{s.start, s.end, true};
    auto [it, inserted] = map.try_emplace(std::move(name), candidate);
    if (inserted || !candidate.located) return;
    if (!it->second.located || it->second.start > candidate.start) it->second = candidate;
}

// The names of a map in byte order, as an ordered map would list them.
std::vector<const ObjectMap::value_type*> in_name_order(const ObjectMap& map) {
    std::vector<const ObjectMap::value_type*> out;
    out.reserve(map.size());
    for (const auto& entry : map) out.push_back(&entry);
    std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return out;
}

// Hands every code token to `visit` in source order: the leaves that are not
// comments, trimmed of white space, never empty.
template <class Visit>
void for_each_code_token(const TreeIndex& index, Visit visit) {
    const SegmentTree& tree = index.tree();
    for (SegmentId id : index.preorder()) {
        const Segment& s = tree[id];
        if (s.child_count != 0 || is_non_code(s.kind)) continue;
        const std::string_view text = zarnu_core::trim_white_space(tree.raw(id));
        if (!text.empty()) visit(id, text);
    }
}

}  // namespace

SourceSpan segment_span(const Segment& s, const zarnu_core::LineIndex& lines) {
    return SourceSpan{s.start, s.end, lines.line_for_offset(s.start), lines.line_for_offset(s.end == 0 ? 0 : s.end - 1)};
}

std::string_view cte_name(const SegmentTree& tree, SegmentId cte) {
    for (SegmentId child : tree.children(cte)) {
        const K k = tree[child].kind;
        if (k == K::NakedIdentifier || k == K::QuotedIdentifier) return tree.raw(child);
    }
    return {};
}

std::vector<std::string> cte_local_refs(const SegmentTree& tree, SegmentId with) {
    std::vector<std::string> out;
    for (SegmentId child : tree.children(with)) {
        if (tree[child].kind == K::CommonTableExpression) out.push_back(ascii_upper(cte_name(tree, child)));
    }
    return out;
}

void extract_objects(const TreeIndex& index, const zarnu_core::LineIndex& lines, bool change_risk,
                     const SourceSpan& file_position, SqlFileFacts& out) {
    const SegmentTree& tree = index.tree();
    ObjectMap writes, reads;
    // Local and written references, marked with the number of the statement
    // that found them.
    std::vector<std::uint32_t> local(tree.size(), 0), written(tree.size(), 0);
    std::uint32_t statement_number = 0;
    index.each_outermost(K::Statement, [&](SegmentId statement) {
        ++statement_number;
        // Local references: names of a WITH statement's own CTEs used inside it.
        index.scan(statement, {K::WithCompoundStatement}, [&](SegmentId with) {
            const std::vector<std::string> names = cte_local_refs(tree, with);
            if (names.empty()) return;
            const std::unordered_set<std::string> name_set(names.begin(), names.end());
            index.scan(with, {K::TableReference}, [&](SegmentId r) {
                if (name_set.contains(ascii_upper(tree.raw(r)))) local[r] = statement_number;
            });
        });
        // Writes: the targets of every changing statement.
        index.scan(statement,
                   {K::DeleteStatement, K::UpdateStatement, K::InsertStatement, K::MergeStatement,
                    K::CreateIndexStatement, K::DropIndexStatement, K::CreateTableStatement,
                    K::CreateViewStatement, K::CreateMaterializedViewStatement, K::AlterTableStatement,
                    K::TruncateStatement, K::DropTableStatement, K::DropViewStatement, K::DropSchemaStatement,
                    K::DropFunctionStatement, K::DropStatement},
                   {.stop = kProcedural}, [&](SegmentId c) {
                       const bool first_only = first_target_kind(tree[c]);
                       std::size_t i = 0;
                       index.scan(c, {K::TableReference, K::DatabaseReference, K::FunctionName},
                                  {.descend_into_matches = false, .stop = {K::SelectStatement}}, [&](SegmentId t) {
                                      const std::size_t number = i++;
                                      if (local[t] == statement_number) return;
                                      if (first_only && number > 0) {
                                          record_object_occurrence(reads, ascii_upper(tree.raw(t)), tree[t], change_risk);
                                      } else {
                                          record_object_occurrence(writes, ascii_upper(tree.raw(t)), tree[t], change_risk);
                                          written[t] = statement_number;
                                      }
                                  });
                   });
        // Reads: table references of every FROM element.
        index.scan(statement, {K::FromExpressionElement}, {.stop = kProcedural}, [&](SegmentId from) {
            index.scan(from, {K::TableReference}, [&](SegmentId r) {
                if (written[r] == statement_number || local[r] == statement_number) return;
                record_object_occurrence(reads, ascii_upper(tree.raw(r)), tree[r], change_risk);
            });
        });
    });
    out.object_write_count = count_of(writes.size());
    out.object_read_count = count_of(reads.size());
    std::size_t touched = reads.size();
    for (const auto& entry : writes) {
        if (!reads.contains(entry.first)) ++touched;
    }
    out.object_touch_count = count_of(touched);

    auto item = [&](const SourceSpan& span, ChangeRiskKind kind) {
        out.change_risk_items.push_back({span.start_byte, span.end_byte, span.start_line, span.end_line, kind});
    };
    if (change_risk) {
        auto objects = [&](const ObjectMap& map, ChangeRiskKind kind) {
            for (const auto* entry : in_name_order(map)) {
                const Occurrence& o = entry->second;
                Segment s;
                s.start = o.start;
                s.end = o.end;
                item(o.located ? segment_span(s, lines) : file_position, kind);
            }
        };
        objects(writes, ChangeRiskKind::WriteObject);
        objects(reads, ChangeRiskKind::ReadObject);
    }

    // UPDATE, then DELETE, without a WHERE of their own.
    for (auto [kind, counter, risk] : {std::tuple{K::UpdateStatement, &out.dml_update_without_where_count,
                                                  ChangeRiskKind::UpdateWithoutWhere},
                                       std::tuple{K::DeleteStatement, &out.dml_delete_without_where_count,
                                                  ChangeRiskKind::DeleteWithoutWhere}}) {
        index.scan(tree.root(), {kind}, {.stop = kProcedural}, [&](SegmentId s) {
            if (index.contains(s, {K::WhereClause}, {.stop = {K::SelectStatement}})) return;
            add(*counter);
            if (change_risk) item(segment_span(tree[s], lines), risk);
        });
    }

    // CREATE OR REPLACE over the code tokens, comments and spacing ignored.
    // A window of the last three code tokens slides over the file.
    std::array<std::pair<SegmentId, std::string_view>, 3> window;
    std::size_t seen = 0;
    for_each_code_token(index, [&](SegmentId id, std::string_view text) {
        window[0] = window[1];
        window[1] = window[2];
        window[2] = {id, text};
        if (++seen < 3) return;
        if (!zarnu_core::equals_ignoring_ascii_case(window[0].second, "CREATE") ||
            !zarnu_core::equals_ignoring_ascii_case(window[1].second, "OR") ||
            !zarnu_core::equals_ignoring_ascii_case(window[2].second, "REPLACE")) {
            return;
        }
        add(out.ddl_create_or_replace_count);
        if (!change_risk) return;
        const SourceSpan first = segment_span(tree[window[0].first], lines);
        const SourceSpan last = segment_span(tree[window[2].first], lines);
        item(SourceSpan{first.start_byte, last.end_byte, first.start_line, last.end_line},
             ChangeRiskKind::CreateOrReplace);
    });

    // RETURNING and OUTPUT of data-modification statements.
    index.scan(tree.root(), {K::DeleteStatement, K::UpdateStatement, K::InsertStatement, K::MergeStatement},
               {.stop = kProcedural}, [&](SegmentId s) {
                   add(out.dml_returning_count, index.count_keyword(s, "RETURNING"));
                   add(out.dml_returning_count, index.count_keyword(s, "OUTPUT"));
               });
}

void extract_halstead(const TreeIndex& index, SqlFileFacts& out) {
    const SegmentTree& tree = index.tree();
    // Distinct operators and operands compare as their upper- and lower-case
    // forms, that is with ASCII case ignored.
    std::unordered_set<std::string_view, CaselessHash, CaselessEqual> operators, operands;
    std::uint64_t n1 = 0, n2 = 0;
    auto operand = [&](std::string_view text) {
        operands.insert(text);
        ++n2;
    };
    // References count as one operand each; nothing below them is read.
    index.visit_subtree(tree.root(), [&](SegmentId id) {
        const Segment& s = tree[id];
        if (s.is(K::ColumnReference) || s.is(K::TableReference) || s.is(K::ObjectReference)) {
            const std::string_view text = zarnu_core::trim_white_space(tree.raw(id));
            if (!text.empty()) operand(text);
            return false;
        }
        if (s.child_count != 0) return true;
        if (is_non_code(s.kind)) return false;
        const std::string_view text = zarnu_core::trim_white_space(tree.raw(id));
        if (text.empty()) return false;
        switch (s.kind) {
            case K::NumericLiteral:
            case K::NakedIdentifier:
            case K::QuotedIdentifier:
            case K::NullLiteral:
            case K::BooleanLiteral:
            case K::QuotedLiteral:
            case K::Parameter: operand(text); break;
            case K::StartBracket:
            case K::EndBracket:
            case K::Dot:
            case K::Comma:
            case K::StatementTerminator: break;
            default:
                operators.insert(text);
                ++n1;
        }
        return false;
    });
    out.halstead_distinct_operators = static_cast<std::uint32_t>(operators.size());
    out.halstead_distinct_operands = static_cast<std::uint32_t>(operands.size());
    out.halstead_total_operators = static_cast<std::uint32_t>(n1);
    out.halstead_total_operands = static_cast<std::uint32_t>(n2);
}

}  // namespace zarnu_sql::facts
