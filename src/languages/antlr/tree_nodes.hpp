#pragma once
// What a walker needs to tell the nodes of a generated parser's tree apart,
// and the Halstead operator key of a token type.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "ParserRuleContext.h"
#include "Token.h"
#include "tree/ErrorNodeImpl.h"
#include "tree/ParseTree.h"
#include "tree/TerminalNodeImpl.h"

namespace zarnu_antlr {

// The leaf our parsers build for a matched token: the runtime's terminal
// node without its virtual base, which made every leaf 16 bytes larger.
class Leaf final : public antlr4::tree::TerminalNode {
public:
    explicit Leaf(antlr4::Token* symbol) : symbol_(symbol) {}

    antlr4::Token* getSymbol() override { return symbol_; }
    void setParent(antlr4::RuleContext* parent) override;
    antlr4::misc::Interval getSourceInterval() override;
    antlrcpp::Any accept(antlr4::tree::ParseTreeVisitor* visitor) override;
    std::string getText() override { return symbol_->getText(); }
    std::string toStringTree(antlr4::Parser*, bool) override { return toString(); }
    std::string toString() override;
    std::string toStringTree(bool) override { return toString(); }

private:
    antlr4::Token* symbol_;
};

enum class NodeKind : std::uint8_t { Rule, Terminal, Error };

struct ClassifiedNode {
    NodeKind kind = NodeKind::Error;
    antlr4::ParserRuleContext* rule = nullptr;  // for a rule context
    antlr4::Token* token = nullptr;             // for a terminal or error node
};

// The kind of node of exact type `type`: a terminal, an error node, or
// else a rule context. Comparing type_info objects compares their names by
// strcmp where the objects differ, as they do for every rule context; the
// objects are one per type, so the kinds of those met are remembered by
// address, per thread, and only a type not met yet compares names.
NodeKind node_kind(const std::type_info& type);

// A parser builds its trees of rule contexts, terminal nodes and error
// nodes only, so the exact type tells them apart; dynamic casts through the
// runtime's virtual bases would cost more than the rest of a walk.
inline ClassifiedNode classify(antlr4::tree::ParseTree* node) {
    const std::type_info& type = typeid(*node);
    if (&type == &typeid(Leaf)) return {NodeKind::Terminal, nullptr, static_cast<Leaf*>(node)->getSymbol()};
    switch (node_kind(type)) {
        case NodeKind::Terminal:
            return {NodeKind::Terminal, nullptr, static_cast<antlr4::tree::TerminalNode*>(node)->getSymbol()};
        case NodeKind::Error:
            return {NodeKind::Error, nullptr, static_cast<antlr4::tree::TerminalNode*>(node)->getSymbol()};
        case NodeKind::Rule:
            break;
    }
    return {NodeKind::Rule, static_cast<antlr4::ParserRuleContext*>(node), nullptr};
}

// The node as a rule context, or null.
inline antlr4::ParserRuleContext* as_rule(antlr4::tree::ParseTree* node) { return classify(node).rule; }

// The first child context of rule `rule`, or null (also for a null `ctx`).
inline antlr4::ParserRuleContext* first_rule_child(const antlr4::ParserRuleContext* ctx, std::size_t rule) {
    if (ctx == nullptr) return nullptr;
    for (antlr4::tree::ParseTree* child : ctx->children) {
        antlr4::ParserRuleContext* c = as_rule(child);
        if (c != nullptr && c->getRuleIndex() == rule) return c;
    }
    return nullptr;
}

// The number of child contexts of rule `rule` (0 for a null `ctx`).
inline std::uint32_t count_rule_children(const antlr4::ParserRuleContext* ctx, std::size_t rule) {
    std::uint32_t n = 0;
    if (ctx == nullptr) return n;
    for (antlr4::tree::ParseTree* child : ctx->children) {
        const antlr4::ParserRuleContext* c = as_rule(child);
        if (c != nullptr && c->getRuleIndex() == rule && n < UINT32_MAX) ++n;
    }
    return n;
}

// Whether a child is a terminal of `type`; error nodes count by their token
// when `with_errors` is set.
inline bool has_token_child(const antlr4::ParserRuleContext* ctx, std::size_t type, bool with_errors = true) {
    for (antlr4::tree::ParseTree* child : ctx->children) {
        const ClassifiedNode c = classify(child);
        if (c.kind == NodeKind::Rule || c.token == nullptr) continue;
        if (c.kind == NodeKind::Error && !with_errors) continue;
        if (c.token->getType() == type) return true;
    }
    return false;
}

// The Halstead key "t{type}" of an operator token. Built whole: GCC 12 at
// -O3 warns falsely (-Wrestrict) about the in-place replacement that
// "t" + std::to_string(type) inlines.
inline std::string make_token_type_key(std::size_t type) {
    char text[24] = {'t'};
    return std::string(text, std::to_chars(text + 1, text + sizeof text, type).ptr);
}

// The same for a type below kKeyedTokenTypes, made once.
inline constexpr std::size_t kKeyedTokenTypes = 256;
inline const std::string& token_type_key(std::size_t type) {
    static const std::array<std::string, kKeyedTokenTypes> keys = [] {
        std::array<std::string, kKeyedTokenTypes> out;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = make_token_type_key(i);
        return out;
    }();
    return keys[type];
}

}  // namespace zarnu_antlr
