#include <string>
#include <utility>

#include "ParserRuleContext.h"
#include "core/line_index.hpp"
#include "core/saturate.hpp"
#include "languages/antlr/diagnostics.hpp"
#include "languages/antlr/span.hpp"
#include "languages/java/parse.hpp"
#include "languages/java/walker.hpp"

namespace zarnu_java {

namespace {

zarnu_core::LanguageAnalysis result(std::vector<zarnu_core::ParseDiagnostic> diagnostics,
                                    zarnu_core::MetricSpace root) {
    zarnu_core::LanguageAnalysis out;
    out.language = zarnu_core::Language::Java;
    out.backend = zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::Antlr);
    out.diagnostics = std::move(diagnostics);
    out.root = std::move(root);
    return out;
}

// A failed parse: one fatal diagnostic (with the reason when a limit
// stopped the parse) and a bare Unit over the whole file.
zarnu_core::LanguageAnalysis failed(const ParseFailure& failure, std::size_t text_size,
                                    const zarnu_core::LineIndex& line_index) {
    std::string message = "java ANTLR parse failed";
    if (failure.limit_reached) message += ": " + failure.reason;
    zarnu_core::MetricSpace root;
    root.kind = zarnu_core::SpaceKind::unit();
    root.span = {0, zarnu_core::sat_u32(text_size), 1, line_index.line_count()};
    return result({{zarnu_core::DiagnosticSeverity::Fatal, "java.parse_error", std::move(message), std::nullopt}},
                  std::move(root));
}

}  // namespace

zarnu_core::Language JavaAnalyzer::language() const { return zarnu_core::Language::Java; }

zarnu_core::AnalysisBackend JavaAnalyzer::backend() const { return zarnu_core::AnalysisBackend::Kind::Antlr; }

zarnu_core::AnalysisResult JavaAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                 const zarnu_core::AnalysisOptions&) const {
    const std::string& text = source.text;
    const zarnu_core::LineIndex line_index(text);
    ParseResult parsed = parse(text);
    if (!parsed.ok()) return failed(parsed.error(), text.size(), line_index);
    const ParsedJava& java = parsed.value();
    auto* root_ctx = dynamic_cast<antlr4::ParserRuleContext*>(java.tree);
    const zarnu_core::SourceSpan root_span =
        root_ctx != nullptr
            ? zarnu_antlr::span::ctx_span(root_ctx->getStart(), root_ctx->getStop(), line_index.line_starts(),
                                          text.size())
            : zarnu_core::SourceSpan{0, 0, 1, 1};

    walker::Walker walker(text, line_index, root_span);
    if (root_ctx != nullptr) {
        for (antlr4::tree::ParseTree* child : root_ctx->children) walker.visit(child, walker::VisitContext{});
    }
    zarnu_core::MetricSpace root = std::move(walker).finish(java.tokens);

    std::vector<zarnu_core::ParseDiagnostic> diagnostics;
    zarnu_antlr::diagnostics::collect_into(java.tree, "java.syntax_error", diagnostics);
    return result(std::move(diagnostics), std::move(root));
}

}  // namespace zarnu_java

ZARNU_REGISTER_ANALYZER(Java, zarnu_java::JavaAnalyzer)
