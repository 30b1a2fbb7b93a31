#include "core/language.hpp"

#include <algorithm>

#include "core/ascii.hpp"
#include "core/white_space.hpp"

namespace zarnu_core {

static_assert([] {
    for (std::size_t i = 0; i < kLanguageTable.size(); ++i) {
        if (static_cast<std::size_t>(kLanguageTable[i].language) != i) return false;
    }
    return true;
}(), "the language table lists the languages in enum order");

Result<Language, std::string> language_from_str(std::string_view input) {
    std::string_view s = trim_white_space(input);
    if (s.empty() || s.size() > 10) return make_err(std::string(input));
    std::string lowered(s);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), to_ascii_lower);
    for (const LanguageInfo& info : kLanguageTable) {
        if (word_list_contains(info.words, lowered)) return info.language;
    }
    return make_err(std::string(input));
}

}  // namespace zarnu_core
