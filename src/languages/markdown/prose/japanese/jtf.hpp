#pragma once
// Style conformance of Japanese technical prose: six rules of a published
// style guide for translations, each with its identifier and severity.
#include <cstdint>
#include <string_view>
#include <vector>

#include "languages/markdown/prose.hpp"

namespace zarnu_markdown::prose::japanese::jtf {

struct Inputs {
    std::string_view text;
    const std::vector<std::string_view>& sentences;
    std::uint64_t hyougai_count = 0;  // kanji missing from the grade table
    std::uint64_t visible_chars = 0;
};

JtfReport analyze(const Inputs& in);

}  // namespace zarnu_markdown::prose::japanese::jtf
