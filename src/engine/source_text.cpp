#include "engine/source_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace zarnu_engine {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

std::string too_large(std::uint64_t size) {
    return fmt::format("file is too large ({} bytes); files of 4 GiB or more are not supported", size);
}

}  // namespace

zarnu_core::Result<std::string, std::string> read_source_text(const std::string& path) {
    using zarnu_core::make_err;
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return make_err(std::string(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return make_err(std::string(std::strerror(errno)));
    if (S_ISDIR(info.st_mode)) return make_err(std::string(std::strerror(EISDIR)));
    if (!S_ISREG(info.st_mode)) return make_err(std::string("not a regular file"));
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size >= kMaxSourceBytes) return make_err(too_large(size));

    // Exactly the size fstat gave, then small reads for what a file that grows
    // while it is read (or one whose size says nothing, as in /proc) holds
    // beyond it: never a spare buffer as large as the file, never past the
    // limit.
    std::string text;
    text.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    const auto read_into = [&fd](char* at, std::size_t room) -> ssize_t {
        for (;;) {
            const ssize_t n = ::read(fd.get(), at, room);
            if (n >= 0 || errno != EINTR) return n;
        }
    };
    while (filled < text.size()) {
        const ssize_t n = read_into(text.data() + filled, text.size() - filled);
        if (n < 0) return make_err(std::string(std::strerror(errno)));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    text.resize(filled);
    if (filled == static_cast<std::size_t>(size)) {
        char more[4096];
        for (;;) {
            const ssize_t n = read_into(more, sizeof more);
            if (n < 0) return make_err(std::string(std::strerror(errno)));
            if (n == 0) break;
            if (text.size() + static_cast<std::size_t>(n) >= kMaxSourceBytes) {
                return make_err(too_large(kMaxSourceBytes));
            }
            text.append(more, static_cast<std::size_t>(n));
        }
    }
    if (!zarnu_core::utf8::is_valid(text)) return make_err(std::string("stream did not contain valid UTF-8"));
    return text;
}

}  // namespace zarnu_engine
