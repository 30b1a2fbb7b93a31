#pragma once
// The link analysis of a document: one LinkRecord per link, image, autolink,
// wiki link, footnote reference and reference definition, with its class and,
// for the classes that are looked up, whether the target was found; and the
// counts that the link scores read. The classes and lists are described in
// README.md of this folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "languages/markdown/base_directory.hpp"
#include "languages/markdown/metrics_record.hpp"
#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::links {

// The class of a destination that is neither a footnote nor a reference
// definition: "#..." internal; "//host" and every "scheme:" external (split
// into vendor documentation, scholarly and issue or pull-request addresses by
// host); "/..." absolute in the same repository; anything else relative.
LinkClass classify_destination(std::string_view destination);

// The anchor of a heading text: lower-cased; letters, marks, numbers, "_"
// and "-" kept; each space becomes "-"; everything else dropped.
std::string heading_slug(std::string_view heading_text);

// The anchors a document defines: its heading slugs, the repeats numbered
// "-1", "-2", ... in document order, and the "id" and "name" attributes of its
// HTML tags.
class AnchorSet {
public:
    AnchorSet(const Tree& tree, std::string_view text);
    // Whether "#fragment" (percent-decoded, then also lower-cased) lands on an
    // anchor; the empty fragment is the top of the document.
    bool has(std::string_view fragment) const;
    const std::unordered_set<std::string>& anchors() const noexcept { return anchors_; }

private:
    void add_heading(std::string slug);
    std::unordered_set<std::string> anchors_;
    std::unordered_map<std::string, std::uint64_t> next_number_;
};

// The rendered text of a heading's content: its words, punctuation, code and
// math text, one space where the source has white space between them.
std::string heading_text(const Tree& tree, NodeId heading, std::string_view text);

struct LinkAnalysis {
    std::vector<LinkRecord> records;  // in document order
    std::uint64_t jumps = 0;          // links a reader may follow: not images, footnotes or definitions
    std::uint64_t footnote_references = 0;
    std::uint64_t scent_considered = 0;  // links with a text of their own, and autolinks
    std::uint64_t descriptive = 0;       // of those, the ones whose text says where they lead
    std::uint64_t weak_unbroken = 0;     // considered, not descriptive, not broken
    std::uint64_t unchecked = 0;         // records whose class is not looked up (definitions aside)
    std::uint64_t broken = 0;            // records looked up and not found
    std::uint64_t total = 0;             // records that are not reference definitions
};

// Classifies and looks up every link of the document.
LinkAnalysis analyze_links(const Tree& tree, std::string_view text, BaseDirectory& base);

// A link use's destination as written: the definition's destination for a
// defined reference, else the range the use records (an undefined
// reference's or a footnote's label, an autolink's address, a wiki target).
std::string_view use_destination(const Tree& tree, const LinkUse& use, std::string_view text);

}  // namespace zarnu_markdown::links
