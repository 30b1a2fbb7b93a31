#pragma once
// The analysis result of a front-end on a generated ANTLR parser.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ParserRuleContext.h"
#include "core/analysis.hpp"
#include "core/line_index.hpp"
#include "core/saturate.hpp"
#include "languages/antlr/diagnostics.hpp"
#include "languages/antlr/parser_base.hpp"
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

// How a front-end on a generated parser walks its tree: as the parser's
// RootChildSink (ParserBase::set_root_sink) it walks each child of the entry
// rule's context with fresh flags as soon as the parse has completed it,
// and the parser frees it after, so no more of the tree is alive at once
// than one top-level declaration; finish() walks the children the parse
// completed last. The error nodes of the tree and the errors the parse
// reported become `error_code` diagnostics (syntax_diagnostics).
template <class Flags, class Walker>
class TreeWalk final : public RootChildSink {
public:
    TreeWalk(std::string_view text, const zarnu_core::LineIndex& line_index, std::string error_code)
        : text_(text), line_index_(line_index), error_code_(std::move(error_code)) {
        restart();
    }

    void take(antlr4::ParserRuleContext& root) override {
        for (antlr4::tree::ParseTree* child : root.children) walk(child);
    }

    void restart() override {
        walker_ = std::make_unique<Walker>(text_, line_index_);
        error_nodes_.clear();
    }

    // After a parse that succeeded, with the errors it reported: the
    // children of `tree` not taken yet, then `release_tree` (when given),
    // which frees the tree and its tokens before the space tree is finished
    // over `tokens`, which allocates more.
    template <class Tokens>
    zarnu_core::LanguageAnalysis finish(zarnu_core::Language language, antlr4::tree::ParseTree* tree,
                                        const Tokens& tokens, const diagnostics::ErrorReports& reports,
                                        const std::function<void()>& release_tree = {}) && {
        close(tree, release_tree);
        return std::move(*this).finish_closed(language, tokens, reports);
    }

    // The first half of finish: walks the children of `tree` not taken yet,
    // notes its span, then calls `release_tree` (when given), so that the
    // tree and its tokens may go before finish_closed.
    void close(antlr4::tree::ParseTree* tree, const std::function<void()>& release_tree = {}) {
        if (auto* root = dynamic_cast<antlr4::ParserRuleContext*>(tree)) take(*root);
        walker_->set_root_span(root_span(tree, line_index_, text_.size()));
        if (release_tree) release_tree();
    }

    // The second half of finish, after close.
    template <class Tokens>
    zarnu_core::LanguageAnalysis finish_closed(zarnu_core::Language language, const Tokens& tokens,
                                               const diagnostics::ErrorReports& reports) && {
        zarnu_core::MetricSpace root = std::move(*walker_).finish(tokens);
        return antlr_analysis(language, diagnostics::syntax_diagnostics(error_code_, error_nodes_, reports),
                              std::move(root));
    }

private:
    void walk(antlr4::tree::ParseTree* child) {
        walker_->visit(child, Flags{});
        diagnostics::collect_error_places(child, error_nodes_);
    }

    std::string_view text_;
    const zarnu_core::LineIndex& line_index_;
    std::string error_code_;
    std::unique_ptr<Walker> walker_;
    std::vector<diagnostics::ErrorPlace> error_nodes_;
};

}  // namespace zarnu_antlr
