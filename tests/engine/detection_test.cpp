#include "engine/detection.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using zarnu_core::Language;
using zarnu_engine::detection::detect_language;

struct Case {
    std::string_view path;
    std::optional<Language> expected;
};

TEST(DetectLanguage, MapsEveryExtensionOfTheTable) {
    const Case cases[] = {
        {"a.c", Language::C},          {"a.h", Language::C},           {"a.py", Language::Python},
        {"a.ts", Language::TypeScript}, {"a.mts", Language::TypeScript}, {"a.cts", Language::TypeScript},
        {"a.js", Language::JavaScript}, {"a.mjs", Language::JavaScript}, {"a.cjs", Language::JavaScript},
        {"a.tsx", Language::Tsx},      {"a.jsx", Language::Jsx},       {"a.rs", Language::Rust},
        {"a.go", Language::Go},        {"a.rb", Language::Ruby},       {"a.kt", Language::Kotlin},
        {"a.kts", Language::Kotlin},   {"a.java", Language::Java},     {"a.ps1", Language::PowerShell},
        {"a.psm1", Language::PowerShell}, {"a.psd1", Language::PowerShell}, {"a.php", Language::Php},
        {"a.php3", Language::Php},     {"a.php4", Language::Php},      {"a.php5", Language::Php},
        {"a.php7", Language::Php},     {"a.php8", Language::Php},      {"a.phtml", Language::Php},
        {"a.md", Language::Markdown},  {"a.mkd", Language::Markdown},  {"a.mdx", Language::Markdown},
        {"a.mkdn", Language::Markdown}, {"a.mdown", Language::Markdown}, {"a.markdown", Language::Markdown},
        {"a.sql", Language::Sql},      {"a.ddl", Language::Sql},       {"a.dml", Language::Sql},
    };
    for (const Case& c : cases) EXPECT_EQ(detect_language(c.path), c.expected) << c.path;
}

TEST(DetectLanguage, HandlesCaseDotsAndPathEdges) {
    const Case cases[] = {
        // ASCII case is ignored.
        {"src/main.RS", Language::Rust},
        {"README.Md", Language::Markdown},
        {"Script.PS1", Language::PowerShell},
        // No usable extension.
        {"Makefile", std::nullopt},
        {"LICENSE", std::nullopt},
        {"archive.tar.gz", std::nullopt},
        {".bashrc", std::nullopt},
        {".md", std::nullopt},
        {".eslintrc.js", Language::JavaScript},
        {"notes.", std::nullopt},
        // Path components.
        {"dir/app.py/", Language::Python},
        {"dir//app.py", Language::Python},
        {"dir/app.py/.", Language::Python},
        {"dir/app.py/..", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"./", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"dir.py/file", std::nullopt},
        // Names the table does not know, although --language would.
        {"lib.php6", std::nullopt},
        {"run.pwsh", std::nullopt},
        {"x.python", std::nullopt},
        {"x.markdowns", std::nullopt},
        {"x.MARKDOWN", Language::Markdown},
        // Non-ASCII bytes stay as they are and match nothing.
        {"x.p\xC3\xBF", std::nullopt},
        {"x.\xFF", std::nullopt},
        {"view.phtml", Language::Php},
        {"page.markdown", Language::Markdown},
        {"schema.ddl", Language::Sql},
        {"header.h", Language::C},
    };
    for (const Case& c : cases) EXPECT_EQ(detect_language(c.path), c.expected) << '"' << c.path << '"';
}

}  // namespace
