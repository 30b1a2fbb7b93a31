#include "engine/source_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

    std::string text;
    text.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    for (;;) {
        // The file may grow while it is read; never past the limit.
        if (filled == text.size()) {
            if (text.size() >= kMaxSourceBytes) return make_err(too_large(text.size()));
            std::size_t grown = std::max<std::size_t>(text.size() * 2, 4096);
            text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(grown, kMaxSourceBytes)));
        }
        ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_err(std::string(std::strerror(errno)));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    text.resize(filled);
    if (!zarnu_core::utf8::is_valid(text)) return make_err(std::string("stream did not contain valid UTF-8"));
    return text;
}

}  // namespace zarnu_engine
