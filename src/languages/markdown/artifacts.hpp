#pragma once
// What the analysis decides about single artifacts: which fence labels are
// diagrams and whether a diagram's text parses, the table limits, and the
// embedded-code volume of a measured fence. The choices are listed in
// README.md of this folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "languages/markdown/fence_hook.hpp"

namespace zarnu_markdown::artifacts {

// A table with more cells than this is oversized (a hard warning).
inline constexpr std::uint64_t kTableHardLimitCells = 200;
// Cells beyond this add to the table burden.
inline constexpr std::uint64_t kTableSoftLimitCells = 50;

enum class DiagramLanguage : std::uint8_t { Mermaid, PlantUml, Graphviz };

// "mermaid"; "plantuml" and "puml"; "dot" and "graphviz" (ASCII case
// ignored); none for any other label.
std::optional<DiagramLanguage> diagram_language(std::string_view label) noexcept;

// Whether a diagram's text passes the check of its language:
// - Mermaid: the first line that is not blank, not a "%%" comment and not
//   inside a leading "---" configuration block names a diagram type.
// - PlantUML: the first non-blank line begins with "@start" and the last
//   one with "@end".
// - Graphviz: after "//", "#" and "/* */" comments, "graph" or "digraph"
//   (optionally after "strict") opens a body in braces that balance outside
//   quoted strings, and nothing but white space follows the closing brace.
bool diagram_parses(DiagramLanguage language, std::string_view code);

// Adds what one measured fence brings to a document's embedded volume, in
// this order: 0.2 × √volume (when the volume is finite and above 0), 0.5 ×
// the cognitive sum and 0.1 × the line count (each when finite).
void add_embedded_volume(double& total, const EmbeddedFenceMetrics& metrics) noexcept;

// Runs the embedded-code hook on one fenced block's code (a PHP block gets
// its opening tag first), whose first line is line `lines_before` + 1 of
// the document, so that parser report lines name lines of the document;
// nothing when the hook is empty, yields nothing or throws.
std::optional<EmbeddedFenceMetrics> measure_fence(FenceLanguage language, std::string code,
                                                  std::size_t lines_before) noexcept;

}  // namespace zarnu_markdown::artifacts
