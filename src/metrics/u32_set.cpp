#include "metrics/u32_set.hpp"

#include <algorithm>
#include <utility>

namespace zarnu_metrics {

U32Set::U32Set(const U32Set& other)
    : in_slots_(other.in_slots_), slot_bits_(other.slot_bits_), has_all_ones_(other.has_all_ones_) {
    if (other.slots_) {
        slots_ = std::make_unique_for_overwrite<std::uint32_t[]>(slot_count());
        std::copy_n(other.slots_.get(), slot_count(), slots_.get());
    }
}

U32Set& U32Set::operator=(const U32Set& other) {
    if (this != &other) {
        U32Set copy(other);
        swap(copy);
    }
    return *this;
}

std::uint32_t U32Set::const_iterator::operator*() const noexcept {
    return i_ < set_->slot_count() ? set_->slots_[i_] : kFree;
}

U32Set::const_iterator& U32Set::const_iterator::operator++() noexcept {
    ++i_;
    settle();
    return *this;
}

void U32Set::const_iterator::settle() noexcept {
    const std::size_t n = set_->slot_count();
    while (i_ < n && set_->slots_[i_] == kFree) ++i_;
    if (i_ == n && !set_->has_all_ones_) i_ = n + 1;
}

bool U32Set::insert_growing(std::uint32_t value) {
    if (value == kFree) {
        if (has_all_ones_) return false;
        has_all_ones_ = true;
        return true;
    }
    grow();
    return insert(value);
}

bool U32Set::contains(std::uint32_t value) const noexcept {
    if (value == kFree) return has_all_ones_;
    if (!slots_) return false;
    const std::size_t mask = slot_count() - 1;
    for (std::size_t i = slot_of(value, mask);; i = (i + 1) & mask) {
        if (slots_[i] == value) return true;
        if (slots_[i] == kFree) return false;
    }
}

void U32Set::swap(U32Set& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(in_slots_, other.in_slots_);
    std::swap(slot_bits_, other.slot_bits_);
    std::swap(has_all_ones_, other.has_all_ones_);
}

void U32Set::insert_all(const U32Set& other) {
    if (&other == this) return;
    for (std::uint32_t value : other) insert(value);
}

void U32Set::grow() {
    const std::size_t old_count = slot_count();
    const std::uint8_t bits = slot_bits_ == 0 ? 4 : static_cast<std::uint8_t>(slot_bits_ + 1);
    auto table = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{1} << bits);
    std::fill_n(table.get(), std::size_t{1} << bits, kFree);
    std::unique_ptr<std::uint32_t[]> old = std::exchange(slots_, std::move(table));
    slot_bits_ = bits;
    const std::size_t mask = slot_count() - 1;
    for (std::size_t k = 0; k < old_count; ++k) {
        const std::uint32_t value = old[k];
        if (value == kFree) continue;
        std::size_t i = slot_of(value, mask);
        while (slots_[i] != kFree) i = (i + 1) & mask;
        slots_[i] = value;
    }
}

}  // namespace zarnu_metrics
