#include "languages/markdown/base_directory.hpp"

#include <system_error>

namespace zarnu_markdown {

namespace fs = std::filesystem;

namespace {

// Paths longer than this are never found (the usual PATH_MAX).
constexpr std::size_t kLongestPath = 4096;

// `path` made absolute and lexically normal, without a trailing separator;
// empty when the working directory is unknown.
fs::path normal_absolute(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::absolute(path.empty() ? fs::path(".") : path, ec);
    if (ec) return {};
    out = out.lexically_normal();
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return out;
}

// `path` made absolute with every symbolic link it passes through resolved
// (as far as it exists), so that containment compares real locations; the
// lexical form when that fails.
fs::path real_absolute(const fs::path& path) {
    fs::path out = normal_absolute(path);
    if (out.empty()) return out;
    std::error_code ec;
    fs::path real = fs::weakly_canonical(out, ec);
    if (ec || real.empty()) return out;
    if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();
    return real;
}

// The nearest directory from `start` upwards that holds a ".git" entry.
fs::path work_tree_top(const fs::path& start) {
    std::error_code ec;
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(fs::symlink_status(dir / ".git", ec))) return dir;
        if (dir == dir.parent_path()) break;
    }
    return {};
}

// Whether every component of `root` begins `path` (a final empty component
// of `path`, from a trailing separator, does not count).
bool inside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

}  // namespace

BaseDirectory BaseDirectory::for_document(std::string_view document_path) {
    const fs::path document(document_path);
    fs::path base = document_path.empty() || !document.has_relative_path() ? fs::path(".") : document.parent_path();
    fs::path absolute = real_absolute(base);
    fs::path top = absolute.empty() ? fs::path() : work_tree_top(absolute);
    return BaseDirectory(std::move(base), top.empty() ? absolute : top);
}

BaseDirectory::BaseDirectory(fs::path base, fs::path root)
    : base_(std::move(base)), absolute_base_(real_absolute(base_)), root_(real_absolute(root)) {}

bool BaseDirectory::exists(std::string_view relative) {
    if (relative.empty() || relative.size() > kLongestPath || relative.find('\0') != std::string_view::npos) {
        return false;
    }
    if (absolute_base_.empty() || root_.empty()) return false;
    const fs::path rel(relative);
    if (rel.has_root_directory() || rel.has_root_name()) return false;
    const fs::path joined = (absolute_base_ / rel).lexically_normal();
    if (!inside(joined, root_)) return false;
    auto [it, fresh] = answers_.try_emplace(joined.native(), false);
    if (fresh) {
        // Found only when the entry's real location, every link on the way
        // followed, is inside the root too: a committed link to "/etc" must
        // not tell what exists on the machine.
        std::error_code ec;
        const fs::path real = fs::canonical(joined, ec);
        it->second = !ec && inside(real, root_);
    }
    return it->second;
}

}  // namespace zarnu_markdown
