#include "languages/tree_sitter/hook_walker.hpp"

#include <algorithm>
#include <utility>

namespace zarnu_tree_sitter::hook_walker {

using zarnu_core::SpaceKind;
using zarnu_metrics::State;

const NodeRule RuleTable::kExtraRule{};

namespace {

constexpr TSSymbol kNoParent = 0xFFFF;
// An empty name that still points somewhere: key texts are copied with
// memcpy, which must not see a null pointer even for zero bytes.
constexpr std::string_view kEmptyText = "";

}  // namespace

RuleTable::RuleTable(const TSLanguage* language) : language_(language) {
    const std::uint32_t count = ts_language_symbol_count(language);
    rules_.resize(count);
    names_.resize(count);
    named_.resize(count);
    boolean_ops_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto s = static_cast<TSSymbol>(i);
        const char* name = ts_language_symbol_name(language, s);
        names_[i] = name ? std::string_view(name) : kEmptyText;
        const TSSymbolType type = ts_language_symbol_type(language, s);
        named_[i] = type == TSSymbolTypeRegular;
        if (type == TSSymbolTypeAnonymous && (names_[i] == "&&" || names_[i] == "||")) boolean_ops_[i] = names_[i];
    }
}

std::vector<TSSymbol> RuleTable::symbols(std::string_view name, bool named) const {
    std::vector<TSSymbol> out;
    for (TSSymbol s = 0; s < rules_.size(); ++s) {
        if (names_[s] == name && named_[s] == named) out.push_back(s);
    }
    return out;
}

void WalkerHooks::refine(const HookContext&, TSNode, TSSymbol, NodeRule&) const {}

OpenedSpace open_node_space(const HookContext& ctx, TSNode node, SpaceKind kind, std::optional<std::string> name) {
    State state = State::for_opened_space(kind);
    state.set_line_span(ts_node_start_point(node).row, ts_node_end_point(node).row, false);
    return OpenedSpace{std::move(name), std::move(state), std::move(kind), node_span(ctx.line_index, node)};
}

Walker::Walker(const zarnu_core::LineIndex& line_index, std::string_view source)
    : line_index_(line_index), source_(source) {}

zarnu_core::MetricSpace Walker::run(const parser::TreeSitterParser& parsed, const zarnu_core::LineIndex& line_index,
                                    const WalkerHooks& hooks) {
    Walker walker(line_index, parsed.text());
    walker.blanked_rows_ = &parsed.blanked_code_rows();
    walker.restored_ = &parsed.restored_tokens();
    return walker.walk(parsed.root(), hooks, parser::walk_may_free(parsed));
}

HookContext Walker::context() const { return HookContext{line_index_, source_.text(), *spaces_}; }

zarnu_core::MetricSpace Walker::walk(TSNode root, const WalkerHooks& hooks, bool release_passed) {
    // The root's rows start at its first token; code blanked before it
    // (a macro line at the top of a retried file) is still the file's.
    std::uint32_t first_row = ts_node_start_point(root).row;
    if (!blanked_rows_->empty()) first_row = std::min(first_row, blanked_rows_->front());
    spaces_.emplace(node_span(line_index_, root), first_row, ts_node_end_point(root).row);
    spaces_->refer_keys_to(source_.text());

    // `frames_` holds one entry per node on the path from the root, so
    // `leave` undoes `enter`.
    walk_subtree(root, [&](TSNode node) { enter(node, hooks); }, [&] { leave(); }, release_passed);
    count_blanked_rows(static_cast<std::uint32_t>(-1));
    count_restored_tokens(static_cast<std::uint32_t>(-1), hooks.rules());

    zarnu_core::MetricSpace out = std::move(*spaces_).finish();
    spaces_.reset();
    return out;
}

void Walker::enter(TSNode node, const WalkerHooks& hooks) {
    const RuleTable& table = hooks.rules();
    const TSSymbol symbol = ts_node_symbol(node);
    const TSSymbol parent = frames_.empty() ? kNoParent : frames_.back().symbol;
    frames_.push_back(Frame{spaces_->nesting(), symbol, false});

    if (next_blanked_ < blanked_rows_->size()) count_blanked_rows(ts_node_start_point(node).row);
    if (next_restored_ < restored_->size()) count_restored_tokens(ts_node_start_byte(node), table);
    NodeRule rule = table.rule(symbol);
    if (rule.flags & flag::kOpensSpace) {
        std::optional<OpenedSpace> space = hooks.open_space(context(), node);
        if (space) {
            const SpaceKind::Tag tag = space->kind.tag();
            spaces_->open(std::move(space->kind), std::move(space->name), space->span, std::move(space->state));
            if (tag == SpaceKind::Tag::Function) {
                spaces_->enter_function();
            } else if (tag == SpaceKind::Tag::Closure) {
                spaces_->enter_closure();
            }
            frames_.back().opened = true;
        }
    }
    if (rule.flags & flag::kRefine) hooks.refine(context(), node, parent, rule);

    const std::uint16_t f = rule.flags;
    if (f & (flag::kDecision | flag::kNesting | flag::kFlat | flag::kBoolReset | flag::kBoolScan | flag::kNotOperator |
             flag::kAssignment | flag::kBranch | flag::kCondition | flag::kExit)) {
        State& state = spaces_->top();
        if (f & flag::kDecision) state.observe_decision();
        if (f & flag::kNesting) spaces_->add_nesting_increment();
        if (f & flag::kFlat) state.add_cognitive(1);
        if (f & flag::kBoolReset) state.cognitive.bool_sequence.reset();
        if (f & flag::kBoolScan) {
            // Direct children only; binary expressions have three of them.
            const std::uint32_t n = ts_node_child_count(node);
            for (std::uint32_t i = 0; i < n; ++i) {
                std::string_view op = table.boolean_operator(ts_node_symbol(ts_node_child(node, i)));
                if (!op.empty()) state.cognitive.observe_boolean(op);
            }
        }
        if (f & flag::kNotOperator) state.cognitive.bool_sequence.not_operator("!");
        if ((f & flag::kAssignment) && rule.assignments > 0) state.observe_assignment(rule.assignments);
        if (f & flag::kBranch) state.observe_branch();
        if (f & flag::kCondition) state.observe_condition();
        if (f & flag::kExit) state.observe_exit();
    }

    State& state = spaces_->top();
    switch (rule.line) {
        case LineRule::Logical: state.observe_logical_line(); break;
        case LineRule::Comment:
            state.loc.observe_comment(ts_node_start_point(node).row, ts_node_end_point(node).row);
            break;
        case LineRule::Nothing: break;
        case LineRule::Code: state.loc.observe_code_line(ts_node_start_point(node).row); break;
    }

    switch (rule.halstead) {
        case HalsteadRule::Operator: operator_numbers_.observe(state.halstead, symbol, table.name(symbol)); break;
        case HalsteadRule::Operand: state.halstead.observe_operand({"Operand", source_.node_text(node)}); break;
        case HalsteadRule::Nothing: break;
    }
}

void Walker::count_blanked_rows(std::uint32_t up_to) {
    const std::vector<std::uint32_t>& rows = *blanked_rows_;
    for (; next_blanked_ < rows.size() && rows[next_blanked_] <= up_to; ++next_blanked_) {
        spaces_->top().loc.observe_code_line(rows[next_blanked_]);
    }
}

void Walker::count_restored_tokens(std::uint32_t before, const RuleTable& table) {
    const auto& tokens = *restored_;
    for (; next_restored_ < tokens.size() && tokens[next_restored_].first < before; ++next_restored_) {
        // One-byte punctuators: operators or nothing.
        const TSSymbol symbol = tokens[next_restored_].second;
        if (table.rule(symbol).halstead == HalsteadRule::Operator) {
            operator_numbers_.observe(spaces_->top().halstead, symbol, table.name(symbol));
        }
    }
}

void Walker::leave() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.opened) spaces_->close();
    spaces_->restore(frame.saved);
}

}  // namespace zarnu_tree_sitter::hook_walker
