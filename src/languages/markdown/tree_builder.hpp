#pragma once
// Turns the block structure into the syntax tree. Internal to the parser.
#include <string_view>

#include "languages/markdown/blocks.hpp"
#include "languages/markdown/parser.hpp"

namespace zarnu_markdown {

Tree build_tree(std::string_view source, detail::BlockTree&& blocks, const ParseOptions& options);

}  // namespace zarnu_markdown
