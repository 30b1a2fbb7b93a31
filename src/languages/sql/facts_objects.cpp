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
// What the file does not run where it stands: procedural bodies and the
// statement of a plain EXPLAIN.
constexpr std::initializer_list<SegmentKind> kNotRun = {K::CreateFunctionStatement, K::CreateProcedureStatement,
                                                        K::CreateTriggerStatement, K::ExplainedStatement};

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
    std::uint32_t statement_number = 0;
    std::vector<std::uint32_t> local(index.all(K::WithCompoundStatement).empty() ? 0 : tree.size(), 0);
    std::vector<std::uint32_t> written(tree.size(), 0);
    auto is_local = [&](SegmentId r) { return !local.empty() && local[r] == statement_number; };
    const std::span<const SegmentId> withs = index.all(K::WithCompoundStatement);
    std::size_t next_with = 0;
    constexpr KindMask kChanging{K::DeleteStatement,       K::UpdateStatement,
                                 K::InsertStatement,       K::MergeStatement,
                                 K::CreateIndexStatement,  K::DropIndexStatement,
                                 K::CreateTableStatement,  K::CreateViewStatement,
                                 K::CreateMaterializedViewStatement, K::AlterTableStatement,
                                 K::TruncateStatement,     K::DropTableStatement,
                                 K::DropViewStatement,     K::DropSchemaStatement,
                                 K::DropFunctionStatement, K::DropStatement,
                                 K::WriteStatement};
    bool any_not_run = false;
    for (SegmentKind k : kNotRun) any_not_run = any_not_run || !index.all(k).empty();
    const std::vector<char> not_run = any_not_run ? index.stopped_below_root(KindMask(kNotRun)) : std::vector<char>();
    auto runs = [&](SegmentId s) { return not_run.empty() || !not_run[s]; };
    KindMask changing_or_from = kChanging;
    changing_or_from.add(K::FromExpressionElement);
    changing_or_from.add(K::ReferencesClause);
    changing_or_from.add(K::LikeClause);
    std::vector<SegmentId> targets, froms, output_targets;
    index.each_outermost(K::Statement, [&](SegmentId statement) {
        ++statement_number;
        // Local references: names of a WITH statement's own CTEs used inside it.
        const std::uint32_t first = index.position_of(statement);
        while (next_with < withs.size() && index.position_of(withs[next_with]) < first) ++next_with;
        for (; next_with < withs.size() && index.is_within(statement, withs[next_with]); ++next_with) {
            const SegmentId with = withs[next_with];
            const std::vector<std::string> names = cte_local_refs(tree, with);
            if (names.empty()) continue;
            const std::unordered_set<std::string> name_set(names.begin(), names.end());
            index.scan(with, {K::TableReference}, [&](SegmentId r) {
                if (name_set.contains(ascii_upper(tree.raw(r)))) local[r] = statement_number;
            });
        }
        // The changing statements and the FROM elements, outside procedural
        // bodies, found in one scan.
        targets.clear();
        froms.clear();
        index.scan(statement, changing_or_from, {.stop = kProcedural}, [&](SegmentId id) {
            const Segment& s = tree[id];
            if ((kChanging.has(s.kind) || kChanging.has(s.class_kind)) && runs(id)) targets.push_back(id);
            if (s.is(K::FromExpressionElement) || s.is(K::ReferencesClause) || s.is(K::LikeClause)) {
                froms.push_back(id);
            }
        });
        // Writes: the targets of every changing statement.
        for (SegmentId c : targets) {
            const bool first_only = first_target_kind(tree[c]);
            std::size_t i = 0;
            // The table that OUTPUT … INTO fills is written.
            output_targets.clear();
            index.scan(c, {K::ReturningClause}, {.descend_into_matches = false, .stop = {K::SelectStatement}},
                       [&](SegmentId r) {
                           index.scan(r, {K::TableReference}, {.stop = {K::SelectStatement}},
                                      [&](SegmentId t) { output_targets.push_back(t); });
                       });
            // A called function is no object; the table of a foreign key or
            // of CREATE TABLE … LIKE is read; a nested changing statement has
            // its own targets.
            index.scan(c, {K::TableReference, K::DatabaseReference, K::FunctionName},
                       {.descend_into_matches = false,
                        .stop = {K::SelectStatement, K::Function, K::ReferencesClause, K::LikeClause, K::DeleteStatement,
                                 K::UpdateStatement, K::InsertStatement, K::MergeStatement, K::CreateIndexStatement,
                                 K::DropIndexStatement, K::CreateTableStatement, K::CreateViewStatement,
                                 K::CreateMaterializedViewStatement, K::AlterTableStatement, K::TruncateStatement,
                                 K::DropTableStatement, K::DropViewStatement, K::DropSchemaStatement,
                                 K::DropFunctionStatement, K::DropStatement, K::WriteStatement}},
                       [&](SegmentId t) {
                           const std::size_t number = i++;
                           if (is_local(t)) return;
                           const bool output = std::find(output_targets.begin(), output_targets.end(), t) !=
                                               output_targets.end();
                           if (first_only && number > 0 && !output) {
                               record_object_occurrence(reads, ascii_upper(tree.raw(t)), tree[t], change_risk);
                           } else {
                               record_object_occurrence(writes, ascii_upper(tree.raw(t)), tree[t], change_risk);
                               written[t] = statement_number;
                           }
                       });
        }
        // Reads: table references of every FROM element, foreign key and
        // LIKE source.
        for (SegmentId from : froms) {
            index.scan(from, {K::TableReference}, [&](SegmentId r) {
                if (written[r] == statement_number || is_local(r)) return;
                record_object_occurrence(reads, ascii_upper(tree.raw(r)), tree[r], change_risk);
            });
        }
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

    // UPDATE, then DELETE, without a WHERE of their own, outside procedural
    // bodies.
    bool any_procedural = false;
    for (SegmentKind k : kProcedural) any_procedural = any_procedural || !index.all(k).empty();
    const std::vector<char> procedural =
        any_procedural ? index.stopped_below_root(KindMask(kProcedural)) : std::vector<char>();
    auto outside_procedural = [&](SegmentId s) { return procedural.empty() || !procedural[s]; };
    for (auto [kind, counter, risk] : {std::tuple{K::UpdateStatement, &out.dml_update_without_where_count,
                                                  ChangeRiskKind::UpdateWithoutWhere},
                                       std::tuple{K::DeleteStatement, &out.dml_delete_without_where_count,
                                                  ChangeRiskKind::DeleteWithoutWhere}}) {
        for (SegmentId s : index.all(kind)) {
            if (!runs(s) || index.incomplete_text_holds(s, "WHERE") ||
                index.contains(s, {K::WhereClause}, {.stop = {K::SelectStatement}})) {
                continue;
            }
            add(*counter);
            if (change_risk) item(segment_span(tree[s], lines), risk);
        }
    }

    // RETURNING and OUTPUT of data-modification statements.
    auto returning = [&](SegmentId s) {
        add(out.dml_returning_count, index.count_keyword(s, "RETURNING"));
        add(out.dml_returning_count, index.count_keyword(s, "OUTPUT"));
    };
    static constexpr std::array kModifying = {K::DeleteStatement, K::UpdateStatement, K::InsertStatement,
                                              K::MergeStatement};
    if (index.has_class_kinds()) {
        index.scan(tree.root(), {K::DeleteStatement, K::UpdateStatement, K::InsertStatement, K::MergeStatement},
                   {.stop = kProcedural}, returning);
    } else {
        for (SegmentKind kind : kModifying) {
            for (SegmentId s : index.all(kind)) {
                if (outside_procedural(s)) returning(s);
            }
        }
    }
}

void extract_tokens(const TreeIndex& index, const zarnu_core::LineIndex& lines, bool change_risk,
                    SqlFileFacts& out) {
    const SegmentTree& tree = index.tree();
    const std::vector<SegmentId>& order = index.preorder();
    const std::span<const std::uint32_t> subtree_last = index.subtree_last();

    // CREATE OR REPLACE over the code tokens (the leaves that are not
    // comments, trimmed, not empty), comments and spacing ignored: a window
    // of the last three slides over the file.
    std::pair<SegmentId, std::string_view> before_last{kNoSegment, {}}, last_token{kNoSegment, {}};
    std::size_t seen = 0;
    auto code_token = [&](SegmentId id, std::string_view text) {
        const bool match = ++seen >= 3 && zarnu_core::equals_ignoring_ascii_case(text, "REPLACE") &&
                           zarnu_core::equals_ignoring_ascii_case(last_token.second, "OR") &&
                           zarnu_core::equals_ignoring_ascii_case(before_last.second, "CREATE");
        const SegmentId create = before_last.first;
        before_last = last_token;
        last_token = {id, text};
        if (!match) return;
        add(out.ddl_create_or_replace_count);
        if (!change_risk) return;
        const SourceSpan first = segment_span(tree[create], lines);
        const SourceSpan end = segment_span(tree[id], lines);
        out.change_risk_items.push_back(
            {first.start_byte, end.end_byte, first.start_line, end.end_line, ChangeRiskKind::CreateOrReplace});
    };

    // Halstead: a reference is one operand and nothing below it is read;
    // other leaves are operands or operators by kind. Distinct operators and
    // operands compare as their upper- and lower-case forms.
    CaselessSet operators, operands;
    std::uint64_t n1 = 0, n2 = 0;
    std::uint32_t read_from = 0;  // positions below this lie in a reference already counted
    for (std::uint32_t p = 0; p < order.size(); ++p) {
        const SegmentId id = order[p];
        const Segment& s = tree[id];
        bool halstead = p >= read_from;
        if (halstead && (s.is(K::ColumnReference) || s.is(K::TableReference) || s.is(K::ObjectReference))) {
            const std::string_view text = trimmed(tree.raw(id));
            if (!text.empty()) {
                operands.insert(text);
                ++n2;
            }
            read_from = subtree_last[p] + 1;
            halstead = false;
        }
        if (s.child_count != 0 || is_non_code(s.kind)) continue;
        const std::string_view text = trimmed(tree.raw(id));
        if (text.empty()) continue;
        code_token(id, text);
        if (!halstead) continue;
        switch (s.kind) {
            case K::NumericLiteral:
            case K::NakedIdentifier:
            case K::QuotedIdentifier:
            case K::NullLiteral:
            case K::BooleanLiteral:
            case K::QuotedLiteral:
            case K::Parameter:
                operands.insert(text);
                ++n2;
                break;
            case K::StartBracket:
            case K::EndBracket:
            case K::Dot:
            case K::Comma:
            case K::StatementTerminator: break;
            default:
                operators.insert(text);
                ++n1;
        }
    }
    out.halstead_distinct_operators = static_cast<std::uint32_t>(operators.size());
    out.halstead_distinct_operands = static_cast<std::uint32_t>(operands.size());
    out.halstead_total_operators = static_cast<std::uint32_t>(n1);
    out.halstead_total_operands = static_cast<std::uint32_t>(n2);
}

}  // namespace zarnu_sql::facts
