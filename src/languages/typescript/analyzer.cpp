#include "languages/typescript/analyzer.hpp"

#include <array>

#include "languages/tree_sitter/analyzer.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/typescript/syntax.hpp"
#include "languages/typescript/walker.hpp"

namespace zarnu_typescript {

namespace {

using zarnu_core::Language;

struct ExtensionRow {
    std::string_view extension;
    ScriptLanguage language;
    ModuleKind module;
    bool jsx;
};

constexpr std::array kExtensions = {
    ExtensionRow{"js", ScriptLanguage::JavaScript, ModuleKind::Unambiguous, false},
    ExtensionRow{"mjs", ScriptLanguage::JavaScript, ModuleKind::Module, false},
    ExtensionRow{"cjs", ScriptLanguage::JavaScript, ModuleKind::CommonJs, false},
    ExtensionRow{"jsx", ScriptLanguage::JavaScript, ModuleKind::Unambiguous, true},
    ExtensionRow{"ts", ScriptLanguage::TypeScript, ModuleKind::Unambiguous, false},
    ExtensionRow{"mts", ScriptLanguage::TypeScript, ModuleKind::Module, false},
    ExtensionRow{"cts", ScriptLanguage::TypeScript, ModuleKind::CommonJs, false},
    ExtensionRow{"tsx", ScriptLanguage::TypeScript, ModuleKind::Unambiguous, true},
};

// The extension of the path's last component: after its last ".", none when
// the name has no "." or only a leading one, and none for "..".
std::optional<std::string_view> extension_of(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::nullopt;
    return name.substr(dot + 1);
}

// One space tree from a parsed text; the grammar picks its symbol table.
zarnu_core::MetricSpace walk(const zarnu_tree_sitter::parser::TreeSitterParser& parsed,
                             const zarnu_core::LineIndex& line_index) {
    walker::Visitor visitor(parsed.text(), line_index, symbols(ts_tree_language(parsed.tree())));
    visitor.walk(parsed.root(), zarnu_tree_sitter::parser::walk_may_free(parsed));
    return visitor.finish();
}

zarnu_tree_sitter::TreeSitterLanguage tree_sitter_language(Language language, const SourceType& type) {
    zarnu_tree_sitter::TreeSitterLanguage out{language, zarnu_core::AnalysisBackend::Kind::ScriptParser,
                                              tree_sitter_javascript, "tree-sitter-javascript", "typescript", walk};
    if (type.language == ScriptLanguage::TypeScript) {
        out.grammar = type.jsx ? tree_sitter_tsx : tree_sitter_typescript;
        out.grammar_name = "tree-sitter-typescript";
    }
    return out;
}

}  // namespace

SourceType default_source_type(Language language) noexcept {
    switch (language) {
        case Language::TypeScript:
            return {ScriptLanguage::TypeScript, ModuleKind::Unambiguous, false, std::nullopt};
        case Language::Tsx:
            return {ScriptLanguage::TypeScript, ModuleKind::Unambiguous, true, std::nullopt};
        case Language::Jsx:
            return {ScriptLanguage::JavaScript, ModuleKind::Module, true, std::nullopt};
        default:
            return {ScriptLanguage::JavaScript, ModuleKind::Module, false, std::nullopt};
    }
}

SourceType choose_source_type(const SourceType& defaults, std::string_view path) noexcept {
    const std::optional<std::string_view> extension = extension_of(path);
    if (!extension) return defaults;
    for (const ExtensionRow& row : kExtensions) {
        if (row.extension == *extension && row.language == defaults.language && row.jsx == defaults.jsx) {
            return {row.language, row.module, row.jsx, row.extension};
        }
    }
    return defaults;
}

// The module kind changes nothing in these grammars, and the JavaScript
// grammar always reads JSX: the settings pick the grammar by language and JSX.
zarnu_core::AnalysisResult analyze_with_source_type(Language language, const SourceType& defaults,
                                                    const zarnu_core::SourceFile& source) {
    const SourceType type = choose_source_type(defaults, source.path);
    return zarnu_tree_sitter::TreeSitterAnalyzer(tree_sitter_language(language, type))
        .analyze(source, zarnu_core::AnalysisOptions{});
}

zarnu_core::AnalysisBackend ScriptAnalyzer::backend() const { return zarnu_core::AnalysisBackend::Kind::ScriptParser; }

zarnu_core::AnalysisResult ScriptAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                   const zarnu_core::AnalysisOptions&) const {
    return analyze_with_source_type(language_, default_source_type(language_), source);
}

}  // namespace zarnu_typescript

template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::TypeScript>() {
    return std::make_unique<zarnu_typescript::TypeScriptAnalyzer>();
}
template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Tsx>() {
    return std::make_unique<zarnu_typescript::TsxAnalyzer>();
}
template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::JavaScript>() {
    return std::make_unique<zarnu_typescript::JavaScriptAnalyzer>();
}
template <>
std::unique_ptr<zarnu_core::LanguageAnalyzer> zarnu_core::create_analyzer<zarnu_core::Language::Jsx>() {
    return std::make_unique<zarnu_typescript::JsxAnalyzer>();
}
