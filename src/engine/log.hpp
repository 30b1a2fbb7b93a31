#pragma once
// The process-wide leveled logger: one line per record on standard error with
// a timestamp, the level, the target (the module that logs) and the message.
//
// Configuration comes from two environment variables:
//   ZARNU_LOG        filter directives, comma-separated: a default level
//                    ("warn") and per-target levels ("zarnu_engine::diff=info");
//                    a bare target name enables every level for it. Without
//                    the variable only error records pass.
//   ZARNU_LOG_STYLE  "always" or "never" for colour; anything else colours
//                    only when standard error is a terminal.
// Safe to use from any thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace zarnu_engine::log {

enum class Level : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

struct Filter {
    Level default_level = Level::Error;
    // Target prefix and level; the longest matching prefix decides.
    std::vector<std::pair<std::string, Level>> targets;

    Level level_for(std::string_view target) const noexcept;
};

// Parses filter directives. Malformed directives are skipped and their texts
// appended to `malformed`.
Filter parse_filter(std::string_view directives, std::vector<std::string>& malformed);

enum class Style : std::uint8_t { Auto, Always, Never };
Style parse_style(std::string_view text) noexcept;

// Replaces the configuration; records go to `sink`.
void configure(Filter filter, Style style, std::FILE* sink = stderr);
// Configures from ZARNU_LOG and ZARNU_LOG_STYLE; malformed directives are
// reported once on standard error and ignored.
void init_from_env();

bool enabled(Level level, std::string_view target);

// While one lives, the records its thread lets through the filter are kept
// instead of written, so that work spread over threads can write its records
// afterwards in a fixed order. Holders nest; the innermost one keeps.
class HeldRecords {
public:
    HeldRecords() noexcept;
    ~HeldRecords();
    HeldRecords(const HeldRecords&) = delete;
    HeldRecords& operator=(const HeldRecords&) = delete;
    // The records kept so far, as they would have been written.
    std::string take() noexcept { return std::move(text_); }

private:
    std::string text_;
    std::string* previous_;
};

// While one lives, the error records of its thread are written as warnings
// and do not count as errors logged: for work whose failure does not fail
// the run (the old side of a deleted file). Scopes nest.
class ErrorsAsWarnings {
public:
    ErrorsAsWarnings() noexcept;
    ~ErrorsAsWarnings();
    ErrorsAsWarnings(const ErrorsAsWarnings&) = delete;
    ErrorsAsWarnings& operator=(const ErrorsAsWarnings&) = delete;

private:
    bool previous_;
};
bool errors_as_warnings() noexcept;

// Writes records kept earlier, as they are.
void write_held(std::string_view records);
// Writes one record if the filter lets it through.
void write(Level level, std::string_view target, std::string_view message);

// The record of running out of memory, as an error record of `target`:
// "out of memory while analysing `path`", or "out of memory" for an empty
// path. When even that cannot be had, the fixed line of
// write_out_of_memory_line.
void out_of_memory(std::string_view target, std::string_view path = {}) noexcept;
// "[ERROR target] out of memory" on standard error, written without
// allocating: usable when nothing is left, and before the logger is set up.
void write_out_of_memory_line(std::string_view target) noexcept;

// Whether an error record was raised since start (or the last reset), whether
// or not the filter let it through.
bool error_logged() noexcept;
void reset_error_logged() noexcept;

namespace detail {
void note_error() noexcept;
template <typename... A>
void emit(Level level, std::string_view target, fmt::format_string<A...> format, A&&... args) {
    if (level == Level::Error && errors_as_warnings()) level = Level::Warn;
    if (level == Level::Error) note_error();
    if (enabled(level, target)) write(level, target, fmt::format(format, std::forward<A>(args)...));
}
}  // namespace detail

template <typename... A>
void error(std::string_view target, fmt::format_string<A...> format, A&&... args) {
    detail::emit(Level::Error, target, format, std::forward<A>(args)...);
}
template <typename... A>
void warn(std::string_view target, fmt::format_string<A...> format, A&&... args) {
    detail::emit(Level::Warn, target, format, std::forward<A>(args)...);
}
template <typename... A>
void info(std::string_view target, fmt::format_string<A...> format, A&&... args) {
    detail::emit(Level::Info, target, format, std::forward<A>(args)...);
}
template <typename... A>
void debug(std::string_view target, fmt::format_string<A...> format, A&&... args) {
    detail::emit(Level::Debug, target, format, std::forward<A>(args)...);
}
template <typename... A>
void trace(std::string_view target, fmt::format_string<A...> format, A&&... args) {
    detail::emit(Level::Trace, target, format, std::forward<A>(args)...);
}

}  // namespace zarnu_engine::log

namespace zarnu_engine {

// The target of the ANTLR parsers' report lines ("line 3:0 missing '}' at
// '<EOF>'") where a command that measures many files logs them.
inline constexpr std::string_view kParserReportTarget = "zarnu_languages::antlr";

}  // namespace zarnu_engine
