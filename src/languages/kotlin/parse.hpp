#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analyzer.hpp"
#include "core/result.hpp"
#include "languages/antlr/comments.hpp"
#include "languages/antlr/diagnostics.hpp"
#include "languages/antlr/driver.hpp"
#include "tree/ParseTree.h"

namespace zarnu_kotlin {

// One successful parse of a Kotlin text. The tree's nodes belong to the
// parser that built them and its tokens to the token stream, so the whole
// parse travels with it.
struct ParsedKotlin {
    // The comments of the whole text, in order.
    std::vector<zarnu_antlr::comments::Comment> comments;
    // The kotlinFile or script context.
    antlr4::tree::ParseTree* root = nullptr;
    // Syntax errors the parser reported and recovered from.
    std::size_t syntax_errors = 0;
    // The errors the lexer and the parser reported.
    zarnu_antlr::diagnostics::ErrorReports reports;
    // Of a script: where its first top-level statement starts that a file
    // cannot hold (an expression, assignment or loop, or a labelled one).
    std::optional<zarnu_antlr::diagnostics::ErrorPlace> first_script_statement;
    // Keeps the character stream, lexer, token stream and parser alive.
    std::shared_ptr<const void> owner;
};

// Why a Kotlin parse failed: its entry rule could not start or resynchronise,
// or a limit stopped it.
struct ParseFailure {
    std::string reason;
    // Where the parse met its first error, or else where it stopped: the
    // first error the lexer or the parser reported before the failure, or
    // the token at which the parse gave up.
    std::optional<zarnu_antlr::diagnostics::ErrorPlace> first_error;
};

using ParseResult = zarnu_core::Result<ParsedKotlin, ParseFailure>;

// The Kotlin front-end: parses a file or script with the generated parser,
// walks the tree into metric spaces, attributes comments and reports error
// nodes. Holds no state; a failed parse is a fatal diagnostic, never an
// AnalysisError.
class KotlinAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override;
    zarnu_core::AnalysisBackend backend() const override;
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;

    // Parses `text` as a file (kotlinFile) or, with `script`, as a script.
    // After a successful parse the lexer's and the parser's reports are
    // written to the thread's parser console (zarnu_core::ParserConsole:
    // standard error unless a handler is in place), sorted by position; a
    // failed parse writes nothing. With `sink`, the parser hands it the
    // entry rule's children as it completes them, and frees them
    // (ParserBase::set_root_sink).
    static ParseResult parse_entry(std::string_view text, bool script, zarnu_antlr::RootChildSink* sink = nullptr);
    // The same, writing the reports to `errors`.
    static ParseResult parse_entry(std::string_view text, bool script, std::ostream& errors);
};

// The limits KotlinAnalyzer::parse_entry runs within.
const zarnu_antlr::ParseLimits& kotlin_parse_limits();

// KotlinAnalyzer::parse_entry with other limits; `spent`, when given,
// receives the rule depth and prediction work the parse used.
ParseResult parse_kotlin(std::string_view text, bool script, std::ostream& errors,
                         const zarnu_antlr::ParseLimits& limits, zarnu_antlr::ParseBudget* spent = nullptr,
                         zarnu_antlr::RootChildSink* sink = nullptr);

}  // namespace zarnu_kotlin
