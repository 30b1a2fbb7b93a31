#pragma once
// Tools over tree-sitter nodes that every walker shares: the children of a
// node, a pre-order walk of a subtree with one cursor, node texts and spans.
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/line_index.hpp"
#include "languages/tree_sitter/node_walk.h"
#include "core/span.hpp"

namespace zarnu_tree_sitter {

// A tree cursor released at the end of its scope.
class Cursor {
public:
    explicit Cursor(TSNode node) : cursor_(ts_tree_cursor_new(node)) {}
    ~Cursor() { ts_tree_cursor_delete(&cursor_); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    TSTreeCursor* get() noexcept { return &cursor_; }

private:
    TSTreeCursor cursor_;
};

// What a pre-order walk does after entering a node.
enum class Descend : std::uint8_t { Children, SkipChildren, Stop };

// Pre-order walk of the subtree at the cursor's node, with that cursor.
// `enter(node)` runs for every node, parent before children; it returns a
// Descend (or nothing, which visits the children). `leave()` runs once per
// entered node after its subtree, except for the nodes still open when
// `enter` says Stop. The cursor ends on its starting node. Iterative: the
// depth of the tree never reaches the call stack.
template <typename Enter, typename Leave>
void walk_subtree(TSTreeCursor* cursor, Enter&& enter, Leave&& leave) {
    std::uint32_t depth = 0;  // levels below the starting node
    for (;;) {
        Descend next = Descend::Children;
        if constexpr (std::is_void_v<std::invoke_result_t<Enter&, TSNode>>) {
            enter(ts_tree_cursor_current_node(cursor));
        } else {
            next = enter(ts_tree_cursor_current_node(cursor));
        }
        if (next == Descend::Stop) break;
        if (next == Descend::Children && ts_tree_cursor_goto_first_child(cursor)) {
            ++depth;
            continue;
        }
        // Leave finished nodes until one has a next sibling.
        for (;;) {
            leave();
            if (depth == 0) return;
            if (ts_tree_cursor_goto_next_sibling(cursor)) break;
            ts_tree_cursor_goto_parent(cursor);
            --depth;
        }
    }
    for (; depth > 0; --depth) ts_tree_cursor_goto_parent(cursor);
}

// A node walk (node_walk.h) over `root`, given back at the end of its scope.
// The walks of a thread are kept for reuse, so that a walk of a few nodes
// (the children of one node) allocates nothing.
class NodeWalk {
public:
    explicit NodeWalk(TSNode root) : walk_(take(root)) {}
    ~NodeWalk() { give_back(walk_); }
    NodeWalk(const NodeWalk&) = delete;
    NodeWalk& operator=(const NodeWalk&) = delete;

    // Not noexcept: growing the walk's stack may throw std::bad_alloc (from
    // the runtime's allocator), which the caller reports as out of memory.
    ZarnuWalkEvent next(TSNode& node) { return zarnu_node_walk_next(walk_, &node); }
    // Right after ENTER only.
    void skip_children() noexcept { zarnu_node_walk_skip_children(walk_); }
    // See zarnu_node_walk_release_passed.
    void release_passed(std::uint32_t bytes) noexcept { zarnu_node_walk_release_passed(walk_, bytes); }

private:
    static ZarnuNodeWalk* take(TSNode root);
    static void give_back(ZarnuNodeWalk* walk) noexcept;
    ZarnuNodeWalk* walk_;
};

// Calls `fn(child)` on every direct child of `node`, named and anonymous, in
// source order. When `fn` returns bool, false stops the iteration. A null or
// childless node has none.
template <typename Fn>
void for_each_child(TSNode node, Fn&& fn) {
    if (ts_node_is_null(node) || ts_node_child_count(node) == 0) return;
    NodeWalk walk(node);
    TSNode child{};
    walk.next(child);  // the node itself
    for (ZarnuWalkEvent event = walk.next(child); event != ZARNU_WALK_LEAVE && event != ZARNU_WALK_DONE;
         event = walk.next(child)) {
        if (event == ZARNU_WALK_ENTER) {
            walk.skip_children();
            walk.next(child);  // the child's end; `child` stays as it was
        }
        if constexpr (std::is_same_v<std::invoke_result_t<Fn&, TSNode>, bool>) {
            if (!fn(child)) return;
        } else {
            fn(child);
        }
    }
}

// Subtrees a releasing walk frees once left: small enough that their nodes
// are still in cache when freed (a file's tree takes some twenty bytes per
// source byte), large enough that few are.
inline constexpr std::uint32_t kReleasedSubtreeBytes = 64 * 1024;

// The same over the subtree of `root`, by a node walk: the nodes and their
// order are those of the cursor walk, at a fraction of the cost per node.
// `release_passed`: the walk is the tree's last use but for its root node,
// and frees what it has left (NodeWalk::release_passed).
template <typename Enter, typename Leave>
void walk_subtree(TSNode root, Enter&& enter, Leave&& leave, bool release_passed = false) {
    NodeWalk walk(root);
    if (release_passed) walk.release_passed(kReleasedSubtreeBytes);
    TSNode node{};
    for (ZarnuWalkEvent event = walk.next(node); event != ZARNU_WALK_DONE; event = walk.next(node)) {
        if (event == ZARNU_WALK_LEAVE) {
            leave();
            continue;
        }
        if constexpr (std::is_void_v<std::invoke_result_t<Enter&, TSNode>>) {
            enter(node);
        } else {
            const Descend next = enter(node);
            if (next == Descend::Stop) return;
            if (next == Descend::SkipChildren && event == ZARNU_WALK_ENTER) walk.skip_children();
        }
        if (event == ZARNU_WALK_LEAF) leave();
    }
}

// Whether the node is not null and its kind name is `name`.
bool is_kind(TSNode node, const char* name) noexcept;

// The bytes of [start, end) clipped to the source; empty when nothing is left.
std::string_view byte_slice(std::string_view source, std::uint32_t start, std::uint32_t end) noexcept;
// The same, only when it is valid UTF-8; nothing otherwise.
std::optional<std::string_view> utf8_slice(std::string_view source, std::uint32_t start, std::uint32_t end) noexcept;
// The node's bytes, clipped to the source.
std::string_view node_bytes(std::string_view source, TSNode node) noexcept;
// The node's text as names and operands read it: its bytes, or "" when they
// are empty or not valid UTF-8.
std::string_view node_text(std::string_view source, TSNode node) noexcept;

// A source text whose UTF-8 validity is found once. A slice of a valid text
// is valid exactly when neither of its ends falls inside a character, so the
// slices of such a text are checked at their two ends only.
class Utf8Source {
public:
    explicit Utf8Source(std::string_view text) noexcept;
    std::string_view text() const noexcept { return text_; }
    // utf8_slice(text(), start, end).
    std::optional<std::string_view> slice(std::uint32_t start, std::uint32_t end) const noexcept;
    // node_text(text(), node).
    std::string_view node_text(TSNode node) const noexcept;

private:
    std::string_view text_;
    bool valid_;
};

// The line a span ends on: that of its last byte (the start byte when it is
// empty), or that of its end offset.
enum class SpanEnd : std::uint8_t { LastByte, EndOffset };
// The span of bytes [start, end) with the lines of its ends.
zarnu_core::SourceSpan byte_span(const zarnu_core::LineIndex& index, std::uint32_t start, std::uint32_t end,
                                 SpanEnd rule = SpanEnd::LastByte) noexcept;
// The span of the whole text, ending at its end offset.
zarnu_core::SourceSpan file_span(const zarnu_core::LineIndex& index, std::string_view text) noexcept;
// The span of a node's bytes.
zarnu_core::SourceSpan node_span(const zarnu_core::LineIndex& index, TSNode node,
                                 SpanEnd rule = SpanEnd::LastByte) noexcept;

}  // namespace zarnu_tree_sitter
