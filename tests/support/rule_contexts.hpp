#pragma once
// The contexts of one rule in a generated parser's tree.
#include <cstddef>
#include <vector>

#include "ParserRuleContext.h"
#include "tree/ParseTree.h"

namespace zarnu_test {

// Every context of `rule` below `root` (itself included), in pre-order.
inline std::vector<antlr4::ParserRuleContext*> rule_contexts(antlr4::tree::ParseTree* root, std::size_t rule) {
    std::vector<antlr4::ParserRuleContext*> found;
    std::vector<antlr4::tree::ParseTree*> stack{root};
    while (!stack.empty()) {
        auto* node = stack.back();
        stack.pop_back();
        auto* ctx = dynamic_cast<antlr4::ParserRuleContext*>(node);
        if (ctx == nullptr) continue;
        if (ctx->getRuleIndex() == rule) found.push_back(ctx);
        for (auto it = ctx->children.rbegin(); it != ctx->children.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

}  // namespace zarnu_test
