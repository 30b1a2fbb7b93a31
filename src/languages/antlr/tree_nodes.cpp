#include "languages/antlr/tree_nodes.hpp"

#include <array>
#include <functional>

#include "RuleContext.h"
#include "misc/Interval.h"
#include "tree/ParseTreeVisitor.h"

namespace zarnu_antlr {

NodeKind node_kind(const std::type_info& type) {
    // A small table by address; a type whose slot another holds is looked
    // up by name again, which gives the same answer.
    struct Slot {
        const std::type_info* type = nullptr;
        NodeKind kind = NodeKind::Rule;
    };
    thread_local std::array<Slot, 64> known;
    Slot& slot = known[std::hash<const void*>{}(&type) % known.size()];
    if (slot.type == &type) return slot.kind;
    NodeKind kind = NodeKind::Rule;
    if (type == typeid(Leaf) || type == typeid(antlr4::tree::TerminalNodeImpl)) {
        kind = NodeKind::Terminal;
    } else if (type == typeid(antlr4::tree::ErrorNodeImpl)) {
        kind = NodeKind::Error;
    }
    slot = {&type, kind};
    return kind;
}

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
