#pragma once
// Immutable string: up to 23 bytes live inside the value, longer texts are
// allocated once and shared through an atomic reference count, so copies
// never copy text.
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarnu_core {

class CompactString {
public:
    static constexpr std::size_t kInlineCapacity = 23;

    CompactString() noexcept { inline_.size = 0; inline_.tag = kInlineTag; }
    CompactString(std::string_view text);
    CompactString(const char* text) : CompactString(std::string_view(text)) {}
    CompactString(const std::string& text) : CompactString(std::string_view(text)) {}
    CompactString(const CompactString& other) noexcept;
    CompactString(CompactString&& other) noexcept;
    CompactString& operator=(const CompactString& other) noexcept;
    CompactString& operator=(CompactString&& other) noexcept;
    ~CompactString();

    std::string_view view() const noexcept {
        if (is_inline()) return {inline_.bytes, inline_.size};
        return {heap_.block->data(), heap_.block->size};
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return size() == 0; }
    bool is_inline() const noexcept { return inline_.tag == kInlineTag; }

    friend bool operator==(const CompactString& a, const CompactString& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const CompactString& a, std::string_view b) noexcept { return a.view() == b; }
    // Byte order; a prefix sorts before the longer text.
    friend std::strong_ordering operator<=>(const CompactString& a, const CompactString& b) noexcept {
        return a.view().compare(b.view()) <=> 0;
    }

private:
    struct HeapBlock {
        std::atomic<std::uint32_t> refs;
        std::size_t size;
        char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
    };
    static constexpr unsigned char kInlineTag = 0;
    static constexpr unsigned char kHeapTag = 1;

    struct Inline {
        char bytes[kInlineCapacity];
        unsigned char size;
        unsigned char tag;
    };
    struct Heap {
        HeapBlock* block;
        char pad[kInlineCapacity + 1 - sizeof(HeapBlock*)];
        unsigned char tag;
    };
    union {
        Inline inline_;
        Heap heap_;
    };
    void release() noexcept;
};

}  // namespace zarnu_core

template <>
struct std::hash<zarnu_core::CompactString> {
    std::size_t operator()(const zarnu_core::CompactString& s) const noexcept {
        return std::hash<std::string_view>{}(s.view());
    }
};
