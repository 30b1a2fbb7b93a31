#include "languages/python/analyzer.hpp"

#include <limits>
#include <utility>

#include "languages/python/node_kinds.hpp"
#include "languages/python/walker.hpp"
#include "languages/tree_sitter/parser.hpp"

namespace zarnu_python {

namespace {
constexpr std::string_view kSyntaxError = "python.syntax_error";
constexpr std::string_view kParseError = "python.parse_error";
constexpr std::string_view kParserPrefix = "tree-sitter-python failed: ";
}  // namespace

zarnu_core::LanguageAnalysis unparsed_analysis(const zarnu_core::SourceFile& source, std::string message) {
    zarnu_core::LanguageAnalysis result;
    result.language = zarnu_core::Language::Python;
    result.backend = zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::PythonParser);
    result.diagnostics.push_back(zarnu_core::ParseDiagnostic{zarnu_core::DiagnosticSeverity::Fatal,
                                                             std::string(kParseError), std::move(message),
                                                             std::nullopt});
    zarnu_core::LineIndex lines(source.text);
    zarnu_core::SourceSpan span = source.full_span();
    span.end_line = lines.line_count();
    result.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, span);
    return result;
}

zarnu_core::AnalysisResult PythonAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                   const zarnu_core::AnalysisOptions&) const {
    namespace ts = zarnu_tree_sitter::parser;
    // Tree-sitter offsets are 32-bit.
    if (source.text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return unparsed_analysis(source, std::string(kParserPrefix) + "the file is larger than 4 GiB");
    }
    auto parsed = ts::TreeSitterParser::create(tree_sitter_python(), source.text);
    if (!parsed.ok()) {
        return unparsed_analysis(source, ts::parse_failure_diagnostic(parsed.error(), kParseError, kParserPrefix).message);
    }
    const ts::TreeSitterParser& tree = parsed.value();

    walker::Visitor visitor(tree.text());
    visitor.walk(tree.root());
    visitor.emit_tokens(tree.root());

    zarnu_core::LanguageAnalysis result;
    result.language = zarnu_core::Language::Python;
    result.backend = backend();
    result.root = visitor.finish();
    result.diagnostics = ts::syntax_diagnostics(tree, kSyntaxError);
    return result;
}

}  // namespace zarnu_python

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Python>() {
    return std::make_unique<zarnu_python::PythonAnalyzer>();
}
