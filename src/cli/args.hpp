#pragma once
// The command line of the zarnu executable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/command_line.hpp"
#include "cli/diff_args.hpp"
#include "cli/top_offenders_args.hpp"

namespace zarnu_cli {

enum class OutputFormat : std::uint8_t { Json, Markdown, Yaml, Toml };
enum class Profile : std::uint8_t { Default, Ci, Strict };

// The name used in messages: "Json", "Markdown", "Yaml", "Toml".
std::string_view to_debug(OutputFormat format) noexcept;

struct MetricsArgs {
    // Bytes as the operating system supplied them; need not be UTF-8.
    std::string path;
    std::optional<std::string> language;
    OutputFormat format = OutputFormat::Json;
    bool pretty = false;
    Profile profile = Profile::Default;
};

using Command = std::variant<MetricsArgs, TopOffendersOpts, DiffOpts>;

struct Cli {
    bool version = false;
    bool json = false;
    std::optional<Command> command;
};

inline constexpr std::string_view kProgramName = "zarnu";
inline constexpr std::string_view kVersion = "1.4.0";

// The complete command definition: top-level flags and every subcommand.
CommandSpec cli_definition();
// Reads the parsed values into a Cli record.
Cli read_cli(const ArgMatches& matches);

}  // namespace zarnu_cli
