#pragma once
// The C hook set of the tree walker: every function_definition opens a
// Function space; the rule table says what every other node counts as.
#include <tree_sitter/api.h>

#include <optional>
#include <vector>

#include "languages/tree_sitter/hook_walker.hpp"

namespace zarnu_c::walker {

class CHooks final : public zarnu_tree_sitter::hook_walker::WalkerHooks {
public:
    // The process-wide hook set (its rule table is built once).
    static const CHooks& instance();

    const zarnu_tree_sitter::hook_walker::RuleTable& rules() const override { return table_; }
    std::optional<zarnu_tree_sitter::hook_walker::OpenedSpace> open_space(const zarnu_tree_sitter::hook_walker::HookContext& ctx,
                                                                       TSNode node) const override;
    void refine(const zarnu_tree_sitter::hook_walker::HookContext& ctx, TSNode node, TSSymbol parent,
                zarnu_tree_sitter::hook_walker::NodeRule& rule) const override;

private:
    CHooks();
    zarnu_tree_sitter::hook_walker::RuleTable table_;
    TSFieldId declarator_field_;
    TSSymbol else_clause_;
    TSSymbol if_statement_;
    std::vector<TSSymbol> eq_tokens_;  // "="
};

}  // namespace zarnu_c::walker
