#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Parser.h"
#include "atn/ParserATNSimulator.h"
#include "languages/antlr/parse_budget.hpp"

namespace zarnu_antlr {

class CountingSimulator;

// Reads the children of a parse's entry rule context while the parse goes
// on, each time they are all complete and another is about to begin; the
// parser frees them after. An owner that walks the tree in order so keeps
// no more of it alive than one of the entry rule's children (a top-level
// declaration).
class RootChildSink {
public:
    virtual ~RootChildSink() = default;
    // Reads every child of `root`, all complete; they are freed after.
    virtual void take(antlr4::ParserRuleContext& root) = 0;
    // The parse starts again from the first token: what was taken is void.
    virtual void restart() = 0;
};

// The base class of our generated parsers (the grammar's superClass option).
// It counts rule nesting and ends the parse at the budget's limits, so that
// deep input fails with a reason instead of running out of stack, and
// super-linear prediction fails instead of running for minutes.
class ParserBase : public antlr4::Parser {
public:
    explicit ParserBase(antlr4::TokenStream* input) : antlr4::Parser(input) {}
    ~ParserBase() override;

    // Makes a node of the tree, which this parser owns; the generated rule
    // functions make their contexts here (the runtime's tracker would keep
    // them all until the parser is gone).
    template <class T, class... Args>
    T* make_node(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        nodes_.push_back(node.get());
        return node.release();
    }

    // Hands the entry rule's complete children to `sink` as the parse goes
    // (null: the whole tree stays); not owned.
    void set_root_sink(RootChildSink* sink) noexcept { sink_ = sink; }

    bool has_root_sink() const noexcept { return sink_ != nullptr; }

    // Called as each child of the entry rule's context is about to begin,
    // with the index of its first token and its rule; it may throw to end
    // the parse there (empty: none). It answers whether the sink takes the
    // children before now: a parse that may go back to the start of a child
    // (see run_parse) hands them over only there, so that none it reads
    // again was taken before.
    using RootChildWatch = std::function<bool(std::size_t token_index, std::size_t rule_index)>;
    void set_root_child_watch(RootChildWatch watch) { watch_ = std::move(watch); }

    // Unlimited until the driver sets its limits.
    ParseBudget& budget() noexcept { return budget_; }

    // The generated rule functions call these unqualified, and so reach
    // them before the runtime's: its finally keeps the rule's exit in a
    // std::function, and its getInterpreter casts dynamically, on every rule
    // and every prediction. A parser's simulator is always a
    // ParserATNSimulator.
    template <class Exit>
    class ExitGuard {
    public:
        explicit ExitGuard(Exit exit) : exit_(std::move(exit)) {}
        ~ExitGuard() { exit_(); }
        ExitGuard(const ExitGuard&) = delete;
        ExitGuard& operator=(const ExitGuard&) = delete;

    private:
        Exit exit_;
    };
    template <class Exit>
    static ExitGuard<Exit> finally(Exit exit) {
        return ExitGuard<Exit>(std::move(exit));
    }
    template <class T>
    T* getInterpreter() const {
        if constexpr (std::is_same_v<T, antlr4::atn::ParserATNSimulator>) {
            return static_cast<T*>(_interpreter);
        } else {
            return dynamic_cast<T*>(_interpreter);
        }
    }

    using antlr4::Parser::enterRecursionRule;
    void enterRule(antlr4::ParserRuleContext* localctx, std::size_t state, std::size_t rule_index) override;
    void enterRecursionRule(antlr4::ParserRuleContext* localctx, std::size_t state, std::size_t rule_index,
                            int precedence) override;
    void unrollRecursionContexts(antlr4::ParserRuleContext* parentctx) override;
    // Parser::exitRule is not virtual; the generated rule functions call it
    // unqualified from the derived class, so they reach this one.
    void exitRule();
    // The runtime's, without its dynamic cast of the parent (see exitRule).
    void addContextToParseTree() override;

    std::size_t rule_depth() const noexcept { return depth_; }

    // Back to the first token with no rule open, for another parse of the
    // same tokens.
    void reset() override;
    // Back to the token at `token_index` with no rule open, to go on with a
    // parse whose entry rule's children before that token the sink took:
    // unlike reset, the sink keeps them, the count of syntax errors becomes
    // `syntax_errors`, and the entry rule's context, when entered again,
    // starts at `root_start` (the first parse's first token).
    void resume(std::size_t token_index, std::size_t syntax_errors, antlr4::Token* root_start);

    // The runtime's consume, building the smaller Leaf for a matched token.
    antlr4::Token* consume() override;

    // Tokens put into the stream for ones the file lacks (see ParseLimits::
    // missing_brackets), which the tree holds as error nodes, as it does
    // tokens the recovery conjures. Not owned.
    void set_put_tokens(std::vector<const antlr4::Token*> tokens) { put_ = std::move(tokens); }

    // Checked at every rule entry while set; not owned.
    void set_memory(const MemoryWatch* memory) noexcept { memory_ = memory; }

    // Rules whose context, when it ends with one child that is a rule
    // context and no error, the tree holds that child in its place: the
    // levels of an operator-precedence chain above a lone operand, which
    // are most of the nodes of an expression and mean nothing to a walker
    // that reads them as the operand itself. Indexed by rule.
    void set_pass_through_rules(std::vector<bool> rules) { pass_through_ = std::move(rules); }

private:
    // The simulator, when it is ours (the driver sets it), else null.
    CountingSimulator* counting_simulator() const;
    void check_entry();
    // At the entry of a rule: notes the entry rule's context, or hands the
    // entry rule's children to the sink and frees them when `entering` is
    // about to become the next.
    void on_entry(antlr4::ParserRuleContext* entering);
    void free_nodes() noexcept;
    // Puts the one child of `done`, a pass-through context that just ended,
    // in its place under the current context, and frees it.
    void pass_through(antlr4::ParserRuleContext* done);

    ParseBudget budget_;
    const MemoryWatch* memory_ = nullptr;
    std::size_t depth_ = 0;
    // The nodes this parser made, in the order it made them.
    std::vector<antlr4::tree::ParseTree*> nodes_;
    // Where the entry rule's context is among them.
    std::size_t root_node_ = SIZE_MAX;
    RootChildSink* sink_ = nullptr;
    RootChildWatch watch_;
    // The entry rule context's first token after resume (null: its own).
    antlr4::Token* root_start_ = nullptr;
    std::vector<bool> pass_through_;
    std::vector<const antlr4::Token*> put_;
};

}  // namespace zarnu_antlr
