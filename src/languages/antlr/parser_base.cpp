#include "languages/antlr/parser_base.hpp"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "ANTLRErrorStrategy.h"
#include "ParserRuleContext.h"
#include "languages/antlr/counting_simulator.hpp"
#include "languages/antlr/tree_nodes.hpp"

namespace zarnu_antlr {

void ParserBase::check_entry() {
    if (memory_ != nullptr) memory_->check();
    if (!budget_.stop_reason.empty()) throw ParseStopped(budget_.stop_reason);
    if (depth_ >= budget_.max_rule_depth) {
        budget_.stop_reason = rule_depth_reason(budget_.max_rule_depth);
        throw ParseStopped(budget_.stop_reason);
    }
}

ParserBase::~ParserBase() { free_nodes(); }

CountingSimulator* ParserBase::counting_simulator() const {
    // The class is final: its exact type is the cast's test, without the
    // dynamic cast's walk over the class tree.
    antlr4::atn::ParserATNSimulator* simulator = getInterpreter<antlr4::atn::ParserATNSimulator>();
    if (simulator == nullptr || typeid(*simulator) != typeid(CountingSimulator)) return nullptr;
    return static_cast<CountingSimulator*>(simulator);
}

void ParserBase::free_nodes() noexcept {
    for (antlr4::tree::ParseTree* node : nodes_) delete node;
    nodes_.clear();
    root_node_ = SIZE_MAX;
}

void ParserBase::reset() {
    antlr4::Parser::reset();
    free_nodes();
    depth_ = 0;
    root_start_ = nullptr;
    if (sink_ != nullptr) sink_->restart();
}

void ParserBase::resume(std::size_t token_index, std::size_t syntax_errors, antlr4::Token* root_start) {
    antlr4::Parser::reset();
    free_nodes();
    depth_ = 0;
    _input->seek(token_index);
    _syntaxErrors = syntax_errors;
    root_start_ = root_start;
}

void ParserBase::on_entry(antlr4::ParserRuleContext* entering) {
    if (depth_ == 0) {
        // The entry rule's context was made just now.
        root_node_ = !nodes_.empty() && nodes_.back() == entering ? nodes_.size() - 1 : SIZE_MAX;
        return;
    }
    if (depth_ != 1) return;
    const bool take = !watch_ || watch_(_input->index(), entering->getRuleIndex());
    if (!take || sink_ == nullptr || _ctx == nullptr || _ctx->children.empty()) return;
    sink_->take(*_ctx);
    _ctx->children.clear();
    // Every node made after the entry rule's context, `entering` aside (made
    // last), belonged to the children just read: the others still open were
    // made before. Where the contexts are not where that says (an entry rule
    // whose context was replaced), they stay until the parse ends.
    const std::size_t last = nodes_.size() - 1;
    if (root_node_ >= last || nodes_[root_node_] != _ctx || nodes_[last] != entering) return;
    for (std::size_t i = root_node_ + 1; i < last; ++i) delete nodes_[i];
    nodes_[root_node_ + 1] = entering;
    nodes_.resize(root_node_ + 2);
    if (CountingSimulator* simulator = counting_simulator()) {
        simulator->forget_contexts();
    }
}

antlr4::Token* ParserBase::consume() {
    // Error nodes and parse listeners take the runtime's way.
    if (!_buildParseTrees || !_parseListeners.empty() || _errHandler->inErrorRecoveryMode(this)) {
        return antlr4::Parser::consume();
    }
    antlr4::Token* token = getCurrentToken();
    if (token->getType() != antlr4::Token::EOF) _input->consume();
    if (!put_.empty() && std::find(put_.begin(), put_.end(), token) != put_.end()) {
        _ctx->addChild(createErrorNode(token));
        return token;
    }
    _ctx->addChild(make_node<Leaf>(token));
    return token;
}

void ParserBase::enterRule(antlr4::ParserRuleContext* localctx, std::size_t state, std::size_t rule_index) {
    // Throws before the rule is entered, so no exit is owed.
    check_entry();
    on_entry(localctx);
    antlr4::Parser::enterRule(localctx, state, rule_index);
    if (depth_ == 0 && root_start_ != nullptr) localctx->start = root_start_;
    if (++depth_ > budget_.deepest_rule) budget_.deepest_rule = depth_;
}

void ParserBase::enterRecursionRule(antlr4::ParserRuleContext* localctx, std::size_t state, std::size_t rule_index,
                                    int precedence) {
    check_entry();
    on_entry(localctx);
    antlr4::Parser::enterRecursionRule(localctx, state, rule_index, precedence);
    if (++depth_ > budget_.deepest_rule) budget_.deepest_rule = depth_;
}

void ParserBase::unrollRecursionContexts(antlr4::ParserRuleContext* parentctx) {
    --depth_;
    antlr4::Parser::unrollRecursionContexts(parentctx);
}

void ParserBase::exitRule() {
    --depth_;
    antlr4::ParserRuleContext* done = _ctx;
    // The runtime's exit, but for the parent: the parent of a rule context
    // the parser made is a rule context or none, and casting it dynamically
    // on every rule entry and exit took 2% of a Kotlin run.
    _ctx->stop = _matchedEOF ? _input->LT(1) : _input->LT(-1);
    if (!_parseListeners.empty()) triggerExitRuleEvent();
    setState(_ctx->invokingState);
    _ctx = static_cast<antlr4::ParserRuleContext*>(_ctx->parent);
    if (done != nullptr && done->getRuleIndex() < pass_through_.size() && pass_through_[done->getRuleIndex()]) {
        pass_through(done);
    }
}

void ParserBase::addContextToParseTree() {
    if (_ctx->parent != nullptr) static_cast<antlr4::ParserRuleContext*>(_ctx->parent)->addChild(_ctx);
}

void ParserBase::pass_through(antlr4::ParserRuleContext* done) {
    if (std::uncaught_exceptions() > 0 || done->exception != nullptr || done->children.size() != 1) return;
    antlr4::tree::ParseTree* only = done->children.front();
    if (_ctx == nullptr || _ctx->children.empty() || _ctx->children.back() != done || as_rule(only) == nullptr) {
        return;
    }
    // The context was made before everything below it: near the end of the
    // nodes when its child is small, as over a lone operand. Over a large
    // child it stays as it is.
    constexpr std::size_t kReach = 64;
    const std::size_t lowest = nodes_.size() > kReach ? nodes_.size() - kReach : 0;
    std::size_t at = nodes_.size();
    for (std::size_t i = nodes_.size(); i > lowest; --i) {
        if (nodes_[i - 1] == done) {
            at = i - 1;
            break;
        }
    }
    if (at == nodes_.size() || at == root_node_) return;
    _ctx->children.back() = only;
    only->parent = _ctx;
    done->children.clear();
    nodes_[at] = nullptr;
    delete done;
    if (CountingSimulator* simulator = counting_simulator()) {
        simulator->forget_context(done);
    }
}

}  // namespace zarnu_antlr
