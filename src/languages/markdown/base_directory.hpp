#pragma once
// Where a document's relative link targets and path mentions are looked up.
//
// Lookups join a relative path to the document's directory (the base) and
// ask the file system, following symbolic links. They stay inside a root:
// the top of the git work tree that holds the document, else the base
// itself. A target whose route leaves the root is not found, whatever the
// place it would lead to: "../" past the root, an absolute path, and a
// symbolic link on the way whose target is absolute or climbs past the root
// (even to come back in, as "../../x/../repo/src" does). A committed link so
// tells nothing about the machine. Entries named ".git" are git's own files,
// never committed content, and are not found either. Answers are remembered
// per normalised path, so a target named many times costs one lookup.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarnu_markdown {

class BaseDirectory {
public:
    // For a document path: the base is its parent directory ("" for a bare
    // file name, which looks up relative to the working directory; "." for a
    // path without a parent); the root is the top of the work tree holding the
    // base (the nearest directory with a ".git" entry), else the base.
    static BaseDirectory for_document(std::string_view document_path);

    // For documents that have no place on disk (a repository without a work
    // tree): nothing is found.
    static BaseDirectory nowhere();

    // An explicit base and root; a relative one is taken from the working
    // directory. The base should lie inside the root; one that does not, or
    // whose route to the root's inside leaves it, finds nothing.
    BaseDirectory(std::filesystem::path base, std::filesystem::path root);

    // The base as given ("" for a bare file name).
    const std::filesystem::path& base() const noexcept { return base_; }
    // Absolute, normalised, symbolic links resolved; empty when the working
    // directory is unknown.
    const std::filesystem::path& root() const noexcept { return root_; }

    // Whether `relative` (no fragment or query any more) names an existing
    // entry inside the root by a route that stays inside it (see above). An
    // absolute path, an empty one or one holding a NUL byte is not found.
    bool exists(std::string_view relative);

private:
    BaseDirectory() = default;

    std::filesystem::path base_;
    std::filesystem::path root_;
    // The base below the root, symbolic links resolved as far as it exists.
    std::vector<std::string> base_parts_;
    bool usable_ = false;
    std::unordered_map<std::string, bool> answers_;
};

}  // namespace zarnu_markdown
