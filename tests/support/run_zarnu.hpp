#pragma once
// Runs the zarnu executable with an argument vector (no shell involved) and
// collects its exit status and both output streams.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include "support/test_paths.hpp"

extern char** environ;

namespace zarnu_test {

struct RunResult {
    int status = -1;  // exit status; 128 + signal number when killed
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path cwd;     // empty: the test's own
    std::string stdout_path;       // empty: captured in RunResult::out
    std::vector<std::string> env;  // "NAME=value" entries added to (or replacing in) the environment
    std::string exe;               // empty: the zarnu of this build
};

namespace detail {

// Owns a file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Reads both pipes until each reaches its end, whichever the child fills first.
inline void drain(Fd& out, Fd& err, std::string& out_text, std::string& err_text) {
    char buffer[65536];
    while (out.get() >= 0 || err.get() >= 0) {
        pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            return;
        }
        Fd* ends[2] = {&out, &err};
        std::string* texts[2] = {&out_text, &err_text};
        for (int i = 0; i < 2; ++i) {
            if (ends[i]->get() < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(ends[i]->get(), buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ends[i]->reset();
            }
        }
    }
}

}  // namespace detail

// Standard input is /dev/null. Inherited ZARNU_LOG* variables are dropped so
// that the caller's environment cannot change what a test sees.
inline RunResult run_zarnu(const std::vector<std::string>& args, const RunOptions& options = {}) {
    RunResult result;
#ifdef ZARNU_HAS_EXE
    const std::string exe = options.exe.empty() ? std::string(zarnu_test::env_path("ZARNU_EXE")) : options.exe;
#else
    const std::string exe = options.exe;
#endif
    std::vector<std::string> words{exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // An entry of options.env replaces an inherited one of the same name.
    auto overridden = [&](std::string_view entry) {
        std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view name = entry.substr(0, eq + 1);
        for (const std::string& e : options.env) {
            if (std::string_view(e).starts_with(name)) return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with("ZARNU_LOG") && !overridden(entry)) env.emplace_back(entry);
    }
    env.insert(env.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Close-on-exec: the child keeps only the copies made by dup2.
    int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    const bool capture_out = options.stdout_path.empty();
    if ((capture_out && ::pipe2(out_pipe, O_CLOEXEC) != 0) || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            if (fd >= 0) ::close(fd);
        }
        return result;
    }
    detail::Fd out_read(out_pipe[0]), out_write(out_pipe[1]), err_read(err_pipe[0]), err_write(err_pipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (capture_out) {
        posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go, or the reads below never end.
    out_write.reset();
    err_write.reset();
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(spawned);
        return result;
    }

    detail::drain(out_read, err_read, result.out, result.err);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid: " << std::strerror(errno);
            return result;
        }
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

// Runs zarnu with its address space limited to `kib` KiB, as `ulimit -v`
// limits it, through the shell.
inline RunResult run_zarnu_in_memory(std::size_t kib, const std::vector<std::string>& args, RunOptions options = {}) {
#ifdef ZARNU_HAS_EXE
    const std::string exe = options.exe.empty() ? std::string(zarnu_test::env_path("ZARNU_EXE")) : options.exe;
#else
    const std::string exe = options.exe;
#endif
    std::vector<std::string> words{"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"", exe};
    words.insert(words.end(), args.begin(), args.end());
    options.exe = "/bin/sh";
    return run_zarnu(words, options);
}

// Whether this build runs under AddressSanitizer, whose shadow memory does
// not fit under a small address-space limit.
inline constexpr bool kAddressSanitizer =
#ifdef __SANITIZE_ADDRESS__
    true;
#else
    false;
#endif

}  // namespace zarnu_test
