#pragma once
// CountingSimulator's set-up of one prediction, shared by the files that
// define its members.
#include <cstddef>

#include "ParserRuleContext.h"
#include "TokenStream.h"
#include "languages/antlr/counting_simulator.hpp"

namespace zarnu_antlr {

class CountingSimulator::PredictionScope {
public:
    PredictionScope(CountingSimulator& self, antlr4::TokenStream* input, std::size_t decision,
                    antlr4::ParserRuleContext* outer_context)
        : self_(self), input_(input), index_(input->index()), marker_(input->mark()) {
        self._input = input;
        self._startIndex = index_;
        self._outerContext = outer_context;
        self._dfa = &self.decisionToDFA[decision];
    }
    ~PredictionScope() {
        // The merge cache is replaced at the next prediction's start.
        self_._dfa = nullptr;
        input_->seek(index_);
        input_->release(marker_);
    }
    PredictionScope(const PredictionScope&) = delete;
    PredictionScope& operator=(const PredictionScope&) = delete;

private:
    CountingSimulator& self_;
    antlr4::TokenStream* input_;
    std::size_t index_;
    ssize_t marker_;
};

}  // namespace zarnu_antlr
