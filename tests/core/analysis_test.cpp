#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis.hpp"
#include "core/saturate.hpp"

using namespace zarnu_core;

namespace {
MetricContribution contrib(std::uint32_t s, std::uint32_t e, const char* metric, const char* reason, double amount) {
    return MetricContribution{MetricKey(metric), SourceSpan{s, e, 1, 1}, amount, reason};
}
}  // namespace

TEST(ContributionCollector, SortsBySpanMetricReasonThenTotalOrderAmount) {
    ContributionCollector c;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    c.add(contrib(10, 20, "m", "b", 1.0));
    c.add(contrib(10, 20, "m", "a", 5.0));
    c.add(contrib(5, 100, "m", "z", 0.0));  // earlier start wins despite larger end
    c.add(contrib(10, 20, "m", "b", nan));
    c.add(contrib(10, 20, "m", "b", -nan));
    c.add(contrib(10, 20, "m", "b", 0.5));
    c.add(contrib(10, 20, "m", "b", -0.0));
    c.add(contrib(10, 20, "m", "b", 0.0));
    auto out = std::move(c).finish();
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].reason, "z");
    EXPECT_EQ(out[1].reason, "a");
    EXPECT_TRUE(std::isnan(out[2].amount) && std::signbit(out[2].amount));
    EXPECT_TRUE(std::signbit(out[3].amount) && out[3].amount == 0.0);
    EXPECT_TRUE(!std::signbit(out[4].amount) && out[4].amount == 0.0);
    EXPECT_EQ(out[5].amount, 0.5);
    EXPECT_EQ(out[6].amount, 1.0);
    EXPECT_TRUE(std::isnan(out[7].amount) && !std::signbit(out[7].amount));
}

TEST(ContributionCollector, EqualEntriesKeepInsertionOrder) {
    ContributionCollector c;
    auto a = contrib(1, 2, "m", "r", 1.0);
    a.span.start_line = 7;  // lines take no part in the order
    c.add(a);
    c.add(contrib(1, 2, "m", "r", 1.0));
    auto out = std::move(c).finish();
    EXPECT_EQ(out[0].span.start_line, 7u);
    EXPECT_EQ(out[1].span.start_line, 1u);
}

TEST(MetricSet, ReplacesAndIteratesInKeyOrder) {
    MetricSet s;
    s.set_int("cyclomatic.max", 1);
    s.set_int("cyclomatic", 2);
    s.set_float("cyclomatic.avg", 3.0);
    s.set_int("cyclomatic", 4);
    std::vector<std::string> keys;
    for (const auto& [k, v] : s) keys.push_back(k.str());
    EXPECT_EQ(keys, (std::vector<std::string>{"cyclomatic", "cyclomatic.avg", "cyclomatic.max"}));
    EXPECT_EQ(s.get("cyclomatic")->as_int(), 4);
    EXPECT_NE(MetricValue::floating(3.0), MetricValue::integer(3));
}

TEST(AnalysisError, TextForms) {
    EXPECT_EQ(AnalysisError::no_registered_analyzer(Language::Sql).to_string(),
              "language `Sql` has no registered analyzer in this build");
    EXPECT_EQ(AnalysisError::unsupported_language(Language::PowerShell).to_string(),
              "unsupported language: PowerShell");
    EXPECT_EQ(AnalysisError::io("x").to_string(), "io error: x");
    EXPECT_EQ(AnalysisError::internal_invariant("y").to_string(), "internal invariant: y");
}

TEST(Saturation, AddsAndCastsClamp) {
    EXPECT_EQ(sat_add(kU32Max, 1), kU32Max);
    EXPECT_EQ(sat_add(kU32Max - 1, 1), kU32Max);
    EXPECT_EQ(sat_sub(3, 5), 0u);
    EXPECT_EQ(saturating_cast<std::int64_t>(1e20), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_cast<std::int64_t>(-1e20), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(saturating_cast<std::int64_t>(std::nan("")), 0);
    EXPECT_EQ(saturating_cast<std::int64_t>(-2.7), -2);
    EXPECT_EQ(saturating_cast<std::uint32_t>(5e9), kU32Max);
}

TEST(MetricSpace, DeepTreesDestroyAndCloneWithoutRecursion) {
    MetricSpace root(0, SpaceKind::unit(), std::nullopt, SourceSpan{});
    MetricSpace* cur = &root;
    for (std::uint32_t i = 1; i <= 200000; ++i) {
        cur->spaces.emplace_back(i, SpaceKind::closure(), std::nullopt, SourceSpan{});
        cur = &cur->spaces.back();
    }
    MetricSpace copy = root.clone();
    const MetricSpace* c = &copy;
    std::uint32_t depth = 0;
    while (!c->spaces.empty()) {
        c = &c->spaces[0];
        ++depth;
    }
    EXPECT_EQ(depth, 200000u);
    EXPECT_EQ(c->id, 200000u);
}

TEST(MetricSpace, DeepTreesWithSiblingsCloneAndDestroy) {
    // Every level: a leaf, the way down, and a space with a child of its own.
    MetricSpace root(0, SpaceKind::unit(), std::nullopt, SourceSpan{});
    MetricSpace* cur = &root;
    std::uint32_t id = 1;
    for (int level = 0; level < 100000; ++level) {
        cur->spaces.emplace_back(id++, SpaceKind::function(), std::nullopt, SourceSpan{});
        cur->spaces.emplace_back(id++, SpaceKind::closure(), std::nullopt, SourceSpan{});
        cur->spaces.emplace_back(id++, SpaceKind::class_(), std::nullopt, SourceSpan{});
        cur->spaces.back().spaces.emplace_back(id++, SpaceKind::function(), std::nullopt, SourceSpan{});
        cur = &cur->spaces[1];
    }
    MetricSpace copy = root.clone();
    std::vector<const MetricSpace*> pending{&copy};
    std::uint64_t count = 0, id_sum = 0;
    while (!pending.empty()) {
        const MetricSpace* s = pending.back();
        pending.pop_back();
        ++count;
        id_sum += s->id;
        for (const MetricSpace& c : s->spaces) pending.push_back(&c);
    }
    EXPECT_EQ(count, std::uint64_t{id});
    EXPECT_EQ(id_sum, std::uint64_t{id} * (id - 1) / 2);
    root = std::move(root.spaces[1]);  // drops the rest of the tree at once
    EXPECT_EQ(root.id, 2u);
}

TEST(MetricSet, BulkInsertSortsOnceAndLastWriteWins) {
    MetricSet s;
    s.set_int("b", 1);
    s.set_int("d", 1);
    {
        MetricSet::BulkInsert bulk(s);
        s.set_int("c", 1);
        s.set_int("d", 2);  // replaces an existing key
        s.set_int("a", 1);
        s.set_int("c", 3);  // a later write in the same batch wins
        s.set_float("e", 0.5);
    }
    std::vector<std::pair<std::string, double>> got;
    for (const auto& [k, v] : s) got.emplace_back(k.str(), v.to_double());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"a", 1}, {"b", 1}, {"c", 3}, {"d", 2}, {"e", 0.5}}));
    s.set_int("ab", 7);  // ordinary inserts keep the order afterwards
    EXPECT_EQ(std::next(s.begin())->first.view(), "ab");
}

// A batch already in key order is kept as written only when it follows the
// keys before it; otherwise it is merged like any other.
TEST(MetricSet, BulkInsertInKeyOrder) {
    using Keys = std::vector<std::pair<std::string, std::int64_t>>;
    struct Case {
        const char* name;
        Keys before, batch, expected;
    } cases[] = {
        {"after every key", {{"a", 1}, {"b", 1}}, {{"c", 2}, {"d", 2}}, {{"a", 1}, {"b", 1}, {"c", 2}, {"d", 2}}},
        {"into an empty set", {}, {{"a", 2}, {"b", 2}}, {{"a", 2}, {"b", 2}}},
        {"starting on the last key", {{"a", 1}, {"b", 1}}, {{"b", 2}, {"c", 2}}, {{"a", 1}, {"b", 2}, {"c", 2}}},
        {"among the keys", {{"a", 1}, {"d", 1}}, {{"b", 2}, {"c", 2}}, {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 1}}},
        {"a repeat in order", {}, {{"a", 2}, {"a", 3}}, {{"a", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetricSet s;
        for (const auto& [k, v] : c.before) s.set_int(k, v);
        {
            MetricSet::BulkInsert bulk(s);
            for (const auto& [k, v] : c.batch) s.set_int(k, v);
        }
        Keys got;
        for (const auto& [k, v] : s) got.emplace_back(k.str(), static_cast<std::int64_t>(v.to_double()));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(MetricSet, LayoutFillGivesWhatPlainInsertsGive) {
    // The layout's keys in write order: not the byte order. Kept like every
    // layout, for the rest of the process.
    static const MetricLayout& layout = MetricLayout::of_writes([](MetricSet& m) {
        m.set_int("loc", 0);
        m.set_int("abc.x", 0);
        m.set_float("cyclomatic", 0);
        m.set_int("abc", 0);
    });
    using Write = std::pair<std::string, double>;  // an integer when whole
    struct Case {
        const char* name;
        std::vector<Write> before;  // plain inserts first
        std::vector<Write> writes;  // between begin_fill and end_fill
    } cases[] = {
        {"every key in the layout's order", {}, {{"loc", 1}, {"abc.x", 2}, {"cyclomatic", 0.5}, {"abc", 4}}},
        {"a key left out", {}, {{"loc", 1}, {"abc.x", 2}, {"cyclomatic", 0.5}}},
        {"out of order, a repeat wins", {}, {{"loc", 1}, {"abc", 4}, {"abc.x", 2}, {"cyclomatic", 0.5}, {"loc", 9}}},
        {"a key the layout lacks", {}, {{"loc", 1}, {"abc.x", 2}, {"zeta", 3}, {"cyclomatic", 0.5}, {"abc", 4}}},
        {"a set that was not empty", {{"b", 1}, {"loc", 7}}, {{"loc", 1}, {"abc.x", 2}, {"cyclomatic", 0.5}, {"abc", 4}}},
    };
    auto write = [](MetricSet& m, const Write& w) {
        if (w.second == std::floor(w.second)) {
            m.set_int(w.first, static_cast<std::int64_t>(w.second));
        } else {
            m.set_float(w.first, w.second);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetricSet filled;
        MetricSet expected;
        for (const Write& w : c.before) {
            write(filled, w);
            write(expected, w);
        }
        filled.begin_fill(layout);
        for (const Write& w : c.writes) {
            write(filled, w);
            write(expected, w);
        }
        filled.end_fill();
        EXPECT_TRUE(filled == expected);
        std::vector<std::string> keys;
        for (const auto& [k, v] : filled) keys.push_back(k.str());
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_EQ(keys.size(), expected.size());
        // Later inserts, found or new, in the layout's order and out of it,
        // keep the set whole.
        const std::vector<Write> later = {{"abc", 11}, {"aa", 12}, {"loc", 13}, {"abc.x", 14}, {"cyclomatic", 1.5},
                                          {"abc", 16}, {"abc.x", 17}, {"abc", 18}, {"loc", 19}};
        for (const Write& w : later) {
            write(filled, w);
            write(expected, w);
            EXPECT_TRUE(filled == expected) << w.first;
        }
        EXPECT_EQ(filled.get("abc")->as_int(), 18);
        EXPECT_FALSE(filled.contains("nothing"));
    }
}

// Values in a layout's set come back bit for bit whatever room they take:
// the edges of each width, signed zeros, NaNs, infinities and subnormals,
// filled, read, copied and rewritten to values of other widths.
TEST(MetricSet, LayoutValuesComeBackBitForBit) {
    using L = std::numeric_limits<std::int64_t>;
    using D = std::numeric_limits<double>;
    const std::vector<MetricValue> values = {
        MetricValue::integer(0),
        MetricValue::integer(1),
        MetricValue::integer(-1),
        MetricValue::integer(127),
        MetricValue::integer(128),
        MetricValue::integer(-128),
        MetricValue::integer(-129),
        MetricValue::integer(32767),
        MetricValue::integer(32768),
        MetricValue::integer(-32769),
        MetricValue::integer(2147483647),
        MetricValue::integer(2147483648),
        MetricValue::integer(-2147483648LL),
        MetricValue::integer(-2147483649LL),
        MetricValue::integer(4294967295LL),
        MetricValue::integer(L::max()),
        MetricValue::integer(L::min()),
        MetricValue::floating(0.0),
        MetricValue::floating(-0.0),
        MetricValue::floating(1.0),
        MetricValue::floating(255.0),
        MetricValue::floating(256.0),
        MetricValue::floating(0.5),
        MetricValue::floating(1.75),
        MetricValue::floating(-3.25),
        MetricValue::floating(1.0 / 3.0),
        MetricValue::floating(65504.0),     // the largest half-precision number
        MetricValue::floating(65520.0),     // just past it
        MetricValue::floating(0x1p-14),     // the smallest normal half
        MetricValue::floating(0x1p-15),     // a half subnormal
        MetricValue::floating(0x1p-140),    // a single-precision subnormal
        MetricValue::floating(1e300),
        MetricValue::floating(-1e-300),
        MetricValue::floating(D::denorm_min()),
        MetricValue::floating(D::infinity()),
        MetricValue::floating(-D::infinity()),
        MetricValue::floating(D::quiet_NaN()),
        MetricValue::floating(-D::quiet_NaN()),
        MetricValue::floating(std::bit_cast<double>(0x7FF8000000000001ULL)),  // NaN with a payload
        MetricValue::floating(std::bit_cast<double>(0x7FF0000020000000ULL)),  // signalling NaN
        MetricValue::floating(static_cast<double>(std::numeric_limits<float>::max())),
    };
    const std::size_t n = values.size();
    const auto key = [](std::size_t i) { return "k" + std::to_string(100 + i); };
    static const MetricLayout& layout = MetricLayout::of_writes([&](MetricSet& m) {
        for (std::size_t i = 0; i < n; ++i) m.set_int(key(i), 0);
    });
    const auto write = [](MetricSet& m, const std::string& k, MetricValue v) {
        if (v.is_int()) {
            m.set_int(k, v.as_int());
        } else {
            m.set_float(k, v.as_float());
        }
    };
    const auto expect_same = [&](const MetricSet& got, const MetricSet& expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (auto g = got.begin(), e = expected.begin(); e != expected.end(); ++g, ++e) {
            EXPECT_EQ(g->first.view(), e->first.view());
            EXPECT_TRUE(g->second == e->second) << g->first.view();
        }
        EXPECT_TRUE(got == expected);
    };
    MetricSet filled;
    MetricSet expected;
    filled.begin_fill(layout);
    for (std::size_t i = 0; i < n; ++i) {
        write(filled, key(i), values[i]);
        write(expected, key(i), values[i]);
    }
    filled.end_fill();
    expect_same(filled, expected);
    for (std::size_t i = 0; i < n; ++i) {
        const auto got = filled.get(key(i));
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(*got == values[i]) << key(i);
    }
    const MetricSet copy = filled;
    // Every slot takes the value of another, from the last to the first and
    // in each direction of width.
    for (std::size_t shift : {1u, 7u, 20u}) {
        for (std::size_t i = n; i-- > 0;) {
            const MetricValue v = values[(i + shift) % n];
            write(filled, key(i), v);
            write(expected, key(i), v);
            expect_same(filled, expected);
        }
    }
    MetricSet original;
    for (std::size_t i = 0; i < n; ++i) write(original, key(i), values[i]);
    expect_same(copy, original);
}

TEST(MetricSpace, MoveAssignFromOwnDescendant) {
    MetricSpace root(0, SpaceKind::unit(), std::nullopt, SourceSpan{});
    root.spaces.emplace_back(1, SpaceKind::function(), std::string("f"), SourceSpan{});
    root.spaces[0].spaces.emplace_back(2, SpaceKind::closure(), std::nullopt, SourceSpan{});
    root = std::move(root.spaces[0]);
    EXPECT_EQ(root.id, 1u);
    EXPECT_EQ(root.name, std::optional<std::string>("f"));
    ASSERT_EQ(root.spaces.size(), 1u);
    EXPECT_EQ(root.spaces[0].id, 2u);
}
