#include "languages/sql/segment.hpp"

#include <algorithm>
#include <array>

namespace zarnu_sql {

namespace {

constexpr std::array kKindNames = {
#define ZARNU_SQL_KIND_NAME(id, name) std::string_view(name),
    ZARNU_SQL_SEGMENT_KINDS(ZARNU_SQL_KIND_NAME)
#undef ZARNU_SQL_KIND_NAME
};

bool any_of(std::initializer_list<SegmentKind> kinds, SegmentKind k) {
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
}

bool matches(const Segment& s, std::initializer_list<SegmentKind> kinds) {
    return any_of(kinds, s.kind) || (s.class_kind != SegmentKind::None && any_of(kinds, s.class_kind));
}

// Visits the matches in pre-order; `visit` returns false to stop.
template <class Visit>
void walk(const SegmentTree& tree, SegmentId start, std::initializer_list<SegmentKind> kinds,
          const SearchOptions& options, Visit visit) {
    std::vector<SegmentId> stack{start};
    bool first = true;
    while (!stack.empty()) {
        const SegmentId id = stack.back();
        stack.pop_back();
        const bool self = first;
        first = false;
        bool matched = false;
        if ((!self || options.include_self) && matches(tree[id], kinds)) {
            matched = true;
            if (!visit(id)) return;
        }
        if (matched && !options.descend_into_matches) continue;
        auto children = tree.children(id);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (options.stop.size() != 0 && any_of(options.stop, tree[*it].kind)) continue;
            stack.push_back(*it);
        }
    }
}

}  // namespace

std::string_view kind_name(SegmentKind kind) noexcept {
    const auto i = static_cast<std::size_t>(kind);
    return i < kKindNames.size() ? kKindNames[i] : std::string_view("none");
}

SegmentId SegmentTree::add_token(SegmentKind kind, std::uint32_t start, std::uint32_t end) {
    Segment s;
    s.kind = kind;
    s.token = true;
    s.start = start;
    s.end = end;
    s.child_begin = static_cast<std::uint32_t>(child_ids_.size());
    segments_.push_back(s);
    return static_cast<SegmentId>(segments_.size() - 1);
}

SegmentId SegmentTree::add_node(SegmentKind kind, std::span<const SegmentId> children, std::uint32_t at) {
    Segment s;
    s.kind = kind;
    s.child_begin = static_cast<std::uint32_t>(child_ids_.size());
    s.child_count = static_cast<std::uint32_t>(children.size());
    if (children.empty()) {
        s.start = s.end = at;
    } else {
        s.start = segments_[children.front()].start;
        s.end = segments_[children.back()].end;
    }
    child_ids_.insert(child_ids_.end(), children.begin(), children.end());
    segments_.push_back(s);
    return static_cast<SegmentId>(segments_.size() - 1);
}

std::vector<SegmentId> search(const SegmentTree& tree, SegmentId start, std::initializer_list<SegmentKind> kinds,
                              const SearchOptions& options) {
    std::vector<SegmentId> out;
    walk(tree, start, kinds, options, [&](SegmentId id) {
        out.push_back(id);
        return true;
    });
    return out;
}

bool contains(const SegmentTree& tree, SegmentId start, std::initializer_list<SegmentKind> kinds,
              const SearchOptions& options) {
    bool found = false;
    walk(tree, start, kinds, options, [&](SegmentId) {
        found = true;
        return false;
    });
    return found;
}

}  // namespace zarnu_sql
