#include "c/analyzer.hpp"

#include "c/walker.hpp"
#include "tree_sitter/languages.hpp"
#include "tree_sitter/parser.hpp"
#include "tree_sitter/scaffold.hpp"

namespace zarnu_c {

namespace tsp = zarnu_tree_sitter::parser;

zarnu_core::AnalysisResult CAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                              const zarnu_core::AnalysisOptions&) const {
    zarnu_core::LanguageAnalysis out;
    out.language = zarnu_core::Language::C;
    out.backend = backend();
    auto parsed = tsp::TreeSitterParser::create(tree_sitter_c(), source.text);
    if (!parsed.ok()) {
        out.diagnostics.push_back(tsp::parse_failure_diagnostic(parsed.error(), "c.parse_error", "tree-sitter-c failed: "));
        out.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, source.full_span());
        return out;
    }
    out.root = zarnu_tree_sitter::scaffold::Walker::run(parsed.value(), source.line_index, walker::CHooks::instance());
    out.diagnostics = tsp::syntax_diagnostics(parsed.value(), "c.syntax_error");
    return out;
}

}  // namespace zarnu_c
