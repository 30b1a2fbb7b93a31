#pragma once
// The structure of a document in one walk of its syntax tree: line classes,
// sections, words, the Halstead counts of its markup and words, its nesting,
// its artifacts and its paragraphs. The scores are computed from these facts
// elsewhere (scores.hpp).
#include <cstdint>
#include <string_view>
#include <vector>

#include "languages/markdown/metrics_record.hpp"
#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::structure {

struct ParagraphFacts {
    std::uint64_t words = 0;
    // Holds a link, an image, inline code or math, or an identifier, path or
    // version token.
    bool anchored = false;
};

struct HalsteadCounts {
    std::uint64_t operators_distinct = 0;
    std::uint64_t operators_total = 0;
    std::uint64_t operands_distinct = 0;
    std::uint64_t operands_total = 0;
};

struct StructureFacts {
    MarkdownMetrics::Loc loc;
    std::uint64_t words = 0;
    std::uint64_t headings = 0;
    std::uint64_t heading_skips = 0;  // a heading more than one level below the one before it
    std::vector<Section> sections;
    HalsteadCounts halstead;
    double cognitive_complexity = 0.0;
    std::uint64_t nesting_excess = 0;  // list items below the first list level, by how far below
    std::vector<ArtifactRecord> artifacts;
    std::uint64_t code_blocks = 0;
    std::uint64_t diagrams = 0;
    std::uint64_t diagram_parse_errors = 0;
    std::uint64_t sound_diagrams = 0;  // explained, and their text parses
    std::uint64_t images = 0;
    std::vector<std::uint64_t> table_cells;  // one entry per table
    std::uint64_t content_lines = 0;         // lines of code, diagram, math and HTML blocks
    double embedded_volume = 0.0;
    std::vector<ParagraphFacts> paragraphs;
};

StructureFacts analyze_structure(const Tree& tree, std::string_view text);

// The number of lines of a text as the document counts them: a last line
// without a line break counts, the empty rest after a final break does not.
std::uint64_t document_lines(const Tree& tree, std::string_view text) noexcept;

// Sections from the headings, in document order: each heading's section runs
// to the line before the next heading of the same or a higher level, or to
// `last_line`; with `preamble`, a section without heading covers the lines
// before the first heading (all lines when there is none). Word counts stay 0.
struct HeadingLine {
    std::uint8_t level = 1;
    std::uint64_t line = 1;  // from 1
};
std::vector<Section> build_sections(const std::vector<HeadingLine>& headings, bool preamble, std::uint64_t last_line);

// Heading skips over a section list: a heading of level v after one of level
// p (not the first heading) with v > p + 1.
std::uint64_t count_heading_skips(const std::vector<Section>& sections) noexcept;

}  // namespace zarnu_markdown::structure
