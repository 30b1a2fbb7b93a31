#include "languages/antlr/parser_base.hpp"

#include "atn/ATNConfigSet.h"

namespace zarnu_antlr {

void ParserBase::check_entry() {
    if (!budget_.stop_reason.empty()) throw ParseStopped(budget_.stop_reason);
    if (depth_ >= budget_.max_rule_depth) {
        budget_.stop_reason = "rules nest deeper than " + std::to_string(budget_.max_rule_depth);
        throw ParseStopped(budget_.stop_reason);
    }
}

void ParserBase::enterRule(antlr4::ParserRuleContext* localctx, std::size_t state, std::size_t rule_index) {
    // Throws before the rule is entered, so no exit is owed.
    check_entry();
    antlr4::Parser::enterRule(localctx, state, rule_index);
    if (++depth_ > budget_.deepest_rule) budget_.deepest_rule = depth_;
}

void ParserBase::enterRecursionRule(antlr4::ParserRuleContext* localctx, std::size_t state, std::size_t rule_index,
                                    int precedence) {
    check_entry();
    antlr4::Parser::enterRecursionRule(localctx, state, rule_index, precedence);
    if (++depth_ > budget_.deepest_rule) budget_.deepest_rule = depth_;
}

void ParserBase::unrollRecursionContexts(antlr4::ParserRuleContext* parentctx) {
    --depth_;
    antlr4::Parser::unrollRecursionContexts(parentctx);
}

void ParserBase::exitRule() {
    --depth_;
    antlr4::Parser::exitRule();
}

std::unique_ptr<antlr4::atn::ATNConfigSet> CountingSimulator::computeReachSet(antlr4::atn::ATNConfigSet* closure,
                                                                               std::size_t t, bool full_ctx) {
    if (!budget_.stop_reason.empty()) return nullptr;
    budget_.prediction_work += closure->size();
    if (budget_.prediction_work > budget_.max_prediction_work) {
        budget_.stop_reason = "prediction work above " + std::to_string(budget_.max_prediction_work);
        return nullptr;
    }
    return antlr4::atn::ParserATNSimulator::computeReachSet(closure, t, full_ctx);
}

}  // namespace zarnu_antlr
