// The parts of `zarnu diff` that need no repository: options, CI context,
// selection, per-file comparison and row order.
#include "engine/diff.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/debug_form.hpp"
#include "core/json.hpp"
#include "engine/concurrent_files.hpp"
#include "engine/detection.hpp"
#include "engine/markdown_dispatch.hpp"
#include "fake_analyzer.hpp"
#include "log_capture.hpp"
#include "support/test_paths.hpp"

namespace {

namespace diff = zarnu_engine::diff;
namespace ci = zarnu_engine::ci;
using diff::FileDiff;
using diff::MetricDiff;
using diff::Side;
using testing::HasSubstr;
using zarnu_core::Language;
using zarnu_git::ChangedFile;
using zarnu_git::ChangeStatus;
using zarnu_git::GitError;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DiffOptions, FailOnItemsAreTrimmedAndLowerCasedInAsciiOnly) {
    struct Case {
        const char* item;
        std::optional<diff::FailOn> value;
    };
    const Case cases[] = {
        {" All ", diff::FailOn::All},
        {"DMI-DROP", diff::FailOn::DmiDrop},
        {"\xC2\xA0new-broken-link\xE3\x80\x80", diff::FailOn::NewBrokenLink},  // U+00A0 and U+3000
        {"filler-high", diff::FailOn::FillerHigh},
        {"dmi_drop", std::nullopt},
        {"", std::nullopt},
        {"\xC3\x84LL", std::nullopt},  // a non-ASCII capital stays
    };
    for (const Case& c : cases) {
        auto parsed = diff::parse_fail_on_flag(c.item);
        ASSERT_EQ(parsed.ok(), c.value.has_value()) << c.item;
        if (c.value) {
            EXPECT_EQ(parsed.value(), *c.value) << c.item;
        }
    }
    EXPECT_EQ(diff::parse_fail_on_flag(" Dmi_Drop ").error(),
              "unknown --fail-on value `dmi_drop`; expected one of: dmi-drop, new-broken-link, filler-high, all\n");
}

// --------------------------------------------------------------- CI context

std::vector<ChangedFile> push_files(const char* payload) {
    std::vector<std::string> refused;
    return ci::extract_push_changed_files(nlohmann::json::parse(payload), refused).value_or(std::vector<ChangedFile>{});
}

TEST(CiContext, PushCommitsFoldIntoOneStatusPerPath) {
    struct Case {
        const char* payload;
        std::vector<ChangedFile> files;
    };
    const Case cases[] = {
        {R"({"commits": [{"added": ["x.c"]}, {"removed": ["x.c"]}]})", {}},
        {R"({"commits": [{"removed": ["x.c"]}, {"added": ["x.c"]}]})", {{"x.c", ChangeStatus::Modified}}},
        {R"({"commits": [{"added": ["x.c"]}, {"modified": ["x.c"]}]})", {{"x.c", ChangeStatus::Added}}},
        {R"({"commits": [{"modified": ["x.c"]}, {"removed": ["x.c"]}]})", {{"x.c", ChangeStatus::Deleted}}},
        {R"({"commits": [{"added": ["x.c"], "removed": ["x.c"]}]})", {}},
        {R"({"commits": [{"added": ["a.b", "a/b"]}]})", {{"a/b", ChangeStatus::Added}, {"a.b", ChangeStatus::Added}}},
        {R"({"commits": [{"added": ["docs//x.md"]}, {"modified": ["docs/x.md"]}]})",
         {{"docs//x.md", ChangeStatus::Added}}},
        {R"({"commits": [7, {"added": [1, null, "k.go"], "modified": "x.c"}]})", {{"k.go", ChangeStatus::Added}}},
        {R"({"commits": []})", {}},
        {R"({"commits": {"added": ["x.c"]}})", {}},
        {R"([1])", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(push_files(c.payload), c.files) << c.payload;
    std::vector<std::string> refused;
    EXPECT_FALSE(ci::extract_push_changed_files(nlohmann::json::parse(R"({"commits": [{"removed": []}]})"), refused));
    EXPECT_TRUE(refused.empty());
}

TEST(CiContext, UnsafePayloadPathsAreLeftOutWithOneMessageEach) {
    struct Case {
        std::string path;
        const char* message;  // empty for a path that is kept
    };
    const Case cases[] = {
        {"/etc/passwd.md", R"(Skipping push payload path "/etc/passwd.md": absolute path)"},
        {"a/../b.md", R"(Skipping push payload path "a/../b.md": ".." in path)"},
        {"../b.md", R"(Skipping push payload path "../b.md": ".." in path)"},
        {"a/..", R"(Skipping push payload path "a/..": ".." in path)"},
        {std::string("a\0b.md", 6), R"(Skipping push payload path "a\0b.md": control character in path)"},
        {"a\x1b[31mb.md", R"(Skipping push payload path "a\u{1b}[31mb.md": control character in path)"},
        {"a\nb.md", R"(Skipping push payload path "a\nb.md": control character in path)"},
        {"a\x7f.md", R"(Skipping push payload path "a\u{7f}.md": control character in path)"},
        {"", R"(Skipping push payload path "": empty path)"},
        {"a..b/..c.md", ""},
        {"./a.md", ""},
        {"docs/x.md", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Named twice, in two lists: one message.
        nlohmann::json payload = {{"commits", {{{"added", {c.path}}}, {{"modified", {c.path, "k.c"}}}}}};
        std::vector<std::string> refused;
        auto files = ci::extract_push_changed_files(payload, refused);
        ASSERT_TRUE(files);
        const bool kept = *c.message == '\0';
        EXPECT_EQ(files->size(), kept ? 2u : 1u);
        EXPECT_EQ(refused, kept ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST(CiContext, RepositoryNamesAreOwnerSlashName) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"o/r", true},
        {"my-org/my_repo.js", true},
        {"Org9/.github", true},
        {"o/r) [evil](http://x", false},
        {"o/r/x", false},
        {"o/", false},
        {"/r", false},
        {"o", false},
        {"o/..", false},
        {"o/.", false},
        {"o_x/r", false},
        {"o/r#x", false},
        {"o/r<b>", false},
        {"o/r\xc3\xa9", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ci::is_repository_name(c.text), c.valid) << c.text;
}

// Sets the GitHub variables for one test and clears them afterwards.
class CiEnvironment : public testing::Test {
protected:
    static constexpr const char* kNames[] = {"GITHUB_ACTIONS", "GITHUB_EVENT_NAME", "GITHUB_SHA",
                                             "GITHUB_REPOSITORY", "GITHUB_BASE_REF", "GITHUB_EVENT_PATH"};
    void SetUp() override { clear(); }
    void TearDown() override {
        clear();
        std::filesystem::remove(payload_path_);
    }
    void clear() {
        for (const char* name : kNames) ::unsetenv(name);
    }
    void payload(const std::string& text) {
        std::ofstream(payload_path_, std::ios::binary | std::ios::trunc) << text;
        ::setenv("GITHUB_EVENT_PATH", payload_path_.c_str(), 1);
    }

    std::string payload_path_ = (std::filesystem::temp_directory_path() /
                                 ("zarnu-event-" + std::to_string(::getpid()) + ".json")).string();
};

TEST_F(CiEnvironment, OnlyTheExactTextTrueMeansGitHubActions) {
    for (const char* value : {"True", "1", "true ", ""}) {
        ::setenv("GITHUB_ACTIONS", value, 1);
        ::setenv("GITHUB_SHA", "abc", 1);
        EXPECT_FALSE(ci::detect_github_actions()) << value;
    }
    ::setenv("GITHUB_ACTIONS", "true", 1);
    ::setenv("GITHUB_REPOSITORY", "o/r", 1);
    auto ctx = ci::detect_github_actions();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->event_name, "");
    EXPECT_EQ(ctx->sha, "abc");
    EXPECT_EQ(ctx->repository, "o/r");
    EXPECT_FALSE(ctx->base_ref);
}

TEST_F(CiEnvironment, BaseBranchFromTheVariableThenThePayload) {
    ::setenv("GITHUB_ACTIONS", "true", 1);
    struct Case {
        const char* event;
        const char* variable;  // GITHUB_BASE_REF, unset when null
        const char* payload;
        std::optional<std::string> base_ref;
    };
    const Case cases[] = {
        {"pull_request", "develop", R"({"pull_request": {"base": {"ref": "main"}}})", "develop"},
        {"pull_request", "", R"({"pull_request": {"base": {"ref": "release"}}})", "release"},
        {"pull_request", nullptr, R"({"pull_request": {"base": {"ref": 3}}})", std::nullopt},
        {"merge_group", nullptr, R"({"merge_group": {"base_ref": "stable"}})", "stable"},
        {"merge_group", nullptr, R"({"merge_group": {"base_ref": "refs/heads/release/2"}})", "release/2"},
        {"merge_group", nullptr, R"({"merge_group": {}})", std::nullopt},
        {"push", nullptr, R"({"pull_request": {"base": {"ref": "main"}}})", std::nullopt},
        {"pull_request", nullptr, R"({"pull_request": {"base": {"ref": "main"}}} {})", std::nullopt},
        {"pull_request", nullptr, "{\"pull_request\": {\"base\": {\"ref\": \"m\xff\"}}}", std::nullopt},
        // A control character (NUL included) would cut or garble the name.
        {"pull_request", nullptr, R"({"pull_request": {"base": {"ref": "ma\u0000in"}}})", std::nullopt},
        {"pull_request", "dev\x1b[0m", R"({"pull_request": {"base": {"ref": "main"}}})", std::nullopt},
    };
    for (const Case& c : cases) {
        ::setenv("GITHUB_EVENT_NAME", c.event, 1);
        if (c.variable) {
            ::setenv("GITHUB_BASE_REF", c.variable, 1);
        } else {
            ::unsetenv("GITHUB_BASE_REF");
        }
        payload(c.payload);
        auto ctx = ci::detect_github_actions();
        ASSERT_TRUE(ctx);
        EXPECT_EQ(ctx->base_ref, c.base_ref) << c.payload;
    }
}

TEST_F(CiEnvironment, APushCarriesItsFilesAndItsBeforeCommit) {
    ::setenv("GITHUB_ACTIONS", "true", 1);
    ::setenv("GITHUB_EVENT_NAME", "push", 1);
    payload(R"({"before": "0123", "commits": [{"modified": ["b.c", "a.c"]}]})" "\n\t ");
    auto ctx = ci::detect_github_actions();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->before, "0123");
    ASSERT_TRUE(ctx->push_changed_files);
    EXPECT_EQ(*ctx->push_changed_files,
              (std::vector<ChangedFile>{{"a.c", ChangeStatus::Modified}, {"b.c", ChangeStatus::Modified}}));

    // A "before" that is no commit id is not handed to git.
    for (const char* before : {"HEAD~3", "0123\\u0000", "abc", "main"}) {
        payload(std::string(R"({"before": ")") + before + R"(", "commits": [{"modified": ["a.c"]}]})");
        ctx = ci::detect_github_actions();
        ASSERT_TRUE(ctx);
        EXPECT_FALSE(ctx->before) << before;
        EXPECT_THAT(ctx->refused, testing::ElementsAre(HasSubstr("not a commit id"))) << before;
    }

    // Payloads that cannot be used are left out with the reason: malformed,
    // absent, a folder, a FIFO without a writer (which must not block).
    struct Unusable {
        std::string text;  // the payload written, or empty for `path`
        std::string path;
        std::string reason;
    };
    const std::string shown = zarnu_core::debug_path(payload_path_);
    const Unusable unusable[] = {
        {R"({"commits": [})", payload_path_, shown + ": not one JSON document; going on without it"},
        {"{} {}", payload_path_, shown + ": not one JSON document"},
        {"{\"commits\": [{\"modified\": [\"a\xff.c\"]}]}", payload_path_, shown + ": stream did not contain valid UTF-8"},
        {"", "/nonexistent/event.json", "\"/nonexistent/event.json\": No such file or directory"},
        {"", "/", "\"/\": Is a directory"},
        {"", "fifo", shown + ": not a regular file"},
    };
    for (const Unusable& u : unusable) {
        if (!u.text.empty()) payload(u.text);
        if (u.path == "fifo") {
            std::filesystem::remove(payload_path_);
            ASSERT_EQ(::mkfifo(payload_path_.c_str(), 0600), 0);
        }
        ::setenv("GITHUB_EVENT_PATH", u.path == "fifo" ? payload_path_.c_str() : u.path.c_str(), 1);
        ctx = ci::detect_github_actions();
        ASSERT_TRUE(ctx);
        EXPECT_FALSE(ctx->push_changed_files) << u.path;
        EXPECT_FALSE(ctx->before) << u.path;
        EXPECT_THAT(ctx->refused, testing::ElementsAre(HasSubstr("Cannot use the event payload GITHUB_EVENT_PATH " +
                                                                 u.reason)))
            << u.text;
    }
}

// --------------------------------------------------------------- selection

TEST(DiffSelection, PathPrefixesMatchWholeComponents) {
    struct Norm {
        const char* value;
        const char* normalised;
    };
    const Norm norms[] = {{".", ""}, {"././.", ""}, {"./docs/", "docs"}, {"a//b/", "a/b"}, {"/abs/./x", "/abs/x"},
                          {"../up/./x", "../up/x"}, {"a/../b", "a/../b"}};
    for (const Norm& n : norms) EXPECT_EQ(diff::normalize_prefix(n.value), n.normalised) << n.value;

    struct Case {
        const char* prefix;
        const char* path;
        bool admits;
    };
    const Case cases[] = {
        {".", "anything/at/all.c", true}, {"./docs/", "docs/a.md", true}, {"./docs/", "docs/sub/b.md", true},
        {"./docs/", "docs-old/c.md", false}, {"src", "src", true},     {"src", "src/a.rs", true},
        {"src", "srcgen/a.rs", false},      {"src/a.c", "src/a.c", true}, {"src/a.c", "src/a.cc", false},
        {"/src", "src/a.c", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diff::prefix_admits(diff::normalize_prefix(c.prefix), c.path), c.admits) << c.prefix << " " << c.path;
    }
}

TEST(DiffSelection, FiltersInOrderAndSplitsSourceFromMarkdown) {
    const std::vector<ChangedFile> changed = {
        {"src/a.c", ChangeStatus::Modified}, {"docs/g.md", ChangeStatus::Added}, {"src/gen.pb.go", ChangeStatus::Added},
        {"src/README", ChangeStatus::Modified}, {"src/x\xff.py", ChangeStatus::Added},
        {"src/both.py", ChangeStatus::Deleted}, {"src/z.go", ChangeStatus::Deleted}, {"lib/b.c", ChangeStatus::Modified},
    };
    diff::SelectionFilters filters;
    filters.prefixes = {"src", "docs"};
    filters.include = zarnu_engine::mk_glob_set({"src/**", "docs/*", "src/both.py"});
    filters.exclude = zarnu_engine::mk_glob_set({"**/both.py"});
    std::vector<std::string> asked;
    filters.is_generated = [&](std::string_view path) -> zarnu_git::GitResult<bool> {
        asked.emplace_back(path);
        return path.ends_with(".pb.go");
    };
    auto selected = diff::select_files(changed, filters);
    ASSERT_TRUE(selected.ok());
    std::vector<std::pair<std::string, Language>> source;
    for (const auto& s : selected.value().source) source.emplace_back(s.file.path, s.language);
    // A name that is not UTF-8 is compared like any other.
    EXPECT_EQ(source, (std::vector<std::pair<std::string, Language>>{
                          {"src/a.c", Language::C}, {"src/x\xff.py", Language::Python}, {"src/z.go", Language::Go}}));
    EXPECT_EQ(selected.value().markdown, (std::vector<ChangedFile>{{"docs/g.md", ChangeStatus::Added}}));
    // Only what passed the prefixes and globs is looked up.
    EXPECT_EQ(asked, (std::vector<std::string>{"src/a.c", "docs/g.md", "src/gen.pb.go", "src/README",
                                               "src/x\xff.py", "src/z.go"}));

    filters.is_generated = [](std::string_view) -> zarnu_git::GitResult<bool> {
        return zarnu_core::make_err(GitError::internal("attributes unreadable"));
    };
    auto failed = diff::select_files(changed, filters);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().to_string(), "Git error: attributes unreadable");
}

// --------------------------------------------------------------- comparison

// A fake analysis whose root metrics come from the text: one "key=value"
// per line; each "ERROR" adds the same error diagnostic, "WARN" a warning,
// "FATAL" a fatal one, "FAIL" makes the analysis fail and "OOM" makes it
// run out of memory.
zarnu_core::AnalysisResult scripted(Language language, const zarnu_core::SourceFile& source) {
    if (source.text.find("OOM") != std::string::npos) throw std::bad_alloc();
    if (source.text.find("FAIL") != std::string::npos) {
        return zarnu_core::make_err(zarnu_core::AnalysisError::internal_invariant("scripted failure"));
    }
    std::vector<zarnu_core::ParseDiagnostic> diagnostics;
    for (std::size_t at = source.text.find("ERROR"); at != std::string::npos; at = source.text.find("ERROR", at + 1)) {
        diagnostics.push_back({zarnu_core::DiagnosticSeverity::Error, "x.syntax_error", "bad", std::nullopt});
    }
    if (source.text.find("WARN") != std::string::npos) {
        diagnostics.push_back({zarnu_core::DiagnosticSeverity::Warning, "x.note", "odd", std::nullopt});
    }
    if (source.text.find("FATAL") != std::string::npos) {
        diagnostics.push_back({zarnu_core::DiagnosticSeverity::Fatal, "x.parse_error", "no tree", std::nullopt});
    }
    zarnu_core::LanguageAnalysis analysis = zarnu_test::make_analysis(language, diagnostics);
    std::istringstream in(source.text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) analysis.root.metrics.set_float(line.substr(0, eq), std::stod(line.substr(eq + 1)));
    }
    return analysis;
}

zarnu_engine::AnalyzerRegistry scripted_registry() {
    zarnu_engine::AnalyzerRegistry registry;
    for (Language l : {Language::C, Language::Go, Language::Python, Language::Sql}) {
        registry.register_analyzer(
            l, zarnu_test::factory(l, [l](const zarnu_core::SourceFile& s, const zarnu_core::AnalysisOptions&) {
                return scripted(l, s);
            }));
    }
    return registry;
}

// Blob texts by side and path; an absent entry is not found, "!" a broken
// repository.
// Safe to read from several threads.
struct Blobs {
    std::map<std::pair<Side, std::string>, std::string> texts;
    std::vector<std::pair<Side, std::string>> asked;
    std::mutex mutex;

    diff::SideReader reader() {
        return [this](Side side, std::string_view path) -> zarnu_git::GitResult<std::string> {
            std::lock_guard lock(mutex);
            asked.emplace_back(side, std::string(path));
            auto it = texts.find({side, std::string(path)});
            if (it == texts.end()) return zarnu_core::make_err(GitError::blob_not_found(path, "REV"));
            if (it->second == "!") return zarnu_core::make_err(GitError::internal("corrupt object"));
            return it->second;
        };
    }
    diff::SideSizer sizer() {
        return [this](Side side, std::string_view path) -> std::uint64_t {
            std::lock_guard lock(mutex);
            auto it = texts.find({side, std::string(path)});
            return it == texts.end() ? 0 : it->second.size();
        };
    }
};

TEST(DiffComparison, SidesFollowTheChangeStatus) {
    Blobs blobs;
    blobs.texts = {{{Side::Current, "new.py"}, "cyclomatic.sum=4\nnom.functions=2"},
                   {{Side::Baseline, "old.c"}, "cyclomatic.sum=10\nmi.visual_studio=50"},
                   {{Side::Baseline, "edit.go"}, "cyclomatic.sum=10"},
                   {{Side::Current, "edit.go"}, "cyclomatic.sum=12"}};
    const std::vector<diff::SourceChange> files = {
        {{"new.py", ChangeStatus::Added}, Language::Python},
        {{"old.c", ChangeStatus::Deleted}, Language::C},
        {{"edit.go", ChangeStatus::Modified}, Language::Go},
        {{"code.rs", ChangeStatus::Modified}, Language::Rust},  // no analyzer: no row
    };
    bool failed = false;
    // One thread: the reads in file then side order.
    auto compared = diff::compare_source_files(files, std::nullopt, scripted_registry(), blobs.reader(), failed, 1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(blobs.asked, (std::vector<std::pair<Side, std::string>>{
                               {Side::Current, "new.py"}, {Side::Baseline, "old.c"},
                               {Side::Baseline, "edit.go"}, {Side::Current, "edit.go"}}));
    ASSERT_EQ(compared.rows.size(), 3u);
    const FileDiff& added = compared.rows[0];
    EXPECT_TRUE(added.is_new);
    EXPECT_FALSE(added.is_deleted);
    ASSERT_EQ(added.metrics.size(), 5u);
    EXPECT_EQ(added.metrics[0].name, "cyclomatic");
    EXPECT_EQ(added.metrics[0].delta, 4.0);
    EXPECT_TRUE(added.metrics[2].is_new);
    EXPECT_EQ(added.metrics[2].current, 2.0);

    const FileDiff& deleted = compared.rows[1];
    EXPECT_TRUE(deleted.is_deleted);
    EXPECT_EQ(deleted.metrics[0].current, 0.0);
    EXPECT_EQ(deleted.metrics[0].delta, -10.0);
    EXPECT_EQ(deleted.metrics[4].name, "mi.visual_studio");
    EXPECT_TRUE(deleted.metrics[4].higher_is_better);

    EXPECT_EQ(compared.rows[2].metrics[0].baseline, 10.0);
    EXPECT_EQ(compared.rows[2].metrics[0].current, 12.0);
}

TEST(DiffComparison, ColumnsFollowFirstAppearanceOrTheChosenList) {
    const std::vector<diff::SourceChange> files = {{{"q.sql", ChangeStatus::Added}, Language::Sql},
                                                   {{"m.go", ChangeStatus::Added}, Language::Go},
                                                   {{"n.c", ChangeStatus::Added}, Language::C}};
    Blobs blobs;
    bool failed = false;
    auto defaults = diff::compare_source_files(files, std::nullopt, scripted_registry(), blobs.reader(), failed);
    std::vector<std::string> names;
    for (const auto& c : defaults.columns) names.push_back(c.name + (c.higher_is_better ? "+" : "-"));
    EXPECT_EQ(names, (std::vector<std::string>{"sql.change_risk_score-", "sql.maintainability_index+",
                                               "sql.review_burden_index-", "sql.cognitive_complexity-",
                                               "sql.loc.code-", "cyclomatic-", "cognitive-", "nom.functions-",
                                               "loc.lloc-", "mi.visual_studio+"}));
    EXPECT_EQ(defaults.rows[0].metrics.size(), 5u);

    const std::vector<zarnu_engine::MetricSelector> chosen = {{"cyclomatic", "Cyclomatic", false},
                                                              {"mi.sei", "MI (SEI)", false}};
    auto fixed = diff::compare_source_files(files, chosen, scripted_registry(), blobs.reader(), failed);
    EXPECT_EQ(fixed.columns, chosen);
    for (const FileDiff& row : fixed.rows) {
        ASSERT_EQ(row.metrics.size(), 2u);
        EXPECT_EQ(row.metrics[1].name, "mi.sei");
        EXPECT_FALSE(row.metrics[1].higher_is_better);
    }
}

// Every side the file has at its revision that gives no values is an
// error record, shown without any log setting, and fails the run; its row
// says it was not analysed. A side measured despite syntax errors fails the
// run too, and its row says so. A side absent at its revision is a warning.
// A diagnostic repeated by the parser is one record.
TEST(DiffComparison, FailuresAreLoggedAndOnlySomeFailTheRun) {
    struct Case {
        std::string text;  // the head side; "!" a broken repository, "" absent
        bool fails;
        bool not_analysed;
        bool syntax_errors;
        std::string record;
    };
    const Case cases[] = {
        {"cyclomatic.sum=3", false, false, false, ""},
        {"WARN\ncyclomatic.sum=3", false, false, false, "WARN  zarnu_engine::diff] f.c (current): x.note: odd\n"},
        {"ERROR\ncyclomatic.sum=3", true, false, true,
         "ERROR zarnu_engine::diff] f.c (current): x.syntax_error: bad\n"},
        {"ERROR\nERROR\nERROR\ncyclomatic.sum=3", true, false, true,
         "ERROR zarnu_engine::diff] f.c (current): x.syntax_error: bad\n"},
        {"FATAL\ncyclomatic.sum=3", true, true, false,
         "ERROR zarnu_engine::diff] f.c (current): x.parse_error: no tree\n"},
        {"FAIL", true, true, false, "ERROR zarnu_engine::diff] f.c (current): analyzer failed: "},
        {"OOM", true, true, false, "ERROR zarnu_engine::diff] out of memory while analysing `f.c` (current)\n"},
        {"caf\xe9", true, true, false, "ERROR zarnu_engine::diff] Skipping current for f.c: not valid UTF-8\n"},
        // Absent at the revision: no side to analyse, as for a deletion.
        {"", false, false, false,
         "WARN  zarnu_engine::diff] Skipping current for f.c: Could not find 'f.c' at rev 'REV'.\n"},
        {"!", true, true, false, "ERROR zarnu_engine::diff] Skipping current for f.c: Git error: corrupt object\n"},
    };
    for (const Case& c : cases) {
        Blobs blobs;
        blobs.texts[{Side::Baseline, "f.c"}] = "cyclomatic.sum=1";
        if (!c.text.empty()) blobs.texts[{Side::Current, "f.c"}] = c.text;
        zarnu_test::LogCapture log;
        bool failed = false;
        auto compared = diff::compare_source_files({{{"f.c", ChangeStatus::Modified}, Language::C}}, std::nullopt,
                                                   scripted_registry(), blobs.reader(), failed);
        EXPECT_EQ(failed, c.fails) << c.text;
        ASSERT_EQ(compared.rows.size(), 1u);  // the row is built in every case
        std::string text = log.text();
        if (c.record.empty()) {
            EXPECT_EQ(text, "") << c.text;
        } else {
            EXPECT_THAT(text, HasSubstr(c.record)) << c.text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        }
        // An error diagnostic keeps the partial result; a side with no tree
        // has no values.
        const FileDiff& row = compared.rows[0];
        EXPECT_FALSE(row.baseline_failed) << c.text;
        EXPECT_EQ(row.current_failed, c.not_analysed) << c.text;
        EXPECT_EQ(row.metrics[0].current_failed, c.not_analysed) << c.text;
        EXPECT_FALSE(row.baseline_syntax_errors) << c.text;
        EXPECT_EQ(row.current_syntax_errors, c.syntax_errors) << c.text;
        EXPECT_EQ(row.metrics[0].current_syntax_errors, c.syntax_errors) << c.text;
        double expected = !c.not_analysed && c.text.find("cyclomatic.sum=3") != std::string::npos ? 3.0 : 0.0;
        EXPECT_EQ(row.metrics[0].current, expected) << c.text;
        // Not dropped as unchanged: it was not compared, or not from a
        // clean parse.
        if (c.text.empty()) continue;
        std::vector<FileDiff> rows = compared.rows;
        for (MetricDiff& d : rows[0].metrics) d.delta = 0.0;
        diff::keep_and_order_rows(rows, false);
        EXPECT_EQ(rows.size(), c.not_analysed || c.syntax_errors ? 1u : 0u) << c.text;
    }
}

// --------------------------------------------------------------- rows

FileDiff row(std::string path, std::vector<std::pair<std::string, double>> currents, double delta = 1.0) {
    FileDiff f;
    f.path = std::move(path);
    for (auto& [name, value] : currents) {
        MetricDiff d;
        d.name = name;
        d.current = value;
        d.delta = delta;
        f.metrics.push_back(d);
    }
    return f;
}

std::vector<std::string> paths_of(const std::vector<FileDiff>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.path);
    return out;
}

TEST(DiffRows, UnchangedRowsGoAndTheRestOrderByFunctionsThenPath) {
    std::vector<FileDiff> rows = {
        row("a/c", {{"cyclomatic", 1}}),
        row("unchanged", {{"nom.functions", 99}}, 0.0),
        row("nan", {{"nom.functions", 3}}, kNaN),
        row("empty", {}),
        row("a/b/c", {{"nom.functions", 2.9}}),
        row("twelve", {{"cyclomatic", 5}, {"nom.functions", 12}}),
        row("a/b", {{"nom.functions", 2}}),
        row("z", {{"nom.functions", 3}}),
    };
    std::vector<FileDiff> all = rows;
    diff::keep_and_order_rows(rows, false);
    EXPECT_EQ(paths_of(rows), (std::vector<std::string>{"twelve", "nan", "z", "a/b", "a/b/c", "a/c"}));
    diff::keep_and_order_rows(all, true);
    EXPECT_EQ(paths_of(all),
              (std::vector<std::string>{"unchanged", "twelve", "nan", "z", "a/b", "a/b/c", "a/c", "empty"}));
}

}  // namespace

TEST(DiffSelection, SymbolicLinkSidesAreNoFiles) {
    struct Case {
        ChangeStatus status;
        bool base_link, head_link;
        bool kept;
        ChangeStatus after;
    };
    using S = ChangeStatus;
    const Case cases[] = {
        {S::Added, false, true, false, S::Added},
        {S::Deleted, true, false, false, S::Deleted},
        {S::Modified, true, true, false, S::Modified},
        {S::Modified, true, false, true, S::Added},
        {S::Modified, false, true, true, S::Deleted},
        {S::Modified, false, false, true, S::Modified},
        // A side that does not exist is never asked about.
        {S::Added, true, false, true, S::Added},
        {S::Deleted, false, true, true, S::Deleted},
    };
    for (const Case& c : cases) {
        ChangedFile file{"f.c", c.status};
        const diff::SideTest is_link = [&](Side side, std::string_view path) {
            EXPECT_EQ(path, "f.c");
            return side == Side::Baseline ? c.base_link : c.head_link;
        };
        EXPECT_EQ(diff::without_symbolic_links(file, is_link), c.kept);
        if (c.kept) {
            EXPECT_EQ(file.status, c.after);
        }
    }
}

TEST(DiffSelection, PushedFilesTakeTheirStatusFromTheRevisions) {
    using S = ChangeStatus;
    // Payload status, whether the baseline and the current revision hold
    // the file.
    std::vector<ChangedFile> files = {{"kept.c", S::Added},   {"new.c", S::Modified}, {"old.c", S::Added},
                                      {"neither.c", S::Added}, {"same.c", S::Modified}, {"del.c", S::Deleted}};
    const std::set<std::string> base = {"kept.c", "old.c", "same.c", "del.c"};
    const std::set<std::string> head = {"kept.c", "new.c", "same.c"};
    diff::statuses_from_revisions(files, [&](Side side, std::string_view path) {
        return (side == Side::Baseline ? base : head).contains(std::string(path));
    });
    const std::vector<ChangedFile> want = {{"kept.c", S::Modified}, {"new.c", S::Added},   {"old.c", S::Deleted},
                                           {"same.c", S::Modified}, {"del.c", S::Deleted}};
    EXPECT_EQ(files, want);
}

// ---------------------------------------------------------- documents

TEST(DiffDocuments, SidesFollowTheStatusAndUnreadableSidesAreAbsent) {
    Blobs blobs;
    blobs.texts = {{{Side::Current, "new.md"}, "# New\n"},
                   {{Side::Baseline, "old.md"}, "# Old\n\nText.\n"},
                   {{Side::Baseline, "edit.md"}, "# A caf\xe9\n"},
                   {{Side::Current, "edit.md"}, "# A\n"},
                   {{Side::Baseline, "lost.md"}, "# Lost\n"},
                   {{Side::Current, "broken.md"}, "!"}};
    const std::vector<ChangedFile> files = {{"new.md", ChangeStatus::Added},    {"old.md", ChangeStatus::Deleted},
                                            {"edit.md", ChangeStatus::Modified}, {"lost.md", ChangeStatus::Modified},
                                            {"broken.md", ChangeStatus::Added}};
    zarnu_test::LogCapture log;
    bool failed = false;
    auto docs = diff::compare_markdown_files(files, blobs.reader(), std::nullopt, failed);
    ASSERT_EQ(docs.size(), 5u);
    struct Want {
        bool baseline, current, is_new, is_deleted, baseline_failed, current_failed;
    };
    const Want want[] = {{false, true, true, false, false, false},
                         {true, false, false, true, false, false},
                         {false, true, false, false, true, false},
                         {true, false, false, false, false, false},
                         {false, false, true, false, false, true}};
    for (std::size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(docs[i].path, files[i].path);
        EXPECT_EQ(docs[i].baseline.has_value(), want[i].baseline) << docs[i].path;
        EXPECT_EQ(docs[i].current.has_value(), want[i].current) << docs[i].path;
        EXPECT_EQ(docs[i].is_new, want[i].is_new) << docs[i].path;
        EXPECT_EQ(docs[i].is_deleted, want[i].is_deleted) << docs[i].path;
        EXPECT_EQ(docs[i].baseline_failed, want[i].baseline_failed) << docs[i].path;
        EXPECT_EQ(docs[i].current_failed, want[i].current_failed) << docs[i].path;
    }
    // Text that is not UTF-8 is not measured, as for source files.
    EXPECT_THAT(log.text(), HasSubstr("ERROR zarnu_engine::diff] Skipping baseline for edit.md: not valid UTF-8\n"));
    EXPECT_THAT(log.text(), HasSubstr("WARN  zarnu_engine::diff] Skipping current for lost.md: Could not find"));
    EXPECT_THAT(log.text(), HasSubstr("ERROR zarnu_engine::diff] Skipping current for broken.md: Git error: "));
    EXPECT_TRUE(failed);
}

// A side that holds a Git LFS pointer stands for a file the repository does
// not hold: the file gets no row or record, a warning says why, and the run
// does not fail. Text that only resembles a pointer is measured.
TEST(DiffComparison, GitLfsPointersAreLeftOutWithAWarning) {
    const std::string pointer =
        "version https://git-lfs.github.com/spec/v1\n"
        "oid sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\n"
        "size 12345\n";
    struct Case {
        std::string text;
        bool is_pointer;
    };
    const Case cases[] = {
        {pointer, true},
        {pointer.substr(0, pointer.size() - 1), false},       // no last line feed
        {pointer + "x\n", false},                              // more than three lines
        {"version https://git-lfs.github.com/spec/v1\noid sha256:4D7A\nsize 1\n", false},  // short oid
        {"version https://git-lfs.github.com/spec/v1\n"
         "oid sha256:4D7A214614AB2935C943F9E0FF69D22EADBB8F32B1258DAAA5E2CA24D17E2393\nsize 12345\n",
         false},  // capital hex digits
        {"version https://git-lfs.github.com/spec/v1\n"
         "oid sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize \n",
         false},  // no size
        {"version https://git-lfs.github.com/spec/v1\n"
         "oid sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize 12a\n",
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(diff::is_lfs_pointer(c.text), c.is_pointer) << c.text;
    EXPECT_TRUE(diff::begins_as_lfs_pointer("version https://git-lfs.github.com/spec/v1\next-0-foo sha256:00\n"));
    EXPECT_FALSE(diff::begins_as_lfs_pointer(pointer + std::string(1024, 'x')));

    for (const ChangeStatus status : {ChangeStatus::Modified, ChangeStatus::Added}) {
        Blobs blobs;
        blobs.texts[{Side::Baseline, "big.c"}] = "cyclomatic.sum=1";
        blobs.texts[{Side::Current, "big.c"}] = pointer;
        blobs.texts[{Side::Current, "doc.md"}] = pointer;
        blobs.texts[{Side::Current, "f.c"}] = "cyclomatic.sum=2";
        zarnu_test::LogCapture log;
        bool failed = false;
        auto compared = diff::compare_source_files(
            {{{"big.c", status}, Language::C}, {{"f.c", ChangeStatus::Added}, Language::C}}, std::nullopt,
            scripted_registry(), blobs.reader(), failed);
        auto docs = diff::compare_markdown_files({{"doc.md", ChangeStatus::Added}}, blobs.reader(),
                                                 std::string("/nonexistent/"), failed);
        EXPECT_FALSE(failed);
        ASSERT_EQ(compared.rows.size(), 1u);
        EXPECT_EQ(compared.rows[0].path, "f.c");
        EXPECT_EQ(compared.columns.size(), 5u);  // the pointer's file still names its columns
        EXPECT_TRUE(docs.empty());
        const std::string text = log.text();
        EXPECT_THAT(text, HasSubstr("WARN  zarnu_engine::diff] Skipping current for big.c: a Git LFS pointer, not the "
                                    "file; the file is not compared\n"));
        EXPECT_THAT(text, HasSubstr("WARN  zarnu_engine::diff] Skipping current for doc.md: a Git LFS pointer, not "
                                    "the file; the file is not compared\n"));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    }
}

TEST(DiffDocuments, RelativeLinksResolveInTheWorkTreeWhateverTheWorkingDirectory) {
    const std::filesystem::path top = std::filesystem::temp_directory_path() / ("zarnu-docs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(top / "docs");
    std::ofstream(top / "docs" / "present.md") << "# Here\n";
    Blobs blobs;
    blobs.texts[{Side::Current, "docs/a.md"}] = "# A\n\n[p](present.md) [m](missing.md) [u](../docs/present.md)\n";
    bool failed = false;
    auto docs = diff::compare_markdown_files({{"docs/a.md", ChangeStatus::Added}}, blobs.reader(),
                                             top.string() + "/", failed);
    std::filesystem::remove_all(top);
    ASSERT_TRUE(docs.at(0).current);
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& link : docs[0].current->link_records) got.emplace_back(link.destination, link.resolved.value_or(false));
    EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                       {"present.md", true}, {"missing.md", false}, {"../docs/present.md", true}}));
}

// The report lines of fenced Java and Kotlin are warning records naming
// the document and side, written in file then side order whatever the
// number of threads.
TEST(DiffDocuments, FenceReportLinesAreRecordsInFileOrder) {
    zarnu_engine::markdown_dispatch::install_hook();
    Blobs blobs;
    std::vector<ChangedFile> files;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "d" + std::to_string(i) + ".md";
        blobs.texts[{Side::Baseline, name}] = "# D\n\n```kotlin\nfun f" + std::to_string(i) + "( = 1\n```\n";
        blobs.texts[{Side::Current, name}] = "# D\n\n```java\nclass C" + std::to_string(i) + " {\n```\n";
        files.push_back({name, ChangeStatus::Modified});
    }
    const std::string top = std::filesystem::temp_directory_path().string() + "/";
    auto records = [&](std::size_t jobs) {
        zarnu_test::LogCapture log;
        bool failed = false;
        diff::compare_markdown_files(files, blobs.reader(), top, failed, jobs);
        EXPECT_FALSE(failed);
        std::string out;
        std::istringstream in(log.text());
        for (std::string line; std::getline(in, line);) out += line.substr(line.find(' ') + 1) + "\n";
        return out;
    };
    const std::string one = records(1);
    EXPECT_EQ(records(6), one);
    // Each document's baseline records, then its current one.
    std::vector<std::string> order;
    std::istringstream in(one);
    for (std::string line; std::getline(in, line);) {
        ASSERT_THAT(line, testing::StartsWith("WARN  zarnu_languages::antlr] d")) << one;
        const std::string who = line.substr(line.find("] ") + 2, line.find("): ") - line.find("] ") - 1);
        if (order.empty() || order.back() != who) order.push_back(who);
    }
    std::vector<std::string> want;
    for (int i = 0; i < 8; ++i) {
        want.push_back("d" + std::to_string(i) + ".md (baseline)");
        want.push_back("d" + std::to_string(i) + ".md (current)");
    }
    EXPECT_EQ(order, want);
    EXPECT_THAT(one, HasSubstr("] d3.md (current): line 5:0 missing '}' at '<EOF>'\n"));
}

// Everything a comparison hands on, as text: rows, columns, documents, the
// failure flag and the log records without their time stamps. `sized` starts
// the largest files first.
std::string comparison_text(std::size_t jobs, bool sized, Blobs& blobs, const std::vector<diff::SourceChange>& sources,
                            const std::vector<ChangedFile>& documents) {
    zarnu_test::LogCapture log;
    bool failed = false;
    const diff::SideSizer size = sized ? blobs.sizer() : diff::SideSizer{};
    const diff::Comparison compared = diff::compare_source_files(
        sources, std::nullopt, zarnu_engine::AnalyzerRegistry::default_set(), blobs.reader(), failed, jobs, size);
    const auto docs = diff::compare_markdown_files(documents, blobs.reader(), std::nullopt, failed, jobs, size);
    std::string out = failed ? "failed\n" : "ok\n";
    for (const auto& c : compared.columns) out += c.name + " " + c.label + "\n";
    for (const FileDiff& row : compared.rows) {
        out += row.path + (row.is_new ? " new" : "") + (row.is_deleted ? " deleted" : "") + "\n";
        for (const MetricDiff& d : row.metrics) out += fmt::format("  {} {} {} {}\n", d.name, d.baseline, d.current, d.delta);
    }
    for (const auto& d : docs) {
        out += d.path + "\n" + zarnu_core::json::to_string(zarnu_markdown::to_json(d.baseline)) + "\n" +
               zarnu_core::json::to_string(zarnu_markdown::to_json(d.current)) + "\n";
    }
    std::istringstream records(log.text());
    for (std::string line; std::getline(records, line);) out += line.substr(line.find(' ')) + "\n";
    return out;
}

TEST(DiffComparison, TheNumberOfThreadsNeverChangesTheResult) {
    // Every sample of the front-ends turned into its broken form, so that the
    // sides log warnings and errors; the first few are also added and lost.
    Blobs blobs;
    std::vector<diff::SourceChange> sources;
    std::vector<ChangedFile> documents;
    const std::filesystem::path dir(zarnu_test::env_path("ZARNU_CONFORMANCE_FIXTURES"));
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().stem() == "sample") samples.push_back(entry.path());
    }
    std::sort(samples.begin(), samples.end());
    auto text_of = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& sample : samples) {
        const std::string ext = sample.extension().string();
        const std::filesystem::path broken = dir / ("syntax_error" + ext);
        const std::string edited = sample.stem().string() + ext, added = "added" + ext, gone = "gone" + ext;
        blobs.texts[{Side::Baseline, edited}] = text_of(sample);
        blobs.texts[{Side::Current, edited}] = text_of(std::filesystem::exists(broken) ? broken : dir / "broken.md");
        blobs.texts[{Side::Current, added}] = text_of(sample);
        blobs.texts[{Side::Baseline, gone}] = text_of(sample);
        std::vector<ChangedFile> changes = {{edited, ChangeStatus::Modified}};
        if (&sample - samples.data() < 3 || ext == ".md") {
            changes.push_back({added, ChangeStatus::Added});
            changes.push_back({gone, ChangeStatus::Modified});  // absent at the head
        }
        for (const ChangedFile& change : changes) {
            if (ext == ".md") {
                documents.push_back(change);
            } else if (auto language = zarnu_engine::detection::detect_language(change.path)) {
                sources.push_back({change, *language});
            }
        }
    }
    ASSERT_GE(sources.size(), 15u);
    ASSERT_EQ(documents.size(), 3u);
    const std::string one = comparison_text(1, false, blobs, sources, documents);
    EXPECT_THAT(one, HasSubstr("ERROR zarnu_engine::diff] sample.py (current): python.syntax_error"));
    EXPECT_THAT(one, HasSubstr("WARN  zarnu_engine::diff] Skipping current for gone.md: Could not find"));
    for (const bool sized : {false, true}) {
        for (std::size_t jobs : {1u, 2u, 8u}) {
            if (jobs == 1 && !sized) continue;
            EXPECT_EQ(comparison_text(jobs, sized, blobs, sources, documents), one) << jobs << (sized ? " sized" : "");
        }
    }
}

zarnu_markdown::MarkdownMetrics doc_record(double dmi, double risk = 0.1,
                                           std::vector<std::string> unresolved_targets = {}) {
    zarnu_markdown::MarkdownMetrics m;
    m.maintainability.documentation_maintainability_index = dmi;
    m.ai_era.filler_lazy_structure_risk = risk;
    std::uint64_t line = 1;
    for (std::string& target : unresolved_targets) {
        m.link_records.push_back({line++, zarnu_markdown::LinkClass::Relative, std::move(target), false});
    }
    return m;
}

diff::DocDiffFile doc(std::string path, std::optional<zarnu_markdown::MarkdownMetrics> baseline,
                      std::optional<zarnu_markdown::MarkdownMetrics> current) {
    diff::DocDiffFile d;
    d.path = std::move(path);
    d.is_new = !baseline;
    d.is_deleted = !current;
    d.baseline = std::move(baseline);
    d.current = std::move(current);
    return d;
}

// A modified document whose baseline was not analysed.
diff::DocDiffFile not_analysed_baseline(diff::DocDiffFile d) {
    d.is_new = false;
    d.baseline_failed = true;
    return d;
}

TEST(DiffGates, ThresholdsPerDocumentInGateOrder) {
    using diff::FailOn;
    struct Case {
        const char* what;
        std::vector<FailOn> gates;
        std::vector<diff::DocDiffFile> docs;
        std::vector<std::string> hits;
    };
    auto anchored = [](FailOn f, double b, double c) {
        return Case{"", {f}, {doc("a.md", doc_record(b), doc_record(c))}, {}};
    };
    Case dmi_exact = anchored(FailOn::DmiDrop, 72.5, 69.5);
    dmi_exact.what = "DMI 72.5 → 69.5 drops exactly 3";
    dmi_exact.hits = {"dmi-drop:a.md"};
    Case dmi_short = anchored(FailOn::DmiDrop, 72.5, 69.6);
    dmi_short.what = "DMI 72.5 → 69.6";
    Case dmi_nan = anchored(FailOn::DmiDrop, 72.5, std::numeric_limits<double>::quiet_NaN());
    dmi_nan.what = "a NaN drop";
    const Case cases[] = {
        dmi_exact,
        dmi_short,
        dmi_nan,
        {"a new document has no DMI drop", {FailOn::DmiDrop}, {doc("n.md", std::nullopt, doc_record(10))}, {}},
        {"a new document's unresolved link is new",
         {FailOn::NewBrokenLink},
         {doc("n.md", std::nullopt, doc_record(60, 0.1, {"x.md"}))},
         {"new-broken-link:n.md"}},
        {"two unresolved before and after",
         {FailOn::NewBrokenLink},
         {doc("a.md", doc_record(60, 0.1, {"x.md", "x.md"}), doc_record(60, 0.1, {"x.md", "x.md"}))},
         {}},
        {"a third one",
         {FailOn::NewBrokenLink},
         {doc("a.md", doc_record(60, 0.1, {"x.md", "x.md"}), doc_record(60, 0.1, {"x.md", "x.md", "x.md"}))},
         {"new-broken-link:a.md"}},
        {"a deleted document is skipped",
         {FailOn::FillerHigh},
         {doc("d.md", doc_record(60, 0.9), std::nullopt), doc("a.md", doc_record(60), doc_record(60, 0.59))},
         {}},
        {"gate order, not command-line order",
         {FailOn::FillerHigh, FailOn::DmiDrop, FailOn::FillerHigh},
         {doc("a.md", doc_record(70), doc_record(60, 0.6))},
         {"dmi-drop:a.md", "filler-high:a.md"}},
        {"documents in order",
         {FailOn::All},
         {doc("z.md", doc_record(60), doc_record(60, 0.7)), doc("b\xff.md", doc_record(60), doc_record(60, 0.8))},
         {"filler-high:z.md", "filler-high:b\xff.md"}},  // the record escapes the byte
        {"a baseline not analysed makes no link new, and no DMI drop",
         {FailOn::All},
         {not_analysed_baseline(doc("a.md", std::nullopt, doc_record(10, 0.7, {"x.md"})))},
         {"filler-high:a.md"}},
        {"no gates", {}, {doc("a.md", doc_record(70), doc_record(60, 0.9))}, {}},
    };
    for (const Case& c : cases) {
        zarnu_test::LogCapture log;
        EXPECT_EQ(diff::evaluate_fail_on(c.gates, c.docs), c.hits) << c.what;
        EXPECT_EQ(log.text(), "") << c.what;
    }
}

TEST(DiffGates, WithoutACurrentDocumentTheyWarnAndPass) {
    using diff::FailOn;
    struct Case {
        std::vector<FailOn> gates;
        std::vector<diff::DocDiffFile> docs;
        const char* names;
    };
    const Case cases[] = {
        {{FailOn::All}, {}, "[\"dmi-drop\", \"new-broken-link\", \"filler-high\"]"},
        {{FailOn::FillerHigh, FailOn::NewBrokenLink},
         {doc("d.md", doc_record(60, 0.9), std::nullopt)},
         "[\"new-broken-link\", \"filler-high\"]"},
    };
    for (const Case& c : cases) {
        zarnu_test::LogCapture log;
        EXPECT_TRUE(diff::evaluate_fail_on(c.gates, c.docs).empty());
        EXPECT_THAT(log.text(), HasSubstr(std::string("WARN  zarnu_engine::diff] --fail-on ") + c.names +
                                          " has no Markdown files in the diff; no doc-metric thresholds were evaluated\n"));
    }
}
