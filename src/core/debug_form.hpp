#pragma once
// Debug forms of texts, for diagnostics and log records.
#include <string>
#include <string_view>

namespace zarnu_core {

// A path's (or any text's) debug form: in double quotes, with quotes,
// backslashes, control characters and bytes that are not UTF-8 escaped.
std::string debug_path(std::string_view path);

}  // namespace zarnu_core
