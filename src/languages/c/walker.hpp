#pragma once
// The C hook set of the tree walker: every function_definition opens a
// Function space; the rule table says what every other node counts as.
#include <tree_sitter/api.h>

#include <optional>
#include <vector>

#include "languages/tree_sitter/hook_walker.hpp"

namespace zarnu_c::walker {

namespace hw = zarnu_tree_sitter::hook_walker;

class CHooks final : public hw::WalkerHooks {
public:
    // The process-wide hook set (its rule table is built once).
    static const CHooks& instance();

    std::optional<hw::OpenedSpace> open_space(const hw::HookContext& ctx, TSNode node) const override;
    void refine(const hw::HookContext& ctx, TSNode node, TSSymbol parent, hw::NodeRule& rule) const override;

private:
    CHooks();
    TSFieldId declarator_field_;
    TSSymbol else_clause_;
    TSSymbol if_statement_;
    std::vector<TSSymbol> eq_tokens_;  // "="
};

}  // namespace zarnu_c::walker
