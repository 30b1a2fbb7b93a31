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
//
// Most look-aheads settle before their closures climb far out of the rule
// stack: they read only its innermost rules. A path is kept under those
// alone (with whether it read the whole stack), so a look-ahead from any
// stack that begins with them takes it; the deeper rules only decide whether
// the rule-depth limit stops it, which a look-up checks against the highest
// stack each step pushed.
//
// A fresh process would compute them all again for its first files, which
// is most of the work of a run over one small file. So the build keeps the
// paths its training parses took (`save`), and the process's memo looks
// them up in those bytes as they are (`start_from`), before its own.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "atn/ATN.h"

#include "languages/antlr/address_table.hpp"
#include "languages/antlr/prediction_costs.hpp"

namespace zarnu_antlr {

class FullContextMemo {
public:
    // Nodes kept at most (about 100 bytes each); past this the memo starts
    // afresh.
    static constexpr std::size_t kMaxNodes = std::size_t{1} << 18;

    // No push onto the rule stack (see Step::height).
    static constexpr std::int32_t kNoPush = INT32_MIN;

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
        // The deepest stack the step pushed, less the rule stack's depth
        // (kNoPush: none): the rule-depth limit stops it when that and the
        // stack's depth are above the limit.
        std::int32_t height = kNoPush;
        // The innermost rules of the stack the step read (not kept).
        std::uint32_t frames = 0;
    };

    // What a look-ahead starts from: the decision, the precedence, the rule
    // stack (invoking states, innermost first), and the settings of the
    // parse it depends on: the rule-depth limit, which may stop it, and
    // whether it passes runs of a token and jumps over brackets. A kept
    // path's key holds the innermost rules it read, and whether they are
    // the whole stack (then the stack must end there; else it must go on).
    struct Key {
        std::size_t decision = 0;
        int precedence = 0;
        std::size_t max_rule_depth = 0;
        bool pass_runs = false;
        bool jump_brackets = false;
        bool whole = true;
        std::vector<std::uint32_t> stack;
        bool operator==(const Key& o) const {
            return decision == o.decision && precedence == o.precedence && max_rule_depth == o.max_rule_depth &&
                   pass_runs == o.pass_runs && jump_brackets == o.jump_brackets && whole == o.whole &&
                   stack == o.stack;
        }
    };

    // What one thread found among the process's own paths (see find).
    class View;

    // The kept look-ahead from `stack` (the whole rule stack) over the
    // input: `advance(nullptr)` moves to its first token, `advance(step)`
    // past the step just taken, and each returns the token then next with
    // whether it opens a bracket with a closing one. True when a complete
    // path matched, kept under the stack's innermost rules, none of whose
    // steps the rule-depth limit would stop, with the work of the start
    // set, the steps (in order) and the choice; false when the memo lacks
    // part of it.
    // With `view`, the thread's own, the process's own paths are looked for
    // there first, without the memo's lock, and those found under the lock
    // are copied there. A path never changes once kept, so a copy gives
    // what the memo would; the view is emptied with the memo.
    template <class Advance>
    bool find(const Key& stack, Advance&& advance, std::uint64_t& start_closures, std::vector<Step>& steps,
              std::size_t& alt, View* view = nullptr) const {
        if (view != nullptr) follow(*view);
        const std::size_t depth = stack.stack.size();
        Key probe = stack;
        probe.stack.clear();
        const auto fits = [&](std::int32_t height) {
            return height == kNoPush ||
                   static_cast<std::int64_t>(depth) + height <= static_cast<std::int64_t>(stack.max_rule_depth);
        };
        for (std::size_t k = 0; k <= depth; ++k) {
            if (k != 0) probe.stack.push_back(stack.stack[k - 1]);
            probe.whole = k == depth;
            if (!has_length(k)) continue;
            // The trained paths never change: no lock. A path they lack in
            // part is looked for again from its start among the process's
            // own.
            if (trained_.find(probe, advance, fits, start_closures, steps, alt)) return true;
            if (view != nullptr && find_in_view(*view, probe, advance, fits, start_closures, steps, alt)) return true;
            if (find_own(probe, advance, fits, start_closures, steps, alt, view)) return true;
        }
        return false;
    }

    // Keeps a look-ahead from `key` (with the stack's rules it read) that
    // ended with the choice `alt` after `steps` (their `to` is ignored).
    void keep(const Key& key, std::uint64_t start_closures, std::int32_t start_height, const std::vector<Step>& steps,
              std::size_t alt) {
        const std::unique_lock lock(mutex_);
        if (alts_.size() + steps.size() + 1 > kMaxNodes) {
            starts_.clear();
            steps_.clear();
            alts_.clear();
            own_lengths_.store(0, std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);
        }
        // Room for every node first: a step is never left leading nowhere
        // when memory runs out (a path cut short only ends in a node
        // without a choice, which no look-up takes).
        alts_.reserve(alts_.size() + steps.size() + 1);
        auto [it, added] = starts_.try_emplace(key, Start{});
        if (added) {
            it->second = Start{new_node(), start_closures, start_height};
            own_lengths_.fetch_or(length_bit(key.stack.size()), std::memory_order_relaxed);
        }
        std::uint32_t node = it->second.node;
        for (const Step& s : steps) {
            auto [at, fresh] = steps_.try_emplace(step_key(node, s.token, s.closed), s);
            if (fresh) at->second.to = s.self ? node : new_node();
            node = at->second.to;
        }
        alts_[node] = alt;
    }

    // The memo's paths as bytes that `start_from` reads: those of the
    // process's own, for the grammar whose ATN has `fingerprint`.
    std::string save(std::uint64_t fingerprint) const;

    // Empties the memo and makes it look up the paths of `trained` (bytes
    // `save` wrote, which must outlive the memo) first. False, with the memo
    // empty and nothing trained, when they are damaged or written for
    // another grammar than the one of `fingerprint`. No look-up may run
    // meanwhile.
    bool start_from(std::string_view trained, std::uint64_t fingerprint);

    // Nodes of the process's own paths.
    std::size_t size() const {
        const std::shared_lock lock(mutex_);
        return alts_.size();
    }

    // The hash `save` writes for a key: the same on every build.
    static std::uint64_t key_hash(const Key& k) noexcept {
        std::uint64_t h = static_cast<std::uint64_t>(k.decision) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.precedence)) ^
                          static_cast<std::uint64_t>(k.max_rule_depth) << 3 ^ (k.pass_runs ? 1 : 0) ^
                          (k.jump_brackets ? 2 : 0) ^ (k.whole ? 4 : 0);
        for (const std::uint32_t s : k.stack) h = (h ^ s) * 0x100000001B3ull;
        return h;
    }

private:
    static constexpr std::size_t kGoesOn = 0;  // no choice yet at a node

    // Paths as `save` wrote them, read in place. The bytes are little-endian
    // words: a header, the starts sorted by key hash, their keys, each
    // node's first step, each node's choice, and the steps sorted by node
    // and token (see save).
    class Trained {
    public:
        bool read(std::string_view bytes, std::uint64_t fingerprint);
        void clear() noexcept { *this = Trained{}; }

        template <class Advance, class Fits>
        bool find(const Key& key, Advance& advance, const Fits& fits, std::uint64_t& start_closures,
                  std::vector<Step>& steps, std::size_t& alt) const {
            if (starts_ == 0) return false;
            std::uint32_t node = 0;
            std::int32_t height = kNoPush;
            if (!start(key, node, start_closures, height) || !fits(height)) return false;
            steps.clear();
            std::pair<std::size_t, bool> next = advance(nullptr);
            while (true) {
                Step step;
                if (!this->step(node, next.first, next.second, step) || !fits(step.height)) return false;
                steps.push_back(step);
                node = step.to;
                const std::uint32_t choice = word(alts_at_ + 4 * std::size_t{node});
                if (choice != kGoesOn) {
                    alt = choice;
                    return true;
                }
                next = advance(&steps.back());
            }
        }
        std::uint64_t lengths() const noexcept { return lengths_; }

        static constexpr std::size_t kHeaderWords = 8;
        static constexpr std::size_t kStartWords = 7;  // hash (2), key offset, node, closures (2), height
        static constexpr std::size_t kStepWords = 9;   // token (2), flags, to, configs (2), closures (2), height
        static constexpr char kMagic[8] = {'z', 'a', 'r', 'n', 'u', 'f', 'c', '2'};

    private:
        std::uint32_t word(std::size_t at) const noexcept {
            std::uint32_t w;
            std::memcpy(&w, bytes_ + at, 4);
            return w;
        }
        std::uint64_t wide(std::size_t at) const noexcept { return word(at) | std::uint64_t{word(at + 4)} << 32; }
        bool start(const Key& key, std::uint32_t& node, std::uint64_t& closures, std::int32_t& height) const;
        bool step(std::uint32_t node, std::size_t token, bool closed, Step& out) const;
        bool key_at(std::size_t offset, const Key& key) const;

        const char* bytes_ = nullptr;
        std::size_t starts_ = 0, nodes_ = 0, steps_ = 0, key_words_ = 0;
        // Byte offsets of the tables.
        std::size_t starts_at_ = 0, keys_at_ = 0, firsts_at_ = 0, alts_at_ = 0, steps_at_ = 0;
        std::uint64_t lengths_ = 0;  // as own_lengths_
    };
    Trained trained_;

    struct Start {
        std::uint32_t node = 0;
        std::uint64_t closures = 0;
        std::int32_t height = kNoPush;
    };

    // Which lengths of kept stacks there are (bit 63: 63 or more), so that
    // a look-up tries only those.
    static std::uint64_t length_bit(std::size_t k) noexcept { return std::uint64_t{1} << std::min<std::size_t>(k, 63); }
    bool has_length(std::size_t k) const noexcept {
        return ((own_lengths_.load(std::memory_order_relaxed) | trained_.lengths()) & length_bit(k)) != 0;
    }
    std::atomic<std::uint64_t> own_lengths_{0};

    template <class Advance, class Fits>
    bool find_own(const Key& key, Advance& advance, const Fits& fits, std::uint64_t& start_closures,
                  std::vector<Step>& steps, std::size_t& alt, View* view) const {
        steps.clear();
        const std::shared_lock lock(mutex_);
        const auto start = starts_.find(key);
        if (start == starts_.end()) return false;
        const auto step_of = [&](std::uint32_t node, std::size_t token, bool closed) -> const Step* {
            const auto step = steps_.find(step_key(node, token, closed));
            return step == steps_.end() ? nullptr : &step->second;
        };
        const auto choice_of = [&](std::uint32_t node) { return &alts_[node]; };
        if (!follow_path(start->second, advance, fits, start_closures, steps, alt, step_of, choice_of)) return false;
        if (view != nullptr) copy_path(*view, key, start->second, steps);
        return true;
    }
    // Follows the path from `start` over the input, as find describes:
    // `step_of(node, token, closed)` gives the step kept there, and
    // `choice_of(node)` the choice at a node (null: unknown, as none).
    template <class Advance, class Fits, class StepOf, class ChoiceOf>
    static bool follow_path(const Start& start, Advance& advance, const Fits& fits, std::uint64_t& start_closures,
                            std::vector<Step>& steps, std::size_t& alt, const StepOf& step_of,
                            const ChoiceOf& choice_of) {
        if (!fits(start.height)) return false;
        start_closures = start.closures;
        std::uint32_t node = start.node;
        std::pair<std::size_t, bool> next = advance(nullptr);
        while (true) {
            const Step* step = step_of(node, next.first, next.second);
            if (step == nullptr || !fits(step->height)) return false;
            steps.push_back(*step);
            node = step->to;
            const std::size_t* choice = choice_of(node);
            if (choice == nullptr) return false;
            if (*choice != kGoesOn) {
                alt = *choice;
                return true;
            }
            next = advance(&steps.back());
        }
    }
    // Empties `view` when the memo was emptied since it was filled.
    void follow(View& view) const;
    // Copies a path just found (its start and steps, all of this memo) into
    // `view`; the caller holds the lock.
    void copy_path(View& view, const Key& key, const Start& start, const std::vector<Step>& steps) const;
    // find_own over the paths `view` holds, without the lock.
    template <class Advance, class Fits>
    bool find_in_view(const View& view, const Key& key, Advance& advance, const Fits& fits,
                      std::uint64_t& start_closures, std::vector<Step>& steps, std::size_t& alt) const;
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return key_hash(k);
        }
    };
    static AddressKey step_key(std::uint32_t node, std::size_t token, bool closed) {
        return {node, token << 1 | (closed ? 1 : 0)};
    }
    // The same by node + 1, so that node 0 is no empty key of a View's table.
    static AddressKey view_step_key(std::uint32_t node, std::size_t token, bool closed) {
        return {std::uintptr_t{node} + 1, token << 1 | (closed ? 1 : 0)};
    }
    std::uint32_t new_node() {
        alts_.push_back(kGoesOn);
        return static_cast<std::uint32_t>(alts_.size() - 1);
    }

    mutable std::shared_mutex mutex_;
    // Counts the times the own paths were emptied (see View); changed under
    // the mutex.
    std::atomic<std::uint64_t> generation_{1};
    std::unordered_map<Key, Start, KeyHash> starts_;
    std::unordered_map<AddressKey, Step, AddressKeyHash> steps_;
    std::vector<std::size_t> alts_;  // by node: the choice made on reaching it, or kGoesOn
};

// The process's own paths that one thread found, by the same keys: their
// starts, their steps and each node's choice (kGoesOn where the look-ahead
// goes on), and the memo's generation they were found in: once the memo is
// emptied, the view is too, at its next look-up.
class FullContextMemo::View {
private:
    friend class FullContextMemo;
    std::uint64_t generation = 0;
    std::unordered_map<Key, Start, KeyHash> starts;
    AddressTable<AddressKey, Step, AddressKeyHash> steps;
    // By node + 1, so that node 0 is no empty key.
    AddressTable<AddressKey, std::size_t, AddressKeyHash> alts;
};

inline void FullContextMemo::follow(View& view) const {
    const std::uint64_t now = generation_.load(std::memory_order_acquire);
    if (view.generation == now) return;
    view.starts.clear();
    view.steps = {};
    view.alts = {};
    view.generation = now;
}

inline void FullContextMemo::copy_path(View& view, const Key& key, const Start& start,
                                       const std::vector<Step>& steps) const {
    follow(view);
    view.starts[key] = start;
    std::uint32_t node = start.node;
    for (const Step& s : steps) {
        *view.alts.insert({std::uintptr_t{node} + 1, 0}).first = alts_[node];
        *view.steps.insert(view_step_key(node, s.token, s.closed)).first = s;
        node = s.to;
    }
    *view.alts.insert({std::uintptr_t{node} + 1, 0}).first = alts_[node];
}

template <class Advance, class Fits>
bool FullContextMemo::find_in_view(const View& view, const Key& key, Advance& advance, const Fits& fits,
                                   std::uint64_t& start_closures, std::vector<Step>& steps, std::size_t& alt) const {
    steps.clear();
    const auto start = view.starts.find(key);
    if (start == view.starts.end()) return false;
    return follow_path(
        start->second, advance, fits, start_closures, steps, alt,
        [&](std::uint32_t node, std::size_t token, bool closed) { return view.steps.find(view_step_key(node, token, closed)); },
        [&](std::uint32_t node) { return view.alts.find({std::uintptr_t{node} + 1, 0}); });
}

// The process's memo for the grammar of `atn`; made on first use, starting
// from the trained paths added for that grammar (add_trained_full_context),
// if any.
FullContextMemo& full_context_memo(const antlr4::atn::ATN& atn);

// Trained paths (FullContextMemo::save's bytes, each preceded by its size
// as eight little-endian bytes) that memos made from now on start from:
// each takes the one written for its grammar. The bytes must outlive the
// process's memos. Call before any parse.
void add_trained_full_context(std::string_view bundle);

}  // namespace zarnu_antlr
