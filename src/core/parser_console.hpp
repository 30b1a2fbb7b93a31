#pragma once
// Where a parser's report lines ("line 3:0 missing '}' at '<EOF>'") go for
// the file the calling thread analyses: standard error, or the handler the
// thread has put in place. A command that measures many files logs them,
// with the file's name, through its handler; `metrics` writes them plainly.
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

    // Writes `lines` (whole lines, each ending in a line feed) to the
    // thread's handler one by one, or else to standard error as they are.
    static void write(std::string_view lines);

private:
    Handler handler_;
    ParserConsole* outer_;
};

}  // namespace zarnu_core
