#include <string>
#include <utility>

#include "core/line_index.hpp"
#include "languages/antlr/analysis.hpp"
#include "languages/java/parse.hpp"
#include "languages/java/walker.hpp"

namespace zarnu_java {

zarnu_core::Language JavaAnalyzer::language() const { return zarnu_core::Language::Java; }

zarnu_core::AnalysisBackend JavaAnalyzer::backend() const { return zarnu_core::AnalysisBackend::Kind::Antlr; }

zarnu_core::AnalysisResult JavaAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                 const zarnu_core::AnalysisOptions&) const {
    const std::string& text = source.text;
    const zarnu_core::LineIndex line_index(text);
    zarnu_antlr::TreeWalk<walker::VisitContext, walker::Walker> walk(text, line_index, "java.syntax_error");
    ParseResult parsed = parse(text, &walk);
    if (!parsed.ok()) {
        // With the reason when a limit stopped the parse.
        std::string message = "java ANTLR parse failed";
        if (parsed.error().limit_reached) message += ": " + parsed.error().reason;
        return zarnu_antlr::failed_parse(zarnu_core::Language::Java, "java.parse_error", std::move(message),
                                         text.size(), line_index);
    }
    ParsedJava& java = parsed.value();

    return std::move(walk).finish(zarnu_core::Language::Java, java.tree, java.comments, java.reports, [&java] {
        java.tree = nullptr;
        java.owner.reset();
    });
}

}  // namespace zarnu_java

ZARNU_REGISTER_ANALYZER(Java, zarnu_java::JavaAnalyzer)
