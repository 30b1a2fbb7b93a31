// The memo of full-context look-aheads: a path kept under the innermost
// rules it read serves deeper stacks that begin with them, but only where
// the rule-depth limit would not have stopped computing it; bytes it saves
// read back to the same look-ups.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "languages/antlr/full_context_memo.hpp"

namespace {

using zarnu_antlr::FullContextMemo;

// A look-ahead over `tokens` (none opens a bracket).
struct Tokens {
    std::vector<std::size_t> tokens;
    std::size_t at = 0;
    std::pair<std::size_t, bool> operator()(const FullContextMemo::Step* done) {
        at = done == nullptr ? 0 : at + 1;
        return {at < tokens.size() ? tokens[at] : 0, false};
    }
};

FullContextMemo::Key key(std::vector<std::uint32_t> stack, bool whole) {
    FullContextMemo::Key k;
    k.decision = 7;
    k.max_rule_depth = 20;
    k.whole = whole;
    k.stack = std::move(stack);
    return k;
}

// What a look-up from `stack` over tokens 5, 6 finds: its choice, or 0.
std::size_t choice(const FullContextMemo& memo, std::vector<std::uint32_t> stack) {
    Tokens input{{5, 6}};
    std::uint64_t closures = 0;
    std::vector<FullContextMemo::Step> steps;
    std::size_t alt = 0;
    return memo.find(key(std::move(stack), true), input, closures, steps, alt) ? alt : 0;
}

TEST(FullContextMemo, ServesStacksThatBeginWithTheRulesItRead) {
    // Read the two innermost rules; the second step pushed 3 rules above
    // the stack.
    std::vector<FullContextMemo::Step> steps(2);
    steps[0].token = 5;
    steps[1].token = 6;
    steps[1].height = 3;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> stack;
        std::size_t alt;  // 0: not found
    };
    const auto check = [](const FullContextMemo& memo, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(choice(memo, c.stack), c.alt);
        }
    };
    FullContextMemo memo;
    memo.keep(key({10, 11}, false), 4, FullContextMemo::kNoPush, steps, 2);
    // The whole stack {30}, read to its end.
    memo.keep(key({30}, true), 4, FullContextMemo::kNoPush, steps, 3);
    const std::vector<Case> cases = {
        {"the same rules and more", {10, 11, 12}, 2},
        {"deeper still", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}, 2},
        // 17 rules and 3 pushed: the limit of 20.
        {"at the limit", std::vector<std::uint32_t>{10, 11, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2},
        {"past the limit", std::vector<std::uint32_t>{10, 11, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
        {"only those rules", {10, 11}, 0},
        {"another inner rule", {10, 12, 13}, 0},
        {"the rules in another order", {11, 10, 12}, 0},
        {"a whole stack", {30}, 3},
        {"a whole stack with more below", {30, 31}, 0},
    };
    check(memo, cases);
    // The same look-ups from the saved bytes, with nothing of its own.
    static std::string bytes;
    bytes = memo.save(99);
    FullContextMemo trained;
    ASSERT_TRUE(trained.start_from(bytes, 99));
    EXPECT_EQ(trained.size(), 0u);
    check(trained, cases);
    EXPECT_FALSE(trained.start_from(bytes, 98));
    EXPECT_EQ(choice(trained, {10, 11, 12}), 0u);
}

}  // namespace
