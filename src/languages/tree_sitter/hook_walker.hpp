#pragma once
// Hook-driven walk over a tree-sitter syntax tree. A language supplies a
// `WalkerHooks` object: which nodes open code spaces, and a table that says,
// per node kind, which metric events the node raises. The walker visits every
// node once, parent before children, drives the metric state machine and
// returns the finished space tree. It keeps its own stack (no recursion), so
// the depth of the syntax tree never reaches the call stack.
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "core/space.hpp"
#include "core/span.hpp"
#include "metrics/halstead_builder.hpp"
#include "metrics/space_stack.hpp"
#include "metrics/state.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_tree_sitter::hook_walker {

// What a node's rows count as: exactly one per node.
enum class LineRule : std::uint8_t {
    Code,     // its start row holds code (the default)
    Logical,  // one logical line, no code line
    Comment,  // a comment from its start row to its end row
    Nothing,
};

enum class HalsteadRule : std::uint8_t { Nothing, Operator, Operand };

// Event flags of a node rule, applied in this order of groups: decision,
// cognitive (nesting, flat, reset, boolean scan, negation), ABC, exit.
namespace flag {
inline constexpr std::uint16_t kDecision = 1u << 0;
inline constexpr std::uint16_t kNesting = 1u << 1;     // add 1 + nesting counters, then nest deeper
inline constexpr std::uint16_t kFlat = 1u << 2;        // add 1
inline constexpr std::uint16_t kBoolReset = 1u << 3;   // end the boolean-operator sequence
inline constexpr std::uint16_t kBoolScan = 1u << 4;    // direct "&&" / "||" children, in order
inline constexpr std::uint16_t kNotOperator = 1u << 5; // a negation breaks the sequence ("!")
inline constexpr std::uint16_t kAssignment = 1u << 6;  // `assignments` of the rule
inline constexpr std::uint16_t kBranch = 1u << 7;
inline constexpr std::uint16_t kCondition = 1u << 8;
inline constexpr std::uint16_t kExit = 1u << 9;
inline constexpr std::uint16_t kOpensSpace = 1u << 10; // ask the hooks' open_space
inline constexpr std::uint16_t kRefine = 1u << 11;     // ask the hooks' refine for this node
}  // namespace flag

struct NodeRule {
    std::uint16_t flags = 0;
    LineRule line = LineRule::Code;
    HalsteadRule halstead = HalsteadRule::Nothing;
    std::uint32_t assignments = 1;  // how many assignments kAssignment adds
};

// Per node-kind rules of one grammar, indexed by public symbol id. Ids past
// the table (the runtime's ERROR node among them) get the extra rule: a code
// line and nothing else. Rules are given by node-kind name; a named kind
// matches the grammar's named symbols of that name (aliases included), a
// token its anonymous symbols.
class RuleTable {
public:
    explicit RuleTable(const TSLanguage* language);

    // Adds flags to every symbol of that name.
    void add_named(std::string_view name, std::uint16_t flags) { each(name, true, [&](NodeRule& r) { r.flags |= flags; }); }
    void add_token(std::string_view name, std::uint16_t flags) { each(name, false, [&](NodeRule& r) { r.flags |= flags; }); }
    void line_named(std::string_view name, LineRule line) { each(name, true, [&](NodeRule& r) { r.line = line; }); }
    void line_token(std::string_view name, LineRule line) { each(name, false, [&](NodeRule& r) { r.line = line; }); }
    void halstead_named(std::string_view name, HalsteadRule h) { each(name, true, [&](NodeRule& r) { r.halstead = h; }); }
    void halstead_token(std::string_view name, HalsteadRule h) { each(name, false, [&](NodeRule& r) { r.halstead = h; }); }

    const TSLanguage* language() const noexcept { return language_; }
    const NodeRule& rule(TSSymbol symbol) const noexcept {
        return symbol < rules_.size() ? rules_[symbol] : kExtraRule;
    }
    // A symbol's kind name, the text of its operator key; empty past the table.
    std::string_view name(TSSymbol symbol) const noexcept {
        return symbol < names_.size() ? names_[symbol] : std::string_view("");
    }
    // "&&" or "||" for those tokens, empty otherwise.
    std::string_view boolean_operator(TSSymbol symbol) const noexcept {
        return symbol < boolean_ops_.size() ? boolean_ops_[symbol] : std::string_view();
    }
    // Names that matched no symbol of the grammar (a slip in a rule list).
    const std::vector<std::string>& unmatched() const noexcept { return unmatched_; }
    // Every symbol id with that name and namedness.
    std::vector<TSSymbol> symbols(std::string_view name, bool named) const;

private:
    template <typename F>
    void each(std::string_view name, bool named, F&& f) {
        bool any = false;
        for (TSSymbol s = 0; s < rules_.size(); ++s) {
            if (names_[s] == name && named_[s] == named) {
                f(rules_[s]);
                any = true;
            }
        }
        if (!any) unmatched_.emplace_back(name);
    }
    static const NodeRule kExtraRule;
    const TSLanguage* language_;
    std::vector<NodeRule> rules_;
    std::vector<std::string_view> names_;
    std::vector<bool> named_;
    std::vector<std::string_view> boolean_ops_;
    std::vector<std::string> unmatched_;
};

// What the hooks may look at when a node is visited: the open spaces give
// the States, kinds and nesting counters.
struct HookContext {
    const zarnu_core::LineIndex& line_index;
    std::string_view source;
    const zarnu_metrics::SpaceStack& spaces;
};

// A space that a node opens, with the State the hooks built for it.
struct OpenedSpace {
    std::optional<std::string> name;
    zarnu_metrics::State state;
    zarnu_core::SpaceKind kind;
    zarnu_core::SourceSpan span;
};

// The language side of the walk: the rule table, which the language fills
// once when it builds its hooks, and the hooks. Implementations hold no
// state beyond the table, and read only the node given and its subtree: the
// walk may already have freed the nodes it has left.
class WalkerHooks {
public:
    virtual ~WalkerHooks() = default;
    const RuleTable& rules() const noexcept { return table_; }
    // Called for nodes whose rule has kOpensSpace.
    virtual std::optional<OpenedSpace> open_space(const HookContext& ctx, TSNode node) const = 0;
    // Called for nodes whose rule has kRefine: adjusts the node's effective
    // rule from the node itself and its parent's kind (`parent` is 0xFFFF for
    // the root).
    virtual void refine(const HookContext& ctx, TSNode node, TSSymbol parent, NodeRule& rule) const;

protected:
    explicit WalkerHooks(const TSLanguage* grammar) : table_(grammar) {}
    RuleTable table_;
};

// The space `node` opens: a fresh State of `kind` over the node's rows, and
// the node's span. The hooks add what the language counts (arguments, ...).
OpenedSpace open_node_space(const HookContext& ctx, TSNode node, zarnu_core::SpaceKind kind,
                            std::optional<std::string> name);

class Walker {
public:
    Walker(const zarnu_core::LineIndex& line_index, std::string_view source);

    // Walks the whole tree and returns the root Unit with its spaces.
    static zarnu_core::MetricSpace run(const parser::TreeSitterParser& parsed, const zarnu_core::LineIndex& line_index,
                                       const WalkerHooks& hooks);

private:
    // `release_passed`: frees the tree as it goes (walk_subtree).
    zarnu_core::MetricSpace walk(TSNode root, const WalkerHooks& hooks, bool release_passed);

    // One per node on the path from the root: what leaving it undoes.
    struct Frame {
        zarnu_metrics::Nesting saved;
        TSSymbol symbol;
        bool opened;
    };
    void enter(TSNode node, const WalkerHooks& hooks);
    void leave();
    HookContext context() const;
    // Counts the blanked code rows up to `up_to` in the innermost open
    // space: a row goes to the space of the next node that starts on or
    // after it, before that node opens its own.
    void count_blanked_rows(std::uint32_t up_to);
    // Counts the restored tokens before byte `before` in the innermost open
    // space as the operators they are (their rows are blanked ones).
    void count_restored_tokens(std::uint32_t before, const RuleTable& table);

    std::optional<zarnu_metrics::SpaceStack> spaces_;
    const zarnu_core::LineIndex& line_index_;
    Utf8Source source_;
    std::vector<Frame> frames_;
    // Rows where a retry's copy blanked code (see TreeSitterParser), and
    // the first of them not counted yet.
    const std::vector<std::uint32_t>* blanked_rows_ = &kNoRows;
    std::size_t next_blanked_ = 0;
    static inline const std::vector<std::uint32_t> kNoRows{};
    // Tokens the copy blanked that count all the same, and the first of
    // them not counted yet.
    const std::vector<std::pair<std::uint32_t, TSSymbol>>* restored_ = &kNoTokens;
    std::size_t next_restored_ = 0;
    static inline const std::vector<std::pair<std::uint32_t, TSSymbol>> kNoTokens{};
    zarnu_metrics::OperatorNumbers operator_numbers_;  // by symbol
};

}  // namespace zarnu_tree_sitter::hook_walker
