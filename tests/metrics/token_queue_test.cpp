// Tokens counted in batches through the queue land where counting each at
// once puts them, and number the keys in the same order.
#include "metrics/token_queue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver.hpp"

namespace zarnu_metrics {
namespace {

using namespace zarnu_metrics::testing;

// One step of a walk: a token, or a space opened or closed.
struct Step {
    enum class What { Operator, Operand, Open, Close } what;
    std::string text;
};

struct Walked {
    MetricSpace tree;
    std::vector<HalsteadOperand> keys;  // by number
};

// Walks `steps` with range routing, counting each token at once or through
// a queue that is flushed where the spaces change.
Walked walk(const std::vector<Step>& steps, bool queued) {
    SpaceStack spaces(SourceSpan{0, 1000, 1, 10}, 0, 9, SpaceStack::Routing::TokensByRange);
    StaticOperatorKeys operators;
    TokenQueue queue(spaces, operators);
    const std::shared_ptr<HalsteadKeys> keys = spaces.root().halstead.keys;
    std::uint32_t next_start = 1;
    for (const Step& step : steps) {
        HalsteadBuilder& builder = spaces.ranges().halstead_in(spaces.open_range(), spaces.root().halstead);
        switch (step.what) {
            case Step::What::Operator:
                if (queued) {
                    queue.observe_operator(step.text);
                } else {
                    operators.observe(builder, step.text);
                }
                break;
            case Step::What::Operand:
                if (queued) {
                    queue.observe_operand(HalsteadKeyView("Operand", step.text));
                } else {
                    builder.observe_operand(HalsteadKeyView("Operand", step.text));
                }
                break;
            case Step::What::Open:
                queue.flush();
                spaces.open(SpaceKind::function(), std::nullopt, SourceSpan{next_start, 999 - next_start, 1, 9}, 0, 8);
                ++next_start;
                break;
            case Step::What::Close:
                queue.flush();
                spaces.close();
                break;
        }
    }
    queue.flush();
    Walked out{std::move(spaces).finish(), {}};
    for (std::uint32_t id = 0; id < keys->size(); ++id) out.keys.push_back(keys->key(id));
    return out;
}

void expect_same_tree(const MetricSpace& queued, const MetricSpace& direct) {
    EXPECT_EQ(queued.metrics, direct.metrics);
    ASSERT_EQ(queued.spaces.size(), direct.spaces.size());
    for (std::size_t i = 0; i < queued.spaces.size(); ++i) expect_same_tree(queued.spaces[i], direct.spaces[i]);
}

TEST(TokenQueue, CountsAsCountingAtOnceDoes) {
    // Operator texts must stay where they are: the queue and the static keys
    // hold their addresses.
    static const std::vector<std::string> operator_texts = {"+", "(", ")", "=", ";"};
    const auto tokens = [](int count, int salt) {
        std::vector<Step> out;
        for (int i = 0; i < count; ++i) {
            if (i % 3 == 0) {
                out.push_back({Step::What::Operator, operator_texts[(i + salt) % operator_texts.size()]});
            } else {
                // Repeated and new operands, so that keys are added between
                // hits, and the key table grows in the longer walks.
                out.push_back({Step::What::Operand, "v" + std::to_string((i * 7 + salt) % (i / 2 + 5))});
            }
        }
        return out;
    };
    const auto join = [](std::vector<std::vector<Step>> parts) {
        std::vector<Step> out;
        for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const Step open{Step::What::Open, ""};
    const Step close{Step::What::Close, ""};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"one batch, part full", tokens(5, 0)},
        {"exactly one batch", tokens(32, 1)},
        {"several batches", tokens(100, 2)},
        {"a key table grown twice", tokens(400, 8)},
        {"nested spaces between batches",
         join({tokens(40, 3), {open}, tokens(33, 4), {open}, tokens(7, 5), {close}, tokens(70, 6), {close},
               tokens(3, 7)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walked direct = walk(c.steps, false);
        const Walked queued = walk(c.steps, true);
        EXPECT_FALSE(direct.keys.empty());
        EXPECT_EQ(queued.keys, direct.keys);
        expect_same_tree(queued.tree, direct.tree);
    }
}

}  // namespace
}  // namespace zarnu_metrics
