#include "cli/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "core/debug_form.hpp"
#include "core/utf8.hpp"

namespace zarnu_cli {

namespace utf8 = zarnu_core::utf8;

// ---------------------------------------------------------------- ArgSpec

ArgSpec ArgSpec::flag(std::string id, std::string long_name) {
    ArgSpec a(Kind::Flag, std::move(id));
    a.long_name_ = std::move(long_name);
    return a;
}

ArgSpec ArgSpec::option(std::string id, std::string long_name, std::string value_name) {
    ArgSpec a(Kind::Option, std::move(id));
    a.long_name_ = std::move(long_name);
    a.value_name_ = std::move(value_name);
    return a;
}

ArgSpec ArgSpec::positional(std::string id, std::string value_name) {
    ArgSpec a(Kind::Positional, std::move(id));
    a.value_name_ = std::move(value_name);
    return a;
}

std::string ArgSpec::display() const {
    if (kind_ == Kind::Positional) return fmt::format("<{}>", value_name_);
    std::string out = long_name_.empty() ? fmt::format("-{}", short_name_) : fmt::format("--{}", long_name_);
    if (kind_ == Kind::Option) out += value_shape();
    return out;
}

ArgSpec& ArgSpec::short_name(char c) { short_name_ = c; return *this; }
ArgSpec& ArgSpec::help(std::string text) { help_ = std::move(text); return *this; }
ArgSpec& ArgSpec::long_help(std::string text) { long_help_ = std::move(text); return *this; }
ArgSpec& ArgSpec::required(bool yes) { required_ = yes; return *this; }
ArgSpec& ArgSpec::multiple(bool yes) { multiple_ = yes; return *this; }
ArgSpec& ArgSpec::default_value(std::string value) { default_value_ = std::move(value); return *this; }
ArgSpec& ArgSpec::possible_values(std::vector<std::string> values) { possible_values_ = std::move(values); return *this; }
ArgSpec& ArgSpec::allow_hyphen_values(bool yes) { allow_hyphen_values_ = yes; return *this; }
ArgSpec& ArgSpec::global(bool yes) { global_ = yes; return *this; }
ArgSpec& ArgSpec::requires_arg(std::string other_id) { requires_ = std::move(other_id); return *this; }
ArgSpec& ArgSpec::path_value(bool yes) { path_ = yes; return *this; }
ArgSpec& ArgSpec::check(ValueCheck check) { check_ = std::move(check); return *this; }
ArgSpec& ArgSpec::value_delimiter(char delimiter) { delimiter_ = delimiter; return *this; }
ArgSpec& ArgSpec::zero_or_more_values(bool yes) { zero_or_more_ = yes; return *this; }
ArgSpec& ArgSpec::optional_attached_value(std::string value) { bare_value_ = std::move(value); return *this; }

std::string ArgSpec::value_shape() const {
    if (bare_value_) return fmt::format("[=<{}>]", value_name_);
    if (zero_or_more_) return fmt::format(" [<{}>...]", value_name_);
    return fmt::format(" <{}>", value_name_);
}

// ---------------------------------------------------------------- CommandSpec

CommandSpec::CommandSpec(std::string name) : name_(std::move(name)) {}

CommandSpec& CommandSpec::about(std::string text) { about_ = std::move(text); return *this; }
CommandSpec& CommandSpec::long_about(std::string text) { long_about_ = std::move(text); return *this; }
CommandSpec& CommandSpec::arg(ArgSpec spec) { args_.push_back(std::move(spec)); return *this; }
CommandSpec& CommandSpec::subcommand(CommandSpec spec) { subcommands_.push_back(std::move(spec)); return *this; }
CommandSpec& CommandSpec::help_subcommand(bool yes) { help_subcommand_ = yes; return *this; }
CommandSpec& CommandSpec::disable_help_flag(bool yes) { help_flag_ = !yes; return *this; }

const CommandSpec* CommandSpec::find_subcommand(std::string_view name) const {
    for (const CommandSpec& c : subcommands_) {
        if (c.name_ == name) return &c;
    }
    return nullptr;
}

const ArgSpec* CommandSpec::find_arg(std::string_view id) const {
    for (const ArgSpec& a : args_) {
        if (a.id_ == id) return &a;
    }
    return nullptr;
}

namespace {

// A word of the command line quoted in a usage error: one line, without
// control characters, as every diagnostic shows outside text.
std::string shown_text(std::string_view word) { return zarnu_core::escape_controls(utf8::to_lossy(word)); }

constexpr std::string_view kHelpShort = "Print help";
constexpr std::string_view kHelpLong = "Print help (see a summary with '-h')";
constexpr std::string_view kHelpHasMore = "Print help (see more with '--help')";
constexpr std::string_view kHelpCommandAbout = "Print this message or the help of the given subcommand(s)";

// The `help` subcommand itself, for `help help`.
const CommandSpec& help_command_spec() {
    static const CommandSpec spec = [] {
        CommandSpec help("help");
        help.about(std::string(kHelpCommandAbout))
            .arg(ArgSpec::positional("subcommand", "COMMAND").multiple().help("Print help for the subcommand(s)"))
            .disable_help_flag();
        return help;
    }();
    return spec;
}

void append_wrapped_block(std::string& out, std::string_view text, std::size_t indent) {
    std::string pad(indent, ' ');
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!first) out += line.empty() ? "\n" : "\n" + pad;
        out += line;
        first = false;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

}  // namespace

std::string CommandSpec::render_usage(const std::vector<std::string>& parents) const {
    std::string usage = "Usage: ";
    for (const std::string& p : parents) {
        usage += p;
        usage += ' ';
    }
    usage += name_;
    bool has_options = std::any_of(args_.begin(), args_.end(), [](const ArgSpec& a) {
        return a.kind() != ArgSpec::Kind::Positional && !a.required_;
    });
    if (has_options) usage += " [OPTIONS]";
    for (const ArgSpec& a : args_) {
        if (a.kind() == ArgSpec::Kind::Positional) continue;
        if (a.required_) {
            usage += ' ';
            usage += a.display();
        }
    }
    for (const ArgSpec& a : args_) {
        if (a.kind() != ArgSpec::Kind::Positional) continue;
        std::string shown = fmt::format("<{}>", a.value_name_);
        if (a.multiple_) shown += "...";
        // Appended piecewise: building " [" + shown + "]" trips a false
        // -Wrestrict warning in GCC 12 at -O3.
        usage += a.required_ ? " " : " [";
        usage += shown;
        if (!a.required_) usage += ']';
    }
    if (!subcommands_.empty()) usage += " [COMMAND]";
    return usage;
}

std::string CommandSpec::render_help(bool long_form, const std::vector<std::string>& parents,
                                     const CommandSpec* root) const {
    struct Row {
        std::string left;
        std::string text;
    };
    bool has_long_texts = !long_about_.empty();
    for (const ArgSpec& a : args_) has_long_texts = has_long_texts || !a.long_help_.empty();

    auto describe = [&](const ArgSpec& a) {
        std::string text = long_form && !a.long_help_.empty() ? a.long_help_ : a.help_;
        if (a.default_value_) text += fmt::format(" [default: {}]", *a.default_value_);
        if (!a.possible_values_.empty()) text += fmt::format(" [possible values: {}]", fmt::join(a.possible_values_, ", "));
        return text;
    };
    auto option_left = [](const ArgSpec& a) {
        std::string left = a.short_name_ ? fmt::format("-{}", a.short_name_) : std::string("  ");
        if (!a.long_name_.empty()) left += a.short_name_ ? fmt::format(", --{}", a.long_name_) : fmt::format("  --{}", a.long_name_);
        if (a.kind() == ArgSpec::Kind::Option) left += a.value_shape();
        return left;
    };

    std::vector<Row> commands, positionals, options;
    for (const CommandSpec& c : subcommands_) commands.push_back({c.name_, c.about_});
    if (help_subcommand_) commands.push_back({"help", std::string(kHelpCommandAbout)});
    for (const ArgSpec& a : args_) {
        if (a.kind() == ArgSpec::Kind::Positional) {
            positionals.push_back({fmt::format("<{}>{}", a.value_name_, a.multiple_ ? "..." : ""), describe(a)});
        } else {
            options.push_back({option_left(a), describe(a)});
        }
    }
    if (root != nullptr && root != this) {
        for (const ArgSpec& a : root->args_) {
            if (a.global_) options.push_back({option_left(a), describe(a)});
        }
    }
    std::string_view help_text = !has_long_texts ? kHelpShort : (long_form ? kHelpLong : kHelpHasMore);
    if (help_flag_) options.push_back({"-h, --help", std::string(help_text)});

    std::string out;
    const std::string& about = long_form && !long_about_.empty() ? long_about_ : about_;
    if (!about.empty()) out += about + "\n\n";
    out += render_usage(parents) + "\n";

    auto section = [&](std::string_view title, const std::vector<Row>& rows, std::size_t left_indent) {
        if (rows.empty()) return;
        out += fmt::format("\n{}:\n", title);
        std::size_t width = 0;
        for (const Row& r : rows) width = std::max(width, r.left.size());
        for (const Row& r : rows) {
            if (long_form && has_long_texts && title != "Commands") {
                out += std::string(left_indent, ' ') + r.left + "\n";
                out += std::string(10, ' ');
                append_wrapped_block(out, r.text, 10);
                out += "\n\n";
            } else {
                out += std::string(left_indent, ' ') + r.left;
                if (!r.text.empty()) {
                    out += std::string(width - r.left.size() + 2, ' ');
                    append_wrapped_block(out, r.text, left_indent + width + 2);
                }
                out += "\n";
            }
        }
        if (long_form && has_long_texts && title != "Commands") out.pop_back();
    };
    section("Commands", commands, 2);
    section("Arguments", positionals, 2);
    section("Options", options, 2);
    return out;
}

// ---------------------------------------------------------------- ArgMatches

bool ArgMatches::present(std::string_view id) const { return given_.find(id) != given_.end(); }

std::optional<std::string> ArgMatches::value(std::string_view id) const {
    if (auto it = given_.find(id); it != given_.end() && !it->second.empty()) return it->second.back();
    if (auto it = defaults_.find(id); it != defaults_.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> ArgMatches::values(std::string_view id) const {
    if (auto it = given_.find(id); it != given_.end()) return it->second;
    if (auto it = defaults_.find(id); it != defaults_.end()) return {it->second};
    return {};
}

// ---------------------------------------------------------------- numbers

std::optional<std::size_t> parse_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> check_unsigned(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::string("cannot parse integer from empty string");
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::string("invalid digit found in string");
    }
    if (!parse_unsigned(text)) return std::string("number too large to fit in target type");
    return std::nullopt;
}

// ---------------------------------------------------------------- Parser

class Parser {
public:
    Parser(const CommandSpec& root, std::span<const std::string> args) : root_(root), args_(args) {}

    ParseOutcome run() {
        ParseOutcome outcome;
        outcome.status = ParseOutcome::Status::Ok;
        try {
            parse(outcome);
        } catch (const Failure& f) {
            outcome.status = ParseOutcome::Status::UsageError;
            outcome.matches = ArgMatches{};
            outcome.text = fmt::format("error: {}\n\n{}\n\nFor more information, try '--help'.\n", f.message,
                                       f.command->render_usage(f.parents));
        } catch (const HelpRequest& h) {
            outcome.status = ParseOutcome::Status::Help;
            outcome.matches = ArgMatches{};
            outcome.text = h.text;
        }
        return outcome;
    }

private:
    struct Failure {
        std::string message;
        const CommandSpec* command;
        std::vector<std::string> parents;
    };
    struct HelpRequest {
        std::string text;
    };
    struct Level {
        const CommandSpec* command;
        ArgMatches* matches;
        std::vector<std::string> parents;
        std::size_t positional_index = 0;
    };

    [[noreturn]] void fail(const Level& level, std::string message) {
        throw Failure{std::move(message), level.command, level.parents};
    }

    // Finds an argument by long or short name in the command, then among the
    // global arguments of the top level.
    std::pair<const ArgSpec*, ArgMatches*> lookup(const Level& level, std::string_view long_name, char short_name) {
        auto matches = [&](const ArgSpec& a) {
            if (a.kind() == ArgSpec::Kind::Positional) return false;
            return long_name.empty() ? a.short_name_ == short_name && short_name != 0 : a.long_name_ == long_name;
        };
        for (const ArgSpec& a : level.command->args_) {
            if (matches(a)) return {&a, level.matches};
        }
        if (level.command != &root_) {
            for (const ArgSpec& a : root_.args_) {
                if (a.global_ && matches(a)) return {&a, root_matches_};
            }
        }
        return {nullptr, nullptr};
    }

    void check_value(const Level& level, const ArgSpec& a, std::string_view value) {
        std::string shown = a.display();
        if (a.path_) {
            if (value.empty()) fail(level, fmt::format("a value is required for '{}' but none was supplied", shown));
        } else if (!utf8::is_valid(value)) {
            fail(level, fmt::format("invalid UTF-8 was detected in the value of '{}'", shown));
        }
        if (!a.possible_values_.empty() &&
            std::find(a.possible_values_.begin(), a.possible_values_.end(), value) == a.possible_values_.end()) {
            fail(level, fmt::format("invalid value '{}' for '{}'\n  [possible values: {}]", shown_text(value), shown,
                                    fmt::join(a.possible_values_, ", ")));
        }
        if (a.check_) {
            if (auto reason = a.check_(value)) {
                fail(level, fmt::format("invalid value '{}' for '{}': {}", shown_text(value), shown, *reason));
            }
        }
    }

    void record(const Level& level, const ArgSpec& a, ArgMatches* target, std::string value) {
        auto& slot = target->given_[a.id_];
        if (!slot.empty() && !a.multiple_) fail(level, fmt::format("the argument '{}' cannot be used multiple times", a.display()));
        slot.push_back(std::move(value));
    }

    void take_option(Level& level, const ArgSpec& a, ArgMatches* target, std::optional<std::string_view> attached,
                     std::size_t& i) {
        if (a.kind() == ArgSpec::Kind::Flag) {
            if (attached) {
                fail(level, fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                        shown_text(*attached), a.display()));
            }
            record(level, a, target, std::string());
            return;
        }
        auto next_is_value = [&] {
            return i + 1 < args_.size() && !after_double_dash_ &&
                   (a.allow_hyphen_values_ || args_[i + 1].size() < 2 || args_[i + 1][0] != '-');
        };
        std::vector<std::string> values;
        if (attached) {
            values.emplace_back(*attached);
        } else if (a.bare_value_) {
            values.push_back(*a.bare_value_);
        } else if (a.zero_or_more_) {
            target->given_[a.id_];  // given, even with no value
            while (next_is_value()) values.push_back(args_[++i]);
        } else {
            if (!next_is_value()) fail(level, fmt::format("a value is required for '{}' but none was supplied", a.display()));
            values.push_back(args_[++i]);
        }
        for (const std::string& value : values) {
            std::string_view rest = value;
            // Without a delimiter the whole value is one item.
            for (;;) {
                std::size_t cut = a.delimiter_ != 0 ? rest.find(a.delimiter_) : std::string_view::npos;
                std::string item(rest.substr(0, cut));
                rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
                check_value(level, a, item);
                record(level, a, target, std::move(item));
                if (cut == std::string_view::npos) break;
            }
        }
    }

    void help_for(const Level& level, bool long_form) {
        throw HelpRequest{level.command->render_help(long_form, level.parents, &root_)};
    }

    // `help [COMMAND]...` names a command path from the top level.
    void help_subcommand(std::size_t i) {
        const CommandSpec* command = &root_;
        std::vector<std::string> parents;
        for (std::size_t k = i + 1; k < args_.size(); ++k) {
            const CommandSpec* next = command->find_subcommand(args_[k]);
            // The `help` subcommand is a subcommand too: `help help` explains it.
            if (next == nullptr && command->help_subcommand_ && args_[k] == "help") next = &help_command_spec();
            if (next == nullptr) {
                Level level{command, nullptr, parents};
                fail(level, fmt::format("unrecognized subcommand '{}'", shown_text(args_[k])));
            }
            parents.push_back(command->name_);
            command = next;
        }
        // The top-level flags are not read after `help`, so its help leaves them out.
        const CommandSpec* globals_from = command == &help_command_spec() ? nullptr : &root_;
        throw HelpRequest{command->render_help(true, parents, globals_from)};
    }

    void positional(Level& level, std::size_t i) {
        const std::string& word = args_[i];
        if (!after_double_dash_ && level.positional_index == 0) {
            if (const CommandSpec* sub = level.command->find_subcommand(word)) {
                finish(level);
                auto& slot = level.matches->sub_;
                slot = std::make_shared<std::pair<std::string, ArgMatches>>(sub->name_, ArgMatches{});
                std::vector<std::string> parents = level.parents;
                parents.push_back(level.command->name_);
                level = Level{sub, &slot->second, std::move(parents)};
                return;
            }
            if (level.command->help_subcommand_ && word == "help") help_subcommand(i);
        }
        std::vector<const ArgSpec*> slots;
        for (const ArgSpec& a : level.command->args_) {
            if (a.kind() == ArgSpec::Kind::Positional) slots.push_back(&a);
        }
        while (level.positional_index < slots.size()) {
            const ArgSpec& a = *slots[level.positional_index];
            if (a.multiple_ || !level.matches->present(a.id_)) {
                check_value(level, a, word);
                level.matches->given_[a.id_].push_back(word);
                if (!a.multiple_) ++level.positional_index;
                return;
            }
            ++level.positional_index;
        }
        if (!level.command->subcommands_.empty() && slots.empty()) {
            fail(level, fmt::format("unrecognized subcommand '{}'", shown_text(word)));
        }
        fail(level, fmt::format("unexpected argument '{}' found", shown_text(word)));
    }

    // Checks what can only be checked once a command's words are all read.
    void finish(const Level& level) {
        std::vector<std::string> missing;
        for (const ArgSpec& a : level.command->args_) {
            if (a.required_ && !level.matches->present(a.id_)) {
                std::string shown = a.display();
                if (a.kind() == ArgSpec::Kind::Positional && a.multiple_) shown += "...";
                missing.push_back(std::move(shown));
            }
            if (a.default_value_) level.matches->defaults_[a.id_] = *a.default_value_;
        }
        if (!missing.empty()) {
            std::string message = "the following required arguments were not provided:";
            for (const std::string& m : missing) message += "\n  " + m;
            fail(level, std::move(message));
        }
    }

    void finish_requires() {
        for (const ArgSpec& a : root_.args_) {
            if (a.requires_.empty() || !root_matches_->present(a.id_) || root_matches_->present(a.requires_)) continue;
            const ArgSpec* needed = root_.find_arg(a.requires_);
            std::string shown = needed ? needed->display() : a.requires_;
            Level top{&root_, root_matches_, {}};
            fail(top, fmt::format("the following required arguments were not provided:\n  {}", shown));
        }
    }

    void parse(ParseOutcome& outcome) {
        root_matches_ = &outcome.matches;
        Level level{&root_, &outcome.matches, {}};
        for (std::size_t i = 0; i < args_.size(); ++i) {
            const std::string& word = args_[i];
            if (after_double_dash_ || word.size() < 2 || word[0] != '-') {
                positional(level, i);
                continue;
            }
            if (word == "--") {
                after_double_dash_ = true;
                continue;
            }
            if (word[1] == '-') {
                std::string_view body = std::string_view(word).substr(2);
                std::optional<std::string_view> attached;
                if (auto eq = body.find('='); eq != std::string_view::npos) {
                    attached = body.substr(eq + 1);
                    body = body.substr(0, eq);
                }
                if (body == "help" && !attached) help_for(level, true);
                auto [spec, target] = lookup(level, body, 0);
                if (spec == nullptr) fail(level, fmt::format("unexpected argument '{}' found", shown_text(word)));
                take_option(level, *spec, target, attached, i);
                continue;
            }
            // A cluster of short names: -Vh, -Ojson, -O=json, -O json.
            for (std::size_t k = 1; k < word.size(); ++k) {
                char c = word[k];
                if (c == 'h') help_for(level, false);
                auto [spec, target] = lookup(level, {}, c);
                if (spec == nullptr) {
                    fail(level, fmt::format("unexpected argument '-{}' found", shown_text(std::string_view(&word[k], 1))));
                }
                if (spec->kind() == ArgSpec::Kind::Flag) {
                    take_option(level, *spec, target, std::nullopt, i);
                    continue;
                }
                std::optional<std::string_view> attached;
                if (k + 1 < word.size()) {
                    std::string_view rest = std::string_view(word).substr(k + 1);
                    if (rest.front() == '=') rest.remove_prefix(1);
                    attached = rest;
                }
                take_option(level, *spec, target, attached, i);
                break;
            }
        }
        finish(level);
        finish_requires();
    }

    const CommandSpec& root_;
    std::span<const std::string> args_;
    ArgMatches* root_matches_ = nullptr;
    bool after_double_dash_ = false;
};

ParseOutcome parse_command_line(const CommandSpec& root, std::span<const std::string> args) {
    return Parser(root, args).run();
}

}  // namespace zarnu_cli
