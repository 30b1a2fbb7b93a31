#include "markdown/embedded.hpp"

#include <array>
#include <utility>

namespace zarnu_markdown {

std::string_view fence_label(std::string_view info_string) noexcept {
    std::size_t end = info_string.find_first_of(" \t,");
    return info_string.substr(0, end);
}

std::optional<FenceLanguage> fence_language_from_label(std::string_view label) noexcept {
    struct Entry {
        std::string_view label;
        FenceLanguage language;
    };
    static constexpr std::array<Entry, 22> kLabels = {{
        {"c", FenceLanguage::C},
        {"rs", FenceLanguage::Rust},
        {"rust", FenceLanguage::Rust},
        {"py", FenceLanguage::Python},
        {"python", FenceLanguage::Python},
        {"ts", FenceLanguage::TypeScript},
        {"js", FenceLanguage::TypeScript},
        {"typescript", FenceLanguage::TypeScript},
        {"javascript", FenceLanguage::TypeScript},
        {"tsx", FenceLanguage::Tsx},
        {"jsx", FenceLanguage::Tsx},
        {"go", FenceLanguage::Go},
        {"rb", FenceLanguage::Ruby},
        {"ruby", FenceLanguage::Ruby},
        {"kt", FenceLanguage::Kotlin},
        {"kts", FenceLanguage::Kotlin},
        {"kotlin", FenceLanguage::Kotlin},
        {"java", FenceLanguage::Java},
        {"ps1", FenceLanguage::PowerShell},
        {"pwsh", FenceLanguage::PowerShell},
        {"powershell", FenceLanguage::PowerShell},
        {"php", FenceLanguage::Php},
    }};
    constexpr std::size_t kLongest = 10;
    if (label.empty() || label.size() > kLongest) return std::nullopt;
    std::array<char, kLongest> lowered{};
    for (std::size_t i = 0; i < label.size(); ++i) {
        char c = label[i];
        lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::string_view key(lowered.data(), label.size());
    for (const Entry& e : kLabels) {
        if (e.label == key) return e.language;
    }
    return std::nullopt;
}

namespace {

// Length in bytes of the Unicode White_Space character at the start of s, 0
// if none.
std::size_t leading_space(std::string_view s) noexcept {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (c == 0xE1 && s.size() >= 3 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
    if (c == 0xE2 && s.size() >= 3) {
        unsigned char c1 = b(1), c2 = b(2);
        // U+2000..U+200A, U+2028, U+2029, U+202F
        if (c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
        if (c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    }
    if (c == 0xE3 && s.size() >= 3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

}  // namespace

std::string fence_code_for_hook(FenceLanguage language, std::string code) {
    if (language != FenceLanguage::Php) return code;
    std::string_view rest = code;
    while (std::size_t n = leading_space(rest)) rest.remove_prefix(n);
    if (rest.starts_with("<?php") || rest.starts_with("<?=")) return code;
    return "<?php\n" + code;
}

}  // namespace zarnu_markdown
