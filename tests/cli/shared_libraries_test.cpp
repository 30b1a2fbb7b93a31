// Which shared libraries the zarnu executable loads. Only `diff` reads git,
// and libgit2 with the libraries it needs costs every process that loads it
// a large share of a one-file run's start-up, so nothing else may load it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef ZARNU_HAS_EXE

#include "support/scratch_repo.hpp"

namespace {

using zarnu_test::RunOptions;
using zarnu_test::RunResult;
using zarnu_test::ScratchRepo;

// The dynamic loader's own list of what a process of the executable maps
// before main: the direct dependencies and theirs, without running it.
TEST(SharedLibraries, StartingLoadsNoGitLibrary) {
    RunOptions options;
    options.env = {"LD_TRACE_LOADED_OBJECTS=1"};
    RunResult r = zarnu_test::run_zarnu({"--version"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    // The list is the loader's, not a version line: the C library is in it.
    EXPECT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libgit2"), std::string::npos) << r.out;
}

// With the loader's trace of the files it opens, a command that reads no git
// shows no libgit2, and `diff`, which does, shows it loaded on demand.
TEST(SharedLibraries, OnlyDiffLoadsTheGitLibrary) {
    ScratchRepo repo;
    repo.init();
    repo.write("a.c", "int f(int a) { if (a) return 1; return 0; }\n");
    repo.commit("one");
    repo.write("a.c", "int f(int a) { return a; }\n");
    repo.commit("two");

    struct Case {
        std::vector<std::string> args;
        bool loads_git;
    };
    const std::vector<Case> cases = {
        {{"metrics", "a.c"}, false},
        {{"top-offenders", "--metric", "cyclomatic", "."}, false},
        {{"diff", "--from", "HEAD~1", "--to", "HEAD"}, true},
    };
    for (const Case& c : cases) {
        RunResult r = repo.zarnu(c.args, {"LD_DEBUG=files"});
        const std::string what = c.args.front();
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_NE(r.err.find("file=libc.so"), std::string::npos) << what << ": no loader trace in\n" << r.err;
        EXPECT_EQ(r.err.find("file=libgit2") != std::string::npos, c.loads_git) << what << ":\n" << r.err;
    }
}

}  // namespace

#endif  // ZARNU_HAS_EXE
