#pragma once
// Where a parser's report lines ("line 3:0 missing '}' at '<EOF>'") go for
// the file the calling thread analyses: standard error, or the handler the
// thread has put in place. A command that measures many files logs them,
// with the file's name, through its handler; `metrics` writes them plainly.
#include <cstddef>
#include <functional>
#include <string_view>

namespace zarnu_core {

class ParserConsole {
public:
    using Handler = std::function<void(std::string_view line)>;

    // Sends the calling thread's report lines to `handler` (each line
    // without its line feed) until destroyed; the handler in place before
    // then takes them again.
    explicit ParserConsole(Handler handler);
    ~ParserConsole();
    ParserConsole(const ParserConsole&) = delete;
    ParserConsole& operator=(const ParserConsole&) = delete;

    // While one lives, the calling thread's report lines are numbered as
    // lines of a larger text in which the analysed text follows `lines`
    // other lines (a fenced block in its document). Scopes nest; the
    // innermost one counts.
    class LinesAfter {
    public:
        explicit LinesAfter(std::size_t lines) noexcept;
        ~LinesAfter();
        LinesAfter(const LinesAfter&) = delete;
        LinesAfter& operator=(const LinesAfter&) = delete;

    private:
        std::size_t previous_;
    };
    // The number of lines the calling thread's reports add to their line.
    static std::size_t lines_before() noexcept;

    // Writes `lines` (whole lines, each ending in a line feed) to the
    // thread's handler one by one, or else to standard error as they are.
    static void write(std::string_view lines);

private:
    Handler handler_;
    ParserConsole* outer_;
};

}  // namespace zarnu_core
