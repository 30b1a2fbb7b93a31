#pragma once
// Parses Markdown into the syntax tree: CommonMark 0.31.2 with the extensions
// tables, footnotes, strikethrough, task lists, YAML and plus-delimited front
// matter, inline and display math, block quote alerts and wiki links.
//
// Bad input never stops the parse: every text gives a tree whose node ranges
// lie inside the text. Containers and inline spans nest to a fixed depth
// (below); deeper markers are read as text. The passes use explicit stacks,
// and the inputs that make naive parsers slow (long runs of delimiters,
// backticks, brackets or "<", many reference definitions) take linear time.
// Texts of 4 GiB and more are parsed up to that size.
#include <cstdint>
#include <functional>
#include <string_view>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown {

// How deeply block quotes, lists, list items and footnote definitions may
// nest (a list and its item count as two). A marker that would open a deeper
// container is read as text, which keeps the per-line work bounded and the
// tree shallow.
inline constexpr std::uint32_t kMaxContainerDepth = 100;
// How deeply inline spans (emphasis, strikethrough, links, images) may nest
// in the tree; the markers of deeper spans become text.
inline constexpr std::uint32_t kMaxInlineDepth = 100;

// A reference-style link, image or footnote reference whose label has no
// definition.
struct UndefinedReference {
    LinkUseKind kind = LinkUseKind::Shortcut;  // Full, Collapsed, Shortcut or Footnote
    bool image = false;
    std::string_view label;  // as written (it may span lines)
    std::string_view key;    // normalised as definitions are matched
    Range label_range;       // in the source text
};

// Decides whether an undefined reference still becomes a link (or footnote
// reference) node, recorded as a link use without a definition. Without a
// hook such text stays text, as CommonMark says.
using UndefinedReferenceHook = std::function<bool(const UndefinedReference&)>;

struct ParseOptions {
    bool extensions = true;  // false: CommonMark alone
    UndefinedReferenceHook on_undefined_reference;
};

Tree parse(std::string_view text, const ParseOptions& options = {});

}  // namespace zarnu_markdown
