#include "languages/sql/facts.hpp"

#include "languages/sql/facts_internal.hpp"

#include <array>
#include <bitset>
#include <cstring>

#include "core/ascii.hpp"
#include "core/white_space.hpp"

namespace zarnu_sql {

namespace {

using K = SegmentKind;

constexpr std::array<std::string_view, 20> kStatementLabels = {
    "select",   "with_select", "insert", "update", "delete", "merge",   "create_view",
    "create_table", "create_table_as", "create_other", "alter_table", "drop", "truncate", "grant",
    "revoke", "transaction_control", "explain", "procedural", "set_operation", "unknown",
};

// The text without leading Unicode white space starts with `upper` (ASCII
// case ignored) and is at least `min_length` bytes long.
bool starts_with_word(std::string_view raw, std::string_view upper, std::size_t min_length) {
    const std::string_view rest = zarnu_core::trim_leading_white_space(raw);
    return rest.size() >= min_length && rest.size() >= upper.size() &&
           zarnu_core::equals_ignoring_ascii_case(rest.substr(0, upper.size()), upper);
}

constexpr std::array<std::string_view, 11> kRiskLabels = {
    "drop",  "truncate",         "alter",        "delete_without_where", "update_without_where", "grant_revoke",
    "merge", "create_or_replace", "transaction_control", "write_object", "read_object",
};

}  // namespace

std::string_view change_risk_kind_label(ChangeRiskKind kind) noexcept {
    return kRiskLabels[static_cast<std::size_t>(kind)];
}

std::string_view statement_kind_label(StatementKind kind) noexcept {
    return kStatementLabels[static_cast<std::size_t>(kind)];
}

namespace facts {

std::uint32_t line_of(const zarnu_core::LineIndex& lines, std::uint32_t offset) noexcept {
    return lines.line_for_offset(offset);
}

bool stmt_contains_create(const SegmentTree& tree, SegmentId statement) {
    return starts_with_word(tree.raw(statement), "CREATE", 6);
}

std::optional<StatementKind> top_level_query_kind(const SegmentTree& tree, SegmentId segment) {
    std::vector<SegmentId> stack;
    auto push_children = [&](SegmentId id) {
        auto children = tree.children(id);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    };
    push_children(segment);
    while (!stack.empty()) {
        const SegmentId id = stack.back();
        stack.pop_back();
        switch (tree[id].kind) {
            case K::Bracketed:
            case K::HeldStatement: continue;
            case K::WithCompoundStatement: return StatementKind::WithSelect;
            case K::SelectStatement: return StatementKind::Select;
            case K::SetExpression: return StatementKind::SetOperation;
            default: push_children(id);
        }
    }
    return std::nullopt;
}

namespace {

using KindSet = std::bitset<static_cast<std::size_t>(K::None) + 1>;

// The kind of a statement that is a WITH compound whose main statement
// changes data (WITH c AS (UPDATE …) DELETE …): that statement's, whatever
// its common table expressions do.
std::optional<StatementKind> with_main_modification(const SegmentTree& tree, SegmentId s) {
    for (SegmentId child : tree.children(s)) {
        if (tree[child].kind != K::WithCompoundStatement) continue;
        for (SegmentId part : tree.children(child)) {
            switch (tree[part].kind) {
                case K::InsertStatement: return StatementKind::Insert;
                case K::UpdateStatement: return StatementKind::Update;
                case K::DeleteStatement: return StatementKind::Delete;
                case K::MergeStatement: return StatementKind::Merge;
                default: break;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The kind of a statement from the kinds present in it, itself included.
StatementKind classify_present(const SegmentTree& tree, SegmentId s, const KindSet& present) {
    auto has = [&](std::initializer_list<SegmentKind> kinds) {
        for (SegmentKind k : kinds) {
            if (present.test(static_cast<std::size_t>(k))) return true;
        }
        return false;
    };
    if (has({K::CreateTriggerStatement, K::CreateFunctionStatement, K::CreateProcedureStatement})) {
        return StatementKind::Procedural;
    }
    if (auto main = with_main_modification(tree, s)) return *main;
    if (has({K::MergeStatement})) return StatementKind::Merge;
    if (has({K::InsertStatement})) return StatementKind::Insert;
    if (has({K::UpdateStatement})) return StatementKind::Update;
    if (has({K::DeleteStatement})) return StatementKind::Delete;
    if (has({K::TruncateStatement})) return StatementKind::Truncate;
    if (has({K::AlterTableStatement})) return StatementKind::AlterTable;
    if (has({K::CreateTableStatement})) {
        // CREATE TABLE … AS VALUES fills the table from rows as a query does.
        return has({K::SelectStatement, K::WithCompoundStatement, K::ValuesClause}) ? StatementKind::CreateTableAs
                                                                    : StatementKind::CreateTable;
    }
    if (has({K::CreateViewStatement, K::CreateMaterializedViewStatement})) return StatementKind::CreateView;
    if (stmt_contains_create(tree, s)) return StatementKind::CreateOther;
    if (has({K::DropTableStatement, K::DropViewStatement, K::DropIndexStatement, K::DropFunctionStatement,
             K::DropSchemaStatement, K::DropStatement})) {
        return StatementKind::Drop;
    }
    if (has({K::AccessStatement})) {
        return starts_with_word(tree.raw(s), "REVOKE", 6) ? StatementKind::Revoke : StatementKind::Grant;
    }
    if (has({K::TransactionStatement})) return StatementKind::TransactionControl;
    if (has({K::ExplainStatement})) return StatementKind::Explain;
    if (auto query = top_level_query_kind(tree, s)) return *query;
    return StatementKind::Unknown;
}

}  // namespace

StatementKind classify_statement(const SegmentTree& tree, SegmentId s) {
    // The kinds in the statement, the statement included, found in one walk.
    KindSet present;
    std::vector<SegmentId> stack{s};
    while (!stack.empty()) {
        const SegmentId id = stack.back();
        stack.pop_back();
        present.set(static_cast<std::size_t>(tree[id].kind));
        present.set(static_cast<std::size_t>(tree[id].class_kind));
        // A plain EXPLAIN's statement is planned, not run; a held one (a
        // rule's action, a prepared statement) runs later.
        if (tree[id].kind == K::ExplainedStatement || tree[id].kind == K::HeldStatement) continue;
        for (SegmentId child : tree.children(id)) stack.push_back(child);
    }
    return classify_present(tree, s, present);
}

std::uint32_t count_keyword(const SegmentTree& tree, SegmentId segment, std::string_view word) {
    std::uint32_t n = 0;
    for (SegmentId id : search(tree, segment, {K::Keyword})) {
        if (zarnu_core::equals_ignoring_ascii_case(tree.raw(id), word) && n < UINT32_MAX) ++n;
    }
    return n;
}

TreeIndex::TreeIndex(const SegmentTree& tree)
    : tree_(tree),
      pos_(tree.size(), kUnseen),
      select_depth_(tree.size(), 1),
      owning_with_(tree.size(), kNoSegment),
      owning_select_(tree.size(), kNoSegment),
      kind_start_(static_cast<std::size_t>(K::None) + 2, 0) {
    if (tree.size() == 0) return;
    order_.reserve(tree.size());
    kinds_.reserve(tree.size());
    // Each entry carries what its segment inherits: the SELECT statements
    // above it, and the innermost WITH statement and SELECT above it.
    struct Frame {
        SegmentId id;
        std::uint32_t selects_above;
        SegmentId with_above;
        std::uint32_t select_above;
    };
    std::vector<Frame> stack{{tree.root(), 0, kNoSegment, kNoSegment}};
    std::uint32_t select_number = 0;
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        const Segment& s = tree[f.id];
        pos_[f.id] = static_cast<std::uint32_t>(order_.size());
        order_.push_back(f.id);
        kinds_.push_back(s.kind);
        ++kind_start_[static_cast<std::size_t>(s.kind) + 1];
        if (s.class_kind != K::None) any_class_ = true;
        const std::uint32_t selects = f.selects_above + (s.is(K::SelectStatement) ? 1 : 0);
        select_depth_[f.id] = selects;
        owning_with_[f.id] = f.with_above;
        owning_select_[f.id] = f.select_above;
        const SegmentId with = s.kind == K::WithCompoundStatement ? f.id : f.with_above;
        const std::uint32_t select = s.kind == K::SelectStatement ? select_number++ : f.select_above;
        auto children = tree.children(f.id);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, selects, with, select});
    }
    // A subtree ends where the subtree of its last child ends.
    last_.resize(order_.size());
    for (std::size_t p = order_.size(); p-- > 0;) {
        auto children = tree.children(order_[p]);
        last_[p] = children.empty() ? static_cast<std::uint32_t>(p) : last_[pos_[children.back()]];
    }

    // Segments by kind: counted, then placed, each kind in pre-order. A
    // segment whose class kind differs from its kind is listed under both.
    auto each_kind = [&](std::uint32_t p, auto&& f) {
        f(kinds_[p]);
        if (any_class_) {
            const SegmentKind c = tree[order_[p]].class_kind;
            if (c != K::None && c != kinds_[p]) f(c);
        }
    };
    if (any_class_) {
        for (std::uint32_t p = 0; p < order_.size(); ++p) {
            const SegmentKind c = tree[order_[p]].class_kind;
            if (c != K::None && c != kinds_[p]) ++kind_start_[static_cast<std::size_t>(c) + 1];
        }
    }
    for (std::size_t k = 1; k < kind_start_.size(); ++k) kind_start_[k] += kind_start_[k - 1];
    by_kind_.resize(kind_start_.back());
    std::vector<std::uint32_t> next(kind_start_.begin(), kind_start_.end() - 1);
    for (std::uint32_t p = 0; p < order_.size(); ++p) {
        each_kind(p, [&](SegmentKind k) { by_kind_[next[static_cast<std::size_t>(k)]++] = order_[p]; });
    }

    if (!all(K::Unparsable).empty()) {
        each_outermost(K::Statement, [&](SegmentId statement) {
            if (contains(statement, {K::Unparsable})) {
                const std::uint32_t p = pos_[statement];
                incomplete_.push_back({p, last_[p]});
            }
        });
    }
}

const std::pair<std::uint32_t, std::uint32_t>* TreeIndex::incomplete_run(SegmentId segment) const noexcept {
    const std::uint32_t p = position(segment);
    if (p == kUnseen || incomplete_.empty()) return nullptr;
    auto it = std::upper_bound(incomplete_.begin(), incomplete_.end(), p,
                               [](std::uint32_t at, const std::pair<std::uint32_t, std::uint32_t>& run) {
                                   return at < run.first;
                               });
    if (it == incomplete_.begin()) return nullptr;
    --it;
    return p <= it->second ? &*it : nullptr;
}

bool TreeIndex::in_incomplete_statement(SegmentId segment) const noexcept { return incomplete_run(segment) != nullptr; }

bool TreeIndex::incomplete_text_holds(SegmentId segment, std::string_view word) const {
    const auto* run = incomplete_run(segment);
    if (run == nullptr) return false;
    const auto word_char = [](char c) { return zarnu_core::is_ascii_alnum(c) || c == '_' || c == '$'; };
    for (std::uint32_t q = run->first; q <= run->second; ++q) {
        if (kinds_[q] != K::Unparsable) continue;
        const std::string_view text = tree_.raw(order_[q]);
        for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
            if (zarnu_core::equals_ignoring_ascii_case(text.substr(at, word.size()), word) &&
                (at == 0 || !word_char(text[at - 1])) &&
                (at + word.size() == text.size() || !word_char(text[at + word.size()]))) {
                return true;
            }
        }
    }
    return false;
}

std::uint32_t TreeIndex::count_keyword(SegmentId segment, std::string_view word) const {
    std::uint32_t n = 0;
    scan(segment, {K::Keyword}, [&](SegmentId id) {
        if (zarnu_core::equals_ignoring_ascii_case(tree_.raw(id), word) && n < UINT32_MAX) ++n;
    });
    return n;
}

std::vector<char> TreeIndex::stopped_below_root(KindMask kinds) const {
    std::vector<char> out(tree_.size(), 0);
    for (std::uint32_t p = 1; p < order_.size(); ++p) {
        if (!kinds.has(kinds_[p]) || out[order_[p]]) continue;
        for (std::uint32_t q = p; q <= last_[p]; ++q) out[order_[q]] = 1;
    }
    return out;
}

namespace {

// Equal for texts that are equal with ASCII case ignored: every byte has its
// 0x20 bit set (which folds ASCII letters together) before it is mixed in.
std::uint64_t caseless_hash(std::string_view s) noexcept {
    constexpr std::uint64_t kFold = 0x2020202020202020ULL;
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ (w | kFold)) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    for (std::size_t j = i; j < s.size(); ++j) w |= std::uint64_t{static_cast<unsigned char>(s[j])} << (8 * (j - i));
    h = (h ^ (w | kFold)) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

}  // namespace

bool CaselessSet::insert(std::string_view text) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::uint64_t h = caseless_hash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = Slot{text, h, true};
            ++size_;
            return true;
        }
        if (slot.hash == h && (slot.text == text || zarnu_core::equals_ignoring_ascii_case(slot.text, text))) {
            return false;
        }
    }
}

void CaselessSet::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

SqlFileFacts extract(const SegmentTree& tree, const zarnu_core::LineIndex& lines, bool change_risk) {
    SqlFileFacts facts;
    auto start_line = [&](const Segment& s) { return line_of(lines, s.start); };
    auto end_line = [&](const Segment& s) { return line_of(lines, s.end == 0 ? 0 : s.end - 1); };

    const TreeIndex index(tree);

    // Statements: the outermost ones, the root excluded, each classified by
    // the kinds within its run of positions.
    index.each_outermost(K::Statement, [&](SegmentId id) {
        const Segment& s = tree[id];
        KindSet present;
        present.set(static_cast<std::size_t>(K::None));  // the class kind of every plain segment
        // A plain EXPLAIN's statement is planned, not run: it leaves the
        // statement an explain. A held statement (a rule's action, a prepared
        // statement) leaves it what holds it.
        index.visit_subtree(id, [&](SegmentId d) {
            present.set(static_cast<std::size_t>(tree[d].kind));
            present.set(static_cast<std::size_t>(tree[d].class_kind));
            return tree[d].kind != K::ExplainedStatement && tree[d].kind != K::HeldStatement;
        });
        facts.statements.push_back({start_line(s), end_line(s), s.start, s.end, classify_present(tree, id, present)});
    });

    // Unparsable segments, nested ones counted again.
    for (SegmentId id : index.all(K::Unparsable)) {
        const Segment& s = tree[id];
        if (facts.unparsable_segment_count < UINT32_MAX) ++facts.unparsable_segment_count;
        const std::uint32_t first = start_line(s), last = end_line(s);
        const std::uint64_t covered = static_cast<std::uint64_t>(last > first ? last - first : 0) + 1;
        const std::uint64_t total = facts.unparsable_line_count + covered;
        facts.unparsable_line_count = total > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(total);
    }

    extract_query_structure(index, facts);
    extract_cte_graph(index, facts);

    zarnu_core::SourceSpan file_position{0, 0, 1, 1};
    if (change_risk) file_position = segment_span(tree[tree.root()], lines);

    // Statement-kind counters, with an item for the risky kinds.
    for (const StatementFacts& s : facts.statements) {
        std::uint32_t* counter = nullptr;
        std::optional<ChangeRiskKind> risk;
        switch (s.kind) {
            case StatementKind::Insert: counter = &facts.dml_insert_count; break;
            case StatementKind::Update: counter = &facts.dml_update_count; break;
            case StatementKind::Delete: counter = &facts.dml_delete_count; break;
            case StatementKind::Merge: counter = &facts.dml_merge_count, risk = ChangeRiskKind::Merge; break;
            case StatementKind::CreateView:
            case StatementKind::CreateTable:
            case StatementKind::CreateTableAs:
            case StatementKind::CreateOther: counter = &facts.ddl_create_count; break;
            case StatementKind::AlterTable: counter = &facts.ddl_alter_count, risk = ChangeRiskKind::Alter; break;
            case StatementKind::Drop: counter = &facts.ddl_drop_count, risk = ChangeRiskKind::Drop; break;
            case StatementKind::Truncate: counter = &facts.ddl_truncate_count, risk = ChangeRiskKind::Truncate; break;
            case StatementKind::Grant:
            case StatementKind::Revoke: counter = &facts.dcl_grant_revoke_count, risk = ChangeRiskKind::GrantRevoke; break;
            case StatementKind::TransactionControl:
                counter = &facts.transaction_control_count, risk = ChangeRiskKind::TransactionControl;
                break;
            default: break;
        }
        if (counter && *counter < UINT32_MAX) ++*counter;
        if (change_risk && risk) {
            facts.change_risk_items.push_back({s.start_byte, s.end_byte, s.start_line, s.end_line, *risk});
        }
    }

    extract_objects(index, lines, change_risk, file_position, facts);
    extract_tokens(index, lines, change_risk, facts);
    return facts;
}

}  // namespace facts

}  // namespace zarnu_sql
