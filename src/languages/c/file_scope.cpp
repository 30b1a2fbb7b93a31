#include "languages/c/file_scope.hpp"

#include <cstdint>
#include <string_view>

#include "languages/tree_sitter/languages.hpp"

namespace zarnu_c {

namespace {

// The kind the grammar gives an `extern "C" { … }` block, read off a parse
// of one: the name is the grammar's to choose, and it lives as long as the
// grammar's tables.
std::string_view extern_block_kind(const TSLanguage* c) {
    constexpr std::string_view text = "extern \"C\" { int x; }";
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, c);
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
    const std::string_view kind = ts_node_type(ts_node_named_child(ts_tree_root_node(tree), 0));
    ts_tree_delete(tree);
    ts_parser_delete(parser);
    return kind;
}

}  // namespace

const zarnu_tree_sitter::SymbolSet& file_scope_holders() {
    static const zarnu_tree_sitter::SymbolSet holders = [] {
        const TSLanguage* c = tree_sitter_c();
        return zarnu_tree_sitter::SymbolSet(c, {"translation_unit", "declaration_list", "preproc_if", "preproc_ifdef",
                                                "preproc_else", "preproc_elif", "preproc_elifdef",
                                                extern_block_kind(c)});
    }();
    return holders;
}

}  // namespace zarnu_c
