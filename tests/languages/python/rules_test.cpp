// The counting rules of the Python front-end, one small snippet per rule.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "languages/python/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace zarnu_python::testing {
namespace {

using zarnu_core::MetricSpace;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<PythonAnalyzer> front_end{zarnu_test::env_path("ZARNU_PY_FIXTURES"), "sample.py"};

struct RuleCase {
    const char* name;
    const char* code;  // the first space under the root is measured
    std::vector<std::pair<const char*, std::int64_t>> expected;
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, OwnValuesOfTheFirstSpace) {
    const RuleCase& c = GetParam();
    auto analysis = front_end.analyze(c.code);
    EXPECT_TRUE(analysis.diagnostics.empty()) << c.code;
    ASSERT_FALSE(analysis.root.spaces.empty()) << c.code;
    const MetricSpace& space = analysis.root.spaces.front();
    for (const auto& [key, value] : c.expected) EXPECT_EQ(int_metric(space, key), value) << c.name << ": " << key;
}

// "cyclomatic" and "nexit" are the space's own values; the other keys cover
// the subtree, which is the space alone where it has no children.
const RuleCase kRules[] = {
    {"if_elif_else",
     "def f(a):\n    if a:\n        pass\n    elif a > 1:\n        pass\n    else:\n        pass\n",
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 4}, {"loc.lloc", 4}}},
    {"if_nested_in_for",
     "def f(a):\n    for x in a:\n        if x:\n            pass\n",
     {{"cyclomatic", 3}, {"cognitive", 3}, {"abc.conditions", 1}}},
    {"while_else_counts_no_else",
     "def f(a):\n    while a:\n        pass\n    else:\n        pass\n",
     {{"cyclomatic", 2}, {"cognitive", 1}, {"abc.conditions", 1}}},
    {"try_except_finally",
     "def f(a):\n    try:\n        pass\n    except E:\n        if a:\n            pass\n    except:\n        pass\n"
     "    finally:\n        pass\n",
     {{"cyclomatic", 4}, {"cognitive", 4}, {"abc.conditions", 3}, {"loc.lloc", 6}}},
    {"match_cases",
     "def f(a):\n    match a:\n        case 1:\n            pass\n        case _:\n            pass\n",
     {{"cyclomatic", 3}, {"cognitive", 1}, {"abc.conditions", 2}}},
    {"case_guard_is_a_decision",
     "def f(p):\n    match p:\n        case [x] if x > 0:\n            pass\n",
     {{"cyclomatic", 3}, {"cognitive", 2}, {"abc.conditions", 3}, {"abc.branches", 0}}},
    {"conditional_expression",
     "def f(a, b, c):\n    return a if b else c\n",
     {{"cyclomatic", 2}, {"cognitive", 1}, {"abc.conditions", 1}, {"nexit", 1}, {"nargs", 3}}},
    {"comprehension_clauses",
     "def f(a):\n    return [x for x in a if x for y in x]\n",
     {{"cyclomatic", 4}, {"cognitive", 3}, {"abc.conditions", 1}}},
    {"boolean_run_of_one_operator",
     "def f(a, b, c):\n    return a and b and c\n",
     {{"cyclomatic", 3}, {"cognitive", 1}, {"abc.conditions", 2}}},
    {"boolean_change_of_operator",
     "def f(a, b, c):\n    return a and b or c\n",
     {{"cyclomatic", 3}, {"cognitive", 2}}},
    {"not_breaks_the_run",
     "def f(a, b, c):\n    return a and not (b and c)\n",
     {{"cyclomatic", 3}, {"cognitive", 2}}},
    {"each_statement_starts_a_new_run",
     "def f(a, b, c, d):\n    x = a and b\n    y = c and d\n",
     {{"cyclomatic", 3}, {"cognitive", 2}, {"abc.assignments", 2}, {"loc.lloc", 2}}},
    {"comparison_chain",
     "def f(a, b, c):\n    return a < b < c is not None\n",
     {{"cyclomatic", 1}, {"abc.conditions", 3}}},
    {"exits",
     "def f(a):\n    yield 1\n    yield from a\n    raise E\n    return\n",
     {{"nexit", 4}, {"loc.lloc", 4}}},
    {"branches_are_calls",
     "def f():\n    g(h(1)).m()\n",
     {{"abc.branches", 3}}},
    {"assignments",
     "def f():\n    a = b = 1\n    c += 1\n    d: int\n    e: int = 2\n    if (g := 3):\n        pass\n",
     {{"abc.assignments", 5}}},
    {"parameters",
     "def f(self, a, /, b=1, *args, c: int = 2, d, **kw):\n    pass\n",
     {{"nargs", 7}, {"nargs.functions_max", 7}}},
    {"bare_star_is_no_parameter",
     "def f(a, *, b):\n    pass\n",
     {{"nargs", 2}}},
    {"lambda_is_a_closure",
     "g = lambda a, b=1, *c: a\n",
     {{"nom.closures", 1}, {"nargs.total_closures", 3}, {"nargs.total_functions", 0}}},
    {"nested_function_nests",
     "def f():\n    def g():\n        if a:\n            pass\n",
     {{"cognitive", 2}, {"nom.functions", 2}}},
    {"lambda_body_nests",
     "def f(b):\n    return lambda: (1 if b else 2)\n",
     {{"cognitive", 2}, {"nom.closures", 1}, {"nexit", 1}}},
    {"async_forms",
     "async def f(a):\n    async for x in a:\n        async with x:\n            await x\n",
     {{"cyclomatic", 2}, {"cognitive", 1}, {"loc.lloc", 3}}},
};

INSTANTIATE_TEST_SUITE_P(Python, Rules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(PythonRules, DecoratedDefinitionIsOneLogicalLine) {
    auto analysis = front_end.analyze("@dec\n@other(1)\ndef f():\n    pass\n");
    EXPECT_EQ(int_metric(analysis.root, "loc.lloc"), 2);
    // The decorator call belongs to the module, not to the function.
    EXPECT_EQ(int_metric(analysis.root.spaces.at(0), "abc.branches"), 0);
    EXPECT_EQ(int_metric(analysis.root, "abc.branches"), 1);
    EXPECT_EQ(analysis.root.spaces.at(0).span.start_line, 3u);
}

TEST(PythonRules, ClassAttributesAndMethods) {
    const char* code =
        "class C:\n"
        "    x = 1\n"
        "    _y = 2\n"
        "    a, b = 1, 2\n"
        "    z: int\n"
        "    x = 3\n"
        "    def m(self):\n"
        "        self.p = 1\n"
        "        self.x = 2\n"
        "        other.q = 3\n"
        "    @staticmethod\n"
        "    def s(a):\n"
        "        a.r = 1\n"
        "    @classmethod\n"
        "    def c(cls):\n"
        "        cls.k += 1\n"
        "    def _h(self):\n"
        "        def inner():\n"
        "            self.w = 1\n"
        "        (self.t, [self._u, *self.v]) = g()\n";
    auto analysis = front_end.analyze(code);
    const MetricSpace& cls = analysis.root.spaces.at(0);
    EXPECT_EQ(cls.kind, zarnu_core::SpaceKind::class_());
    // x, _y, a, b, z, p, k, t, _u, v: ten distinct names, two private.
    EXPECT_EQ(int_metric(cls, "npa.class_attributes"), 10);
    EXPECT_EQ(int_metric(cls, "npa"), 8);
    // m, s, c, _h; `inner` is no method.
    EXPECT_EQ(int_metric(cls, "npm.class_methods"), 4);
    EXPECT_EQ(int_metric(cls, "npm"), 3);
    EXPECT_EQ(int_metric(cls, "nom.functions"), 5);
    // WMC adds the four methods' cyclomatic values, not the nested function's.
    EXPECT_EQ(int_metric(cls, "wmc"), 4);
    // The root carries the class's counts, and a module without classes none.
    EXPECT_EQ(int_metric(analysis.root, "npa"), 8);
    EXPECT_FALSE(front_end.analyze("x = 1\ndef f(self):\n    self.a = 1\n").root.metrics.contains("npa"));
}

TEST(PythonRules, MethodNestingStartsAtTheMethod) {
    auto analysis = front_end.analyze("def outer():\n    class K:\n        def m(self):\n            if a:\n                pass\n");
    const MetricSpace& method = analysis.root.spaces.at(0).spaces.at(0).spaces.at(0);
    EXPECT_EQ(method.name, "m");
    // A function inside a function: the `if` counts 1 + function depth 1.
    EXPECT_EQ(int_metric(method, "cognitive"), 2);
}

}  // namespace
}  // namespace zarnu_python::testing
