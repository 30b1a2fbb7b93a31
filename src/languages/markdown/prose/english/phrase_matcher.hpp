#pragma once
// Finds which phrases of a fixed list occur in a text as plain substrings,
// in one pass over the text (an Aho-Corasick automaton over bytes).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarnu_markdown::prose::english {

class PhraseMatcher {
public:
    explicit PhraseMatcher(const std::vector<std::string>& phrases);

    // The number of distinct phrases that occur in text (each counts once).
    // `scratch` is the caller's, so one matcher serves many threads.
    std::uint64_t count_distinct(std::string_view text, std::vector<std::uint32_t>& scratch) const;

private:
    std::vector<std::array<std::int32_t, 256>> next_;
    std::vector<std::vector<std::uint32_t>> found_;  // phrases ending at each state
    std::size_t phrase_count_ = 0;
};

}  // namespace zarnu_markdown::prose::english
