#include "languages/markdown/filler.hpp"

#include <algorithm>
#include <array>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "core/white_space.hpp"
#include "languages/markdown/prose_walk.hpp"
#include "languages/markdown/stable_sort.hpp"
#include "languages/markdown/text_chars.hpp"
#include "languages/markdown/tree_helpers.hpp"

namespace zarnu_markdown::filler {

namespace {

constexpr std::size_t kShingleWidth = 5;
// Bytes of the longest placeholder word, "PLACEHOLDER".
constexpr std::uint32_t kLongestPlaceholder = 11;

bool is_placeholder_container(NodeKind kind) noexcept {
    return kind == NodeKind::HeadingContent || kind == NodeKind::Paragraph || kind == NodeKind::Blockquote ||
           kind == NodeKind::AlertBlockquote || kind == NodeKind::ListItemBody;
}

// Inline code spans are outside prose here too.
bool is_skipped(NodeKind kind) noexcept {
    return is_outside_prose(kind) || kind == NodeKind::CodeSpan || kind == NodeKind::CodeSpanContent;
}

// `piece` without leading and trailing characters that are neither
// alphabetic nor numeric.
std::string_view trim_to_alphanumeric(std::string_view piece) {
    std::size_t start = 0;
    while (start < piece.size()) {
        const auto c = text_chars::decode_at(piece, start);
        if (text_chars::is_alphanumeric(c.code)) break;
        start += c.length;
    }
    std::size_t end = piece.size();
    while (end > start) {
        const auto c = text_chars::decode_before(piece, end);
        if (text_chars::is_alphanumeric(c.code)) break;
        end -= c.length;
    }
    return piece.substr(start, end - start);
}

}  // namespace

void walk_paragraphs(const Tree& tree, NodeId start, std::string_view text, std::vector<Paragraph>& out) {
    walk_with_prose_flag(tree, start, false, [](NodeKind) { return false; }, [&](NodeId id, bool) {
        if (tree.kind(id) != NodeKind::Paragraph) return true;
        const NodeData& n = tree[id];
        Paragraph p;
        p.start = n.start;
        if (n.end <= text.size() && n.start <= n.end) p.text = tree_helpers::node_text(tree, id, text);
        out.push_back(std::move(p));
        return false;
    });
}

std::vector<std::string> ShingleSet::strings() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
}

ShingleSet paragraph_shingles(std::string_view paragraph_text) {
    // The lower-cased tokens joined by single spaces, and where each starts
    // and ends.
    std::string tokens;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bounds;
    std::size_t i = 0;
    while (i < paragraph_text.size()) {
        // Skip white space, then take the piece up to the next.
        const auto c = text_chars::decode_at(paragraph_text, i);
        if (text_chars::is_white_space_property(c.code)) {
            i += c.length;
            continue;
        }
        std::size_t end = i;
        while (end < paragraph_text.size()) {
            const auto d = text_chars::decode_at(paragraph_text, end);
            if (text_chars::is_white_space_property(d.code)) break;
            end += d.length;
        }
        const std::string_view piece = trim_to_alphanumeric(paragraph_text.substr(i, end - i));
        if (!piece.empty()) {
            if (!tokens.empty()) tokens.push_back(' ');
            const auto at = static_cast<std::uint32_t>(tokens.size());
            if (std::all_of(piece.begin(), piece.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
                for (char ch : piece) tokens.push_back(zarnu_core::to_ascii_lower(ch));
            } else {
                tokens += text_chars::lowercase(piece);
            }
            bounds.emplace_back(at, static_cast<std::uint32_t>(tokens.size()));
        }
        i = end;
    }
    if (bounds.size() < kShingleWidth) return {};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
    items.reserve(bounds.size() - kShingleWidth + 1);
    for (std::size_t k = 0; k + kShingleWidth <= bounds.size(); ++k) {
        const std::uint32_t start = bounds[k].first;
        items.emplace_back(start, bounds[k + kShingleWidth - 1].second - start);
    }
    const std::string_view all(tokens);
    auto text = [&](const std::pair<std::uint32_t, std::uint32_t>& item) { return all.substr(item.first, item.second); };
    std::sort(items.begin(), items.end(), [&](const auto& x, const auto& y) { return text(x) < text(y); });
    items.erase(std::unique(items.begin(), items.end(), [&](const auto& x, const auto& y) { return text(x) == text(y); }),
                items.end());
    return ShingleSet(std::move(tokens), std::move(items));
}

void walk_placeholder_words(const Tree& tree, NodeId node, std::string_view text, std::uint64_t& counter,
                            bool inside_prose) {
    walk_with_prose_flag(tree, node, inside_prose, is_placeholder_container, [&](NodeId id, bool inside) {
        const NodeKind kind = tree.kind(id);
        if (is_skipped(kind)) return false;
        // Placeholder words are short: longer tokens are not decoded.
        if (inside && (kind == NodeKind::WordPlain || kind == NodeKind::WordIdentifierLike) &&
            tree[id].end - tree[id].start <= kLongestPlaceholder) {
            const std::string word = tree_helpers::node_text(tree, id, text);
            if (is_placeholder(zarnu_core::trim_white_space(word))) ++counter;
        }
        return true;
    });
}

bool is_placeholder(std::string_view token) noexcept {
    static constexpr std::array<std::string_view, 6> kWords = {"TBD", "XXX", "TODO", "FIXME", "LOREM", "PLACEHOLDER"};
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view w) { return zarnu_core::equals_ignoring_ascii_case(token, w); });
}

bool comes_before(const Contributor& a, const Contributor& b) noexcept {
    if (a.value > b.value) return true;
    if (a.value < b.value) return false;
    return a.name < b.name;
}

void sort_contributors(std::vector<Contributor>& contributors) { stable_merge_sort(contributors, comes_before); }

}  // namespace zarnu_markdown::filler
