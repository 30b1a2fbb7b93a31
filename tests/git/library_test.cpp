// Loading libgit2 at run time: a library that cannot be used is an error
// that names it and says why, never a crash at a later call.
#include "git/library.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using zarnu_git::GitError;

TEST(GitLibrary, ALibraryThatCannotServeIsAnErrorNamingItAndTheReason) {
    struct Case {
        std::string soname;
        std::string reason;  // part of the dynamic loader's explanation
    };
    const std::vector<Case> cases = {
        // Absent everywhere the loader looks.
        {"libzarnu-no-such-git.so.0", "cannot open shared object file"},
        {"/nonexistent/libgit2.so.1", "cannot open shared object file"},
        // Loads, but has none of the functions.
        {"libc.so.6", "undefined symbol: git_"},
    };
    for (const Case& c : cases) {
        auto loaded = zarnu_git::load_git_library(c.soname);
        ASSERT_FALSE(loaded.ok()) << c.soname;
        EXPECT_EQ(loaded.error().kind(), GitError::Kind::Internal) << c.soname;
        const std::string text = loaded.error().to_string();
        const std::string prefix = "Git error: cannot load the git library " + c.soname + ": ";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
        EXPECT_NE(text.find(c.reason, prefix.size()), std::string::npos) << text;
    }
}

// The build's library is loaded once, whichever thread asks first, and
// every caller gets the same table.
TEST(GitLibrary, LoadsTheBuildsLibraryOncePerProcess) {
    constexpr std::size_t kThreads = 8;
    std::vector<const zarnu_git::GitLibrary*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] {
            auto library = zarnu_git::git_library();
            if (library.ok()) seen[i] = library.value();
        });
    }
    for (std::thread& t : threads) t.join();
    auto library = zarnu_git::git_library();
    ASSERT_TRUE(library.ok()) << library.error().to_string();
    for (const zarnu_git::GitLibrary* table : seen) EXPECT_EQ(table, library.value());
}

}  // namespace
