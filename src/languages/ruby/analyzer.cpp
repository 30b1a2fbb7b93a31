#include "languages/ruby/analyzer.hpp"

#include <span>
#include <string>

#include "core/utf8.hpp"
#include "languages/ruby/parse.hpp"
#include "languages/ruby/reader.hpp"
#include "languages/ruby/walker.hpp"

namespace zarnu_ruby {

namespace {

zarnu_core::LanguageAnalysis unparsed(const zarnu_core::SourceFile& source, std::string message) {
    zarnu_core::LanguageAnalysis out;
    out.language = zarnu_core::Language::Ruby;
    out.backend = zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::Prism);
    out.diagnostics.push_back(
        zarnu_core::ParseDiagnostic{zarnu_core::DiagnosticSeverity::Fatal, "ruby.parse_error", std::move(message), std::nullopt});
    out.root = walker::unwalked_root(source.text, source.line_index);
    return out;
}

}  // namespace

zarnu_core::AnalysisBackend RubyAnalyzer::backend() const {
    return zarnu_core::AnalysisBackend(zarnu_core::AnalysisBackend::Kind::Prism);
}

zarnu_core::AnalysisResult RubyAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                 const zarnu_core::AnalysisOptions&) const {
    const SerializedParse parsed = serialize_parse(source.text);
    if (parsed.failure) return unparsed(source, *parsed.failure);
    auto result = prism::read_serialized(source.text, std::span<const std::uint8_t>(parsed.bytes.get(), parsed.size));
    if (!result) return unparsed(source, "prism failed: its result could not be read");
    // What prism reads past its nesting limit is not the file's code.
    if (result->nesting_too_deep) return unparsed(source, "prism failed: nesting too deep");

    walker::Visitor visitor(result->tree, source.text, source.line_index);
    visitor.walk();
    for (const prism::Location& comment : result->comments) visitor.observe_comment(comment);

    zarnu_core::LanguageAnalysis out;
    out.language = zarnu_core::Language::Ruby;
    out.backend = backend();
    out.root = std::move(visitor).finish();
    out.diagnostics.reserve(result->errors.size());
    for (const std::string& message : result->errors) {
        out.diagnostics.push_back(zarnu_core::ParseDiagnostic{zarnu_core::DiagnosticSeverity::Error, "ruby.syntax_error",
                                                              zarnu_core::utf8::to_lossy(message), std::nullopt});
    }
    return out;
}

}  // namespace zarnu_ruby

ZARNU_REGISTER_ANALYZER(Ruby, zarnu_ruby::RubyAnalyzer)
