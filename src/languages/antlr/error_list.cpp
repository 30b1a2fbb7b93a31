#include "languages/antlr/error_list.hpp"

#include <algorithm>
#include <functional>

#include "core/debug_form.hpp"
#include "core/parser_console.hpp"

namespace zarnu_antlr {

std::size_t ErrorList::Hash::operator()(const RecognitionError& e) const noexcept {
    const std::size_t h = std::hash<std::string>{}(e.message);
    return h ^ (e.line * 0x9E3779B97F4A7C15ULL) ^ (e.column * 0xC2B2AE3D27D4EB4FULL);
}

void ErrorList::syntaxError(antlr4::Recognizer*, antlr4::Token*, std::size_t line, std::size_t column,
                            const std::string& message, std::exception_ptr) {
    // The runtime quotes the offending text as it is in the source (a
    // token's text may hold line breaks, terminal controls or a CI runner's
    // command); the report keeps it on its one line, inert.
    RecognitionError error{zarnu_core::escape_controls(message), line, column};
    if (unique_ && !seen_.insert(error).second) return;
    errors_.push_back(std::move(error));
}

void ErrorList::truncate(std::size_t count) {
    if (count >= errors_.size()) return;
    if (unique_) {
        for (std::size_t i = count; i < errors_.size(); ++i) seen_.erase(errors_[i]);
    }
    errors_.resize(count);
}

void write_sorted(std::ostream& out, const std::vector<RecognitionError>& lexer_errors,
                  const std::vector<RecognitionError>& parser_errors) {
    struct Entry {
        const RecognitionError* error;
        bool from_parser;
    };
    std::vector<Entry> entries;
    entries.reserve(lexer_errors.size() + parser_errors.size());
    for (const auto& e : lexer_errors) entries.push_back({&e, false});
    for (const auto& e : parser_errors) entries.push_back({&e, true});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.error->line, a.error->column, a.from_parser) <
               std::tie(b.error->line, b.error->column, b.from_parser);
    });
    std::string line;
    // In a fenced block, the line of its document.
    const std::size_t lines_before = zarnu_core::ParserConsole::lines_before();
    for (const auto& [error, from_parser] : entries) {
        (void)from_parser;
        line = "line " + std::to_string(error->line + lines_before) + ":" + std::to_string(error->column) + " " +
               error->message + "\n";
        out << line;
    }
    out.flush();
}

std::vector<diagnostics::ErrorPlace> report_places(const std::vector<RecognitionError>& lexer_errors,
                                                   const std::vector<RecognitionError>& parser_errors) {
    std::vector<diagnostics::ErrorPlace> places;
    places.reserve(lexer_errors.size() + parser_errors.size());
    for (const auto* list : {&lexer_errors, &parser_errors}) {
        for (const RecognitionError& e : *list) places.push_back({e.line, e.column});
    }
    std::sort(places.begin(), places.end(), [](const diagnostics::ErrorPlace& a, const diagnostics::ErrorPlace& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return places;
}

}  // namespace zarnu_antlr
