// The `diff` driver: context, repository, revisions, baseline label,
// changed files, selection and comparison, in that order.
#include "engine/diff.hpp"

#include <mutex>

#include <fmt/format.h>

#include "engine/concurrent_files.hpp"
#include "engine/log.hpp"

namespace zarnu_engine::diff {

namespace {

using zarnu_core::make_err;

std::string head_revision(const DiffOpts& opts, const std::optional<ci::CiContext>& ctx) {
    if (opts.to) return *opts.to;
    if (ctx && ctx->sha) return *ctx->sha;
    return "HEAD";
}

std::string base_revision(const DiffOpts& opts, const std::optional<ci::CiContext>& ctx, zarnu_git::Repository& repo) {
    if (opts.from) return *opts.from;
    if (!ctx) return "main";
    if (ctx->event_name == "pull_request" || ctx->event_name == "merge_group") {
        return "origin/" + ctx->base_ref.value_or("main");
    }
    if (ctx->event_name == "push") {
        // The state before the push, so that every file of a multi-commit
        // push is compared with what it was before; the previous commit when
        // that state is not in this clone (a new branch, say).
        if (ctx->before && zarnu_git::resolve_commit(repo, *ctx->before)) return *ctx->before;
        return "HEAD~1";
    }
    return "main";
}

// A branch that points at the base commit, local ones first; else the text.
std::string baseline_label(zarnu_git::Repository& repo, const std::string& base) {
    if (std::optional<zarnu_git::CommitId> commit = zarnu_git::resolve_commit(repo, base)) {
        if (auto branch = zarnu_git::find_branch_for_commit(repo, *commit, true)) return *branch;
        if (auto branch = zarnu_git::find_branch_for_commit(repo, *commit, false)) return *branch;
    }
    return base;
}

}  // namespace

bool without_symbolic_links(zarnu_git::ChangedFile& file, const SideTest& is_link) {
    using zarnu_git::ChangeStatus;
    const bool before = file.status != ChangeStatus::Added && is_link(Side::Baseline, file.path);
    const bool after = file.status != ChangeStatus::Deleted && is_link(Side::Current, file.path);
    if (!before && !after) return true;
    if (file.status != ChangeStatus::Modified || (before && after)) return false;
    // A link that became a file, or a file that became a link.
    file.status = before ? ChangeStatus::Added : ChangeStatus::Deleted;
    return true;
}

void statuses_from_revisions(std::vector<zarnu_git::ChangedFile>& files, const SideTest& exists) {
    using zarnu_git::ChangeStatus;
    std::erase_if(files, [&](zarnu_git::ChangedFile& file) {
        const bool before = exists(Side::Baseline, file.path);
        const bool after = exists(Side::Current, file.path);
        file.status = before && after ? ChangeStatus::Modified : before ? ChangeStatus::Deleted : ChangeStatus::Added;
        return !before && !after;
    });
}

zarnu_git::GitResult<DiffRun> run_diff_inner(const DiffOpts& opts) {
    DiffRun run;
    run.ci = ci::detect_github_actions();
    const std::optional<ci::CiContext>& ctx = run.ci;
    if (ctx) {
        for (const std::string& refused : ctx->refused) log::warn(kDiffTarget, "{}", refused);
    }

    auto opened = zarnu_git::open_repo();
    if (!opened.ok()) return make_err(std::move(opened).error());
    zarnu_git::Repository& repo = opened.value();

    run.head_revision = head_revision(opts, ctx);
    run.base_revision = base_revision(opts, ctx, repo);
    run.baseline_label = baseline_label(repo, run.base_revision);

    // A push names its files in the payload (what each is comes from the
    // revisions: a forced push's payload may call a file that was there
    // before "added"); explicit revisions ask for the tree diff between them.
    std::vector<zarnu_git::ChangedFile> changed;
    if (ctx && ctx->event_name == "push" && ctx->push_changed_files && !opts.from && !opts.to) {
        changed = *ctx->push_changed_files;
        statuses_from_revisions(changed, [&](Side side, std::string_view path) {
            return zarnu_git::blob_size(repo, side == Side::Baseline ? run.base_revision : run.head_revision, path).ok();
        });
    } else {
        auto listed = zarnu_git::changed_files(repo, run.base_revision, run.head_revision);
        if (!listed.ok()) return make_err(std::move(listed).error());
        changed = std::move(listed).value();
    }

    SelectionFilters filters;
    filters.include = mk_glob_set(opts.include);
    filters.exclude = mk_glob_set(opts.exclude);
    for (const std::string& path : opts.paths) filters.prefixes.push_back(normalize_prefix(path));
    std::optional<std::vector<MetricSelector>> chosen;
    if (!opts.metrics.empty()) chosen = metric_selector::parse_metric_selectors(opts.metrics);
    std::optional<zarnu_git::GeneratedLookup> generated;
    if (opts.ignore_generated) {
        auto lookup = zarnu_git::GeneratedLookup::open(repo);
        if (!lookup.ok()) return make_err(std::move(lookup).error());
        generated.emplace(std::move(lookup).value());
        filters.is_generated = [&generated](std::string_view path) {
            auto outcome = generated->is_generated(path);
            for (const std::string& warning : generated->take_warnings()) log::warn(kDiffTarget, "{}", warning);
            return outcome;
        };
        // The same attribute files. The attribute alone does not make a
        // pointer (a file committed where Git LFS was not set up is stored
        // as it is): a side must begin as a pointer does. A pointer in its
        // usual form is found when the side is read, attributes or not.
        filters.is_lfs = [&generated, &repo, &run](std::string_view path) -> zarnu_git::GitResult<bool> {
            auto outcome = generated->is_lfs(path);
            for (const std::string& warning : generated->take_warnings()) log::warn(kDiffTarget, "{}", warning);
            if (!outcome.ok() || !outcome.value()) return outcome;
            for (const std::string* rev : {&run.base_revision, &run.head_revision}) {
                auto bytes = zarnu_git::read_blob(repo, *rev, path);
                if (bytes.ok() && begins_as_lfs_pointer(bytes.value())) return true;
            }
            return false;
        };
    }
    const AnalyzerRegistry registry = AnalyzerRegistry::default_set();

    auto selected = select_files(changed, filters);
    if (!selected.ok()) return make_err(std::move(selected).error());
    Selection& selection = selected.value();
    const SideTest is_link = [&](Side side, std::string_view path) {
        return zarnu_git::is_symbolic_link(repo, side == Side::Baseline ? run.base_revision : run.head_revision, path);
    };
    std::erase_if(selection.source, [&](SourceChange& c) { return !without_symbolic_links(c.file, is_link); });
    std::erase_if(selection.markdown, [&](zarnu_git::ChangedFile& f) { return !without_symbolic_links(f, is_link); });

    // The analyses run on several threads; the repository handle is used by
    // one at a time.
    std::mutex repo_mutex;
    SideReader read = [&](Side side, std::string_view path) {
        std::lock_guard lock(repo_mutex);
        return zarnu_git::read_blob(repo, side == Side::Baseline ? run.base_revision : run.head_revision, path);
    };
    // Sizes come from the objects' headers, a fraction of a read.
    SideSizer size = [&](Side side, std::string_view path) -> std::uint64_t {
        std::lock_guard lock(repo_mutex);
        auto bytes = zarnu_git::blob_size(repo, side == Side::Baseline ? run.base_revision : run.head_revision, path);
        return bytes.ok() ? bytes.value() : 0;
    };
    Comparison compared =
        compare_source_files(selection.source, chosen, registry, read, run.analyzer_failed, opts.jobs, size);
    keep_and_order_rows(compared.rows, opts.show_unchanged);
    run.columns = std::move(compared.columns);
    run.rows = std::move(compared.rows);
    run.documents = compare_markdown_files(selection.markdown, read, zarnu_git::work_directory(repo),
                                           run.analyzer_failed, opts.jobs, size);
    return run;
}

DocSectionOptions doc_section_options(const DiffRun& run) {
    DocSectionOptions options;
    options.base_label = run.baseline_label;
    options.head_revision = run.head_revision;
    if (run.ci && run.ci->repository) options.repository_url = fmt::format("{}/{}", kCodeHostUrl, *run.ci->repository);
    return options;
}

}  // namespace zarnu_engine::diff
