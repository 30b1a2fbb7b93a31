#pragma once
// PowerShell front-end: parses with the tree-sitter PowerShell grammar, walks
// the tree with the rule-driven walker and reports syntax errors.
#include "languages/tree_sitter/analyzer.hpp"

namespace zarnu_powershell {

class PowerShellAnalyzer final : public zarnu_tree_sitter::TreeSitterAnalyzer {
public:
    PowerShellAnalyzer();
};

}  // namespace zarnu_powershell
