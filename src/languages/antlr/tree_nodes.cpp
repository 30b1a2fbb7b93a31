#include "languages/antlr/tree_nodes.hpp"

#include <array>
#include <cstdint>

#include "RuleContext.h"
#include "misc/Interval.h"
#include "tree/ParseTreeVisitor.h"

namespace zarnu_antlr {

NodeKind node_kind(const std::type_info& type) {
    // A table by address, with room for every rule of a grammar; a type
    // whose slot another took is looked up by name again, with the same
    // answer. type_info objects lie close together: the address is mixed
    // before its top bits pick the slot.
    struct Slot {
        const std::type_info* type = nullptr;
        NodeKind kind = NodeKind::Rule;
    };
    constexpr unsigned kSlotBits = 10;
    thread_local std::array<Slot, std::size_t{1} << kSlotBits> known;
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&type)) * 0x9E3779B97F4A7C15ull;
    Slot& slot = known[static_cast<std::size_t>(mixed >> (64 - kSlotBits))];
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
