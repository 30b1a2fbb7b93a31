#pragma once
// The prose report of a document: the `prose` field of its Markdown metrics
// record.
//
// The prose analysis itself (prose blocks, language detection, the English
// and Japanese measures) is not built yet: `analyze_prose` returns the report
// of a document without measured prose, and the English and Japanese reports
// are written as null.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::prose {

struct BlockLangReport {
    std::uint64_t start_line = 0;
    std::uint64_t end_line = 0;
    std::string language;  // "en", "ja" or "other"
};

struct LanguageDetectionReport {
    std::string dominant_language = "other";  // "en", "ja", "other" or "mixed"
    std::vector<BlockLangReport> blocks;
};

struct ProseMeta {
    bool short_doc_warning = true;
    std::uint64_t words_counted = 0;
    std::uint64_t sentences_counted = 0;
    std::vector<std::string> blocks_stripped;
};

struct ProseReport {
    LanguageDetectionReport language_detection;
    ProseMeta meta;
};

// The prose analysis of a parsed document.
ProseReport analyze_prose(const Tree& tree, std::string_view text);

// {"language_detection", "english", "japanese", "meta"}.
zarnu_core::json::Value to_json(const ProseReport& report);

}  // namespace zarnu_markdown::prose
