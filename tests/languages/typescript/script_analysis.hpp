#pragma once
// The four analyzers of the front-end, and which of them read a snippet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/source.hpp"
#include "languages/typescript/analyzer.hpp"

namespace zarnu_typescript::testing {

// Which analyzers read a snippet: all four, those that read TypeScript, or
// those that read JSX (the JavaScript grammar reads JSX in .js files too).
// TypeScriptWithoutJsx: the TypeScript grammar alone (an angle-bracket
// assertion is a tag in TSX).
enum class Family { All, TypeScript, TypeScriptWithoutJsx, Jsx };

struct Reader {
    std::unique_ptr<ScriptAnalyzer> analyzer;
    const char* path;
    bool typescript;
    bool jsx;

    bool reads(Family family) const {
        return family == Family::All || (family == Family::TypeScript && typescript) ||
               (family == Family::TypeScriptWithoutJsx && typescript && !jsx) || (family == Family::Jsx && jsx);
    }
};

inline std::vector<Reader> readers() {
    std::vector<Reader> out;
    out.push_back({std::make_unique<TypeScriptAnalyzer>(), "a.ts", true, false});
    out.push_back({std::make_unique<TsxAnalyzer>(), "a.tsx", true, true});
    out.push_back({std::make_unique<JavaScriptAnalyzer>(), "a.js", false, true});
    out.push_back({std::make_unique<JsxAnalyzer>(), "a.jsx", false, true});
    return out;
}

inline zarnu_core::LanguageAnalysis analyze(const zarnu_core::LanguageAnalyzer& analyzer, std::string path,
                                            std::string text) {
    zarnu_core::SourceFile source(std::move(path), std::move(text));
    auto result = analyzer.analyze(source, zarnu_core::AnalysisOptions{});
    EXPECT_TRUE(result.ok());
    return std::move(result).value();
}

// Analyses `code` with every analyzer that reads `family`, each under a file
// name of its own extension, expects no diagnostics and hands the analysis to
// `check`.
template <typename Check>
void for_each_reading(Family family, const std::string& code, Check&& check) {
    for (const Reader& reader : readers()) {
        if (!reader.reads(family)) continue;
        SCOPED_TRACE(reader.path);
        auto analysis = analyze(*reader.analyzer, reader.path, code);
        EXPECT_TRUE(analysis.diagnostics.empty()) << code << "\n" << analysis.diagnostics.front().message;
        check(static_cast<const zarnu_core::LanguageAnalysis&>(analysis));
    }
}

}  // namespace zarnu_typescript::testing
