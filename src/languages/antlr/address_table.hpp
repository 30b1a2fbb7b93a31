#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarnu_antlr {

// A hash table for keys made of addresses, for the prediction's tables
// that are looked up on every closure step: one array, linear probing, a
// power-of-two size, so a look-up is a few instructions and one or two cache
// lines where a node-based map costs a division and a pointer chase. A slot
// is free while its key is the value-initialized one (a null address), which
// is never inserted. Values move when the table grows: a pointer to one
// lasts until the next insert.
template <typename Key, typename Value, typename Hash>
class AddressTable {
public:
    std::size_t size() const noexcept { return size_; }

    Value* find(const Key& key) noexcept {
        if (size_ == 0) return nullptr;
        for (std::size_t i = slot(key);; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (s.key == Key{}) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    const Value* find(const Key& key) const noexcept { return const_cast<AddressTable*>(this)->find(key); }

    // The value of `key`, value-initialized when new, and whether it is.
    std::pair<Value*, bool> insert(const Key& key) {
        // At most half full: a look-up that misses then probes about two
        // slots on average, where three quarters full it probes eight.
        if ((size_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = slot(key);; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (s.key == Key{}) {
                s.key = key;
                ++size_;
                return {&s.value, true};
            }
            if (s.key == key) return {&s.value, false};
        }
    }

    // Room for `n` entries without growing.
    void reserve(std::size_t n) {
        if (n * 2 <= slots_.size()) return;
        std::size_t size = 64;
        while (n * 2 > size) size *= 2;
        rehash(size);
    }

    // Calls f(key, value) for every entry.
    template <typename F>
    void for_each(F&& f) {
        for (Slot& s : slots_) {
            if (!(s.key == Key{})) f(static_cast<const Key&>(s.key), s.value);
        }
    }

private:
    struct Slot {
        Key key{};
        Value value{};
    };

    std::size_t mask() const noexcept { return slots_.size() - 1; }
    // Addresses are aligned and close together: mix the high bits down
    // before the mask keeps the low ones.
    std::size_t slot(const Key& key) const noexcept {
        std::uint64_t h = Hash{}(key);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask();
    }
    void grow() { rehash(slots_.empty() ? 64 : slots_.size() * 2); }
    void rehash(std::size_t slots) {
        std::vector<Slot> old(slots);
        old.swap(slots_);
        size_ = 0;
        for (Slot& s : old) {
            if (!(s.key == Key{})) *insert(s.key).first = std::move(s.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace zarnu_antlr
