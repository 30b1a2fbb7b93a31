#pragma once
// The raw inputs of the filler and repetition scores: the paragraphs with
// their word shingles, the placeholder words, and the order in which the
// scoring ranks its contributors.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::filler {

struct Paragraph {
    std::string text;  // the paragraph's source, markup included, as lossy UTF-8
    std::uint64_t start = 0;  // byte offset of its first byte
};

// Appends the paragraph nodes at or below `start`, in document order, at any
// depth; a paragraph is not entered.
void walk_paragraphs(const Tree& tree, NodeId start, std::string_view text, std::vector<Paragraph>& out);

// An ordered set of shingles: distinct texts sorted byte-wise. The tokens are
// kept once, joined by single spaces, and each shingle is a stretch of them,
// so a paragraph costs two allocations rather than one per shingle.
class ShingleSet {
public:
    ShingleSet() = default;
    ShingleSet(std::string tokens, std::vector<std::pair<std::uint32_t, std::uint32_t>> items)
        : tokens_(std::move(tokens)), items_(std::move(items)) {}

    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    std::string_view operator[](std::size_t i) const noexcept {
        return std::string_view(tokens_).substr(items_[i].first, items_[i].second);
    }
    std::vector<std::string> strings() const;

private:
    std::string tokens_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items_;  // offset and length in tokens_
};

// The distinct windows of five consecutive tokens, each joined by single
// spaces. Tokens: the text split at white space, each piece trimmed of
// characters that are neither alphabetic nor numeric and lower-cased in full;
// empty pieces dropped. Fewer than five tokens give none.
ShingleSet paragraph_shingles(std::string_view paragraph_text);

// Adds the placeholder words of the prose at or below `node` to `counter`:
// plain and identifier-like tokens inside heading content, paragraphs, block
// quotes and list item bodies (not table cells alone), outside code, math,
// HTML, front matter, autolinks, link destinations and titles.
void walk_placeholder_words(const Tree& tree, NodeId node, std::string_view text, std::uint64_t& counter,
                            bool inside_prose);

// "TBD", "XXX", "TODO", "FIXME", "LOREM" or "PLACEHOLDER", ASCII case ignored,
// exactly.
bool is_placeholder(std::string_view token) noexcept;

// A named contributor to the filler risk and its value.
struct Contributor {
    std::string name;
    double value = 0.0;

    friend bool operator==(const Contributor&, const Contributor&) = default;
};

// The contributor order: the greater value first; equal values, or values
// that do not compare (NaN), by name byte-wise.
bool comes_before(const Contributor& a, const Contributor& b) noexcept;

// Sorts stably in the contributor order.
void sort_contributors(std::vector<Contributor>& contributors);

}  // namespace zarnu_markdown::filler
