#include "markdown/embedded.hpp"

#include <array>
#include <utility>

#include "core/white_space.hpp"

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

std::string fence_code_for_hook(FenceLanguage language, std::string code) {
    if (language != FenceLanguage::Php) return code;
    std::string_view rest = zarnu_core::trim_leading_white_space(code);
    if (rest.starts_with("<?php") || rest.starts_with("<?=")) return code;
    return "<?php\n" + code;
}

}  // namespace zarnu_markdown
