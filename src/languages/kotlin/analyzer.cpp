#include "languages/kotlin/analyzer.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "core/ascii.hpp"
#include "core/line_index.hpp"
#include "core/parser_console.hpp"
#include "languages/antlr/analysis.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/kotlin/parse.hpp"
#include "languages/kotlin/walker.hpp"

namespace zarnu_kotlin {

namespace {

// The message of a failure of both parses: with the reason when a limit (or
// anything but the entry rule's own failure) stopped one of them.
std::string failure_message(const ParseFailure& first, const ParseFailure& second) {
    const std::string entry_rule_failure = zarnu_antlr::EntryRuleFailure().what();
    std::string message = "kotlin ANTLR parse failed for both entry rules";
    for (const ParseFailure* failure : {&first, &second}) {
        if (failure->reason.empty() || failure->reason == entry_rule_failure) continue;
        return message + ": " + failure->reason;
    }
    return message;
}

// Where a parse met its first syntax error, if it met one.
std::optional<zarnu_antlr::diagnostics::ErrorPlace> first_error(const ParseResult& parse) {
    if (!parse.ok()) return parse.error().first_error;
    const auto& places = parse.value().reports.places;
    if (places.empty()) return std::nullopt;
    return places.front();
}

bool before(const zarnu_antlr::diagnostics::ErrorPlace& a, const zarnu_antlr::diagnostics::ErrorPlace& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

bool is_script_path(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return zarnu_core::equals_ignoring_ascii_case(name.substr(dot + 1), "kts");
}

zarnu_core::Language KotlinAnalyzer::language() const { return zarnu_core::Language::Kotlin; }

zarnu_core::AnalysisBackend KotlinAnalyzer::backend() const { return zarnu_core::AnalysisBackend::Kind::Antlr; }

zarnu_core::AnalysisResult KotlinAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                   const zarnu_core::AnalysisOptions&) const {
    const std::string& text = source.text;
    const zarnu_core::LineIndex line_index(text);
    const bool script = is_script_path(source.path);

    // A clean parse from the rule the name chose is the only one; otherwise
    // the other rule is tried too and the parse with fewer errors is used,
    // the first on a tie. Only the used parse's reports are written: those
    // of the discarded one would show errors on standard error beside a
    // clean result (a .kt file that reads as a script). The second parse
    // gets what the first left of the bound on recovery work, so a file
    // whose error costs that much stops once, not twice.
    using Walk = zarnu_antlr::TreeWalk<walker::VisitFlags, walker::Walker>;
    auto walk = std::make_unique<Walk>(text, line_index, "kotlin.syntax_error");
    std::ostringstream reports;
    zarnu_antlr::ParseBudget spent;
    ParseResult chosen = parse_kotlin(text, script, reports, kotlin_parse_limits(), &spent, walk.get());
    // The used parse's tree is walked as soon as it is known; until then
    // the first parse's tree is walked and freed before the second parse, so
    // that the two parses' tokens are never alive together.
    bool closed = false;
    const auto close = [&walk, &closed](ParsedKotlin& kotlin) {
        walk->close(kotlin.root, [&kotlin] {
            kotlin.root = nullptr;
            kotlin.owner.reset();
        });
        closed = true;
    };
    if (!chosen.ok() || chosen.value().syntax_errors != 0) {
        if (chosen.ok()) close(chosen.value());
        auto second_walk = std::make_unique<Walk>(text, line_index, "kotlin.syntax_error");
        std::ostringstream second_reports;
        zarnu_antlr::ParseLimits limits = kotlin_parse_limits();
        limits.recovery_work_before = spent.recovery_work;
        // On a tie the first reading is used: the second ends once it has
        // as many errors.
        if (chosen.ok()) limits.max_syntax_errors = chosen.value().syntax_errors;
        ParseResult second = parse_kotlin(text, !script, second_reports, limits, nullptr, second_walk.get());
        if (!chosen.ok() && !second.ok()) {
            return zarnu_antlr::failed_parse(zarnu_core::Language::Kotlin, "kotlin.parse_error",
                                             failure_message(chosen.error(), second.error()), text.size(),
                                             line_index);
        }
        if (!chosen.ok() || (second.ok() && second.value().syntax_errors < chosen.value().syntax_errors)) {
            // A .kt file read as a script is no valid file: where reading it
            // as one met its first error stays a syntax error, if the script
            // holds no other error or a statement a file cannot hold starts
            // there or before. Otherwise that error may be the file reading's
            // own: its recovering look-aheads can read on into an error
            // further down and fail at a statement before it, where nothing
            // is wrong.
            std::optional<zarnu_antlr::diagnostics::ErrorPlace> file_error;
            if (!script) file_error = first_error(chosen);
            const ParsedKotlin& as_script = second.value();
            if (file_error && as_script.syntax_errors != 0 &&
                !(as_script.first_script_statement && !before(*file_error, *as_script.first_script_statement))) {
                file_error.reset();
            }
            chosen = std::move(second);
            walk = std::move(second_walk);
            closed = false;
            reports = std::move(second_reports);
            if (file_error) {
                auto& places = chosen.value().reports.places;
                places.insert(std::upper_bound(places.begin(), places.end(), *file_error, before), *file_error);
            }
        }
    }
    zarnu_core::ParserConsole::write(reports.view());
    ParsedKotlin& kotlin = chosen.value();
    if (!closed) close(kotlin);
    return std::move(*walk).finish_closed(zarnu_core::Language::Kotlin, kotlin.comments, kotlin.reports);
}

}  // namespace zarnu_kotlin

ZARNU_REGISTER_ANALYZER(Kotlin, zarnu_kotlin::KotlinAnalyzer)
