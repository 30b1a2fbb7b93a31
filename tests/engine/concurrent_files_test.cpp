#include "engine/concurrent_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using zarnu_engine::ConcurrentErrors;
using zarnu_engine::ConcurrentRunner;
using zarnu_engine::FilesData;
using zarnu_engine::mk_glob_set;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;
using zarnu_test::LogCapture;

void write_file(const fs::path& p, const std::string& text = "x\n") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A small tree with hidden entries, links and a nested exclude target.
class WalkTree : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("zarnu_walk_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        for (const char* f : {"t/a.py", "t/b.c", "t/.env", "t/.git/x.py", "t/.venv/y.py", "t/sub/c.go",
                              "t/sub/.hidden/z.py", "t/tests/a/b.py", "t/proj/node_modules/x.js", "t/pkg/README.md",
                              "t/pkg/mod.py"}) {
            write_file(root_ / f);
        }
        fs::create_symlink("a.py", root_ / "t/link_file.py");
        fs::create_directory_symlink("sub", root_ / "t/link_dir");
        fs::create_symlink("nowhere.py", root_ / "t/broken.py");
        old_cwd_ = fs::current_path();
        fs::current_path(root_);
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        std::error_code ec;
        fs::permissions(root_ / "t/locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    // The files the producer admits, in the order it hands them over.
    static std::vector<std::string> walk(std::vector<std::string> paths, std::vector<std::string> include = {},
                                         std::vector<std::string> exclude = {},
                                         std::optional<ConcurrentErrors>* error = nullptr) {
        FilesData data{mk_glob_set(include), mk_glob_set(exclude), std::move(paths)};
        std::vector<std::string> out;
        auto err = zarnu_engine::walk_inputs(data, [&](std::string p, bool) -> std::optional<ConcurrentErrors> {
            out.push_back(std::move(p));
            return std::nullopt;
        });
        if (error != nullptr) *error = std::move(err);
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    fs::path root_;
    fs::path old_cwd_;
};

TEST_F(WalkTree, SkipsHiddenEntriesAndDoesNotFollowDirectoryLinks) {
    EXPECT_THAT(sorted(walk({"t"})),
                ElementsAre("t/a.py", "t/b.c", "t/link_file.py", "t/pkg/README.md", "t/pkg/mod.py",
                            "t/proj/node_modules/x.js", "t/sub/c.go", "t/tests/a/b.py"));
}

TEST_F(WalkTree, ArgumentsAreNeverHiddenByTheirOwnName) {
    // "." and ".." are the most common arguments; a hidden directory named on
    // the command line is walked too, but hidden entries below it are not.
    fs::current_path(root_ / "t");
    EXPECT_EQ(walk({"."}).size(), 8u);
    EXPECT_THAT(sorted(walk({"."})), testing::Contains("./a.py"));
    fs::current_path(root_ / "t/sub");
    EXPECT_THAT(sorted(walk({".."})), testing::Contains("../sub/c.go"));
    fs::current_path(root_);
    EXPECT_THAT(walk({"t/.git"}), ElementsAre("t/.git/x.py"));
    EXPECT_THAT(walk({"t/sub/"}), ElementsAre("t/sub/c.go"));
    // A file argument with a hidden name is sent.
    EXPECT_THAT(walk({"t/.env"}), ElementsAre("t/.env"));
}

TEST_F(WalkTree, FiltersApplyToTheWholePathText) {
    struct Case {
        std::vector<std::string> include;
        std::vector<std::string> exclude;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"*.py"}, {}, {"t/a.py", "t/link_file.py", "t/pkg/mod.py", "t/tests/a/b.py"}},
        {{"*.py"}, {"t/tests/**"}, {"t/a.py", "t/link_file.py", "t/pkg/mod.py"}},
        // The pattern must match the whole text.
        {{"*.py"}, {"tests/**"}, {"t/a.py", "t/link_file.py", "t/pkg/mod.py", "t/tests/a/b.py"}},
        // A directory pattern does not drop the files below it.
        {{"t/proj/**"}, {"t/proj/node_modules"}, {"t/proj/node_modules/x.js"}},
        {{"t/proj/**"}, {"t/proj/node_modules/**"}, {}},
        // Only invalid or empty include patterns: no include filter.
        {{"[", ""}, {"*.{py,md,js}"}, {"t/b.c", "t/sub/c.go"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(walk({"t"}, c.include, c.exclude)), c.expected)
            << "include " << testing::PrintToString(c.include) << " exclude " << testing::PrintToString(c.exclude);
    }
    // File arguments pass the filters too.
    EXPECT_THAT(walk({"t/.env", "t/a.py"}, {"*.py"}), ElementsAre("t/a.py"));
}

TEST_F(WalkTree, MissingPathsWarnAndTheRestGoesOn) {
    LogCapture capture;
    auto found = walk({"t/nope.py", "t/sub", "t/broken.py"});
    EXPECT_THAT(found, ElementsAre("t/sub/c.go"));
    std::string text = capture.text();
    EXPECT_THAT(text, HasSubstr("zarnu_engine::concurrent_files] File doesn't exist: \"t/nope.py\""));
    EXPECT_THAT(text, HasSubstr("File doesn't exist: \"t/broken.py\""));
}

// A FIFO named on the command line is not opened (it would wait for a
// writer) and an error record names it; one met in a folder is skipped as
// any entry that is no regular file. Filters come first.
TEST_F(WalkTree, NamedPathsThatAreNoRegularFileAreErrors) {
    ASSERT_EQ(::mkfifo((root_ / "t/sub/pipe.py").c_str(), 0600), 0);
    LogCapture capture;
    EXPECT_THAT(walk({"t/sub/pipe.py", "t/sub"}), ElementsAre("t/sub/c.go"));
    EXPECT_THAT(walk({"t/sub/pipe.py"}, {}, {"*.py"}), ElementsAre());
    const std::string text = capture.text();
    EXPECT_THAT(text, HasSubstr("ERROR zarnu_engine::concurrent_files] Not a regular file, not read: \"t/sub/pipe.py\"\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// Nests directories until their path is longer than the system accepts, so
// listing the deepest one fails even for a privileged user.
void make_too_deep(const fs::path& base) {
    fs::path cwd = fs::current_path();
    fs::current_path(base);
    std::string name(200, 'd');
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
        ASSERT_EQ(::chdir(name.c_str()), 0);
    }
    fs::current_path(cwd);
}

void remove_too_deep(const fs::path& base) {
    fs::path cwd = fs::current_path();
    fs::current_path(base);
    std::string name(200, 'd');
    int depth = 0;
    while (::chdir(name.c_str()) == 0) ++depth;
    for (; depth > 0; --depth) {
        if (::chdir("..") != 0) break;
        ::rmdir(name.c_str());
    }
    fs::current_path(cwd);
}

TEST_F(WalkTree, UnreadableDirectoryEndsTheWalk) {
    write_file(root_ / "t/deep/x.py");
    make_too_deep(root_ / "t/deep");
    std::optional<ConcurrentErrors> error;
    walk({"t/deep"}, {}, {}, &error);
    remove_too_deep(root_ / "t/deep");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ConcurrentErrors::Kind::Sender);
    EXPECT_THAT(error->to_string(), testing::StartsWith("sender error: t/deep/ddd"));
    EXPECT_THAT(error->to_string(), testing::EndsWith("File name too long"));

    if (::geteuid() != 0) {
        write_file(root_ / "t/locked/f.py");
        fs::permissions(root_ / "t/locked", fs::perms::none);
        walk({"t"}, {}, {}, &error);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->to_string(), "sender error: t/locked: Permission denied");
    }
}

// Per-file work that records which thread saw which path.
struct Seen {
    mutable std::mutex mutex;
    mutable std::multiset<std::string> paths;
};

std::string thread_name() {
    char buf[32] = {};
    ::pthread_getname_np(::pthread_self(), buf, sizeof buf);
    return buf;
}

TEST_F(WalkTree, EveryFileIsProcessedExactlyOnce) {
    for (int i = 0; i < 300; ++i) write_file(root_ / "t/many" / (std::to_string(i) + ".txt"));
    auto cfg = std::make_shared<Seen>();
    ConcurrentRunner<Seen> runner(
        [](std::string path, const Seen& seen) {
            std::lock_guard lock(seen.mutex);
            seen.paths.insert(std::move(path));
            return std::error_code{};
        },
        4);
    auto result = runner.run(FilesData{{}, {}, {"t", "t/a.py"}}, cfg);
    ASSERT_TRUE(result.ok()) << result.error().to_string();
    EXPECT_TRUE(result.value().empty());
    EXPECT_EQ(cfg->paths.size(), 309u);
    EXPECT_EQ(cfg->paths.count("t/a.py"), 2u);
    EXPECT_EQ(cfg->paths.count("t/many/7.txt"), 1u);
    EXPECT_EQ(cfg.use_count(), 1);  // no job item kept a handle
}

TEST_F(WalkTree, FilesAreHandedOutLargestFirst) {
    // Sizes in bytes; equal sizes keep the walk's order, a path that cannot
    // be read counts as empty.
    write_file(root_ / "s/mid.py", std::string(50, 'x'));
    write_file(root_ / "s/big.py", std::string(900, 'x'));
    write_file(root_ / "s/d/small.py", std::string(5, 'x'));
    write_file(root_ / "s/d/mid2.py", std::string(50, 'x'));
    std::vector<std::string> paths = {"s/mid.py", "s/gone.py", "s/d/small.py", "s/big.py", "s/d/mid2.py"};
    zarnu_engine::order_largest_first(paths);
    EXPECT_THAT(paths, ElementsAre("s/big.py", "s/mid.py", "s/d/mid2.py", "s/d/small.py", "s/gone.py"));

    // One consumer sees the runner's order: walked files and path arguments
    // alike, a file named twice twice.
    struct Order {
        mutable std::mutex mutex;
        mutable std::vector<std::string> paths;
    };
    auto order = std::make_shared<Order>();
    ConcurrentRunner<Order> runner(
        [](std::string path, const Order& seen) {
            std::lock_guard lock(seen.mutex);
            seen.paths.push_back(std::move(path));
            return std::error_code{};
        },
        1);
    ASSERT_TRUE(runner.run(FilesData{{}, {}, {"s/d", "s/mid.py", "s/big.py", "s/d/small.py"}}, order).ok());
    EXPECT_THAT(order->paths, ElementsAre("s/big.py", "s/d/mid2.py", "s/mid.py", "s/d/small.py", "s/d/small.py"));
}

TEST(ConcurrentRunner, JobCountAndConsumerNames) {
    EXPECT_EQ(zarnu_engine::resolve_job_count(0), 2u);
    EXPECT_EQ(zarnu_engine::resolve_job_count(1), 2u);
    EXPECT_EQ(zarnu_engine::resolve_job_count(2), 2u);
    EXPECT_EQ(zarnu_engine::resolve_job_count(8), 8u);
    EXPECT_GE(zarnu_engine::resolve_job_count(std::nullopt), 2u);

    auto dir = fs::temp_directory_path() / ("zarnu_names_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (int i = 0; i < 7; ++i) write_file(dir / (std::to_string(i) + ".txt"));

    // Each of the seven consumers must hold one file before any may finish,
    // so all seven take part.
    struct Gate {
        mutable std::mutex mutex;
        mutable std::condition_variable cv;
        mutable int arrived = 0;
        mutable std::set<std::string> names;
    };
    auto gate = std::make_shared<Gate>();
    ConcurrentRunner<Gate> eight(
        [](std::string, const Gate& gate) {
            std::unique_lock lock(gate.mutex);
            gate.names.insert(thread_name());
            ++gate.arrived;
            gate.cv.notify_all();
            gate.cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate.arrived >= 7; });
            return std::error_code{};
        },
        8);
    ASSERT_TRUE(eight.run(FilesData{{}, {}, {dir.string()}}, gate).ok());
    EXPECT_THAT(gate->names, ElementsAre("Consumer 0", "Consumer 1", "Consumer 2", "Consumer 3", "Consumer 4",
                                         "Consumer 5", "Consumer 6"));

    auto one = std::make_shared<Gate>();
    ConcurrentRunner<Gate> single(
        [](std::string, const Gate& gate) {
            std::lock_guard lock(gate.mutex);
            gate.names.insert(thread_name());
            return std::error_code{};
        },
        1);
    ASSERT_TRUE(single.run(FilesData{{}, {}, {dir.string()}}, one).ok());
    EXPECT_THAT(one->names, ElementsAre("Consumer 0"));
    fs::remove_all(dir);
}

// In a child process whose address space leaves room for a few dozen thread
// stacks, runs with an unbounded job count over `files`; exits with 0 when
// the run succeeds and every file was worked on once.
[[noreturn]] void run_beyond_the_thread_limit(const std::vector<std::string>& files) {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
    rlimit lim{limit, limit};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(3);
    auto cfg = std::make_shared<Seen>();
    ConcurrentRunner<Seen> runner(
        [](std::string path, const Seen& seen) {
            std::lock_guard lock(seen.mutex);
            seen.paths.insert(path);
            return std::error_code{};
        },
        std::numeric_limits<std::size_t>::max());
    auto result = runner.run(FilesData{{}, {}, files}, cfg);
    const bool whole = result.ok() && cfg->paths == std::multiset<std::string>(files.begin(), files.end());
    std::_Exit(whole ? 0 : 1);
}

TEST(ConcurrentRunner, AJobCountBeyondTheSystemRunsOnTheThreadsThatStarted) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "an address-space limit clashes with the sanitizer's shadow memory";
#endif
    // The runner starts consumers until the system refuses one, then goes on
    // with those it has: the refusal costs no file.
    const fs::path dir = fs::temp_directory_path() / ("zarnu_beyond_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (const char* name : {"a.c", "b.py", "c.go"}) {
        files.push_back((dir / name).string());
        write_file(dir / name);
    }
    EXPECT_EXIT(run_beyond_the_thread_limit(files), testing::ExitedWithCode(0), "");
    fs::remove_all(dir);
}

TEST_F(WalkTree, FailingWorkIsLoggedAndTheRunGoesOn) {
    LogCapture capture;
    auto cfg = std::make_shared<Seen>();
    ConcurrentRunner<Seen> runner(
        [](std::string path, const Seen& seen) {
            std::lock_guard lock(seen.mutex);
            seen.paths.insert(path);
            if (path == "t/b.c") return std::make_error_code(std::errc::permission_denied);
            return std::error_code{};
        },
        3);
    auto result = runner.run(FilesData{{}, {}, {"t"}}, cfg);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(cfg->paths.size(), 8u);
    EXPECT_THAT(capture.text(), HasSubstr("zarnu_engine::concurrent_files] Error { code: 13, message: \"Permission "
                                          "denied\" } for file \"t/b.c\""));
}

TEST_F(WalkTree, AbnormalEndsOfThreadsBecomeErrors) {
    // A consumer that throws ends; the others finish the queue.
    auto cfg = std::make_shared<Seen>();
    ConcurrentRunner<Seen> consumers(
        [](const std::string& path, const Seen& seen) {
            if (path == "t/b.c") throw std::runtime_error("boom");
            std::lock_guard lock(seen.mutex);
            seen.paths.insert(path);
            return std::error_code{};
        },
        4);
    auto result = consumers.run(FilesData{{}, {}, {"t"}}, cfg);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().to_string(), "receiver error: A thread used to process a file panicked");
    EXPECT_EQ(cfg->paths.size(), 7u);

    // A producer that throws.
    ConcurrentRunner<Seen> producer([](std::string, const Seen&) { return std::error_code{}; }, 3);
    producer.set_proc_path([](const std::string&, const Seen&) { throw std::runtime_error("boom"); });
    auto failed = producer.run(FilesData{{}, {}, {"t/a.py"}}, std::make_shared<Seen>());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().to_string(), "producer error: Child thread panicked");

    // A walk error is the run's error.
    make_too_deep(root_ / "t/sub");
    ConcurrentRunner<Seen> walker([](std::string, const Seen&) { return std::error_code{}; }, 3);
    auto walked = walker.run(FilesData{{}, {}, {"t"}}, std::make_shared<Seen>());
    remove_too_deep(root_ / "t/sub");
    ASSERT_FALSE(walked.ok());
    EXPECT_EQ(walked.error().kind(), ConcurrentErrors::Kind::Sender);
}

TEST(RunIndexed, EveryIndexRunsOnceOnAtMostTheThreadsAsked) {
    struct Case {
        std::size_t count;
        std::optional<std::size_t> jobs;
        std::size_t most_threads;
    };
    const Case cases[] = {{0, std::nullopt, 0}, {1, 8, 1}, {5, 8, 5}, {200, 3, 3}, {7, 0, 1}, {64, std::nullopt, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items");
        std::mutex mutex;
        std::vector<int> runs(c.count, 0);
        std::set<std::thread::id> threads;
        auto error = zarnu_engine::run_indexed(c.count, c.jobs, [&](std::size_t i) {
            std::lock_guard lock(mutex);
            ++runs.at(i);
            threads.insert(std::this_thread::get_id());
        });
        EXPECT_FALSE(error);
        EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), static_cast<long>(c.count));
        EXPECT_LE(threads.size(), c.most_threads);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(RunIndexed, AThrowingCallIsAnErrorAndTheOthersStillRun) {
    for (std::size_t jobs : {1u, 4u}) {
        std::atomic<int> runs{0};
        auto error = zarnu_engine::run_indexed(20, jobs, [&](std::size_t i) {
            ++runs;
            if (i % 7 == 3) throw std::runtime_error("boom");
        });
        ASSERT_TRUE(error) << jobs;
        EXPECT_EQ(error->to_string(), "receiver error: A thread used to process a file panicked");
        EXPECT_EQ(runs.load(), 20) << jobs;
    }
}

TEST(ConcurrentFiles, ErrorDisplayForms) {
    EXPECT_EQ(ConcurrentErrors::producer("m").to_string(), "producer error: m");
    EXPECT_EQ(ConcurrentErrors::sender("m").to_string(), "sender error: m");
    EXPECT_EQ(ConcurrentErrors::receiver("m").to_string(), "receiver error: m");
    EXPECT_EQ(ConcurrentErrors::thread("m").to_string(), "thread error: m");
}

TEST(ConcurrentFiles, GlobSetBuilder) {
    EXPECT_TRUE(mk_glob_set({}).empty());
    EXPECT_TRUE(mk_glob_set({"", "{a,b", "[x"}).empty());
    auto set = mk_glob_set({"*.py", "[", "*.go"});
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.is_match("x/y.go"));
}

}  // namespace
