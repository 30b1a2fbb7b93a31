#pragma once
// Full-context predictions of the context-free attempt, kept from parse to
// parse on one thread.
//
// Such a prediction (a decision predicted with the parser's rule stack from
// its first token, or after a context-free conflict) is cached in no DFA,
// and a parse remembers its sets only until it ends: every file computed
// again what the files before it had, and in a run over many files most of
// the prediction time went there. Its outcome, the steps it takes and the
// work each costs depend on nothing but the decision, the rule stack, the
// precedence and the tokens it reads (with whether each opening bracket has
// a closing one, which decides where it may jump over a bracketed stretch).
// So the path of each such look-ahead is kept here, as a tree of steps under
// the decision and rule stack, and a later look-ahead that meets a complete
// path takes its choice and is charged the work recorded for each step, in
// the same order: the same choice and the same work as computing it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "languages/antlr/prediction_costs.hpp"

namespace zarnu_antlr {

class FullContextMemo {
public:
    // Nodes kept at most; past this the memo starts afresh.
    static constexpr std::size_t kMaxNodes = std::size_t{1} << 18;

    // One step of a look-ahead: the token it read, whether that token
    // opened a bracket with a closing one, whether the step jumped to that
    // closing bracket, whether it led back to the set it started from
    // (which passes a run of such tokens), and what it cost.
    struct Step {
        std::size_t token = 0;
        bool closed = false;
        bool jump = false;
        bool self = false;
        std::uint64_t configs = 0;
        std::uint64_t closures = 0;
        std::uint32_t to = 0;  // the node it leads to
    };
    // Where a decision's look-ahead starts, with the work of its start set.
    struct Start {
        std::uint32_t node = 0;
        std::uint64_t closures = 0;
    };
    static constexpr std::size_t kGoesOn = 0;

    // What else a look-ahead depends on: the rule-depth limit, which may
    // stop it, and whether it passes runs and jumps over brackets. A parse
    // with others starts the memo afresh.
    void use_with(std::size_t max_rule_depth, bool pass_runs, bool jump_brackets) {
        const Settings settings{max_rule_depth, pass_runs, jump_brackets};
        if (settings == settings_) return;
        clear();
        settings_ = settings;
    }

    // The start of `decision` under `stack` (the invoking states, innermost
    // first) and `precedence`; null if none was kept.
    const Start* start(std::size_t decision, int precedence, const std::vector<std::uint32_t>& stack) const {
        const auto it = starts_.find(StartKey{decision, precedence, stack});
        return it == starts_.end() ? nullptr : &it->second;
    }
    // The step from `node` on `token`; null if none was kept.
    const Step* step(std::uint32_t node, std::size_t token, bool closed) const {
        const auto it = steps_.find({node, token << 1 | (closed ? 1 : 0)});
        return it == steps_.end() ? nullptr : &it->second;
    }
    // The choice made on reaching `node`, or kGoesOn.
    std::size_t alt(std::uint32_t node) const { return alts_[node]; }

    // Keeps a look-ahead that ended with the choice `alt` after `steps`
    // (their `to` is ignored).
    void keep(std::size_t decision, int precedence, const std::vector<std::uint32_t>& stack,
              std::uint64_t start_closures, const std::vector<Step>& steps, std::size_t alt) {
        if (alts_.size() + steps.size() + 1 > kMaxNodes) clear();
        auto [it, added] = starts_.try_emplace(StartKey{decision, precedence, stack}, Start{});
        if (added) it->second = Start{new_node(), start_closures};
        std::uint32_t node = it->second.node;
        for (const Step& s : steps) {
            auto [at, fresh] = steps_.try_emplace({node, s.token << 1 | (s.closed ? 1 : 0)}, s);
            if (fresh) at->second.to = s.self ? node : new_node();
            node = at->second.to;
        }
        alts_[node] = alt;
    }

    void clear() {
        starts_.clear();
        steps_.clear();
        alts_.clear();
    }

private:
    std::uint32_t new_node() {
        alts_.push_back(kGoesOn);
        return static_cast<std::uint32_t>(alts_.size() - 1);
    }

    struct Settings {
        std::size_t max_rule_depth = 0;
        bool pass_runs = false;
        bool jump_brackets = false;
        bool operator==(const Settings& o) const {
            return max_rule_depth == o.max_rule_depth && pass_runs == o.pass_runs && jump_brackets == o.jump_brackets;
        }
    };
    Settings settings_;
    struct StartKey {
        std::size_t decision;
        int precedence;
        std::vector<std::uint32_t> stack;
        bool operator==(const StartKey& o) const {
            return decision == o.decision && precedence == o.precedence && stack == o.stack;
        }
    };
    struct StartKeyHash {
        std::size_t operator()(const StartKey& k) const noexcept {
            std::size_t h = k.decision * 0x9E3779B97F4A7C15ull ^ static_cast<std::size_t>(k.precedence);
            for (const std::uint32_t s : k.stack) h = (h ^ s) * 0x100000001B3ull;
            return h;
        }
    };
    std::unordered_map<StartKey, Start, StartKeyHash> starts_;
    std::unordered_map<AddressKey, Step, AddressKeyHash> steps_;
    std::vector<std::size_t> alts_;  // by node
};

// The calling thread's memo for the grammar of `atn`.
FullContextMemo& this_thread_full_context_memo(const void* atn);

}  // namespace zarnu_antlr
