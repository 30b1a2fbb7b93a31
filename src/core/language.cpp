#include "core/language.hpp"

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

// Length in bytes of a Unicode White_Space character at the start (or end) of s, 0 if none.
std::size_t leading_space(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c == 0xE1 && s.size() >= 3 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && s.size() >= 3) {
        unsigned char c1 = b(1), c2 = b(2);
        if (c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
        if (c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    }
    if (c == 0xE3 && s.size() >= 3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

std::size_t trailing_space(std::string_view s) {
    for (std::size_t len : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (s.size() < len) break;
        std::string_view tail = s.substr(s.size() - len);
        if (leading_space(tail) == len) return len;
    }
    return 0;
}

}  // namespace

std::string_view to_text(Language language) noexcept { return kText[static_cast<std::size_t>(language)]; }
std::string_view to_debug(Language language) noexcept { return kDebug[static_cast<std::size_t>(language)]; }

Result<Language, std::string> language_from_str(std::string_view input) {
    std::string_view s = input;
    while (std::size_t n = leading_space(s)) s.remove_prefix(n);
    while (std::size_t n = trailing_space(s)) s.remove_suffix(n);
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
