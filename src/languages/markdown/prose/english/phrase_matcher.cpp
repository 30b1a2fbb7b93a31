#include "languages/markdown/prose/english/phrase_matcher.hpp"

#include <algorithm>
#include <deque>

namespace zarnu_markdown::prose::english {

PhraseMatcher::PhraseMatcher(const std::vector<std::string>& phrases) : phrase_count_(phrases.size()) {
    std::array<std::int32_t, 256> none;
    none.fill(-1);
    next_.push_back(none);
    found_.emplace_back();
    for (std::uint32_t id = 0; id < phrases.size(); ++id) {
        if (phrases[id].empty()) continue;
        std::int32_t state = 0;
        for (const char c : phrases[id]) {
            const auto b = static_cast<unsigned char>(c);
            if (next_[state][b] < 0) {
                next_[state][b] = static_cast<std::int32_t>(next_.size());
                next_.push_back(none);
                found_.emplace_back();
            }
            state = next_[state][b];
        }
        found_[state].push_back(id);
    }
    // Breadth first: complete the transitions through the failure links and
    // inherit the phrases found at each state's failure state.
    std::vector<std::int32_t> fail(next_.size(), 0);
    std::deque<std::int32_t> queue;
    for (std::int32_t& t : next_[0]) {
        if (t < 0) {
            t = 0;
        } else {
            fail[t] = 0;
            queue.push_back(t);
        }
    }
    while (!queue.empty()) {
        const std::int32_t state = queue.front();
        queue.pop_front();
        const std::vector<std::uint32_t>& inherited = found_[fail[state]];
        found_[state].insert(found_[state].end(), inherited.begin(), inherited.end());
        for (std::size_t b = 0; b < 256; ++b) {
            const std::int32_t t = next_[state][b];
            if (t < 0) {
                next_[state][b] = next_[fail[state]][b];
            } else {
                fail[t] = next_[fail[state]][b];
                queue.push_back(t);
            }
        }
    }
}

std::uint64_t PhraseMatcher::count_distinct(std::string_view text, std::vector<std::uint32_t>& scratch) const {
    // scratch[id] != 0: phrase id already counted for this text.
    scratch.assign(phrase_count_, 0);
    std::uint64_t distinct = 0;
    std::int32_t state = 0;
    for (const char c : text) {
        state = next_[state][static_cast<unsigned char>(c)];
        for (const std::uint32_t id : found_[state]) {
            if (scratch[id] == 0) {
                scratch[id] = 1;
                ++distinct;
            }
        }
    }
    return distinct;
}

}  // namespace zarnu_markdown::prose::english
