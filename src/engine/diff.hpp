#pragma once
// `zarnu diff`: compares the metrics of the files changed between two git
// revisions. The engine resolves the revisions and the changed files,
// selects and analyses them and returns the rows; the report layer renders
// them and the command line writes the output and picks the exit status.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analyzer.hpp"
#include "core/language.hpp"
#include "core/report.hpp"
#include "core/space.hpp"
#include "engine/ci_context.hpp"
#include "engine/diff_opts.hpp"
#include "engine/glob.hpp"
#include "engine/log.hpp"
#include "engine/metric_selector.hpp"
#include "engine/registry.hpp"
#include "git/repository.hpp"
#include "report/github_markdown_docs.hpp"

namespace zarnu_engine::diff {

inline constexpr std::string_view kDiffTarget = "zarnu_engine::diff";

using zarnu_core::FileDiff;
using zarnu_core::MetricDiff;
using zarnu_report::docs::DocDiffFile;
using zarnu_report::docs::DocSectionOptions;

// The code host's web address; a repository's page is this, "/" and its
// "owner/name".
inline constexpr std::string_view kCodeHostUrl = "https://github.com";

// One selected source file: the change, its path as text and its language.
struct SourceChange {
    zarnu_git::ChangedFile file;
    zarnu_core::Language language;
};

// The changed files that survive the filters, in changed-file order.
struct Selection {
    std::vector<SourceChange> source;
    std::vector<zarnu_git::ChangedFile> markdown;
};

struct SelectionFilters {
    std::vector<std::string> prefixes;  // normalised `--paths` values
    GlobSet include;
    GlobSet exclude;
    // Whether a path carries `linguist-generated`; empty when generated
    // files are kept.
    std::function<zarnu_git::GitResult<bool>(std::string_view)> is_generated;
    // Whether a path is a Git LFS pointer by its attribute (`filter=lfs` and a
    // side that begins as a pointer); empty when attributes are not read.
    std::function<zarnu_git::GitResult<bool>(std::string_view)> is_lfs;
};

// `--paths` value in the form the prefix test uses: "." components dropped,
// repeated and trailing separators gone, a leading "/" kept.
std::string normalize_prefix(std::string_view path);
// Whether a normalised prefix is empty or a leading run of whole components
// of `path` (src admits src and src/a.c, not srcgen/a.c).
bool prefix_admits(std::string_view prefix, std::string_view path);

// Path prefixes, include set, exclude set, generated files, a known
// language (a name need not be UTF-8), then no Git LFS file (left out with a
// warning); the only failure is the attribute lookup's.
zarnu_git::GitResult<Selection> select_files(const std::vector<zarnu_git::ChangedFile>& changed,
                                             const SelectionFilters& filters);

enum class Side : std::uint8_t { Baseline, Current };
// "baseline" or "current".
std::string_view side_word(Side side) noexcept;

// One side of a source file: its bytes as UTF-8 text, analysed. Errors,
// error diagnostics and bytes that are not UTF-8 are logged as errors and
// set `analyzer_failed`; a diagnostic repeated with the same severity, code
// and message is logged once. A side that is not UTF-8, whose analysis fails
// or whose parse gave no tree (a fatal diagnostic) is absent; one with error
// diagnostics yields its root and sets `*syntax_errors` (when given).
std::optional<zarnu_core::MetricSpace> analyze_blob(std::string bytes, Side side, std::string_view path,
                                                    const zarnu_core::LanguageAnalyzer& analyzer,
                                                    const zarnu_core::AnalysisOptions& options,
                                                    bool& analyzer_failed, bool* syntax_errors = nullptr);

// Whether a side's bytes are a Git LFS pointer in its usual three-line form
// ("version https://git-lfs.github.com/spec/v1", "oid sha256:" and 64 hex
// digits, "size" and a number, each line ended by a line feed): what the
// repository holds in place of the file's content.
bool is_lfs_pointer(std::string_view bytes) noexcept;
// Whether bytes begin as a Git LFS pointer (its version line, below 1024
// bytes in all): a pointer in any of its forms, for a path that the
// `filter=lfs` attribute names.
bool begins_as_lfs_pointer(std::string_view bytes) noexcept;
// The warning that leaves out a file with a side that is a Git LFS pointer.
void note_lfs_pointer(Side side, std::string_view path);

// Whether a path is a symbolic link at one side's revision.
using SideTest = std::function<bool(Side, std::string_view path)>;
// A symbolic link is no file at its revision: false when every side of the
// change that exists is one (the change is dropped); a modification
// between a link and a file becomes the file's addition or deletion.
bool without_symbolic_links(zarnu_git::ChangedFile& file, const SideTest& is_link);

// A push payload's list of files, each given the status the two revisions
// show (`exists` says whether a side's revision holds the path): a file the
// baseline holds is compared with it, whatever the payload calls it, and a
// file neither revision holds (added and removed again within the push) is
// dropped.
void statuses_from_revisions(std::vector<zarnu_git::ChangedFile>& files, const SideTest& exists);

// The bytes of a path at one side's revision.
using SideReader = std::function<zarnu_git::GitResult<std::string>(Side, std::string_view path)>;
// The stored size of one side of a file (0 when it cannot be told), to start
// the dearest analyses first.
using SideSizer = std::function<std::uint64_t(Side, std::string_view path)>;

// The bytes of one side of a file, or nothing: an unreadable repository,
// or with `too_large_fails` a file too large to analyse, is an error that
// also sets `failed`; a file absent at the revision is a warning that sets
// `*absent` (when given); a file too large otherwise a warning.
std::optional<std::string> read_side(const SideReader& read, Side side, std::string_view path, bool& failed,
                                     bool too_large_fails, bool* absent);

// A deletion needs no analysis of what is gone: while one lives for the
// baseline side of a deleted file, that side's failures are logged as
// warnings and set `failed` here, not the run's flag. For any other side
// `failed` is the run's flag.
class GoneSide {
public:
    GoneSide(const zarnu_git::ChangedFile& file, Side side, bool& run_failed);
    GoneSide(const GoneSide&) = delete;
    GoneSide& operator=(const GoneSide&) = delete;

    bool& failed;

private:
    bool own_failed_ = false;
    std::optional<log::ErrorsAsWarnings> warnings_;
};

// Calls `side_work(i, side, failed)` for both sides of files 0 to `count` - 1
// on a pool of `jobs` threads (the usable CPUs when absent), a file's
// baseline then its current side on one thread; with `cost`, the files of
// highest cost first, so that no large file starts last. The
// log records of each call are written after all calls, in file then side
// order, as one thread would have written them; a call that sets its flag
// or throws sets `failed`.
// The stored bytes of the sides of `file` that exist, for for_each_side's
// order.
std::uint64_t change_cost(const zarnu_git::ChangedFile& file, const SideSizer& size);

void for_each_side(std::size_t count, std::optional<std::size_t> jobs,
                   const std::function<void(std::size_t, Side, bool&)>& side_work, bool& failed,
                   const std::function<std::uint64_t(std::size_t)>& cost = {});

struct Comparison {
    std::vector<MetricSelector> columns;
    std::vector<FileDiff> rows;  // every analysed file, unfiltered
};

// Compares each source file at both revisions. With `chosen` selectors
// (from `--metrics`) every file uses them and they are the columns;
// otherwise each file uses its language's defaults and the columns collect
// names in order of first appearance. A file without an analyzer gets no row.
// The sides are analysed on `jobs` threads (see for_each_side); the result
// does not depend on their number.
Comparison compare_source_files(const std::vector<SourceChange>& files,
                                const std::optional<std::vector<MetricSelector>>& chosen,
                                const AnalyzerRegistry& registry, const SideReader& read, bool& analyzer_failed,
                                std::optional<std::size_t> jobs = std::nullopt, const SideSizer& size = {});

// Unless `show_unchanged`, drops the rows in which no delta is non-zero (NaN
// counts as a change) and no side failed; then orders by function count (the first
// "nom.functions" current value, truncated) descending, then path.
void keep_and_order_rows(std::vector<FileDiff>& rows, bool show_unchanged);

// Analyses each Markdown file at both revisions. A side that is not UTF-8,
// too large or unreadable in the repository is not analysed (an error
// record); a file with a side that is a Git LFS pointer gets no record (a
// warning). Link targets and path
// mentions are looked up in `work_tree` (the repository's top directory),
// whatever the working directory; without one (a bare repository) a warning
// says so and none is found. Sides are analysed on `jobs` threads, as for
// source files; parser report lines of fenced code are log records naming
// the document and side.
std::vector<DocDiffFile> compare_markdown_files(const std::vector<zarnu_git::ChangedFile>& files,
                                                const SideReader& read, const std::optional<std::string>& work_tree,
                                                bool& analyzer_failed, std::optional<std::size_t> jobs = std::nullopt,
                                                const SideSizer& size = {});

// The `--fail-on` gates over the documents: "dmi-drop:{path}",
// "new-broken-link:{path}" and "filler-high:{path}" per crossing, grouped by
// document in gate order. Logs a warning when gates are asked for but no
// document has a current record.
std::vector<std::string> evaluate_fail_on(const std::vector<FailOn>& fail_on, const std::vector<DocDiffFile>& documents);

// Everything the output needs.
struct DiffRun {
    std::optional<ci::CiContext> ci;
    std::string base_revision;
    std::string head_revision;
    // A branch at the base commit, else the base revision text.
    std::string baseline_label;
    std::vector<MetricSelector> columns;
    std::vector<FileDiff> rows;  // kept and ordered
    // The selected Markdown documents, in changed-file order.
    std::vector<DocDiffFile> documents;
    // An analysis failed or reported an error diagnostic, or a side could not
    // be read from the repository.
    bool analyzer_failed = false;
};

// Runs the command up to its output: CI context, repository, revisions,
// baseline label, changed files, selection and comparison. Fails when the
// repository cannot be opened, the tree diff fails (an unresolvable revision
// included) or the generated-file lookup fails.
zarnu_git::GitResult<DiffRun> run_diff_inner(const DiffOpts& opts);

// The options of the documentation section for a run: its baseline label and
// head revision, and inside GitHub Actions the repository's page.
DocSectionOptions doc_section_options(const DiffRun& run);

}  // namespace zarnu_engine::diff
