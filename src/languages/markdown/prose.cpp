#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose {

namespace json = zarnu_core::json;

ProseReport analyze_prose(const Tree&, std::string_view) { return ProseReport{}; }

json::Value to_json(const ProseReport& report) {
    json::Array blocks;
    for (const BlockLangReport& b : report.language_detection.blocks) {
        json::Object block;
        block.push_back("start_line", b.start_line);
        block.push_back("end_line", b.end_line);
        block.push_back("language", b.language);
        blocks.emplace_back(std::move(block));
    }
    json::Object detection;
    detection.push_back("dominant_language", report.language_detection.dominant_language);
    detection.push_back("blocks", std::move(blocks));

    json::Array stripped;
    for (const std::string& kind : report.meta.blocks_stripped) stripped.emplace_back(kind);
    json::Object meta;
    meta.push_back("short_doc_warning", report.meta.short_doc_warning);
    meta.push_back("words_counted", report.meta.words_counted);
    meta.push_back("sentences_counted", report.meta.sentences_counted);
    meta.push_back("blocks_stripped", std::move(stripped));

    json::Object out;
    out.push_back("language_detection", std::move(detection));
    out.push_back("english", nullptr);
    out.push_back("japanese", nullptr);
    out.push_back("meta", std::move(meta));
    return out;
}

}  // namespace zarnu_markdown::prose
