#include "metrics/u32_set.hpp"

#include <utility>

namespace zarnu_metrics {

std::uint32_t U32Set::const_iterator::operator*() const noexcept {
    return i_ < set_->slots_.size() ? set_->slots_[i_] : kFree;
}

U32Set::const_iterator& U32Set::const_iterator::operator++() noexcept {
    ++i_;
    settle();
    return *this;
}

void U32Set::const_iterator::settle() noexcept {
    const std::size_t n = set_->slots_.size();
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
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(value, mask);; i = (i + 1) & mask) {
        if (slots_[i] == value) return true;
        if (slots_[i] == kFree) return false;
    }
}

void U32Set::swap(U32Set& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(in_slots_, other.in_slots_);
    std::swap(has_all_ones_, other.has_all_ones_);
}

void U32Set::insert_all(const U32Set& other) {
    if (&other == this) return;
    for (std::uint32_t value : other) insert(value);
}

void U32Set::grow() {
    std::vector<std::uint32_t> old(slots_.empty() ? 16 : slots_.size() * 2, kFree);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t value : old) {
        if (value == kFree) continue;
        std::size_t i = slot_of(value, mask);
        while (slots_[i] != kFree) i = (i + 1) & mask;
        slots_[i] = value;
    }
}

}  // namespace zarnu_metrics
