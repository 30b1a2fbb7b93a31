#pragma once
// Readable test output for the parts of the Markdown metrics record.
#include <ostream>

#include "languages/markdown/metrics_record.hpp"

namespace zarnu_markdown {

inline void PrintTo(const Section& s, std::ostream* os) {
    *os << "{level ";
    if (s.heading_level) {
        *os << int{*s.heading_level};
    } else {
        *os << "none";
    }
    *os << ", lines " << s.start_line << "-" << s.end_line << ", words " << s.word_count << "}";
}

inline void PrintTo(const LinkRecord& r, std::ostream* os) {
    *os << "{line " << r.line << ", " << to_text(r.link_class) << ", \"" << r.destination << "\", "
        << (r.resolved ? (*r.resolved ? "found" : "not found") : "not looked up") << "}";
}

inline void PrintTo(const ArtifactRecord& a, std::ostream* os) {
    *os << "{" << to_text(a.kind) << " at " << a.start_line << ", tag " << a.language_tag.value_or("none")
        << ", size " << a.size << (a.has_explanation ? ", explained" : "") << (a.has_label ? ", labelled" : "")
        << (a.oversized ? ", oversized" : "") << ", destination " << a.destination.value_or("none") << "}";
}

}  // namespace zarnu_markdown
