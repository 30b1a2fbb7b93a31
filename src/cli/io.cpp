#include "cli/io.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace zarnu_cli {

namespace {

std::mutex g_stdout_mutex;

}  // namespace

int write_stdout(std::string_view text) {
    std::lock_guard lock(g_stdout_mutex);
    if (std::fflush(stdout) != 0) return errno != 0 ? errno : EIO;
    while (!text.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace zarnu_cli
