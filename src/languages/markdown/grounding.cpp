#include "languages/markdown/grounding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/white_space.hpp"
#include "languages/markdown/prose_walk.hpp"
#include "languages/markdown/stable_sort.hpp"
#include "languages/markdown/tree_helpers.hpp"

namespace zarnu_markdown::grounding {

namespace {

bool is_prose_container(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::HeadingContent:
        case NodeKind::Paragraph:
        case NodeKind::Blockquote:
        case NodeKind::AlertBlockquote:
        case NodeKind::ListItemBody:
        case NodeKind::LinkLabel:
        case NodeKind::TableHead:
        case NodeKind::TableRow:
        case NodeKind::TableCell:
            return true;
        default:
            return false;
    }
}

// The shared walk: `examine(node)` sees each node reached inside prose.
template <typename Examine>
void walk_prose_tokens(const Tree& tree, NodeId node, bool inside_prose, Examine examine) {
    walk_with_prose_flag(tree, node, inside_prose, is_prose_container, [&](NodeId id, bool inside) {
        const NodeKind kind = tree.kind(id);
        if (kind == NodeKind::CodeSpan) {
            if (inside) examine(id);
            return false;
        }
        if (is_outside_prose(kind)) return false;
        if (inside) examine(id);
        return true;
    });
}

}  // namespace

void visit_token_counts(const Tree& tree, NodeId node, std::string_view text, BaseDirectory& base,
                        GroundingTokenCounts& counts, bool inside_prose) {
    walk_prose_tokens(tree, node, inside_prose, [&](NodeId id) {
        switch (tree.kind(id)) {
            case NodeKind::CodeSpan:
                ++counts.inline_code_spans;
                break;
            case NodeKind::WordIdentifierLike:
                ++counts.identifier_tokens;
                break;
            case NodeKind::WordPathLike:
                ++counts.path_mentions;
                if (repo_resolves(base, tree_helpers::node_text(tree, id, text))) ++counts.resolved_paths;
                break;
            case NodeKind::WordVersionLike:
                ++counts.version_candidates;
                if (is_version_like(tree_helpers::node_text(tree, id, text))) ++counts.version_mentions;
                break;
            default:
                break;
        }
    });
}

void visit_package_api_config(const Tree& tree, NodeId node, std::string_view text, std::uint64_t& counter,
                              bool inside_prose) {
    walk_prose_tokens(tree, node, inside_prose, [&](NodeId id) {
        if (tree.kind(id) != NodeKind::WordPathLike) return;
        if (tree_helpers::node_text(tree, id, text).find('.') != std::string::npos) ++counter;
    });
}

void visit_per_section_resolved_paths(const Tree& tree, NodeId node, std::string_view text, BaseDirectory& base,
                                      std::vector<std::uint64_t>& counters, std::span<const Section> sections,
                                      bool inside_prose) {
    const SectionLocator locator(sections);
    walk_prose_tokens(tree, node, inside_prose, [&](NodeId id) {
        if (tree.kind(id) != NodeKind::WordPathLike) return;
        if (!repo_resolves(base, tree_helpers::node_text(tree, id, text))) return;
        const auto section = locator.locate(std::uint64_t{tree.start_line(id)} + 1);
        if (!section || *section >= counters.size()) return;
        std::uint64_t& c = counters[*section];
        if (c != std::numeric_limits<std::uint64_t>::max()) ++c;
    });
}

bool repo_resolves(BaseDirectory& base, std::string_view mention) {
    if (mention.empty()) return false;
    if (mention.find("://") != std::string_view::npos) return false;
    for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"}) {
        if (mention.starts_with(scheme)) return false;
    }
    mention = mention.substr(0, mention.find('#'));
    mention = mention.substr(0, mention.find('?'));
    if (mention.empty()) return false;
    if (mention.front() == '/') mention.remove_prefix(1);
    return base.exists(mention);
}

std::optional<std::size_t> locate_section_by_line(std::span<const Section> sections, std::uint64_t line) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (s.start_line > line || line > s.end_line) continue;
        if (!best || s.end_line - s.start_line < sections[*best].end_line - sections[*best].start_line) best = i;
    }
    return best;
}

SectionLocator::SectionLocator(std::span<const Section> sections) {
    // Sweep over the lines where some section starts or ends; between two
    // such lines the answer does not change.
    struct Event {
        std::uint64_t line;
        bool opens;
        std::size_t section;
    };
    std::vector<Event> events;
    events.reserve(sections.size() * 2);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (s.start_line > s.end_line) continue;
        events.push_back({s.start_line, true, i});
        if (s.end_line != std::numeric_limits<std::uint64_t>::max()) events.push_back({s.end_line + 1, false, i});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.line < b.line; });
    // Open sections, the innermost first: fewest lines, then earliest.
    std::set<std::pair<std::uint64_t, std::size_t>> open;
    for (std::size_t e = 0; e < events.size();) {
        const std::uint64_t line = events[e].line;
        for (; e < events.size() && events[e].line == line; ++e) {
            const Section& s = sections[events[e].section];
            const std::pair<std::uint64_t, std::size_t> key{s.end_line - s.start_line, events[e].section};
            if (events[e].opens) {
                open.insert(key);
            } else {
                open.erase(key);
            }
        }
        pieces_.push_back({line, open.empty() ? kNoSection : open.begin()->second});
    }
}

std::optional<std::size_t> SectionLocator::locate(std::uint64_t line) const {
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), line,
                               [](std::uint64_t l, const Piece& p) { return l < p.first_line; });
    if (it == pieces_.begin()) return std::nullopt;
    --it;
    if (it->section == kNoSection) return std::nullopt;
    return it->section;
}

bool is_version_like(std::string_view text) {
    text = zarnu_core::trim_white_space(text);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    std::size_t parts = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts == 2 || parts == 3;
}

PercentileRank percentile_rank(std::size_t n, double p) noexcept {
    const double last = static_cast<double>(n - 1);
    double rank = p * last;
    if (!(rank > 0.0)) rank = 0.0;  // also NaN
    if (rank > last) rank = last;
    PercentileRank r;
    r.lo = static_cast<std::size_t>(std::floor(rank));
    r.hi = static_cast<std::size_t>(std::ceil(rank));
    r.f = rank - static_cast<double>(r.lo);
    return r;
}

double percentile(std::span<const double> values, double p) {
    if (values.size() == 1) return values[0];
    std::vector<double> sorted(values.begin(), values.end());
    stable_merge_sort(sorted, [](double a, double b) { return a < b; });
    const PercentileRank r = percentile_rank(sorted.size(), p);
    if (r.lo == r.hi) return sorted[r.lo];
    return (1.0 - r.f) * sorted[r.lo] + r.f * sorted[r.hi];
}

}  // namespace zarnu_markdown::grounding
