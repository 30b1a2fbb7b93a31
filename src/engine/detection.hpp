#pragma once
// Language detection from a file name alone; contents are never read.
#include <optional>
#include <string_view>

#include "core/language.hpp"

namespace zarnu_engine::detection {

// The language of a path's extension (ASCII case ignored), or none.
std::optional<zarnu_core::Language> detect_language(std::string_view path);

}  // namespace zarnu_engine::detection
