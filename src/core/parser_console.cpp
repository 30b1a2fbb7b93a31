#include "core/parser_console.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "core/debug_form.hpp"

namespace zarnu_core {

namespace {

thread_local ParserConsole* t_console = nullptr;
thread_local std::size_t t_lines_before = 0;

}  // namespace

ParserConsole::ParserConsole(Handler handler) : handler_(std::move(handler)), outer_(t_console) { t_console = this; }

ParserConsole::~ParserConsole() { t_console = outer_; }

ParserConsole::LinesAfter::LinesAfter(std::size_t lines) noexcept : previous_(t_lines_before) { t_lines_before = lines; }

ParserConsole::LinesAfter::~LinesAfter() { t_lines_before = previous_; }

std::size_t ParserConsole::lines_before() noexcept { return t_lines_before; }

void ParserConsole::write(std::string_view lines) {
    if (lines.empty()) return;
    // Plainly written lines are escaped here as log records are (quoted
    // source text may hold control characters); a handler logs its lines.
    std::string plain;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        if (t_console != nullptr) {
            t_console->handler_(line);
        } else {
            plain += escape_controls(line);
            plain += '\n';
        }
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    if (!plain.empty()) {
        std::fwrite(plain.data(), 1, plain.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace zarnu_core
