// Line, cognitive and Halstead accumulators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/saturate.hpp"
#include "metrics/cognitive.hpp"
#include "metrics/halstead_builder.hpp"
#include "metrics/loc.hpp"

namespace zarnu_metrics {
namespace {

using zarnu_core::kU32Max;

std::vector<std::uint32_t> sorted(const LineSet& set) {
    std::vector<std::uint32_t> out(set.begin(), set.end());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LineSet, KeepsEachLineOnceAcrossGrowthIncludingTheExtremes) {
    LineSet set;
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    std::vector<std::uint32_t> expected{0, kU32Max};
    EXPECT_TRUE(set.insert(0));
    EXPECT_TRUE(set.insert(kU32Max));
    EXPECT_FALSE(set.insert(kU32Max));
    for (std::uint32_t line = 1; line <= 5000; ++line) {
        EXPECT_TRUE(set.insert(line * 64));  // strides that collide in a naive table
        expected.push_back(line * 64);
    }
    for (std::uint32_t line = 1; line <= 5000; ++line) EXPECT_FALSE(set.insert(line * 64));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(set.size(), expected.size());
    EXPECT_EQ(sorted(set), expected);
    EXPECT_TRUE(set.contains(0));
    EXPECT_TRUE(set.contains(kU32Max));
    EXPECT_TRUE(set.contains(64 * 5000));
    EXPECT_FALSE(set.contains(65));
}

TEST(LineSet, UnionAndSwap) {
    LineSet a;
    LineSet b;
    for (std::uint32_t l : {1u, 2u, 3u}) a.insert(l);
    for (std::uint32_t l : {3u, 4u, kU32Max}) b.insert(l);
    a.insert_all(b);
    EXPECT_EQ(sorted(a), (std::vector<std::uint32_t>{1, 2, 3, 4, kU32Max}));
    a.insert_all(a);
    EXPECT_EQ(a.size(), 5u);
    a.swap(b);
    EXPECT_EQ(sorted(a), (std::vector<std::uint32_t>{3, 4, kU32Max}));
    EXPECT_EQ(b.size(), 5u);
}

// One line event: a comment over [start, end] or, with end absent, a code line.
struct LineEvent {
    std::uint32_t start;
    std::optional<std::uint32_t> end;
};
LineEvent comment(std::uint32_t s, std::uint32_t e) { return {s, e}; }
LineEvent code(std::uint32_t l) { return {l, std::nullopt}; }

struct CommentCase {
    const char* name;
    std::vector<LineEvent> events;
    std::uint32_t comment_only;
    std::uint32_t mixed;
    std::uint32_t ploc;
    std::optional<std::uint32_t> remembered;
};

TEST(LocStats, CommentAndCodeLineAccounting) {
    const std::vector<CommentCase> cases{
        {"comment alone on a line", {comment(4, 4)}, 1, 0, 0, 4},
        {"code after a comment on its line", {comment(4, 4), code(4)}, 0, 1, 1, 4},
        {"second code report changes nothing", {comment(4, 4), code(4), code(4)}, 0, 1, 1, 4},
        {"comment starting on a code line", {code(5), comment(5, 7)}, 2, 1, 1, std::nullopt},
        {"comment ending on a code line", {code(7), comment(5, 7)}, 2, 1, 1, std::nullopt},
        {"comment touching no code", {comment(5, 7)}, 3, 0, 0, 7},
        {"two comments on one line count twice", {comment(3, 3), comment(3, 3)}, 2, 0, 0, 3},
        {"code then turns one of two comments mixed", {comment(3, 3), comment(3, 3), code(3)}, 1, 1, 1, 3},
        {"code on a later line keeps the comment only", {comment(3, 3), code(4)}, 1, 0, 1, 3},
        {"reversed comment counts one line", {comment(7, 5)}, 1, 0, 0, 5},
        {"reversed comment on a code line is mixed only", {code(7), comment(7, 5)}, 0, 1, 1, std::nullopt},
        {"multi-line comment then code on its last line", {comment(2, 4), code(4)}, 2, 1, 1, 4},
        {"comment-only count saturates", {comment(0, kU32Max)}, kU32Max, 0, 0, kU32Max},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocStats loc;
        for (const auto& e : c.events) {
            if (e.end) {
                loc.observe_comment(e.start, *e.end);
            } else {
                loc.observe_code_line(e.start);
            }
        }
        EXPECT_EQ(loc.comment_only_lines, c.comment_only);
        EXPECT_EQ(loc.mixed_lines, c.mixed);
        EXPECT_EQ(loc.ploc(), c.ploc);
        EXPECT_EQ(loc.last_comment_end_line, c.remembered);
    }
}

struct DerivedCase {
    const char* name;
    bool span_known;
    std::uint32_t start, end;
    bool end_exclusive;
    std::uint32_t code_lines;  // lines 1..code_lines hold code
    std::uint32_t comment_only, mixed;
    std::uint32_t sloc, cloc, blank;
};

TEST(LocStats, DerivedCounts) {
    const std::vector<DerivedCase> cases{
        {"no span", false, 3, 9, false, 2, 1, 0, 0, 1, 0},
        {"inclusive span", true, 3, 12, false, 4, 2, 1, 10, 3, 4},
        {"exclusive span", true, 3, 12, true, 4, 2, 1, 9, 3, 3},
        {"exclusive span of equal lines", true, 5, 5, true, 0, 0, 0, 0, 0, 0},
        {"end before start, inclusive", true, 9, 3, false, 0, 0, 0, 1, 0, 1},
        {"end before start, exclusive", true, 9, 3, true, 0, 0, 0, 0, 0, 0},
        {"blank stops at zero", true, 1, 10, false, 4, 8, 0, 10, 8, 0},
        {"sloc saturates", true, 0, kU32Max, false, 0, 0, 0, kU32Max, 0, kU32Max},
        {"cloc saturates", true, 1, 1, false, 0, kU32Max, 5, 1, kU32Max, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocStats loc;
        loc.span_known = c.span_known;
        loc.start_line = c.start;
        loc.end_line = c.end;
        loc.end_exclusive = c.end_exclusive;
        for (std::uint32_t l = 1; l <= c.code_lines; ++l) loc.observe_code_line(l);
        loc.comment_only_lines = c.comment_only;
        loc.mixed_lines = c.mixed;
        EXPECT_EQ(loc.sloc(), c.sloc);
        EXPECT_EQ(loc.ploc(), c.code_lines);
        EXPECT_EQ(loc.cloc(), c.cloc);
        EXPECT_EQ(loc.blank(), c.blank);
    }
}

TEST(CognitiveStats, BooleanSequences) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // "!op": negation, "reset", otherwise a boolean operator
        std::uint32_t own;
    };
    const std::vector<Case> cases{
        {"a run of one operator counts once", {"&&", "&&", "&&"}, 1},
        {"each change of operator counts", {"&&", "&&", "&&", "||"}, 2},
        {"alternating operators", {"&&", "||", "&&"}, 3},
        {"a negation breaks the run", {"&&", "!!", "&&"}, 2},
        {"an operator equal to the negation does not count", {"!and", "and"}, 0},
        {"a reset starts a new run", {"&&", "reset", "&&"}, 2},
        {"operators compare by bytes", {"and", "AND"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CognitiveStats stats;
        for (const std::string& step : c.steps) {
            if (step == "reset") {
                stats.bool_sequence.reset();
            } else if (step.size() > 1 && step[0] == '!') {
                stats.bool_sequence.not_operator(step.substr(1));
            } else {
                stats.observe_boolean(step);
            }
        }
        EXPECT_EQ(stats.own, c.own);
    }
}

TEST(CognitiveStats, OwnValueSaturates) {
    CognitiveStats stats;
    stats.own = kU32Max;
    stats.observe_boolean("&&");
    EXPECT_EQ(stats.own, kU32Max);
}

TEST(HalsteadBuilder, KeysAreTextPlusOptionalDetail) {
    HalsteadBuilder h;
    h.observe_operand({"Operand", "x"});
    h.observe_operand({"identifier", "x"});  // other label: another operand
    h.observe_operand({"Operand", "x"});     // same key: one more occurrence
    h.observe_operand({"x"});                // no detail differs from any detail
    h.observe_operator({"+"});
    h.observe_operator({"+"});
    h.observe_operator({"+", "+"});
    EXPECT_EQ(h.operands.size(), 3u);
    EXPECT_EQ(h.total_operands, 4u);
    EXPECT_EQ(h.operators.size(), 2u);
    EXPECT_EQ(h.total_operators, 3u);
    // Keys longer than the inline capacity compare by text too.
    const std::string long_text(40, 'y');
    h.observe_operand({"Operand", long_text});
    h.observe_operand({"Operand", std::string(40, 'y')});
    EXPECT_EQ(h.operands.size(), 4u);
}

TEST(HalsteadBuilder, MergeUnitesKeysAndAddsTotalsWhetherCopiedOrMoved) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "copied");
        HalsteadBuilder parent;
        parent.observe_operator({"+"});
        HalsteadBuilder child;
        for (int i = 0; i < 3; ++i) child.observe_operator({"+"});
        child.observe_operator({"="});
        child.observe_operand({"Operand", "a"});
        if (moved) {
            parent.merge(std::move(child));
        } else {
            parent.merge(child);
            EXPECT_EQ(child.operators.size(), 2u);  // the source stays intact
        }
        EXPECT_EQ(parent.operators.size(), 2u);
        EXPECT_EQ(parent.total_operators, 5u);
        EXPECT_EQ(parent.operands.size(), 1u);
        EXPECT_EQ(parent.total_operands, 1u);
    }
}

TEST(HalsteadBuilder, TotalsSaturate) {
    HalsteadBuilder a;
    a.total_operators = kU32Max - 1;
    HalsteadBuilder b;
    b.observe_operator({"+"});
    b.observe_operator({"+"});
    a.merge(b);
    EXPECT_EQ(a.total_operators, kU32Max);
    a.observe_operator({"-"});
    EXPECT_EQ(a.total_operators, kU32Max);
}

// Strings nested `depth` deep, `"$(` … `1` … `)"`.
std::string nested_strings(std::size_t depth) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += "\"$(";
    out += "1";
    for (std::size_t i = 0; i < depth; ++i) out += ")\"";
    return out;
}

// The `depth` nested strings at the start of `source`, outermost first.
std::vector<std::string_view> nested_texts(std::string_view source, std::size_t depth) {
    const std::size_t size = 5 * depth + 1;
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < depth; ++i) out.push_back(source.substr(3 * i, size - 5 * i));
    return out;
}

TEST(HalsteadKeys, TextsInTheSourceNumberAsCopiesOfThemWould) {
    // Nested texts long and short, with and without a detail; the same
    // texts copied out of the source; a long text repeated at another place
    // of the source; a text that differs from one of them in a middle byte.
    const std::string nest = nested_strings(60);
    std::string changed = nest.substr(15, nest.size() - 25);
    changed[changed.size() / 2] = 'x';
    const std::string repeated = nest.substr(30, nest.size() - 50);
    const std::string source = nest + repeated + changed;
    const std::string_view view(source);
    const std::vector<std::string_view> nested = nested_texts(view, 60);
    std::vector<HalsteadKeyView> keys;
    for (std::string_view t : nested) {
        keys.emplace_back("String", t);
        keys.emplace_back(t);
    }
    const std::vector<std::string> copies(nested.begin(), nested.end());
    for (const std::string& t : copies) keys.emplace_back("String", t);
    keys.emplace_back("String", view.substr(nest.size(), repeated.size()));
    keys.emplace_back("String", view.substr(nest.size() + repeated.size()));
    keys.emplace_back("String", changed);
    keys.emplace_back(view.substr(nest.size()), "detail");
    HalsteadKeys referring;
    referring.refer_to(view);
    HalsteadKeys copying;
    for (const HalsteadKeyView& key : keys) {
        ASSERT_EQ(referring.hash_of(key), HalsteadKeys::hash(key));
        ASSERT_EQ(referring.id(key), copying.id(key));
    }
    // 60 nested texts with and without a detail, the changed one, the last
    // with a detail.
    EXPECT_EQ(referring.size(), 122u);
    EXPECT_EQ(copying.size(), 122u);
    for (std::uint32_t id = 0; id < referring.size(); ++id) ASSERT_EQ(referring.key(id), copying.key(id));
    EXPECT_LT(referring.record_bytes(), copying.record_bytes() / 5);
}

TEST(HalsteadKeys, NestedTextsInTheSourceTakeRecordBytesLinearInTheirNumber) {
    // Copied, the texts of n nested strings would take about 2.5 * n * n
    // bytes.
    std::size_t bytes = 0;
    for (const std::size_t depth : {2000u, 4000u}) {
        SCOPED_TRACE(depth);
        const std::string source = nested_strings(depth);
        HalsteadKeys keys;
        keys.refer_to(source);
        for (std::string_view t : nested_texts(source, depth)) keys.id({"String", t});
        EXPECT_EQ(keys.size(), depth);
        // A head, the label and an offset, or a short text.
        EXPECT_LE(keys.record_bytes(), depth * 32);
        if (bytes != 0) {
            EXPECT_LE(keys.record_bytes(), 2 * bytes + 64);
        }
        bytes = keys.record_bytes();
    }
}

TEST(ItemLog, GivesBackWhatWasPushedInOrderAcrossBlocks) {
    // Empty, within the first block, at its end, and over several blocks.
    for (const std::uint64_t count : {0u, 1u, 8191u, 8192u, 8193u, 20000u}) {
        SCOPED_TRACE(count);
        ItemLog log;
        for (std::uint64_t i = 0; i < count; ++i) log.push_back(i * 3);
        std::vector<std::uint64_t> seen;
        EXPECT_TRUE(log.for_each([&](std::uint64_t item) {
            seen.push_back(item);
            return true;
        }));
        ASSERT_EQ(seen.size(), count);
        for (std::uint64_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], i * 3);
        // Stopping at the item past the first block visits nothing after it.
        std::size_t visited = 0;
        const bool whole = log.for_each([&](std::uint64_t item) {
            ++visited;
            return item != 8192 * 3;
        });
        EXPECT_EQ(whole, count <= 8192);
        EXPECT_EQ(visited, std::min<std::uint64_t>(count, 8193));
    }
}

TEST(StaticOperatorKeys, CountsAsTheTextsWouldWhateverTheirAddresses) {
    // Texts that stay put: the same text at two addresses, and more keys than
    // the look-up keeps at once, so that they displace each other.
    static const char plus_a[] = "+";
    static const char plus_b[] = "+";
    static const std::vector<std::string> many = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 300; ++i) out.push_back("op" + std::to_string(i));
        return out;
    }();
    std::vector<std::string_view> texts = {plus_a, plus_b, "-", plus_a};
    for (int round = 0; round < 3; ++round) {
        for (const std::string& t : many) texts.push_back(t);
    }
    HalsteadBuilder by_text;
    HalsteadBuilder by_address;
    by_address.keys = std::make_shared<HalsteadKeys>();
    // A builder of another numbering, met in the same walk.
    HalsteadBuilder other;
    other.keys = std::make_shared<HalsteadKeys>();
    StaticOperatorKeys keys;
    for (std::string_view t : texts) {
        by_text.observe_operator({t});
        keys.observe(by_address, t);
        keys.observe(other, t);
    }
    for (const HalsteadBuilder* h : {&by_address, &other}) {
        EXPECT_EQ(h->operators.size(), by_text.operators.size());
        EXPECT_EQ(h->total_operators, by_text.total_operators);
    }
    EXPECT_EQ(by_text.operators.size(), 302u);
    EXPECT_EQ(by_address.keys->size(), 302u);
    EXPECT_EQ(other.keys->size(), 302u);
    EXPECT_EQ(by_address.keys->key(by_address.keys->id({"+"})).text.view(), "+");
}

}  // namespace
}  // namespace zarnu_metrics
