#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace zarnu_antlr {

// An address (or a number) paired with a number, as a hash key.
struct AddressKey {
    std::uintptr_t first;
    std::size_t second;
    bool operator==(const AddressKey& o) const noexcept { return first == o.first && second == o.second; }
};
struct AddressKeyHash {
    std::size_t operator()(const AddressKey& k) const noexcept {
        return std::hash<std::uintptr_t>{}(k.first) * 0x9E3779B97F4A7C15ull ^ std::hash<std::size_t>{}(k.second);
    }
};

// What the cached prediction steps of one DFA cache cost when they were
// computed: the closure steps of a look-ahead step (by the state it starts
// from and the token) and of a decision's start state (by decision and
// precedence). A prediction that finds a step cached is charged this again,
// so its work, and whether it passes the work limit, are the same whatever
// the cache held before. Keyed by the cache's own states: emptied with it.
class PredictionCosts {
public:
    void record_step(const void* from, std::size_t token, std::uint64_t closures) {
        steps_[{reinterpret_cast<std::uintptr_t>(from), token}] = closures;
    }
    const std::uint64_t* step(const void* from, std::size_t token) const {
        return find(steps_, {reinterpret_cast<std::uintptr_t>(from), token});
    }

    void record_start(std::size_t decision, int precedence, std::uint64_t closures) {
        starts_[{decision, static_cast<std::size_t>(precedence)}] = closures;
    }
    const std::uint64_t* start(std::size_t decision, int precedence) const {
        return find(starts_, {decision, static_cast<std::size_t>(precedence)});
    }

    // Every recorded step as f(from, token, closures), and every start as
    // f(decision, precedence, closures), in no particular order.
    template <class F>
    void each_step(F&& f) const {
        for (const auto& [key, closures] : steps_) f(reinterpret_cast<const void*>(key.first), key.second, closures);
    }
    template <class F>
    void each_start(F&& f) const {
        for (const auto& [key, closures] : starts_) f(key.first, static_cast<int>(key.second), closures);
    }

    void clear() {
        steps_.clear();
        starts_.clear();
    }

private:
    using Map = std::unordered_map<AddressKey, std::uint64_t, AddressKeyHash>;

    static const std::uint64_t* find(const Map& map, const AddressKey& key) {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }

    Map steps_;
    Map starts_;
};

}  // namespace zarnu_antlr
