#pragma once
// Where the long look-aheads of one parse meet.
//
// A decision met at every element of a long run can read to the run's end
// each time: at each of a member's stacked Java annotations the modifier
// loop asks whether the annotation is a modifier or begins the member's
// type, which only the token after the last annotation tells. The run is
// read once per element, quadratic in its length (4,000 annotations took
// five seconds).
//
// A context-free look-ahead step depends on nothing but the DFA state it
// starts from and the input from its token on. So once a look-ahead has
// passed a state at a token and ended in an accepting state, any later one
// of the same parse that comes to that state at that token would end in the
// same accepting state, and can take it at once. Each element's look-ahead
// then stops where it meets the one before it, a few tokens in.
//
// Only look-aheads past kFrom steps are looked up and kept, so short ones,
// nearly all of them, pay a count per step.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "languages/antlr/address_table.hpp"
#include "languages/antlr/prediction_costs.hpp"

namespace zarnu_antlr {

template <class State>
class LookAheadMemo {
public:
    static constexpr std::size_t kFrom = 8;
    // Entries kept at most; past this the memo starts afresh.
    static constexpr std::size_t kMaxEntries = std::size_t{1} << 20;

    // A look-ahead begins.
    void begin() noexcept {
        walk_.clear();
        steps_ = 0;
    }

    // The look-ahead steps from `state` at token `index`: the accepting
    // state an earlier one went on to from there, or null.
    State* step(const State* state, std::size_t index) {
        if (++steps_ < kFrom) return nullptr;
        const AddressKey key{reinterpret_cast<std::uintptr_t>(state), index};
        if (State* const* known = ends_.find(key)) return *known;
        walk_.push_back(key);
        return nullptr;
    }

    // The look-ahead ended in the accepting state `end`, which decides by
    // itself (no predicate, no full-context prediction to follow).
    void end(State* end) {
        if (walk_.empty()) return;
        if (ends_.size() + walk_.size() > kMaxEntries) ends_ = {};
        for (const AddressKey& key : walk_) *ends_.insert(key).first = end;
        walk_.clear();
    }

    // The look-ahead ended otherwise (an error, a predicate, full context).
    void abandon() noexcept { walk_.clear(); }

    // The DFA states may change meaning (another prediction mode) or go.
    void clear() {
        ends_ = {};
        walk_.clear();
    }

private:
    AddressTable<AddressKey, State*, AddressKeyHash> ends_;
    std::vector<AddressKey> walk_;  // of the current look-ahead, from step kFrom on
    std::size_t steps_ = 0;
};

}  // namespace zarnu_antlr
