#pragma once
// A small declarative command-line parser: commands with flags, options,
// positional arguments and subcommands, global flags, exact value sets,
// defaults, "requires" relations, help and usage errors.
//
// A command is declared once (CommandSpec), parsed into ArgMatches, and the
// caller reads the matched values back by argument id.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnu_cli {

// Returns an error reason for a value it refuses, nothing for a valid one.
using ValueCheck = std::function<std::optional<std::string>(std::string_view)>;

class ArgSpec {
public:
    enum class Kind { Flag, Option, Positional };

    // A switch without a value: `--pretty`. Giving it a value (`--pretty=x`)
    // is a usage error.
    static ArgSpec flag(std::string id, std::string long_name);
    // An option that takes one value per occurrence: `--format json`,
    // `--format=json`, `-Ojson`.
    static ArgSpec option(std::string id, std::string long_name, std::string value_name);
    // A positional argument; positionals are filled in declaration order.
    static ArgSpec positional(std::string id, std::string value_name);

    ArgSpec& short_name(char c);
    ArgSpec& help(std::string text);
    // Shown by `--help` instead of the short help text.
    ArgSpec& long_help(std::string text);
    ArgSpec& required(bool yes = true);
    // An option that may be given several times; a positional that takes
    // every remaining word.
    ArgSpec& multiple(bool yes = true);
    ArgSpec& default_value(std::string value);
    // The value must equal one of these texts exactly (case-sensitive).
    ArgSpec& possible_values(std::vector<std::string> values);
    // A value may begin with '-' (for options: the next word is always taken).
    ArgSpec& allow_hyphen_values(bool yes = true);
    // Declared on the top-level command and accepted after any subcommand too.
    ArgSpec& global(bool yes = true);
    // Giving this argument without the other one is a usage error.
    ArgSpec& requires_arg(std::string other_id);
    // A file-system path: any bytes (need not be UTF-8), but not empty.
    ArgSpec& path_value(bool yes = true);
    ArgSpec& check(ValueCheck check);
    // Each value is cut at `delimiter` into several values.
    ArgSpec& value_delimiter(char delimiter);
    // An option followed by zero or more values: every following word up to
    // the next option word (`--paths a b`; a bare `--paths` adds nothing).
    ArgSpec& zero_or_more_values(bool yes = true);
    // An option whose value must be attached with "=": `--x=false`; the bare
    // option stands for `value`.
    ArgSpec& optional_attached_value(std::string value);

    const std::string& id() const noexcept { return id_; }
    Kind kind() const noexcept { return kind_; }
    // How messages name the argument: "--format <FORMAT>", "--pretty", "<PATH>".
    std::string display() const;
    // What follows an option's name: " <V>", " [<V>...]" or "[=<V>]".
    std::string value_shape() const;

private:
    friend class CommandSpec;
    friend class Parser;
    ArgSpec(Kind kind, std::string id) : kind_(kind), id_(std::move(id)) {}

    Kind kind_;
    std::string id_;
    std::string long_name_;
    char short_name_ = 0;
    std::string value_name_;
    std::string help_;
    std::string long_help_;
    bool required_ = false;
    bool multiple_ = false;
    std::optional<std::string> default_value_;
    std::vector<std::string> possible_values_;
    bool allow_hyphen_values_ = false;
    bool global_ = false;
    std::string requires_;
    bool path_ = false;
    ValueCheck check_;
    char delimiter_ = 0;
    bool zero_or_more_ = false;
    std::optional<std::string> bare_value_;
};

class CommandSpec {
public:
    explicit CommandSpec(std::string name);

    CommandSpec& about(std::string text);
    // Shown by `--help`; `-h` shows the short one.
    CommandSpec& long_about(std::string text);
    CommandSpec& arg(ArgSpec spec);
    CommandSpec& subcommand(CommandSpec spec);
    // Adds the `help [COMMAND]` subcommand (only meaningful with subcommands).
    CommandSpec& help_subcommand(bool yes = true);
    // Leaves out the `-h` / `--help` flag (and its row in the help).
    CommandSpec& disable_help_flag(bool yes = true);

    const std::string& name() const noexcept { return name_; }
    const CommandSpec* find_subcommand(std::string_view name) const;
    const ArgSpec* find_arg(std::string_view id) const;

    // The help text of this command; `parents` are the names of the enclosing
    // commands, outermost first, for the usage line.
    std::string render_help(bool long_form, const std::vector<std::string>& parents = {},
                            const CommandSpec* root = nullptr) const;
    std::string render_usage(const std::vector<std::string>& parents = {}) const;

private:
    friend class Parser;
    std::string name_;
    std::string about_;
    std::string long_about_;
    std::vector<ArgSpec> args_;
    std::vector<CommandSpec> subcommands_;
    bool help_subcommand_ = false;
    bool help_flag_ = true;
};

// The values of one parsed command level.
class ArgMatches {
public:
    // Was the argument given on the command line (defaults do not count)?
    bool present(std::string_view id) const;
    bool flag(std::string_view id) const { return present(id); }
    // The last given value, else the default, else nothing.
    std::optional<std::string> value(std::string_view id) const;
    // Every given value in command-line order, else the default as one value,
    // else an empty list.
    std::vector<std::string> values(std::string_view id) const;

    const std::string* subcommand_name() const { return sub_ ? &sub_->first : nullptr; }
    const ArgMatches* subcommand_matches() const { return sub_ ? &sub_->second : nullptr; }

private:
    friend class Parser;
    std::map<std::string, std::vector<std::string>, std::less<>> given_;
    std::map<std::string, std::string, std::less<>> defaults_;
    std::shared_ptr<std::pair<std::string, ArgMatches>> sub_;
};

struct ParseOutcome {
    enum class Status { Ok, Help, UsageError };
    Status status = Status::Ok;
    ArgMatches matches;
    // The help (Help) or the error message with the usage line (UsageError).
    std::string text;
};

// Parses `args` (without the program's own path) against `root`.
ParseOutcome parse_command_line(const CommandSpec& root, std::span<const std::string> args);

// Checks for the standard unsigned-integer parser of the machine word size:
// decimal digits with an optional leading '+'.
std::optional<std::string> check_unsigned(std::string_view text);
std::optional<std::size_t> parse_unsigned(std::string_view text);

}  // namespace zarnu_cli
