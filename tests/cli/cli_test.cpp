// End-to-end tests: the zarnu executable with argument vectors, checked by
// exit status and the contents of standard output and standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef ZARNU_HAS_EXE

#include "support/generated_source.hpp"
#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

namespace fs = std::filesystem;

using zarnu_test::RunOptions;
using zarnu_test::RunResult;

class CliEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zarnu_cli_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        write("ok.c", "int add(int a, int b) {\n    if (a > b) {\n        return a - b;\n    }\n    return a + b;\n}\n");
        write("broken.c", "int f( {\n");
        write("notes.txt", "plain text\n");
        write("bad.c", std::string("int x = 1; /* \xff\xfe */\n"));
        write("a.py", "x = 1\n");
        write("c_code.py", "int main(void) { return 0; }\n");
        fs::create_directories(dir_ / "dir.c");
        ASSERT_EQ(::mkfifo((dir_ / "pipe.c").c_str(), 0600), 0);
        // A sparse file of exactly 4 GiB takes no space.
        int fd = ::open((dir_ / "huge.c").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 32), 0);
        ::close(fd);
        fs::create_symlink(zarnu_test::env_path("ZARNU_EXE"), dir_ / "renamed-tool");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    // Runs in the scratch folder.
    static RunResult run(const std::vector<std::string>& args, RunOptions options = {}) {
        options.cwd = dir_;
        return zarnu_test::run_zarnu(args, options);
    }

    static inline fs::path dir_;
};

constexpr std::string_view kVersionLine = "zarnu 1.4.0\n";
constexpr std::string_view kVersionRecord = "{\"name\":\"zarnu\",\"version\":\"1.4.0\"}\n";

struct Case {
    std::vector<std::string> args;
    int status;
    std::optional<std::string> out_exact;  // standard output, byte for byte
    std::string out_has;                   // or a piece of it
    std::string err_has;                   // a piece of standard error ("" : empty)
    RunOptions options = {};
};

RunOptions with_env(std::string entry) {
    RunOptions o;
    o.env.push_back(std::move(entry));
    return o;
}
RunOptions to_full_device() {
    RunOptions o;
    o.stdout_path = "/dev/full";
    return o;
}
RunOptions as_exe(std::string exe) {
    RunOptions o;
    o.exe = std::move(exe);
    return o;
}

void check(const Case& c, const RunResult& r) {
    std::string shown;
    for (const auto& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE("zarnu" + shown);
    EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
    if (c.out_exact) {
        EXPECT_EQ(r.out, *c.out_exact);
    }
    if (!c.out_has.empty()) {
        EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    }
    if (c.err_has.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    }
}

TEST_F(CliEndToEnd, ArgumentVectorsGiveTheirStatusesAndOutputs) {
    const std::string nothing;
    const std::vector<Case> cases = {
        // Version output, also with a subcommand that is not run.
        {{"--version"}, 0, std::string(kVersionLine), "", ""},
        {{"-V"}, 0, std::string(kVersionLine), "", ""},
        {{"-V", "--json"}, 0, std::string(kVersionRecord), "", ""},
        {{"--version", "--json"}, 0, std::string(kVersionRecord), "", ""},
        {{"--version", "metrics", "missing.py"}, 0, std::string(kVersionLine), "", ""},
        {{"metrics", "missing.py", "--version", "--json"}, 0, std::string(kVersionRecord), "", ""},
        {{"metrics", "pipe.c", "--json", "-V"}, 0, std::string(kVersionRecord), "", ""},
        // Help.
        {{}, 1, std::nullopt, "Usage: zarnu [OPTIONS] [COMMAND]", ""},
        {{"-h"}, 0, std::nullopt, "Compute and report code metrics.", ""},
        {{"--help"}, 0, std::nullopt, "machine-readable", ""},
        {{"help"}, 0, std::nullopt, "top-offenders", ""},
        {{"help", "metrics"}, 0, std::nullopt, "Usage: zarnu metrics [OPTIONS] <PATH>", ""},
        {{"help", "help"}, 0, std::nullopt, "Usage: zarnu help", ""},
        {{"metrics", "--help"}, 0, std::nullopt, "[possible values: json, markdown, yaml, toml]", ""},
        {{"metrics", "-h"}, 0, std::nullopt, "Analyze exactly one file and emit a metrics report", ""},
        // Usage errors.
        {{"--json"}, 2, nothing, "", "--version"},
        {{"metrics"}, 2, nothing, "", "<PATH>"},
        {{"metrics", "--version"}, 2, nothing, "", "<PATH>"},
        {{"metrics", "a", "b"}, 2, nothing, "", "unexpected argument 'b'"},
        {{"metrics", "a.py", "--format", "YAML"}, 2, nothing, "", "invalid value 'YAML' for '--format <FORMAT>'"},
        {{"metrics", "a.py", "--profile"}, 2, nothing, "", "a value is required for '--profile <PROFILE>'"},
        {{"metrics", "a.py", "--profile", "Strict"}, 2, nothing, "", "[possible values: default, ci, strict]"},
        {{"metrics", "a.py", "--pretty=true"}, 2, nothing, "", "unexpected value 'true' for '--pretty'"},
        {{"metrics", "a.py", "--pretty", "--pretty"}, 2, nothing, "", "cannot be used multiple times"},
        {{"metrics", "a.py", "--format", "json", "--format=markdown"}, 2, nothing, "", "cannot be used multiple"},
        {{"metrics", "a.py", "--language", "\xff"}, 2, nothing, "", "invalid UTF-8"},
        {{"metrics", ""}, 2, nothing, "", "a value is required for '<PATH>'"},
        {{"metrics", "a.py", "--frobnicate"}, 2, nothing, "", "unexpected argument '--frobnicate'"},
        {{"frobnicate"}, 2, nothing, "", "unrecognized subcommand 'frobnicate'"},
        {{"help", "frobnicate"}, 2, nothing, "", "unrecognized subcommand 'frobnicate'"},
        {{"diff"}, 1, nothing, "", "ERROR zarnu_engine::diff] Not a git repository.\n"},
        // Failures of the metrics command: logged, nothing on standard output.
        {{"metrics", "notes.txt"}, 1, nothing, "",
         "could not detect language from path `notes.txt`; pass --language explicitly"},
        {{"metrics", "a.py", "--language", "klingon"}, 1, nothing, "", "unknown --language value: klingon"},
        {{"metrics", "a.py", "--language", " Klingon "}, 1, nothing, "", "unknown --language value:  Klingon \n"},
        {{"metrics", "missing.c"}, 1, nothing, "", "failed to read `missing.c`: No such file or directory"},
        {{"metrics", "dir.c"}, 1, nothing, "", "failed to read `dir.c`: Is a directory"},
        {{"metrics", "pipe.c"}, 1, nothing, "", "failed to read `pipe.c`: not a regular file"},
        {{"metrics", "/dev/zero", "--language", "c"}, 1, nothing, "", "failed to read `/dev/zero`: not a regular file"},
        {{"metrics", "huge.c"}, 1, nothing, "", "failed to read `huge.c`: file is too large (4294967296 bytes)"},
        {{"metrics", "bad.c"}, 1, nothing, "", "failed to read `bad.c`: stream did not contain valid UTF-8"},
        {{"metrics", "dir\xff/x.c"}, 1, nothing, "", "path is not valid UTF-8: dir\xEF\xBF\xBD/x.c"},
        {{"metrics", "missing.c", "--format", "toml"}, 1, nothing, "", "failed to read `missing.c`"},
        // Error records carry level and target.
        {{"metrics", "notes.txt"}, 1, nothing, "", "ERROR zarnu::commands] could not detect"},
        // With the logger filtered to nothing the statuses stay.
        {{"metrics", "a.py", "--language", "klingon"}, 1, nothing, "", "", with_env("ZARNU_LOG=off")},
        {{"metrics", "a.py", "--language", "klingon"}, 1, nothing, "", "",
         with_env("ZARNU_LOG=warn,zarnu::commands=off")},
        // A malformed directive is reported and ignored.
        {{"metrics", "notes.txt"}, 1, nothing, "", "invalid logging directive 'zarnu::x=loud'",
         with_env("ZARNU_LOG=zarnu::x=loud")},
        // Successful analyses.
        {{"metrics", "ok.c"}, 0, std::nullopt, "ok.c", ""},
        {{"metrics", "ok.c", "--format", "markdown", "--pretty"}, 0, std::nullopt, "ok.c", ""},
        {{"metrics", "c_code.py", "--language", "c", "--profile", "strict"}, 0, std::nullopt, "c_code.py", ""},
        {{"metrics", "broken.c"}, 1, std::nullopt, "broken.c", ""},
        {{"metrics", "ok.c", "--format", "toml"}, 1, nothing, "",
         "the Toml format is reserved for a future phase; use --format json or markdown."},
        {{"metrics", "ok.c", "--format", "yaml"}, 1, nothing, "", "the Yaml format is reserved"},
        // Output that cannot be written.
        {{"metrics", "ok.c"}, 3, std::nullopt, "", "", to_full_device()},
        {{"--version"}, 101, std::nullopt, "", "failed to write version: ", to_full_device()},
        {{"-V", "--json"}, 101, std::nullopt, "", "failed to write version payload",
         to_full_device()},
        {{}, 1, std::nullopt, "", "", to_full_device()},
        // The usage line names zarnu whatever the executable is called.
        {{"metrics"}, 2, nothing, "", "Usage: zarnu metrics",
         as_exe((dir_ / "renamed-tool").string())},
    };
    for (const Case& c : cases) {
        check(c, run(c.args, c.options));
    }
}

// Whatever phase runs out (the parse, the walk), the run ends with the
// error record and status 1, never an abort or a report of a failed parse.
TEST_F(CliEndToEnd, RunningOutOfMemoryEndsWithAnErrorAndStatusOne) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    struct Case {
        const char* file;
        std::string text;
        std::size_t kib;
        bool names_the_file = true;
    };
    const std::vector<Case> cases = {
        // Its syntax tree alone needs about 180 MB.
        {"large.c", zarnu_test::dense_c_functions(3'000'000), 200'000},
        // A chain of calls that the parse holds, and the walk's stack of
        // its levels runs out.
        {"chain.js", "a" + zarnu_test::repeat(".b()", 300'000) + ";\n", 500'000},
        // The Ruby parser's memory gets half the address space.
        {"large.rb", zarnu_test::repeat("def f(a)\n  a + 1\nend\n", 100'000), 300'000},
        // Too tight for the Ruby parser's thread and memory at all.
        {"tight.rb", "def f(a); a; end\n", 100'000},
        // Under a tighter limit the parse fails holding its memory, so the
        // report of the file's name may run out too; the record is still
        // one of running out of memory.
        {"short.js", "a" + zarnu_test::repeat(".b()", 200'000) + ";\n", 150'000, false},
        {"chain.go", "package p\nvar a = a" + zarnu_test::repeat("+a", 300'000) + "\n", 150'000, false},
        {"chain.ps1", "$a = $a" + zarnu_test::repeat("+$a", 200'000) + "\n", 150'000, false},
        {"chain.py", "a = a" + zarnu_test::repeat("+a", 300'000) + "\n", 150'000, false},
        {"chain.rs", "fn f() { a" + zarnu_test::repeat("+a", 300'000) + "; }\n", 150'000, false},
        {"chain.php", "<?php\n$a = $a" + zarnu_test::repeat("+$a", 200'000) + ";\n", 150'000, false},
        {"chain.sql", zarnu_test::repeat("SELECT a+a FROM t;\n", 30'000), 150'000, false},
        {"chain.java", "class A { int f() { return a" + zarnu_test::repeat("+a", 200'000) + "; } }\n", 150'000,
         false},
        {"chain.kt", "val a = a" + zarnu_test::repeat("+a", 200'000) + "\n", 150'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, c.text);
        RunOptions options;
        options.cwd = dir_;
        const RunResult r = zarnu_test::run_zarnu_in_memory(c.kib, {"metrics", c.file}, options);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string record = c.names_the_file
                                       ? std::string("ERROR zarnu::commands] out of memory while analysing `") + c.file + "`"
                                       : std::string("ERROR zarnu::commands] out of memory");
        EXPECT_NE(r.err.find(record), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
    }
}

// An address-space limit that the file fits in never fails it: the Ruby
// parser reserves what the limit leaves, not the most it could ever use.
TEST_F(CliEndToEnd, RubyParsesUnderAnAddressSpaceLimit) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    write("one.rb", "def f(a); a; end\n");
    RunOptions options;
    options.cwd = dir_;
    for (std::size_t kib : {4'000'000u, 1'000'000u, 160'000u}) {
        SCOPED_TRACE(kib);
        const RunResult r = zarnu_test::run_zarnu_in_memory(kib, {"metrics", "one.rb"}, options);
        EXPECT_EQ(r.status, 0) << r.err << r.out.substr(0, 400);
        EXPECT_NE(r.out.find("\"diagnostics\":[]"), std::string::npos) << r.out.substr(0, 400);
    }
}

// However tight the limit, a run ends in its report or in the out-of-memory
// record with status 1, never in a crash: from limits the executable cannot
// even start under (the loader's own refusal, 127) to ones that fit. A run
// that starts needs about 70 MB for the executable and its libraries; the
// Ruby parser's thread and memory need more, and Java's large stack too.
TEST_F(CliEndToEnd, EveryAddressSpaceLimitEndsInAReportOrTheRecord) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    write("one.rb", "def f(a); a; end\n");
    write("one.java", "class A { int f(int a) { return a > 0 ? 1 : 2; } }\n");
    RunOptions options;
    options.cwd = dir_;
    for (const char* file : {"ok.c", "one.rb", "one.java"}) {
        for (std::size_t mb = 56; mb <= 176; mb += 4) {
            SCOPED_TRACE(std::string(file) + " under " + std::to_string(mb) + " MB");
            const RunResult r = zarnu_test::run_zarnu_in_memory(mb * 1024, {"metrics", file}, options);
            if (r.status == 127) {
                EXPECT_NE(r.err.find("error while loading shared libraries"), std::string::npos) << r.err;
            } else if (r.status == 0) {
                EXPECT_NE(r.out.find("\"cyclomatic\""), std::string::npos) << r.out.substr(0, 400);
                EXPECT_EQ(r.err, "");
            } else {
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_EQ(r.out, "");
                EXPECT_NE(r.err.find("ERROR zarnu::commands] out of memory"), std::string::npos) << r.err;
                EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
            }
        }
    }
}

// A thread the allocator cannot start leaves no raw line on standard error:
// with a default thread stack larger than the address space allows, no
// helper thread starts, and a run that needs none ends as usual, silent
// under ZARNU_LOG=off.
TEST_F(CliEndToEnd, ThreadsThatCannotStartLeaveStandardErrorClean) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    write("a.c", "int f(int a) { return a ? 1 : 2; }\n");
    RunOptions options;
    options.cwd = dir_;
    options.env = {"ZARNU_LOG=off"};
    options.exe = "/bin/sh";
    const RunResult r = zarnu_test::run_zarnu(
        {"-c", "ulimit -s 3000000 && ulimit -v 2000000 && exec \"$0\" \"$@\"", zarnu_test::env_path("ZARNU_EXE"), "metrics", "a.c"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"cyclomatic\""), std::string::npos) << r.out;
}

}  // namespace

#endif  // ZARNU_HAS_EXE
