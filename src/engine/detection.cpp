#include "engine/detection.hpp"

#include <algorithm>
#include <array>

#include "core/ascii.hpp"
#include "core/language.hpp"

namespace zarnu_engine::detection {

namespace {

using zarnu_core::Language;

// A longer extension cannot be in the table, so it needs no lower-casing.
constexpr std::size_t kLongestExtension = [] {
    std::size_t longest = 0;
    for (const zarnu_core::LanguageInfo& info : zarnu_core::kLanguageTable) {
        std::string_view list = info.extensions;
        while (!list.empty()) {
            std::size_t space = std::min(list.find(' '), list.size());
            longest = std::max(longest, space);
            list.remove_prefix(std::min(space + 1, list.size()));
        }
    }
    return longest;
}();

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
    std::transform(extension.begin(), extension.end(), lowered.begin(), zarnu_core::to_ascii_lower);
    std::string_view key(lowered.data(), extension.size());
    for (const zarnu_core::LanguageInfo& info : zarnu_core::kLanguageTable) {
        if (zarnu_core::word_list_contains(info.extensions, key)) return info.language;
    }
    return std::nullopt;
}

}  // namespace zarnu_engine::detection
