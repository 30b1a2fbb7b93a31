#pragma once
// PowerShell front-end: parses with the tree-sitter PowerShell grammar, walks
// the tree with the rule-driven walker and reports syntax errors.
#include "core/analyzer.hpp"

namespace zarnu_powershell {

class PowerShellAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override { return zarnu_core::Language::PowerShell; }
    zarnu_core::AnalysisBackend backend() const override {
        return zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::TreeSitter);
    }
    // Never an error: a failed parse is a fatal diagnostic on a bare root.
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;
};

}  // namespace zarnu_powershell
