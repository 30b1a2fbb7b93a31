#pragma once
// Prose blocks: the headings, paragraphs and list item bodies of a document,
// each with its text cut free of code, markup and link targets.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::prose {

enum class BlockKind : std::uint8_t { Heading, Paragraph, ListItemBody };

struct ProseBlock {
    std::string text;  // white space runs as one space, trimmed; never empty
    std::uint64_t start_line = 0;  // 1-based
    std::uint64_t end_line = 0;    // 1-based, inclusive
    BlockKind kind = BlockKind::Paragraph;
};

// What a cut-out range of a block becomes: U+FFFC (inline code) or a space.
enum class SkipKind : std::uint8_t { InlineCode, Markup };

struct SkipRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    SkipKind kind = SkipKind::Markup;
};

// Whether each node has a heading, paragraph or block quote below it, at any
// depth; worked out for the whole tree in one pass.
class NestedProseBlocks {
public:
    explicit NestedProseBlocks(const Tree& tree);
    bool has_nested_prose_block(NodeId node) const { return nested_[node] != 0; }

private:
    std::vector<char> nested_;
};

// Appends the blocks at and under `node` in document order.
void walk(const Tree& tree, NodeId node, std::string_view text, std::vector<ProseBlock>& blocks);

// Appends the skip ranges at and under `node` in document order.
void collect_skip_ranges(const Tree& tree, NodeId node, std::vector<SkipRange>& ranges);

// The normalised text of one block node; empty when the node makes no block.
std::string extract_prose_text(const Tree& tree, NodeId node, std::string_view text);

}  // namespace zarnu_markdown::prose
