#pragma once
// Whether a prediction decision keeps learning DFA states from new input.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "languages/antlr/driver.hpp"
#include "languages/antlr/thread_caches.hpp"

namespace zarnu_test {

// One way of parsing: its limits, and whether the decision must learn new
// states from the second text (or stay as the first left it).
struct DecisionGrowth {
    const char* name;
    const zarnu_antlr::ParseLimits& limits;
    bool grows;
};

// For each way: empties `cache`, parses `warm` then `more` with
// `parse(text, limits)` (which checks its own results), and compares the
// state counts of `decision` after each.
template <class Parse, std::size_t N>
void expect_decision_growth(zarnu_antlr::DfaCache& cache, std::size_t decision, Parse&& parse,
                            const std::string& warm, const std::string& more, const DecisionGrowth (&ways)[N]) {
    for (const DecisionGrowth& way : ways) {
        SCOPED_TRACE(way.name);
        cache.reset();
        parse(warm, way.limits);
        const std::size_t after_warm = cache.decisions()[decision].states.size();
        parse(more, way.limits);
        const std::size_t after_more = cache.decisions()[decision].states.size();
        if (way.grows) {
            EXPECT_GT(after_more, after_warm);
        } else {
            EXPECT_EQ(after_more, after_warm);
        }
    }
    cache.reset();
}

}  // namespace zarnu_test
