#include "languages/powershell/analyzer.hpp"

#include "languages/powershell/rules.hpp"
#include "languages/tree_sitter/languages.hpp"

namespace zarnu_powershell {

namespace {

const PowerShellRules& rules() {
    static const PowerShellRules instance;
    return instance;
}

}  // namespace

PowerShellAnalyzer::PowerShellAnalyzer()
    : TreeSitterAnalyzer({zarnu_core::Language::PowerShell, zarnu_core::AnalysisBackend::Kind::TreeSitter,
                          tree_sitter_powershell, "tree-sitter-pwsh", "powershell", &rules()}) {}

}  // namespace zarnu_powershell

ZARNU_REGISTER_ANALYZER(PowerShell, zarnu_powershell::PowerShellAnalyzer)
