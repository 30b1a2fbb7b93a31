#include "core/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace zarnu_core {

void invariant_failure(std::string_view message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(101);
}

}  // namespace zarnu_core
