#include "languages/markdown/links.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "core/white_space.hpp"
#include "languages/markdown/prose_walk.hpp"
#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::links {

namespace {

// Hosts of vendor and platform documentation (a host matches itself and its
// subdomains).
constexpr std::string_view kVendorHosts[] = {
    "learn.microsoft.com", "docs.microsoft.com", "developer.apple.com", "docs.aws.amazon.com",
    "cloud.google.com", "developers.google.com", "developer.android.com", "docs.github.com",
    "docs.gitlab.com", "developer.mozilla.org", "docs.oracle.com", "docs.python.org",
    "doc.rust-lang.org", "docs.rs", "pkg.go.dev", "kubernetes.io",
    "docs.docker.com", "nodejs.org", "docs.npmjs.com", "developer.hashicorp.com",
    "access.redhat.com", "docs.redhat.com", "docs.nvidia.com", "en.cppreference.com",
};

// Hosts of papers, preprints and their indexes.
constexpr std::string_view kScholarlyHosts[] = {
    "doi.org", "arxiv.org", "scholar.google.com", "semanticscholar.org", "pubmed.ncbi.nlm.nih.gov",
    "ncbi.nlm.nih.gov", "dl.acm.org", "ieeexplore.ieee.org", "link.springer.com", "jstor.org",
    "sciencedirect.com", "biorxiv.org", "openreview.net", "aclanthology.org", "papers.ssrn.com",
};

// Issue and pull-request pages: host, then the path's shape. "*" stands for
// one path segment, "**" for one or more, "#" for a number.
struct IssuePattern {
    std::string_view host;
    std::array<std::string_view, 5> segments;
};
constexpr IssuePattern kIssuePatterns[] = {
    {"github.com", {"*", "*", "issues", "#", ""}},
    {"github.com", {"*", "*", "pull", "#", ""}},
    {"gitlab.com", {"**", "-", "issues", "#", ""}},
    {"gitlab.com", {"**", "-", "merge_requests", "#", ""}},
    {"bitbucket.org", {"*", "*", "issues", "#", ""}},
    {"bitbucket.org", {"*", "*", "pull-requests", "#", ""}},
    {"codeberg.org", {"*", "*", "issues", "#", ""}},
    {"codeberg.org", {"*", "*", "pulls", "#", ""}},
};

// Words that say nothing of a link's target.
constexpr std::string_view kGenericLinkWords[] = {
    "a", "an", "at", "click", "go", "here", "it", "link", "more", "on", "page",
    "read", "see", "site", "that", "the", "there", "this", "to", "url", "website",
};

bool host_matches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

template <std::size_t N>
bool host_in(std::string_view host, const std::string_view (&domains)[N]) {
    return std::any_of(std::begin(domains), std::end(domains), [&](std::string_view d) { return host_matches(host, d); });
}

// The scheme of a destination ("https" of "https://x"), or empty: letters,
// then letters, digits, "+", "-" or ".", then ":", at least two characters
// (so that "C:" stays a path).
std::string_view scheme_of(std::string_view destination) {
    if (destination.empty() || !text_chars::is_ascii_alpha(destination[0])) return {};
    for (std::size_t i = 1; i < destination.size(); ++i) {
        const char c = destination[i];
        if (c == ':') return i >= 2 ? destination.substr(0, i) : std::string_view{};
        if (!text_chars::is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return {};
}

bool is_number(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> path_segments(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (slash != 0) out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

bool matches_issue_shape(const std::vector<std::string_view>& segments, const IssuePattern& pattern) {
    std::size_t s = 0;
    for (std::size_t p = 0; p < pattern.segments.size() && !pattern.segments[p].empty(); ++p) {
        const std::string_view want = pattern.segments[p];
        if (want == "**") {
            // One or more segments up to the next fixed one.
            const std::string_view next = pattern.segments[p + 1];
            std::size_t k = s + 1;
            while (k < segments.size() && segments[k] != next) ++k;
            if (s >= segments.size() || k >= segments.size()) return false;
            s = k;
            continue;
        }
        if (s >= segments.size()) return false;
        if (want == "#" ? !is_number(segments[s]) : (want != "*" && segments[s] != want)) return false;
        ++s;
    }
    return s == segments.size();
}

// The class of a "//host/path..." address (after the scheme).
LinkClass classify_web_address(std::string_view after_slashes) {
    const std::size_t end = after_slashes.find_first_of("/?#");
    std::string_view authority = after_slashes.substr(0, end);
    std::string_view path = end == std::string_view::npos ? std::string_view{} : after_slashes.substr(end);
    path = path.substr(0, path.find_first_of("?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (const std::size_t colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    std::string host = zarnu_core::ascii_lowercase(authority);
    while (!host.empty() && host.back() == '.') host.pop_back();
    if (host_in(host, kScholarlyHosts)) return LinkClass::Scholarly;
    const std::vector<std::string_view> segments = path_segments(path);
    for (const IssuePattern& pattern : kIssuePatterns) {
        if (host_matches(host, pattern.host) && matches_issue_shape(segments, pattern)) return LinkClass::IssuePr;
    }
    if (host_in(host, kVendorHosts)) return LinkClass::ExternalVendor;
    return LinkClass::External;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" decoded and backslash escapes of ASCII punctuation removed, as a
// link destination's characters are read.
std::string unescape_destination(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hex_value(s[i + 1]);
            const int lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        if (s[i] == '\\' && i + 1 < s.size() && text_chars::is_ascii_punctuation(s[i + 1])) {
            out.push_back(s[++i]);
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// The path part of a relative destination: before the first "#", then
// before the first "?".
std::string_view path_part(std::string_view destination) {
    destination = destination.substr(0, destination.find('#'));
    return destination.substr(0, destination.find('?'));
}

std::string text_of(std::string_view text, Range r) {
    if (r.start > r.end || r.end > text.size()) return {};
    return zarnu_core::utf8::to_lossy(text.substr(r.start, r.end - r.start));
}

NodeId label_of(const Tree& tree, NodeId link) {
    for (NodeId child : tree.children(link)) {
        if (tree.kind(child) == NodeKind::LinkLabel) return child;
    }
    return kNoNode;
}

// Whether a link's text says where it leads: one of its words is not a
// generic one, and (unless `any_text`) the text is not the address itself.
bool is_descriptive(const Tree& tree, NodeId label, std::string_view text, std::string_view destination,
                    bool any_text) {
    if (label == kNoNode) return false;
    bool specific = false;
    walk_with_prose_flag(tree, label, false, [](NodeKind) { return false; }, [&](NodeId id, bool) {
        if (specific) return false;
        if (!is_word_token(tree.kind(id))) return true;
        const std::string word = zarnu_core::ascii_lowercase(text_of(text, {tree[id].start, tree[id].end}));
        specific = std::none_of(std::begin(kGenericLinkWords), std::end(kGenericLinkWords),
                                [&](std::string_view g) { return g == word; });
        return false;
    });
    if (!specific) return false;
    if (any_text) return true;
    const std::string shown = text_of(text, {tree[label].start, tree[label].end});
    return zarnu_core::trim_white_space(shown) != zarnu_core::trim_white_space(destination);
}

bool is_leaf_skipped_in_heading(NodeKind kind) noexcept {
    switch (kind) {
        case NodeKind::LinkDestination:
        case NodeKind::LinkTitle:
        case NodeKind::InlineHtml:
        case NodeKind::Image:
        case NodeKind::FootnoteReference:
        case NodeKind::HardBreak:
        case NodeKind::HeadingMarker:
        case NodeKind::BlockquoteMarker:
            return true;
        default:
            return false;
    }
}

bool is_blank_byte(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The value of every id= and name= attribute of one HTML start tag.
void html_anchor_values(std::string_view tag, std::vector<std::string>& out) {
    std::size_t i = 1;  // after "<"
    while (i < tag.size() && !is_blank_byte(tag[i]) && tag[i] != '>' && tag[i] != '/') ++i;
    while (i < tag.size()) {
        while (i < tag.size() && (is_blank_byte(tag[i]) || tag[i] == '/')) ++i;
        if (i >= tag.size() || tag[i] == '>') break;
        const std::size_t name_start = i;
        while (i < tag.size() && !is_blank_byte(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
        const std::string name = zarnu_core::ascii_lowercase(tag.substr(name_start, i - name_start));
        while (i < tag.size() && is_blank_byte(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && is_blank_byte(tag[i])) ++i;
        std::string_view value;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const char quote = tag[i++];
            const std::size_t close = tag.find(quote, i);
            const std::size_t end = close == std::string_view::npos ? tag.size() : close;
            value = tag.substr(i, end - i);
            i = end == tag.size() ? end : end + 1;
        } else {
            const std::size_t start = i;
            while (i < tag.size() && !is_blank_byte(tag[i]) && tag[i] != '>') ++i;
            value = tag.substr(start, i - start);
        }
        if (name == "id" || name == "name") out.emplace_back(value);
    }
}

}  // namespace

LinkClass classify_destination(std::string_view destination) {
    if (destination.starts_with('#')) return LinkClass::Internal;
    if (destination.starts_with("//")) return classify_web_address(destination.substr(2));
    if (destination.starts_with('/')) return LinkClass::AbsoluteSameRepo;
    const std::string_view scheme = scheme_of(destination);
    if (scheme.empty()) return LinkClass::Relative;
    const std::string lowered = zarnu_core::ascii_lowercase(scheme);
    if (lowered == "doi" || lowered == "arxiv") return LinkClass::Scholarly;
    const std::string_view rest = destination.substr(scheme.size() + 1);
    if ((lowered == "http" || lowered == "https") && rest.starts_with("//")) return classify_web_address(rest.substr(2));
    return LinkClass::External;
}

std::string heading_slug(std::string_view heading_text) {
    const std::string lowered = text_chars::lowercase(heading_text);
    std::string slug;
    slug.reserve(lowered.size());
    for (std::size_t i = 0; i < lowered.size();) {
        const auto c = text_chars::decode_at(lowered, i);
        if (c.code == ' ') {
            slug.push_back('-');
        } else if (c.code == '-' || text_chars::is_slug_character(c.code)) {
            slug.append(lowered, i, c.length);
        }
        i += c.length;
    }
    return slug;
}

std::string heading_text(const Tree& tree, NodeId heading, std::string_view text) {
    std::string out;
    std::uint32_t previous_end = kNone;
    std::vector<NodeId> stack;
    for (NodeId child : tree.children(heading)) {
        if (tree.kind(child) == NodeKind::HeadingContent) stack.push_back(child);
    }
    std::vector<NodeId> children;
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        if (is_leaf_skipped_in_heading(tree.kind(id))) continue;
        const NodeData& n = tree[id];
        if (n.first_child != kNoNode) {
            children.clear();
            for (NodeId child : tree.children(id)) children.push_back(child);
            stack.insert(stack.end(), children.rbegin(), children.rend());
            continue;
        }
        if (n.end > text.size() || n.start > n.end) continue;
        if (previous_end != kNone && previous_end < n.start && !out.empty()) {
            const std::string_view gap = text.substr(previous_end, n.start - previous_end);
            if (std::any_of(gap.begin(), gap.end(), is_blank_byte)) out.push_back(' ');
        }
        out += zarnu_core::utf8::to_lossy(text.substr(n.start, n.end - n.start));
        previous_end = n.end;
    }
    return out;
}

AnchorSet::AnchorSet(const Tree& tree, std::string_view text) {
    std::vector<NodeId> headings;
    std::vector<std::string> html_values;
    for (NodeId id = 0; id < tree.size(); ++id) {
        const NodeKind kind = tree.kind(id);
        if (kind == NodeKind::Heading) headings.push_back(id);
        if (kind == NodeKind::HtmlOpenTag && tree[id].end <= text.size()) {
            html_anchor_values(text.substr(tree[id].start, tree[id].end - tree[id].start), html_values);
        }
    }
    std::stable_sort(headings.begin(), headings.end(),
                     [&](NodeId a, NodeId b) { return tree[a].start < tree[b].start; });
    for (NodeId h : headings) add_heading(heading_slug(heading_text(tree, h, text)));
    for (std::string& v : html_values) anchors_.insert(zarnu_core::utf8::to_lossy(v));
}

void AnchorSet::add_heading(std::string slug) {
    if (anchors_.insert(slug).second) return;
    std::uint64_t& next = next_number_.try_emplace(slug, 1).first->second;
    std::string numbered;
    do {
        numbered = slug + "-" + std::to_string(next++);
    } while (anchors_.count(numbered) != 0);
    anchors_.insert(std::move(numbered));
}

bool AnchorSet::has(std::string_view fragment) const {
    const std::string decoded = unescape_destination(fragment);
    if (decoded.empty()) return true;
    if (anchors_.count(decoded) != 0) return true;
    return anchors_.count(text_chars::lowercase(decoded)) != 0;
}

std::string_view use_destination(const Tree& tree, const LinkUse& use, std::string_view text) {
    Range r = use.destination;
    const bool reference = use.kind == LinkUseKind::Full || use.kind == LinkUseKind::Collapsed ||
                           use.kind == LinkUseKind::Shortcut;
    if (reference && use.definition != kNone && use.definition < tree.definitions().size()) {
        r = tree.definitions()[use.definition].destination;
    }
    if (r.start > r.end || r.end > text.size()) return {};
    return text.substr(r.start, r.end - r.start);
}

LinkAnalysis analyze_links(const Tree& tree, std::string_view text, BaseDirectory& base) {
    const AnchorSet anchors(tree, text);
    LinkAnalysis out;
    std::vector<std::pair<std::uint32_t, LinkRecord>> items;
    items.reserve(tree.link_uses().size() + tree.definitions().size());

    // Looks a classified destination up where its class is looked up.
    auto look_up = [&](LinkClass c, std::string_view destination) -> std::optional<bool> {
        if (c == LinkClass::Internal) return anchors.has(destination.substr(1));
        if (c != LinkClass::Relative) return std::nullopt;
        const std::string path = unescape_destination(path_part(destination));
        return path.empty() || base.exists(path);
    };

    for (const LinkUse& use : tree.link_uses()) {
        const std::string_view written = use_destination(tree, use, text);
        LinkRecord record;
        record.line = std::uint64_t{tree.start_line(use.node)} + 1;
        record.destination = zarnu_core::utf8::to_lossy(written);
        bool scent = false;
        bool any_text = false;
        switch (use.kind) {
            case LinkUseKind::Footnote:
                record.link_class = LinkClass::Footnote;
                record.resolved = use.definition != kNone;
                ++out.footnote_references;
                break;
            case LinkUseKind::Wiki: {
                record.link_class = LinkClass::Relative;
                const std::string path = unescape_destination(path_part(written));
                record.resolved = path.empty() || base.exists(path) || base.exists(path + ".md");
                scent = true;
                any_text = true;
                break;
            }
            case LinkUseKind::Full:
            case LinkUseKind::Collapsed:
            case LinkUseKind::Shortcut:
                if (use.definition == kNone) {
                    record.link_class = LinkClass::UnresolvedReferenceUse;
                    record.resolved = false;
                    scent = !use.image;
                    break;
                }
                [[fallthrough]];
            default:
                record.link_class = use.kind == LinkUseKind::EmailAutolink ? LinkClass::External
                                                                           : classify_destination(written);
                record.resolved = look_up(record.link_class, written);
                scent = !use.image;
                break;
        }
        if (!use.image && use.kind != LinkUseKind::Footnote) ++out.jumps;
        const bool broken = record.resolved == false;
        if (scent) {
            ++out.scent_considered;
            const bool autolink = use.kind == LinkUseKind::Autolink || use.kind == LinkUseKind::EmailAutolink;
            const bool descriptive =
                !autolink && is_descriptive(tree, label_of(tree, use.node), text, written, any_text);
            if (descriptive) {
                ++out.descriptive;
            } else if (!broken) {
                ++out.weak_unbroken;
            }
        }
        items.emplace_back(tree[use.node].start, std::move(record));
    }
    for (const LinkDefinition& d : tree.definitions()) {
        LinkRecord record;
        record.line = std::uint64_t{tree.start_line(d.node)} + 1;
        record.link_class = LinkClass::ReferenceDefinition;
        record.destination = text_of(text, d.destination);
        items.emplace_back(tree[d.node].start, std::move(record));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.records.reserve(items.size());
    for (auto& [offset, record] : items) {
        if (record.link_class != LinkClass::ReferenceDefinition) {
            ++out.total;
            if (!record.resolved) ++out.unchecked;
            if (record.resolved == false) ++out.broken;
        }
        out.records.push_back(std::move(record));
    }
    return out;
}

}  // namespace zarnu_markdown::links
