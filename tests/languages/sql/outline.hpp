#pragma once
// Test-only printer of SQL segment trees: a node as kind(children…), with
// its byte range as kind@start-end(…) when asked; a token as kind:text.
#include <string>
#include <utility>
#include <vector>

#include "languages/sql/parser.hpp"
#include "languages/sql/segment.hpp"

namespace zarnu_sql_test {

inline std::string outline(const zarnu_sql::SegmentTree& tree, zarnu_sql::SegmentId id, bool ranges = false) {
    std::string out;
    bool first_child = true;  // nothing printed yet in the open node
    // (segment, index of the next child to print)
    std::vector<std::pair<zarnu_sql::SegmentId, std::size_t>> stack{{id, 0}};
    while (!stack.empty()) {
        auto& [seg, next] = stack.back();
        const zarnu_sql::Segment& s = tree[seg];
        if (next == 0) {
            if (!first_child) out += ' ';
            first_child = false;
            out += zarnu_sql::kind_name(s.kind);
            if (s.token) {
                out += ':';
                out += tree.raw(seg);
                stack.pop_back();
                continue;
            }
            if (ranges) out += '@' + std::to_string(s.start) + '-' + std::to_string(s.end);
            out += '(';
            first_child = true;
        }
        auto children = tree.children(seg);
        if (next < children.size()) {
            const zarnu_sql::SegmentId child = children[next++];
            stack.push_back({child, 0});
            continue;
        }
        out += ')';
        first_child = false;
        stack.pop_back();
    }
    return out;
}

// The outline of the first segment of `kind` in the tree, or "(none)".
inline std::string outline_of(const zarnu_sql::SegmentTree& tree, zarnu_sql::SegmentKind kind, bool ranges = false) {
    auto found = zarnu_sql::search(tree, tree.root(), {kind});
    return found.empty() ? "(none)" : outline(tree, found.front(), ranges);
}

}  // namespace zarnu_sql_test
