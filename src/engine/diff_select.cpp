// Which changed files `diff` compares: path prefixes, glob sets, the
// `linguist-generated` attribute, a known language, then no Git LFS file.
#include "engine/detection.hpp"
#include "engine/diff.hpp"
#include "engine/log.hpp"
#include "core/path_order.hpp"

namespace zarnu_engine::diff {

using zarnu_core::ComponentKind;
using zarnu_core::PathComponent;
using zarnu_core::path_components;

std::string normalize_prefix(std::string_view path) {
    std::string out;
    for (const PathComponent& c : path_components(path)) {
        if (c.kind == ComponentKind::CurDir) continue;
        // A root only ever comes first.
        if (c.kind == ComponentKind::Root) {
            out.push_back('/');
            continue;
        }
        if (!out.empty() && out.back() != '/') out.push_back('/');
        out.append(c.kind == ComponentKind::ParentDir ? std::string_view("..") : c.name);
    }
    return out;
}

bool prefix_admits(std::string_view prefix, std::string_view path) {
    std::vector<PathComponent> want = path_components(prefix), have = path_components(path);
    if (want.size() > have.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i].kind != have[i].kind || want[i].name != have[i].name) return false;
    }
    return true;
}

zarnu_git::GitResult<Selection> select_files(const std::vector<zarnu_git::ChangedFile>& changed,
                                             const SelectionFilters& filters) {
    Selection out;
    for (const zarnu_git::ChangedFile& file : changed) {
        const std::string& path = file.path;
        if (!filters.prefixes.empty()) {
            bool admitted = false;
            for (const std::string& prefix : filters.prefixes) admitted = admitted || prefix_admits(prefix, path);
            if (!admitted) continue;
        }
        if (!filters.include.empty() && !filters.include.is_match(path)) continue;
        if (!filters.exclude.empty() && filters.exclude.is_match(path)) continue;
        if (filters.is_generated) {
            auto generated = filters.is_generated(path);
            if (!generated.ok()) return zarnu_core::make_err(std::move(generated).error());
            if (generated.value()) continue;
        }
        // A name that is not UTF-8 is compared all the same; every output
        // shows it escaped.
        std::optional<zarnu_core::Language> language = detection::detect_language(path);
        if (!language) continue;
        if (filters.is_lfs) {
            auto lfs = filters.is_lfs(path);
            if (!lfs.ok()) return zarnu_core::make_err(std::move(lfs).error());
            if (lfs.value()) {
                log::warn(kDiffTarget, "Skipping {}: a Git LFS pointer (filter=lfs), not the file; the file is not "
                                       "compared", path);
                continue;
            }
        }
        if (*language == zarnu_core::Language::Markdown) {
            out.markdown.push_back(file);
        } else {
            out.source.push_back(SourceChange{file, *language});
        }
    }
    return out;
}

}  // namespace zarnu_engine::diff
