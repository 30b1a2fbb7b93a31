// Routing token-pass facts by byte range and overlaying the finished tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver.hpp"
#include "metrics/halstead_routing.hpp"

namespace zarnu_metrics {
namespace {

using namespace zarnu_metrics::testing;

TEST(SpaceRangeTracker, InnermostEntryWinsAndLaterEqualRangesWin) {
    SpaceRangeTracker t;
    t.record_open(1, 0, 100);
    t.record_open(2, 10, 50);
    t.record_open(3, 10, 50);  // same range as its parent
    t.record_open(4, 60, 90);
    t.record_open(5, 95, 200);  // overlaps the end of entry 1: not inside it
    ASSERT_EQ(t.entries().size(), 5u);
    EXPECT_EQ(t.entries()[0].parent, std::nullopt);
    EXPECT_EQ(t.entries()[1].parent, 0u);
    EXPECT_EQ(t.entries()[2].parent, 1u);
    EXPECT_EQ(t.entries()[3].parent, 0u);
    EXPECT_EQ(t.entries()[4].parent, std::nullopt);

    EXPECT_EQ(t.innermost(10, 50), 2u);
    EXPECT_EQ(t.innermost(0, 0), 0u);
    EXPECT_EQ(t.innermost(100, 100), 4u);  // both ends inclusive; the later entry wins
    EXPECT_EQ(t.innermost(55, 58), 0u);
    EXPECT_EQ(t.innermost(90, 96), 0u);
    EXPECT_EQ(t.innermost(99, 101), 4u);
    EXPECT_EQ(t.innermost(201, 202), std::nullopt);

    HalsteadBuilder file;
    t.observe_operator(20, 21, op("+"), file);
    t.observe_operand(300, 301, operand("z"), file);
    EXPECT_EQ(t.entries()[2].token_halstead.total_operators, 1u);
    EXPECT_EQ(t.entries()[1].token_halstead.total_operators, 0u);
    EXPECT_EQ(file.total_operands, 1u);
    EXPECT_EQ(file.total_operators, 0u);
}

// The routing rule itself: the last registered entry that contains the range.
std::optional<std::size_t> last_containing(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges,
                                           std::uint32_t s, std::uint32_t e) {
    for (std::size_t i = ranges.size(); i-- > 0;) {
        if (ranges[i].first <= s && e <= ranges[i].second) return i;
    }
    return std::nullopt;
}

TEST(SpaceRangeTracker, RoutingMatchesTheLastContainingEntryForAnyRanges) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 450; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 2 (mod 3): ranges from a random pre-order walk of
        // nested spaces, in round 2 with siblings that may start on the byte
        // where the one before ends, as functions written without a break
        // do; round 1: arbitrary ranges, out of order, overlapping or
        // reversed.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        if (round % 3 != 1) {
            const bool touching = round % 3 == 2;
            std::uint32_t pos = 0;
            std::vector<std::size_t> chain;
            for (int step = 0; step < 40; ++step) {
                pos += rng() % 3;
                if (!chain.empty() && rng() % 3 == 0) {
                    ranges[chain.back()].second = pos;  // close the innermost at pos
                    chain.pop_back();
                    if (!touching || rng() % 2 == 0) ++pos;  // a sibling starts after it, or on its end
                    continue;
                }
                chain.push_back(ranges.size());
                ranges.emplace_back(pos, 0);
            }
            while (!chain.empty()) {
                pos += rng() % 2;
                ranges[chain.back()].second = pos;
                chain.pop_back();
            }
        } else {
            for (int i = 0; i < 25; ++i) ranges.emplace_back(rng() % 60, rng() % 60);
        }
        // Queries arrive both while the ranges are registered and afterwards.
        SpaceRangeTracker t;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> so_far(ranges.begin(), ranges.begin() + i);
            EXPECT_EQ(t.innermost(ranges[i].first, ranges[i].second), last_containing(so_far, ranges[i].first,
                                                                                      ranges[i].second));
            t.record_open(static_cast<SpaceId>(i + 1), ranges[i].first, ranges[i].second);
            EXPECT_EQ(t.entries().back().parent, last_containing(so_far, ranges[i].first, ranges[i].second));
        }
        for (std::uint32_t s = 0; s < 62; ++s) {
            for (std::uint32_t e = s > 3 ? s - 3 : 0; e < s + 8; ++e) {
                ASSERT_EQ(t.innermost(s, e), last_containing(ranges, s, e)) << s << " " << e;
            }
        }
    }
}

// Which sequences of ranges keep routing a search, not a scan of every entry
// for every token: functions written one right after the other share a byte
// (both ends count as inside) without overlapping.
TEST(SpaceRangeTracker, TouchingRangesKeepTheSearch) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        bool search;
    };
    const Case cases[] = {
        {"siblings apart", {{0, 10}, {11, 20}, {21, 30}}, true},
        {"siblings touching", {{0, 10}, {10, 20}, {20, 30}}, true},
        {"touching children, then the parent's sibling", {{0, 30}, {1, 10}, {10, 30}, {30, 40}}, true},
        {"an empty range on the shared byte, before and after", {{0, 10}, {10, 10}, {10, 20}, {20, 20}}, true},
        {"the next begins one byte before the end", {{0, 10}, {9, 20}}, false},
        {"a child touching its parent's sibling", {{0, 10}, {10, 20}, {15, 25}}, false},
        {"a start before the last one", {{5, 10}, {0, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpaceRangeTracker t;
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            t.record_open(static_cast<SpaceId>(i + 1), c.ranges[i].first, c.ranges[i].second);
            EXPECT_EQ(t.entries().back().parent,
                      last_containing({c.ranges.begin(), c.ranges.begin() + static_cast<std::ptrdiff_t>(i)},
                                      c.ranges[i].first, c.ranges[i].second));
        }
        EXPECT_EQ(t.searches_by_nesting(), c.search);
        for (std::uint32_t s = 0; s < 42; ++s) {
            for (std::uint32_t e = s; e < 42; ++e) ASSERT_EQ(t.innermost(s, e), last_containing(c.ranges, s, e)) << s << " " << e;
        }
    }
}

// A deep chain of nested ranges, each with a closed sibling range before the
// next level: every query, from the innermost level's bytes to past the
// outermost's end, finds what the scan from the last entry finds.
TEST(SpaceRangeTracker, DeepChainsFindTheLastContainingEntry) {
    constexpr std::uint32_t kDepth = 700;
    constexpr std::uint32_t kEnd = 10 * kDepth;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    SpaceRangeTracker t;
    for (std::uint32_t i = 0; i < kDepth; ++i) {
        for (const auto& range : {std::pair{3 * i, kEnd - 3 * i}, std::pair{3 * i + 1, 3 * i + 1}}) {
            t.record_open(static_cast<SpaceId>(ranges.size() + 1), range.first, range.second);
            ranges.push_back(range);
        }
    }
    for (std::uint32_t s = 0; s < 3 * kDepth + 2; s += 7) {
        for (std::uint32_t e : {s, s + 1, kEnd / 2, kEnd - 3 * kDepth + 1, kEnd - s, kEnd - s + 1, kEnd + 1}) {
            if (e < s) continue;
            ASSERT_EQ(t.innermost(s, e), last_containing(ranges, s, e)) << s << " " << e;
        }
    }
}

// Ids in ascending order, as a walk gives them, and in any order.
TEST(SpaceRangeTracker, RecordCloseFindsTheFirstEntryOfAnId) {
    struct Case {
        const char* name;
        std::vector<SpaceId> opened;
        SpaceId closed;
        std::optional<std::size_t> entry;  // the one that takes the close
    } cases[] = {
        {"a repeated id", {7, 7}, 7, 0},
        {"ascending, the middle one", {3, 5, 9}, 5, 1},
        {"ascending, the last one", {3, 5, 9}, 9, 2},
        {"ascending, between two", {3, 5, 9}, 4, std::nullopt},
        {"ascending, past the last", {3, 5, 9}, 10, std::nullopt},
        {"descending", {9, 5, 3}, 5, 1},
        {"ascending, then a repeat", {3, 5, 9, 5}, 5, 1},
        {"ascending, then a lower one", {3, 5, 9, 4}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpaceRangeTracker t;
        for (std::uint32_t i = 0; i < c.opened.size(); ++i) t.record_open(c.opened[i], 10 * i, 10 * i + 5);
        LocStats loc;
        loc.observe_code_line(3);
        loc.lloc = 2;
        t.record_close(c.closed, loc, 3);
        for (std::size_t i = 0; i < c.opened.size(); ++i) {
            const bool closed = c.entry == i;
            EXPECT_EQ(t.entries()[i].space_loc.lloc, closed ? 2u : 0u) << i;
            EXPECT_EQ(t.entries()[i].token_loc.code_lines.contains(3), closed) << i;
            EXPECT_EQ(t.entries()[i].cyclomatic_sum, closed ? 3u : 0u) << i;
        }
    }
}

// A class (lines 1-10, bytes 0-100) with a method (lines 2-5, bytes 10-50),
// then a function (lines 12-14, bytes 120-140), in a 20-line file.
class TrackedFile : public ::testing::Test {
protected:
    TrackedFile() : d(20) {
        d.use_tracker = true;
        d.open(SpaceKind::class_(), 1, 10, 0, 100);
        d.open(SpaceKind::function(), 2, 5, 10, 50);
        d.top().loc.observe_code_line(2);
        d.close();
        d.close();
        d.open(SpaceKind::function(), 12, 14, 120, 140);
        d.top().loc.observe_code_line(12);
        d.top().halstead.observe_operator(op("walk"));  // counted during the walk
        d.close();
    }
    HalsteadBuilder& file_halstead() { return d.states.front().halstead; }
    MetricSet function_metrics_at_close() { return d.builder.current().spaces[1].metrics; }
    LocStats& file_loc() { return d.states.front().loc; }

    Driver d;
};

TEST_F(TrackedFile, TokensRollUpFromMethodToClassToFile) {
    d.tracker.observe_operator(20, 21, op("+"), file_halstead());  // in the method
    d.tracker.observe_operand(30, 31, operand("x"), file_halstead());
    d.tracker.observe_operator(60, 61, op("+"), file_halstead());  // in the class body
    d.tracker.observe_operand(110, 111, operand("y"), file_halstead());  // between the spaces
    const MetricSpace root = d.finish_with_tracker();

    const MetricSpace& cls = root.spaces[0];
    const MetricSpace& method = cls.spaces[0];
    expect_metrics(method.metrics, {{"halstead.n1", I(1)}, {"halstead.N1", I(1)}, {"halstead.n2", I(1)},
                                    {"halstead.N2", I(1)}, {"halstead.volume", F(2.0)}});
    EXPECT_GT(method.metrics.get("mi.original")->as_float(), 0.0);
    // "+" is used in the method and in the class body: one distinct operator.
    expect_metrics(cls.metrics, {{"halstead.n1", I(1)}, {"halstead.N1", I(2)}, {"halstead.n2", I(1)},
                                 {"halstead.N2", I(1)}});
    // The root State holds the walk's tokens and, after the roll-up, every routed one.
    expect_metrics(root.metrics, {{"halstead.n1", I(2)}, {"halstead.N1", I(3)}, {"halstead.n2", I(2)},
                                  {"halstead.N2", I(2)}});
}

TEST_F(TrackedFile, SpaceWithoutRoutedTokensKeepsItsWalkHalsteadButGetsNewLines) {
    const MetricSet at_close = function_metrics_at_close();
    d.tracker.observe_comment(125, 130, 13, 13, file_loc());
    d.tracker.observe_code_line(126, 127, 14, file_loc());
    const MetricSpace root = d.finish_with_tracker();
    const MetricSet& fn = root.spaces[1].metrics;
    for (const char* key : {"halstead.N1", "halstead.volume", "mi.original", "mi.sei", "loc.cloc.avg",
                            "loc.cloc.max", "cyclomatic"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(fn.get(key), at_close.get(key));
    }
    expect_metrics(at_close, {{"loc.cloc", I(0)}, {"loc.blank", I(2)}, {"loc.ploc", I(1)}, {"loc.ploc.max", I(1)}});
    // The extremes and averages follow the lines measured; those of the blank
    // lines leave out the routed comment.
    expect_metrics(fn, {{"loc.cloc", I(1)}, {"loc.ploc", I(2)}, {"loc.blank", I(0)}, {"loc.sloc", I(3)},
                        {"loc", I(3)}, {"loc.lloc", I(0)}, {"loc.cloc.avg", F(0.0)}, {"loc.ploc.min", I(2)},
                        {"loc.ploc.max", I(2)}, {"loc.ploc.avg", F(2.0)}, {"loc.blank.min", I(1)},
                        {"loc.blank.max", I(1)}, {"loc.blank.avg", F(1.0)}, {"loc.sloc.max", I(3)}});
    // The root's extremes are its children's: the class's (from its method,
    // lines 2 to 5 with one code line) and the function's.
    expect_metrics(root.metrics, {{"loc.cloc", I(1)}, {"loc.ploc", I(3)}, {"loc.ploc.min", I(1)},
                                  {"loc.ploc.max", I(2)}, {"loc.blank.min", I(1)}, {"loc.blank.max", I(3)}});
}

// Only routed comments: the States' line statistics stand.
TEST_F(TrackedFile, RoutedCommentsLeaveTheExtremesAsTheStatesHaveThem) {
    const MetricSet at_close = function_metrics_at_close();
    d.tracker.observe_comment(125, 130, 13, 13, file_loc());
    const MetricSpace root = d.finish_with_tracker();
    for (const char* key : {"loc.ploc.min", "loc.ploc.max", "loc.ploc.avg", "loc.blank.min", "loc.blank.avg"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(root.spaces[1].metrics.get(key), at_close.get(key));
    }
}

TEST_F(TrackedFile, CommentOnItsOwnLineMovesABlankLineToComments) {
    d.tracker.observe_comment(30, 40, 4, 4, file_loc());
    const MetricSpace root = d.finish_with_tracker();
    const MetricSet& method = root.spaces[0].spaces[0].metrics;
    expect_metrics(method, {{"loc.cloc", I(1)}, {"loc.blank", I(2)}, {"loc.cloc.avg", F(0.0)}});
    expect_metrics(root.spaces[0].metrics, {{"loc.cloc", I(1)}});
}

TEST(FinalizeIntoTree, EmptyTrackerChangesNothing) {
    Driver d;
    d.open(SpaceKind::function(), 2, 4);
    d.top().halstead.observe_operator(op("+"));
    d.close();
    MetricSpace tree = d.builder.finish();
    const MetricSpace before = tree.clone();
    HalsteadBuilder file_halstead;
    file_halstead.observe_operand(operand("a"));
    LocStats file_loc;
    finalize_into_tree(SpaceRangeTracker{}, tree, file_halstead, file_loc);
    EXPECT_EQ(tree.spaces[0].metrics, before.spaces[0].metrics);
    EXPECT_EQ(file_halstead.total_operands, 1u);
    EXPECT_EQ(file_halstead.total_operators, 0u);
}

TEST(FinalizeIntoTree, EntryThatNeverClosedWritesEmptyLines) {
    MetricTreeBuilder b(SourceSpan{0, 50, 1, 5});
    b.open(SpaceKind::function(), std::nullopt, SourceSpan{0, 10, 1, 2});
    b.current().metrics.set_int("loc.sloc", 2);
    b.current().metrics.set_int("cyclomatic", 1);
    b.close();
    MetricSpace tree = b.finish();
    SpaceRangeTracker t;
    t.record_open(1, 0, 10);
    HalsteadBuilder file_halstead;
    LocStats file_loc;
    finalize_into_tree(std::move(t), tree, file_halstead, file_loc);
    expect_metrics(tree.spaces[0].metrics, {{"loc.sloc", I(0)}, {"loc", I(0)}, {"loc.ploc", I(0)}, {"cyclomatic", I(1)}});
    EXPECT_FALSE(tree.spaces[0].metrics.contains("halstead.N1"));
}

TEST(FinalizeIntoTree, DeeplyNestedSpaces) {
    // Built without States so that only the tracker and the overlay work per level.
    constexpr std::uint32_t kDepth = 100000;
    MetricTreeBuilder b(SourceSpan{0, 4 * kDepth, 1, 1});
    SpaceRangeTracker t;
    for (std::uint32_t i = 1; i <= kDepth; ++i) {
        t.record_open(b.open(SpaceKind::closure(), std::nullopt, SourceSpan{i, 4 * kDepth - i, 1, 1}), i,
                      4 * kDepth - i);
    }
    for (std::uint32_t i = kDepth; i >= 1; --i) {
        LocStats loc;
        loc.span_known = true;
        if (i == kDepth) loc.observe_code_line(1);
        t.record_close(i, loc, 0);
        b.close();
    }
    HalsteadBuilder file;
    LocStats file_loc;
    t.observe_operator(kDepth, kDepth, op("+"), file);                // innermost
    t.observe_operand(1, 1, operand("a"), file);                      // outermost only
    t.observe_operand(4 * kDepth, 4 * kDepth, operand("b"), file);    // file level
    MetricSpace root = b.finish();
    finalize_into_tree(std::move(t), root, file, file_loc);

    EXPECT_EQ(file.total_operators, 1u);
    EXPECT_EQ(file.total_operands, 2u);
    EXPECT_EQ(file_loc.ploc(), 1u);
    const MetricSpace* space = &root;
    std::uint32_t depth = 0;
    while (!space->spaces.empty()) {
        space = &space->spaces[0];
        ++depth;
        if (depth == 1) expect_metrics(space->metrics, {{"halstead.N1", I(1)}, {"halstead.N2", I(1)}, {"loc.ploc", I(1)}});
    }
    EXPECT_EQ(depth, kDepth);
    expect_metrics(space->metrics, {{"halstead.N1", I(1)}, {"halstead.N2", I(0)}, {"loc.ploc", I(1)}, {"loc.sloc", I(1)}});
}

// Distinct keys per nest, counted by the tracker, against sets of the keys
// of every entry in the nest: for keys routed in the order of a walk, and for
// the same keys in a shuffled order.
TEST(FinalizeIntoTree, DistinctKeysOfEveryNestMatchTheUnionOfItsEntries) {
    std::mt19937 rng(777);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const bool walk_order = round % 2 == 0;
        // A random nest of spaces; keys are observed as the walk passes.
        struct Seen {
            std::optional<std::size_t> entry;
            bool operand;
            std::string key;
        };
        // Events of a walk: open (-1), close (-2) or observe seen[n] (n).
        std::vector<Seen> seen;
        std::vector<std::optional<std::size_t>> parents;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        std::vector<int> events;
        std::vector<std::size_t> chain;
        const auto close_innermost = [&](std::uint32_t at) {
            ranges[chain.back()].second = at;
            chain.pop_back();
            events.push_back(-2);
        };
        std::uint32_t pos = 0;
        for (int step = 0; step < 60; ++step, ++pos) {
            const unsigned what = rng() % 6;
            if (what == 0 && chain.size() < 8) {
                parents.push_back(chain.empty() ? std::nullopt : std::optional<std::size_t>(chain.back()));
                chain.push_back(ranges.size());
                ranges.emplace_back(pos, 0);
                events.push_back(-1);
            } else if (what == 1 && !chain.empty()) {
                close_innermost(pos);
            } else {
                events.push_back(static_cast<int>(seen.size()));
                seen.push_back(Seen{chain.empty() ? std::nullopt : std::optional<std::size_t>(chain.back()),
                                    rng() % 2 == 0, std::string(1, static_cast<char>('a' + rng() % 5))});
            }
        }
        while (!chain.empty()) close_innermost(pos++);

        MetricTreeBuilder b(SourceSpan{0, pos, 1, 1});
        SpaceRangeTracker t;
        t.share_keys(std::make_shared<HalsteadKeys>());
        HalsteadBuilder file;
        file.keys = std::make_shared<HalsteadKeys>();  // a numbering of its own
        file.observe_operator(op("file"));
        const auto observe = [&](const Seen& s) {
            if (s.operand) {
                t.observe_operand_in(s.entry, operand(s.key.c_str()), file);
            } else {
                t.observe_operator_in(s.entry, op(s.key.c_str()), file);
            }
        };
        std::vector<SpaceId> ids;
        for (const int event : events) {
            if (event == -1) {
                const auto [start, end] = ranges[ids.size()];
                ids.push_back(b.open(SpaceKind::function(), std::nullopt, SourceSpan{start, end, 1, 1}));
                t.record_open(ids.back(), start, end);
            } else if (event == -2) {
                b.close();
            } else if (walk_order) {
                observe(seen[static_cast<std::size_t>(event)]);
            }
        }
        if (!walk_order) {
            std::shuffle(seen.begin(), seen.end(), rng);
            for (const Seen& s : seen) observe(s);
        }
        MetricSpace root = b.finish();
        LocStats file_loc;
        finalize_into_tree(std::move(t), root, file, file_loc);

        std::vector<const MetricSpace*> spaces(parents.size(), nullptr);
        std::vector<const MetricSpace*> pending{&root};
        while (!pending.empty()) {
            const MetricSpace* s = pending.back();
            pending.pop_back();
            const auto at = std::find(ids.begin(), ids.end(), s->id);
            if (at != ids.end()) spaces[static_cast<std::size_t>(at - ids.begin())] = s;
            for (const MetricSpace& child : s->spaces) pending.push_back(&child);
        }
        const auto in_nest = [&](std::optional<std::size_t> entry, std::size_t of) {
            for (; entry; entry = parents[*entry]) {
                if (*entry == of) return true;
            }
            return false;
        };
        for (std::size_t e = 0; e < parents.size(); ++e) {
            SCOPED_TRACE(e);
            std::set<std::string> operators, operands;
            std::int64_t total_operators = 0, total_operands = 0;
            for (const Seen& s : seen) {
                if (!in_nest(s.entry, e)) continue;
                (s.operand ? operands : operators).insert(s.key);
                ++(s.operand ? total_operands : total_operators);
            }
            if (total_operators + total_operands == 0) continue;
            ASSERT_NE(spaces[e], nullptr);
            expect_metrics(spaces[e]->metrics, {{"halstead.n1", I(static_cast<std::int64_t>(operators.size()))},
                                                {"halstead.N1", I(total_operators)},
                                                {"halstead.n2", I(static_cast<std::int64_t>(operands.size()))},
                                                {"halstead.N2", I(total_operands)}});
        }
        std::set<std::string> operators{"file"}, operands;
        for (const Seen& s : seen) (s.operand ? operands : operators).insert(s.key);
        EXPECT_EQ(file.operators.size(), operators.size());
        EXPECT_EQ(file.operands.size(), operands.size());
        EXPECT_EQ(file.total_operators + file.total_operands, seen.size() + 1);
    }
}

}  // namespace
}  // namespace zarnu_metrics
