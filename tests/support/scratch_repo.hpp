#pragma once
// A git repository made by a test in a fresh temporary folder with the git
// command, removed again when the test ends. Commits are reproducible: fixed
// author, committer and dates, and no user or system configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_zarnu.hpp"

namespace zarnu_test {

class ScratchRepo {
public:
    // An empty folder; `init` makes it a repository.
    ScratchRepo() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarnu-repo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        root_ = pattern;
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(dir());
    }
    ~ScratchRepo() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchRepo(const ScratchRepo&) = delete;
    ScratchRepo& operator=(const ScratchRepo&) = delete;

    // The work tree.
    std::filesystem::path dir() const { return root_ / "repo"; }
    // An empty home folder, so no user configuration is read.
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path root() const { return root_; }

    // What git and zarnu runs get on top of the inherited environment.
    std::vector<std::string> env() const {
        return {"HOME=" + home().string(),
                "XDG_CONFIG_HOME=" + home().string(),
                "GIT_CONFIG_NOSYSTEM=1",
                "GIT_AUTHOR_NAME=Zarnu Test",
                "GIT_AUTHOR_EMAIL=test@example.invalid",
                "GIT_COMMITTER_NAME=Zarnu Test",
                "GIT_COMMITTER_EMAIL=test@example.invalid",
                "GIT_AUTHOR_DATE=2024-01-01T00:00:00Z",
                "GIT_COMMITTER_DATE=2024-01-01T00:00:00Z",
                "GITHUB_ACTIONS=",
                "LC_ALL=C"};
    }

    // Runs git in `cwd` (the work tree by default); a failure fails the test.
    std::string git(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) const {
        RunResult r = run_git(args, cwd);
        EXPECT_EQ(r.status, 0) << "git failed: " << r.err;
        return r.out;
    }
    RunResult run_git(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) const {
        RunOptions options;
        options.exe = "/usr/bin/git";
        options.cwd = cwd.empty() ? dir() : cwd;
        options.env = env();
        return run_zarnu(args, options);
    }

    void init(const std::string& branch = "main") { git({"init", "-q", "-b", branch}); }

    void write(const std::string& path, std::string_view text) const {
        std::filesystem::path full = dir() / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        EXPECT_TRUE(out.good()) << "cannot write " << full;
    }
    void remove(const std::string& path) const { std::filesystem::remove(dir() / path); }

    // Stages everything and commits; returns the new commit's id.
    std::string commit(const std::string& message) {
        git({"add", "-A"});
        git({"commit", "-q", "--allow-empty", "-m", message});
        return head();
    }
    std::string head() const { return rev_parse("HEAD"); }
    std::string rev_parse(const std::string& rev) const {
        std::string out = git({"rev-parse", rev});
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Runs zarnu in `cwd` (the work tree by default) with this environment
    // and `extra` entries.
    RunResult zarnu(const std::vector<std::string>& args, const std::vector<std::string>& extra = {},
                    const std::filesystem::path& cwd = {}) const {
        RunOptions options;
        options.cwd = cwd.empty() ? dir() : cwd;
        options.env = env();
        options.env.push_back("ZARNU_LOG_STYLE=never");
        for (const std::string& entry : extra) {
            std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(options.env, [&](const std::string& e) { return e.starts_with(name); });
            options.env.push_back(entry);
        }
        return run_zarnu(args, options);
    }

private:
    std::filesystem::path root_;
};

}  // namespace zarnu_test
