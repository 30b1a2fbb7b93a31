#include "core/path_order.hpp"

#include <algorithm>

namespace zarnu_core {

std::vector<PathComponent> path_components(std::string_view path) {
    std::vector<PathComponent> out;
    std::size_t i = 0;
    if (!path.empty() && path.front() == '/') {
        out.push_back({ComponentKind::Root, {}});
        while (i < path.size() && path[i] == '/') ++i;
    }
    bool first = true;
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        if (part == ".") {
            if (first && out.empty()) out.push_back({ComponentKind::CurDir, {}});
        } else if (part == "..") {
            out.push_back({ComponentKind::ParentDir, {}});
        } else if (!part.empty()) {
            out.push_back({ComponentKind::Normal, part});
        }
        if (!part.empty()) first = false;
        i = end;
        while (i < path.size() && path[i] == '/') ++i;
    }
    return out;
}

int compare_paths(std::string_view a, std::string_view b) { return compare_components(path_components(a), path_components(b)); }

int compare_components(const std::vector<PathComponent>& ca, const std::vector<PathComponent>& cb) {
    std::size_t n = std::min(ca.size(), cb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (ca[i].kind != cb[i].kind) return ca[i].kind < cb[i].kind ? -1 : 1;
        if (ca[i].kind == ComponentKind::Normal) {
            int c = ca[i].name.compare(cb[i].name);  // byte-wise, as unsigned chars
            if (c != 0) return c < 0 ? -1 : 1;
        }
    }
    if (ca.size() == cb.size()) return 0;
    return ca.size() < cb.size() ? -1 : 1;
}

}  // namespace zarnu_core
