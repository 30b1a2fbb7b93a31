#pragma once
// Full-context predictions of the context-free attempt, kept from parse to
// parse for the whole process.
//
// Such a prediction (a decision predicted with the parser's rule stack from
// its first token, or after a context-free conflict) is cached in no DFA,
// and a parse remembers its sets only until it ends: every file computed
// again what the files before it had, on every thread, and in a run over
// many files most of the prediction time went there. Its choice, the steps
// it takes and the work each costs depend on nothing but the decision, the
// rule stack, the precedence, the tokens it reads (with whether each opening
// bracket has a closing one, which decides where it may jump over a
// bracketed stretch) and the parse's settings below. So the path of each
// such look-ahead is kept here, as a tree of steps under those keys, and a
// later look-ahead that meets a complete path takes its choice and is
// charged the work recorded for each step, in the same order: the same
// choice and the same work as computing it, on any thread, after any files.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "languages/antlr/prediction_costs.hpp"

namespace zarnu_antlr {

class FullContextMemo {
public:
    // Nodes kept at most (about 100 bytes each); past this the memo starts
    // afresh.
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
        std::uint32_t to = 0;  // the node it leads to (the memo's own)
    };

    // What a look-ahead starts from: the decision, the precedence, the rule
    // stack (invoking states, innermost first), and the settings of the
    // parse it depends on: the rule-depth limit, which may stop it, and
    // whether it passes runs of a token and jumps over brackets.
    struct Key {
        std::size_t decision = 0;
        int precedence = 0;
        std::size_t max_rule_depth = 0;
        bool pass_runs = false;
        bool jump_brackets = false;
        std::vector<std::uint32_t> stack;
        bool operator==(const Key& o) const {
            return decision == o.decision && precedence == o.precedence && max_rule_depth == o.max_rule_depth &&
                   pass_runs == o.pass_runs && jump_brackets == o.jump_brackets && stack == o.stack;
        }
    };

    // The kept look-ahead from `key` over the input: `advance(nullptr)`
    // moves to its first token, `advance(step)` past the step just taken,
    // and each returns the token then next with whether it opens a bracket
    // with a closing one. True when a complete path matched, with the work
    // of the start set, the steps (in order) and the choice; false when the
    // memo lacks part of it.
    template <class Advance>
    bool find(const Key& key, Advance&& advance, std::uint64_t& start_closures, std::vector<Step>& steps,
              std::size_t& alt) const {
        steps.clear();
        const std::shared_lock lock(mutex_);
        const auto start = starts_.find(key);
        if (start == starts_.end()) return false;
        start_closures = start->second.closures;
        std::uint32_t node = start->second.node;
        std::pair<std::size_t, bool> next = advance(nullptr);
        while (true) {
            const auto step = steps_.find(step_key(node, next.first, next.second));
            if (step == steps_.end()) return false;
            steps.push_back(step->second);
            node = step->second.to;
            if (alts_[node] != kGoesOn) {
                alt = alts_[node];
                return true;
            }
            next = advance(&steps.back());
        }
    }

    // Keeps a look-ahead from `key` that ended with the choice `alt` after
    // `steps` (their `to` is ignored).
    void keep(const Key& key, std::uint64_t start_closures, const std::vector<Step>& steps, std::size_t alt) {
        const std::unique_lock lock(mutex_);
        if (alts_.size() + steps.size() + 1 > kMaxNodes) {
            starts_.clear();
            steps_.clear();
            alts_.clear();
        }
        // Room for every node first: a step is never left leading nowhere
        // when memory runs out (a path cut short only ends in a node
        // without a choice, which no look-up takes).
        alts_.reserve(alts_.size() + steps.size() + 1);
        auto [it, added] = starts_.try_emplace(key, Start{});
        if (added) it->second = Start{new_node(), start_closures};
        std::uint32_t node = it->second.node;
        for (const Step& s : steps) {
            auto [at, fresh] = steps_.try_emplace(step_key(node, s.token, s.closed), s);
            if (fresh) at->second.to = s.self ? node : new_node();
            node = at->second.to;
        }
        alts_[node] = alt;
    }

private:
    static constexpr std::size_t kGoesOn = 0;  // no choice yet at a node

    struct Start {
        std::uint32_t node = 0;
        std::uint64_t closures = 0;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            std::size_t h = k.decision * 0x9E3779B97F4A7C15ull ^ static_cast<std::size_t>(k.precedence) ^
                            k.max_rule_depth << 2 ^ (k.pass_runs ? 1 : 0) ^ (k.jump_brackets ? 2 : 0);
            for (const std::uint32_t s : k.stack) h = (h ^ s) * 0x100000001B3ull;
            return h;
        }
    };
    static AddressKey step_key(std::uint32_t node, std::size_t token, bool closed) {
        return {node, token << 1 | (closed ? 1 : 0)};
    }
    std::uint32_t new_node() {
        alts_.push_back(kGoesOn);
        return static_cast<std::uint32_t>(alts_.size() - 1);
    }

    mutable std::shared_mutex mutex_;
    std::unordered_map<Key, Start, KeyHash> starts_;
    std::unordered_map<AddressKey, Step, AddressKeyHash> steps_;
    std::vector<std::size_t> alts_;  // by node: the choice made on reaching it, or kGoesOn
};

// The process's memo for the grammar of `atn`.
FullContextMemo& full_context_memo(const void* atn);

}  // namespace zarnu_antlr
