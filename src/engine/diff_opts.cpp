#include "engine/diff_opts.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "core/debug_form.hpp"
#include "core/utf8.hpp"
#include "core/white_space.hpp"

namespace zarnu_engine::diff {

zarnu_core::Result<FailOn, std::string> parse_fail_on_flag(std::string_view item) {
    static constexpr std::array<std::pair<std::string_view, FailOn>, 4> kValues = {{
        {"dmi-drop", FailOn::DmiDrop},
        {"new-broken-link", FailOn::NewBrokenLink},
        {"filler-high", FailOn::FillerHigh},
        {"all", FailOn::All},
    }};
    if (!zarnu_core::utf8::is_valid(item)) return zarnu_core::make_err(std::string("invalid UTF-8\n"));
    std::string word(zarnu_core::trim_white_space(item));
    std::transform(word.begin(), word.end(), word.begin(), zarnu_core::to_ascii_lower);
    for (const auto& [text, value] : kValues) {
        if (word == text) return value;
    }
    return zarnu_core::make_err(
        fmt::format("unknown --fail-on value `{}`; expected one of: dmi-drop, new-broken-link, filler-high, all\n",
                    zarnu_core::escape_controls(word)));
}

}  // namespace zarnu_engine::diff
