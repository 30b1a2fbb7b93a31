#include "engine/concurrent_files.hpp"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "core/debug_form.hpp"
#include "core/utf8.hpp"
#include "engine/log.hpp"

namespace zarnu_engine {

namespace {

bool is_hidden_name(std::string_view name) {
    return !name.empty() && name.front() == '.' && zarnu_core::utf8::is_valid(name);
}

std::string join_path(const std::string& dir, std::string_view name) {
    std::string out;
    out.reserve(dir.size() + 1 + name.size());
    out = dir;
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

std::string walk_error_text(const std::string& path, int err) {
    return fmt::format("{}: {}", path, std::strerror(err));
}

enum class EntryType : std::uint8_t { Directory, Regular, Symlink, Other, Unknown };

struct DirEntry {
    std::string name;
    EntryType type;
};

EntryType from_d_type(unsigned char t) {
    switch (t) {
        case DT_DIR: return EntryType::Directory;
        case DT_REG: return EntryType::Regular;
        case DT_LNK: return EntryType::Symlink;
        case DT_UNKNOWN: return EntryType::Unknown;
        default: return EntryType::Other;
    }
}

// Reads one directory's entries in the order the system lists them and
// closes it again, so the walk holds no open handles while it descends.
std::optional<std::string> list_directory(const std::string& path, std::vector<DirEntry>& out) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return walk_error_text(path, errno);
    while (true) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (e == nullptr) {
            int err = errno;
            ::closedir(dir);
            if (err != 0) return walk_error_text(path, err);
            return std::nullopt;
        }
        std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        out.push_back(DirEntry{std::string(name), from_d_type(e->d_type)});
    }
}

// The entry's own type, links not followed; resolves what readdir left open.
EntryType own_type(const std::string& path, EntryType listed) {
    if (listed != EntryType::Unknown) return listed;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryType::Other;
    if (S_ISDIR(st.st_mode)) return EntryType::Directory;
    if (S_ISREG(st.st_mode)) return EntryType::Regular;
    if (S_ISLNK(st.st_mode)) return EntryType::Symlink;
    return EntryType::Other;
}

bool regular_after_links(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Include, then exclude, then the regular-file test (links followed).
bool admitted(const FilesData& data, const std::string& path, EntryType type) {
    if (!data.include.empty() && !data.include.is_match(path)) return false;
    if (!data.exclude.empty() && data.exclude.is_match(path)) return false;
    if (type == EntryType::Regular) return true;
    if (type == EntryType::Symlink || type == EntryType::Unknown) return regular_after_links(path);
    return false;
}

// Depth-first, each directory before its contents, with an explicit stack.
std::optional<ConcurrentErrors> walk_directory(const FilesData& data, const std::string& root, const FileSink& sink) {
    struct Frame {
        std::string dir;
        std::vector<DirEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{root, {}, 0});
    if (auto err = list_directory(root, stack.back().entries)) return ConcurrentErrors::sender(std::move(*err));

    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.entries.size()) {
            stack.pop_back();
            continue;
        }
        DirEntry& entry = top.entries[top.next++];
        if (is_hidden_name(entry.name)) continue;
        std::string path = join_path(top.dir, entry.name);
        EntryType type = own_type(path, entry.type);
        if (type == EntryType::Directory) {
            Frame child{std::move(path), {}, 0};
            if (auto err = list_directory(child.dir, child.entries)) {
                return ConcurrentErrors::sender(std::move(*err));
            }
            stack.push_back(std::move(child));  // `top` and `entry` are invalid from here
            continue;
        }
        if (!admitted(data, path, type)) continue;
        if (auto err = sink(std::move(path), true)) return err;
    }
    return std::nullopt;
}

}  // namespace

std::string ConcurrentErrors::to_string() const {
    switch (kind_) {
        case Kind::Producer: return "producer error: " + message_;
        case Kind::Sender: return "sender error: " + message_;
        case Kind::Receiver: return "receiver error: " + message_;
        case Kind::Thread: return "thread error: " + message_;
    }
    return message_;
}

GlobSet mk_glob_set(const std::vector<std::string>& patterns) {
    std::vector<Glob> globs;
    for (const std::string& p : patterns) {
        if (p.empty()) continue;
        if (auto g = Glob::compile(p)) globs.push_back(std::move(*g));
    }
    return GlobSet(std::move(globs));
}

std::size_t resolve_job_count(std::optional<std::size_t> requested) noexcept {
    std::size_t n = 0;
    if (requested) {
        n = *requested;
    } else {
        n = std::thread::hardware_concurrency();
        if (n == 0) n = 2;
    }
    return n < 2 ? 2 : n;
}

void name_current_thread(const std::string& name) noexcept {
    // The system keeps at most 15 bytes of a thread name.
    std::string shortened = name.substr(0, 15);
    ::pthread_setname_np(::pthread_self(), shortened.c_str());
}

std::optional<ConcurrentErrors> walk_inputs(const FilesData& data, const FileSink& sink) {
    for (const std::string& path : data.paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            log::warn(kConcurrentFilesTarget, "File doesn't exist: {}", zarnu_core::debug_path(path));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The argument is walked whatever its own name; only entries
            // below it can be hidden.
            if (auto err = walk_directory(data, path, sink)) return err;
            continue;
        }
        if (!data.include.empty() && !data.include.is_match(path)) continue;
        if (!data.exclude.empty() && data.exclude.is_match(path)) continue;
        if (!S_ISREG(st.st_mode)) {
            // Named on purpose, so said: a FIFO or a device is not opened
            // (a FIFO would wait for a writer).
            log::error(kConcurrentFilesTarget, "Not a regular file, not read: {}", zarnu_core::debug_path(path));
            continue;
        }
        if (auto err = sink(path, false)) return err;
    }
    return std::nullopt;
}

void order_largest_first(std::vector<std::string>& paths) {
    struct Sized {
        std::uint64_t size;
        std::string path;
    };
    std::vector<Sized> sized;
    sized.reserve(paths.size());
    for (std::string& path : paths) {
        struct stat st {};
        const std::uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        sized.push_back(Sized{size, std::move(path)});
    }
    std::stable_sort(sized.begin(), sized.end(), [](const Sized& a, const Sized& b) { return a.size > b.size; });
    for (std::size_t i = 0; i < sized.size(); ++i) paths[i] = std::move(sized[i].path);
}

namespace {

// The CPUs this process may run on (a pinned run gets fewer than the
// machine has), else the machine's count.
std::size_t usable_cpus() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<std::size_t>(CPU_COUNT(&set));
    }
    return std::thread::hardware_concurrency();
}

}  // namespace

std::optional<ConcurrentErrors> run_indexed(std::size_t count, std::optional<std::size_t> jobs,
                                            const std::function<void(std::size_t)>& work,
                                            const std::vector<std::size_t>& order) {
    using concurrent_detail::Worker;
    if (count == 0) return std::nullopt;
    std::size_t threads = jobs ? *jobs : usable_cpus();
    threads = std::clamp<std::size_t>(threads, 1, count);

    auto [sender, receiver] = make_channel<std::optional<std::size_t>>();
    for (std::size_t i = 0; i < count; ++i) sender.send(order.empty() ? i : order[i]);
    // Takes items until an empty one or the end; a call that throws is
    // noted and the next item taken.
    std::atomic<bool> threw{false};
    const auto drain = [&work, &threw](Receiver<std::optional<std::size_t>>& rx) {
        while (auto item = rx.recv()) {
            if (!item->has_value()) break;
            try {
                work(**item);
            } catch (...) {
                threw = true;
            }
        }
    };
    zarnu_core::prepare_thread_arenas(threads);
    std::vector<Worker> consumers;
    consumers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        consumers.emplace_back();
        auto refused = concurrent_detail::start(consumers.back(), "Consumer " + std::to_string(i),
                                                [rx = receiver, &drain]() mutable { drain(rx); });
        if (refused) {
            consumers.pop_back();
            break;
        }
    }
    for (std::size_t i = 0; i < consumers.size(); ++i) sender.send(std::nullopt);
    sender.reset();
    // Nothing started: the calling thread does the work.
    if (consumers.empty()) drain(receiver);
    for (Worker& c : consumers) c.thread.join();
    if (threw) return ConcurrentErrors::receiver(std::string(kConsumerPanicked));
    return std::nullopt;
}

namespace concurrent_detail {

void log_file_error(const std::error_code& error, const std::string& path) {
    std::string error_debug =
        fmt::format("Error {{ code: {}, message: {} }}", error.value(), zarnu_core::debug_path(error.message()));
    log::error(kConcurrentFilesTarget, "{} for file {}", error_debug, zarnu_core::debug_path(path));
}

}  // namespace concurrent_detail

}  // namespace zarnu_engine
