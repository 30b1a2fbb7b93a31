#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/analyzer.hpp"
#include "core/result.hpp"
#include "languages/antlr/comments.hpp"
#include "languages/antlr/diagnostics.hpp"
#include "languages/antlr/driver.hpp"
#include "tree/ParseTree.h"

namespace zarnu_java {

// A parsed Java file. The tree's nodes belong to the parser that built them
// and its tokens to the token stream, so the whole parse travels with it.
struct ParsedJava {
    // The comments of the file, in order.
    std::vector<zarnu_antlr::comments::Comment> comments;
    // The compilationUnit context.
    antlr4::tree::ParseTree* tree = nullptr;
    // The errors the lexer and the parser reported.
    zarnu_antlr::diagnostics::ErrorReports reports;
    // Keeps the character stream, lexer, token stream and parser alive.
    std::shared_ptr<const void> owner;
};

// Why a Java parse failed.
struct ParseFailure {
    std::string reason;
    // A limit of the driver (rule depth, prediction work) stopped the parse.
    bool limit_reached = false;
};

using ParseResult = zarnu_core::Result<ParsedJava, ParseFailure>;

// The Java front-end: parses with the generated parser, walks the tree into
// metric spaces, attributes comments and reports error nodes. Holds no
// state; a failed parse is a fatal diagnostic, never an AnalysisError.
class JavaAnalyzer final : public zarnu_core::LanguageAnalyzer {
public:
    zarnu_core::Language language() const override;
    zarnu_core::AnalysisBackend backend() const override;
    zarnu_core::AnalysisResult analyze(const zarnu_core::SourceFile& source,
                                       const zarnu_core::AnalysisOptions& options) const override;

    // Parses one Java file. After a successful parse the lexer's and the
    // parser's error reports are written to the thread's parser console
    // (zarnu_core::ParserConsole: standard error unless a handler is in
    // place); a failed parse writes nothing. With `sink`, the parser hands
    // it the compilation unit's children as it completes them, and frees
    // them (ParserBase::set_root_sink).
    static ParseResult parse(std::string_view text, zarnu_antlr::RootChildSink* sink = nullptr);
    // The same, writing the reports to `errors`.
    static ParseResult parse(std::string_view text, std::ostream& errors);
};

// The limits JavaAnalyzer::parse runs within.
const zarnu_antlr::ParseLimits& java_parse_limits();

// JavaAnalyzer::parse with other limits; `spent`, when given, receives the
// rule depth and prediction work the parse used (for calibrating limits).
ParseResult parse_java(std::string_view text, std::ostream& errors, const zarnu_antlr::ParseLimits& limits,
                       zarnu_antlr::ParseBudget* spent = nullptr, zarnu_antlr::RootChildSink* sink = nullptr);

}  // namespace zarnu_java
