#include "engine/log.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "core/ascii.hpp"
#include "core/debug_form.hpp"

namespace zarnu_engine::log {

namespace {

struct Config {
    Filter filter;
    bool colour = false;
    std::FILE* sink = stderr;
};

std::mutex g_mutex;
Config g_config;  // guarded by g_mutex
std::atomic<bool> g_error_logged{false};
// The text of the innermost HeldRecords of this thread, if any.
thread_local std::string* t_held = nullptr;
// Whether an ErrorsAsWarnings of this thread lives.
thread_local bool t_errors_as_warnings = false;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool parse_level(std::string_view text, Level& out) {
    static constexpr std::array<std::pair<std::string_view, Level>, 6> kLevels = {{
        {"off", Level::Off},
        {"error", Level::Error},
        {"warn", Level::Warn},
        {"info", Level::Info},
        {"debug", Level::Debug},
        {"trace", Level::Trace},
    }};
    for (const auto& [name, level] : kLevels) {
        if (zarnu_core::equals_ignoring_ascii_case(text, name)) {
            out = level;
            return true;
        }
    }
    return false;
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN ";
        case Level::Info: return "INFO ";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
        case Level::Off: break;
    }
    return "OFF  ";
}

std::string_view level_colour(Level level) {
    switch (level) {
        case Level::Error: return "\x1b[31m";
        case Level::Warn: return "\x1b[33m";
        case Level::Info: return "\x1b[32m";
        case Level::Debug: return "\x1b[34m";
        case Level::Trace: return "\x1b[36m";
        case Level::Off: break;
    }
    return "";
}

}  // namespace

Level Filter::level_for(std::string_view target) const noexcept {
    Level level = default_level;
    std::size_t best = 0;
    bool matched = false;
    for (const auto& [prefix, l] : targets) {
        if (target.substr(0, prefix.size()) != prefix) continue;
        // Longest prefix wins; among equal ones the later directive.
        if (!matched || prefix.size() >= best) {
            best = prefix.size();
            level = l;
            matched = true;
        }
    }
    return level;
}

Filter parse_filter(std::string_view directives, std::vector<std::string>& malformed) {
    Filter filter;
    while (!directives.empty()) {
        std::size_t comma = directives.find(',');
        std::string_view part = trim(directives.substr(0, comma));
        directives = comma == std::string_view::npos ? std::string_view{} : directives.substr(comma + 1);
        if (part.empty()) continue;
        std::size_t eq = part.find('=');
        Level level{};
        if (eq == std::string_view::npos) {
            if (parse_level(part, level)) {
                filter.default_level = level;
            } else {
                filter.targets.emplace_back(std::string(part), Level::Trace);
            }
            continue;
        }
        std::string_view target = trim(part.substr(0, eq));
        std::string_view level_text = trim(part.substr(eq + 1));
        if (target.empty() || level_text.find('=') != std::string_view::npos || !parse_level(level_text, level)) {
            malformed.emplace_back(part);
            continue;
        }
        filter.targets.emplace_back(std::string(target), level);
    }
    return filter;
}

Style parse_style(std::string_view text) noexcept {
    if (text == "always") return Style::Always;
    if (text == "never") return Style::Never;
    return Style::Auto;
}

void configure(Filter filter, Style style, std::FILE* sink) {
    bool colour = style == Style::Always || (style == Style::Auto && ::isatty(::fileno(sink)) == 1);
    std::lock_guard lock(g_mutex);
    g_config.filter = std::move(filter);
    g_config.colour = colour;
    g_config.sink = sink;
}

void init_from_env() {
    std::vector<std::string> malformed;
    Filter filter;
    if (const char* directives = std::getenv("ZARNU_LOG")) filter = parse_filter(directives, malformed);
    const char* style = std::getenv("ZARNU_LOG_STYLE");
    configure(std::move(filter), parse_style(style ? style : ""));
    for (const std::string& text : malformed) {
        std::string line = fmt::format("warning: invalid logging directive '{}', ignoring it\n",
                                       zarnu_core::escape_controls(text));
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

bool enabled(Level level, std::string_view target) {
    if (level == Level::Off) return false;
    std::lock_guard lock(g_mutex);
    return level <= g_config.filter.level_for(target);
}

void write(Level level, std::string_view target, std::string_view message) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::array<char, 32> stamp{};
    std::size_t stamp_len = std::strftime(stamp.data(), stamp.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);

    // Paths, names and quoted source text of a message stay on the record's
    // one line and cannot drive the terminal or a CI runner.
    const std::string text = zarnu_core::escape_controls(message);

    std::lock_guard lock(g_mutex);
    if (level == Level::Off || level > g_config.filter.level_for(target)) return;
    std::string line;
    if (g_config.colour) {
        line = fmt::format("\x1b[2m[\x1b[0m{} {}{}\x1b[0m {}\x1b[2m]\x1b[0m {}\n",
                           std::string_view(stamp.data(), stamp_len), level_colour(level), level_name(level), target,
                           text);
    } else {
        line = fmt::format("[{} {} {}] {}\n", std::string_view(stamp.data(), stamp_len), level_name(level), target,
                           text);
    }
    if (t_held != nullptr) {
        t_held->append(line);
        return;
    }
    // One write per record so that records of different threads never mix.
    std::fwrite(line.data(), 1, line.size(), g_config.sink);
    std::fflush(g_config.sink);
}

HeldRecords::HeldRecords() noexcept : previous_(t_held) { t_held = &text_; }
HeldRecords::~HeldRecords() { t_held = previous_; }

ErrorsAsWarnings::ErrorsAsWarnings() noexcept : previous_(t_errors_as_warnings) { t_errors_as_warnings = true; }
ErrorsAsWarnings::~ErrorsAsWarnings() { t_errors_as_warnings = previous_; }
bool errors_as_warnings() noexcept { return t_errors_as_warnings; }

void write_held(std::string_view records) {
    if (records.empty()) return;
    std::lock_guard lock(g_mutex);
    std::fwrite(records.data(), 1, records.size(), g_config.sink);
    std::fflush(g_config.sink);
}

void out_of_memory(std::string_view target, std::string_view path) noexcept {
    try {
        if (path.empty()) {
            error(target, "out of memory");
        } else {
            error(target, "out of memory while analysing `{}`", path);
        }
    } catch (...) {
        detail::note_error();
        write_out_of_memory_line(target);
    }
}

void write_out_of_memory_line(std::string_view target) noexcept {
    std::array<char, 160> line{};
    std::size_t n = 0;
    for (std::string_view part : {std::string_view("[ERROR "), target.substr(0, 100), std::string_view("] out of memory\n")}) {
        for (char c : part) line[n++] = c;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), n);
}

bool error_logged() noexcept { return g_error_logged.load(std::memory_order_acquire); }
void reset_error_logged() noexcept { g_error_logged.store(false, std::memory_order_release); }

namespace detail {
void note_error() noexcept { g_error_logged.store(true, std::memory_order_release); }
}  // namespace detail

}  // namespace zarnu_engine::log
