#pragma once

#include <string_view>

namespace zarnu_kotlin {

// Whether a file parses as a script: its name (the last component of the
// path) has the extension "kts" in any ASCII case. A name that begins with
// its only dot, and "." and "..", have no extension.
bool is_script_path(std::string_view path);

}  // namespace zarnu_kotlin
