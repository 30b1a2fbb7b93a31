#include "core/parser_console.hpp"

#include <cstdio>
#include <utility>

namespace zarnu_core {

namespace {

thread_local ParserConsole* t_console = nullptr;

}  // namespace

ParserConsole::ParserConsole(Handler handler) : handler_(std::move(handler)), outer_(t_console) { t_console = this; }

ParserConsole::~ParserConsole() { t_console = outer_; }

void ParserConsole::write(std::string_view lines) {
    if (lines.empty()) return;
    if (t_console == nullptr) {
        std::fwrite(lines.data(), 1, lines.size(), stderr);
        std::fflush(stderr);
        return;
    }
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        t_console->handler_(line);
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
}

}  // namespace zarnu_core
