#include "core/compact_string.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zarnu_core {

CompactString::CompactString(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
        if (!text.empty()) std::memcpy(inline_.bytes, text.data(), text.size());  // data() may be null
        inline_.size = static_cast<unsigned char>(text.size());
        inline_.tag = kInlineTag;
        return;
    }
    void* raw = ::operator new(sizeof(HeapBlock) + text.size());
    auto* block = new (raw) HeapBlock{};
    block->refs.store(1, std::memory_order_relaxed);
    block->size = text.size();
    std::memcpy(block->data(), text.data(), text.size());
    heap_.block = block;
    heap_.tag = kHeapTag;
}

CompactString::CompactString(const CompactString& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof(CompactString));
    if (!is_inline()) heap_.block->refs.fetch_add(1, std::memory_order_relaxed);
}

CompactString::CompactString(CompactString&& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof(CompactString));
    other.inline_.size = 0;
    other.inline_.tag = kInlineTag;
}

CompactString& CompactString::operator=(const CompactString& other) noexcept {
    if (this != &other) {
        CompactString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CompactString& CompactString::operator=(CompactString&& other) noexcept {
    if (this != &other) {
        release();
        std::memcpy(static_cast<void*>(this), &other, sizeof(CompactString));
        other.inline_.size = 0;
        other.inline_.tag = kInlineTag;
    }
    return *this;
}

CompactString::~CompactString() { release(); }

void CompactString::release() noexcept {
    if (is_inline()) return;
    if (heap_.block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        heap_.block->~HeapBlock();
        ::operator delete(heap_.block);
    }
    inline_.size = 0;
    inline_.tag = kInlineTag;
}

}  // namespace zarnu_core
