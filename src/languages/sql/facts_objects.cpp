// Objects written and read, DML without WHERE, CREATE OR REPLACE,
// RETURNING, and the file's Halstead counts.
#include <array>
#include <map>
#include <unordered_set>

#include "core/ascii.hpp"
#include "core/white_space.hpp"
#include "languages/sql/facts_internal.hpp"

namespace zarnu_sql::facts {

namespace {

using K = SegmentKind;
using zarnu_core::SourceSpan;
using ObjectMap = std::map<std::string, std::optional<SourceSpan>>;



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
void record_object_occurrence(ObjectMap& map, std::string name, const Segment& s,
                              const zarnu_core::LineIndex& lines, bool change_risk) {
    std::optional<SourceSpan> candidate;
    if (change_risk) candidate = segment_span(s, lines);
    auto [it, inserted] = map.try_emplace(std::move(name), candidate);
    if (inserted || !candidate) return;
    if (!it->second || it->second->start_byte > candidate->start_byte) it->second = candidate;
}

struct CodeToken {
    std::string text;
    std::optional<SourceSpan> span;
};

// Hands every code token to `visit` in source order: the leaves that are not
// comments, trimmed of white space, upper-cased, never empty.
template <class Visit>
void for_each_code_token(const SegmentTree& tree, const zarnu_core::LineIndex& lines, bool change_risk, Visit visit) {
    std::vector<SegmentId> stack{tree.root()};
    while (!stack.empty()) {
        const SegmentId id = stack.back();
        stack.pop_back();
        auto children = tree.children(id);
        if (!children.empty()) {
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
            continue;
        }
        if (is_non_code(tree[id].kind)) continue;
        const std::string_view text = zarnu_core::trim_white_space(tree.raw(id));
        if (text.empty()) continue;
        CodeToken t{ascii_upper(text), std::nullopt};
        if (change_risk) t.span = segment_span(tree[id], lines);
        visit(std::move(t));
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

void extract_objects(const SegmentTree& tree, const zarnu_core::LineIndex& lines, bool change_risk,
                     const SourceSpan& file_position, SqlFileFacts& out) {
    ObjectMap writes, reads;
    for (SegmentId statement :
         search(tree, tree.root(), {K::Statement}, {.include_self = false, .descend_into_matches = false})) {
        // Local references: names of a WITH statement's own CTEs used inside it.
        std::unordered_set<SegmentId> local, written;
        for (SegmentId with : search(tree, statement, {K::WithCompoundStatement})) {
            const std::vector<std::string> names = cte_local_refs(tree, with);
            if (names.empty()) continue;
            const std::unordered_set<std::string> name_set(names.begin(), names.end());
            for (SegmentId r : search(tree, with, {K::TableReference})) {
                if (name_set.contains(ascii_upper(tree.raw(r)))) local.insert(r);
            }
        }
        // Writes: the targets of every changing statement.
        for (SegmentId c : search(tree, statement,
                                  {K::DeleteStatement, K::UpdateStatement, K::InsertStatement, K::MergeStatement,
                                   K::CreateIndexStatement, K::DropIndexStatement, K::CreateTableStatement,
                                   K::CreateViewStatement, K::CreateMaterializedViewStatement,
                                   K::AlterTableStatement, K::TruncateStatement, K::DropTableStatement,
                                   K::DropViewStatement, K::DropSchemaStatement, K::DropFunctionStatement,
                                   K::DropStatement},
                                  {.stop = kProcedural})) {
            const bool first_only = first_target_kind(tree[c]);
            std::size_t i = 0;
            for (SegmentId t : search(tree, c, {K::TableReference, K::DatabaseReference, K::FunctionName},
                                      {.descend_into_matches = false, .stop = {K::SelectStatement}})) {
                const std::size_t number = i++;
                if (local.contains(t)) continue;
                if (first_only && number > 0) {
                    record_object_occurrence(reads, ascii_upper(tree.raw(t)), tree[t], lines, change_risk);
                } else {
                    record_object_occurrence(writes, ascii_upper(tree.raw(t)), tree[t], lines, change_risk);
                    written.insert(t);
                }
            }
        }
        // Reads: table references of every FROM element.
        for (SegmentId from : search(tree, statement, {K::FromExpressionElement}, {.stop = kProcedural})) {
            for (SegmentId r : search(tree, from, {K::TableReference})) {
                if (written.contains(r) || local.contains(r)) continue;
                record_object_occurrence(reads, ascii_upper(tree.raw(r)), tree[r], lines, change_risk);
            }
        }
    }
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
        for (const auto& [name, span] : writes) item(span.value_or(file_position), ChangeRiskKind::WriteObject);
        for (const auto& [name, span] : reads) item(span.value_or(file_position), ChangeRiskKind::ReadObject);
    }

    // UPDATE, then DELETE, without a WHERE of their own.
    for (auto [kind, counter, risk] : {std::tuple{K::UpdateStatement, &out.dml_update_without_where_count,
                                                  ChangeRiskKind::UpdateWithoutWhere},
                                       std::tuple{K::DeleteStatement, &out.dml_delete_without_where_count,
                                                  ChangeRiskKind::DeleteWithoutWhere}}) {
        for (SegmentId s : search(tree, tree.root(), {kind}, {.stop = kProcedural})) {
            if (contains(tree, s, {K::WhereClause}, {.stop = {K::SelectStatement}})) continue;
            add(*counter);
            if (change_risk) item(segment_span(tree[s], lines), risk);
        }
    }

    // CREATE OR REPLACE over the code tokens, comments and spacing ignored.
    // A window of the last three code tokens slides over the file.
    std::array<CodeToken, 3> window;
    std::size_t seen = 0;
    for_each_code_token(tree, lines, change_risk, [&](CodeToken t) {
        window[0] = std::move(window[1]);
        window[1] = std::move(window[2]);
        window[2] = std::move(t);
        if (++seen < 3) return;
        if (window[0].text != "CREATE" || window[1].text != "OR" || window[2].text != "REPLACE") return;
        add(out.ddl_create_or_replace_count);
        if (!change_risk) return;
        const auto& first = window[0].span;
        const auto& last = window[2].span;
        if (first && last) {
            item(SourceSpan{first->start_byte, last->end_byte, first->start_line, last->end_line},
                 ChangeRiskKind::CreateOrReplace);
        } else {
            item(file_position, ChangeRiskKind::CreateOrReplace);
        }
    });

    // RETURNING and OUTPUT of data-modification statements.
    for (SegmentId s : search(tree, tree.root(),
                              {K::DeleteStatement, K::UpdateStatement, K::InsertStatement, K::MergeStatement},
                              {.stop = kProcedural})) {
        add(out.dml_returning_count, count_keyword(tree, s, "RETURNING"));
        add(out.dml_returning_count, count_keyword(tree, s, "OUTPUT"));
    }
}

void extract_halstead(const SegmentTree& tree, SqlFileFacts& out) {
    std::map<std::string, std::uint32_t> operators, operands;
    std::vector<SegmentId> stack{tree.root()};
    while (!stack.empty()) {
        const SegmentId id = stack.back();
        stack.pop_back();
        const Segment& s = tree[id];
        if (s.is(K::ColumnReference) || s.is(K::TableReference) || s.is(K::ObjectReference)) {
            const std::string_view text = zarnu_core::trim_white_space(tree.raw(id));
            if (!text.empty()) ++operands[zarnu_core::ascii_lowercase(text)];
            continue;
        }
        auto children = tree.children(id);
        if (!children.empty()) {
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
            continue;
        }
        if (is_non_code(s.kind)) continue;
        const std::string_view text = zarnu_core::trim_white_space(tree.raw(id));
        if (text.empty()) continue;
        switch (s.kind) {
            case K::NumericLiteral:
            case K::NakedIdentifier:
            case K::QuotedIdentifier:
            case K::NullLiteral:
            case K::BooleanLiteral:
            case K::QuotedLiteral:
            case K::Parameter: ++operands[zarnu_core::ascii_lowercase(text)]; break;
            case K::StartBracket:
            case K::EndBracket:
            case K::Dot:
            case K::Comma:
            case K::StatementTerminator: break;
            default: ++operators[ascii_upper(text)];
        }
    }
    std::uint64_t n1 = 0, n2 = 0;
    for (const auto& entry : operators) n1 += entry.second;
    for (const auto& entry : operands) n2 += entry.second;
    out.halstead_distinct_operators = static_cast<std::uint32_t>(operators.size());
    out.halstead_distinct_operands = static_cast<std::uint32_t>(operands.size());
    out.halstead_total_operators = static_cast<std::uint32_t>(n1);
    out.halstead_total_operands = static_cast<std::uint32_t>(n2);
}

}  // namespace zarnu_sql::facts
