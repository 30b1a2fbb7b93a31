#pragma once
// The prediction's configurations, made and dropped by the million in a run
// (most live for one closure), from a per-thread list of freed blocks of
// their size instead of the allocator: a tenth of the parse time went to
// allocating and freeing them.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "atn/ATNConfig.h"

namespace zarnu_antlr {

// Freed blocks of `Size` bytes, per thread, up to a bound past which they go
// back to the allocator (a block freed on another thread than the one that
// took it joins that thread's list). The list frees its blocks as its thread
// ends; a block freed after that goes back to the allocator.
template <std::size_t Size>
class BlockPool {
public:
    static void* take() {
        if (!ended()) {
            List& free = list();
            if (free.head != nullptr) {
                Node* node = free.head;
                free.head = node->next;
                --free.count;
                return node;
            }
        }
        return ::operator new(Size);
    }

    static void give(void* block) noexcept {
        if (!ended()) {
            List& free = list();
            if (free.count < kMaxFree) {
                free.head = new (block) Node{free.head};
                ++free.count;
                return;
            }
        }
        ::operator delete(block, Size);
    }

private:
    static_assert(Size >= sizeof(void*));
    // About a third of a megabyte of configurations: more than the
    // closures of a step drop at once, little beside a parse's memory.
    static constexpr std::size_t kMaxFree = 4 * 1024;

    struct Node {
        Node* next;
    };
    struct List {
        Node* head = nullptr;
        std::size_t count = 0;
        ~List() {
            while (head != nullptr) {
                Node* node = head;
                head = node->next;
                ::operator delete(node, Size);
            }
            ended() = true;
        }
    };
    // Trivially destroyed, so it may be read after the list is gone.
    static bool& ended() noexcept {
        thread_local bool gone = false;
        return gone;
    }
    static List& list() noexcept {
        thread_local List free;
        return free;
    }
};

// The allocator of a shared configuration's one block (its count and the
// object), from BlockPool.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(BlockPool<sizeof(T)>::take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p, n * sizeof(T));
            return;
        }
        BlockPool<sizeof(T)>::give(p);
    }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

// std::make_shared<ATNConfig>(args...), from the pool.
template <class... Args>
Ref<antlr4::atn::ATNConfig> make_config(Args&&... args) {
    return std::allocate_shared<antlr4::atn::ATNConfig>(PoolAllocator<antlr4::atn::ATNConfig>{},
                                                        std::forward<Args>(args)...);
}

}  // namespace zarnu_antlr
