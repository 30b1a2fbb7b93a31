#pragma once
// Read-only access to the git repository that contains the working
// directory: the files changed between two revisions, a file's bytes at a
// revision, the branch that points at a commit, and the `linguist-generated`
// and `filter` attributes.
//
// Nothing here writes to the repository or runs anything it configures: no
// hooks, no filters, no external commands. That is why a repository owned by
// another user (common in CI containers) is opened without an ownership check.
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

struct git_repository;

namespace zarnu_git {

enum class ChangeStatus : std::uint8_t { Added = 0, Modified = 1, Deleted = 2 };

// One changed path between two revisions: repository-relative path bytes
// ("/" between components; need not be UTF-8) and its status.
struct ChangedFile {
    std::string path;
    ChangeStatus status = ChangeStatus::Modified;

    friend bool operator==(const ChangedFile&, const ChangedFile&) = default;
};

class GitError {
public:
    enum class Kind : std::uint8_t { RepoNotFound, ShallowClone, RefNotFound, BlobNotFound, Internal };

    static GitError repo_not_found() { return GitError(Kind::RepoNotFound, {}, {}); }
    static GitError shallow_clone() { return GitError(Kind::ShallowClone, {}, {}); }
    static GitError ref_not_found(std::string_view rev) { return GitError(Kind::RefNotFound, std::string(rev), {}); }
    static GitError blob_not_found(std::string_view path, std::string_view rev) {
        return GitError(Kind::BlobNotFound, std::string(path), std::string(rev));
    }
    static GitError internal(std::string message) { return GitError(Kind::Internal, std::move(message), {}); }

    Kind kind() const noexcept { return kind_; }
    // "Not a git repository.", "Shallow clone detected. …",
    // "Could not resolve ref '…'.", "Could not find '…' at rev '…'.",
    // "Git error: …".
    std::string to_string() const;

private:
    GitError(Kind kind, std::string first, std::string second)
        : kind_(kind), first_(std::move(first)), second_(std::move(second)) {}

    Kind kind_;
    std::string first_;
    std::string second_;
};

template <typename T>
using GitResult = zarnu_core::Result<T, GitError>;

using CommitId = std::array<unsigned char, 20>;

// An open repository. Move-only; caches the trees of the revisions it has
// resolved, so a run must not expect a moving reference to be read afresh.
class Repository {
public:
    Repository(Repository&&) noexcept;
    Repository& operator=(Repository&&) noexcept;
    ~Repository();

    struct Impl;
    Impl& impl() noexcept { return *impl_; }

private:
    friend GitResult<Repository> open_repo();
    explicit Repository(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Discovers the repository that contains the current working directory
// (searching upwards, not across file systems) and opens it. Fails with
// RepoNotFound when there is none, ShallowClone for a shallow clone, and
// Internal when libgit2 cannot be loaded (the first call loads it).
GitResult<Repository> open_repo();

// The paths that differ between the trees of `base` and `head`, in path
// order; no rename detection, and a type change is Modified.
GitResult<std::vector<ChangedFile>> changed_files(Repository& repo, std::string_view base, std::string_view head);

// The bytes of `path` at `rev`, with a trailing run of CR and LF bytes
// replaced by one LF. A symbolic link is no file: BlobNotFound.
GitResult<std::string> read_blob(Repository& repo, std::string_view rev, std::string_view path);

// The size in bytes of `path` at `rev` as stored, read from the object's
// header without its content.
GitResult<std::uint64_t> blob_size(Repository& repo, std::string_view rev, std::string_view path);

// Whether `path` at `rev` is a symbolic link (mode 120000); false when it
// is anything else, absent or the revision does not resolve.
bool is_symbolic_link(Repository& repo, std::string_view rev, std::string_view path);

// The top directory of the work tree, ending in "/"; nothing in a bare
// repository.
std::optional<std::string> work_directory(Repository& repo);

// The commit a revision names (tags and other references peeled); nothing
// when it does not resolve to one.
std::optional<CommitId> resolve_commit(Repository& repo, std::string_view rev);

// The short name of a branch whose reference points at `commit`: local
// branches ("refs/heads/" removed) or remote-tracking ones ("refs/remotes/"
// and the remote's name removed). Symbolic references are skipped; among
// several candidates the first by name wins.
std::optional<std::string> find_branch_for_commit(Repository& repo, const CommitId& commit, bool local);

// Looks up `linguist-generated` for repository paths: the ".gitattributes"
// files of the working tree first, then those recorded in the index (the
// index only, in a bare repository), plus the repository-wide and global
// attribute files.
class GeneratedLookup {
public:
    // Fails when the index cannot be read.
    static GitResult<GeneratedLookup> open(Repository& repo);
    // Set, or a value equal to "true" with ASCII case ignored: generated.
    // A work-tree attribute file on the way that is not a regular file (a
    // symbolic link, even to one, a folder, a FIFO) or sits in a folder that
    // is a symbolic link, or cannot be asked for its type (a name too long),
    // is not opened, as git does not: the index alone is asked, and a
    // warning is kept for take_warnings().
    GitResult<bool> is_generated(std::string_view path);
    // Whether `filter` is "lfs": the repository holds a Git LFS pointer in
    // place of the file. Read from the same attribute files.
    GitResult<bool> is_lfs(std::string_view path);
    // The warnings of the lookups so far, once each.
    std::vector<std::string> take_warnings();

private:
    GeneratedLookup(Repository& repo, std::string workdir) : repo_(&repo), workdir_(std::move(workdir)) {}
    // Whether every ".gitattributes" file of the work tree on the way to
    // `path` is absent or a regular file reached through no symbolic link;
    // each other one is warned about once.
    bool attribute_files_readable(std::string_view path);
    // The library's value of attribute `name` for `path` (its state is read
    // with git_attr_value).
    GitResult<const char*> attribute(std::string_view path, const char* name);

    struct Closer {
        void operator()(git_repository* repo) const noexcept;
    };

    Repository* repo_;
    std::string workdir_;  // empty in a bare repository
    // The repository opened as a bare one, for the lookups that must read no
    // work-tree file: the library reads the top-level attribute file of a
    // work tree on every lookup, whatever it is told to read. Opened when
    // first needed.
    std::unique_ptr<git_repository, Closer> recorded_;
    // Directories whose attribute file was checked, and whether it was usable.
    std::map<std::string, bool, std::less<>> checked_;
    std::vector<std::string> warnings_;
};

}  // namespace zarnu_git
