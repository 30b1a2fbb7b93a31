#include "core/language.hpp"
#include "core/white_space.hpp"

#include <array>
#include <utility>

namespace zarnu_core {

namespace {

constexpr std::array<std::string_view, kLanguageCount> kText = {
    "python", "typescript", "tsx", "javascript", "jsx", "php", "ruby", "rust",
    "go", "kotlin", "java", "powershell", "c", "markdown", "sql"};
constexpr std::array<std::string_view, kLanguageCount> kDebug = {
    "Python", "TypeScript", "Tsx", "JavaScript", "Jsx", "Php", "Ruby", "Rust",
    "Go", "Kotlin", "Java", "PowerShell", "C", "Markdown", "Sql"};

struct Word {
    std::string_view word;
    Language language;
};
constexpr Word kWords[] = {
    {"python", Language::Python},     {"py", Language::Python},
    {"typescript", Language::TypeScript}, {"ts", Language::TypeScript},
    {"mts", Language::TypeScript},    {"cts", Language::TypeScript},
    {"tsx", Language::Tsx},
    {"javascript", Language::JavaScript}, {"js", Language::JavaScript},
    {"mjs", Language::JavaScript},    {"cjs", Language::JavaScript},
    {"jsx", Language::Jsx},
    {"php", Language::Php},  {"php3", Language::Php}, {"php4", Language::Php},
    {"php5", Language::Php}, {"php7", Language::Php}, {"php8", Language::Php},
    {"phtml", Language::Php},
    {"ruby", Language::Ruby}, {"rb", Language::Ruby},
    {"rust", Language::Rust}, {"rs", Language::Rust},
    {"go", Language::Go},
    {"kotlin", Language::Kotlin}, {"kt", Language::Kotlin}, {"kts", Language::Kotlin},
    {"java", Language::Java},
    {"powershell", Language::PowerShell}, {"ps1", Language::PowerShell},
    {"psm1", Language::PowerShell}, {"psd1", Language::PowerShell},
    {"pwsh", Language::PowerShell},
    {"c", Language::C}, {"h", Language::C},
    {"markdown", Language::Markdown}, {"md", Language::Markdown},
    {"mdx", Language::Markdown}, {"mkd", Language::Markdown},
    {"mkdn", Language::Markdown}, {"mdown", Language::Markdown},
    {"sql", Language::Sql}, {"ddl", Language::Sql}, {"dml", Language::Sql},
};

}  // namespace

std::string_view to_text(Language language) noexcept { return kText[static_cast<std::size_t>(language)]; }
std::string_view to_debug(Language language) noexcept { return kDebug[static_cast<std::size_t>(language)]; }

Result<Language, std::string> language_from_str(std::string_view input) {
    std::string_view s = trim_white_space(input);
    if (s.empty() || s.size() > 10) return make_err(std::string(input));
    std::string lowered(s);
    for (char& ch : lowered) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    for (const Word& w : kWords) {
        if (w.word == lowered) return w.language;
    }
    return make_err(std::string(input));
}

}  // namespace zarnu_core
