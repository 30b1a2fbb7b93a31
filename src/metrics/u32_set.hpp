#pragma once
// A set of unsigned 32-bit numbers in one flat table.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

namespace zarnu_metrics {

// Open-addressing hash set of 32-bit numbers (line numbers, key ids). Every
// token of a file reports its line and its Halstead key, so this stays a flat
// table without per-element allocation.
class U32Set {
public:
    // Unordered iteration over the numbers.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::uint32_t;

        const_iterator() = default;
        std::uint32_t operator*() const noexcept;
        const_iterator& operator++() noexcept;
        const_iterator operator++(int) noexcept {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept { return a.i_ == b.i_; }

    private:
        friend class U32Set;
        const_iterator(const U32Set* set, std::size_t i) noexcept : set_(set), i_(i) { settle(); }
        void settle() noexcept;
        const U32Set* set_ = nullptr;
        std::size_t i_ = 0;  // slot index; slot_count() is the all-ones value
    };

    U32Set() noexcept = default;
    U32Set(const U32Set& other);
    U32Set& operator=(const U32Set& other);
    U32Set(U32Set&& other) noexcept { swap(other); }
    U32Set& operator=(U32Set&& other) noexcept {
        U32Set taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~U32Set() = default;

    // True when the number was not there yet.
    bool insert(std::uint32_t value) {
        if (value != kFree && (std::size_t{in_slots_} + 1) * 2 <= slot_count()) {
            const std::size_t mask = slot_count() - 1;
            for (std::size_t i = slot_of(value, mask);; i = (i + 1) & mask) {
                if (slots_[i] == value) return false;
                if (slots_[i] == kFree) {
                    slots_[i] = value;
                    ++in_slots_;
                    return true;
                }
            }
        }
        return insert_growing(value);
    }
    bool contains(std::uint32_t value) const noexcept;
    std::size_t size() const noexcept { return in_slots_ + (has_all_ones_ ? 1 : 0); }
    bool empty() const noexcept { return size() == 0; }
    void swap(U32Set& other) noexcept;
    // Set union.
    void insert_all(const U32Set& other);

    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, slot_count() + 1); }

private:
    // The all-ones value marks a free slot; that number itself is kept
    // in a flag.
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    // Fibonacci hashing: consecutive numbers spread over the whole table.
    static std::size_t slot_of(std::uint32_t value, std::size_t mask) noexcept {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(value) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    // insert when the number is the all-ones value or the table must grow first.
    bool insert_growing(std::uint32_t value);
    void grow();
    std::size_t slot_count() const noexcept { return slot_bits_ == 0 ? 0 : std::size_t{1} << slot_bits_; }
    // Sets stay small: a space's lines and keys, one per space of a file.
    std::unique_ptr<std::uint32_t[]> slots_;  // slot_count() of them
    std::uint32_t in_slots_ = 0;
    std::uint8_t slot_bits_ = 0;  // log2 of the slot count; 0: no table
    bool has_all_ones_ = false;
};

}  // namespace zarnu_metrics
