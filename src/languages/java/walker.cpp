#include "languages/java/walker.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "JavaParser.h"
#include "ParserRuleContext.h"
#include "Token.h"
#include "core/invariant.hpp"
#include "core/saturate.hpp"
#include "languages/antlr/span.hpp"
#include "languages/antlr/token_offsets.hpp"
#include "languages/antlr/tree_nodes.hpp"

namespace zarnu_java::walker {

using antlr4::ParserRuleContext;
using antlr4::Token;
using antlr4::tree::ParseTree;
using generated::java_parser::JavaParser;
using zarnu_core::sat_inc;
using zarnu_core::SpaceKind;
using zarnu_metrics::State;
using Tag = zarnu_core::SpaceKind::Tag;
using P = JavaParser;

using zarnu_antlr::as_rule;
using zarnu_antlr::classify;
using zarnu_antlr::count_rule_children;
using zarnu_antlr::first_rule_child;
using zarnu_antlr::has_token_child;
using zarnu_antlr::NodeKind;
using Classified = zarnu_antlr::ClassifiedNode;

namespace {

constexpr std::size_t kNoRule = static_cast<std::size_t>(-1);

std::size_t rule_of(const ParserRuleContext* ctx) { return ctx != nullptr ? ctx->getRuleIndex() : kNoRule; }

}  // namespace

// The children of the context being entered, classified once.
struct ChildList {
    std::vector<Classified> items;

    void fill(const ParserRuleContext* ctx) {
        items.clear();
        for (ParseTree* child : ctx->children) items.push_back(classify(child));
    }
    bool has(std::size_t type) const {
        return std::any_of(items.begin(), items.end(), [&](const Classified& c) {
            return c.kind != NodeKind::Rule && c.token != nullptr && c.token->getType() == type;
        });
    }
    template <class... Types>
    bool has_any(Types... types) const {
        return (has(static_cast<std::size_t>(types)) || ...);
    }
    std::size_t count_terminals(std::size_t type) const {
        return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const Classified& c) {
            return c.kind == NodeKind::Terminal && c.token != nullptr && c.token->getType() == type;
        }));
    }
    bool has_terminal() const {
        return std::any_of(items.begin(), items.end(), [](const Classified& c) { return c.kind == NodeKind::Terminal; });
    }
    bool has_rule(std::size_t rule) const {
        return std::any_of(items.begin(), items.end(),
                           [&](const Classified& c) { return c.kind == NodeKind::Rule && rule_of(c.rule) == rule; });
    }
    std::size_t rule_count() const {
        return static_cast<std::size_t>(
            std::count_if(items.begin(), items.end(), [](const Classified& c) { return c.kind == NodeKind::Rule; }));
    }
    // The only rule-context child, or null when there are none or several.
    const ParserRuleContext* only_rule() const {
        const ParserRuleContext* found = nullptr;
        for (const Classified& c : items) {
            if (c.kind != NodeKind::Rule) continue;
            if (found != nullptr) return nullptr;
            found = c.rule;
        }
        return found;
    }
};

namespace {

// Public, not public or unspecified by PUBLIC, PRIVATE and PROTECTED
// children, tested in that order.
Tri visibility_tokens(const ParserRuleContext* ctx) {
    if (has_token_child(ctx, P::PUBLIC)) return Tri::Yes;
    if (has_token_child(ctx, P::PRIVATE) || has_token_child(ctx, P::PROTECTED)) return Tri::No;
    return Tri::Unspecified;
}

Lane lane_of(const SpaceKind& kind) {
    switch (kind.tag()) {
        case Tag::Class:
        case Tag::Impl:
        case Tag::Enum: return Lane::Class;
        case Tag::Interface:
        case Tag::Trait: return Lane::Interface;
        default: return Lane::None;
    }
}

Tri default_visibility(const SpaceKind& kind) { return lane_of(kind) == Lane::Interface ? Tri::Yes : Tri::No; }

zarnu_metrics::Container container_of(Lane lane) {
    return lane == Lane::Interface ? zarnu_metrics::Container::Interface : zarnu_metrics::Container::Class;
}

void add_attributes(State& state, Lane lane, std::uint32_t n, bool is_public) {
    std::uint32_t& all = lane == Lane::Interface ? state.interface_attributes : state.class_attributes;
    std::uint32_t& pub = lane == Lane::Interface ? state.interface_public_attributes : state.class_public_attributes;
    sat_inc(all, n);
    if (is_public) sat_inc(pub, n);
}

bool is_type_rule(std::size_t rule) {
    return rule == P::RuleClassDeclaration || rule == P::RuleEnumDeclaration || rule == P::RuleInterfaceDeclaration ||
           rule == P::RuleAnnotationTypeDeclaration || rule == P::RuleRecordDeclaration;
}

// The rules whose children start afresh: no enclosing record, wrapper or
// anonymous body reaches below them.
bool is_declaration_rule(std::size_t rule) {
    switch (rule) {
        case P::RuleClassDeclaration:
        case P::RuleEnumDeclaration:
        case P::RuleInterfaceDeclaration:
        case P::RuleMethodDeclaration:
        case P::RuleConstructorDeclaration:
        case P::RuleCompactConstructorDeclaration:
        case P::RuleInterfaceCommonBodyDeclaration:
        case P::RuleAnnotationTypeDeclaration:
        case P::RuleAnnotationMethodRest:
        case P::RuleRecordDeclaration:
        case P::RuleLambdaExpression: return true;
        default: return false;
    }
}

bool is_member_wrapper(std::size_t rule) {
    return rule == P::RuleClassBodyDeclaration || rule == P::RuleInterfaceBodyDeclaration ||
           rule == P::RuleAnnotationTypeElementDeclaration;
}

// Whether a constructor has no body of its own: error recovery read a call
// such as `x(1);` as one, which declares nothing, also where it put in the
// body's `{` (a token with no place in the input) before the call's `;`.
bool is_bodiless_constructor(const ParserRuleContext* ctx) {
    if (rule_of(ctx) != P::RuleConstructorDeclaration) return false;
    const ParserRuleContext* body = first_rule_child(ctx, P::RuleBlock);
    if (body == nullptr || body->children.empty()) return true;
    const Classified open = classify(body->children.front());
    if (open.kind != NodeKind::Terminal || open.token == nullptr || open.token->getType() != P::LBRACE) return true;
    if (open.token->getTokenIndex() != INVALID_INDEX || body->children.size() < 2) return false;
    const Classified next = classify(body->children[1]);
    const antlr4::Token* after = next.kind == NodeKind::Rule ? next.rule->getStart() : next.token;
    return after != nullptr && after->getType() == P::SEMI;
}

// The method a member wrapper holds, or null.
ParserRuleContext* wrapper_inner_method(const ParserRuleContext* ctx) {
    switch (rule_of(ctx)) {
        case P::RuleClassBodyDeclaration: {
            const ParserRuleContext* member = first_rule_child(ctx, P::RuleMemberDeclaration);
            if (member == nullptr) return nullptr;
            for (ParseTree* child : member->children) {
                auto* c = as_rule(child);
                switch (rule_of(c)) {
                    case P::RuleMethodDeclaration: return c;
                    case P::RuleConstructorDeclaration: return is_bodiless_constructor(c) ? nullptr : c;
                    case P::RuleGenericMethodDeclaration: return first_rule_child(c, P::RuleMethodDeclaration);
                    case P::RuleGenericConstructorDeclaration: {
                        ParserRuleContext* constructor = first_rule_child(c, P::RuleConstructorDeclaration);
                        return is_bodiless_constructor(constructor) ? nullptr : constructor;
                    }
                    default: break;
                }
            }
            return nullptr;
        }
        case P::RuleInterfaceBodyDeclaration: {
            const ParserRuleContext* member = first_rule_child(ctx, P::RuleInterfaceMemberDeclaration);
            if (member == nullptr) return nullptr;
            const ParserRuleContext* method = first_rule_child(member, P::RuleInterfaceMethodDeclaration);
            if (method == nullptr) method = first_rule_child(member, P::RuleGenericInterfaceMethodDeclaration);
            return first_rule_child(method, P::RuleInterfaceCommonBodyDeclaration);
        }
        case P::RuleAnnotationTypeElementDeclaration: {
            const ParserRuleContext* rest = first_rule_child(ctx, P::RuleAnnotationTypeElementRest);
            const ParserRuleContext* method = first_rule_child(rest, P::RuleAnnotationMethodOrConstantRest);
            return first_rule_child(method, P::RuleAnnotationMethodRest);
        }
        default: return nullptr;
    }
}

// The type declaration a wrapper holds, or null.
ParserRuleContext* wrapper_inner_type(const ParserRuleContext* ctx) {
    const ParserRuleContext* holder = nullptr;
    switch (rule_of(ctx)) {
        case P::RuleTypeDeclaration:
        case P::RuleLocalTypeDeclaration: holder = ctx; break;
        case P::RuleClassBodyDeclaration: holder = first_rule_child(ctx, P::RuleMemberDeclaration); break;
        case P::RuleInterfaceBodyDeclaration: holder = first_rule_child(ctx, P::RuleInterfaceMemberDeclaration); break;
        case P::RuleAnnotationTypeElementDeclaration:
            holder = first_rule_child(ctx, P::RuleAnnotationTypeElementRest);
            break;
        default: return nullptr;
    }
    if (holder == nullptr) return nullptr;
    for (ParseTree* child : holder->children) {
        auto* c = as_rule(child);
        if (c != nullptr && is_type_rule(c->getRuleIndex())) return c;
    }
    return nullptr;
}

// The name of the first identifier child that has one, or none: the text
// of its tokens, leaving out what error recovery skipped or conjured there,
// so that a name is never a stretch of other source such as `,1)`.
std::optional<std::string> declared_name(const ParserRuleContext* ctx) {
    for (ParseTree* child : ctx->children) {
        auto* c = as_rule(child);
        const std::size_t rule = rule_of(c);
        if (rule != P::RuleIdentifier && rule != P::RuleTypeIdentifier) continue;
        std::string text;
        std::vector<const ParseTree*> stack{c};
        while (!stack.empty()) {
            const ParseTree* node = stack.back();
            stack.pop_back();
            const Classified item = classify(const_cast<ParseTree*>(node));
            if (item.kind == NodeKind::Terminal) {
                if (item.token != nullptr) text += item.token->getText();
            } else if (item.kind == NodeKind::Rule) {
                for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
            }
        }
        if (!text.empty()) return text;
    }
    return std::nullopt;
}

std::uint32_t record_component_count(const ParserRuleContext* record) {
    const ParserRuleContext* header = first_rule_child(record, P::RuleRecordHeader);
    const ParserRuleContext* list = first_rule_child(header, P::RuleRecordComponentList);
    return count_rule_children(list, P::RuleRecordComponent);
}

// The number of declarators of a field or constant, at least 1.
std::uint32_t declarator_count(const ParserRuleContext* ctx) {
    const ParserRuleContext* list = first_rule_child(ctx, P::RuleVariableDeclarators);
    return std::max<std::uint32_t>(1, count_rule_children(list, P::RuleVariableDeclarator));
}

// The context carrying a && or || operator, looking through parentheses.
const ParserRuleContext* unwrap_to_logical(const ParserRuleContext* ctx, std::uint32_t depth) {
    if (depth > 64 || ctx == nullptr) return nullptr;
    const std::size_t rule = ctx->getRuleIndex();
    if (rule == P::RuleExpression) {
        if (has_token_child(ctx, P::AND) || has_token_child(ctx, P::OR)) return ctx;
        for (ParseTree* child : ctx->children) {
            if (classify(child).kind == NodeKind::Terminal) return nullptr;
        }
    } else if (rule != P::RulePrimary) {
        return nullptr;
    }
    for (ParseTree* child : ctx->children) {
        auto* c = as_rule(child);
        if (c == nullptr) continue;
        if (const ParserRuleContext* found = unwrap_to_logical(c, depth + 1)) return found;
    }
    return nullptr;
}

// Bounded by the depth limit of 64, so the recursion stays shallow.
void flatten_logical_operators_inner(const ParserRuleContext* ctx, std::vector<BoolOp>& out, std::uint32_t depth) {
    if (depth > 64) return;
    const ParserRuleContext* e = unwrap_to_logical(ctx, depth);
    if (e == nullptr) return;
    BoolOp op;
    if (has_token_child(e, P::AND)) {
        op = BoolOp::And;
    } else if (has_token_child(e, P::OR)) {
        op = BoolOp::Or;
    } else {
        return;
    }
    std::array<const ParserRuleContext*, 2> operands{};
    std::size_t found = 0;
    for (ParseTree* child : e->children) {
        auto* c = as_rule(child);
        if (c != nullptr && found < operands.size()) operands[found++] = c;
    }
    if (operands[0] != nullptr) flatten_logical_operators_inner(operands[0], out, depth + 1);
    out.push_back(op);
    if (operands[1] != nullptr) flatten_logical_operators_inner(operands[1], out, depth + 1);
}

std::uint32_t line0(std::uint32_t line) { return line > 0 ? line - 1 : 0; }

}  // namespace

Tri visibility_from_modifiers(const ParserRuleContext& ctx) {
    for (ParseTree* child : ctx.children) {
        auto* modifier = as_rule(child);
        if (rule_of(modifier) != P::RuleModifier) continue;
        if (const Tri own = visibility_tokens(modifier); own != Tri::Unspecified) return own;
        for (ParseTree* inner : modifier->children) {
            auto* c = as_rule(inner);
            if (rule_of(c) != P::RuleClassOrInterfaceModifier) continue;
            if (const Tri found = visibility_tokens(c); found != Tri::Unspecified) return found;
        }
    }
    for (ParseTree* child : ctx.children) {
        auto* c = as_rule(child);
        if (rule_of(c) != P::RuleClassOrInterfaceModifier) continue;
        if (const Tri found = visibility_tokens(c); found != Tri::Unspecified) return found;
    }
    return Tri::Unspecified;
}

ParserRuleContext* find_descendant(ParserRuleContext* ctx) {
    // Each node looks at its own children before the subtrees below them, in
    // order: a depth-first search that tests a node's children when it is
    // taken off the stack.
    std::vector<ParserRuleContext*> stack;
    if (ctx != nullptr) stack.push_back(ctx);
    while (!stack.empty()) {
        ParserRuleContext* node = stack.back();
        stack.pop_back();
        if (ParserRuleContext* found = first_rule_child(node, P::RuleFormalParameters)) return found;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (auto* c = as_rule(*it)) stack.push_back(c);
        }
    }
    return nullptr;
}

bool ctx_is_label_wrapper(const ParserRuleContext& ctx) {
    std::array<std::size_t, 3> rules{};
    std::size_t n = 0;
    for (ParseTree* child : ctx.children) {
        auto* c = as_rule(child);
        if (c == nullptr) continue;
        if (n == rules.size()) return false;
        rules[n++] = c->getRuleIndex();
    }
    return n == 2 && rules[0] == P::RuleIdentifier && rules[1] == P::RuleStatement;
}

std::vector<BoolOp> flatten_logical_operators(ParserRuleContext* ctx) {
    std::vector<BoolOp> out;
    flatten_logical_operators_inner(ctx, out, 0);
    return out;
}

// One entry of the walk's stack: a node to visit, or (node null) the work
// that follows the children of a rule context.
struct Walker::Frame {
    Classified node;
    VisitContext ctx;
    zarnu_metrics::Nesting saved;
    bool post = false;
    bool opened = false;
    bool zero_nesting = false;
};

Walker::Walker(std::string_view text, const zarnu_core::LineIndex& line_index)
    : text_(text),
      line_index_(line_index),
      spaces_({}, 0, line_index.line_count() - 1, zarnu_metrics::SpaceStack::Routing::ByRange),
      children_(std::make_unique<ChildList>()) {
    anonymous_flags_.push_back(false);
}

Walker::~Walker() = default;

zarnu_core::SourceSpan Walker::span_of(Token* start, Token* stop) const {
    return zarnu_antlr::span::ctx_span(start, stop, line_index_.line_starts(), text_.size());
}

void Walker::visit(ParseTree* node, const VisitContext& ctx) {
    std::vector<Frame> stack;
    stack.reserve(256);
    stack.push_back(Frame{classify(node), ctx, {}, false, false, false});
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        if (frame.post) {
            if (frame.opened) close_space();
            spaces_.restore(frame.saved);
            continue;
        }
        switch (frame.node.kind) {
            case NodeKind::Rule: enter(frame.node.rule, frame.ctx, frame.zero_nesting, stack); break;
            case NodeKind::Terminal:
                if (frame.node.token != nullptr) visit_terminal(frame.node.token, frame.ctx);
                break;
            case NodeKind::Error: break;
        }
    }
}

void Walker::visit_terminal(Token* token, const VisitContext& ctx) {
    const std::size_t raw_type = token->getType();
    const bool end_of_input = static_cast<std::ptrdiff_t>(raw_type) < 0;
    const zarnu_antlr::TokenOffsets at = zarnu_antlr::token_offsets(*token);
    std::string_view text;
    std::string owned;
    if (at.end <= text_.size()) {
        text = text_.substr(at.start, at.end - at.start);
    } else {
        owned = token->getText();
        text = owned;
    }
    State& state = spaces_.top();
    bool operand = ctx.all_operands;
    if (end_of_input) {
        if (operand) state.halstead.observe_operand({"Operand", text});
        return;
    }
    if (!operand) {
        switch (raw_type) {
            case P::SUPER:
            case P::THIS:
            case P::DECIMAL_LITERAL:
            case P::HEX_LITERAL:
            case P::OCT_LITERAL:
            case P::BINARY_LITERAL:
            case P::FLOAT_LITERAL:
            case P::HEX_FLOAT_LITERAL:
            case P::BOOL_LITERAL:
            case P::CHAR_LITERAL:
            case P::STRING_LITERAL:
            case P::TEXT_BLOCK:
            case P::NULL_LITERAL:
            case P::IDENTIFIER: operand = true; break;
            case P::WS:
            case P::COMMENT:
            case P::LINE_COMMENT: break;
            default:
                if (raw_type < zarnu_antlr::kKeyedTokenTypes) {
                    operators_.observe(state.halstead, static_cast<std::uint32_t>(raw_type),
                                       zarnu_antlr::token_type_key(raw_type));
                } else {
                    state.halstead.observe_operator({zarnu_antlr::make_token_type_key(raw_type)});
                }
                break;
        }
    }
    if (operand) state.halstead.observe_operand({"Operand", text});
    const std::uint32_t first = line0(zarnu_core::sat_u32(token->getLine()));
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::uint32_t last = zarnu_core::sat_add(first, zarnu_core::sat_u32(breaks));
    for (std::uint32_t line = first;; ++line) {
        state.loc.observe_code_line(line);
        if (line == last) break;
    }
}

void Walker::enter(ParserRuleContext* node, const VisitContext& ctx, bool zero_nesting, std::vector<Frame>& stack) {
    const std::size_t rule = node->getRuleIndex();
    ChildList& children = *children_;
    children.fill(node);
    // 1. Nesting to restore when the node's visit ends.
    const zarnu_metrics::Nesting saved = spaces_.nesting();
    if (zero_nesting) spaces_.restore({});
    // 2. Member counting.
    count_member(node, rule, ctx);
    // 3. The enclosing kind, before the node's own space opens.
    const SpaceKind enclosing = spaces_.top_kind();
    // 4. The node's space.
    const bool opened = maybe_open_space(node, rule, ctx);
    // 5-7. Events.
    control_flow(rule, ctx, children);
    if (!ctx.in_annotation) expression_events(node, rule, ctx, children);
    logical_lines(node, rule, ctx, children);

    // 8. The children's context.
    VisitContext base = ctx;
    base.else_branch = false;
    base.in_for_init = rule == P::RuleForInit;
    base.all_operands = rule == P::RuleIdentifier || rule == P::RuleTypeIdentifier;
    base.in_annotation = ctx.in_annotation || rule == P::RuleAnnotation || rule == P::RuleDefaultValue;
    if (rule == P::RuleRecordDeclaration) {
        base.record_components = record_component_count(node);
    } else if (is_type_rule(rule)) {
        base.record_components.reset();
    }
    if (is_member_wrapper(rule)) {
        const zarnu_core::SourceSpan span = span_of(node->getStart(), node->getStop());
        base.widen_start = WidenStart{span.start_byte, span.start_line};
    } else if (is_declaration_rule(rule)) {
        base.widen_start.reset();
    }
    if (is_declaration_rule(rule)) {
        base.in_anonymous_body = false;
        base.opened_by_wrapper = false;
    } else if (rule == P::RuleTypeDeclaration || rule == P::RuleLocalTypeDeclaration) {
        if (wrapper_inner_type(node) != nullptr) base.opened_by_wrapper = true;
    } else if (is_member_wrapper(rule)) {
        if (wrapper_inner_method(node) != nullptr || wrapper_inner_type(node) != nullptr) base.opened_by_wrapper = true;
    }
    // The boolean sequence.
    base.bool_context.reset();
    if (rule == P::RuleExpression) {
        if (children.has(P::AND)) {
            base.bool_context = BoolOp::And;
        } else if (children.has(P::OR)) {
            base.bool_context = BoolOp::Or;
        } else if (!children.has_terminal()) {
            base.bool_context = ctx.bool_context;
        }
    } else if (rule == P::RulePrimary) {
        base.bool_context = ctx.bool_context;
    }
    // Members.
    if (ctx.in_anonymous_body) {
        base.in_member_list = false;
        base.member_lane = Lane::None;
        if (is_member_wrapper(rule)) base.member_public = visibility_from_modifiers(*node);
    } else {
        switch (rule) {
            case P::RuleEnumBodyDeclarations:
            case P::RuleClassBodyDeclaration:
            case P::RuleInterfaceBodyDeclaration:
            case P::RuleAnnotationTypeElementDeclaration:
            case P::RuleRecordBody: {
                const Tri own = visibility_from_modifiers(*node);
                base.in_member_list = true;
                base.member_public = own != Tri::Unspecified ? own : default_visibility(enclosing);
                base.member_lane = lane_of(enclosing);
                break;
            }
            case P::RuleMemberDeclaration:
            case P::RuleGenericMethodDeclaration:
            case P::RuleGenericConstructorDeclaration:
            case P::RuleInterfaceMemberDeclaration:
            case P::RuleInterfaceMethodDeclaration:
            case P::RuleGenericInterfaceMethodDeclaration:
            case P::RuleAnnotationTypeElementRest:
            case P::RuleAnnotationMethodOrConstantRest: break;
            case P::RuleTypeDeclaration:
            case P::RuleLocalTypeDeclaration:
                base.in_member_list = false;
                base.member_public = visibility_from_modifiers(*node) == Tri::Yes ? Tri::Yes : Tri::No;
                base.member_lane = Lane::None;
                break;
            default:
                base.in_member_list = false;
                base.member_public = Tri::Unspecified;
                base.member_lane = Lane::None;
                break;
        }
    }
    if (rule == P::RuleRecordDeclaration) {
        base.record_public =
            ctx.member_public == Tri::Yes || visibility_from_modifiers(*node) == Tri::Yes ? Tri::Yes : Tri::No;
    } else if (rule == P::RuleClassDeclaration || rule == P::RuleEnumDeclaration ||
               rule == P::RuleInterfaceDeclaration || rule == P::RuleAnnotationTypeDeclaration) {
        base.record_public = Tri::Unspecified;
    }

    // Which children are special: the else branch of an if, the body of an
    // anonymous class or enum constant.
    std::size_t else_child = kNoRule;
    bool all_else = false;
    if (rule == P::RuleStatement) {
        if (children.has(P::IF)) {
            bool after_else = false;
            for (std::size_t i = 0; i < children.items.size(); ++i) {
                const Classified& c = children.items[i];
                if (c.kind == NodeKind::Terminal && c.token->getType() == P::ELSE) after_else = true;
                if (after_else && c.kind == NodeKind::Rule && rule_of(c.rule) == P::RuleStatement) {
                    else_child = i;
                    break;
                }
            }
        } else if (ctx.else_branch) {
            const ParserRuleContext* only = children.only_rule();
            const bool block_only = only != nullptr && rule_of(only) == P::RuleBlock;
            all_else = !block_only && !children.has_any(P::FOR, P::WHILE, P::DO, P::SWITCH, P::TRY, P::SYNCHRONIZED,
                                                        P::RETURN, P::THROW, P::BREAK, P::CONTINUE, P::YIELD,
                                                        P::ASSERT);
        }
    }
    base.else_branch = all_else;
    std::size_t anonymous_child = kNoRule;
    if (rule == P::RuleClassCreatorRest || rule == P::RuleEnumConstant) {
        for (std::size_t i = 0; i < children.items.size(); ++i) {
            const Classified& c = children.items[i];
            if (c.kind == NodeKind::Rule && rule_of(c.rule) == P::RuleClassBody) {
                anonymous_child = i;
                break;
            }
        }
    }

    // 9-11. Children in source order, then the closing work.
    stack.push_back(Frame{{}, {}, saved, true, opened, false});
    for (std::size_t i = children.items.size(); i-- > 0;) {
        Frame child{children.items[i], base, {}, false, false, false};
        if (i == else_child) child.ctx.else_branch = true;
        if (i == anonymous_child) {
            child.ctx.in_anonymous_body = true;
            child.zero_nesting = true;
        }
        stack.push_back(std::move(child));
    }
}

void Walker::count_member(ParserRuleContext* node, std::size_t rule, const VisitContext& ctx) {
    if (!ctx.in_member_list || ctx.opened_by_wrapper || ctx.member_lane == Lane::None) return;
    State& state = spaces_.top();
    const zarnu_metrics::Container lane = container_of(ctx.member_lane);
    switch (rule) {
        case P::RuleMethodDeclaration:
        case P::RuleConstructorDeclaration:
        case P::RuleInterfaceCommonBodyDeclaration: state.observe_method(lane, ctx.member_public != Tri::No); break;
        case P::RuleAnnotationMethodRest: state.observe_method(lane, true); break;
        case P::RuleCompactConstructorDeclaration: {
            Tri visible = visibility_from_modifiers(*node);
            if (visible == Tri::Unspecified) visible = ctx.record_public;
            if (visible == Tri::Unspecified) visible = ctx.member_public != Tri::No ? Tri::Yes : Tri::No;
            state.observe_method(lane, visible == Tri::Yes);
            break;
        }
        case P::RuleFieldDeclaration:
            add_attributes(state, ctx.member_lane, declarator_count(node), ctx.member_public != Tri::No);
            break;
        case P::RuleConstDeclaration:
            add_attributes(state, ctx.member_lane,
                           std::max<std::uint32_t>(1, count_rule_children(node, P::RuleConstantDeclarator)), true);
            break;
        case P::RuleAnnotationConstantRest: add_attributes(state, ctx.member_lane, declarator_count(node), true); break;
        default: break;
    }
}

bool Walker::maybe_open_space(ParserRuleContext* node, std::size_t rule, const VisitContext& ctx) {
    switch (rule) {
        case P::RuleClassDeclaration:
        case P::RuleEnumDeclaration:
        case P::RuleInterfaceDeclaration:
        case P::RuleAnnotationTypeDeclaration:
        case P::RuleRecordDeclaration:
            if (ctx.opened_by_wrapper) return false;
            open_type_space(node->getStart(), node->getStop(), node);
            return true;
        case P::RuleMethodDeclaration:
        case P::RuleConstructorDeclaration:
        case P::RuleInterfaceCommonBodyDeclaration:
        case P::RuleAnnotationMethodRest:
            if (ctx.opened_by_wrapper || is_bodiless_constructor(node)) return false;
            open_method_space(node, node, ctx);
            return true;
        case P::RuleCompactConstructorDeclaration: open_method_space(node, node, ctx); return true;
        case P::RuleClassBodyDeclaration:
        case P::RuleInterfaceBodyDeclaration:
        case P::RuleAnnotationTypeElementDeclaration:
            if (ParserRuleContext* method = wrapper_inner_method(node)) {
                open_method_space(node, method, ctx);
                return true;
            }
            [[fallthrough]];
        case P::RuleTypeDeclaration:
        case P::RuleLocalTypeDeclaration:
            if (ParserRuleContext* type = wrapper_inner_type(node)) {
                open_type_space(node->getStart(), node->getStop(), type);
                return true;
            }
            return false;
        case P::RuleLambdaExpression: open_closure_space(node, ctx); return true;
        default: return false;
    }
}

void Walker::open_type_space(Token* start, Token* stop, ParserRuleContext* decl) {
    const std::size_t rule = decl->getRuleIndex();
    const bool interface = rule == P::RuleInterfaceDeclaration || rule == P::RuleAnnotationTypeDeclaration;
    const SpaceKind kind = interface ? SpaceKind::interface()
                           : rule == P::RuleEnumDeclaration ? SpaceKind::enum_()
                                                            : SpaceKind::class_();
    // Enums hold members like classes do.
    State state = State::for_opened_space(interface ? SpaceKind::interface() : SpaceKind::class_());
    const zarnu_core::SourceSpan span = span_of(start, stop);
    state.set_line_span(line0(span.start_line), line0(span.end_line), false);
    if (rule == P::RuleRecordDeclaration) {
        const std::uint32_t components = record_component_count(decl);
        state.class_public_attributes = components;
        state.class_attributes = components;
    }
    push_space_widened(kind, declared_name(decl), start, stop, std::move(state), false, std::nullopt);
    spaces_.restore({});
}

void Walker::open_method_space(ParserRuleContext* wrapper, ParserRuleContext* method, const VisitContext& ctx) {
    std::optional<WidenStart> widen;
    if (wrapper != method) {
        // A method that its wrapper opens is a member of the enclosing type.
        if (!ctx.in_anonymous_body) {
            const SpaceKind& enclosing = spaces_.top_kind();
            const Lane lane = lane_of(enclosing);
            if (lane != Lane::None) {
                const Tri visible = visibility_from_modifiers(*wrapper);
                const bool is_public =
                    visible == Tri::Yes || (visible == Tri::Unspecified && lane == Lane::Interface);
                spaces_.top().observe_method(container_of(lane), is_public);
            }
        }
    } else {
        widen = ctx.widen_start;
    }
    const zarnu_core::SourceSpan span = span_of(wrapper->getStart(), wrapper->getStop());
    const std::uint32_t start_line =
        widen ? std::min(span.start_line, widen->start_line) : span.start_line;
    State state = State::for_opened_space(SpaceKind::function());
    state.set_line_span(line0(start_line), line0(span.end_line), false);
    // Lines of annotations and modifiers already visited in the enclosing space.
    if (widen && widen->start_line < span.start_line) {
        const zarnu_metrics::LineSet& outer = spaces_.top().loc.code_lines;
        for (std::uint32_t line = line0(widen->start_line); line < line0(span.start_line); ++line) {
            if (outer.contains(line)) state.loc.observe_code_line(line);
        }
    }
    std::uint32_t arguments = 0;
    if (method->getRuleIndex() == P::RuleCompactConstructorDeclaration) {
        arguments = ctx.record_components.value_or(0);
    } else if (const ParserRuleContext* params = find_descendant(method)) {
        arguments = count_rule_children(params, P::RuleFormalParameter) +
                    count_rule_children(first_rule_child(params, P::RuleFormalParameterList), P::RuleFormalParameter);
    }
    state.set_function_arguments(arguments);
    push_space_widened(SpaceKind::function(), declared_name(method), wrapper->getStart(), wrapper->getStop(),
                       std::move(state), ctx.in_anonymous_body, widen);
    reset_nesting_for_function(ctx.in_anonymous_body);
}

void Walker::open_closure_space(ParserRuleContext* node, const VisitContext& ctx) {
    const zarnu_core::SourceSpan span = span_of(node->getStart(), node->getStop());
    State state = State::for_opened_space(SpaceKind::closure());
    state.set_line_span(line0(span.start_line), line0(span.end_line), false);
    std::uint32_t arguments = 0;
    if (const ParserRuleContext* params = first_rule_child(node, P::RuleLambdaParameters)) {
        if (const ParserRuleContext* list = first_rule_child(params, P::RuleFormalParameterList)) {
            arguments = count_rule_children(list, P::RuleFormalParameter);
        } else if (const ParserRuleContext* lvti = first_rule_child(params, P::RuleLambdaLVTIList)) {
            arguments = count_rule_children(lvti, P::RuleLambdaLVTIParameter);
        } else {
            arguments = count_rule_children(params, P::RuleIdentifier);
        }
    }
    state.set_closure_arguments(arguments);
    push_space_widened(SpaceKind::closure(), std::nullopt, node->getStart(), node->getStop(), std::move(state),
                       ctx.in_anonymous_body, std::nullopt);
    reset_nesting_for_function(ctx.in_anonymous_body);
}

void Walker::push_space_widened(SpaceKind kind, std::optional<std::string> name, Token* start, Token* stop,
                                State state, bool anonymous, std::optional<WidenStart> widen) {
    zarnu_core::SourceSpan span = span_of(start, stop);
    if (widen && widen->start_byte < span.start_byte) {
        span.start_byte = widen->start_byte;
        span.start_line = widen->start_line;
    }
    spaces_.open(std::move(kind), std::move(name), span, std::move(state));
    anonymous_flags_.push_back(anonymous);
}

void Walker::reset_nesting_for_function(bool in_anonymous_body) {
    zarnu_metrics::Nesting nesting = spaces_.nesting();
    nesting.structural = 0;
    if (!in_anonymous_body) {
        // The kinds below the new space, innermost first.
        for (std::size_t i = spaces_.depth() - 1; i-- > 0;) {
            const Tag tag = spaces_.kind(i).tag();
            if (tag == Tag::Unit || tag == Tag::Custom) continue;
            if (tag == Tag::Function || tag == Tag::Closure) sat_inc(nesting.function_depth);
            break;
        }
    }
    spaces_.restore(nesting);
}

void Walker::close_space() {
    const bool anonymous = !anonymous_flags_.empty() && anonymous_flags_.back();
    if (!anonymous_flags_.empty()) anonymous_flags_.pop_back();
    spaces_.close(anonymous ? zarnu_metrics::WmcRule::None : zarnu_metrics::WmcRule::ClassesAndEnums);
}

void Walker::control_flow(std::size_t rule, const VisitContext& ctx, const ChildList& children) {
    switch (rule) {
        case P::RuleStatement: {
            State& state = spaces_.top();
            const bool has_if = children.has(P::IF);
            if (has_if) {
                state.observe_decision();
                state.observe_condition();
                if (!ctx.else_branch) spaces_.add_nesting_increment();
                if (children.has(P::ELSE)) spaces_.top().add_cognitive(1);
            } else if (children.has(P::FOR) || children.has(P::WHILE) ||
                       children.has(P::DO)) {
                state.observe_decision();
                state.observe_condition();
                spaces_.add_nesting_increment();
            } else if (children.has(P::SWITCH)) {
                spaces_.add_nesting_increment();
            } else if (children.has(P::RETURN) || children.has(P::THROW)) {
                // An exit, counted below.
            } else if ((children.has(P::BREAK) || children.has(P::CONTINUE)) &&
                       children.has_rule(P::RuleIdentifier)) {
                state.add_cognitive(1);
            }
            const bool exit = children.has(P::RETURN) || children.has(P::THROW);
            if (exit && !has_if && !children.has(P::FOR) && !children.has(P::WHILE) &&
                !children.has(P::DO) && !children.has(P::SWITCH)) {
                spaces_.top().observe_exit();
            }
            break;
        }
        case P::RuleSwitchLabel:
        case P::RuleSwitchLabeledRule:
            if (children.has(P::CASE)) {
                spaces_.top().observe_decision();
                spaces_.top().observe_condition();
            }
            break;
        case P::RuleSwitchExpression: spaces_.add_nesting_increment(); break;
        case P::RuleGuard: spaces_.top().observe_condition(); break;
        case P::RuleEnumConstant:
            if (!ctx.in_anonymous_body && spaces_.top_kind() == Tag::Enum) {
                add_attributes(spaces_.top(), Lane::Class, 1, true);
            }
            break;
        default: break;
    }
}

void Walker::expression_events(ParserRuleContext* node, std::size_t rule, const VisitContext& ctx,
                               const ChildList& children) {
    State& state = spaces_.top();
    switch (rule) {
        case P::RuleExpression: {
            if (children.has_any(P::AND, P::OR)) {
                state.observe_decision();
                state.observe_condition();
                if (!ctx.bool_context) {
                    const std::vector<BoolOp> ops = flatten_logical_operators(node);
                    std::uint32_t runs = 0;
                    for (std::size_t i = 0; i < ops.size(); ++i) {
                        if (i == 0 || ops[i] != ops[i - 1]) ++runs;
                    }
                    if (runs > 0) state.add_cognitive(runs);
                }
            }
            if (children.has(P::QUESTION) && children.has(P::COLON)) {
                state.observe_decision();
                state.observe_condition();
                spaces_.add_nesting_increment();
            }
            if (children.count_terminals(P::LT) == 1 || children.count_terminals(P::GT) == 1 ||
                children.has_any(P::EQUAL, P::NOTEQUAL, P::LE, P::GE, P::INSTANCEOF)) {
                state.observe_condition();
            }
            if (children.has_any(P::ASSIGN, P::ADD_ASSIGN, P::SUB_ASSIGN, P::MUL_ASSIGN, P::DIV_ASSIGN, P::AND_ASSIGN,
                                 P::OR_ASSIGN, P::XOR_ASSIGN, P::MOD_ASSIGN, P::LSHIFT_ASSIGN, P::RSHIFT_ASSIGN,
                                 P::URSHIFT_ASSIGN, P::INC, P::DEC)) {
                state.observe_assignment();
            }
            break;
        }
        case P::RuleCatchClause:
            state.observe_condition();
            spaces_.add_nesting_increment();
            break;
        case P::RuleConstantDeclarator:
        case P::RuleVariableDeclarator:
        case P::RuleLocalVariableDeclaration:
        case P::RuleResource:
            if (children.has(P::ASSIGN)) state.observe_assignment();
            break;
        case P::RuleMethodCall:
        case P::RuleCreator:
        case P::RuleInnerCreator: state.observe_branch(); break;
        case P::RulePrimary:
            if (children.has(P::THIS) && children.has_rule(P::RuleArguments)) {
                state.observe_branch();
            }
            break;
        case P::RuleSuperSuffix:
        case P::RuleExplicitGenericInvocationSuffix:
            if (children.has_rule(P::RuleArguments)) state.observe_branch();
            break;
        default: break;
    }
}

void Walker::logical_lines(ParserRuleContext* node, std::size_t rule, const VisitContext& ctx,
                           const ChildList& children) {
    bool counts = false;
    switch (rule) {
        case P::RulePackageDeclaration:
        case P::RuleImportDeclaration:
        case P::RuleClassDeclaration:
        case P::RuleEnumDeclaration:
        case P::RuleEnumConstant:
        case P::RuleInterfaceDeclaration:
        case P::RuleMethodDeclaration:
        case P::RuleConstructorDeclaration:
        case P::RuleCompactConstructorDeclaration:
        case P::RuleFieldDeclaration:
        case P::RuleConstDeclaration:
        case P::RuleInterfaceCommonBodyDeclaration:
        case P::RuleAnnotationTypeDeclaration:
        case P::RuleAnnotationMethodRest:
        case P::RuleAnnotationConstantRest:
        case P::RuleModuleDeclaration:
        case P::RuleModuleDirective:
        case P::RuleRecordDeclaration: counts = true; break;
        case P::RuleLocalVariableDeclaration: counts = !ctx.in_for_init; break;
        case P::RuleStatement: {
            const ParserRuleContext* only = children.only_rule();
            const bool block_only = only != nullptr && rule_of(only) == P::RuleBlock;
            const bool empty = children.items.size() == 1 && children.items[0].kind == NodeKind::Terminal &&
                               children.items[0].token->getType() == P::SEMI;
            counts = !block_only && !empty && !ctx_is_label_wrapper(*node);
            break;
        }
        case P::RuleLambdaExpression: {
            const ParserRuleContext* body = first_rule_child(node, P::RuleLambdaBody);
            counts = first_rule_child(body, P::RuleExpression) != nullptr &&
                     first_rule_child(body, P::RuleBlock) == nullptr;
            break;
        }
        default: break;
    }
    if (counts) spaces_.top().observe_logical_line();
}

zarnu_core::MetricSpace Walker::finish(const std::vector<zarnu_antlr::comments::Comment>& comments) && {
    zarnu_metrics::SpaceRangeTracker& ranges = spaces_.ranges();
    State& root = spaces_.root();
    for (const zarnu_antlr::comments::Comment& comment : comments) {
        ranges.observe_comment_in(ranges.innermost(comment.start_offset, comment.end_offset), comment.start_line,
                                  comment.end_line, root.loc);
    }
    return std::move(spaces_).finish();
}

}  // namespace zarnu_java::walker
