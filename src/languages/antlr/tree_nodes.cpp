#include "languages/antlr/tree_nodes.hpp"

#include "RuleContext.h"
#include "misc/Interval.h"
#include "tree/ParseTreeVisitor.h"

namespace zarnu_antlr {

// As the runtime's terminal node does each of these.

void Leaf::setParent(antlr4::RuleContext* parent) { this->parent = parent; }

antlr4::misc::Interval Leaf::getSourceInterval() {
    if (symbol_ == nullptr) return antlr4::misc::Interval::INVALID;
    const std::size_t index = symbol_->getTokenIndex();
    return antlr4::misc::Interval(index, index);
}

antlrcpp::Any Leaf::accept(antlr4::tree::ParseTreeVisitor* visitor) { return visitor->visitTerminal(this); }

std::string Leaf::toString() {
    if (symbol_->getType() == antlr4::Token::EOF) return "<EOF>";
    return symbol_->getText();
}

}  // namespace zarnu_antlr
