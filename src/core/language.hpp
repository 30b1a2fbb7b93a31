#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace zarnu_core {

// The order is the stored value and part of the output contract.
enum class Language : std::uint8_t {
    Python = 0,
    TypeScript,
    Tsx,
    JavaScript,
    Jsx,
    Php,
    Ruby,
    Rust,
    Go,
    Kotlin,
    Java,
    PowerShell,
    C,
    Markdown,
    Sql,
};

inline constexpr int kLanguageCount = 15;

// Lower-case name: what reports print.
std::string_view to_text(Language language) noexcept;
// Capitalised name: what error messages print.
std::string_view to_debug(Language language) noexcept;

// A user's word or a file extension; the error value is the input unchanged.
Result<Language, std::string> language_from_str(std::string_view input);

inline std::ostream& operator<<(std::ostream& os, Language language) { return os << to_text(language); }

}  // namespace zarnu_core
