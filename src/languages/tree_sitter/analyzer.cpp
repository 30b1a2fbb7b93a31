#include "languages/tree_sitter/analyzer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace zarnu_tree_sitter {

namespace {

// Overloaded call operators for std::visit.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The space tree, with the diagnostics when the walk finds them itself.
struct Walked {
    zarnu_core::MetricSpace root;
    std::optional<std::vector<zarnu_core::ParseDiagnostic>> diagnostics;
};

Walked walk_tree(const TreeSitterLanguage& language, const parser::TreeSitterParser& parsed,
                 const zarnu_core::LineIndex& line_index) {
    return std::visit(Overloaded{
                          [&](const hook_walker::WalkerHooks* hooks) {
                              return Walked{hook_walker::Walker::run(parsed, line_index, *hooks), std::nullopt};
                          },
                          [&](const rule_walker::LanguageRules* rules) {
                              return Walked{rule_walker::Walker::run(*rules, parsed.text(), line_index, parsed.root()),
                                            std::nullopt};
                          },
                          [&](WalkFn own) { return Walked{own(parsed, line_index), std::nullopt}; },
                          [&](DiagnosingWalkFn own) {
                              WalkResult result = own(parsed, line_index, language.code_prefix);
                              return Walked{std::move(result.root), std::move(result.diagnostics)};
                          },
                      },
                      language.walk);
}

struct TreeDelete {
    void operator()(TSTree* tree) const noexcept { ts_tree_delete(tree); }
};

using Stretches = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A copy of `tree` (parsed from `before`) edited into a tree of a text of
// the same length and line ends that differs from `before` in `changed`
// (see differing_stretches()), so a parse of the other text reuses the rest.
// Every edit walks the tree's top level again, so a file changed in many
// places gets at most kMostEdits edits, each over a run of neighbouring
// stretches: the edits cost a few passes over the tree, whatever the number
// of stretches, and the parse rereads the code between a run's stretches.
TSTree* edited_copy(const TSTree* tree, std::string_view before, const Stretches& changed) {
    constexpr std::size_t kMostEdits = 256;
    TSTree* copy = ts_tree_copy(tree);
    std::uint32_t row = 0;
    std::size_t line_start = 0;
    std::size_t counted = 0;  // rows are counted up to here
    auto point = [&](std::size_t at) {
        const std::string_view ahead = before.substr(counted, at - counted);
        // The line feeds counted in one pass, the last one found from the end.
        if (const auto lines = std::count(ahead.begin(), ahead.end(), '\n'); lines > 0) {
            row += static_cast<std::uint32_t>(lines);
            line_start = counted + ahead.rfind('\n') + 1;
        }
        counted = at;
        return TSPoint{row, static_cast<std::uint32_t>(at - line_start)};
    };
    const std::size_t per_edit = (changed.size() + kMostEdits - 1) / kMostEdits;
    for (std::size_t first = 0; first < changed.size(); first += per_edit) {
        const std::uint32_t from = changed[first].first;
        const std::uint32_t to = changed[std::min(first + per_edit, changed.size()) - 1].second;
        // The texts share their line feeds: the edit keeps the rows.
        const TSPoint start = point(from);
        const TSPoint end = point(to);
        const TSInputEdit edit{from, to, to, start, end, end};
        ts_tree_edit(copy, &edit);
    }
    return copy;
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> differing_stretches(std::string_view a, std::string_view b) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n) {
        // Eight bytes at a time across the long equal runs.
        while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
        while (i < n && a[i] == b[i]) ++i;
        if (i == n) break;
        const std::size_t from = i;
        while (i < n && a[i] != b[i]) ++i;
        out.emplace_back(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(i));
    }
    return out;
}

namespace {

// The rows where `copy` blanks more than white space of `text`, ascending;
// `changed` is differing_stretches(text, copy).
std::vector<std::uint32_t> blanked_code_rows(std::string_view text, std::string_view copy, const Stretches& changed) {
    std::vector<std::uint32_t> rows;
    std::uint32_t row = 0;
    std::size_t counted = 0;  // rows are counted up to here
    for (auto [from, to] : changed) {
        row += static_cast<std::uint32_t>(std::count(text.begin() + counted, text.begin() + from, '\n'));
        counted = from;
        // A stretch holds no line feed (the texts share them). Blanked is
        // what the copy turns into spaces; other changes (a ';' put in,
        // bytes of a line splice swapped) blank nothing.
        bool code = false;
        for (std::size_t i = from; i < to && !code; ++i) {
            const char c = text[i];
            code = copy[i] == ' ' && c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v';
        }
        if (code && (rows.empty() || rows.back() != row)) rows.push_back(row);
    }
    return rows;
}

// The restored tokens with the grammar's symbol of each one's byte.
std::vector<std::pair<std::uint32_t, TSSymbol>> restored_symbols(const TSLanguage* grammar, std::string_view text,
                                                                 const std::vector<std::uint32_t>& offsets) {
    std::vector<std::pair<std::uint32_t, TSSymbol>> out;
    for (std::uint32_t at : offsets) {
        if (at >= text.size()) continue;
        const TSSymbol symbol = ts_language_symbol_for_name(grammar, text.data() + at, 1, false);
        if (symbol != 0) out.emplace_back(at, symbol);
    }
    return out;
}

}  // namespace

zarnu_core::LanguageAnalysis unparsed_analysis(const TreeSitterLanguage& language, const zarnu_core::SourceFile& source,
                                               std::string message) {
    zarnu_core::LanguageAnalysis out;
    out.language = language.language;
    out.backend = language.backend;
    out.diagnostics.push_back(zarnu_core::ParseDiagnostic{zarnu_core::DiagnosticSeverity::Fatal,
                                                          fmt::format("{}.parse_error", language.code_prefix),
                                                          std::move(message), std::nullopt});
    out.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, source.full_span());
    return out;
}

zarnu_core::AnalysisResult TreeSitterAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                       const zarnu_core::AnalysisOptions&) const {
    // The runtime's byte offsets are 32-bit.
    if (source.text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return unparsed_analysis(lang_, source,
                                 fmt::format("{} failed: the file is larger than 4 GiB", lang_.grammar_name));
    }
    parser::ParseLimits limits;
    if (lang_.parse_extent != nullptr) limits.read_end = lang_.parse_extent(source.text);
    auto parsed = parser::TreeSitterParser::borrow(lang_.grammar(), source.text, limits);
    // A parse over its memory budget is the same failure as memory the
    // system refuses: the analysis of this file cannot be had.
    if (!parsed.ok() && parsed.error().kind() == parser::TreeSitterError::Kind::OutOfMemory) throw std::bad_alloc();
    // Second chance for a text with syntax errors, or for one whose tree the
    // grammar misread; the copy lives as long as the tree parsed from it.
    std::optional<RetryCopy> retry;
    // The copy's tree read as the text's, its blanks and restored tokens
    // known.
    auto adopt = [&](parser::TreeSitterParser& second, const Stretches& changed) {
        second.read_from(source.text);
        second.set_blanked_code_rows(blanked_code_rows(source.text, retry->text, changed));
        second.set_restored_tokens(restored_symbols(lang_.grammar(), source.text, retry->restored_tokens));
    };
    // A first parse stopped by its steps (errors from the start leave it only
    // the floor's steps) still gets the retry: the copy is parsed on its own
    // and measured when it is clean and explains the text's errors.
    if (!parsed.ok() && parsed.error().kind() == parser::TreeSitterError::Kind::StepLimit &&
        lang_.stopped_retry_text != nullptr && lang_.parts_explained != nullptr) {
        retry = lang_.stopped_retry_text(source.text);
        if (retry && retry->text.size() == source.text.size()) {
            auto second = parser::TreeSitterParser::borrow(lang_.grammar(), retry->text, limits);
            if (second.ok() && parser::count_error_nodes(second.value().root(), 1) == 0 &&
                lang_.parts_explained(source.text, retry->text, second.value().root())) {
                adopt(second.value(), differing_stretches(source.text, retry->text));
                parsed = std::move(second);
            }
        }
    }
    if (!parsed.ok()) {
        return unparsed_analysis(lang_, source, fmt::format("{} failed: {}", lang_.grammar_name, parsed.error().to_string()));
    }
    const bool first_errors = !retry && ts_node_has_error(parsed.value().root());
    if (!retry && lang_.retry_text != nullptr &&
        (first_errors || (lang_.misread != nullptr && lang_.misread(source.text, parsed.value().root())))) {
        retry = lang_.retry_text(source.text, parsed.value().root());
        if (retry && retry->text.size() == source.text.size()) {
            const Stretches changed =
                retry->changed ? std::move(*retry->changed) : differing_stretches(source.text, retry->text);
            std::unique_ptr<TSTree, TreeDelete> edited(edited_copy(parsed.value().tree(), source.text, changed));
            auto second = parser::TreeSitterParser::borrow(lang_.grammar(), retry->text, limits, edited.get());
            // Fewer errors than the first tree (the first is counted only as
            // far as it takes to tell), or none when it had none.
            const std::size_t second_errors = second.ok() ? parser::count_error_nodes(second.value().root()) : 0;
            if (second.ok() &&
                (first_errors ? parser::count_error_nodes(parsed.value().root(), second_errors + 1) > second_errors
                              : second_errors == 0)) {
                adopt(second.value(), changed);
                parsed = std::move(second);
            }
        }
    }
    // Before the walk, which may free the tree as it goes. A tree may be
    // flagged with an error that holds no error node (a zero-width token
    // missing after `#include <a.h> `, which no diagnostic reports): the
    // file is measured as clean, so it is checked as one.
    std::vector<std::uint32_t> hidden;
    if (lang_.hidden_errors != nullptr && parser::count_error_nodes(parsed.value().root(), 1) == 0) {
        hidden = lang_.hidden_errors(source.text, parsed.value().root());
    }
    zarnu_core::LanguageAnalysis out;
    out.language = lang_.language;
    out.backend = lang_.backend;
    Walked walked = walk_tree(lang_, parsed.value(), source.line_index);
    out.root = std::move(walked.root);
    if (walked.diagnostics) {
        out.diagnostics = std::move(*walked.diagnostics);
    } else if (hidden.empty() && ts_node_has_error(parsed.value().root())) {
        out.diagnostics = parser::syntax_diagnostics(parsed.value(), fmt::format("{}.syntax_error", lang_.code_prefix));
    } else {
        for (std::size_t i = 0; i < hidden.size() && i < parser::kMaxSyntaxDiagnostics; ++i) {
            out.diagnostics.push_back(zarnu_core::ParseDiagnostic{
                zarnu_core::DiagnosticSeverity::Error, fmt::format("{}.syntax_error", lang_.code_prefix),
                fmt::format("tree-sitter error node at line {}", hidden[i]), std::nullopt});
        }
    }
    return out;
}

}  // namespace zarnu_tree_sitter
