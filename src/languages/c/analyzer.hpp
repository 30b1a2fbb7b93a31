#pragma once
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_c {

// The C front-end's parts: grammar, hooks, diagnostic prefix and the blanked
// copy of the macro idioms for a second parse.
zarnu_tree_sitter::TreeSitterLanguage c_language();

// Whether every ERROR and MISSING node of the first parse lies in a
// construct (or just after one) where `copy` differs from `text`: an error
// away from every blanked idiom is a real one, and the copy may not hide it.
bool copy_explains_errors(TSNode first_root, std::string_view text, std::string_view copy);

// The copy for the second parse: the macro idioms blanked, or nothing when
// there are none or when the first parse has an error they do not explain;
// for a first parse without errors, only what the grammar misreads (see
// misread()).
std::optional<zarnu_tree_sitter::RetryCopy> retry_copy(std::string_view text, TSNode first_root);

// Whether a tree holds a block among the declarations of the file level (or
// of a conditional group there): where the grammar puts the body of an
// old-style definition that returns a pointer, having read its head as a
// declaration.
bool block_at_file_level(TSNode root);

// Whether a tree without errors may be misread: a block at file level, or
// a conditional branch that begins with `else` (`else if (a) {…}` alone in
// a group reads as a definition of `if`).
bool misread(std::string_view text, TSNode first_root);

// Metrics of C source files: tree-sitter parse, hook-driven walk with the C
// hooks, syntax diagnostics. Holds no state.
class CAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    CAnalyzer();
};

}  // namespace zarnu_c
