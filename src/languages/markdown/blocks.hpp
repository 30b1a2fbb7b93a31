#pragma once
// The block structure that the line pass builds and the tree builder turns
// into the syntax tree. Internal to the parser.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "languages/markdown/parser.hpp"
#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::detail {

using BlockId = std::uint32_t;
inline constexpr BlockId kNoBlock = 0xFFFFFFFFu;

// One content line of a leaf block (see CodeLine).
using Segment = CodeLine;

struct ListData {
    bool ordered = false;
    char bullet = 0;     // '-', '+' or '*' for bullet lists
    char delimiter = 0;  // '.' or ')' for ordered lists
    std::uint32_t marker_offset = 0;  // columns of indentation before the marker
    std::uint32_t padding = 0;        // marker width plus the spaces after it
    Range marker;
    bool tight = true;
};

struct Block {
    NodeKind kind = NodeKind::Document;
    bool open = true;
    bool dropped = false;  // a paragraph left empty by reference definitions
    BlockId parent = kNoBlock;
    BlockId first_child = kNoBlock;
    BlockId last_child = kNoBlock;
    BlockId prev = kNoBlock;
    BlockId next = kNoBlock;
    std::uint32_t depth = 0;  // containers above, the document not counted
    std::uint32_t start = 0;  // byte range
    std::uint32_t end = 0;
    std::uint32_t start_line = 0;  // lines as the tightness of lists counts them
    std::uint32_t end_line = 0;
    std::uint32_t seg_first = 0;  // content lines of a leaf block
    std::uint32_t seg_count = 0;
    // Per kind.
    ListData list;                  // List, ListItem
    char fence_char = 0;            // FencedCode, DisplayMath
    std::uint32_t fence_length = 0;
    std::uint32_t fence_offset = 0;
    Range fence_open;               // the opening fence run
    Range fence_close;              // the closing fence run, empty when unclosed
    Range info;                     // FencedCode info string
    std::uint8_t html_type = 0;     // HtmlBlock 1 to 7
    std::uint8_t level = 0;         // Heading
    Range marker_open;              // Heading: "#" run or the underline
    Range marker_close;             // Heading: closing "#" run
    std::uint32_t definition = kNone;  // LinkReferenceDefinition, FootnoteDefinition: table index
};

struct BlockMarker {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct BlockTree {
    std::vector<Block> blocks;  // blocks[0] is the document
    std::vector<Segment> segments;
    std::vector<BlockMarker> markers;  // block quote markers in source order
    std::vector<std::uint32_t> line_starts;
    std::vector<LinkDefinition> definitions;  // node ids still unset
    std::vector<FootnoteDefinitionEntry> footnotes;
    // Normalised label to the first definition with it.
    std::unordered_map<std::string, std::uint32_t> definition_keys;
    std::unordered_map<std::string, std::uint32_t> footnote_keys;
};

// The line pass: the block structure of `source`, with the extensions
// (front matter, display math, tables, footnote definitions) when asked.
BlockTree parse_blocks(std::string_view source, bool extensions);

}  // namespace zarnu_markdown::detail
