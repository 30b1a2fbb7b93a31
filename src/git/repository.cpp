#include "git/repository.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <new>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "git/library.hpp"

namespace zarnu_git {

static_assert(sizeof(git_oid) == std::tuple_size_v<CommitId>);

namespace {

using zarnu_core::make_err;
namespace utf8 = zarnu_core::utf8;

constexpr std::string_view kShallowHint = "Use 'actions/checkout' with 'fetch-depth: 0' for full history.";

// The loaded library's functions. Only called once a repository is open,
// which needs them loaded. The library makes a thread's error state at the
// thread's first call and, when that allocation fails, reports the failure
// through the state it could not make, again and again until the stack runs
// out. So each thread's state is made at its first call, once a probe shows
// that the heap can still serve it; when it cannot, that is running out of
// memory.
const GitLibrary& api() {
    const GitLibrary& library = *git_library().value();
    thread_local bool state_made = false;
    if (!state_made) {
        void* probe = std::malloc(256);
        if (probe == nullptr) throw std::bad_alloc();
        std::free(probe);
        library.error_clear();
        state_made = true;
    }
    return library;
}

GitError library_error() {
    const git_error* e = api().error_last();
    return GitError::internal(e != nullptr && e->message != nullptr ? e->message : "unknown error");
}

template <typename T, void (*GitLibrary::*Free)(T*)>
struct Freer {
    void operator()(T* p) const noexcept { (api().*Free)(p); }
};
template <typename T, void (*GitLibrary::*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Object = Owned<git_object, &GitLibrary::object_free>;
using Tree = Owned<git_tree, &GitLibrary::tree_free>;
using TreeEntry = Owned<git_tree_entry, &GitLibrary::tree_entry_free>;
using Blob = Owned<git_blob, &GitLibrary::blob_free>;
using Odb = Owned<git_odb, &GitLibrary::odb_free>;
using Diff = Owned<git_diff, &GitLibrary::diff_free>;
using Index = Owned<git_index, &GitLibrary::index_free>;
using Reference = Owned<git_reference, &GitLibrary::reference_free>;
using ReferenceIterator = Owned<git_reference_iterator, &GitLibrary::reference_iterator_free>;

// Texts handed to the library end at the first NUL byte; one inside would
// silently name something else.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The revision's object peeled to `type`. A revision that does not parse, is
// ambiguous, names nothing or cannot be peeled to `type` is not found; any
// other failure (a corrupt object, say) is the library's error.
GitResult<Object> resolve(git_repository* repo, std::string_view rev, git_object_t type) {
    if (has_nul(rev)) return make_err(GitError::ref_not_found(rev));
    std::string spec(rev);
    git_object* raw = nullptr;
    int rc = api().revparse_single(&raw, repo, spec.c_str());
    Object object(raw);
    if (rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC || rc == GIT_EAMBIGUOUS) {
        return make_err(GitError::ref_not_found(rev));
    }
    if (rc < 0) return make_err(library_error());
    git_object* peeled_raw = nullptr;
    rc = api().object_peel(&peeled_raw, object.get(), type);
    Object peeled(peeled_raw);
    if (rc == GIT_EPEEL || rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC) return make_err(GitError::ref_not_found(rev));
    if (rc < 0) return make_err(library_error());
    return peeled;
}

}  // namespace

struct Repository::Impl {
    Owned<git_repository, &GitLibrary::repository_free> repo;
    // Trees of the revision texts resolved so far.
    std::map<std::string, Tree, std::less<>> trees;

    GitResult<git_tree*> tree(std::string_view rev) {
        if (auto it = trees.find(rev); it != trees.end()) return it->second.get();
        auto object = resolve(repo.get(), rev, GIT_OBJECT_TREE);
        if (!object.ok()) return make_err(std::move(object).error());
        Tree tree(reinterpret_cast<git_tree*>(object.value().release()));
        git_tree* raw = tree.get();
        trees.emplace(std::string(rev), std::move(tree));
        return raw;
    }
};

Repository::Repository(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Repository::Repository(Repository&&) noexcept = default;
Repository& Repository::operator=(Repository&&) noexcept = default;
Repository::~Repository() = default;

std::string GitError::to_string() const {
    switch (kind_) {
        case Kind::RepoNotFound: return "Not a git repository.";
        case Kind::ShallowClone: return fmt::format("Shallow clone detected. {}", kShallowHint);
        case Kind::RefNotFound: return fmt::format("Could not resolve ref '{}'.", utf8::to_lossy(first_));
        case Kind::BlobNotFound:
            return fmt::format("Could not find '{}' at rev '{}'.", utf8::to_lossy(first_), utf8::to_lossy(second_));
        case Kind::Internal: return fmt::format("Git error: {}", first_);
    }
    return first_;
}

GitResult<Repository> open_repo() {
    // The library is needed from here on; a system without it fails the
    // command that reads git, and only that one.
    if (auto library = git_library(); !library.ok()) return make_err(std::move(library).error());
    git_repository* raw = nullptr;
    int rc = api().repository_open_ext(&raw, ".", 0, nullptr);
    auto impl = std::make_unique<Repository::Impl>();
    impl->repo.reset(raw);
    if (rc == GIT_ENOTFOUND) return make_err(GitError::repo_not_found());
    if (rc < 0) return make_err(library_error());
    rc = api().repository_is_shallow(raw);
    if (rc < 0) return make_err(library_error());
    if (rc == 1) return make_err(GitError::shallow_clone());
    return Repository(std::move(impl));
}

GitResult<std::vector<ChangedFile>> changed_files(Repository& repo, std::string_view base, std::string_view head) {
    auto& impl = repo.impl();
    auto old_tree = impl.tree(base);
    if (!old_tree.ok()) return make_err(std::move(old_tree).error());
    auto new_tree = impl.tree(head);
    if (!new_tree.ok()) return make_err(std::move(new_tree).error());

    git_diff_options options;
    api().diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    // Without this a type change comes as a deletion and an addition of the
    // same path.
    options.flags |= GIT_DIFF_INCLUDE_TYPECHANGE;
    git_diff* raw = nullptr;
    int rc = api().diff_tree_to_tree(&raw, impl.repo.get(), old_tree.value(), new_tree.value(), &options);
    Diff diff(raw);
    if (rc < 0) return make_err(library_error());

    std::vector<ChangedFile> out;
    std::size_t count = api().diff_num_deltas(diff.get());
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const git_diff_delta* delta = api().diff_get_delta(diff.get(), i);
        ChangedFile file;
        switch (delta->status) {
            case GIT_DELTA_ADDED: file.status = ChangeStatus::Added; break;
            case GIT_DELTA_DELETED: file.status = ChangeStatus::Deleted; break;
            default: file.status = ChangeStatus::Modified; break;
        }
        const char* path = file.status == ChangeStatus::Deleted ? delta->old_file.path : delta->new_file.path;
        file.path = path != nullptr ? path : "";
        out.push_back(std::move(file));
    }
    return out;
}

namespace {

// The tree entry of `path` at `rev`.
GitResult<TreeEntry> find_entry(Repository& repo, std::string_view rev, std::string_view path) {
    auto tree = repo.impl().tree(rev);
    if (!tree.ok()) return make_err(std::move(tree).error());
    if (has_nul(path) || path.empty()) return make_err(GitError::blob_not_found(path, rev));

    std::string spec(path);
    git_tree_entry* raw_entry = nullptr;
    int rc = api().tree_entry_bypath(&raw_entry, tree.value(), spec.c_str());
    TreeEntry entry(raw_entry);
    if (rc == GIT_ENOTFOUND) return make_err(GitError::blob_not_found(path, rev));
    if (rc < 0) return make_err(library_error());
    return entry;
}

// The id of the file `path` at `rev`; a directory, a submodule or a
// symbolic link (whose blob is the link's target) is no file.
GitResult<git_oid> find_blob(Repository& repo, std::string_view rev, std::string_view path) {
    auto entry = find_entry(repo, rev, path);
    if (!entry.ok()) return make_err(std::move(entry).error());
    const git_tree_entry* found = entry.value().get();
    if (api().tree_entry_type(found) != GIT_OBJECT_BLOB || api().tree_entry_filemode(found) == GIT_FILEMODE_LINK) {
        return make_err(GitError::blob_not_found(path, rev));
    }
    return *api().tree_entry_id(found);
}

}  // namespace

GitResult<std::string> read_blob(Repository& repo, std::string_view rev, std::string_view path) {
    auto id = find_blob(repo, rev, path);
    if (!id.ok()) return make_err(std::move(id).error());

    git_blob* raw_blob = nullptr;
    int rc = api().blob_lookup(&raw_blob, repo.impl().repo.get(), &id.value());
    Blob blob(raw_blob);
    if (rc < 0) return make_err(library_error());

    const char* data = static_cast<const char*>(api().blob_rawcontent(blob.get()));
    auto size = static_cast<std::size_t>(api().blob_rawsize(blob.get()));
    std::string_view bytes(data, size);
    std::size_t end = bytes.find_last_not_of("\r\n");
    end = end == std::string_view::npos ? 0 : end + 1;
    if (end == bytes.size()) return std::string(bytes);
    std::string out(bytes.substr(0, end));
    out += '\n';
    return out;
}

GitResult<std::uint64_t> blob_size(Repository& repo, std::string_view rev, std::string_view path) {
    auto id = find_blob(repo, rev, path);
    if (!id.ok()) return make_err(std::move(id).error());
    git_odb* raw_odb = nullptr;
    if (api().repository_odb(&raw_odb, repo.impl().repo.get()) < 0) return make_err(library_error());
    Odb odb(raw_odb);
    std::size_t size = 0;
    git_object_t type = GIT_OBJECT_INVALID;
    if (api().odb_read_header(&size, &type, odb.get(), &id.value()) < 0) return make_err(library_error());
    return static_cast<std::uint64_t>(size);
}

bool is_symbolic_link(Repository& repo, std::string_view rev, std::string_view path) {
    auto entry = find_entry(repo, rev, path);
    return entry.ok() && api().tree_entry_filemode(entry.value().get()) == GIT_FILEMODE_LINK;
}

std::optional<CommitId> resolve_commit(Repository& repo, std::string_view rev) {
    auto object = resolve(repo.impl().repo.get(), rev, GIT_OBJECT_COMMIT);
    if (!object.ok()) return std::nullopt;
    CommitId id{};
    std::memcpy(id.data(), api().object_id(object.value().get())->id, id.size());
    return id;
}

std::optional<std::string> find_branch_for_commit(Repository& repo, const CommitId& commit, bool local) {
    constexpr std::string_view kHeads = "refs/heads/";
    constexpr std::string_view kRemotes = "refs/remotes/";
    const std::string_view prefix = local ? kHeads : kRemotes;

    git_reference_iterator* raw_iter = nullptr;
    if (api().reference_iterator_new(&raw_iter, repo.impl().repo.get()) < 0) return std::nullopt;
    ReferenceIterator iter(raw_iter);

    std::vector<std::string> names;
    git_reference* raw_ref = nullptr;
    while (api().reference_next(&raw_ref, iter.get()) == 0) {
        Reference ref(raw_ref);
        // A symbolic reference (the remote's HEAD) is no branch of its own.
        if (api().reference_type(ref.get()) != GIT_REFERENCE_DIRECT) continue;
        std::string_view name = api().reference_name(ref.get());
        if (!name.starts_with(prefix)) continue;
        const git_oid* target = api().reference_target(ref.get());
        if (target == nullptr || std::memcmp(target->id, commit.data(), commit.size()) != 0) continue;
        name.remove_prefix(prefix.size());
        if (!local) {
            std::size_t slash = name.find('/');
            if (slash == std::string_view::npos) continue;
            name.remove_prefix(slash + 1);
        }
        if (name.empty() || name == "HEAD") continue;
        names.emplace_back(name);
    }
    if (names.empty()) return std::nullopt;
    return *std::min_element(names.begin(), names.end());
}

std::optional<std::string> work_directory(Repository& repo) {
    git_repository* raw = repo.impl().repo.get();
    const char* workdir = api().repository_is_bare(raw) == 1 ? nullptr : api().repository_workdir(raw);
    if (workdir == nullptr) return std::nullopt;
    return std::string(workdir);
}

GitResult<GeneratedLookup> GeneratedLookup::open(Repository& repo) {
    git_repository* raw = repo.impl().repo.get();
    // The attribute lookup reads the index; a missing index file is an
    // empty index, an unreadable one fails here rather than per path.
    git_index* raw_index = nullptr;
    int rc = api().repository_index(&raw_index, raw);
    Index index(raw_index);
    if (rc < 0) return make_err(library_error());
    return GeneratedLookup(repo, work_directory(repo).value_or(""));
}

namespace {

// Why git would not read the attribute file of `dir` (a work-tree folder,
// empty or ending in "/"), or nothing when it is absent or a regular file.
std::optional<std::string> attribute_file_problem(const std::string& workdir, std::string_view dir) {
    struct stat st {};
    // The folders above were looked at before; a link among them stopped
    // the walk.
    if (!dir.empty()) {
        const std::string folder = workdir + std::string(dir.substr(0, dir.size() - 1));
        if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            return fmt::format("{} is a symbolic link, not followed", utf8::to_lossy(dir.substr(0, dir.size() - 1)));
        }
    }
    const std::string full = fmt::format("{}{}.gitattributes", workdir, dir);
    // Absent: no attributes from here. A name too long: git warns and goes
    // on, and so do we.
    if (::lstat(full.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        return std::string(std::strerror(errno));
    }
    // git opens it without following a link (a link to a file outside the
    // work tree, or to a FIFO, would be read otherwise).
    if (S_ISLNK(st.st_mode)) return std::string("a symbolic link, not followed");
    if (!S_ISREG(st.st_mode)) return std::string("not a regular file");
    return std::nullopt;
}

}  // namespace

void GeneratedLookup::Closer::operator()(git_repository* repo) const noexcept { api().repository_free(repo); }

bool GeneratedLookup::attribute_files_readable(std::string_view path) {
    std::size_t end = 0;
    while (true) {
        std::string_view dir = path.substr(0, end);
        auto known = checked_.find(dir);
        if (known == checked_.end()) {
            std::optional<std::string> problem = attribute_file_problem(workdir_, dir);
            if (problem) {
                warnings_.push_back(fmt::format("cannot read {}.gitattributes: {}; its attributes count as unspecified",
                                                utf8::to_lossy(dir), *problem));
            }
            known = checked_.emplace(std::string(dir), !problem).first;
        }
        // The folders below one whose attribute file cannot be read are not
        // looked at: past a name too long, every deeper one is too.
        if (!known->second) return false;
        std::size_t slash = path.find('/', end);
        if (slash == std::string_view::npos) return true;
        end = slash + 1;
    }
}

std::vector<std::string> GeneratedLookup::take_warnings() { return std::exchange(warnings_, {}); }

GitResult<bool> GeneratedLookup::is_generated(std::string_view path) {
    if (has_nul(path)) return false;
    auto value = attribute(path, "linguist-generated");
    if (!value.ok()) return make_err(std::move(value).error());
    switch (api().attr_value(value.value())) {
        case GIT_ATTR_VALUE_TRUE: return true;
        case GIT_ATTR_VALUE_STRING: return zarnu_core::equals_ignoring_ascii_case(value.value(), "true");
        default: return false;
    }
}

GitResult<bool> GeneratedLookup::is_lfs(std::string_view path) {
    if (has_nul(path)) return false;
    auto value = attribute(path, "filter");
    if (!value.ok()) return make_err(std::move(value).error());
    return api().attr_value(value.value()) == GIT_ATTR_VALUE_STRING && std::string_view(value.value()) == "lfs";
}

GitResult<const char*> GeneratedLookup::attribute(std::string_view path, const char* name) {
    const bool bare = workdir_.empty();
    // With an attribute file on the way that must not be read (reading a
    // FIFO would block, a link may lead anywhere), the recorded ones stand
    // for the work tree's.
    const bool index_only = bare || !attribute_files_readable(path);
    git_repository* asked = repo_->impl().repo.get();
    if (index_only && !bare) {
        if (!recorded_) {
            git_repository* raw = nullptr;
            if (api().repository_open_bare(&raw, api().repository_path(asked)) < 0) return make_err(library_error());
            recorded_.reset(raw);
        }
        asked = recorded_.get();
    }
    std::string spec(path);
    git_attr_options options = GIT_ATTR_OPTIONS_INIT;
    options.flags = index_only ? GIT_ATTR_CHECK_INDEX_ONLY : GIT_ATTR_CHECK_FILE_THEN_INDEX;
    const char* value = nullptr;
    int rc = api().attr_get_ext(&value, asked, &options, spec.c_str(), name);
    if (rc < 0) return make_err(library_error());
    return value;
}

}  // namespace zarnu_git
