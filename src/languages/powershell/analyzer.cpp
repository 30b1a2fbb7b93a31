#include "languages/powershell/analyzer.hpp"

#include "languages/powershell/rules.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/rule_walker.hpp"

namespace zarnu_powershell {

zarnu_core::AnalysisResult PowerShellAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                       const zarnu_core::AnalysisOptions& /*options*/) const {
    namespace ts = zarnu_tree_sitter::parser;
    zarnu_core::LanguageAnalysis analysis;
    analysis.language = language();
    analysis.backend = backend();

    auto parsed = ts::TreeSitterParser::create(tree_sitter_powershell(), source.text);
    if (!parsed) {
        analysis.diagnostics.push_back(
            ts::parse_failure_diagnostic(parsed.error(), "powershell.parse_error", "tree-sitter-pwsh failed: "));
        analysis.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, source.full_span());
        return analysis;
    }
    const ts::TreeSitterParser& tree = parsed.value();
    const PowerShellRules rules;
    analysis.root = zarnu_tree_sitter::rule_walker::Walker::run(rules, tree.text(), source.line_index, tree.root());
    analysis.diagnostics = ts::syntax_diagnostics(tree, "powershell.syntax_error");
    return analysis;
}

}  // namespace zarnu_powershell

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::PowerShell>() {
    return std::make_unique<zarnu_powershell::PowerShellAnalyzer>();
}
