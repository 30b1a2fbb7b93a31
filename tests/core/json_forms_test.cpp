#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/json_forms.hpp"

using namespace zarnu_core;

TEST(JsonForms, EmptyRootUnit) {
    MetricSpace root(0, SpaceKind::unit(), std::nullopt, SourceSpan{0, 0, 1, 1});
    EXPECT_EQ(json::to_string(serialize(root)),
              R"({"id":0,"kind":"unit","name":null,)"
              R"("span":{"start_byte":0,"end_byte":0,"start_line":1,"end_line":1},"metrics":{},"spaces":[]})");
}

TEST(JsonForms, MetricSetOrderAndValueForms) {
    MetricSet m;
    m.set_int("cyclomatic.sum", 4);
    m.set_int("cyclomatic", 3);
    m.set_float("cognitive", 3.0);
    m.set_float("npa.average", std::numeric_limits<double>::quiet_NaN());
    m.set_float("halstead.volume", -std::numeric_limits<double>::infinity());
    m.set_int("abc.branches", -2);
    m.set_float("mi.sei", 0.25);
    EXPECT_EQ(json::to_string(metric_set_to_value(m)),
              R"({"abc.branches":-2,"cognitive":3.0,"cyclomatic":3,"cyclomatic.sum":4,)"
              R"("halstead.volume":null,"mi.sei":0.25,"npa.average":null})");
}

TEST(JsonForms, SpaceKindsNamesAndChildOrder) {
    MetricSpace root(0, SpaceKind::unit(), std::nullopt, SourceSpan{0, 40, 1, 4});
    MetricSpace stmt(1, SpaceKind::custom("sql.statement"), std::nullopt, SourceSpan{0, 10, 1, 1});
    stmt.metrics.set_int("sql.statement.lines", 1);
    MetricSpace cls(2, SpaceKind::class_(), std::string("Shape \"A\""), SourceSpan{11, 40, 2, 4});
    cls.spaces.emplace_back(3, SpaceKind::function(), std::string("area"), SourceSpan{20, 30, 3, 3});
    cls.spaces.emplace_back(4, SpaceKind::closure(), std::nullopt, SourceSpan{31, 39, 4, 4});
    root.spaces.push_back(std::move(stmt));
    root.spaces.push_back(std::move(cls));
    EXPECT_EQ(json::to_string(serialize(root)),
              R"({"id":0,"kind":"unit","name":null,"span":{"start_byte":0,"end_byte":40,"start_line":1,"end_line":4},)"
              R"("metrics":{},"spaces":[)"
              R"({"id":1,"kind":{"custom":"sql.statement"},"name":null,)"
              R"("span":{"start_byte":0,"end_byte":10,"start_line":1,"end_line":1},)"
              R"("metrics":{"sql.statement.lines":1},"spaces":[]},)"
              R"({"id":2,"kind":"class","name":"Shape \"A\"",)"
              R"("span":{"start_byte":11,"end_byte":40,"start_line":2,"end_line":4},"metrics":{},"spaces":[)"
              R"({"id":3,"kind":"function","name":"area",)"
              R"("span":{"start_byte":20,"end_byte":30,"start_line":3,"end_line":3},"metrics":{},"spaces":[]},)"
              R"({"id":4,"kind":"closure","name":null,)"
              R"("span":{"start_byte":31,"end_byte":39,"start_line":4,"end_line":4},"metrics":{},"spaces":[]}]}]})");
}

TEST(JsonForms, SpanMemberAndUnsignedFields) {
    json::Object o;
    o.insert("code", "x");
    add_span_member(o, SourceSpan{0, 4294967295u, 1, 4294967295u});
    EXPECT_EQ(json::to_string(json::Value(std::move(o))),
              R"({"code":"x","span":{"start_byte":0,"end_byte":4294967295,"start_line":1,"end_line":4294967295}})");
}

TEST(JsonForms, DeepSpaceTreeSerializesWithoutRecursion) {
    constexpr std::uint32_t depth = 100000;
    MetricSpace chain(depth, SpaceKind::closure(), std::nullopt, SourceSpan{});
    for (std::uint32_t id = depth; id-- > 0;) {
        MetricSpace parent(id, id == 0 ? SpaceKind::unit() : SpaceKind::closure(), std::nullopt, SourceSpan{});
        parent.spaces.push_back(std::move(chain));
        chain = std::move(parent);
    }
    const std::string text = json::to_string(serialize(chain));
    const std::string leaf = R"("id":100000,"kind":"closure")";
    EXPECT_NE(text.find(leaf), std::string::npos);
    EXPECT_EQ(text.size() - text.find(leaf), leaf.size() + std::string(R"(,"name":null,"span":{"start_byte":0,"end_byte":0,"start_line":0,"end_line":0},"metrics":{},"spaces":[]})").size() + 2 * depth);
}

TEST(JsonForms, WrittenTextEqualsTheValueForm) {
    MetricSpace root(0, SpaceKind::unit(), std::nullopt, SourceSpan{0, 40, 1, 4});
    root.metrics.set_float("mi.sei", std::numeric_limits<double>::quiet_NaN());
    root.metrics.set_int("cyclomatic", 2);
    MetricSpace cls(1, SpaceKind::custom("sql.statement"), std::string("T\n"), SourceSpan{1, 39, 1, 4});
    cls.spaces.emplace_back(2, SpaceKind::function(), std::nullopt, SourceSpan{2, 3, 2, 2});
    cls.spaces.back().metrics.set_float("halstead.volume", 1.5);
    cls.spaces.emplace_back(3, SpaceKind::closure(), std::nullopt, SourceSpan{4, 5, 3, 3});
    root.spaces.push_back(std::move(cls));
    MetricSpace leaf(4, SpaceKind::closure(), std::nullopt, SourceSpan{});
    for (const MetricSpace* space : {&root, &leaf}) {
        for (bool pretty : {false, true}) {
            std::string text;
            json::Writer writer(text, pretty);
            write(*space, writer);
            std::string expected;
            json::write(serialize(*space), expected, pretty);
            EXPECT_EQ(text, expected) << "pretty " << pretty;
        }
    }
}
