#pragma once
// The PHP front-end: parses with tree-sitter-php (its `php` grammar, with
// inline HTML) up to the data after `__halt_compiler();`, walks the tree into
// metric spaces, then reads comments, code lines and Halstead tokens from
// the text with its own lexer. Every ERROR and MISSING node of the tree is a
// "php.parse_error" diagnostic.
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_php {

class PhpAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    PhpAnalyzer();
};

}  // namespace zarnu_php
