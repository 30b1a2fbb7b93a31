#include "languages/markdown/fence_hook.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/ascii.hpp"
#include "core/language.hpp"
#include "core/white_space.hpp"

namespace zarnu_markdown {

namespace {

struct FenceRow {
    std::optional<FenceLanguage> fence;
    std::string_view labels;  // separated by spaces
};

constexpr FenceRow kFenceRows[] = {
#define ZARNU_LANGUAGE(id, text, debug, registry, words, extensions, fence, labels, ...) \
    {zarnu_markdown::fence_column::fence, labels},
#include "languages/languages.def"
};

}  // namespace

std::string_view fence_label(std::string_view info_string) noexcept {
    std::size_t end = info_string.find_first_of(" \t,");
    return info_string.substr(0, end);
}

std::optional<FenceLanguage> fence_language_from_label(std::string_view label) noexcept {
    constexpr std::size_t kLongest = 10;
    if (label.empty() || label.size() > kLongest) return std::nullopt;
    std::array<char, kLongest> lowered{};
    std::transform(label.begin(), label.end(), lowered.begin(), zarnu_core::to_ascii_lower);
    std::string_view key(lowered.data(), label.size());
    for (const FenceRow& row : kFenceRows) {
        if (row.fence && zarnu_core::word_list_contains(row.labels, key)) return row.fence;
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
