#pragma once
// The options of `zarnu diff`, as the command line fills them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace zarnu_engine::diff {

enum class DiffFormat : std::uint8_t { Markdown = 0, Json = 1 };

// The documentation thresholds of `--fail-on`; All stands for the other three.
enum class FailOn : std::uint8_t { DmiDrop = 0, NewBrokenLink = 1, FillerHigh = 2, All = 3 };

struct DiffOpts {
    std::optional<std::string> from;
    std::optional<std::string> to;
    // Metric texts with their optional "+" or "-" sign, in command-line order.
    std::vector<std::string> metrics;
    // Repository-relative files or directories; bytes as given, need not be UTF-8.
    std::vector<std::string> paths;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    // Absent means Markdown.
    std::optional<DiffFormat> output_format;
    bool show_unchanged = false;
    bool ignore_generated = true;
    std::vector<FailOn> fail_on;
    // Threads that analyse the changed files; one per usable CPU when
    // absent. Not on the command line: the output never depends on it.
    std::optional<std::size_t> jobs;
};

// One `--fail-on` item: White_Space trimmed, ASCII letters lower-cased, then
// one of "dmi-drop", "new-broken-link", "filler-high", "all". The error is
// the reason shown in the usage error, ending with a line feed.
zarnu_core::Result<FailOn, std::string> parse_fail_on_flag(std::string_view item);

}  // namespace zarnu_engine::diff
