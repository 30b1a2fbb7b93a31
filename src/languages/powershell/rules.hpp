#pragma once
// What PowerShell syntax nodes count as: which ones open code spaces, how
// parameters are counted, and the node-type table of the rule-driven walk.
// Nodes are identified by their grammar type names.
#include <tree_sitter/api.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "languages/tree_sitter/rule_walker.hpp"

namespace zarnu_powershell {

// Parameters of a function, filter, class method or script block: those
// declared directly on the node (its `param(...)` block, its `(...)`
// declaration, or a method's parameter list). A param block inside a
// function's body is not on the node and does not count.
std::uint32_t powershell_count_args(TSNode node);

class PowerShellRules final : public zarnu_tree_sitter::rule_walker::LanguageRules {
public:
    zarnu_tree_sitter::rule_walker::NodeFacts classify(TSNode node) const override;
    std::optional<zarnu_tree_sitter::rule_walker::SpaceOpening> space_for(TSNode node,
                                                                     std::string_view source) const override;
    void boolean_operators(TSNode node, const std::function<void(std::string_view)>& observe) const override;
    std::uint32_t count_args(TSNode node) const override { return powershell_count_args(node); }
    bool is_class_attribute(TSNode node) const override;
    bool is_class_method(TSNode node) const override;
};

}  // namespace zarnu_powershell
