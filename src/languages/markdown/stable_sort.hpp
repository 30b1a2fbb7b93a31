#pragma once
// A stable merge sort that stays well-defined when the comparison is not a
// strict weak order, as with floats that may be NaN and are treated as equal
// to everything: std::stable_sort makes that undefined behaviour.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zarnu_markdown {

template <typename T, typename Less>
void stable_merge_sort(std::vector<T>& items, Less less) {
    const std::size_t n = items.size();
    if (n < 2) return;
    std::vector<T> buffer(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t a = lo;
            std::size_t b = mid;
            std::size_t out = lo;
            // Take from the right run only when it is strictly before.
            while (a < mid && b < hi) {
                (*to)[out++] = less((*from)[b], (*from)[a]) ? std::move((*from)[b++]) : std::move((*from)[a++]);
            }
            while (a < mid) (*to)[out++] = std::move((*from)[a++]);
            while (b < hi) (*to)[out++] = std::move((*from)[b++]);
        }
        std::swap(from, to);
    }
    if (from != &items) items = std::move(*from);
}

}  // namespace zarnu_markdown
