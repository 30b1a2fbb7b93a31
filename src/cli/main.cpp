// The zarnu executable: logger and embedded-code hook first, then the
// command line, the version output, and the command.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/args.hpp"
#include "cli/commands.hpp"
#include "cli/io.hpp"
#include "core/invariant.hpp"
#include "core/memory_budget.hpp"
#include "engine/log.hpp"
#include "engine/markdown_dispatch.hpp"
#include "languages/warm_start/warm_start.hpp"

namespace {

// The out-of-memory record, written even when no memory is left for the
// logger (the memory a failed parse holds is not always given back).
void report_out_of_memory() noexcept { zarnu_engine::log::out_of_memory("zarnu::commands"); }

// The executable and its libraries take about 70 MB of address space before
// anything of ours runs. jemalloc has then grown its heap in 2 MiB steps as
// far as it could; where a limit stopped that (less than a step left), its
// set-up of the main thread may be incomplete, and its next allocation
// crashes instead of failing. So a run with less room than this ends before
// anything of ours allocates, with the record and status 1.
constexpr std::size_t kStartRoomBytes = std::size_t{4} << 20;

__attribute__((constructor(101))) void stop_without_room_to_start() {
    if (zarnu_core::memory::address_space_left() >= kStartRoomBytes) return;
    zarnu_engine::log::write_out_of_memory_line("zarnu::commands");
    _exit(1);
}

// An allocation failure that nothing caught (an exception that left a
// thread, or met a function that may not throw) still ends as running out
// of memory: the error record and status 1, not an abort.
[[noreturn]] void on_terminate() {
    bool out_of_memory = false;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        } catch (...) {
        }
    }
    if (!out_of_memory) std::abort();
    report_out_of_memory();
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarnu_cli;
    std::set_terminate(on_terminate);
    // A closed pipe makes writes fail with an error instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);

    zarnu_engine::log::init_from_env();
    zarnu_engine::markdown_dispatch::install_hook();
    zarnu_warm_start::install();

    try {
        std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        ParseOutcome outcome = parse_command_line(cli_definition(), args);
        if (outcome.status == ParseOutcome::Status::Help) {
            write_stdout(outcome.text);
            return 0;
        }
        if (outcome.status == ParseOutcome::Status::UsageError) {
            std::fwrite(outcome.text.data(), 1, outcome.text.size(), stderr);
            return 2;
        }
        Cli cli = read_cli(outcome.matches);

        if (cli.version) {
            std::string text = cli.json ? fmt::format(R"({{"name":"{}","version":"{}"}})", kProgramName, kVersion)
                                        : fmt::format("{} {}", kProgramName, kVersion);
            text += '\n';
            if (int err = write_stdout(text); err != 0) {
                zarnu_core::invariant_failure(
                    fmt::format("{}: {}", cli.json ? "failed to write version payload" : "failed to write version",
                                std::strerror(err)));
            }
            return 0;
        }

        if (!cli.command) {
            // A failed write of the help changes nothing: the status is 1.
            write_stdout(cli_definition().render_help(false));
            return 1;
        }
        return run(std::move(*cli.command));
    } catch (const std::bad_alloc&) {
        // Left a command's own report of it, which itself ran out of memory.
        report_out_of_memory();
        return 1;
    } catch (const std::exception& e) {
        zarnu_engine::log::error("zarnu::commands", "{}", e.what());
        return 1;
    }
}
