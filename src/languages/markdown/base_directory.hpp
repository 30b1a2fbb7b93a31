#pragma once
// Where a document's relative link targets and path mentions are looked up.
//
// Lookups join a relative path to the document's directory (the base) and
// ask the file system, following symbolic links. They stay inside a root:
// the top of the git work tree that holds the document, else the base
// itself. A target that leaves the root ("../" past it, an absolute path) is
// not found, without any file-system call, and neither is one whose real
// location (symbolic links resolved) lies outside the root, so a document
// cannot probe the machine. Answers are remembered per normalised path, so a target named many
// times costs one call.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarnu_markdown {

class BaseDirectory {
public:
    // For a document path: the base is its parent directory ("" for a bare
    // file name, which looks up relative to the working directory; "." for a
    // path without a parent); the root is the top of the work tree holding the
    // base (the nearest directory with a ".git" entry), else the base.
    static BaseDirectory for_document(std::string_view document_path);

    // An explicit base and root; a relative one is taken from the working
    // directory. The base should lie inside the root.
    BaseDirectory(std::filesystem::path base, std::filesystem::path root);

    // The base as given ("" for a bare file name).
    const std::filesystem::path& base() const noexcept { return base_; }
    // Absolute, normalised, symbolic links resolved; empty when the working
    // directory is unknown.
    const std::filesystem::path& root() const noexcept { return root_; }

    // Whether `relative` (no fragment or query any more) names an existing
    // entry inside the root, also after resolving symbolic links. An absolute
    // path, a path that leaves the root, an empty one or one holding a NUL
    // byte is not found.
    bool exists(std::string_view relative);

private:
    std::filesystem::path base_;
    std::filesystem::path absolute_base_;
    std::filesystem::path root_;
    std::unordered_map<std::string, bool> answers_;
};

}  // namespace zarnu_markdown
