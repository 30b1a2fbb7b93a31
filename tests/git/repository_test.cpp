// Git access on repositories that each test builds with the git command.
#include "git/repository.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_repo.hpp"

namespace {

namespace fs = std::filesystem;
using zarnu_git::ChangedFile;
using zarnu_git::ChangeStatus;
using zarnu_git::GitError;
using zarnu_test::ScratchRepo;

// Runs the test body from `dir`, as zarnu runs from the working directory.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

zarnu_git::Repository open_or_fail() {
    auto repo = zarnu_git::open_repo();
    if (!repo.ok()) ADD_FAILURE() << repo.error().to_string();
    return std::move(repo).value();
}

TEST(GitRepository, OpensFromASubdirectoryAndRefusesNoneOrAShallowClone) {
    ScratchRepo repo;
    repo.init();
    repo.write("src/a.c", "int a;\n");
    repo.commit("one");
    repo.write("src/a.c", "int b;\n");
    repo.commit("two");
    {
        InDirectory in(repo.dir() / "src");
        EXPECT_TRUE(zarnu_git::open_repo().ok());
    }
    {
        InDirectory in(repo.home());
        auto none = zarnu_git::open_repo();
        ASSERT_FALSE(none.ok());
        EXPECT_EQ(none.error().to_string(), "Not a git repository.");
    }
    repo.git({"clone", "-q", "--depth", "1", "file://" + repo.dir().string(), (repo.root() / "shallow").string()},
             repo.root());
    InDirectory in(repo.root() / "shallow");
    auto shallow = zarnu_git::open_repo();
    ASSERT_FALSE(shallow.ok());
    EXPECT_EQ(shallow.error().to_string(),
              "Shallow clone detected. Use 'actions/checkout' with 'fetch-depth: 0' for full history.");
}

// CI containers often check a repository out as another user; reading it
// is safe because nothing configured in it runs.
TEST(GitRepository, OpensARepositoryOwnedByAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the repository to another user";
    ScratchRepo repo;
    repo.init();
    repo.write("a.c", "int a;\n");
    repo.commit("one");
    for (const auto& entry : fs::recursive_directory_iterator(repo.dir())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ASSERT_EQ(::lchown(repo.dir().c_str(), 65534, 65534), 0);
    InDirectory in(repo.dir());
    zarnu_git::Repository r = open_or_fail();
    auto bytes = zarnu_git::read_blob(r, "HEAD", "a.c");
    ASSERT_TRUE(bytes.ok()) << bytes.error().to_string();
    EXPECT_EQ(bytes.value(), "int a;\n");
}

TEST(GitRepository, ListsChangedFilesInPathOrderWithoutRenames) {
    ScratchRepo repo;
    repo.init();
    repo.write("kept.c", "int k;\n");
    repo.write("old_name.py", "x = 1\n");
    repo.write("gone.go", "package a\n");
    repo.write("link", "target\n");
    repo.write("dir/edit.c", "int e;\n");
    repo.commit("base");
    repo.write("new_name.py", "x = 1\n");
    repo.remove("old_name.py");
    repo.remove("gone.go");
    repo.remove("link");
    fs::create_symlink("kept.c", repo.dir() / "link");  // a type change
    repo.write("dir/edit.c", "int e2;\n");
    repo.write("added.c", "int n;\n");
    repo.commit("head");

    InDirectory in(repo.dir());
    zarnu_git::Repository r = open_or_fail();
    auto changed = zarnu_git::changed_files(r, "HEAD~1", "HEAD");
    ASSERT_TRUE(changed.ok()) << changed.error().to_string();
    const std::vector<ChangedFile> expected = {
        {"added.c", ChangeStatus::Added},       {"dir/edit.c", ChangeStatus::Modified},
        {"gone.go", ChangeStatus::Deleted},     {"link", ChangeStatus::Modified},
        {"new_name.py", ChangeStatus::Added},   {"old_name.py", ChangeStatus::Deleted},
    };
    EXPECT_EQ(changed.value(), expected);

    for (const auto& [base, head, bad] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"nope", "HEAD", "nope"}, {"HEAD", "HEAD~9", "HEAD~9"}, {"HEAD", "", ""}}) {
        auto failed = zarnu_git::changed_files(r, base, head);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().to_string(), "Could not resolve ref '" + bad + "'.");
    }
}

TEST(GitRepository, ReadsBlobsWithOneTrailingLineFeed) {
    struct Case {
        const char* name;
        std::string text;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"crlf_run.c", "int a;\r\n\r\n\n", "int a;\n"},
        {"no_break.c", "int a;", "int a;"},
        {"inner.c", "a\r\n\r\nb\n", "a\r\n\r\nb\n"},
        {"only_breaks.c", "\r\n\n\r", "\n"},
        {"empty.c", "", ""},
    };
    ScratchRepo repo;
    repo.init();
    for (const Case& c : cases) repo.write(c.name, c.text);
    repo.write("dir/x.c", "int x;\n");
    // A symbolic link's blob is its target's name, not a file's text.
    fs::create_symlink("dir/x.c", repo.dir() / "link.c");
    repo.commit("base");

    InDirectory in(repo.dir());
    zarnu_git::Repository r = open_or_fail();
    EXPECT_TRUE(zarnu_git::is_symbolic_link(r, "HEAD", "link.c"));
    for (const char* other : {"dir/x.c", "dir", "absent.c"}) EXPECT_FALSE(zarnu_git::is_symbolic_link(r, "HEAD", other));
    EXPECT_FALSE(zarnu_git::is_symbolic_link(r, "v9", "link.c"));
    for (const Case& c : cases) {
        auto bytes = zarnu_git::read_blob(r, "HEAD", c.name);
        ASSERT_TRUE(bytes.ok()) << bytes.error().to_string();
        EXPECT_EQ(bytes.value(), c.read) << c.name;
        // The size is the stored one, before the line feeds are trimmed.
        auto size = zarnu_git::blob_size(r, "HEAD", c.name);
        ASSERT_TRUE(size.ok()) << size.error().to_string();
        EXPECT_EQ(size.value(), c.text.size()) << c.name;
    }
    for (const char* missing : {"absent.c", "dir", "dir/x.c/y", "link.c"}) {
        auto bytes = zarnu_git::read_blob(r, "HEAD", missing);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().to_string(), std::string("Could not find '") + missing + "' at rev 'HEAD'.");
        EXPECT_FALSE(zarnu_git::blob_size(r, "HEAD", missing).ok()) << missing;
    }
    auto no_rev = zarnu_git::read_blob(r, "v9", "dir/x.c");
    ASSERT_FALSE(no_rev.ok());
    EXPECT_EQ(no_rev.error().to_string(), "Could not resolve ref 'v9'.");
}

TEST(GitRepository, ACorruptObjectIsTheLibrarysError) {
    ScratchRepo repo;
    repo.init();
    repo.write("a.c", "int a;\n");
    repo.commit("base");
    std::string blob = repo.rev_parse("HEAD:a.c");
    fs::path object = repo.dir() / ".git" / "objects" / blob.substr(0, 2) / blob.substr(2);
    fs::permissions(object, fs::perms::owner_write, fs::perm_options::add);
    repo.write(".git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2), "not a zlib stream");

    InDirectory in(repo.dir());
    zarnu_git::Repository r = open_or_fail();
    auto bytes = zarnu_git::read_blob(r, "HEAD", "a.c");
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().kind(), GitError::Kind::Internal);
    EXPECT_TRUE(bytes.error().to_string().starts_with("Git error: ")) << bytes.error().to_string();
}

TEST(GitRepository, FindsLocalBranchesFirstThenRemoteOnesButNoSymbolicReference) {
    ScratchRepo repo;
    repo.init();
    std::string first = repo.commit("one");
    std::string second = repo.commit("two");
    repo.git({"branch", "zeta", first});
    repo.git({"branch", "alpha", first});
    repo.git({"update-ref", "refs/remotes/origin/feature/x", second});
    repo.git({"update-ref", "refs/remotes/upstream/HEAD", second});  // a direct HEAD is no branch either
    repo.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/feature/x"});
    repo.git({"tag", "v1", first});

    InDirectory in(repo.dir());
    zarnu_git::Repository r = open_or_fail();
    auto first_id = zarnu_git::resolve_commit(r, "v1");
    auto second_id = zarnu_git::resolve_commit(r, "HEAD");
    ASSERT_TRUE(first_id && second_id);
    EXPECT_FALSE(zarnu_git::resolve_commit(r, "HEAD^{tree}"));
    EXPECT_FALSE(zarnu_git::resolve_commit(r, "nope"));

    EXPECT_EQ(zarnu_git::find_branch_for_commit(r, *first_id, true), "alpha");
    EXPECT_EQ(zarnu_git::find_branch_for_commit(r, *first_id, false), std::nullopt);
    EXPECT_EQ(zarnu_git::find_branch_for_commit(r, *second_id, true), "main");
    EXPECT_EQ(zarnu_git::find_branch_for_commit(r, *second_id, false), "feature/x");
}

TEST(GitRepository, GeneratedFilesComeFromTheAttributes) {
    ScratchRepo repo;
    repo.init();
    repo.write(".gitattributes",
               "*.pb.go linguist-generated\n"
               "upper/* linguist-generated=TRUE\n"
               "*.gen.c -linguist-generated\n"
               "false/* linguist-generated=false\n"
               "one/* linguist-generated=1\n");
    repo.write("sub/.gitattributes", "*.py linguist-generated=true\n");
    repo.commit("attributes");

    struct Case {
        const char* path;
        bool generated;
    };
    const Case cases[] = {
        {"api/x.pb.go", true}, {"upper/a.c", true},  {"a.gen.c", false}, {"false/a.c", false},
        {"one/a.c", false},    {"sub/m.py", true},   {"m.py", false},    {"plain.c", false},
    };
    {
        InDirectory in(repo.dir());
        zarnu_git::Repository r = open_or_fail();
        auto lookup = zarnu_git::GeneratedLookup::open(r);
        ASSERT_TRUE(lookup.ok()) << lookup.error().to_string();
        for (const Case& c : cases) {
            auto generated = lookup.value().is_generated(c.path);
            ASSERT_TRUE(generated.ok()) << generated.error().to_string();
            EXPECT_EQ(generated.value(), c.generated) << c.path;
        }
    }
    // A bare clone reads only the attribute files recorded in its index, and
    // it has none.
    repo.git({"clone", "-q", "--bare", repo.dir().string(), (repo.root() / "bare.git").string()}, repo.root());
    {
        InDirectory in(repo.root() / "bare.git");
        zarnu_git::Repository r = open_or_fail();
        auto lookup = zarnu_git::GeneratedLookup::open(r);
        ASSERT_TRUE(lookup.ok()) << lookup.error().to_string();
        EXPECT_EQ(lookup.value().is_generated("api/x.pb.go").value(), false);
    }
    // An attribute file that is no regular file cannot be read: a FIFO would
    // block, a directory has no text. Each counts as unspecified, with one
    // warning; the recorded attribute files still apply.
    {
        InDirectory in(repo.dir());
        fs::create_directories(repo.dir() / "dir" / ".gitattributes");
        ASSERT_EQ(::mkfifo((repo.dir() / "fifo" / ".gitattributes").c_str(), 0600), -1);  // no folder yet
        fs::create_directories(repo.dir() / "fifo");
        ASSERT_EQ(::mkfifo((repo.dir() / "fifo" / ".gitattributes").c_str(), 0600), 0);
        zarnu_git::Repository r = open_or_fail();
        auto lookup = zarnu_git::GeneratedLookup::open(r);
        ASSERT_TRUE(lookup.ok());
        EXPECT_TRUE(lookup.value().is_generated("sub/m.py").value());
        EXPECT_TRUE(lookup.value().take_warnings().empty());
        const Case unreadable[] = {
            {"fifo/a.c", false}, {"fifo/x.pb.go", true}, {"dir/deeper/a.c", false}, {"dir/deeper/x.pb.go", true}};
        for (const Case& c : unreadable) {
            auto generated = lookup.value().is_generated(c.path);
            ASSERT_TRUE(generated.ok()) << c.path << ": " << generated.error().to_string();
            EXPECT_EQ(generated.value(), c.generated) << c.path;
        }
        EXPECT_EQ(lookup.value().take_warnings(),
                  (std::vector<std::string>{
                      "cannot read fifo/.gitattributes: not a regular file; its attributes count as unspecified",
                      "cannot read dir/.gitattributes: not a regular file; its attributes count as unspecified"}));
        fs::remove_all(repo.dir() / "dir");
        fs::remove_all(repo.dir() / "fifo");
    }
    // An index that cannot be read fails the lookup as a whole.
    repo.write(".git/index", "DIRC garbage");
    InDirectory in(repo.dir());
    zarnu_git::Repository r = open_or_fail();
    auto broken = zarnu_git::GeneratedLookup::open(r);
    ASSERT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().to_string().starts_with("Git error: ")) << broken.error().to_string();
}

}  // namespace
