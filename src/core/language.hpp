#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace zarnu_core {

// One enumerator per row of the language table; the order is the stored
// value and part of the output contract.
enum class Language : std::uint8_t {
#define ZARNU_LANGUAGE(id, ...) id,
#include "languages/languages.def"
};

inline constexpr int kLanguageCount = 0
#define ZARNU_LANGUAGE(...) +1
#include "languages/languages.def"
    ;

// What the language table says of one language, apart from its fenced code
// and its analyzer (see languages/languages.def).
struct LanguageInfo {
    Language language;
    std::string_view text;   // lower-case name: what reports print
    std::string_view debug;  // capitalised name: what error messages print
    int registry_position;
    std::string_view words;       // --language words, separated by spaces
    std::string_view extensions;  // file extensions, separated by spaces
};

inline constexpr std::array<LanguageInfo, kLanguageCount> kLanguageTable = {{
#define ZARNU_LANGUAGE(id, text, debug, registry, words, extensions, ...) \
    {Language::id, text, debug, registry, words, extensions},
#include "languages/languages.def"
}};

// Whether a list of words separated by single spaces holds `word`.
constexpr bool word_list_contains(std::string_view list, std::string_view word) noexcept {
    while (!list.empty()) {
        std::size_t space = list.find(' ');
        if (list.substr(0, space) == word) return true;
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return false;
}

// Lower-case name: what reports print.
constexpr std::string_view to_text(Language language) noexcept {
    return kLanguageTable[static_cast<std::size_t>(language)].text;
}
// Capitalised name: what error messages print.
constexpr std::string_view to_debug(Language language) noexcept {
    return kLanguageTable[static_cast<std::size_t>(language)].debug;
}

// A user's word or a file extension; the error value is the input unchanged.
Result<Language, std::string> language_from_str(std::string_view input);

inline std::ostream& operator<<(std::ostream& os, Language language) { return os << to_text(language); }

}  // namespace zarnu_core
