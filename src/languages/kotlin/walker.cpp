#include "languages/kotlin/walker.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "KotlinParser.h"
#include "ParserRuleContext.h"
#include "Token.h"
#include "core/saturate.hpp"
#include "languages/antlr/span.hpp"
#include "languages/antlr/token_offsets.hpp"
#include "languages/antlr/tree_nodes.hpp"

namespace zarnu_kotlin::walker {

using antlr4::ParserRuleContext;
using antlr4::Token;
using antlr4::tree::ParseTree;
using generated::kotlin_parser::KotlinParser;
using zarnu_core::sat_add;
using zarnu_core::sat_inc;
using zarnu_core::SpaceKind;
using zarnu_metrics::State;
using Tag = zarnu_core::SpaceKind::Tag;
using P = KotlinParser;

using zarnu_antlr::as_rule;
using zarnu_antlr::classify;
using zarnu_antlr::count_rule_children;
using zarnu_antlr::first_rule_child;
using zarnu_antlr::has_token_child;
using zarnu_antlr::NodeKind;
using Classified = zarnu_antlr::ClassifiedNode;

namespace {

// The rules of the expression after `by` in a supertype list copy the
// expression rules (they differ only in taking no trailing lambda); each
// counts as the rule it copies, indexed from P::RuleByExpression.
constexpr std::size_t kByRuleCopies[] = {
    P::RuleExpression,
    P::RuleDisjunction,
    P::RuleConjunction,
    P::RuleEquality,
    P::RuleComparison,
    P::RuleGenericCallLikeComparison,
    P::RuleInfixOperation,
    P::RuleElvisExpression,
    P::RuleInfixFunctionCall,
    P::RuleRangeExpression,
    P::RuleAdditiveExpression,
    P::RuleMultiplicativeExpression,
    P::RuleAsExpression,
    P::RulePrefixUnaryExpression,
    P::RulePostfixUnaryExpression,
    P::RulePostfixUnarySuffix,
    P::RuleCallSuffix,
};
static_assert(P::RuleByCallSuffix - P::RuleByExpression + 1 == std::size(kByRuleCopies));

std::size_t walked_rule(const ParserRuleContext* node) {
    const std::size_t rule = node->getRuleIndex();
    if (rule < P::RuleByExpression || rule > P::RuleByCallSuffix) return rule;
    return kByRuleCopies[rule - P::RuleByExpression];
}

// Whether a node of this rule hands else_branch on to every child.
bool is_else_chain_rule(std::size_t rule) {
    return rule == P::RuleStatement || rule == P::RuleControlStructureBody ||
           (rule >= P::RuleExpression && rule <= P::RuleElvisExpression) ||
           (rule >= P::RuleInfixFunctionCall && rule <= P::RulePrefixUnaryExpression) ||
           rule == P::RulePostfixUnaryExpression || rule == P::RulePrimaryExpression;
}

// Whether a statement's logical line is sought further down through a node
// of this rule.
bool is_line_chain_rule(std::size_t rule) {
    return (rule >= P::RuleExpression && rule <= P::RuleElvisExpression) ||
           (rule >= P::RuleInfixFunctionCall && rule <= P::RulePrefixUnaryExpression) ||
           rule == P::RulePostfixUnaryExpression || rule == P::RulePrimaryExpression ||
           rule == P::RuleParenthesizedExpression;
}

// A statement is one logical line unless it is a declaration, an assignment
// or a loop (each counts its own) or its expression is, down a chain of
// single-child expression rules, an if, when, try or jump (which count
// their own too).
bool statement_counts_line(const ParserRuleContext* statement) {
    const ParserRuleContext* node = first_rule_child(statement, P::RuleExpression);
    if (node == nullptr) return false;
    while (is_line_chain_rule(walked_rule(node))) {
        const ParserRuleContext* only = nullptr;
        bool several = false;
        for (ParseTree* child : node->children) {
            ParserRuleContext* c = as_rule(child);
            if (c == nullptr) continue;
            if (only != nullptr) {
                several = true;
                break;
            }
            only = c;
        }
        if (only == nullptr || several) break;
        node = only;
    }
    switch (walked_rule(node)) {
        case P::RuleIfExpression:
        case P::RuleWhenExpression:
        case P::RuleTryExpression:
        case P::RuleJumpExpression: return false;
        default: return true;
    }
}

// The text of the first simpleIdentifier or identifier child that has one,
// as written (backticks kept).
std::optional<std::string> declared_name(const ParserRuleContext* ctx) {
    for (ParseTree* child : ctx->children) {
        ParserRuleContext* c = as_rule(child);
        if (c == nullptr) continue;
        const std::size_t rule = c->getRuleIndex();
        if (rule != P::RuleSimpleIdentifier && rule != P::RuleIdentifier) continue;
        std::string text = c->getText();
        if (!text.empty()) return text;
    }
    return std::nullopt;
}

// The parameters a function, constructor, accessor or anonymous function
// declares, or a lambda (a destructuring parameter counts once).
std::uint32_t argument_count(const ParserRuleContext* node, bool lambda) {
    std::uint32_t n = 0;
    for (ParseTree* child : node->children) {
        const ParserRuleContext* c = as_rule(child);
        if (c == nullptr) continue;
        switch (c->getRuleIndex()) {
            case P::RuleLambdaParameters:
                if (lambda) sat_inc(n, count_rule_children(c, P::RuleLambdaParameter));
                break;
            case P::RuleFunctionValueParameters:
                if (!lambda) sat_inc(n, count_rule_children(c, P::RuleFunctionValueParameter));
                break;
            case P::RuleParametersWithOptionalType:
                if (!lambda) sat_inc(n, count_rule_children(c, P::RuleFunctionValueParameterWithOptionalType));
                break;
            case P::RuleFunctionValueParameterWithOptionalType:
                if (!lambda) sat_inc(n);
                break;
            default: break;
        }
    }
    return n;
}

// Which member counters of `owner` a member counts in, if any.
std::optional<zarnu_metrics::Container> member_side(const SpaceKind& owner) {
    switch (owner.tag()) {
        case Tag::Class:
        case Tag::Impl: return zarnu_metrics::Container::Class;
        case Tag::Interface:
        case Tag::Trait: return zarnu_metrics::Container::Interface;
        default: return std::nullopt;
    }
}

std::uint32_t line0(std::size_t line) { return line > 0 ? zarnu_core::sat_u32(line - 1) : 0; }

// How a token counts when nothing above it makes it an operand.
enum class TokenRole : std::uint8_t { Operator, Operand, CodeOnly, Shebang, Nothing };

TokenRole token_role(std::size_t type) {
    switch (type) {
        case P::ShebangLine: return TokenRole::Shebang;
        case P::NL: return TokenRole::Nothing;
        case P::QUOTE_OPEN:
        case P::TRIPLE_QUOTE_OPEN:
        case P::QUOTE_CLOSE:
        case P::TRIPLE_QUOTE_CLOSE: return TokenRole::CodeOnly;
        case P::THIS_AT:
        case P::SUPER_AT:
        case P::FIELD:
        case P::THIS:
        case P::SUPER:
        case P::RealLiteral:
        case P::FloatLiteral:
        case P::DoubleLiteral:
        case P::IntegerLiteral:
        case P::HexLiteral:
        case P::BinLiteral:
        case P::UnsignedLiteral:
        case P::LongLiteral:
        case P::BooleanLiteral:
        case P::NullLiteral:
        case P::CharacterLiteral:
        case P::Identifier:
        case P::LineStrRef:
        case P::LineStrText:
        case P::LineStrEscapedChar:
        case P::MultiLineStringQuote:
        case P::MultiLineStrRef:
        case P::MultiLineStrText: return TokenRole::Operand;
        default: return TokenRole::Operator;
    }
}

}  // namespace

std::uint8_t visibility_from_modifiers_of(const ParserRuleContext& ctx) {
    const ParserRuleContext* modifiers = first_rule_child(&ctx, P::RuleModifiers);
    if (modifiers == nullptr) return kNoVisibility;
    for (ParseTree* child : modifiers->children) {
        const ParserRuleContext* modifier = as_rule(child);
        if (modifier == nullptr || modifier->getRuleIndex() != P::RuleModifier) continue;
        for (ParseTree* inner : modifier->children) {
            const ParserRuleContext* visibility = as_rule(inner);
            if (visibility == nullptr || visibility->getRuleIndex() != P::RuleVisibilityModifier) continue;
            if (has_token_child(visibility, P::PUBLIC)) return kPublic;
            if (has_token_child(visibility, P::PRIVATE) || has_token_child(visibility, P::PROTECTED) ||
                has_token_child(visibility, P::INTERNAL)) {
                return kNotPublic;
            }
        }
    }
    return kNoVisibility;
}

Trivia leading_trivia(std::string_view text) {
    Trivia out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '\n') {
            sat_inc(out.line_feeds);
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const std::size_t end = text.find('\n', i + 2);
            i = end == std::string_view::npos ? n : end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            // Comments do not nest here; an unclosed one runs to the end.
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? n : end + 2;
            sat_inc(out.line_feeds, zarnu_core::sat_u32(static_cast<std::size_t>(
                                        std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                   text.begin() + static_cast<std::ptrdiff_t>(stop), '\n'))));
            i = stop;
        } else {
            break;
        }
    }
    out.offset = i;
    return out;
}

// One entry of the walk's stack: a node to visit, or (node null) the work
// that follows the children of a rule context.
// One open rule context: the children still to visit, from `next` on, the
// flags they get, and the work left after them. One frame per level of the
// tree, however many children a node has.
struct Walker::Frame {
    ParserRuleContext* node = nullptr;
    std::size_t next = 0;
    VisitFlags base;        // every child's flags but else_branch
    bool else_branch = false;
    std::size_t else_body;  // the child on the else branch of an if
    zarnu_metrics::Nesting saved;
    std::optional<zarnu_metrics::BoolSequence> saved_sequence;
    bool opened = false;
};

Walker::Walker(std::string_view text, const zarnu_core::LineIndex& line_index)
    : text_(text),
      line_index_(line_index),
      // The Unit's lines run from 0 to the last line start, its end line
      // excluded: its SLOC is the number of newlines of the text, on purpose.
      spaces_({}, 0, line_index.line_count() - 1, zarnu_metrics::SpaceStack::Routing::ByRange) {
    anonymous_flags_.push_back(false);
}

void Walker::visit(ParseTree* node, const VisitFlags& flags) {
    std::vector<Frame> stack;
    stack.reserve(256);
    visit_node(node, flags, stack);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.node->children.size()) {
            const std::size_t i = frame.next++;
            VisitFlags child = frame.base;
            child.else_branch = frame.else_branch || i == frame.else_body;
            // May grow the stack: `frame` is not used after.
            visit_node(frame.node->children[i], child, stack);
            continue;
        }
        if (frame.saved_sequence) spaces_.top().cognitive.bool_sequence = std::move(*frame.saved_sequence);
        if (frame.opened) close_space();
        spaces_.restore(frame.saved);
        stack.pop_back();
    }
}

void Walker::visit_node(ParseTree* node, const VisitFlags& flags, std::vector<Frame>& stack) {
    const Classified c = classify(node);
    switch (c.kind) {
        case NodeKind::Rule: enter(c.rule, flags, stack); break;
        case NodeKind::Terminal:
            if (c.token != nullptr) visit_terminal(c.token, flags);
            break;
        case NodeKind::Error: break;
    }
}

void Walker::visit_terminal(Token* token, const VisitFlags& flags) {
    const std::size_t type = token->getType();
    const bool negative = static_cast<std::ptrdiff_t>(type) < 0;
    State& state = spaces_.top();

    // Tokens with a metric meaning of their own.
    switch (type) {
        case P::CONJ:
        case P::DISJ:
            state.observe_decision();
            state.cognitive.observe_boolean(type == P::CONJ ? "&&" : "||");
            state.observe_condition();
            break;
        // Every comparison token is a condition, the angle brackets of type
        // arguments and type parameters too, on purpose.
        case P::LANGLE:
        case P::RANGLE:
        case P::LE:
        case P::GE:
        case P::EXCL_EQ:
        case P::EXCL_EQEQ:
        case P::EQEQ:
        case P::EQEQEQ: state.observe_condition(); break;
        // Every else, the one of a when's else entry included.
        case P::ELSE: state.add_cognitive(1); break;
        default: break;
    }

    const TokenRole role = flags.operand_tokens ? TokenRole::Operand
                           : negative           ? TokenRole::Nothing
                                                : token_role(type);
    if (role == TokenRole::Nothing) return;
    const std::uint32_t line = line0(token->getLine());
    if (role == TokenRole::Shebang) {
        state.loc.observe_comment(line, line);
        return;
    }
    if (role == TokenRole::Operand) {
        const zarnu_antlr::TokenOffsets at = zarnu_antlr::token_offsets(*token);
        if (at.end <= text_.size()) {
            state.halstead.observe_operand({"Operand", text_.substr(at.start, at.end - at.start)});
        } else {
            const std::string owned = token->getText();
            state.halstead.observe_operand({"Operand", std::string_view(owned)});
        }
        if (type == P::ShebangLine) {
            state.loc.observe_comment(line, line);
            return;
        }
        if (negative || type == P::NL) return;
    } else if (role == TokenRole::Operator) {
        if (type < zarnu_antlr::kKeyedTokenTypes) {
            operators_.observe(state.halstead, static_cast<std::uint32_t>(type), zarnu_antlr::token_type_key(type));
        } else {
            state.halstead.observe_operator({zarnu_antlr::make_token_type_key(type)});
        }
    }
    // One code line, the one the token starts on; for an at sign with blanks
    // or comments before it, the line of the at sign.
    std::uint32_t code_line = line;
    if (type == P::AT_PRE_WS || type == P::AT_BOTH_WS) {
        code_line = sat_add(code_line, leading_trivia(token->getText()).line_feeds);
    }
    state.loc.observe_code_line(code_line);
}

void Walker::enter(ParserRuleContext* node, const VisitFlags& flags, std::vector<Frame>& stack) {
    const std::size_t rule = walked_rule(node);
    const zarnu_metrics::Nesting saved = spaces_.nesting();
    if (flags.class_member &&
        (rule == P::RuleFunctionDeclaration || rule == P::RulePropertyDeclaration ||
         rule == P::RuleSecondaryConstructor)) {
        count_member(node, rule);
    }
    const bool opened = maybe_open_space(node, rule, flags);
    std::optional<zarnu_metrics::BoolSequence> saved_sequence = rule_events(node, rule, flags);

    // The children, in source order, then the closing work.
    const VisitFlags base = child_flags(node, rule, flags);
    const bool else_branch = flags.else_branch && is_else_chain_rule(rule);
    // In an if, only the body after the else is the else branch.
    std::size_t else_body = node->children.size();
    if (rule == P::RuleIfExpression) {
        bool after_else = false;
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            const Classified c = classify(node->children[i]);
            if (c.kind != NodeKind::Rule) {
                if (c.token != nullptr && c.token->getType() == P::ELSE) after_else = true;
            } else if (after_else && c.rule->getRuleIndex() == P::RuleControlStructureBody) {
                else_body = i;
                break;
            }
        }
    }
    stack.push_back(Frame{node, 0, base, else_branch, else_body, saved, std::move(saved_sequence), opened});
}

void Walker::count_member(ParserRuleContext* node, std::size_t rule) {
    const std::optional<zarnu_metrics::Container> side = member_side(spaces_.top_kind());
    if (!side) return;
    // No visibility modifier means public.
    const bool is_public = visibility_from_modifiers_of(*node) != kNotPublic;
    State& owner = spaces_.top();
    if (rule == P::RulePropertyDeclaration) {
        owner.observe_attribute(*side, is_public);
    } else {
        owner.observe_method(*side, is_public);
    }
}

void Walker::count_accessor(ParserRuleContext* node, const VisitFlags& flags) {
    if (flags.property_visibility == kNoVisibility) return;
    std::uint8_t visibility = visibility_from_modifiers_of(*node);
    if (visibility == kNoVisibility) visibility = flags.property_visibility;
    spaces_.top().observe_method(
        flags.interface_owner ? zarnu_metrics::Container::Interface : zarnu_metrics::Container::Class,
        visibility == kPublic);
}

State Walker::new_space_state(Token* start, Token* stop, zarnu_core::SourceSpan& span) const {
    span = zarnu_antlr::span::ctx_span(start, stop, line_index_.line_starts(), text_.size());
    // A space that begins with an annotation starts at its at sign, past the
    // blanks and comments its token begins with.
    if (start != nullptr && (start->getType() == P::AT_PRE_WS || start->getType() == P::AT_BOTH_WS)) {
        const std::size_t skip = leading_trivia(start->getText()).offset;
        if (skip > 0) {
            const std::uint32_t moved = std::min(span.end_byte, sat_add(span.start_byte, zarnu_core::sat_u32(skip)));
            span.start_byte = moved;
            span.start_line = std::min(span.end_line, line_index_.line_for_offset(moved));
        }
    }
    State state;
    state.set_line_span(line0(span.start_line), line0(span.end_line), false);
    return state;
}

void Walker::push_space(SpaceKind kind, std::optional<std::string> name, zarnu_core::SourceSpan span, State state,
                        bool anonymous) {
    spaces_.open(std::move(kind), std::move(name), span, std::move(state));
    anonymous_flags_.push_back(anonymous);
}

bool Walker::maybe_open_space(ParserRuleContext* node, std::size_t rule, const VisitFlags& flags) {
    zarnu_core::SourceSpan span;
    switch (rule) {
        case P::RuleClassDeclaration: {
            const bool interface = has_token_child(node, P::INTERFACE);
            const SpaceKind kind = interface ? SpaceKind::interface() : SpaceKind::class_();
            State state = new_space_state(node->getStart(), node->getStop(), span);
            const State marks = State::for_opened_space(kind);
            state.npa_applicable = marks.npa_applicable;
            state.npm_applicable = marks.npm_applicable;
            state.wmc_applicable = marks.wmc_applicable;
            // Properties declared in the primary constructor.
            const ParserRuleContext* parameters =
                first_rule_child(first_rule_child(node, P::RulePrimaryConstructor), P::RuleClassParameters);
            if (parameters != nullptr) {
                const auto side = interface ? zarnu_metrics::Container::Interface : zarnu_metrics::Container::Class;
                for (ParseTree* child : parameters->children) {
                    const ParserRuleContext* parameter = as_rule(child);
                    if (parameter == nullptr || parameter->getRuleIndex() != P::RuleClassParameter) continue;
                    if (!has_token_child(parameter, P::VAL) && !has_token_child(parameter, P::VAR)) continue;
                    state.observe_attribute(side, visibility_from_modifiers_of(*parameter) != kNotPublic);
                }
            }
            push_space(kind, declared_name(node), span, std::move(state), false);
            return true;
        }
        case P::RuleCompanionObject:
        case P::RuleObjectDeclaration: {
            State state = new_space_state(node->getStart(), node->getStop(), span);
            state.npa_applicable = state.npm_applicable = state.wmc_applicable = true;
            push_space(SpaceKind::class_(), declared_name(node), span, std::move(state), false);
            return true;
        }
        case P::RuleGetter:
        case P::RuleSetter: count_accessor(node, flags); [[fallthrough]];
        case P::RuleFunctionDeclaration:
        case P::RuleSecondaryConstructor:
        case P::RuleAnonymousFunction: {
            State state = new_space_state(node->getStart(), node->getStop(), span);
            state.is_function = 1;
            state.set_function_arguments(argument_count(node, false));
            push_space(SpaceKind::function(), declared_name(node), span, std::move(state), flags.anonymous_body);
            spaces_.enter_function();
            return true;
        }
        case P::RuleLambdaLiteral: {
            // A lambda is a Function space, reported as a function, whose
            // State counts a closure: NOM and NARGS count it among the
            // closures, on purpose.
            State state = new_space_state(node->getStart(), node->getStop(), span);
            state.is_closure = 1;
            state.set_closure_arguments(argument_count(node, true));
            push_space(SpaceKind::function(), std::nullopt, span, std::move(state), flags.anonymous_body);
            spaces_.enter_function();
            return true;
        }
        default: return false;
    }
}

void Walker::close_space() {
    const bool anonymous = anonymous_flags_.size() > 1 && anonymous_flags_.back();
    if (anonymous_flags_.size() > 1) anonymous_flags_.pop_back();
    spaces_.close(anonymous ? zarnu_metrics::WmcRule::None : zarnu_metrics::WmcRule::ClassesAndInterfaces);
}

std::optional<zarnu_metrics::BoolSequence> Walker::rule_events(ParserRuleContext* node, std::size_t rule,
                                                               const VisitFlags& flags) {
    State& state = spaces_.top();
    switch (rule) {
        case P::RuleClassDeclaration:
        case P::RuleCompanionObject:
        case P::RuleFunctionDeclaration:
        case P::RuleGetter:
        case P::RuleSetter:
        case P::RuleObjectDeclaration:
        case P::RuleSecondaryConstructor:
        case P::RuleTryExpression: state.observe_logical_line(); break;
        case P::RulePropertyDeclaration:
            state.cognitive.bool_sequence.reset();
            if (has_token_child(node, P::ASSIGNMENT)) state.observe_assignment();
            state.observe_logical_line();
            break;
        case P::RuleStatement:
            state.cognitive.bool_sequence.reset();
            if (statement_counts_line(node)) state.observe_logical_line();
            break;
        case P::RuleForStatement:
        case P::RuleWhileStatement:
        case P::RuleDoWhileStatement:
            state.observe_decision();
            spaces_.add_nesting_increment();
            state.observe_condition();
            state.observe_logical_line();
            break;
        case P::RuleAssignment:
            state.cognitive.bool_sequence.reset();
            state.observe_assignment();
            state.observe_logical_line();
            break;
        case P::RuleElvis:
        case P::RuleSafeNav: state.observe_condition(); break;
        case P::RuleCallSuffix: state.observe_branch(); break;
        case P::RuleValueArgument: {
            // An argument's operators form a sequence of their own and leave
            // the one around the call as it was.
            std::optional<zarnu_metrics::BoolSequence> saved = std::move(state.cognitive.bool_sequence);
            state.cognitive.bool_sequence.reset();
            return saved;
        }
        case P::RuleLineStringLiteral:
        case P::RuleMultiLineStringLiteral:
            if (std::none_of(node->children.begin(), node->children.end(),
                             [](ParseTree* child) { return as_rule(child) != nullptr; })) {
                state.halstead.observe_operand({"Operand", "\"\""});
            }
            break;
        case P::RuleIfExpression:
            state.observe_decision();
            // An else-if: its else already counted 1 and it nests nothing.
            if (!flags.else_branch) spaces_.add_nesting_increment();
            state.observe_condition();
            state.observe_logical_line();
            break;
        case P::RuleWhenExpression:
            spaces_.add_nesting_increment();
            state.observe_logical_line();
            break;
        // The else entry decides too, on purpose; a branch's guard narrows
        // it as an `&&` would.
        case P::RuleWhenEntry:
        case P::RuleWhenGuard:
            state.observe_decision();
            state.observe_condition();
            break;
        case P::RuleCatchBlock:
            spaces_.add_nesting_increment();
            state.observe_condition();
            break;
        case P::RuleJumpExpression:
            if (has_token_child(node, P::BREAK_AT) || has_token_child(node, P::CONTINUE_AT)) state.add_cognitive(1);
            state.cognitive.bool_sequence.reset();
            // `return@label` (RETURN_AT) is no exit, on purpose.
            if (has_token_child(node, P::RETURN) || has_token_child(node, P::THROW)) state.observe_exit();
            state.observe_logical_line();
            break;
        case P::RulePrefixUnaryOperator:
            if (first_rule_child(node, P::RuleExcl) != nullptr) state.cognitive.bool_sequence.not_operator("!");
            break;
        case P::RulePostfixUnaryOperator:
            if (has_token_child(node, P::EXCL_NO_WS)) state.observe_condition();
            break;
        default: break;
    }
    return std::nullopt;
}

VisitFlags Walker::child_flags(ParserRuleContext* node, std::size_t rule, const VisitFlags& flags) const {
    VisitFlags out;
    out.property_visibility = flags.property_visibility;
    out.interface_owner = flags.interface_owner;
    if (rule == P::RuleClassDeclaration || rule == P::RuleCompanionObject || rule == P::RuleObjectDeclaration) {
        // A named class or object ends an anonymous body.
    } else if (flags.anonymous_body || rule == P::RuleEnumEntry) {
        out.anonymous_body = true;
        out.property_visibility = kNoVisibility;
        out.class_member = rule == P::RuleDeclaration && flags.class_member;
        out.operand_tokens = rule == P::RuleSimpleIdentifier;
    } else if (rule == P::RuleDeclaration) {
        out.class_member = flags.class_member;
    } else if (rule == P::RuleObjectLiteral) {
        out.anonymous_body = true;
        out.property_visibility = kNoVisibility;
    } else if (rule == P::RuleClassMemberDeclaration) {
        out.class_member = true;
    } else if (rule == P::RulePropertyDeclaration && flags.class_member) {
        const std::optional<zarnu_metrics::Container> side = member_side(spaces_.top_kind());
        if (side) {
            const std::uint8_t visibility = visibility_from_modifiers_of(*node);
            out.interface_owner = *side == zarnu_metrics::Container::Interface;
            out.property_visibility = visibility == kNoVisibility ? kPublic : visibility;
        } else {
            out.property_visibility = kNoVisibility;
        }
    } else if (rule == P::RuleSimpleIdentifier) {
        out.operand_tokens = true;
    }
    return out;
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

}  // namespace zarnu_kotlin::walker
