#include "languages/markdown/parser.hpp"

#include "languages/markdown/blocks.hpp"
#include "languages/markdown/tree_builder.hpp"

namespace zarnu_markdown {

Tree parse(std::string_view text, const ParseOptions& options) {
    // Offsets are 32-bit; a larger text is read up to that size.
    constexpr std::size_t kMaxText = 0xFFFFFFFEu;
    if (text.size() > kMaxText) text = text.substr(0, kMaxText);
    return build_tree(text, detail::parse_blocks(text, options.extensions), options);
}

}  // namespace zarnu_markdown
