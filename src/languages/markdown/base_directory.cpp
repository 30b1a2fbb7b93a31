#include "languages/markdown/base_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <system_error>

namespace zarnu_markdown {

namespace fs = std::filesystem;

namespace {

// Paths longer than this are never found (the usual PATH_MAX).
constexpr std::size_t kLongestPath = 4096;
// Symbolic links followed for one lookup at most, as the system allows.
constexpr int kMostLinks = 40;

using Parts = std::vector<std::string>;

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
// (as far as it exists); the lexical form when that fails. Only for the
// places the caller names (the work tree, the document given), never for
// what a document names.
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

// Walks the relative route `route` from `parts` (the components below the
// root), by its text alone: "." and empty components stay, ".." goes up.
// False when the route goes above the root or names a ".git" entry.
bool walk_route(Parts& parts, std::string_view route) {
    while (true) {
        const std::size_t slash = route.find('/');
        const std::string_view part = route.substr(0, slash);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (part == ".git") {
            return false;
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        if (slash == std::string_view::npos) return true;
        route.remove_prefix(slash + 1);
    }
}

std::string joined(const fs::path& root, const Parts& parts, std::size_t count) {
    std::string out = root.native();
    for (std::size_t i = 0; i < count; ++i) {
        if (out.empty() || out.back() != '/') out += '/';
        out += parts[i];
    }
    return out;
}

// The real location of `parts` below `root`: each component looked at in
// turn, and a symbolic link replaced by its target's route from the link's
// directory, which must stay inside the root too. Nothing when an entry is
// missing (with `weak`, the missing rest is kept as it is written), a link's
// target is absolute or leaves the root, or there are too many links.
std::optional<Parts> resolve(const fs::path& root, Parts parts, bool weak) {
    int links = 0;
    std::size_t done = 0;  // parts[0, done) are real directories
    while (done < parts.size()) {
        const std::string here = joined(root, parts, done + 1);
        if (here.size() > kLongestPath) return std::nullopt;
        struct stat st {};
        if (::lstat(here.c_str(), &st) != 0) {
            if (weak) return parts;
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            ++done;
            continue;
        }
        if (++links > kMostLinks) return std::nullopt;
        std::string target(kLongestPath, '\0');
        const ssize_t length = ::readlink(here.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() == '/') return std::nullopt;
        Parts next(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(done));
        if (!walk_route(next, target)) return std::nullopt;
        // The target's route may climb into directories already resolved;
        // resolve the new path from the root again.
        next.insert(next.end(), parts.begin() + static_cast<std::ptrdiff_t>(done) + 1, parts.end());
        parts = std::move(next);
        done = 0;
    }
    return parts;
}

}  // namespace

BaseDirectory BaseDirectory::for_document(std::string_view document_path) {
    const fs::path document(document_path);
    fs::path base = document_path.empty() || !document.has_relative_path() ? fs::path(".") : document.parent_path();
    fs::path absolute = real_absolute(base);
    fs::path top = absolute.empty() ? fs::path() : work_tree_top(absolute);
    return BaseDirectory(std::move(base), top.empty() ? absolute : top);
}

BaseDirectory BaseDirectory::nowhere() { return BaseDirectory(); }

BaseDirectory::BaseDirectory(fs::path base, fs::path root) : base_(std::move(base)), root_(real_absolute(root)) {
    if (root_.empty()) return;
    // The base's place below the root, by its text, so that a committed
    // link on the way to it is held to the root as well; the base's real
    // place only when the root was found from that (a document named through
    // a link of the caller's).
    Parts parts;
    const fs::path below = normal_absolute(base_).lexically_relative(normal_absolute(root));
    if (below.empty() || !walk_route(parts, below.generic_string())) {
        parts.clear();
        const fs::path real_below = real_absolute(base_).lexically_relative(root_);
        if (real_below.empty() || !walk_route(parts, real_below.generic_string())) return;
    }
    std::optional<Parts> real = resolve(root_, std::move(parts), /*weak=*/true);
    if (!real) return;
    base_parts_ = std::move(*real);
    usable_ = true;
}

bool BaseDirectory::exists(std::string_view relative) {
    if (!usable_ || relative.empty() || relative.size() > kLongestPath ||
        relative.find('\0') != std::string_view::npos || relative.front() == '/') {
        return false;
    }
    Parts parts = base_parts_;
    if (!walk_route(parts, relative)) return false;
    const bool directory = relative.back() == '/';
    std::string key = joined(fs::path(), parts, parts.size());
    if (directory) key += '/';
    auto [it, fresh] = answers_.try_emplace(std::move(key), false);
    if (fresh) {
        std::optional<Parts> real = resolve(root_, std::move(parts), /*weak=*/false);
        bool found = real.has_value();
        if (found && directory) {
            struct stat st {};
            found = ::stat(joined(root_, *real, real->size()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        it->second = found;
    }
    return it->second;
}

}  // namespace zarnu_markdown
