#pragma once
// The analyzer of every tree-sitter front-end: parse the text with the
// language's grammar, walk the tree, scan it for syntax errors. A language
// supplies its grammar, its hooks, rules or walk, and its diagnostic prefix;
// the analysis itself exists once.
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/analyzer.hpp"
#include "languages/tree_sitter/hook_walker.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/rule_walker.hpp"

namespace zarnu_tree_sitter {

// A walk of a language's own: the space tree of a parsed text.
using WalkFn = zarnu_core::MetricSpace (*)(const parser::TreeSitterParser& parsed,
                                          const zarnu_core::LineIndex& line_index);

// A walk of a language's own that also finds the syntax errors: the space
// tree and the diagnostics (codes "<code_prefix>.…"), which take the place of
// the scan for ERROR and MISSING nodes.
struct WalkResult {
    zarnu_core::MetricSpace root;
    std::vector<zarnu_core::ParseDiagnostic> diagnostics;
};
using DiagnosingWalkFn = WalkResult (*)(const parser::TreeSitterParser& parsed,
                                        const zarnu_core::LineIndex& line_index, std::string_view code_prefix);

// How a language turns its tree into spaces: the hook-driven walker with its
// hooks, the rule-driven walker with its rules, or a walk of its own.
using LanguageWalk =
    std::variant<const hook_walker::WalkerHooks*, const rule_walker::LanguageRules*, WalkFn, DiagnosingWalkFn>;

// A copy of a text for a second parse, and the offsets of one-byte tokens
// it blanks that the walk counts all the same, as the tokens they are in
// the text (their rows count as code lines with the copy's other blanks).
struct RetryCopy {
    std::string text;
    std::vector<std::uint32_t> restored_tokens;
    // differing_stretches(text of the file, text), when the front-end has
    // found them already.
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> changed = std::nullopt;
};

// What a tree-sitter front-end supplies.
struct TreeSitterLanguage {
    zarnu_core::Language language;
    zarnu_core::AnalysisBackend::Kind backend;
    const TSLanguage* (*grammar)();
    // The grammar's name in messages: "tree-sitter-c failed: ...".
    std::string_view grammar_name;
    // Diagnostic codes are "<prefix>.parse_error" and "<prefix>.syntax_error".
    std::string_view code_prefix;
    LanguageWalk walk;
    // How much of a text the parser reads (all of it when not set); the walk
    // still sees the whole text.
    std::size_t (*parse_extent)(std::string_view text) = nullptr;
    // For a text whose parse has syntax errors: a copy of the same length
    // and line ends (nothing when there is none to try), given the first
    // parse's root, that is parsed once more, reusing the first tree where
    // the two agree; its tree is measured instead when it holds fewer ERROR
    // and MISSING nodes, with node texts read from the file itself.
    std::optional<RetryCopy> (*retry_text)(std::string_view text, TSNode first_root) = nullptr;
    // For a text parsed without errors: whether the tree holds a shape the
    // grammar misreads, for which `retry_text` is asked all the same; its
    // copy's tree is measured instead when it has no error either.
    bool (*misread)(std::string_view text, TSNode first_root) = nullptr;
    // For a text whose first parse was stopped by its step limit, leaving no
    // tree to judge a copy by: the copy `retry_text` would give, found from
    // the text alone (nothing when there is none). Its tree is measured
    // instead when it holds no ERROR or MISSING node and `parts_explained`
    // finds every error of the text's own parse explained, judging the
    // text part by part within a bounded number of steps.
    std::optional<RetryCopy> (*stopped_retry_text)(std::string_view text) = nullptr;
    bool (*parts_explained)(std::string_view text, std::string_view copy, TSNode copy_root) = nullptr;
    // For the measured tree when it holds no ERROR or MISSING node: the lines (ascending) of
    // errors the grammar reads as valid code, each reported as an error
    // node of the tree would be.
    std::vector<std::uint32_t> (*hidden_errors)(std::string_view text, TSNode root) = nullptr;
};

class TreeSitterAnalyzer : public zarnu_core::LanguageAnalyzer {
public:
    explicit TreeSitterAnalyzer(TreeSitterLanguage language) : lang_(language) {}

    zarnu_core::Language language() const override { return lang_.language; }
    zarnu_core::AnalysisBackend backend() const override { return lang_.backend; }
    // Never an error: a text the parser gives no tree for (or one of 4 GiB
    // or more, past its 32-bit offsets) is a fatal diagnostic on a bare root,
    // and syntax errors are diagnostics beside the measured tree.
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;

private:
    TreeSitterLanguage lang_;
};

// The stretches [from, to) where two texts of the same length differ, in
// order (a retry's copy against its file).
std::vector<std::pair<std::uint32_t, std::uint32_t>> differing_stretches(std::string_view a, std::string_view b);

// The analysis of a text that got no tree: a bare root Unit over the whole
// file and one fatal "<prefix>.parse_error" diagnostic with `message`.
zarnu_core::LanguageAnalysis unparsed_analysis(const TreeSitterLanguage& language, const zarnu_core::SourceFile& source,
                                               std::string message);

}  // namespace zarnu_tree_sitter
