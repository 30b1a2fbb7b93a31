// The zarnu executable: logger and embedded-code hook first, then the
// command line, the version output, and the command.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/args.hpp"
#include "cli/commands.hpp"
#include "cli/io.hpp"
#include "core/invariant.hpp"
#include "engine/log.hpp"
#include "engine/markdown_dispatch.hpp"
#include "languages/warm_start/warm_start.hpp"

int main(int argc, char** argv) {
    using namespace zarnu_cli;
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
    } catch (const std::exception& e) {
        zarnu_engine::log::error("zarnu::commands", "{}", e.what());
        return 1;
    }
}
