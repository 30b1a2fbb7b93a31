// End-to-end runs of `zarnu diff` in repositories built by the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/generated_source.hpp"
#include "support/scratch_repo.hpp"
#include "support/test_paths.hpp"

namespace {

#ifdef ZARNU_HAS_EXE

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using zarnu_test::RunResult;
using zarnu_test::ScratchRepo;

// A C function with `ifs` if statements: cyclomatic sum ifs + 2.
std::string c_function(int ifs) {
    std::string text = "int f(int a) {\n";
    for (int i = 1; i <= ifs; ++i) text += "    if (a > " + std::to_string(i) + ") return " + std::to_string(i) + ";\n";
    return text + "    return 0;\n}\n";
}

std::string python_function(int ifs) {
    std::string text = "def f(a):\n";
    for (int i = 1; i <= ifs; ++i) text += "    if a > " + std::to_string(i) + ": return " + std::to_string(i) + "\n";
    return text + "    return 0\n";
}

const std::string kGo = "package main\n\nfunc g(x int) int {\n\tif x > 0 {\n\t\treturn 1\n\t}\n\treturn 0\n}\n";

// main: the base commit; feature, checked out: the head commit, which edits
// src/a.c (cyclomatic 10 → 12) and srcgen/b.c, deletes lib/b.py
// (cyclomatic 10), renames old.go, adds added.py and edits the generated
// gen/c.c; README has no language.
void build_change(ScratchRepo& repo) {
    repo.init();
    repo.write("src/a.c", c_function(8));
    repo.write("lib/b.py", python_function(8));
    repo.write("old.go", kGo);
    repo.write("gen/c.c", "int gen(void) { return 1; }\n");
    repo.write("srcgen/b.c", "int s(void) { return 1; }\n");
    repo.write("README", "read me\n");
    repo.write(".gitattributes", "gen/** linguist-generated\n");
    repo.commit("base");
    repo.git({"checkout", "-q", "-b", "feature"});
    repo.write("src/a.c", c_function(10));
    repo.remove("lib/b.py");
    repo.git({"mv", "old.go", "new.go"});
    repo.write("added.py", "def h():\n    return 1\n");
    repo.write("gen/c.c", "int gen(void) { if (1) return 1; return 2; }\n");
    repo.write("srcgen/b.c", "int s(void) { if (1) return 1; return 0; }\n");
    repo.write("README", "read me again\n");
    repo.commit("head");
}

// The paths of the table rows of a metrics comment, in order.
std::vector<std::string> row_paths(const std::string& comment) {
    std::vector<std::string> paths;
    std::istringstream in(comment);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("| ") || line.starts_with("| File |")) continue;
        paths.push_back(line.substr(2, line.find(" |") - 2));
    }
    return paths;
}

TEST(DiffCommand, ComparesTheChangedSourceFilesOfTwoRevisions) {
    ScratchRepo repo;
    build_change(repo);
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "-M", "cyclomatic,nom.functions"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "<!-- zarnu-metrics -->\n"
              "## [Zarnu](https://github.com/zarnu/zarnu) Summary (`HEAD~1`..`HEAD`)\n"
              "\n"
              "| File | Cyclomatic | Functions |\n"
              "|---|---:|---:|\n"
              "| added.py | 2 🆕 | 1 🆕 |\n"
              "| new.go | 3 🆕 | 1 🆕 |\n"
              "| src/a.c | 12 (main: 10) 🔴 | 1 ⚪ |\n"
              "| srcgen/b.c | 3 (main: 2) 🔴 | 1 ⚪ |\n"
              "| lib/b.py | 0 (was: 10) 🟢 | 0 (was: 1) 🟢 |\n"
              "| old.go | 0 (was: 3) 🟢 | 0 (was: 1) 🟢 |\n");

    // The default columns, the same rows.
    RunResult defaults = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD"});
    EXPECT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_THAT(defaults.out, HasSubstr("\n| File | Cyclomatic | Cognitive | Functions | LLOC | MI |\n"));
    EXPECT_THAT(defaults.out, HasSubstr("| src/a.c | 12 (main: 10) 🔴 |"));
    EXPECT_EQ(row_paths(defaults.out), row_paths(r.out));
}

TEST(DiffCommand, FiltersByPathPrefixGlobAndGeneratedAttribute) {
    ScratchRepo repo;
    build_change(repo);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"--paths", "src"}, {"src/a.c"}},
        {{"--paths", "./src/", "lib"}, {"lib/b.py", "src/a.c"}},
        {{"--paths", "."}, {"added.py", "lib/b.py", "new.go", "old.go", "src/a.c", "srcgen/b.c"}},
        {{"--ignore-generated=false", "-p", "gen", "src"}, {"gen/c.c", "src/a.c"}},
        {{"-I", "*.py", "-X", "lib/*"}, {"added.py"}},
        {{"-I", "*.rs"}, {}},
    };
    for (const Case& c : cases) {
        // Without "nom.functions" the rows are in path order.
        std::vector<std::string> args = {"diff", "--from", "main", "-M", "cyclomatic"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = repo.zarnu(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(row_paths(r.out), c.rows) << testing::PrintToString(c.args);
    }
}

TEST(DiffCommand, WritesTheJsonDocument) {
    ScratchRepo repo;
    build_change(repo);
    RunResult r = repo.zarnu({"diff", "--from", "main", "-O", "json", "-M", "cyclomatic,+mi.sei"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.out.ends_with("}\n"));
    auto doc = nlohmann::ordered_json::parse(r.out);
    ASSERT_EQ(doc.size(), 1u);
    const auto& rows = doc.at("source_code");
    ASSERT_EQ(rows.size(), 6u);
    const auto& deleted = rows.at(1);
    EXPECT_EQ(deleted.at("path"), "lib/b.py");
    EXPECT_EQ(deleted.at("is_deleted"), true);
    const auto& metric = deleted.at("metrics").at(0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : metric.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "label", "current", "baseline", "delta", "polarity", "is_new",
                                              "is_deleted"}));
    EXPECT_EQ(metric.at("baseline"), 10.0);
    EXPECT_EQ(metric.at("delta"), -10.0);
    EXPECT_EQ(metric.at("polarity"), "lower-is-better");
    EXPECT_EQ(deleted.at("metrics").at(1).at("polarity"), "higher-is-better");
}

TEST(DiffCommand, RunFailuresLogOneErrorAndWriteNothing) {
    ScratchRepo repo;
    build_change(repo);
    repo.git({"clone", "-q", "--depth", "1", "file://" + repo.dir().string(), (repo.root() / "shallow").string()},
             repo.root());
    ScratchRepo broken_index;
    build_change(broken_index);
    broken_index.write(".git/index", "DIRC not an index");

    struct Case {
        std::string name;
        const ScratchRepo* repo;
        fs::path cwd;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"outside", &repo, repo.home(), {}, "Not a git repository."},
        {"bad ref", &repo, {}, {"--from", "nope"}, "Could not resolve ref 'nope'."},
        {"bad head", &repo, {}, {"--to", "HEAD~7"}, "Could not resolve ref 'HEAD~7'."},
        {"shallow", &repo, repo.root() / "shallow", {}, "Shallow clone detected. Use 'actions/checkout' with "
                                                        "'fetch-depth: 0' for full history."},
        {"index", &broken_index, {}, {}, "Git error: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = c.repo->zarnu(args, {}, c.cwd);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_THAT(r.err, HasSubstr("ERROR zarnu_engine::diff] " + c.message)) << c.name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
}

// Where git itself only warns, the run goes on: an attribute file that
// cannot be read counts as unspecified, with a warning, and the comment is
// written. The other attribute files still apply (src/x.gen.c is
// generated by the top one).
// Runs zarnu as ScratchRepo::zarnu does, under a time limit: a read that
// blocks ends the run (status 124), not the test.
RunResult zarnu_within(const ScratchRepo& repo, const std::vector<std::string>& args,
                       const std::vector<std::string>& extra) {
    zarnu_test::RunOptions options;
    options.exe = "/usr/bin/timeout";
    options.cwd = repo.dir();
    options.env = repo.env();
    options.env.push_back("ZARNU_LOG_STYLE=never");
    for (const std::string& entry : extra) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(options.env, [&](const std::string& e) { return e.starts_with(name); });
        options.env.push_back(entry);
    }
    std::vector<std::string> words = {"120", zarnu_test::env_path("ZARNU_EXE")};
    words.insert(words.end(), args.begin(), args.end());
    return zarnu_test::run_zarnu(words, options);
}

TEST(DiffCommand, UnreadableAttributeFilesAreWarningsNotFailures) {
    const std::string long_name = std::string(300, 'n') + "/x.txt";
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "d/";
    deep += "x.txt";
    struct Case {
        std::string name;
        std::string file;     // the attribute file warned about
        std::string problem;  // the system's words
    };
    const Case cases[] = {
        {"folder", "src/.gitattributes", "not a regular file"},
        {"fifo", "src/.gitattributes", "not a regular file"},
        // Nothing is read through a symbolic link, as git reads nothing so:
        // a folder that links to itself, an attribute file that links out
        // of the repository (to "*.c linguist-generated").
        {"link loop", "src/.gitattributes", "src is a symbolic link, not followed"},
        {"link out", "src/.gitattributes", "a symbolic link, not followed"},
        {"long name", std::string(300, 'n') + "/.gitattributes", "File name too long"},
        {"deep", "", "File name too long"},
        // The top-level file, which the library would open on any lookup:
        // a FIFO (reading it would block), a link to one, a link out of the
        // repository. The recorded one still applies.
        {"top fifo", ".gitattributes", "not a regular file"},
        {"top link to fifo", ".gitattributes", "a symbolic link, not followed"},
        {"top link out", ".gitattributes", "a symbolic link, not followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRepo repo;
        repo.init();
        repo.write(".gitattributes", "*.gen.c linguist-generated\n");
        repo.write("src/a.c", c_function(1));
        repo.write("src/x.gen.c", c_function(1));
        const std::string base = repo.commit("base");
        repo.write("src/a.c", c_function(2));
        repo.write("src/x.gen.c", c_function(2));
        if (c.name == "folder") repo.write("src/.gitattributes/inside", "*.c linguist-generated\n");
        std::ofstream(repo.root() / "outside") << "*.c linguist-generated\n";
        if (c.name == "link out") fs::create_symlink("../../outside", repo.dir() / "src" / ".gitattributes");
        repo.commit("head");
        const fs::path top = repo.dir() / ".gitattributes";
        if (c.name.starts_with("top")) fs::remove(top);
        if (c.name == "top fifo") {
            ASSERT_EQ(::mkfifo(top.c_str(), 0600), 0);
        }
        if (c.name == "top link to fifo") {
            ASSERT_EQ(::mkfifo((repo.root() / "fifo").c_str(), 0600), 0);
            fs::create_symlink("../fifo", top);
        }
        if (c.name == "top link out") fs::create_symlink("../outside", top);
        if (c.name == "fifo") {
            ASSERT_EQ(::mkfifo((repo.dir() / "src" / ".gitattributes").c_str(), 0600), 0);
        }
        if (c.name == "link loop") {
            fs::remove_all(repo.dir() / "src");
            fs::create_directory_symlink("src", repo.dir() / "src");
        }
        std::vector<std::string> env = {"ZARNU_LOG=warn"};
        if (c.name == "long name" || c.name == "deep") {
            // Paths no work tree can hold, committed through the index and
            // named by a push (of no language: no row).
            const std::string path = c.name == "deep" ? deep : long_name;
            std::string blob = repo.git({"hash-object", "-w", "src/a.c"});
            blob.pop_back();
            repo.git({"update-index", "--add", "--cacheinfo", "100644," + blob + "," + path});
            repo.git({"commit", "-q", "-m", "unreadable paths"});
            const fs::path event = repo.root() / "event.json";
            std::ofstream(event) << R"({"before": ")" << base << R"(", "commits": [{"modified": [")" << path
                                 << R"(", "src/a.c", "src/x.gen.c"]}]})";
            env.insert(env.end(), {"GITHUB_ACTIONS=true", "GITHUB_EVENT_NAME=push", "GITHUB_EVENT_PATH=" + event.string()});
        }
        std::vector<std::string> args = {"diff", "-M", "cyclomatic"};
        if (env.size() == 1) args.insert(args.end(), {"--from", "HEAD~1"});
        RunResult r = zarnu_within(repo, args, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(row_paths(r.out), std::vector<std::string>{"src/a.c"}) << r.out;
        EXPECT_THAT(r.err, HasSubstr("WARN  zarnu_engine::diff] cannot read " + c.file));
        EXPECT_THAT(r.err, HasSubstr(": " + c.problem + "; its attributes count as unspecified\n"));
        // Once per attribute file.
        std::size_t warnings = 0;
        for (std::size_t at = 0; (at = r.err.find("cannot read ", at)) != std::string::npos; ++at) ++warnings;
        EXPECT_EQ(warnings, 1u) << r.err;
    }
}

// A symbolic link (mode 120000) is no file at its revision: an added, a
// deleted or a kept link gets no row and no analysis; a link that became a
// file counts as added, a file that became a link as deleted.
TEST(DiffCommand, SymbolicLinksAreNoSourceFiles) {
    ScratchRepo repo;
    repo.init();
    repo.write("impl/real.c", c_function(1));
    repo.write("to_link.c", c_function(4));
    fs::create_symlink("impl/real.c", repo.dir() / "gone.c");
    fs::create_symlink("impl/real.c", repo.dir() / "moved.c");
    fs::create_symlink("impl/real.c", repo.dir() / "to_file.c");
    repo.commit("base");
    fs::create_symlink("impl/real.c", repo.dir() / "alias.c");
    fs::create_symlink("no such target {", repo.dir() / "dangling.py");
    repo.remove("gone.c");
    repo.remove("moved.c");
    fs::create_symlink("impl/../impl/real.c", repo.dir() / "moved.c");
    repo.remove("to_file.c");
    repo.write("to_file.c", c_function(3));
    repo.remove("to_link.c");
    fs::create_symlink("impl/real.c", repo.dir() / "to_link.c");
    repo.commit("head");
    for (const char* show : {"--show-unchanged", "--paths=."}) {
        RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic", show}, {"ZARNU_LOG=warn"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(row_paths(r.out), (std::vector<std::string>{"to_file.c", "to_link.c"})) << r.out;
        EXPECT_THAT(r.out, HasSubstr("| to_file.c | 5 🆕 |\n"));
        EXPECT_THAT(r.out, HasSubstr("| to_link.c | 0 (was: 6) 🟢 |\n"));
    }
}

// A committed link whose route leaves the repository finds nothing, so the
// comment cannot tell whether a folder beside the checkout exists; links
// that stay inside still resolve.
TEST(DiffCommand, LinksThatLeaveTheRepositoryNeverResolve) {
    ScratchRepo repo;
    repo.init();
    fs::create_directories(repo.root() / "probe_exists");
    const std::string root = repo.root().string();
    repo.write("src/a.c", c_function(1));
    repo.write("docs/keep.md", "# Keep\n");
    repo.commit("base");
    const std::pair<std::string, std::string> links[] = {
        {"docs/p1", "../../probe_exists/../repo/src"},
        {"docs/p2", "../../probe_missing/../repo/src"},
        {"docs/p3", root + "/probe_exists/../repo/src"},
        {"docs/p4", root + "/probe_missing/../repo/src"},
        {"docs/p5", "../src"},
    };
    for (const auto& [link, target] : links) fs::create_symlink(target, repo.dir() / link);
    repo.write("docs/guide.md", "# Guide\n\n[1](p1/a.c) [2](p2/a.c) [3](p3/a.c) [4](p4/a.c) "
                                "[5](../../probe_exists/../repo/src/a.c) [6](../../probe_missing/../repo/src/a.c) "
                                "[7](p5/a.c) [8](../src/a.c) [9](../.git/HEAD)\n");
    repo.commit("head");
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-O", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out).at("markdown").at(0);
    ASSERT_EQ(doc.at("path"), "docs/guide.md");
    std::vector<bool> resolved;
    for (const auto& link : doc.at("head").at("link_records")) resolved.push_back(link.at("resolved"));
    EXPECT_EQ(resolved, (std::vector<bool>{false, false, false, false, false, false, true, true, false}));
}

// In a bare repository there is no work tree to look links up in: git's
// own files (HEAD, config, objects) are not the documents' neighbours.
TEST(DiffCommand, ABareRepositoryLooksNoLinkUp) {
    ScratchRepo repo;
    repo.init();
    repo.write("one.md", "# One\n");
    repo.write("two.md", "# Two\n");
    repo.commit("base");
    repo.write("one.md", "# One\n\n[h](HEAD) [c](config) [o](objects/) [t](two.md)\n");
    repo.write("two.md", "# Two\n\n[o](one.md)\n");
    repo.commit("head");
    repo.git({"clone", "-q", "--bare", repo.dir().string(), (repo.root() / "bare.git").string()}, repo.root());
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "-O", "json"}, {"ZARNU_LOG=warn"},
                             repo.root() / "bare.git");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto docs = nlohmann::json::parse(r.out).at("markdown");
    ASSERT_EQ(docs.size(), 2u);
    std::vector<bool> resolved;
    for (const auto& doc : docs) {
        for (const auto& link : doc.at("head").at("link_records")) resolved.push_back(link.at("resolved"));
    }
    EXPECT_EQ(resolved, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(r.err.substr(r.err.find(']') + 2),
              "No work tree: links and paths in Markdown documents are not looked up and count as not found\n");
}

// The parsers of fenced Java and Kotlin report through the log, as they do
// for source files: nothing with the log off, records naming the document
// and side otherwise.
TEST(DiffCommand, FenceReportLinesAreLogRecords) {
    ScratchRepo repo;
    repo.init();
    repo.write("a.md", "# A\n");
    repo.commit("base");
    repo.write("a.md", "# A\n\n```kotlin\nfun g( = 1\n```\n\n```java\nclass C {\n```\n");
    repo.commit("head");
    RunResult off = repo.zarnu({"diff", "--from", "HEAD~1"}, {"ZARNU_LOG=off"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.err, "");
    RunResult warn = repo.zarnu({"diff", "--from", "HEAD~1"}, {"ZARNU_LOG=warn"});
    EXPECT_EQ(warn.out, off.out);
    std::istringstream lines(warn.err);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_THAT(line.substr(line.find(' ') + 1), testing::StartsWith("WARN  zarnu_languages::antlr] a.md (current): line "));
    }
    EXPECT_GE(count, 2u) << warn.err;
    EXPECT_THAT(warn.err, HasSubstr("] a.md (current): line 9:0 missing '}' at '<EOF>'\n"));
}

TEST(DiffCommand, UsageErrorsEndWithStatusTwo) {
    ScratchRepo repo;
    repo.init();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--fail-on", "dmi_drop"},
         "invalid value 'dmi_drop' for '--fail-on <FAIL_ON>': unknown --fail-on value `dmi_drop`; expected one of: "
         "dmi-drop, new-broken-link, filler-high, all\n"},
        {{"--fail-on", "dmi-drop,,all"}, "unknown --fail-on value ``;"},
        {{"--ignore-generated", "false"}, "unexpected argument 'false' found"},
        {{"--ignore-generated=no"}, "[possible values: true, false]"},
        {{"-O", "JSON"}, "[possible values: markdown, json]"},
        {{"--paths", ""}, "a value is required for '--paths [<PATHS>...]'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = repo.zarnu(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
}

class DiffInActions : public testing::Test {
protected:
    void SetUp() override {
        repo_.init();
        repo_.write("a.c", c_function(1));
        repo_.write("b.c", c_function(1));
        base_ = repo_.commit("base");
    }

    RunResult run(const std::string& event, const std::string& payload, std::vector<std::string> extra = {}) {
        fs::path event_file = repo_.root() / "event.json";
        std::ofstream(event_file, std::ios::binary | std::ios::trunc) << payload;
        extra.push_back("GITHUB_ACTIONS=true");
        extra.push_back("GITHUB_EVENT_NAME=" + event);
        extra.push_back("GITHUB_EVENT_PATH=" + event_file.string());
        return repo_.zarnu({"diff", "-M", "cyclomatic"}, extra);
    }

    ScratchRepo repo_;
    std::string base_;
};

TEST_F(DiffInActions, APullRequestComparesWithTheBaseBranchOfTheRemote) {
    repo_.git({"update-ref", "refs/remotes/origin/develop", base_});
    repo_.git({"update-ref", "refs/remotes/origin/main", base_});
    repo_.write("a.c", c_function(2));
    repo_.commit("change");
    const std::string payload = R"({"pull_request": {"base": {"ref": "main"}}})";
    RunResult r = run("pull_request", payload, {"GITHUB_BASE_REF=develop"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Summary (`origin/develop`..`HEAD`)\n"));
    // No local branch points at the base: the remote-tracking one names it.
    EXPECT_THAT(r.out, HasSubstr("| a.c | 4 (develop: 3) 🔴 |\n"));

    RunResult from_payload = run("pull_request", payload, {"GITHUB_BASE_REF="});
    EXPECT_THAT(from_payload.out, HasSubstr("Summary (`origin/main`..`HEAD`)\n"));
}

TEST_F(DiffInActions, APushComparesEachFileWithItsStateBeforeThePush) {
    repo_.git({"checkout", "-q", "-b", "feature"});
    repo_.write("x.c", c_function(3));
    repo_.write("a.c", c_function(2));
    repo_.commit("push 1");
    repo_.remove("x.c");
    repo_.write("a.c", c_function(3));
    repo_.commit("push 2");
    const std::string payload = R"({"before": ")" + base_ + R"(", "commits": [
        {"added": ["x.c"], "modified": ["a.c"]},
        {"removed": ["x.c"], "modified": ["a.c"]}]})";
    RunResult r = run("push", payload);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Summary (`" + base_ + "`..`HEAD`)\n"));
    EXPECT_EQ(row_paths(r.out), std::vector<std::string>{"a.c"});
    EXPECT_THAT(r.out, HasSubstr("| a.c | 5 (main: 3) 🔴 |\n"));  // main still points at the base

    // A "before" that is not in the clone: the previous commit.
    const std::string unknown = R"({"before": "0000000000000000000000000000000000000000", "commits": [
        {"modified": ["a.c"]}]})";
    RunResult fallback = run("push", unknown);
    EXPECT_THAT(fallback.out, HasSubstr("Summary (`HEAD~1`..`HEAD`)\n"));
    EXPECT_THAT(fallback.out, HasSubstr("| a.c | 5 (HEAD~1: 4) 🔴 |\n"));
}

// A forced push's payload may call a file that was there before "added" (or
// name one that neither side holds): the revisions say what it is.
TEST_F(DiffInActions, APushPayloadDoesNotOverrideTheRepository) {
    repo_.write("a.c", c_function(5));
    repo_.commit("forced");
    const std::string payload = R"({"before": ")" + base_ + R"(", "commits": [
        {"added": ["a.c", "gone.c"]}]})";
    RunResult r = run("push", payload);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(row_paths(r.out), std::vector<std::string>{"a.c"});
    EXPECT_THAT(r.out, HasSubstr("| a.c | 7 (" + base_ + ": 3) 🔴 |\n"));
}

TEST_F(DiffInActions, AMissingOrMalformedPayloadLeavesItsItemsOut) {
    repo_.write("b.c", c_function(2));
    repo_.commit("change");
    for (const std::string& payload : {std::string("{\"commits\": [}"), std::string("{} {}"), std::string("\xff")}) {
        RunResult r = run("push", payload, {"ZARNU_LOG=warn"});
        EXPECT_EQ(r.status, 0) << r.err;
        // One warning says why the payload is not used.
        EXPECT_THAT(r.err, HasSubstr(" WARN  zarnu_engine::diff] Cannot use the event payload GITHUB_EVENT_PATH "));
        EXPECT_TRUE(r.err.ends_with("; going on without it\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // No file list: the tree diff of the previous commit.
        EXPECT_EQ(row_paths(r.out), std::vector<std::string>{"b.c"});
    }
    RunResult missing = repo_.zarnu({"diff", "-M", "cyclomatic"},
                                    {"GITHUB_ACTIONS=true", "GITHUB_EVENT_NAME=pull_request",
                                     "GITHUB_EVENT_PATH=" + (repo_.root() / "absent.json").string(), "ZARNU_LOG=warn"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("absent.json\": No such file or directory; going on without it\n"));
    EXPECT_TRUE(missing.err.ends_with("] Could not resolve ref 'origin/main'.\n")) << missing.err;
}

TEST_F(DiffInActions, UnsafePayloadPathsAreSkippedWithAWarning) {
    repo_.write("a.c", c_function(2));
    repo_.commit("change");
    struct Case {
        const char* json_path;  // as written in the payload
        const char* warning;
    };
    const Case cases[] = {
        {R"("/etc/passwd.md")", R"("/etc/passwd.md": absolute path)"},
        {R"("docs/../../x.c")", R"("docs/../../x.c": ".." in path)"},
        {R"("a\u0000.md")", R"("a\0.md": control character in path)"},
        {R"("a\u001b[2Jb.c")", R"("a\u{1b}[2Jb.c": control character in path)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json_path);
        const std::string payload =
            R"({"before": ")" + base_ + R"(", "commits": [{"modified": [)" + c.json_path + R"(, "a.c"]}]})";
        RunResult r = run("push", payload, {"ZARNU_LOG=warn"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.substr(r.err.find(']') + 2), std::string("Skipping push payload path ") + c.warning + "\n");
        EXPECT_EQ(row_paths(r.out), std::vector<std::string>{"a.c"});
    }
}

TEST_F(DiffInActions, OnlyAnOwnerSlashNameRepositoryMakesLinks) {
    repo_.write("doc.md", "# Doc\n\nOne line.\n");
    repo_.commit("doc");
    repo_.write("doc.md", "# Doc\n\nOne line.\n\n## More\n\nAnother line here.\n");
    repo_.commit("more");
    const std::string payload = R"({"commits": [{"modified": ["doc.md"]}]})";
    RunResult good = run("push", payload, {"GITHUB_REPOSITORY=o/r", "GITHUB_SHA=HEAD"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_THAT(good.out, HasSubstr("[doc.md](https://github.com/o/r/blob/HEAD/doc.md)"));
    for (const char* hostile : {"o/r) [evil](http://x", "o/r/../../x", "<b>o</b>/r", "o/r\n| x |"}) {
        SCOPED_TRACE(hostile);
        RunResult r = run("push", payload, {std::string("GITHUB_REPOSITORY=") + hostile, "GITHUB_SHA=HEAD", "ZARNU_LOG=warn"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("| `doc.md` |"));
        EXPECT_THAT(r.out, Not(HasSubstr("](https://github.com/o")));
        EXPECT_THAT(r.out, Not(HasSubstr("evil")));
        EXPECT_THAT(r.out, Not(HasSubstr("<b>")));
        EXPECT_THAT(r.err, HasSubstr("is not owner/name; the comment has no repository links\n"));
    }
}

// A side that could not be analysed has no value in its row and no marker,
// and an error record says why, without any log setting; the run fails.
TEST(DiffCommand, SidesThatCannotBeAnalysedShowNoValue) {
    ScratchRepo repo;
    repo.init();
    // Distinct texts, so that no two files share a blob.
    repo.write("latin1.c", "/* caf\xe9 */\n" + c_function(1));
    repo.write("corrupt.c", "/* corrupt */\n" + c_function(1));
    repo.write("fine.c", "/* fine */\n" + c_function(1));
    repo.write("turned.c", "int f(int a){ if(a) return 1; return 0; }\n");
    repo.write("k.kt", "fun f(a: Boolean) = if (a) 1 else 0\n");
    repo.commit("base");
    repo.write("latin1.c", "/* latin1 */\n" + c_function(2));
    repo.write("corrupt.c", "/* corrupt */\n" + c_function(2));
    repo.write("fine.c", "/* fine */\n" + c_function(2));
    // One Latin-1 byte, which compilers accept, and more branches.
    repo.write("turned.c", "/* caf\xe9 */\nint f(int a){ if(a) return 1; if (a > 1) return 2; return 0; }\n");
    // Ifs nested this deep without braces stop the parse: no tree.
    std::string deep = "fun f(a: Boolean) = ";
    for (int i = 0; i < 9; ++i) deep += "if (a) ";
    repo.write("k.kt", deep + "1 else 0\n");
    repo.commit("head");
    // The head blob of corrupt.c cannot be inflated.
    std::string blob = repo.rev_parse("HEAD:corrupt.c");
    std::string object = ".git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2);
    fs::permissions(repo.dir() / object, fs::perms::owner_write, fs::perm_options::add);
    repo.write(object, "garbage");

    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic", "-M", "mi.sei"});
    EXPECT_EQ(r.status, 1);
    const char* records[] = {
        "ERROR zarnu_engine::diff] Skipping baseline for latin1.c: not valid UTF-8\n",
        "ERROR zarnu_engine::diff] Skipping current for corrupt.c: Git error: ",
        "ERROR zarnu_engine::diff] Skipping current for turned.c: not valid UTF-8\n",
        "ERROR zarnu_engine::diff] k.kt (current): kotlin.parse_error: ",
    };
    for (const char* record : records) EXPECT_THAT(r.err, HasSubstr(record));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
    const char* rows[] = {
        "| corrupt.c | not analysed (HEAD~1: 3) | not analysed (HEAD~1: ",
        "| fine.c | 4 (HEAD~1: 3) 🔴 | ",
        "| k.kt | not analysed (HEAD~1: ",
        "| latin1.c | 4 (HEAD~1: not analysed) | ",
        "| turned.c | not analysed (HEAD~1: 3) | not analysed (HEAD~1: ",
    };
    for (const char* row : rows) EXPECT_THAT(r.out, HasSubstr(row));
    // No marker on a row with a side not analysed.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("not analysed") == std::string::npos) continue;
        EXPECT_THAT(line, Not(HasSubstr("🟢"))) << line;
        EXPECT_THAT(line, Not(HasSubstr("🔴"))) << line;
        EXPECT_THAT(line, Not(HasSubstr("⚪"))) << line;
    }

    RunResult json = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic", "-O", "json"});
    EXPECT_EQ(json.status, 1);
    auto doc = nlohmann::json::parse(json.out);
    std::map<std::string, nlohmann::json> by_path;
    for (const auto& entry : doc["source_code"]) by_path[entry["path"]] = entry;
    EXPECT_EQ(by_path["turned.c"]["not_analysed"], nlohmann::json({"current"}));
    EXPECT_TRUE(by_path["turned.c"]["metrics"][0]["current"].is_null());
    EXPECT_TRUE(by_path["turned.c"]["metrics"][0]["delta"].is_null());
    EXPECT_EQ(by_path["turned.c"]["metrics"][0]["baseline"], 3.0);
    EXPECT_EQ(by_path["latin1.c"]["not_analysed"], nlohmann::json({"baseline"}));
    EXPECT_FALSE(by_path["fine.c"].contains("not_analysed"));
}

// A Markdown side that is not UTF-8 is not analysed, as a source side is:
// "not analysed" in place of its values, no callout, an error record and
// status 1, and a "not_analysed" list in the JSON document.
TEST(DiffCommand, MarkdownSidesThatAreNotUtf8AreNotAnalysed) {
    ScratchRepo repo;
    repo.init();
    const std::string clean = "# A\n\nCafe text here now.\n", latin1 = "# A\n\nCaf\xe9 text here now.\n";
    repo.write("head.md", clean);
    repo.write("base.md", latin1);
    repo.write("both.md", latin1 + "\n");
    repo.commit("base");
    repo.write("head.md", latin1);
    repo.write("base.md", clean);
    repo.write("both.md", latin1 + "\n\n");
    repo.commit("head");

    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1"});
    EXPECT_EQ(r.status, 1);
    for (const char* record : {"ERROR zarnu_engine::diff] Skipping current for head.md: not valid UTF-8\n",
                               "ERROR zarnu_engine::diff] Skipping baseline for base.md: not valid UTF-8\n",
                               "ERROR zarnu_engine::diff] Skipping baseline for both.md: not valid UTF-8\n",
                               "ERROR zarnu_engine::diff] Skipping current for both.md: not valid UTF-8\n"}) {
        EXPECT_THAT(r.err, HasSubstr(record));
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
    const char* rows[] = {
        "| `head.md` | not analysed (HEAD~1: 99) | not analysed (HEAD~1: 5) | not analysed (HEAD~1: 0.0) | ",
        "| `base.md` | 99 (HEAD~1: not analysed) | 5 (HEAD~1: not analysed) | — ² (HEAD~1: not analysed) | ",
        "| `both.md` | not analysed | not analysed | not analysed | not analysed | not analysed |\n",
    };
    for (const char* row : rows) EXPECT_THAT(r.out, HasSubstr(row));
    // Nothing is compared with a side not analysed: no callout, no marker.
    EXPECT_THAT(r.out, Not(HasSubstr("**Callouts**")));
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("not analysed") == std::string::npos) continue;
        for (const char* marker : {"🟢", "🔴", "⚪", "⚠️"}) EXPECT_THAT(line, Not(HasSubstr(marker))) << line;
    }

    RunResult json = repo.zarnu({"diff", "--from", "HEAD~1", "-O", "json"});
    EXPECT_EQ(json.status, 1);
    std::map<std::string, nlohmann::json> by_path;
    const auto doc = nlohmann::json::parse(json.out);
    for (const auto& entry : doc["markdown"]) by_path[entry["path"]] = entry;
    EXPECT_EQ(by_path["head.md"]["not_analysed"], nlohmann::json({"current"}));
    EXPECT_TRUE(by_path["head.md"]["head"].is_null());
    EXPECT_EQ(by_path["head.md"]["base"]["size.words"], 5);
    EXPECT_EQ(by_path["base.md"]["not_analysed"], nlohmann::json({"baseline"}));
    EXPECT_EQ(by_path["both.md"]["not_analysed"], nlohmann::json({"baseline", "current"}));
}

// A side measured from a parse with syntax errors is marked in its row and
// listed in the JSON document; an error a parser reports many times is one
// record.
TEST(DiffCommand, SidesWithSyntaxErrorsAreMarkedAndTheirErrorsLoggedOnce) {
    ScratchRepo repo;
    repo.init();
    repo.write("b.py", "def f(:\n  return 1\n");
    repo.write("keep.py", "x = 1\n");
    repo.commit("base");
    repo.write("b.py", "def f():\n  if f:\n    return 1\n  return 2\n");
    // One Kotlin error node that the parser reports sixteen times, and a NUL
    // that the Python parser reports twice.
    repo.write("a.kt", "fun f( = 1 ) } } ] ) ( ( [ { = = = , , , ;\n");
    repo.write("nul.py", std::string("x = 1\0\n", 7));
    repo.commit("head");

    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, HasSubstr("| b.py | 3 (HEAD~1: 2 ¹) 🔴 |\n"));
    EXPECT_THAT(r.out, HasSubstr("| a.kt | 2 ¹ 🆕 |\n"));
    EXPECT_THAT(r.out, testing::EndsWith("|\n\n> ¹ Measured from a parse with syntax errors.\n"));
    const char* records[] = {
        "ERROR zarnu_engine::diff] b.py (baseline): python.syntax_error: ",
        "ERROR zarnu_engine::diff] a.kt (current): kotlin.syntax_error: ANTLR error node at line 1\n",
        "ERROR zarnu_engine::diff] nul.py (current): python.syntax_error: tree-sitter error node at line 1\n",
    };
    for (const std::string record : records) {
        std::size_t found = 0;
        for (std::size_t at = r.err.find(record); at != std::string::npos; at = r.err.find(record, at + 1)) ++found;
        EXPECT_EQ(found, 1u) << record << r.err;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;

    RunResult json = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic", "-O", "json"});
    EXPECT_EQ(json.status, 1);
    std::map<std::string, nlohmann::json> by_path;
    const auto doc = nlohmann::json::parse(json.out);
    for (const auto& entry : doc["source_code"]) by_path[entry["path"]] = entry;
    EXPECT_EQ(by_path["b.py"]["syntax_errors"], nlohmann::json({"baseline"}));
    EXPECT_EQ(by_path["b.py"]["metrics"][0]["baseline"], 2.0);
    EXPECT_EQ(by_path["a.kt"]["syntax_errors"], nlohmann::json({"current"}));
    EXPECT_FALSE(by_path["a.kt"].contains("not_analysed"));
}

// The repository holds a Git LFS pointer in place of such a file: the file
// is not compared, a warning says so, and the status is unchanged. By the
// attribute (any pointer form) or by the usual three-line form (attributes
// or not); a file under the attribute that is stored as it is (Git LFS was
// not set up) is compared.
TEST(DiffCommand, GitLfsPointersAreNotCompared) {
    const std::string oid = "oid sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\n";
    const std::string version = "version https://git-lfs.github.com/spec/v1\n";
    struct Case {
        const char* what;
        std::string attributes;
        std::string pointer;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"attribute, extended pointer", "*.py filter=lfs diff=lfs merge=lfs -text\n",
         version + "ext-0-foo sha256:" + std::string(64, '0') + "\n" + oid + "size 12345\n", {}},
        {"form, no attribute", "", version + oid + "size 12345\n", {}},
        {"form, attributes not read", "*.py filter=lfs\n", version + oid + "size 12345\n",
         {"--ignore-generated=false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchRepo repo;
        repo.init();
        repo.write("big.py", "x = 1\n");
        repo.commit("base");
        if (!c.attributes.empty()) repo.write(".gitattributes", c.attributes);
        repo.write("big.py", c.pointer);
        repo.write("real.py", "def g(a):\n    return a\n");
        repo.commit("head");
        std::vector<std::string> args = {"diff", "--from", "HEAD~1", "-M", "cyclomatic"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult quiet = repo.zarnu(args);
        EXPECT_EQ(quiet.status, 0) << quiet.err;
        EXPECT_EQ(quiet.err, "");
        EXPECT_EQ(row_paths(quiet.out), std::vector<std::string>{"real.py"});
        RunResult r = repo.zarnu(args, {"ZARNU_LOG=warn"});
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.err, testing::AnyOf(HasSubstr("WARN  zarnu_engine::diff] Skipping big.py: a Git LFS pointer "
                                                    "(filter=lfs), not the file; the file is not compared\n"),
                                          HasSubstr("WARN  zarnu_engine::diff] Skipping current for big.py: a Git "
                                                    "LFS pointer, not the file; the file is not compared\n")));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A deletion needs no analysis of what is gone: an old side that cannot be
// analysed (not UTF-8, syntax errors) is a warning, the row says deleted and
// the status stays.
TEST(DiffCommand, ADeletedFileNeedsNoAnalysisOfItsOldSide) {
    ScratchRepo repo;
    repo.init();
    repo.write("lat_del.c", "/* caf\xe9 */\n" + c_function(2));
    repo.write("lat_del.md", "# caf\xe9\n");
    repo.write("broken.py", "def f(:\n    if a: return 1\n");
    repo.commit("base");
    for (const char* path : {"lat_del.c", "lat_del.md", "broken.py"}) repo.remove(path);
    repo.commit("head");
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic"}, {"ZARNU_LOG=warn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("| lat_del.c | deleted (was: not analysed) |\n"));
    EXPECT_THAT(r.out, HasSubstr("| broken.py | 0 (was: 3 ¹) 🟢 |\n"));
    EXPECT_THAT(r.out, HasSubstr("| `lat_del.md` | deleted (was: not analysed) | deleted (was: not analysed) |"));
    EXPECT_THAT(r.err, HasSubstr("WARN  zarnu_engine::diff] Skipping baseline for lat_del.c: not valid UTF-8\n"));
    EXPECT_THAT(r.err, HasSubstr("WARN  zarnu_engine::diff] Skipping baseline for lat_del.md: not valid UTF-8\n"));
    EXPECT_THAT(r.err, HasSubstr("WARN  zarnu_engine::diff] broken.py (baseline): python.syntax_error: "));
    EXPECT_THAT(r.err, Not(HasSubstr("ERROR")));
}

// A SQL side measured past a segment its parser could not parse carries the
// mark of a side measured from a parse with syntax errors.
TEST(DiffCommand, SqlMeasuredPastAnUnparsableSegmentIsMarked) {
    ScratchRepo repo;
    repo.init();
    repo.write("q.sql", "SELECT a FROM t WHERE b = 1;\n");
    repo.commit("base");
    repo.write("q.sql", "SELECT a FROM t WHERE b = 1;\nSELEC x FROM;\n");
    repo.commit("head");
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "sql.loc.code"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("| q.sql | 2 ¹ (HEAD~1: 1) 🔴 |\n"));
    EXPECT_THAT(r.out, HasSubstr("\n> ¹ Measured from a parse with syntax errors.\n"));
    RunResult json = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "sql.loc.code", "-O", "json"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["source_code"][0]["syntax_errors"], nlohmann::json({"current"}));
}

// Names that differ only in bytes that are not UTF-8, in a line feed or a
// tab against a space, keep apart in the comment and in the JSON document.
TEST(DiffCommand, NamesThatDifferOnlyInOddBytesStayApart) {
    ScratchRepo repo;
    repo.init();
    repo.write("keep.c", "int k;\n");
    repo.commit("base");
    // The last two hold a backslash: they show apart from the escapes.
    const std::vector<std::string> names = {"c\xe9.py", "c\xe8.py", "a\nb.py", "a b.py", "a\tb.py", "c\\xE9.py",
                                            "a\\nb.py"};
    for (std::size_t i = 0; i < names.size(); ++i) repo.write(names[i], "x = " + std::to_string(i) + "\n");
    repo.commit("head");
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows = row_paths(r.out);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"a b.py", "a\\\\\\\\nb.py", "a\\\\nb.py", "a\\\\tb.py", "c\\\\\\\\xE9.py",
                                              "c\\\\xE8.py", "c\\\\xE9.py"}));
    RunResult json = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic", "-O", "json"});
    EXPECT_EQ(json.status, 0) << json.err;
    std::vector<std::string> paths;
    const auto doc = nlohmann::json::parse(json.out);
    for (const auto& entry : doc["source_code"]) paths.push_back(entry["path"]);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"a\tb.py", "a\nb.py", "a b.py", "a\\\\nb.py", "c\\\\xE9.py", "c\\xE8.py",
                                               "c\\xE9.py"}));
}

TEST(DiffCommand, RepositoryTextCannotBreakTheComment) {
    ScratchRepo repo;
    repo.init();
    const std::string odd = "a|b`c<d>@e[f](g)\\h.c";
    repo.write(odd, c_function(1));
    repo.commit("base");
    repo.git({"branch", "x`y|z@w"});
    repo.write(odd, c_function(2));
    repo.commit("head");
    RunResult r = repo.zarnu({"diff", "--from", "x`y|z@w", "-M", "cyclomatic"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Summary (`` x`y|z@w ``..`HEAD`)\n"));
    EXPECT_THAT(r.out, HasSubstr("| a\\|b\\`c\\<d>@&#8203;e\\[f\\](g)\\\\\\\\h.c | 4 (x\\`y\\|z@&#8203;w: 3) 🔴 |\n"));
}

TEST(DiffCommand, AnOutputThatCannotBeWrittenIsNoSuccess) {
    ScratchRepo repo;
    build_change(repo);
    for (const auto& [format, message] : std::vector<std::pair<std::string, std::string>>{
             {"markdown", "diff: failed to emit Markdown output: "}, {"json", "diff: failed to emit JSON output: "}}) {
        zarnu_test::RunOptions options;
        options.cwd = repo.dir();
        options.env = repo.env();
        options.stdout_path = "/dev/full";
        RunResult r = zarnu_test::run_zarnu({"diff", "--from", "main", "-O", format}, options);
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_THAT(r.err, HasSubstr(message)) << format;
    }
}

// A side whose analysis runs out of memory is named in the record, its row
// is "not analysed", the other files are compared, and the run fails.
TEST(DiffCommand, ASideThatRunsOutOfMemoryFailsTheRunAndTheOthersAreCompared) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    ScratchRepo repo;
    repo.init();
    // The syntax tree of large.c alone needs about 240 MB.
    const std::string large = zarnu_test::dense_c_functions(4'000'000);
    repo.write("large.c", large);
    repo.write("small.c", c_function(1));
    repo.commit("base");
    repo.write("large.c", "/* head */\n" + large);
    repo.write("small.c", c_function(3));
    repo.commit("head");
    zarnu_test::RunOptions options;
    options.cwd = repo.dir();
    options.env = repo.env();
    options.env.push_back("ZARNU_LOG_STYLE=never");
    RunResult r = zarnu_test::run_zarnu_in_memory(250'000, {"diff", "--from", "HEAD~1", "-M", "cyclomatic"}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("ERROR zarnu_engine::diff] out of memory while analysing `large.c` (baseline)"));
    EXPECT_THAT(r.out, HasSubstr("| large.c | not analysed |"));
    EXPECT_THAT(r.out, HasSubstr("| small.c | 5 (HEAD~1: 3) "));
}

// Plain prose of short words and sentences, and prose of long words with
// one doubled word ("the the") and one non-word ("irregardless"); both have
// at least 100 words in at least 5 sentences, so both get a grade.
const std::string kPlainProse =
    "We run the tool on each file. It reads the text and counts the words. Then it writes a short note. "
    "You can read the note in the log. The note says how long each part is. It also says which links do not "
    "work. We keep the notes in one place. Each team can look at them when they like. The tool is small and "
    "quick. It does not need a lot of set up. You can run it on your own box too. That is all you need to know "
    "to start. Ask us if you get stuck on a step. We will help you out.\n";
const std::string kDenseProse =
    "Comprehensive documentation necessarily incorporates considerable organizational information. "
    "Administrators systematically investigate configuration inconsistencies irregardless of operational "
    "responsibilities. Sophisticated visualization capabilities facilitate the the identification of "
    "architectural dependencies. Consequently, maintainability evaluations emphasize understandability, "
    "accessibility and reproducibility. Nevertheless, interdisciplinary collaboration occasionally necessitates "
    "additional clarification of terminology. Documentation authors continuously reorganize individual "
    "explanations. Automated verification utilities identify unrecognizable references immediately. "
    "Subsequently, administrators communicate recommendations electronically to international organizations. "
    "Experimental implementations occasionally demonstrate unexpected incompatibilities. Professional "
    "developers appreciate comprehensive explanations accompanying complicated procedures. Institutional "
    "requirements periodically necessitate extraordinary documentation modifications. Multidimensional "
    "evaluation methodologies characterize organizational productivity comprehensively.\n";

// The base has guide.md with one unresolved link (line 3), one unlabelled
// fence, plain prose and a closing section with another unresolved link;
// the head adds a level-3 heading under the level-1 one, a second link to
// the same missing target (line 9) and a second unlabelled fence (line 11),
// and replaces the prose by dense prose. a.md gains a short section, which
// lowers its DMI by more than 3 within the top band: rank 3 and no callout.
// docs/new.md is new.
void build_doc_change(ScratchRepo& repo) {
    repo.init();
    const std::string top = "# Guide\n\nSee [the notes](notes.md).\n\n```\none\n```\n";
    const std::string notes = "\n## Notes\n\nSee [the plan](plan.md).\n";
    repo.write("guide.md", top + "\n" + kPlainProse + notes);
    repo.write("a.md", "# A\n\n" + kPlainProse);
    repo.write("src/a.c", c_function(1));
    repo.commit("base");
    repo.git({"checkout", "-q", "-b", "feature"});
    repo.write("guide.md",
               top + "### Details\nSee [the notes](notes.md) again.\n\n```\ntwo\n```\n\n" + kDenseProse + notes);
    repo.write("a.md", "# A\n\n" + kPlainProse + "\n## More\n\nSee the notes.\n");
    repo.write("docs/new.md", "# New\n\nA [link](../guide.md) that resolves.\n");
    repo.commit("head");
}

// The "markdown" entries of the JSON document of the last commit.
nlohmann::ordered_json markdown_entries(const ScratchRepo& repo) {
    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "--output-format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::ordered_json::parse(r.out).at("markdown");
}

std::string one_decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

TEST(DiffCommand, MarkdownFilesGetTheDocumentationSectionAfterTheComment) {
    ScratchRepo repo;
    build_doc_change(repo);
    const auto entries = markdown_entries(repo);
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_EQ(entries[2]["path"], "guide.md");
    const double grade_before = entries[2]["base"]["prose"]["english"]["readability"]["flesch_kincaid_grade"];
    const double grade_now = entries[2]["head"]["prose"]["english"]["readability"]["flesch_kincaid_grade"];

    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, testing::StartsWith("<!-- zarnu-metrics -->\n## [Zarnu](https://github.com/zarnu/zarnu) "
                                           "Summary (`HEAD~1`..`HEAD`)\n\nNo metric changes detected.\n\n"
                                           "<!-- zarnu-docs -->\n## 📝 Documentation Metrics (this PR vs `main`)\n"));
    // Rank 1 by kind, the grade above the target (rank 3), the fence (rank
    // 4), the new file; "the the" is the one doubled word, "irregardless"
    // the one non-word.
    const std::string callouts = "\n**Callouts**\n\n"
                                 "- 🔴 **guide.md** — 1 unresolved relative link(s) added: `notes.md` (L9)\n"
                                 "- 🔴 **guide.md** — heading skip 1 → 3 at L8\n"
                                 "- 🔴 **guide.md** — 1 doubled-word occurrence(s) added (see drill-down)\n"
                                 "- 🔴 **guide.md** — 1 non-word occurrence(s) added (see drill-down)\n"
                                 "- 🔴 **guide.md** — FKGL " + one_decimal(grade_before) + " → " +
                                 one_decimal(grade_now) + ", above default target 12.0 (§31.13)\n"
                                 "- ⚠️ **guide.md** — unlabelled code fence at L11\n"
                                 "- 🆕 **docs/new.md** — ";
    EXPECT_THAT(r.out, HasSubstr(callouts));
    EXPECT_THAT(r.out, testing::EndsWith("> Generated by [zarnu](https://github.com/zarnu/zarnu) — the code quality "
                                         "watcher.\n"));

    // Links are looked up in the work tree, not from where zarnu runs.
    RunResult below = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD"}, {}, repo.dir() / "docs");
    EXPECT_EQ(below.status, 0) << below.err;
    EXPECT_EQ(below.out, r.out);
}

// guide.md's grade rises by far more than 0.5: its readability marker
// regresses and the row ranks 4, above a.md, whose DMI fall ranks it 3 and
// whose path sorts first.
TEST(DiffCommand, AHarderTextRegressesReadabilityAndRanksFour) {
    ScratchRepo repo;
    build_doc_change(repo);
    const auto entries = markdown_entries(repo);
    ASSERT_EQ(entries.size(), 3u);
    const auto& guide = entries[2];
    ASSERT_EQ(guide["path"], "guide.md");
    // Both sides carry the prose object of their record, keys in order.
    for (const char* side : {"base", "head"}) {
        const auto& prose = guide[side].at("prose");
        std::vector<std::string> keys;
        for (const auto& [key, value] : prose.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"language_detection", "english", "japanese", "meta"})) << side;
        EXPECT_EQ(prose["language_detection"]["dominant_language"], "en") << side;
        EXPECT_TRUE(prose["japanese"].is_null()) << side;
        EXPECT_EQ(prose["english"]["short_doc_warning"], false) << side;
    }
    EXPECT_EQ(guide["base"]["prose"]["english"]["wording"]["lexical_illusions"], 0);
    EXPECT_EQ(guide["head"]["prose"]["english"]["wording"]["lexical_illusions"], 1);
    EXPECT_EQ(guide["head"]["prose"]["english"]["wording"]["nonword_count"], 1);
    EXPECT_TRUE(entries[0]["head"]["prose"].is_object());
    EXPECT_TRUE(entries[1]["base"].is_null());
    EXPECT_EQ(entries[1]["head"]["prose"]["meta"]["words_counted"], 5);
    const double grade_before = guide["base"]["prose"]["english"]["readability"]["flesch_kincaid_grade"];
    const double grade_now = guide["head"]["prose"]["english"]["readability"]["flesch_kincaid_grade"];
    EXPECT_GE(grade_now - grade_before, 0.5);

    RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t table = r.out.find("| File | DMI | Words | FKGL | Link Debt | Filler Risk |\n|---|---:|---:|---:|---:|---:|\n");
    ASSERT_NE(table, std::string::npos) << r.out;
    std::istringstream rows(r.out.substr(table));
    std::string header, rule, first, second, third;
    std::getline(rows, header);
    std::getline(rows, rule);
    std::getline(rows, first);
    std::getline(rows, second);
    std::getline(rows, third);
    EXPECT_THAT(first, testing::StartsWith("| `guide.md` | "));
    EXPECT_THAT(first, HasSubstr(" | " + one_decimal(grade_now) + " (main: " + one_decimal(grade_before) + ") 🔴 | "));
    EXPECT_THAT(second, testing::StartsWith("| `a.md` | "));
    EXPECT_THAT(second, testing::MatchesRegex(R"(\| `a\.md` \| [0-9]+ \(main: [0-9]+\) 🔴 \| .*)"));
    EXPECT_THAT(third, testing::StartsWith("| `docs/new.md` | "));
}

TEST(DiffCommand, FailOnGatesRunAfterTheWholeOutput) {
    ScratchRepo repo;
    build_doc_change(repo);
    RunResult plain = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD"});
    RunResult gated = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "--fail-on", "new-broken-link"});
    EXPECT_EQ(gated.status, 2);
    EXPECT_EQ(gated.out, plain.out);
    EXPECT_THAT(gated.err, HasSubstr("ERROR zarnu_engine::diff] --fail-on threshold crossed: new-broken-link:guide.md\n"));

    RunResult json = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "--output-format", "json", "--fail-on",
                                 "new-broken-link"});
    EXPECT_EQ(json.status, 2);
    nlohmann::json document = nlohmann::json::parse(json.out);
    ASSERT_EQ(document["markdown"].size(), 3u);
    EXPECT_EQ(document["markdown"][0]["path"], "a.md");
    EXPECT_EQ(document["markdown"][1]["path"], "docs/new.md");
    EXPECT_TRUE(document["markdown"][1]["base"].is_null());
    EXPECT_EQ(document["markdown"][1]["is_new"], true);
    EXPECT_EQ(document["markdown"][2]["path"], "guide.md");
    EXPECT_EQ(document["markdown"][2]["base"]["size.headings"], 2);
    EXPECT_EQ(document["markdown"][2]["head"]["size.headings"], 3);

    // Only a source file changed: the gates have nothing to look at.
    repo.write("src/a.c", c_function(2));
    repo.commit("code");
    RunResult none = repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "--fail-on", "all"}, {"ZARNU_LOG=warn"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_THAT(none.out, Not(HasSubstr("zarnu-docs")));
    EXPECT_THAT(none.err, HasSubstr("WARN  zarnu_engine::diff] --fail-on [\"dmi-drop\", \"new-broken-link\", "
                                    "\"filler-high\"] has no Markdown files in the diff; no doc-metric thresholds "
                                    "were evaluated\n"));
    EXPECT_EQ(repo.zarnu({"diff", "--from", "HEAD~1", "--to", "HEAD", "--fail-on", "all"}).err, "");
}

#endif  // ZARNU_HAS_EXE

}  // namespace
