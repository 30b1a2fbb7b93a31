#include "languages/markdown/tree.hpp"

#include <algorithm>

namespace zarnu_markdown {

std::string_view node_kind_name(NodeKind kind) noexcept {
    static constexpr std::string_view kNames[] = {
        "document",
        "yaml_front_matter",
        "plus_front_matter",
        "heading",
        "heading_marker",
        "heading_content",
        "paragraph",
        "blockquote",
        "alert_blockquote",
        "blockquote_marker",
        "alert_open",
        "alert_label",
        "alert_close",
        "list",
        "list_item",
        "list_item_marker",
        "list_item_body",
        "task_checked",
        "task_unchecked",
        "fenced_code",
        "fenced_code_text",
        "indented_code",
        "indented_code_text",
        "display_math",
        "display_math_marker",
        "display_math_content",
        "table",
        "table_head",
        "table_row",
        "table_cell",
        "table_alignment_row",
        "table_alignment_cell",
        "link_reference_definition",
        "footnote_definition",
        "html_block",
        "thematic_break",
        "emphasis",
        "strong",
        "strikethrough",
        "code_span",
        "code_span_content",
        "inline_math",
        "inline_math_content",
        "link",
        "image",
        "link_label",
        "link_destination",
        "link_title",
        "autolink",
        "autolink_address",
        "email_autolink_address",
        "wiki_link",
        "footnote_reference",
        "inline_html",
        "html_open_tag",
        "html_close_tag",
        "html_comment",
        "html_cdata",
        "html_processing_instruction",
        "html_declaration",
        "hard_break",
        "word_plain",
        "word_identifier_like",
        "word_version_like",
        "word_path_like",
        "punctuation",
    };
    static_assert(std::size(kNames) == kNodeKindCount);
    return kNames[static_cast<std::size_t>(kind)];
}

Position Tree::position(std::uint32_t offset) const noexcept {
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const auto line = static_cast<std::uint32_t>(it - line_starts_.begin()) - 1;
    return {line, offset - line_starts_[line]};
}

std::string code_text(const Tree& tree, const CodeBlock& block, std::string_view text) {
    std::string out;
    const auto& lines = tree.code_lines();
    for (std::uint32_t i = 0; i < block.line_count; ++i) {
        const CodeLine& l = lines[block.first_line + i];
        out.append(l.pad, ' ');
        if (l.end <= text.size() && l.start <= l.end) out.append(text.substr(l.start, l.end - l.start));
        out.push_back('\n');
    }
    return out;
}

}  // namespace zarnu_markdown
