#include "languages/tree_sitter/tree_helpers.hpp"

#include <array>
#include <cstring>

#include "core/saturate.hpp"
#include "core/utf8.hpp"

namespace zarnu_tree_sitter {

namespace {

// The walks a thread has finished with. A walk that went deep keeps the
// memory of its levels; one past `kMaxLevels` is freed instead of kept.
struct SpareWalks {
    static constexpr std::uint32_t kMaxLevels = 1024;
    std::array<ZarnuNodeWalk*, 8> walks{};
    std::size_t count = 0;
    ~SpareWalks() {
        for (std::size_t i = 0; i < count; ++i) zarnu_node_walk_delete(walks[i]);
    }
};

thread_local SpareWalks t_spare_walks;

}  // namespace

ZarnuNodeWalk* NodeWalk::take(TSNode root) {
    SpareWalks& spare = t_spare_walks;
    if (spare.count == 0) return zarnu_node_walk_new(root);
    ZarnuNodeWalk* walk = spare.walks[--spare.count];
    zarnu_node_walk_reset(walk, root);
    return walk;
}

void NodeWalk::give_back(ZarnuNodeWalk* walk) noexcept {
    SpareWalks& spare = t_spare_walks;
    if (spare.count < spare.walks.size() && zarnu_node_walk_capacity(walk) <= SpareWalks::kMaxLevels) {
        spare.walks[spare.count++] = walk;
    } else {
        zarnu_node_walk_delete(walk);
    }
}

namespace {

// An empty text that still points somewhere: texts are copied with memcpy,
// which must not see a null pointer even for zero bytes.
constexpr std::string_view kEmptyText = "";

}  // namespace

bool is_kind(TSNode node, const char* name) noexcept {
    return !ts_node_is_null(node) && std::strcmp(ts_node_type(node), name) == 0;
}

std::string_view byte_slice(std::string_view source, std::uint32_t start, std::uint32_t end) noexcept {
    const std::size_t e = end < source.size() ? end : source.size();
    if (start >= e) return kEmptyText;
    return source.substr(start, e - start);
}

std::optional<std::string_view> utf8_slice(std::string_view source, std::uint32_t start, std::uint32_t end) noexcept {
    std::string_view s = byte_slice(source, start, end);
    if (!zarnu_core::utf8::is_valid(s)) return std::nullopt;
    return s;
}

std::string_view node_bytes(std::string_view source, TSNode node) noexcept {
    return byte_slice(source, ts_node_start_byte(node), ts_node_end_byte(node));
}

std::string_view node_text(std::string_view source, TSNode node) noexcept {
    return utf8_slice(source, ts_node_start_byte(node), ts_node_end_byte(node)).value_or(kEmptyText);
}

Utf8Source::Utf8Source(std::string_view text) noexcept : text_(text), valid_(zarnu_core::utf8::is_valid(text)) {}

std::optional<std::string_view> Utf8Source::slice(std::uint32_t start, std::uint32_t end) const noexcept {
    const std::string_view s = byte_slice(text_, start, end);
    if (!valid_) {
        if (!zarnu_core::utf8::is_valid(s)) return std::nullopt;
        return s;
    }
    if (s.empty()) return s;
    const auto inside = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const std::size_t after = static_cast<std::size_t>(s.data() - text_.data()) + s.size();
    if (inside(s.front()) || (after < text_.size() && inside(text_[after]))) return std::nullopt;
    return s;
}

std::string_view Utf8Source::node_text(TSNode node) const noexcept {
    return slice(ts_node_start_byte(node), ts_node_end_byte(node)).value_or(kEmptyText);
}

zarnu_core::SourceSpan byte_span(const zarnu_core::LineIndex& index, std::uint32_t start, std::uint32_t end,
                                 SpanEnd rule) noexcept {
    std::uint32_t last = end;
    if (rule == SpanEnd::LastByte) last = end == 0 ? 0 : (end - 1 > start ? end - 1 : start);
    return zarnu_core::SourceSpan{start, end, index.line_for_offset(start), index.line_for_offset(last)};
}

zarnu_core::SourceSpan file_span(const zarnu_core::LineIndex& index, std::string_view text) noexcept {
    return byte_span(index, 0, zarnu_core::sat_u32(text.size()), SpanEnd::EndOffset);
}

zarnu_core::SourceSpan node_span(const zarnu_core::LineIndex& index, TSNode node, SpanEnd rule) noexcept {
    return byte_span(index, ts_node_start_byte(node), ts_node_end_byte(node), rule);
}

}  // namespace zarnu_tree_sitter
