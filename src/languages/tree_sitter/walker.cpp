#include "languages/tree_sitter/walker.hpp"

#include <algorithm>
#include <utility>

#include "core/invariant.hpp"
#include "core/saturate.hpp"
#include "core/utf8.hpp"

namespace zarnu_tree_sitter::walker {

using zarnu_core::SpaceKind;
using Tag = zarnu_core::SpaceKind::Tag;
using zarnu_metrics::State;

namespace {

bool is_class_like(const SpaceKind& kind) noexcept {
    return kind == Tag::Class || kind == Tag::Interface || kind == Tag::Trait || kind == Tag::Impl;
}

}  // namespace

std::string node_text(TSNode node, std::string_view source) {
    const std::size_t start = ts_node_start_byte(node);
    const std::size_t end = std::min<std::size_t>(ts_node_end_byte(node), source.size());
    if (start >= end) return {};
    std::string_view text = source.substr(start, end - start);
    if (!zarnu_core::utf8::is_valid(text)) return {};
    return std::string(text);
}

void apply_state_to_for_close(const State& state, zarnu_core::MetricSet& metrics) {
    // Publication reads the State without consuming it, so no copy is needed
    // to keep it whole for the merge.
    zarnu_metrics::apply_state_to(state, metrics);
}

Walker::Walker(const LanguageRules& rules, std::string_view source, const zarnu_core::LineIndex& line_index,
               TSNode root)
    : rules_(rules), source_(source), line_index_(line_index), builder_(span_of(root)) {
    State root_state = State::for_opened_space(SpaceKind::unit());
    root_state.set_line_span(ts_node_start_point(root).row, ts_node_end_point(root).row, true);
    states_.push_back(std::move(root_state));
    kinds_.push_back(SpaceKind::unit());
}

zarnu_core::SourceSpan Walker::span_of(TSNode node) const {
    const std::uint32_t start = ts_node_start_byte(node);
    const std::uint32_t end = ts_node_end_byte(node);
    const std::uint32_t last = std::max(start, end == 0 ? 0u : end - 1);
    return zarnu_core::SourceSpan{start, end, line_index_.line_for_offset(start), line_index_.line_for_offset(last)};
}

State& Walker::innermost() {
    if (states_.empty()) zarnu_core::invariant_failure("walker stack empty");
    return states_.back();
}

zarnu_core::MetricSpace Walker::run(const LanguageRules& rules, std::string_view source,
                                    const zarnu_core::LineIndex& line_index, TSNode root) {
    Walker walker(rules, source, line_index, root);
    walker.visit_with_ctx(root, WalkContext{});
    return std::move(walker).finish();
}

zarnu_core::MetricSpace Walker::finish() && {
    if (states_.empty()) zarnu_core::invariant_failure("walker stack underflow");
    State root = std::move(states_.back());
    states_.pop_back();
    zarnu_metrics::finalize_state(root);
    if (builder_.empty()) zarnu_core::invariant_failure("MetricTreeBuilder: stack is empty");
    zarnu_metrics::apply_state_to(root, builder_.current().metrics);
    return builder_.finish();
}

bool Walker::enter(TSNode node, WalkContext& ctx) {
    // 1. A space opened by the node holds the node's own facts.
    bool opened = false;
    if (auto opening = rules_.space_for(node, source_)) {
        builder_.open(opening->kind, std::move(opening->name), span_of(node));
        State state = State::for_opened_space(opening->kind);
        state.set_line_span(ts_node_start_point(node).row, ts_node_end_point(node).row, false);
        if (opening->kind == Tag::Function) {
            state.set_function_arguments(rules_.count_args(node));
        } else if (opening->kind == Tag::Closure) {
            state.set_closure_arguments(rules_.count_args(node));
        }
        states_.push_back(std::move(state));
        if (opening->kind == Tag::Function) ++open_functions_;
        kinds_.push_back(std::move(opening->kind));
        opened = true;
    }

    // 2.-7. The node's own facts.
    const NodeFacts facts = rules_.classify(node);
    State& state = innermost();
    if (facts.decision) state.observe_decision();

    const auto& ops = facts.cognitive.operators();
    switch (facts.cognitive.kind()) {
        case CognitiveFact::Kind::None:
            break;
        case CognitiveFact::Kind::NestingIncrement: {
            const std::uint32_t n = ctx.nesting + ctx.function_depth + ctx.closure_depth;
            state.add_cognitive(1 + n);
            ctx.nesting += 1;
            break;
        }
        case CognitiveFact::Kind::FlatIncrement:
            state.add_cognitive(1);
            state.cognitive.bool_sequence.reset();
            break;
        case CognitiveFact::Kind::BooleanOperator:
            if (!ops.empty()) state.cognitive.observe_boolean(ops.front().view());
            break;
        case CognitiveFact::Kind::NotOperator:
            if (!ops.empty()) state.cognitive.bool_sequence.not_operator(ops.front().view());
            break;
        case CognitiveFact::Kind::ResetBooleans:
            state.cognitive.bool_sequence.reset();
            break;
        case CognitiveFact::Kind::ResetThenBooleans:
            state.cognitive.bool_sequence.reset();
            for (const auto& op : ops) state.cognitive.observe_boolean(op.view());
            break;
        case CognitiveFact::Kind::Booleans:
            for (const auto& op : ops) state.cognitive.observe_boolean(op.view());
            break;
        case CognitiveFact::Kind::EnterFunction: {
            ctx.nesting = 0;
            ctx.closure_depth = 0;
            // Another Function open besides the innermost space.
            const bool innermost_is_function = kinds_.back() == Tag::Function;
            if (open_functions_ > (innermost_is_function ? 1u : 0u)) zarnu_core::sat_inc(ctx.function_depth);
            break;
        }
        case CognitiveFact::Kind::EnterClosure:
            zarnu_core::sat_inc(ctx.closure_depth);
            break;
    }

    if (facts.is_operator || facts.is_operand) {
        const zarnu_core::CompactString type(ts_node_type(node));
        if (facts.is_operator) state.halstead.observe_operator(zarnu_metrics::HalsteadOperand{type, std::nullopt});
        if (facts.is_operand) {
            state.halstead.observe_operand(
                zarnu_metrics::HalsteadOperand{type, zarnu_core::CompactString(node_text(node, source_))});
        }
    }
    if (facts.exit) state.observe_exit();
    if (facts.abc_branch) state.observe_branch();
    if (facts.abc_condition) state.observe_condition();
    if (facts.abc_assignment) state.observe_assignment();

    // 8. Members of the enclosing class-like space count in that space.
    const std::size_t enclosing_index = opened ? kinds_.size() - 2 : kinds_.size() - 1;
    if (is_class_like(kinds_[enclosing_index])) {
        State& owner = states_[enclosing_index];
        if (rules_.is_class_attribute(node)) owner.observe_attribute(zarnu_metrics::Container::Class, true);
        if (rules_.is_class_method(node)) owner.observe_method(zarnu_metrics::Container::Class, true);
    }

    // 9. Lines.
    switch (facts.line) {
        case LineFact::None:
            break;
        case LineFact::Logical:
            state.observe_logical_line();
            break;
        case LineFact::Comment:
            state.loc.observe_comment(ts_node_start_point(node).row, ts_node_end_point(node).row);
            break;
        case LineFact::Code:
            state.loc.observe_code_line(ts_node_start_point(node).row);
            break;
    }
    return opened;
}

void Walker::close_space() {
    if (kinds_.empty()) zarnu_core::invariant_failure("kinds underflow on close");
    SpaceKind kind = std::move(kinds_.back());
    kinds_.pop_back();
    if (states_.empty()) zarnu_core::invariant_failure("walker stack underflow on close");
    State state = std::move(states_.back());
    states_.pop_back();
    if (kind == Tag::Function) {
        --open_functions_;
        state.function_cyclomatic = zarnu_core::sat_add(state.decisions, 1);
    }
    zarnu_metrics::finalize_state(state);
    if (builder_.empty()) zarnu_core::invariant_failure("MetricTreeBuilder: stack is empty");
    apply_state_to_for_close(state, builder_.current().metrics);
    if (!states_.empty()) {
        State& parent = states_.back();
        const std::uint32_t function_cyclomatic = state.function_cyclomatic;
        zarnu_metrics::merge_child_into_parent(parent, std::move(state));
        if (kind == Tag::Function) {
            const SpaceKind parent_kind = kinds_.empty() ? SpaceKind::unit() : kinds_.back();
            if (parent_kind == Tag::Class || parent_kind == Tag::Impl) {
                zarnu_core::sat_inc(parent.wmc_classes, function_cyclomatic);
            } else if (parent_kind == Tag::Interface || parent_kind == Tag::Trait) {
                zarnu_core::sat_inc(parent.wmc_interfaces, function_cyclomatic);
            }
        }
    }
    builder_.close();
}

void Walker::visit_with_ctx(TSNode node, WalkContext ctx) {
    // One frame per node on the path from `node` to the cursor: the context
    // handed to the node's children and whether the node opened a space.
    struct Frame {
        WalkContext ctx;
        bool opened;
    };
    std::vector<Frame> frames;
    struct CursorGuard {
        TSTreeCursor cursor;
        ~CursorGuard() { ts_tree_cursor_delete(&cursor); }
    } guard{ts_tree_cursor_new(node)};
    TSTreeCursor& cursor = guard.cursor;

    auto push = [&](TSNode current, WalkContext inherited) {
        const bool opened = enter(current, inherited);
        frames.push_back(Frame{inherited, opened});
    };
    push(node, ctx);
    while (true) {
        if (ts_tree_cursor_goto_first_child(&cursor)) {
            push(ts_tree_cursor_current_node(&cursor), frames.back().ctx);
            continue;
        }
        // Leave finished nodes until one has a next sibling.
        while (true) {
            if (frames.back().opened) close_space();
            frames.pop_back();
            if (frames.empty()) return;
            if (ts_tree_cursor_goto_next_sibling(&cursor)) {
                push(ts_tree_cursor_current_node(&cursor), frames.back().ctx);
                break;
            }
            ts_tree_cursor_goto_parent(&cursor);
        }
    }
}

}  // namespace zarnu_tree_sitter::walker
