#pragma once
// Line accounting of one space: code lines, comment-only and mixed lines,
// logical lines and the span that gives SLOC.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace zarnu_metrics {

// Open-addressing hash set of line numbers. Every token of a file reports its
// line, so this stays a flat table without per-element allocation.
class LineSet {
public:
    // Unordered iteration over the lines.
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
        friend class LineSet;
        const_iterator(const LineSet* set, std::size_t i) noexcept : set_(set), i_(i) { settle(); }
        void settle() noexcept;
        const LineSet* set_ = nullptr;
        std::size_t i_ = 0;  // slot index; slots_.size() is the all-ones line
    };

    // True when the line was not there yet.
    bool insert(std::uint32_t line);
    bool contains(std::uint32_t line) const noexcept;
    std::size_t size() const noexcept { return in_slots_ + (has_all_ones_ ? 1 : 0); }
    bool empty() const noexcept { return size() == 0; }
    void swap(LineSet& other) noexcept;
    // Set union.
    void insert_all(const LineSet& other);

    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, slots_.size() + 1); }

private:
    // The all-ones value marks a free slot; that line number itself is kept
    // in a flag.
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    void grow();
    std::vector<std::uint32_t> slots_;  // power-of-two size, or empty
    std::size_t in_slots_ = 0;
    bool has_all_ones_ = false;
};

struct LocStats {
    // End line of the last comment counted comment-only throughout.
    std::optional<std::uint32_t> last_comment_end_line;
    LineSet code_lines;
    std::uint32_t start_line = 0;
    std::uint32_t end_line = 0;
    std::uint32_t lloc = 0;
    std::uint32_t comment_only_lines = 0;
    std::uint32_t mixed_lines = 0;
    // Subtree minima and maxima, kept when spaces close.
    std::uint32_t sloc_min = 0, sloc_max = 0;
    std::uint32_t ploc_min = 0, ploc_max = 0;
    std::uint32_t lloc_min = 0, lloc_max = 0;
    std::uint32_t cloc_min = 0, cloc_max = 0;
    std::uint32_t blank_min = 0, blank_max = 0;
    std::uint32_t space_count = 0;
    bool end_exclusive = false;
    bool span_known = false;
    bool min_max_set = false;

    void observe_code_line(std::uint32_t line);
    void observe_comment(std::uint32_t start_line, std::uint32_t end_line);

    // Derived counts.
    std::uint32_t sloc() const noexcept;
    std::uint32_t ploc() const noexcept;
    std::uint32_t cloc() const noexcept;
    std::uint32_t blank() const noexcept;
};

}  // namespace zarnu_metrics
