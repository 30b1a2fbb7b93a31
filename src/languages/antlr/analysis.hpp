#pragma once
// The analysis result of a front-end on a generated ANTLR parser.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ParserRuleContext.h"
#include "core/analysis.hpp"
#include "core/line_index.hpp"
#include "core/saturate.hpp"
#include "languages/antlr/diagnostics.hpp"
#include "languages/antlr/span.hpp"
#include "tree/ParseTree.h"

namespace zarnu_antlr {

inline zarnu_core::LanguageAnalysis antlr_analysis(zarnu_core::Language language,
                                                   std::vector<zarnu_core::ParseDiagnostic> diagnostics,
                                                   zarnu_core::MetricSpace root) {
    zarnu_core::LanguageAnalysis out;
    out.language = language;
    out.backend = zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::Antlr);
    out.diagnostics = std::move(diagnostics);
    out.root = std::move(root);
    return out;
}

// A failed parse: one fatal diagnostic and a bare Unit, without metrics,
// over the whole text.
inline zarnu_core::LanguageAnalysis failed_parse(zarnu_core::Language language, std::string code, std::string message,
                                                 std::size_t text_size, const zarnu_core::LineIndex& line_index) {
    zarnu_core::MetricSpace root;
    root.kind = zarnu_core::SpaceKind::unit();
    root.span = {0, zarnu_core::sat_u32(text_size), 1, line_index.line_count()};
    return antlr_analysis(
        language, {{zarnu_core::DiagnosticSeverity::Fatal, std::move(code), std::move(message), std::nullopt}},
        std::move(root));
}

// The span of a parse tree's root context, from its first token to its last;
// the start of the text when the root is no rule context.
inline zarnu_core::SourceSpan root_span(antlr4::tree::ParseTree* tree, const zarnu_core::LineIndex& line_index,
                                        std::size_t text_size) {
    auto* root = dynamic_cast<antlr4::ParserRuleContext*>(tree);
    if (root == nullptr) return {0, 0, 1, 1};
    return span::ctx_span(root->getStart(), root->getStop(), line_index.line_starts(), text_size);
}

// How a front-end on a generated parser ends: the root's children through
// `walker` with fresh flags, the tree's syntax errors as `error_code`
// diagnostics, then `release_tree` (when given), which frees the tree and its
// tokens before the space tree is finished over `tokens`: a parse's memory is
// mostly its tree, and finishing the spaces allocates more.
template <class Flags, class Walker, class Tokens>
zarnu_core::LanguageAnalysis walk_tree(zarnu_core::Language language, const std::string& error_code,
                                       antlr4::tree::ParseTree* tree, Walker& walker, const Tokens& tokens,
                                       const std::function<void()>& release_tree = {}) {
    if (auto* root_ctx = dynamic_cast<antlr4::ParserRuleContext*>(tree)) {
        for (antlr4::tree::ParseTree* child : root_ctx->children) walker.visit(child, Flags{});
    }
    std::vector<zarnu_core::ParseDiagnostic> diagnostics;
    diagnostics::collect_into(tree, error_code, diagnostics);
    if (release_tree) release_tree();
    zarnu_core::MetricSpace root = std::move(walker).finish(tokens);
    return antlr_analysis(language, std::move(diagnostics), std::move(root));
}

}  // namespace zarnu_antlr
