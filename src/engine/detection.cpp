#include "engine/detection.hpp"

#include <array>

namespace zarnu_engine::detection {

namespace {

using zarnu_core::Language;

struct Extension {
    std::string_view text;
    Language language;
};

constexpr std::array<Extension, 36> kExtensions = {{
    {"c", Language::C},           {"h", Language::C},
    {"py", Language::Python},
    {"ts", Language::TypeScript}, {"mts", Language::TypeScript}, {"cts", Language::TypeScript},
    {"js", Language::JavaScript}, {"mjs", Language::JavaScript}, {"cjs", Language::JavaScript},
    {"tsx", Language::Tsx},
    {"jsx", Language::Jsx},
    {"rs", Language::Rust},
    {"go", Language::Go},
    {"rb", Language::Ruby},
    {"kt", Language::Kotlin},     {"kts", Language::Kotlin},
    {"java", Language::Java},
    {"ps1", Language::PowerShell}, {"psm1", Language::PowerShell}, {"psd1", Language::PowerShell},
    {"php", Language::Php},       {"php3", Language::Php},       {"php4", Language::Php},
    {"php5", Language::Php},      {"php7", Language::Php},       {"php8", Language::Php},
    {"phtml", Language::Php},
    {"md", Language::Markdown},   {"mkd", Language::Markdown},   {"mdx", Language::Markdown},
    {"mkdn", Language::Markdown}, {"mdown", Language::Markdown}, {"markdown", Language::Markdown},
    {"sql", Language::Sql},       {"ddl", Language::Sql},        {"dml", Language::Sql},
}};

constexpr std::size_t kLongestExtension = 8;

// The last component of a path if it is an ordinary name: separators repeat
// freely, "." components vanish, and "..", "/" or "" have no name.
std::optional<std::string_view> file_name(std::string_view path) {
    std::string_view last;
    while (!path.empty()) {
        std::size_t slash = path.rfind('/');
        std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
        if (part.empty() || part == ".") continue;
        last = part;
        break;
    }
    if (last.empty() || last == "..") return std::nullopt;
    return last;
}

}  // namespace

std::optional<Language> detect_language(std::string_view path) {
    std::optional<std::string_view> name = file_name(path);
    if (!name) return std::nullopt;
    std::size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name->size()) return std::nullopt;
    std::string_view extension = name->substr(dot + 1);
    if (extension.size() > kLongestExtension) return std::nullopt;
    std::array<char, kLongestExtension> lowered{};
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char c = extension[i];
        lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::string_view key(lowered.data(), extension.size());
    for (const Extension& e : kExtensions) {
        if (e.text == key) return e.language;
    }
    return std::nullopt;
}

}  // namespace zarnu_engine::detection
