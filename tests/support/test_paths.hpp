#pragma once

#include <cstdlib>

namespace zarnu_test {

// Paths that depend on where the checkout and its build are (the executable,
// fixture folders, generated grammar files) come from the environment ctest
// gives each test, not from compile definitions: the compiled test code is
// then the same in every clone, and a compiler cache finds it from another
// folder. Unset (a test program run by hand without them), the path says so,
// and the first file that fails to open tells what is missing.
inline const char* env_path(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : "(unset: run the test through ctest, which sets its paths)";
}

}  // namespace zarnu_test
