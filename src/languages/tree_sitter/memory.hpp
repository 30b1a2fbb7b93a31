#pragma once
// The runtime's memory: every tree-sitter allocation goes through functions
// of ours, which turn a failed allocation into std::bad_alloc where the
// runtime would abort; what a parse takes is counted against its budget (by
// the allocator's own per-thread totals where it keeps them, else by those
// functions), so that a parse can be cancelled before it exhausts the
// process.
#include <cstddef>
#include <cstdint>

namespace zarnu_tree_sitter::memory {

// Installs the allocator; once per process, from any thread, before the
// first parse.
void install_allocator();

// The bytes the runtime has asked to allocate on this thread since it
// started (sizes as requested, never given back by a free).
std::uint64_t requested_bytes() noexcept;

// The most one parse may allocate: half of the smallest of the machine's
// memory and the process's address-space and data-segment limits.
std::size_t default_parse_budget();

// Counts what the runtime allocates on this thread while alive (freeing
// counts back), against `limit`. One per parse.
class ParseBudget {
public:
    explicit ParseBudget(std::size_t limit) noexcept;
    ~ParseBudget();
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;

    bool exceeded() const noexcept;
    // Adds an allocation (less a release) to the budget of this thread's
    // parse, if one is under way.
    static void count(std::int64_t bytes) noexcept;

private:
    std::int64_t used_ = 0;
    std::int64_t start_ = 0;  // the thread's holdings by the allocator's totals at the start
    std::int64_t limit_;
    ParseBudget* outer_;
};

}  // namespace zarnu_tree_sitter::memory
