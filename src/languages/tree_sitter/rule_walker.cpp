#include "languages/tree_sitter/rule_walker.hpp"

#include <utility>

#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_tree_sitter::rule_walker {

using zarnu_core::SpaceKind;
using Tag = zarnu_core::SpaceKind::Tag;
using zarnu_metrics::State;

void apply_state_to_for_close(const State& state, zarnu_core::MetricSet& metrics) {
    // Publication reads the State without consuming it, so no copy is needed
    // to keep it whole for the merge.
    zarnu_metrics::apply_state_to(state, metrics);
}

Walker::Walker(const LanguageRules& rules, std::string_view source, const zarnu_core::LineIndex& line_index,
               TSNode root)
    : rules_(rules),
      source_(source),
      line_index_(line_index),
      spaces_(node_span(line_index, root), ts_node_start_point(root).row, ts_node_end_point(root).row) {
    spaces_.refer_keys_to(source_.text());
}

zarnu_core::MetricSpace Walker::run(const LanguageRules& rules, std::string_view source,
                                    const zarnu_core::LineIndex& line_index, TSNode root) {
    Walker walker(rules, source, line_index, root);
    walker.visit_with_ctx(root, WalkContext{});
    return std::move(walker.spaces_).finish();
}

bool Walker::enter(TSNode node) {
    const NodeFacts facts = rules_.classify(node);

    // A space opened by the node holds the node's own facts.
    bool opened = false;
    if (facts.opens_space) {
        if (auto opening = rules_.space_for(node, source_.text())) {
            const Tag tag = opening->kind.tag();
            spaces_.open(std::move(opening->kind), std::move(opening->name), node_span(line_index_, node),
                         ts_node_start_point(node).row, ts_node_end_point(node).row);
            if (tag == Tag::Function) {
                spaces_.top().set_function_arguments(rules_.count_args(node));
            } else if (tag == Tag::Closure) {
                spaces_.top().set_closure_arguments(rules_.count_args(node));
            }
            opened = true;
        }
    }

    // The node's own facts.
    State& state = spaces_.top();
    if (facts.decision) state.observe_decision();

    switch (facts.cognitive.kind()) {
        case CognitiveFact::Kind::None:
            break;
        case CognitiveFact::Kind::NestingIncrement:
            spaces_.add_nesting_increment();
            break;
        case CognitiveFact::Kind::FlatIncrement:
            state.add_cognitive(1);
            state.cognitive.bool_sequence.reset();
            break;
        case CognitiveFact::Kind::BooleanOperator:
            state.cognitive.observe_boolean(ts_node_type(node));
            break;
        case CognitiveFact::Kind::NotOperator:
            state.cognitive.bool_sequence.not_operator(ts_node_type(node));
            break;
        case CognitiveFact::Kind::ResetBooleans:
            state.cognitive.bool_sequence.reset();
            break;
        case CognitiveFact::Kind::ResetThenBooleans:
            state.cognitive.bool_sequence.reset();
            rules_.boolean_operators(node, [&](std::string_view op) { state.cognitive.observe_boolean(op); });
            break;
        case CognitiveFact::Kind::Booleans:
            rules_.boolean_operators(node, [&](std::string_view op) { state.cognitive.observe_boolean(op); });
            break;
        case CognitiveFact::Kind::EnterFunction:
            spaces_.enter_function();
            break;
        case CognitiveFact::Kind::EnterClosure:
            spaces_.enter_closure();
            break;
    }

    // An operator's key is its type, fixed by its symbol: looked up once.
    if (facts.is_operator) {
        const TSSymbol symbol = ts_node_symbol(node);
        if (!operators_.observe_known(state.halstead, symbol)) {
            operators_.observe(state.halstead, symbol, ts_node_type(node));
        }
    }
    if (facts.is_operand) state.halstead.observe_operand({ts_node_type(node), source_.node_text(node)});
    if (facts.exit) state.observe_exit();
    if (facts.abc_branch) state.observe_branch();
    if (facts.abc_condition) state.observe_condition();
    if (facts.abc_assignment) state.observe_assignment();

    // Members of the enclosing class-like space count in that space, in the
    // class lane whatever its kind.
    if (facts.class_member) {
        if (const auto owner = spaces_.enclosing_class(opened ? 1 : 0)) {
            if (rules_.is_class_attribute(node)) {
                spaces_.observe_attribute(*owner, zarnu_metrics::Container::Class, true);
            }
            if (rules_.is_class_method(node)) spaces_.observe_method(*owner, zarnu_metrics::Container::Class, true);
        }
    }

    // Lines.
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

void Walker::visit_with_ctx(TSNode node, WalkContext ctx) {
    spaces_.restore(ctx);
    // One frame per node on the path from `node` to the cursor: the counters
    // before the node, put back when it is left, and whether it opened a space.
    struct Frame {
        WalkContext saved;
        bool opened;
    };
    std::vector<Frame> frames;
    walk_subtree(
        node,
        [&](TSNode current) {
            const WalkContext saved = spaces_.nesting();
            const bool opened = enter(current);
            frames.push_back(Frame{saved, opened});
        },
        [&] {
            if (frames.back().opened) spaces_.close();
            spaces_.restore(frames.back().saved);
            frames.pop_back();
        });
}

}  // namespace zarnu_tree_sitter::rule_walker
