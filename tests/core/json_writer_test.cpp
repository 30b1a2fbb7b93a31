#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/json.hpp"

using zarnu_core::json::Array;
using zarnu_core::json::Object;
using zarnu_core::json::Value;
namespace json = zarnu_core::json;

namespace {

std::string float_text(double d) {
    std::string out;
    json::write_float(d, out);
    return out;
}

std::string string_text(std::string_view s) {
    std::string out;
    json::write_string(s, out);
    return out;
}

}  // namespace

TEST(JsonWriter, FloatForms) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {5.0, "5.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.25, "0.25"},
        {-3.5, "-3.5"},
        {100.0, "100.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-5, "0.00001"},
        {1.2345e-5, "0.000012345"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1e21, "1e+21"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        // The double nearest to 9.999999999999999e22 is the one nearest to
        // 1e23, whose shortest form is 1e+23; its upper neighbour needs 17 digits.
        {9.999999999999999e22, "1e+23"},
        {std::nextafter(1e23, 2e23), "1.0000000000000001e+23"},
        {-2.5e100, "-2.5e+100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {-std::numeric_limits<double>::quiet_NaN(), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(float_text(c.value), c.text) << "value " << c.value;
        EXPECT_EQ(json::to_string(Value(c.value)), c.text);
    }
}

TEST(JsonWriter, FloatsReadBackAsTheSameDouble) {
    std::mt19937_64 rng(20261213);
    for (int i = 0; i < 20000; ++i) {
        double d = std::bit_cast<double>(rng());
        if (!std::isfinite(d)) continue;
        // Half of the samples in the plain-notation range.
        if (i % 2 == 0) d = std::ldexp(std::fmod(std::fabs(d), 1.0) + 1.0, static_cast<int>(rng() % 70) - 20);
        const std::string text = float_text(d);
        ASSERT_TRUE(text.find('.') != std::string::npos || text.find('e') != std::string::npos) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)), std::bit_cast<std::uint64_t>(d))
            << text;
    }
}

TEST(JsonWriter, IntegersHaveNoFraction) {
    EXPECT_EQ(json::to_string(Value(3)), "3");
    EXPECT_EQ(json::to_string(Value(-2)), "-2");
    EXPECT_EQ(json::to_string(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(json::to_string(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(json::to_string(Value(std::uint32_t{7})), "7");
    EXPECT_EQ(json::to_string(Value(true)), "true");
    EXPECT_EQ(json::to_string(Value(nullptr)), "null");
}

TEST(JsonWriter, StringEscapes) {
    struct Case {
        std::string input;
        const char* text;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain / text", R"("plain / text")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x0b\x1b", R"("\u000b\u001b")"},
        // DEL and the C1 controls (U+0085, U+009B: a line break and a
        // terminal's control sequence introducer) as escapes too.
        {"\x7f\xc2\x85\xc2\x9b\xc2\xa0", "\"\\u007f\\u0085\\u009b\xc2\xa0\""},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\""},
        {"\xe2\x80\x93", "\"\xe2\x80\x93\""},
        // Bytes that are not UTF-8 become U+FFFD, one per maximal invalid part.
        {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},
        {"\xc3", "\"\xef\xbf\xbd\""},
        {"\xe2\x82" "a", "\"\xef\xbf\xbd" "a\""},
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        // The same value without "##[" (a CI runner's command anywhere in a
        // line), nor marks that reorder the text around them or end a line.
        {"docs/##[warning]doc.md", R"("docs/#\u0023[warning]doc.md")"},
        {"###[ ## [ #[", R"("##\u0023[ ## [ #[")"},
        {"a\xe2\x80\xae" "b\xe2\x81\xa6" "c\xe2\x80\xa8" "d\xe2\x80\xa9", R"("a\u202eb\u2066c\u2028d\u2029")"},
    };
    for (const Case& c : cases) EXPECT_EQ(string_text(c.input), c.text);
}

namespace {

Value sample() {
    Object inner;
    inner.insert("list", Array{Value(1), Value(2.0), Value("x")});
    inner.insert("empty_list", Value::array());
    inner.insert("empty_object", Value::object());
    Object o;
    o.insert("zeta", Value(nullptr));
    o.insert("alpha", Value(std::move(inner)));
    o.insert("k\"ey", Value(false));
    return Value(std::move(o));
}

}  // namespace

TEST(JsonWriter, CompactAndPrettyLayouts) {
    const Value v = sample();
    EXPECT_EQ(json::to_string(v),
              R"({"zeta":null,"alpha":{"list":[1,2.0,"x"],"empty_list":[],"empty_object":{}},"k\"ey":false})");
    EXPECT_EQ(json::to_string_pretty(v),
              "{\n"
              "  \"zeta\": null,\n"
              "  \"alpha\": {\n"
              "    \"list\": [\n"
              "      1,\n"
              "      2.0,\n"
              "      \"x\"\n"
              "    ],\n"
              "    \"empty_list\": [],\n"
              "    \"empty_object\": {}\n"
              "  },\n"
              "  \"k\\\"ey\": false\n"
              "}");
    EXPECT_EQ(json::to_string_pretty(Value::array()), "[]");
    EXPECT_EQ(json::to_string_pretty(Value::object()), "{}");
    EXPECT_EQ(json::to_string_pretty(Value(1.0)), "1.0");
}

TEST(JsonValue, InsertKeepsOrderAndReplacesInPlace) {
    Object o;
    o.insert("b", Value(1));
    o.insert("a", Value(2));
    o.insert("b", Value(3));
    EXPECT_EQ(json::to_string(Value(std::move(o))), R"({"b":3,"a":2})");
}

TEST(JsonValue, CopyIsDeepAndIndependent) {
    Value original = sample();
    Value copy = original;
    copy.as_object().find("alpha")->as_object().insert("list", Value("changed"));
    EXPECT_NE(json::to_string(copy), json::to_string(original));
    EXPECT_EQ(json::to_string(Value(original)), json::to_string(sample()));
    // Assigning a value its own descendant keeps the descendant intact.
    Value self = sample();
    self = Value(*self.as_object().find("alpha"));
    EXPECT_EQ(json::to_string(self), R"({"list":[1,2.0,"x"],"empty_list":[],"empty_object":{}})");
    Value moved = sample();
    moved = std::move(moved.as_object()[1].value);
    EXPECT_EQ(json::to_string(moved), R"({"list":[1,2.0,"x"],"empty_list":[],"empty_object":{}})");
}

namespace {

constexpr int kDeep = 100000;

Value nested_arrays(int depth) {
    Value v = Value::array();
    for (int i = 1; i < depth; ++i) {
        Array a;
        a.push_back(std::move(v));
        v = Value(std::move(a));
    }
    return v;
}

Value nested_objects(int depth) {
    Value v = Value(1);
    for (int i = 0; i < depth; ++i) {
        Object o;
        o.insert("a", std::move(v));
        v = Value(std::move(o));
    }
    return v;
}

}  // namespace

TEST(JsonValue, DeepNestingWritesCopiesAndDestroysWithoutRecursion) {
    {
        Value arrays = nested_arrays(kDeep);
        const std::string text = json::to_string(arrays);
        EXPECT_EQ(text, std::string(kDeep, '[') + std::string(kDeep, ']'));
        Value copy = arrays;
        EXPECT_EQ(json::to_string(copy).size(), text.size());
    }
    {
        Value objects = nested_objects(kDeep);
        const std::string text = json::to_string(objects);
        std::string expected;
        for (int i = 0; i < kDeep; ++i) expected += "{\"a\":";
        expected += '1';
        expected.append(kDeep, '}');
        EXPECT_EQ(text, expected);
    }
    {
        // Containers with siblings before and after the deep one, in arrays
        // and objects alike.
        Value v = Value(0);
        for (int i = 0; i < kDeep; ++i) {
            Array after;
            after.push_back(Value(3));
            Object tail;
            tail.insert("q", Value(std::move(after)));
            Array a;
            a.push_back(Value(2));
            a.push_back(std::move(v));
            a.push_back(Value(std::move(tail)));
            Array before;
            before.push_back(Value(1));
            Object o;
            o.insert("p", Value(std::move(before)));
            o.insert("a", Value(std::move(a)));
            v = Value(std::move(o));
        }
        std::string expected;
        for (int i = 0; i < kDeep; ++i) expected += R"({"p":[1],"a":[2,)";
        expected += '0';
        for (int i = 0; i < kDeep; ++i) expected += R"(,{"q":[3]}]})";
        EXPECT_EQ(json::to_string(v), expected);
    }
}

TEST(JsonValue, DeepNestingPrettyIndentsEveryLevel) {
    // Pretty text grows with the square of the depth, so stay moderate here.
    constexpr int depth = 2000;
    const std::string text = json::to_string_pretty(nested_arrays(depth));
    std::string expected;
    for (int i = 0; i < depth - 1; ++i) expected += std::string(2 * i, ' ') + "[\n";
    expected.append(2 * (depth - 1), ' ').append("[]");
    for (int i = depth - 2; i >= 0; --i) expected += "\n" + std::string(2 * i, ' ') + "]";
    EXPECT_EQ(text, expected);
}
