#pragma once
// Which kinds of non-prose content a document holds.
#include <string>
#include <vector>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::prose::blocks_stripped_kinds {

struct Kinds {
    bool code = false;         // fenced or indented code block, inline code span
    bool frontmatter = false;  // YAML or "+++" front matter
    bool html = false;         // HTML block, inline HTML
    bool math = false;         // display or inline math
    bool table = false;
};

// Sets the flags of the kinds found at and under `node`.
void walk(const Tree& tree, NodeId node, Kinds& kinds);

// The names of the set flags: "code", "frontmatter", "html", "math", "table",
// in that order.
std::vector<std::string> names(const Kinds& kinds);

}  // namespace zarnu_markdown::prose::blocks_stripped_kinds
