#include "languages/antlr/diagnostics.hpp"

#include "ParserRuleContext.h"
#include "Token.h"
#include "tree/ErrorNode.h"

namespace zarnu_antlr::diagnostics {

void collect_into(antlr4::tree::ParseTree* tree, const std::string& code,
                  std::vector<zarnu_core::ParseDiagnostic>& out) {
    // Children are pushed in reverse, so they come off the stack in order.
    std::vector<antlr4::tree::ParseTree*> stack;
    if (tree != nullptr) stack.push_back(tree);
    while (!stack.empty() && out.size() < kMaxDiagnostics) {
        antlr4::tree::ParseTree* node = stack.back();
        stack.pop_back();
        if (auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(node)) {
            const antlr4::Token* token = error->getSymbol();
            const std::size_t line = token != nullptr ? token->getLine() : 0;
            out.push_back({zarnu_core::DiagnosticSeverity::Error, code,
                           "ANTLR error node at line " + std::to_string(line), std::nullopt});
            continue;
        }
        if (dynamic_cast<antlr4::ParserRuleContext*>(node) == nullptr) continue;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace zarnu_antlr::diagnostics
