#include "go/analyzer.hpp"

#include "go/walker.hpp"
#include "tree_sitter/languages.hpp"
#include "tree_sitter/parser.hpp"
#include "tree_sitter/scaffold.hpp"

namespace zarnu_go {

namespace tsp = zarnu_tree_sitter::parser;

zarnu_core::AnalysisResult GoAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                               const zarnu_core::AnalysisOptions&) const {
    zarnu_core::LanguageAnalysis out;
    out.language = zarnu_core::Language::Go;
    out.backend = backend();
    auto parsed = tsp::TreeSitterParser::create(tree_sitter_go(), source.text);
    if (!parsed.ok()) {
        out.diagnostics.push_back(
            tsp::parse_failure_diagnostic(parsed.error(), "go.parse_error", "tree-sitter-go failed: "));
        out.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, source.full_span());
        return out;
    }
    out.root = zarnu_tree_sitter::scaffold::Walker::run(parsed.value(), source.line_index, walker::GoHooks::instance());
    out.diagnostics = tsp::syntax_diagnostics(parsed.value(), "go.syntax_error");
    return out;
}

}  // namespace zarnu_go
