#include "languages/c/analyzer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "languages/c/macro_idioms.hpp"
#include "languages/c/walker.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::LanguageAnalysis;
using zarnu_core::SpaceKind;
using zarnu_test::find_space;
using zarnu_test::int_metric;
using zarnu_test::MetricCase;

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

// Valid code has no diagnostic; a typo is one syntax error at its line, and
// the file is measured all the same.
void expect_c_error_at(const LanguageAnalysis& a, std::optional<std::uint32_t> line) {
    if (!line) {
        EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        return;
    }
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].code, "c.syntax_error");
    EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
    EXPECT_EQ(a.diagnostics[0].message, "tree-sitter error node at line " + std::to_string(*line));
    EXPECT_FALSE(a.root.metrics.empty());
}

TEST(CHooks, EveryRuleNamesAGrammarKind) {
    EXPECT_EQ(zarnu_c::walker::hooks().rules().unmatched(), std::vector<std::string>{});
}

// Values worked out by hand from the counting rules, one row per fact.
const MetricCase kCases[] = {
    // if / else-if chain with "&&" and "||".
    {"if_else_if.c", "classify", "cyclomatic", 5},
    {"if_else_if.c", "classify", "cognitive", 4},
    {"if_else_if.c", "classify", "abc.conditions", 5},
    {"if_else_if.c", "classify", "nexit", 3},
    {"if_else_if.c", "classify", "loc.lloc", 6},
    {"if_else_if.c", "classify", "nargs", 2},
    {"if_else_if.c", "classify", "loc.sloc", 8},
    {"if_else_if.c", "", "loc.sloc", 8},
    {"if_else_if.c", "", "cyclomatic.sum", 6},
    // main(void): no arguments, one exit; the block itself is no logical line.
    {"main_void.c", "main", "nargs", 0},
    {"main_void.c", "main", "nexit", 1},
    {"main_void.c", "main", "loc.lloc", 2},
    {"main_void.c", "main", "loc.sloc", 3},
    {"main_void.c", "", "loc.sloc", 3},
    // Operators ( ) { return ; }, operands int main void 0.
    {"main_void.c", "main", "halstead.n1", 6},
    {"main_void.c", "main", "halstead.N1", 6},
    {"main_void.c", "main", "halstead.n2", 4},
    {"main_void.c", "main", "halstead.N2", 4},
    // Argument counts through declarator chains.
    {"declarators.c", "with_varargs", "nargs", 1},
    {"declarators.c", "empty_list", "nargs", 0},
    {"declarators.c", "void_pointer", "nargs", 1},
    {"declarators.c", "const_void", "nargs", 1},
    {"declarators.c", "returns_pointer", "nargs", 2},
    {"declarators.c", "returns_pointer", "loc.sloc", 1},
    {"declarators.c", "", "loc.lloc", 13},
    {"declarators.c", "", "nom.functions", 6},
    // Boolean sequences.
    {"expressions.c", "three_ands", "cognitive", 1},
    {"expressions.c", "and_inside_or", "cognitive", 2},
    {"expressions.c", "two_statements", "cognitive", 2},
    // ABC.
    {"expressions.c", "assignments", "abc.assignments", 4},
    {"expressions.c", "assignments", "abc.branches", 2},
    {"expressions.c", "assignments", "loc.lloc", 5},
    // switch / case / default, ?:, while, do, for, "!".
    {"expressions.c", "choose", "cyclomatic", 7},
    {"expressions.c", "choose", "cognitive", 7},
    {"expressions.c", "choose", "abc.conditions", 8},
    {"expressions.c", "choose", "nexit", 2},
    {"expressions.c", "choose", "loc.lloc", 11},
    // A string over three rows marks code only where its quotes start.
    {"strings.c", "", "loc.ploc", 3},
    {"strings.c", "", "loc.cloc", 2},
    {"strings.c", "", "loc.sloc", 5},
    // Preprocessor lines, a label and goto, sizeof, "->", string
    // concatenation (the whole and each part are operands), true/false.
    {"preprocessor.c", "g", "cyclomatic", 3},
    {"preprocessor.c", "g", "cognitive", 2},
    {"preprocessor.c", "g", "abc.assignments", 2},
    {"preprocessor.c", "g", "abc.branches", 0},
    {"preprocessor.c", "g", "abc.conditions", 4},
    {"preprocessor.c", "g", "loc.lloc", 7},
    {"preprocessor.c", "g", "loc.sloc", 7},
    {"preprocessor.c", "g", "halstead.n1", 18},
    {"preprocessor.c", "g", "halstead.N1", 29},
    {"preprocessor.c", "g", "halstead.n2", 15},
    {"preprocessor.c", "g", "halstead.N2", 21},
    // Root: include, define, ifdef, its declaration and elif are logical
    // lines; "defined" and the directive's line feed count nothing.
    {"preprocessor.c", "", "loc.lloc", 12},
    {"preprocessor.c", "", "loc.sloc", 16},
    {"preprocessor.c", "", "loc.ploc", 14},
    {"preprocessor.c", "", "loc.cloc", 2},
    {"preprocessor.c", "", "halstead.n1", 23},
    {"preprocessor.c", "", "halstead.N1", 42},
    {"preprocessor.c", "", "halstead.n2", 19},
    {"preprocessor.c", "", "halstead.N2", 30},
    // Old-style parameters are no arguments.
    {"nesting.c", "old", "nargs", 0},
    {"nesting.c", "old", "loc.lloc", 4},
    // for > do > ?: > ?: nest 1, 2, 3, 4; the do condition's "||" then "&&"
    // add 2; switch, if, else, while add 1 each.
    {"nesting.c", "h", "cyclomatic", 11},
    {"nesting.c", "h", "cognitive", 16},
    {"nesting.c", "h", "abc.assignments", 6},
    {"nesting.c", "h", "abc.conditions", 16},
    {"nesting.c", "h", "loc.lloc", 17},
    {"nesting.c", "h", "halstead.n2", 11},
    {"nesting.c", "h", "halstead.N2", 35},
    // A ?: in a loop's condition is already one level deep: 1 + 2.
    {"nesting.c", "k", "cognitive", 3},
    {"nesting.c", "k", "cyclomatic", 3},
};

TEST(CAnalyzer, FixtureMetrics) { front_end.expect_fixture_metrics(kCases); }

TEST(CAnalyzer, FunctionSpacesAreNamedThroughDeclarators) {
    LanguageAnalysis a = front_end.analyze_fixture("declarators.c");
    ASSERT_EQ(a.root.spaces.size(), 6u);
    std::vector<std::optional<std::string>> names;
    for (const auto& s : a.root.spaces) {
        EXPECT_EQ(s.kind, SpaceKind::Tag::Function);
        names.push_back(s.name);
    }
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"with_varargs", "empty_list", "void_pointer", "const_void",
                                                              "returns_pointer", std::nullopt}));
    // Ids follow opening order; the span covers the definition's lines.
    EXPECT_EQ(a.root.id, 0u);
    EXPECT_EQ(a.root.spaces[0].id, 1u);
    EXPECT_EQ(a.root.spaces[5].id, 6u);
    EXPECT_EQ(a.root.spaces[0].span.start_line, 3u);
    EXPECT_EQ(a.root.spaces[0].span.end_line, 3u);
}

TEST(CAnalyzer, RootSlocCountsRowsOfTheTranslationUnit) {
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "int v" + std::to_string(i) + ";\n";
    struct Case {
        std::string text;
        std::int64_t sloc;
    } cases[] = {
        {ten, 10},
        {ten.substr(0, ten.size() - 1), 9},  // no final line feed
        {"\n\n" + ten, 10},                  // leading blank lines do not count
        {ten + "\n\n", 12},                  // trailing ones do
        {"int x;", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_EQ(int_metric(a.root, "loc.sloc"), c.sloc);
        EXPECT_TRUE(a.root.spaces.empty());
    }
}

TEST(CAnalyzer, MissingSemicolonIsCountedAndDiagnosed) {
    LanguageAnalysis a = front_end.analyze("int x");
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
    EXPECT_EQ(a.diagnostics[0].code, "c.syntax_error");
    EXPECT_EQ(a.diagnostics[0].message, "tree-sitter missing node at line 1");
    EXPECT_FALSE(a.diagnostics[0].span.has_value());
    // The inserted ";" is an operator like a real one.
    EXPECT_EQ(int_metric(a.root, "halstead.N1"), 1);
    EXPECT_EQ(int_metric(a.root, "halstead.N2"), 2);
    EXPECT_EQ(int_metric(a.root, "loc.ploc"), 1);
}

TEST(CAnalyzer, MissingIdentifierIsAnOperandWithEmptyText) {
    LanguageAnalysis a = front_end.analyze("int x = ;\nint y = z;\n");
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].message, "tree-sitter missing node at line 1");
    // int x <empty> int y z: the zero-width identifier is one more operand.
    EXPECT_EQ(int_metric(a.root, "halstead.N2"), 6);
    EXPECT_EQ(int_metric(a.root, "halstead.n2"), 5);
}

TEST(CAnalyzer, MacroHeavyCodeKeepsItsFunctions) {
    LanguageAnalysis a = front_end.analyze_fixture("macros.c");
    EXPECT_FALSE(a.diagnostics.empty());
    EXPECT_LE(a.diagnostics.size(), 16u);
    zarnu_test::expect_syntax_errors(a.diagnostics, "c.syntax_error");
    for (const char* name : {"list_sum", "parse_flags", "cleanup"}) {
        const zarnu_core::MetricSpace* s = find_space(a.root, name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->metrics.contains("cyclomatic"));
        EXPECT_TRUE(s->metrics.contains("halstead.volume"));
    }
    EXPECT_EQ(int_metric(*find_space(a.root, "parse_flags"), "cyclomatic"), 4);
}

// Valid C written with macros parses without errors on the second try; the
// function spaces keep the file's own lines.
TEST(CAnalyzer, MacroIdiomsParseWithoutErrors) {
    struct Function {
        std::optional<std::string> name;
        std::uint32_t start_line, end_line;
    };
    struct Case {
        const char* idiom;
        std::string text;
        std::vector<Function> functions;
        std::int64_t root_ploc;
    } cases[] = {
        {"empty #define", "#define API\nAPI int\nf(void)\n{\n  return 0;\n}\n", {{"f", 2, 6}}, 6},
        {"return type wrappers on lines of their own",
         "PR_BEGIN_EXTERN_C\nPR_EXTERN(PRUint32)\nPL_strlen(const char *str);\nPR_EXTERN(char *)\n"
         "PL_strcpy(char *dest, const char *src);\nPR_END_EXTERN_C\n",
         {},
         6},
        {"a return type wrapper before a declarator and an attribute call",
         "PyAPI_FUNC(int) f(int, int);\nPyAPI_FUNC(PyObject *) g(PyObject *a) Py_GCC_ATTRIBUTE((format(printf, 1, 2)));\n",
         {},
         2},
        {"specifier macro", "/* c */\nSQLITE_API int f(int a) {\n  return a;\n}\n", {{"f", 2, 4}}, 3},
        {"calling convention", "\nint SQLITE_TCLAPI t(void *p) { return 0; }\n", {{"t", 2, 2}}, 1},
        {"K&R wrapper", "int g OF((int a));\nint g(int a)\n{ return a; }\n", {{"g", 2, 3}}, 3},
        {"type argument",
         "void f(va_list ap) {\n  const char *s = va_arg(ap, const char *);\n  p = cast(T *, q);\n}\n",
         {{"f", 1, 4}},
         4},
        {"split else-if chain",
         "int f(int a) {\n  if (a) {\n    a++;\n#ifndef OMIT\n  } else if (a > 1) {\n    a--;\n#endif\n  }\n"
         "  return a;\n}\nint g(void) { return 1; }\n",
         {{"f", 1, 10}, {"g", 11, 11}},
         11},
        {"CR LF splice in a string", "int f(void) {\r\n  puts(\"a\\\r\nb\");\r\n}\r\n", {{"f", 1, 4}}, 4},
        {"two-word type argument", "void f(va_list ap) {\n  long long n = va_arg(ap, long long);\n}\n", {{"f", 1, 3}}, 3},
        {"a statement head split by a group",
         "int f(int a) {\n#ifndef CORE\n  if (a > 1)\n#endif\n    a = 0;\n  return a;\n}\n", {{"f", 1, 7}}, 7},
        // Each function starts at its own macro, not at the lone macros
        // before it (named as in a clean file); those lines still hold code.
        {"lone macros between functions made by macros",
         "TEST_BEGIN(test_a) {\n  return 0;\n}\nTEST_END\n\nDIAG_PUSH\nDIAG_IGNORE_X\nTEST_BEGIN(test_b) {\n  return 1;\n}\n"
         "TEST_END\n",
         {{std::nullopt, 1, 3}, {std::nullopt, 8, 10}},
         10},
        // Branches that each open the same block: the first one is read.
        {"branches opening a block",
         "int f(int x, int y) {\n#if A\n  if (x) {\n#else\n  if (y) {\n#endif\n    x++;\n  }\n  return x;\n}\n",
         {{"f", 1, 10}},
         10},
        {"#elif branches opening a block",
         "int f(int x, int y) {\n#if A\n  if (x) {\n#elif B\n  if (y) {\n#else\n  while (y) {\n#endif\n    x++;\n  }\n"
         "  return x;\n}\nint g(void) { return 0; }\n",
         {{"f", 1, 12}, {"g", 13, 13}},
         13},
        {"#elif branches closing and reopening a block",
         "int f(int x, int y) {\n  if (x) {\n    x++;\n#if A\n  } else if (y) {\n    y++;\n#elif B\n  } else if (y > 1) {\n"
         "    y--;\n#endif\n  }\n  return x;\n}\n",
         {{"f", 1, 13}},
         13},
        {"case labels with blocks in branches",
         "int f(int x) {\n  switch (x) {\n#ifdef A\n  case 1: {\n    x++;\n#else\n  case 2: {\n    x--;\n#endif\n"
         "    break;\n  }\n  }\n  return x;\n}\n",
         {{"f", 1, 14}},
         14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        ASSERT_EQ(a.root.spaces.size(), c.functions.size());
        for (std::size_t i = 0; i < c.functions.size(); ++i) {
            EXPECT_EQ(a.root.spaces[i].name, c.functions[i].name);
            EXPECT_EQ(a.root.spaces[i].span.start_line, c.functions[i].start_line);
            EXPECT_EQ(a.root.spaces[i].span.end_line, c.functions[i].end_line);
        }
        EXPECT_EQ(a.root.span.end_byte, c.text.size());
        EXPECT_EQ(int_metric(a.root, "loc.ploc"), c.root_ploc);
    }
}

// The second parse reuses the first tree where the texts agree and measures
// as a fresh parse of the blanked copy does: a blanked macro is neither
// operator nor operand. Only its line still counts as code, which the copy's
// blank line does not.
TEST(CAnalyzer, RetryMeasuresLikeTheBlankedCopy) {
    struct Case {
        const char* text;
        std::int64_t ploc, copy_ploc;
    } cases[] = {
        {"SQLITE_API int f(int a) { return a; }\n", 1, 1},
        {"#define local static\nlocal int g OF((int a));\nlocal int g(int a)\n{\n  return a > 0 ? a : -a;\n}\n", 6, 6},
        {"void f(va_list ap) {\n  s = va_arg(ap, const char *);\n  TESTONLY( rc = ) g(s);\n  if (s) {\n    h();\n"
         "#ifndef OMIT\n  } else if (rc) {\n    k();\n#endif\n  }\n}\n",
         11, 9},
    };
    auto other_than_lines = [](const zarnu_core::MetricSet& m) {
        std::vector<std::pair<std::string, zarnu_core::MetricValue>> out;
        for (const auto& [key, value] : m) {
            if (!key.view().starts_with("loc")) out.emplace_back(std::string(key.view()), value);
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto copy = zarnu_c::macro_idioms::blanked_copy(c.text);
        ASSERT_TRUE(copy.has_value());
        LanguageAnalysis retried = front_end.analyze(c.text);
        LanguageAnalysis fresh = front_end.analyze(*copy);
        EXPECT_TRUE(retried.diagnostics.empty());
        EXPECT_TRUE(fresh.diagnostics.empty());
        EXPECT_TRUE(other_than_lines(retried.root.metrics) == other_than_lines(fresh.root.metrics));
        EXPECT_EQ(int_metric(retried.root, "loc.ploc"), c.ploc);
        EXPECT_EQ(int_metric(fresh.root, "loc.ploc"), c.copy_ploc);
        ASSERT_EQ(retried.root.spaces.size(), fresh.root.spaces.size());
        for (std::size_t i = 0; i < fresh.root.spaces.size(); ++i) {
            EXPECT_EQ(retried.root.spaces[i].name, fresh.root.spaces[i].name);
            EXPECT_EQ(retried.root.spaces[i].span, fresh.root.spaces[i].span);
            EXPECT_TRUE(other_than_lines(retried.root.spaces[i].metrics) ==
                        other_than_lines(fresh.root.spaces[i].metrics));
        }
    }
}

// Text that is not C keeps its diagnostics, macros or not.
TEST(CAnalyzer, InvalidCStillReportsErrors) {
    const char* cases[] = {
        "#define API\nAPI int x = ;\n",
        "SQLITE_API int f(void) {\n  return 0;\n",
        "%{\n#include <stdio.h>\n%}\n%%\nexpr: expr '+' term { $$ = $1 + $3; } ;\n%%\n",
        "#ifdef A\nint f(int a) {\n#else\nint f(a) int a; {\n#endif\n  return a +;\n}\n",
        // Real errors beside macro idioms: the idioms' copy may not hide them.
        "SQLITE_API int api(void);\nvoid f(void) {\n  foo(1)\n  bar(2);\n}\n",
        "SQLITE_API int api(void);\nvoid f(int x) {\n  x\n}\n",
        "SQLITE_API int api(void);\nstatc int counter;\n",
        "SQLITE_API int api(void);\nint x y;\n",
        "SQLITE_API int api(void);\nvoid f(int x) {\n  printf(\"%d\\n\"; x);\n}\n",
        "SQLITE_API int api(void);\nint g(int x) {\n  if (x) {\n    x++;\n#ifndef OMIT\n  } else if (x > 1) {\n"
        "    x--;\n#endif\n  }\n  return x;\n}\nint h(void) { return 1 +; }\n",
        "SQLITE_API int api(void);\n#ifdef A\nint k(void) { return 1; }\n#else\nint k(void) { return (1; }\n#endif\n",
        "SQLITE_API int api(void);\nint m(int n) {\n  g(n)\n  while (n) n--;\n  return n;\n}\n",
        // Real errors beside the header and library idioms.
        "typedef __signed__ int s32;\nint f(void) { return 1 +; }\n",
        "enum e { A DEPRECATED(8.3.0, \"x\"), b c };\n",
        "int f(int a) {\n  if (__builtin_available(macOS 10.12, *)) {\n    return a +;\n  }\n  return 0;\n}\n",
        "int f(void) {\n  VERBOSE(int x = );\n  return 0;\n}\n",
        "extern int g(int a) __THROW __wur\nint h(void);\n",
        "GIT_EXTERN(int) git_f(int a)\nint x;\n",
        "extern int __REDIRECT (f, (int a), f64) __THROW\nint g;\n",
        "typedef struct {\n    PyObject_HEAD\n    Py_ssize_t ob_alloc\n} T;\n",
        "SQLITE_API int api(void);\nvoid f(void) {\n  begin\n  {\n    g();\n  }\n}\n",
        // Typos that look like idioms: a missing ';' after a name the file
        // calls with its ';', two macro names where a ';' or a ',' is
        // missing, a misspelt keyword in a parameter list, a name #defined
        // as a type or as a call that needs its ';'.
        "int f(ctx *c) {\n  RedisModule_ReplyWithLongLong(c, 1);\n  RedisModule_ReplyWithLongLong(c, port)\n"
        "  RedisModule_FreeCallReply(c);\n  return 0;\n}\n",
        "int f(void) {\n  Curl_pgrsTime(data, TIMER_STARTOP);\n  Curl_pgrsTime(data, TIMER_POSTRANSFER)\n  return 0;\n}\n",
        "int f(void) {\n  CURLcode result = CURLE_OK\n  CURL *curl;\n  return 0;\n}\n",
        "int f(void) {\n  easy_setopt(curl, CURLOPT_PROXY URL);\n  return 0;\n}\n",
        "CURL_EXTERN int api(void);\nstatic int f(strcut Curl_cfilter *cf, int n) { return n; }\n",
        "CURL_EXTERN int api(void);\nstatic int g(cosnt Curl_easy *data) { return 0; }\n",
        "#define uint32 unsigned int\nuint32 t t;\n",
        "#define set_active(a, b) do_set(a, b)\nvoid f(void) {\n  set_active(0, 1)\n  g();\n}\n",
        // A repeated name; a branch missing its ';' (no split group); a
        // missing comma between list macros on one line.
        "SQLITE_API int api(void);\nint f(lua_State lua_State *L);\n",
        "SQLITE_API int api(void);\n#ifdef A\ntypedef unsigned int u32;\n#else\ntypedef unsigned long u32\n#endif\nint x;\n",
        "static const T v[] = {\n  {LUA_MATHLIBNAME, luaopen_math},\n  {LUA_DBLIBNAME luaopen_debug},\n};\n",
        // A body left open inside a group; a misspelt keyword before a block.
        "#ifndef H\n#define H\nSQLITE_API int api(void);\nvoid f(void) {\n  g();\n#endif\n",
        "SQLITE_API int api(void);\nint f(int n) {\n  whlie (n > 0) {\n    n--;\n  }\n  return n;\n}\n",
        // Beside the valid idioms: a repeated comma after an enum's macro
        // entry, a comma missing after an enumerator; a call missing its
        // ';' after a lone macro, a lower-case name alone; a typedef name
        // declared without its '=' or without a value; an item with an
        // empty argument once under a plain name; a block left open in
        // branches that each open one.
        "typedef enum {\n  CURLOPT(CURLMOPT_SOCKETFUNCTION, CURLOPTTYPE_FUNCTIONPOINT, 1),,\n  CURLMOPT_LASTENTRY\n"
        "} CURLMoption;\n",
        "typedef enum {\n  CURLMOPT_A = 1\n  CURLOPT(CURLMOPT_SOCKETFUNCTION, CURLOPTTYPE_FUNCTIONPOINT, 1),\n"
        "  CURLMOPT_LASTENTRY\n} CURLMoption;\n",
        "static int test_a(void) {\n  UNITTEST_BEGIN_SIMPLE\n  f(1)\n  return 0;\n}\n",
        "static int test_a(void) {\n  unittest_begin_simple\n  f(1);\n  return 0;\n}\n",
        "int f(void) {\n  VERBOSE(size_t x 0);\n  return 0;\n}\n",
        "int f(void) {\n  VERBOSE(size_t x = );\n  return 0;\n}\n",
        "int f(void) {\n  g(size_t x = 0);\n  return 0;\n}\n",
        "CURL_EXTERN int api(void);\nstatic const int t[] = {\n  g(a, , 1),\n  2\n};\n",
        "int f(int x, int y) {\n#if A\n  if (x) {\n#else\n  if (y) {\n#endif\n    x++;\n\n  return x;\n}\n",
        // A keyword with two letters swapped, wherever it stands: in a branch
        // for C++ only, before a blanked type macro, before a name with a
        // leading double underscore.
        "#ifdef __cplusplus\nextren \"C\" {\n#endif\nSQLITE_API int f(void);\n#ifdef __cplusplus\n}\n#endif\n",
        "tyepdef LUAI_UINT32 lu_int32;\n",
        "etxern int __test_num;\n",
        "sattic void __reader_oom(reader *r) {\n  set_error(r);\n}\n",
        // A declaration with two storage classes once a name is blanked: a
        // missing ';' between two typedefs.
        "typedef long repr_2_t\ntypedef __int64 repr_3_t;\n",
        // A generator, or an enum's list macro, called with fewer arguments
        // than everywhere else in the file: a missing comma.
        "GENERATE_ATOMICS(unsigned, u, LG_SIZEOF_INT)\n\nGENERATE_ATOMICS(size_t, zu LG_SIZEOF_PTR)\n\n"
        "GENERATE_ATOMICS(uint8_t, u8, 0)\n",
        "typedef enum {\n  CURLOPT(CURLMOPT_SOCKETFUNCTION, CURLOPTTYPE_FUNCTIONPOINT, 1),\n"
        "  CURLOPT(CURLMOPT_SOCKETDATA CURLOPTTYPE_OBJECTPOINT, 2),\n  CURLMOPT_LASTENTRY\n} CURLMoption;\n",
        // A list entry the file writes with its comma, written without one.
        "static sqlite3_mutex m[] = {\n  MUTEX_INITIALIZER(2),\n  MUTEX_INITIALIZER(3)\n  MUTEX_INITIALIZER(4)\n};\n",
        "static const unsigned long long v[] = {\n  KQU(1), KQU(2),\n  KQU(3) KQU(4),\n};\n",
        // A name the file declares with typedef is a type, not a macro: a
        // comma is missing before it.
        "typedef struct D *LPDIRENT;\ntypedef struct DD *LPDIR;\n"
        "extern INT readdir_r(LPDIR dirp LPDIRENT entry, LPDIRENT *result);\n",
        // A missing comma after an array element among a call's arguments.
        "int f(void) {\n  key = open_key(ctx, argv[1] MODULE_WRITE);\n  return 0;\n}\n",
        // A body left open after a lone macro, the text's last token.
        "int f(void) {\n  g();\n  UNITTEST_STOP\n",
        // A ';' missing after a prototype whose return type a macro wraps,
        // before the next such one.
        "PyAPI_FUNC(int) PyToken_OneChar(int);\nPyAPI_FUNC(int) PyToken_TwoChars(int, int)\n"
        "PyAPI_FUNC(int) PyToken_ThreeChars(int, int, int);\n",
        "PyAPI_FUNC(int) PyCapsule_SetPointer(PyObject *capsule, void *pointer);\n\n"
        "PyAPI_FUNC(int) PyCapsule_SetDestructor(PyObject *capsule, PyCapsule_Destructor destructor)\n\n"
        "PyAPI_FUNC(int) PyCapsule_SetName(PyObject *capsule, const char *name);\n",
        // A name repeated before a head whose type a macro gives.
        "GIT_EXTERN(int) git_a(int a);\nGIT_EXTERN(int) git_f git_f(int a);\n",
        "static ngx_int_t\nngx_mirror_init ngx_mirror_init(ngx_conf_t *cf)\n{\n  return 0;\n}\n",
        // A missing ')' in a branch that would be dropped for the other one.
        "SQLITE_EXTENSION_INIT1\n#ifndef OMIT_VTAB\nint f(int a) {\n  if( a!=0 {\n    return 1;\n  }\n  return 0;\n}\n"
        "#else\n# define f(x) 0\n#endif\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        LanguageAnalysis a = front_end.analyze(text);
        EXPECT_FALSE(a.diagnostics.empty());
        zarnu_test::expect_syntax_errors(a.diagnostics, "c.syntax_error");
    }
}

// What the retry may not lose: names, arguments and code, each beside an
// idiom that sends the file to the second parse.
TEST(CAnalyzer, RetryKeepsNamesArgumentsAndCode) {
    struct Case {
        const char* what;
        std::string text;
        const char* function;
        const char* metric;
        std::int64_t value;
    } cases[] = {
        {"one pointer parameter", "SQLITE_API int api(void);\nstatic int read_all(FILE *fp){ return 0; }\n", "read_all",
         "nargs", 1},
        {"one plain parameter", "SQLITE_API int api(void);\nstatic int one(T p){ return 0; }\n", "one", "nargs", 1},
        {"pointer to pointer return", "CURL_EXTERN int api(void);\nCURL **get(CURLM *m){ return 0; }\n", "get",
         "nargs", 1},
        // 1 + three `&&`, one `||`, one `if` over three statement calls
        // without their ';'.
        {"statement calls keep their decisions",
         "SQLITE_API int api(void);\nint sds_test(void) {\n  test_cond(\"a\", a == 3 && b == 1 && c)\n"
         "  test_cond(\"b\",\n    d && (e || f))\n  if (g) h();\n  test_cond(\"c\", 1)\n  return 0;\n}\n",
         "sds_test", "cyclomatic", 6},
        // The first parse misses an `#endif` (or a `}`) lines after the
        // group the copy mends: a missing token ends the whole construct.
        {"a condition split by groups",
         "int f(file *pJfd){\n  int rc = 0;\n  if( a && (\n#ifdef X\n     p->nSpill>0\n#else\n     NEVER(p->nSpill>0)\n"
         "#endif\n#ifdef Y\n     || (p->flags & 1)\n#endif\n  )){\n    rc = g(p);\n  }\n  return rc;\n}\n",
         "f", "cyclomatic", 4},
        {"macro items across a group",
         "static int aFuncs[] = {\n#ifndef OMIT\n    DATE(julianday, -1),\n    DATE(unixepoch, -1),\n#else\n"
         "    STR(current_time, 0),\n#endif\n  };\nint use(int a) { return a; }\n",
         "use", "nargs", 1},
        // A loop macro heading a block keeps its arguments and the block.
        {"loop macros",
         "void f(list *l) {\n  ql_foreach(e, &l->head, link) {\n    if (e->x) g(e);\n  }\n  run_with_period(100) {\n"
         "    h();\n  }\n}\n",
         "f", "cyclomatic", 2},
        {"implementation after a stub branch",
         "#define NOT_REACHED { abort(); }\n#ifndef IMPL\nint start(void) NOT_REACHED\n#else\n"
         "int start(void) {\n  return run() ? 1 : 0;\n}\nint stop(void) { return 0; }\n#endif\n",
         "stop", "nargs", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        const zarnu_core::MetricSpace* f = find_space(a.root, c.function);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(int_metric(*f, c.metric), c.value);
    }
    // The implementation branch is the one measured: both its functions.
    const auto* implementation = std::find_if(std::begin(cases), std::end(cases), [](const Case& c) {
        return std::string_view(c.what) == "implementation after a stub branch";
    });
    ASSERT_NE(implementation, std::end(cases));
    LanguageAnalysis stub = front_end.analyze(implementation->text);
    ASSERT_EQ(stub.root.spaces.size(), 2u);
    EXPECT_EQ(stub.root.spaces[0].name, "start");
    EXPECT_EQ(int_metric(stub.root.spaces[0], "cyclomatic"), 2);
}

// Idioms of system and library headers and of test and platform code, each
// valid C once preprocessed: no error, and the functions keep their names
// and parameters.
TEST(CAnalyzer, LibraryIdiomsKeepNamesAndArguments) {
    struct Function {
        std::optional<std::string> name;
        std::int64_t nargs;
    };
    struct Case {
        const char* idiom;
        std::string text;
        std::vector<Function> functions;
    } cases[] = {
        {"attributes after a parameter list",
         "extern int remove (const char *__filename) __THROW __attribute__ ((__nonnull__ (1)));\n"
         "extern FILE *fopen (const char *__restrict __f,\n    const char *__restrict __m) __wur __nonnull ((1, 2));\n"
         "extern ssize_t read (int __fd, void *__buf, size_t __n) __wur\n    __attr_access ((__write_only__, 2, 3));\n"
         "extern __ssize_t __getdelim (char **__restrict __l, FILE *__restrict __s) __wur;\n"
         "int use(int a, int b) { return a + b; }\n",
         {{"use", 2}}},
        {"a declarator that names its symbol",
         "extern FILE *__REDIRECT (tmpfile, (void), tmpfile64) __wur;\n"
         "extern int __REDIRECT_NTH (f, (int a, int b), f64) __THROW;\nint use(int a) { return a; }\n",
         {{"use", 1}}},
        {"a wrapped definition",
         "__extern_inline int\n__NTH (tolower (int __c))\n{\n  return __c >= -128 ? __c : 0;\n}\n",
         {{"tolower", 1}}},
        // Generator lines without ';' before a wrapped definition: no
        // wrapped return type, whatever the call after them.
        {"generator lines before a wrapped definition",
         "extern int isalpha (int __c) __THROW;\n# ifdef __isctype_f\n__isctype_f (alnum)\n__isctype_f (xdigit)\n"
         "#  ifdef __USE_ISOC99\n__isctype_f (blank)\n#  endif\n# elif defined __isctype\n"
         "# define isalnum(c)\t__isctype((c), _ISalnum)\n# endif\n\n__extern_inline int\n__NTH (tolower (int __c))\n"
         "{\n  return __c >= -128 ? __c : 0;\n}\n\n__extern_inline int\n__NTH (toupper (int __c))\n{\n  return __c;\n}\n",
         {{"tolower", 1}, {"toupper", 1}}},
        {"__signed__", "typedef __signed__ int __s32;\nint use(__s32 a, __s32 b) { return a; }\n", {{"use", 2}}},
        {"deprecated enumerator",
         "typedef enum {\n  OPT_A = 1,\n  OPT_OLD CURL_DEPRECATED(8.3.0, \"Use OPT_A\"),\n  OPT_B\n} option;\n"
         "int use(option o) { return o; }\n",
         {{"use", 1}}},
        {"X-macro items",
         "enum color {\n#define X(a, b) a,\n  COLORS(X)\n#undef X\n  COLOR_MAX\n};\nenum op {\n  OP(ADD, 1)\n  OP(SUB, 2)\n"
         "  OP_LAST\n};\nstatic const char *names[] = {\n  FOR_EACH_COLOR(NAME)\n  NULL\n};\n"
         "int use(int a) { return a; }\n",
         {{"use", 1}}},
        {"test body brackets",
         "static int test_unit1300(const char *arg)\n{\n  UNITTEST_BEGIN_SIMPLE\n  {\n    int x = helper(1);\n"
         "    if (x != 2) fail(\"x\");\n  }\n  UNITTEST_END_SIMPLE\n}\n",
         {{"test_unit1300", 1}}},
        {"platform availability",
         "int f(int a) {\n  if (__builtin_available(macOS 10.12, iOS 10, *)) {\n    return a;\n  }\n  return 0;\n}\n",
         {{"f", 1}}},
        {"a declaration as a macro argument",
         "int f(int a) {\n  VERBOSE(int x = 0);\n  VERBOSE(x = a);\n  DEBUG_ONLY(int y = a)\n  return a;\n}\n",
         {{"f", 1}}},
        {"a wrapped return type",
         "Py_DEPRECATED(3.9) PyAPI_FUNC(PyObject *) PyEval_Call(PyObject *c,\n    PyObject *a);\n"
         "PyAPI_FUNC(int) PyFoo_Check(PyObject *o);\nGIT_EXTERN(int) git_f(git_repository *r, const char *p);\n"
         "extern LZMA_API(lzma_bool) lzma_ok(lzma_check c) LZMA_NOTHROW;\nint use(int a) { return a; }\n",
         {{"use", 1}}},
        {"a callback typedef", "typedef int GIT_CALLBACK(git_cb)(const char *p, void *payload);\nint use(git_cb c) { return 0; }\n",
         {{"use", 1}}},
        {"STACK_OF", "int f(X509 *c) {\n  STACK_OF(X509) *s = NULL;\n  return s != NULL;\n}\n", {{"f", 1}}},
        {"a calling convention with its star",
         "typedef void (APIENTRYP PFNGLCULLFACEPROC) (GLenum mode);\nint use(int a) { return a; }\n", {{"use", 1}}},
        {"a struct's head macro and an attribute after a wrapped type",
         "typedef struct {\n    PyObject_HEAD\n    Py_ssize_t ob_alloc;\n} PyByteArrayObject;\n"
         "PyAPI_FUNC(void) _Py_NO_RETURN Py_Exit(PyStatus err, int code);\nint use(int a) { return a; }\n",
         {{"use", 1}}},
        {"a comment inside a multi-line definition",
         "#define seq_define(type)\t\\\ntypedef struct {\t\\\n/* no\t\\\n * lock */\t\\\n\ttype v;\t\\\n} seq_t;\n"
         "SQLITE_API int api(void);\nint use(int a) { return a; }\n",
         {{"use", 1}}},
        // The first parse stops at the definition's last line, lines after
        // the comment: its spliced lines are one line.
        {"an error at the end of a multi-line definition",
         "#define ph_merge_siblings(a_type, a_field, a_phn, a_cmp, r_phn) do {\t\\\n\ta_type *head = NULL;\t\t\t\t\t\t\\\n"
         "\ta_type *tail = NULL;\t\t\t\t\t\t\\\n\ta_type *phn0 = a_phn;\t\t\t\t\t\t\\\n\t/*\t\t\t\t\t\t\t\t\\\n"
         "\t */\t\t\t\t\t\t\t\t\\\n\tif (phn1 != NULL) {\t\t\t\t\t\t\\\n\t\t}\t\t\t\t\t\t\t\\\n} while (0)\n"
         "int use(int a) { return a; }\n",
         {{"use", 1}}},
        // The body after lone macros stays a function, read as the grammar
        // reads `TEST_BEGIN(name) {` in a clean file: a parenthesised name,
        // no parameters.
        {"a function made by a macro, after lone macros",
         "DIAGNOSTIC_PUSH\nDIAGNOSTIC_IGNORE_SIZE\n\nTEST_BEGIN(test_overflow) {\n  int x = 1;\n  return x;\n}\nTEST_END\n\n"
         "int\nmain(void) {\n  return 0;\n}\n",
         {{std::nullopt, 0}, {"main", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        ASSERT_EQ(a.root.spaces.size(), c.functions.size());
        for (std::size_t i = 0; i < c.functions.size(); ++i) {
            EXPECT_EQ(a.root.spaces[i].name, c.functions[i].name);
            EXPECT_EQ(int_metric(a.root.spaces[i], "nargs"), c.functions[i].nargs);
        }
    }
    // The condition around the blanked platform list still counts.
    const auto* platform = std::find_if(std::begin(cases), std::end(cases),
                                        [](const Case& c) { return std::string_view(c.idiom) == "platform availability"; });
    ASSERT_NE(platform, std::end(cases));
    LanguageAnalysis avail = front_end.analyze(platform->text);
    EXPECT_EQ(int_metric(avail.root.spaces[0], "cyclomatic"), 2);
}

// zarnu_test::expect_measured_alike() for this file's front end.
void expect_measured_alike(
    const std::string& with_macros, const std::string& without,
    const std::function<void(const zarnu_core::MetricSpace&, const zarnu_core::MetricSpace&)>& compare) {
    zarnu_test::expect_measured_alike(front_end, with_macros, without, compare);
}

// Valid code with macros measures as the same code written without them:
// the same functions on the same lines, decisions and line counts.
TEST(CAnalyzer, RetriedCodeMeasuresAsWithoutMacros) {
    struct Case {
        const char* idiom;
        std::string with_macros;
        std::string without;
    } cases[] = {
        // No blank space after the calls on their lines: the ';' goes into
        // the next statement's indentation, the decisions stay.
        {"statement calls followed by a blank line",
         "int t(void) {\n  test_cond(\"a\", x == 3 && x == 4)\n\n  x = 2;\n  test_cond(\"b\", x == 2 && x == 1)\n\n"
         "  free(x);\n  return 0;\n}\n",
         "int t(void) {\n  test_cond(\"a\", x == 3 && x == 4);\n\n  x = 2;\n  test_cond(\"b\", x == 2 && x == 1);\n\n"
         "  free(x);\n  return 0;\n}\n"},
        {"statement calls spread over lines, one with its ';'",
         "int t(void) {\n  {\n    s x;\n    test_cond(\"a\",\n      f(x) == 3 && g(x) == 0)\n\n    x = h();\n"
         "    test_cond(\"b\",\n      f(x) == 2 || g(x))\n    for (i = 0; i < 2; i++) {\n      test_cond(\"c\", x && i);\n"
         "    }\n  }\n  return 0;\n}\n",
         "int t(void) {\n  {\n    s x;\n    test_cond(\"a\",\n      f(x) == 3 && g(x) == 0);\n\n    x = h();\n"
         "    test_cond(\"b\",\n      f(x) == 2 || g(x));\n    for (i = 0; i < 2; i++) {\n      test_cond(\"c\", x && i);\n"
         "    }\n  }\n  return 0;\n}\n"},
        // A blanked macro's line is still a code line, and a comment beside
        // a blanked directive still a comment.
        {"blanked macro lines",
         "int f(int a) {\n  switch (a) {\n  case 1:\n    a++;\n    FALLTHROUGH\n  case 2:\n    return a;\n  }\n"
         "  return 0;\n}\nSQLITE_API int g(void);\n",
         "int f(int a) {\n  switch (a) {\n  case 1:\n    a++;\n    fallthrough;\n  case 2:\n    return a;\n  }\n"
         "  return 0;\n}\nint g(void);\n"},
        // Enumerators made by a macro, each with its comma.
        {"enum of macro entries followed by commas",
         "typedef enum {\n  CURLOPT(CURLMOPT_SOCKETFUNCTION, CURLOPTTYPE_FUNCTIONPOINT, 1),\n"
         "  CURLOPT(CURLMOPT_SOCKETDATA, CURLOPTTYPE_OBJECTPOINT, 2),\n  CURLMOPT_LASTENTRY\n} CURLMoption;\n"
         "int f(int a) {\n  return a == CURLMOPT_LASTENTRY || a < 0;\n}\n",
         "typedef enum {\n  CURLMOPT_SOCKETFUNCTION = 20001,\n  CURLMOPT_SOCKETDATA = 10002,\n  CURLMOPT_LASTENTRY\n"
         "} CURLMoption;\nint f(int a) {\n  return a == CURLMOPT_LASTENTRY || a < 0;\n}\n"},
        {"lone macro opening a body before a call",
         "static int test_a(void) {\n  UNITTEST_BEGIN_SIMPLE\n  f(1);\n  if (g(2) && h())\n    return 1;\n  return 0;\n}\n",
         "static int test_a(void) {\n  unittest_begin();\n  f(1);\n  if (g(2) && h())\n    return 1;\n  return 0;\n}\n"},
        {"declaration of a typedef name in a statement macro",
         "int f(int n) {\n  VERBOSE(size_t x = 0);\n  for (x = 0; x < n; x++)\n    g(x);\n  return n > 0 && n < 9;\n}\n",
         "int f(int n) {\n  size_t x = 0;\n  for (x = 0; x < n; x++)\n    g(x);\n  return n > 0 && n < 9;\n}\n"},
        {"declaration of a typedef name left open in a statement macro",
         "int f(void) {\n  TESTONLY( Index *pOld = ) insert(h, 1);\n  return g() || h();\n}\n",
         "int f(void) {\n  Index *pOld = insert(h, 1);\n  return g() || h();\n}\n"},
        {"table of macro rows with empty arguments",
         "#define X(n, f, v) {#n, f, v},\nstatic const struct t tab[] = {\n  X(a, , 1)\n  X(b, F, 2)\n  X(c, , 3)\n};\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "#define X(n, f, v) {#n, f, v},\nstatic const struct t tab[] = {\n  {\"a\", 0, 1},\n  {\"b\", F, 2},\n"
         "  {\"c\", 0, 3},\n};\nint f(int a) { return a ? 1 : 0; }\n"},
        {"rows with empty arguments, commas between",
         "static const struct t tab[] = {\n  ENTRY(a, , 1),\n  ENTRY(b, F, ),\n};\nint f(int a) { return a > 1; }\n",
         "static const struct t tab[] = {\n  {\"a\", 0, 1},\n  {\"b\", F, 0},\n};\nint f(int a) { return a > 1; }\n"},
        // Names near keywords but no keyword with two letters swapped.
        {"names near keywords",
         "SQLITE_API int f(int extent, int unions, int tpye) {\n  return extent && unions && tpye;\n}\n",
         "int f(int extent, int unions, int tpye) {\n  return extent && unions && tpye;\n}\n"},
        {"generators called alike",
         "GENERATE_ATOMICS(unsigned, u, LG_SIZEOF_INT)\n\nGENERATE_ATOMICS(size_t, zu, LG_SIZEOF_PTR)\n\n"
         "int f(int a) {\n  return a || 1;\n}\n",
         "int generated_u;\n\nint generated_zu;\n\nint f(int a) {\n  return a || 1;\n}\n"},
        {"list entries with their commas, last one without",
         "static sqlite3_mutex m[] = {\n  MUTEX_INITIALIZER(2),\n  MUTEX_INITIALIZER(3)\n};\nSQLITE_API int g(void);\n",
         "static sqlite3_mutex m[] = {\n  MUTEX_INITIALIZER(2),\n  MUTEX_INITIALIZER(3)\n};\nint g(void);\n"},
        {"macro beside names the file declares with typedef",
         "typedef unsigned char Byte;\ntypedef Byte FAR Bytef;\nint f(Bytef *p) {\n  return p ? 1 : 0;\n}\n",
         "typedef unsigned char Byte;\ntypedef Byte Bytef;\nint f(Bytef *p) {\n  return p ? 1 : 0;\n}\n"},
        {"attribute after a parameter's array size",
         "int f(char a[] NONNULL, int n);\nint g(int n) {\n  return n ? 1 : 0;\n}\n",
         "int f(char a[], int n);\nint g(int n) {\n  return n ? 1 : 0;\n}\n"},
        {"a stub branch after the code, behind a macro statement",
         "SQLITE_EXTENSION_INIT1\n#ifndef OMIT_VTAB\nint f(int a) {\n  if( a!=0 ){\n    return 1;\n  }\n  return 0;\n}\n"
         "#else\n# define f(x) 0\n#endif\n",
         "int init1;\n#ifndef OMIT_VTAB\nint f(int a) {\n  if( a!=0 ){\n    return 1;\n  }\n  return 0;\n}\n"
         "#else\n# define f(x) 0\n#endif\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        expect_measured_alike(c.with_macros, c.without, [](const auto& r, const auto& p) {
            const bool root = r.kind == SpaceKind::Tag::Unit;
            for (const char* key : {root ? "cyclomatic.sum" : "cyclomatic", "loc.ploc", "loc.cloc", "loc.blank"}) {
                EXPECT_EQ(int_metric(r, key), int_metric(p, key)) << key;
            }
        });
    }
}

// Lines of a retried file count as in a clean file: the directive lines of
// a group blanked inside an initializer are code lines, as everywhere else.
TEST(CAnalyzer, BlankedLinesStillCount) {
    struct Case {
        const char* what;
        std::string text;
        std::int64_t ploc, cloc;
    } cases[] = {
        {"group inside an initializer",
         "static const char *opts[] = {\n#ifdef A\n  \"a\",\n#endif\n  \"c\",\n};\n#ifdef B\nint x;\n#endif\n"
         "int g(void) { return 0; }\n",
         10, 0},
        {"comments on blanked lines",
         "static const char *opts[] = {\n#ifdef A /* a */\n  \"a\",\n#endif\n  \"c\",\n};\n/* g */\n"
         "SQLITE_API int g(void) { return 0; } // g\n",
         7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty());
        EXPECT_EQ(int_metric(a.root, "loc.ploc"), c.ploc);
        EXPECT_EQ(int_metric(a.root, "loc.cloc"), c.cloc);
    }
}

// An old-style definition returning a pointer is a function with its
// decisions, measured as the same definition without its stars (which the
// grammar reads as one) plus one operator a star.
TEST(CAnalyzer, OldStyleDefinitionReturningAPointerIsAFunction) {
    struct Case {
        const char* what;
        std::string text;
        const char* name;  // nullptr: a function without a name
        std::uint32_t first_line, last_line;
        std::int64_t cyclomatic, stars;
    } cases[] = {
        {"char pointer", "char *f(a)\n    int a;\n{\n    if (a)\n        return \"x\";\n    return 0;\n}\n", "f", 1, 7,
         2, 1},
        {"struct pointer, two parameters",
         "struct s *f(a, b)\n    unsigned long a;\n    char *b;\n{\n    while (a && b) a--;\n    return 0;\n}\n", "f",
         1, 7, 3, 1},
        {"type on its own line, static, two stars",
         "static char **\nf(a)\n    register int a;\n{\n    return a ? 0 : 0;\n}\n", "f", 1, 6, 2, 2},
        {"parenthesised name", "char *(g)(a)\n    int a;\n{\n    for (;;) return 0;\n}\n", nullptr, 1, 5, 2, 1},
        {"inside a conditional group, beside other code",
         "int n;\n#ifdef X\nchar *f(a)\n    int a;\n{\n    if (a) return 0;\n    return 0;\n}\n#endif\nint m = 2 * 3;\n", "f",
         3, 8, 2, 1},
        {"macro before the name (a second parse for the macro too)",
         "const char * ZEXPORT zError(err)\n    int err;\n{\n    if (err) return 0;\n    return 0;\n}\n", "zError", 1, 6,
         2, 1},
    };
    auto without_halstead = [](const zarnu_core::MetricSet& m) {
        std::vector<std::pair<std::string, zarnu_core::MetricValue>> out;
        for (const auto& [key, value] : m) {
            if (!key.view().starts_with("halstead") && !key.view().starts_with("mi")) {
                out.emplace_back(std::string(key.view()), value);
            }
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty());
        ASSERT_EQ(a.root.spaces.size(), 1u);
        const zarnu_core::MetricSpace& f = a.root.spaces[0];
        EXPECT_EQ(f.kind, SpaceKind::Tag::Function);
        EXPECT_EQ(f.name, c.name ? std::optional<std::string>(c.name) : std::nullopt);
        EXPECT_EQ(f.span.start_line, c.first_line);
        EXPECT_EQ(f.span.end_line, c.last_line);
        EXPECT_EQ(int_metric(f, "cyclomatic"), c.cyclomatic);
        EXPECT_EQ(int_metric(f, "nargs"), 0);
        // The same without the head's stars, the first ones (and the macro).
        std::string twin = c.text;
        for (std::int64_t i = 0; i < c.stars; ++i) twin[twin.find('*')] = ' ';
        if (auto at = twin.find("ZEXPORT"); at != std::string::npos) twin.replace(at, 7, 7, ' ');
        LanguageAnalysis plain = front_end.analyze(twin);
        ASSERT_TRUE(plain.diagnostics.empty());
        ASSERT_EQ(plain.root.spaces.size(), 1u);
        const zarnu_core::MetricSpace& g = plain.root.spaces[0];
        EXPECT_TRUE(without_halstead(f.metrics) == without_halstead(g.metrics));
        EXPECT_TRUE(without_halstead(a.root.metrics) == without_halstead(plain.root.metrics));
        EXPECT_EQ(int_metric(f, "halstead.N1"), int_metric(g, "halstead.N1").value_or(0) + c.stars);
        EXPECT_EQ(int_metric(f, "halstead.N2"), int_metric(g, "halstead.N2"));
    }
}

// Beside such a definition, an error stays an error, and a head that is no
// old-style definition stays what the grammar reads.
TEST(CAnalyzer, OldStyleDefinitionKeepsNearbyErrors) {
    for (const char* text : {
             "char *f(a)\n    int a;\n{\n    return a +;\n}\n",
             "char *f(a,)\n    int a;\n{\n    return 0;\n}\n",
             "char *f(a)\n    int a;\n{\n    return 0;\n",
             "int x;\nchar *f(a)\n    int a;\n{\n    return 0;\n}\nint y = ;\n",
         }) {
        SCOPED_TRACE(text);
        LanguageAnalysis a = front_end.analyze(text);
        zarnu_test::expect_syntax_errors(a.diagnostics, "c.syntax_error");
    }
    // A prototype before a block: no parameter declarations, no function.
    LanguageAnalysis a = front_end.analyze("char *f(a);\n{\n    return 0;\n}\n");
    EXPECT_TRUE(a.root.spaces.empty());
}

// An old-style head whose parameter declaration lacks its ';' reads to the
// grammar as macros after the parameter list: an error at the line of the
// missing ';'. Macros after a parameter list stay valid, as does the head
// with its ';'.
TEST(CAnalyzer, OldStyleHeadWithoutItsSemicolonIsAnError) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<std::uint32_t> error_line;
        std::size_t functions = 1;
    } cases[] = {
        {"pointer head", "char *f(a) int a\n{\n    if (a)\n        return \"x\";\n    return 0;\n}\n", 1},
        {"pointer head, declaration on its own line", "static char **\nf(a)\n    register int a\n{\n    return 0;\n}\n", 3},
        {"plain head, two parameters", "int f(a, b)\n    long a\n{\n    return b;\n}\n", 2},
        {"a typedef name declares a parameter", "long f(n)\n    uLong n\n{\n    return n;\n}\n", 2},
        {"with its ';'", "char *f(a)\n    int a;\n{\n    return 0;\n}\n", std::nullopt},
        {"a typedef name with its ';'", "long f(n)\n    uLong n;\n{\n    return n;\n}\n", std::nullopt},
        {"macros after a parameter list", "void f(void) NORETURN ATTR\n{\n}\nint g(size_t) UNUSED\n{\n    return 0;\n}\n",
         std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.root.spaces.size(), c.functions);
        EXPECT_EQ(a.root.spaces[0].kind, SpaceKind::Tag::Function);
        expect_c_error_at(a, c.error_line);
    }
}

// Typos the grammar reads as a macro beside valid code: a comma deleted
// between a string literal and a name the file declares, or between two
// parameters before a name the file writes as a parameter's type, a
// misspelt qualifier before a sign or size keyword in a parameter list.
// Their valid neighbours stay clean.
TEST(CAnalyzer, TyposReadAsMacrosAreErrors) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<std::uint32_t> error_line;
    } cases[] = {
        {"parameter before a literal", "void f(int data) {\n  infof(data \"too many IP, cannot show\");\n}\n", 2},
        {"literal before a parameter", "int g(const char *ptr, int len) {\n  return strncmp(\"FALSE\" ptr, len);\n}\n", 2},
        {"parameter named like a keyword of another language",
         "char *cpymem(char *a, const char *b, int n);\nvoid k(char *new) {\n  cpymem(new \"; path=\", \"x\", 1);\n}\n", 3},
        {"literal before a parameter and ')'", "void g(const char *s, int n) {\n  printf(\"%zu\" n);\n}\n", 2},
        {"global variable declared after", "void g(char *s) {\n  s = \"server: \" argv_last;\n}\nchar *argv_last;\n", 2},
        {"function name", "int name(void);\nvoid g(void) {\n  puts(\"x\" name);\n}\n", 3},
        {"misspelt const before long", "int f(const char *host, ocnst long port, int x);\n", 1},
        {"misspelt long before unsigned", "int f(int x,\n      lnog unsigned port);\n", 2},
        {"a standard stream before a literal", "void f(void) {\n  fprintf(stderr \"x\");\n}\n", 2},
        {"NULL after a literal", "void f(void) {\n  g(\"thread.name\" NULL, 0);\n}\n", 2},
        {"NULL as an argument after a literal", "void f(void) {\n  g(\"thread.name\", NULL, 0);\n}\n",
         std::nullopt},
        {"a concatenation called", "const char *describe(int e);\nvoid f(int e) {\n  g(\"failed: %s\"\n    describe(e));\n}\n",
         4},
        {"a function called without arguments after a literal",
         "void f(void) {\n  printf(\"%s\\n\" ZSTD_versionString());\n}\n", 2},
        {"a function-like macro ends a concatenation", "void f(void) {\n  g(\"SIG\" ngx_value(NGX_SIGNAL));\n}\n",
         std::nullopt},
        {"a concatenation's member read", "void f(void) {\n  g(\"%s:%d\" server.host);\n}\n", 2},
        {"misspelt int in a parameter", "int main(int argc,\n  itn n);\n", 2},
        {"misspelt char after unsigned", "void d(unsigned hcar *p);\n", 1},
        {"a parameter's name repeated after long", "void s(long ms ms);\n", 1},
        {"a typedef named like a misspelt keyword", "typedef int itn;\nint f(itn n);\n", std::nullopt},
        {"a macro call ends a concatenation", "void f(void) {\n  puts(\"a\" STR(x));\n}\n", std::nullopt},
        {"string macros", "void f(int n) {\n  printf(\"%\" PRIu64 \"\\n\", n);\n  puts(VERSION \"x\");\n}\n", std::nullopt},
        {"a declared name the file #defines",
         "#define data \"x\"\nvoid f(int data) {\n  infof(data \"too many IP\");\n}\n", std::nullopt},
        {"a struct member is no variable", "struct s { char *name; };\nvoid f(void) {\n  puts(\"x\" name);\n}\n",
         std::nullopt},
        // A name the file writes as a parameter's whole type is no macro in
        // another parameter: a comma is missing before it.
        {"a parameter type after another",
         "PyAPI_FUNC(PyObject *) PyList_New(Py_ssize_t size);\n"
         "PyAPI_FUNC(int) PyList_Insert(PyObject *, Py_ssize_t PyObject *);\n",
         2},
        {"a parameter type between stars",
         "void EC_POINT_free(EC_POINT *point);\nEC_POINT *EC_POINT_new(BN_CTX *ctx);\n"
         "EC_POINT *EC_POINT_bn2point(const EC_GROUP *,\n    EC_POINT * BN_CTX *);\n",
         4},
        {"a qualifier macro before a parameter type",
         "ZEXTERN int ZEXPORT compress(Bytef *dest, uLongf *destLen);\n"
         "ZEXTERN int ZEXPORT uncompress(z_const Bytef *source, uLong sourceLen);\n",
         std::nullopt},
        {"a macro between stars beside a parameter type",
         "SQLITE_API int api(void);\nint f(char * FAR *p);\nint g(BN_CTX *ctx, char * FAR *q);\n", std::nullopt},
        // A name the file assigns to holds no string literal.
        {"a variable declared elsewhere and assigned to", "void f(void) {\n  done = 0;\n  check(x || done \"x\");\n}\n",
         3},
        {"a string macro assigned from", "void f(void) {\n  p = VERSION;\n  check(VERSION \"x\");\n}\n",
         std::nullopt},
        {"prefixes and concatenations",
         "static const wchar_t *w = L\"x\";\nconst char *s = \"a\" \"b\", *t = u8\"c\";\n", std::nullopt},
        {"qualifiers and macros before sign and size keywords",
         "int f(const char *h, const long p, unsigned long long x, FAR long n, z_long unsigned m);\n", std::nullopt},
        {"a lower-case name before a size keyword outside a parameter list", "local unsigned long crc(void);\n",
         std::nullopt},
        // One name for a type and what is declared, in one scope.
        {"a file-level variable named as its type", "typedef int Flag;\nFlag Flag;\n", 2},
        {"a function named as its return type", "typedef int T;\nT T(void);\n", 2},
        {"a type's name for a member, a parameter, a local and a typedef",
         "typedef int T;\nstruct s { T T; };\nvoid f(T T);\nvoid g(void) { T T; }\ntypedef T T;\n", std::nullopt},
        {"a variable named as its type after a tag's typedef", "typedef struct T T;\nT T;\n", 2},
        // In a body: a name written twice before a call or a local, unless
        // the file names a type so; a call whose ';' is deleted before
        // another call, read as a prototype whose type a macro gives.
        {"a call's name written twice", "void f(void *p) {\n  free free(p);\n}\n", 2},
        {"a local's name written twice", "int f(void) {\n  int n = 1;\n  n n[0] = 2;\n  return n;\n}\n", 3},
        {"a call before a call without its ';'", "void f(char *a, char *b) {\n  free(a)\n  free(b);\n}\n", 2},
        {"two calls", "void f(char *a, char *b) {\n  free(a);\n  free(b);\n}\n", std::nullopt},
        {"a call before an assignment without its ';'", "void f(char *a) {\n  free(a)\n  a = 0;\n}\n", 2},
        {"a local whose type a lower-case macro the file #defines gives",
         "#define list_of(T) struct T##_list\nvoid f(void) {\n  list_of(item) items = {0};\n}\n", std::nullopt},
        {"a comma missing in a call inside a call", "int f(int a, int b) {\n  h(g(a, b c));\n  return 0;\n}\n", 2},
        {"a call inside a call", "int f(int a, int b) {\n  h(g(a, b));\n  return 0;\n}\n", std::nullopt},
        {"a local whose type a macro gives", "void f(void) {\n  STACK_OF(X509) *certs = 0;\n  g(certs);\n}\n",
         std::nullopt},
        {"a local named as a type the file #defines", "#define T long\nvoid g(void) {\n  T T = 0;\n}\n", std::nullopt},
        // A keyword with two letters swapped, wherever it stands, unless the
        // file declares the name.
        {"sizeof misspelt before a type name", "typedef int T;\nint f(void) {\n  return g(sizefo(T));\n}\n", 3},
        {"typedef misspelt", "ytpedef struct {\n  int a;\n} S;\n", 1},
        {"a function the file declares with such a name", "int logn(int n);\nint f(int n) {\n  return logn(n);\n}\n",
         std::nullopt},
        {"a typo in a parameter after functions that return a size", "unsigned long f(void);\nlong long g(long ms ms);\n",
         2},
        // The grammar misses the end of `#include <…> ` with a space after it
        // and flags the tree, but reports no error node: the file is clean.
        {"a typo after an include ending in a space", "#include <stdio.h> \nint f(int argc, itn n);\n", 2},
        {"an include ending in a space", "#include <stdio.h> \nint f(int argc, int n);\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_c_error_at(front_end.analyze(c.text), c.error_line);
    }
}

// A ';' missing where the retry would read the code around it as macros:
// between declarations whose type a macro call wraps, between members or
// variables whose types look like macros, after a call to a macro the file
// #defines as an assignment, after a call at file level (inside a body a
// macro opens) that the file ends with ';' elsewhere. Each beside the valid
// code the retry still reads.
TEST(CAnalyzer, MissingSemicolonsBesideMacrosAreErrors) {
    // A wrapper the grammar cannot read, which sends the file to the retry.
    const std::string retried = "Py_DEPRECATED(3.9) PyAPI_FUNC(PyObject *) PyEval_Call(PyObject *c,\n    PyObject *a);\n";
    // A test body that a macro opens at file level, its second check's
    // call ended by `end`.
    auto unit_test = [](const char* end) {
        return std::string("static void unit_stop(void)\n{\n  g();\n}\n\nUNITTEST_START\n  char *nodep;\n\n") +
               "  nodep = Curl_hash_add(&h, &k, 1);\n  fail_unless(nodep, \"insertion failed\");\n"
               "  nodep = Curl_hash_pick(&h, &k, 1);\n  fail_unless(nodep == k, \"retrieval failed\"" +
               end + "\n  nodep = Curl_hash_pick(&h, &k, 2);\nUNITTEST_STOP\n";
    };
    struct Case {
        const char* what;
        std::string text;
        bool error;
    } cases[] = {
        {"wrapped prototypes", retried + "PyAPI_FUNC(PyObject *) PyEval_GetGlobals(void)\nPyAPI_FUNC(PyObject *) g(void);\n",
         true},
        {"a wrapped prototype before a wrapped variable",
         retried + "PyAPI_FUNC(PyObject *) Py_GenericAlias(PyObject *, PyObject *)\nPyAPI_DATA(PyTypeObject) Py_Type;\n",
         true},
        {"wrapped variables", retried + "PyAPI_DATA(int) Py_FrozenFlag\nPyAPI_DATA(int) Py_IgnoreEnvironmentFlag;\n", true},
        {"a wrapped variable before extern",
         retried + "PyAPI_DATA(int) _Py_UnhandledKeyboardInterrupt\n\nextern int _Py_SetEncoding(const char *e);\n", true},
        {"a wrapped prototype before extern",
         retried + "PyAPI_FUNC(PyObject*) _PyWarnings_Init(void)\n\nextern void _PyErr_Warn(PyObject *coro);\n", true},
        {"across a group's end and a comment",
         retried + "#if A\nPyAPI_FUNC(int) Py_FinalizeEx(void)\n#endif\n/* c */\nGIT_EXTERN(const git_error *) git_error_last(void);\n",
         true},
        {"wrapped declarations with their ';'",
         retried + "PyAPI_FUNC(PyObject *) PyEval_GetGlobals(void);\nPyAPI_DATA(int) Py_FrozenFlag;\n"
                   "PyAPI_DATA(int) _Py_Flag;\n\nextern int _Py_SetEncoding(const char *e);\n",
         false},
        {"generators on lines of their own", retried + "DECLARE_ASN1_FUNCTIONS(OCSP_CERTID)\nDECLARE_ASN1_FUNCTIONS(OCSP_REQUEST)\n"
                                                       "DECLARE_ASN1_FUNCTIONS(OCSP_SIGNATURE)\nint x;\n",
         false},
        {"a macro #defined as an assignment",
         "#define CLEARBIT(V,I) V[I>>3] &= ~(1<<(I&7))\nvoid f(char *pV, int i) {\n  if (i) {\n    g(i);\n  } else {\n"
         "    CLEARBIT(pV, (i+1))\n    h(i);\n  }\n}\n",
         true},
        {"a macro #defined as an assignment with its ';'",
         "#define CLEARBIT(V,I) V[I>>3] &= ~(1<<(I&7));\nvoid f(char *pV, int i) {\n  if (i) {\n    g(i);\n  } else {\n"
         "    CLEARBIT(pV, (i+1))\n    h(i);\n  }\n}\n",
         false},
        // A name spelt as no macro, last on its line, before a type and a
        // name: a member or a variable without its ';'.
        {"a member before a type spelt as a macro",
         "struct statx {\n  __uint32_t stx_uid;\n  __uint32_t stx_gid\n  __uint16_t stx_mode;\n};\n", true},
        {"a member before a type in capitals", "struct w {\n  int n;\n  HANDLE h\n  DWORD count;\n};\n", true},
        {"a variable of a keyword type", "unsigned long last_error\nDWORD count;\n", true},
        {"a lone macro before a member", "typedef struct {\n  PyObject_HEAD\n  Py_ssize_t ob_alloc;\n} T;\n", false},
        {"members with their ';' beside member macros",
         "struct statx {\n  __uint32_t stx_gid;\n  __uint16_t stx_mode;\n  NGX_COMPAT_BEGIN(2)\n  NGX_COMPAT_END\n};\n", false},
        {"a call at file level the file ends with ';' elsewhere", unit_test(")"), true},
        {"calls at file level with their ';'", unit_test(");"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageAnalysis a = front_end.analyze(c.text);
        if (c.error) {
            EXPECT_FALSE(a.diagnostics.empty());
            zarnu_test::expect_syntax_errors(a.diagnostics, "c.syntax_error");
        } else {
            EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        }
    }
}

// The grammar may read a statement as a definition (`else if (…) {` alone in
// a conditional group: `else` a type, `if` the name): no space is named by a
// keyword, and what it holds stays in the function around it.
TEST(CAnalyzer, NoSpaceIsNamedByAKeyword) {
    const std::string text =
        "int f(int a) {\n  if( g(a) ){\n    return 1;\n  }\n#if defined(X)\n  else if( h(a) ){\n    return 2;\n  }\n"
        "#endif\n  return 0;\n}\n";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.root.spaces.size(), 1u);
    const zarnu_core::MetricSpace& f = a.root.spaces[0];
    EXPECT_EQ(f.name, std::optional<std::string>("f"));
    EXPECT_TRUE(f.spaces.empty());
    EXPECT_EQ(int_metric(f, "nexit"), 3);
    EXPECT_EQ(int_metric(f, "loc.sloc"), 11);
}

TEST(CAnalyzer, DeeplyNestedIfsCountEveryLevel) {
    constexpr int kDepth = 5000;
    std::string text = "int f(int a) {\n";
    for (int i = 0; i < kDepth; ++i) text += "if (a) {\n";
    for (int i = 0; i < kDepth; ++i) text += "}\n";
    text += "return a;\n}\n";
    LanguageAnalysis a = front_end.analyze(text);
    const zarnu_core::MetricSpace* f = find_space(a.root, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(int_metric(*f, "cyclomatic"), kDepth + 1);
    // Level k (from 0) adds k + 1.
    EXPECT_EQ(int_metric(*f, "cognitive"), std::int64_t{kDepth} * (kDepth + 1) / 2);
}

// Idioms of a large web server and of an HTTP client library, each valid C
// that measures, once retried, as the code written without the macro (the
// same spaces on the same lines, every metric but the line counts, which
// keep a blanked line as code), and typo neighbours that keep their errors.
TEST(CAnalyzer, ServerAndClientIdiomsMeasureAsWithoutMacros) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"offsetof with a nested member and an index",
         "typedef struct {\n  struct {\n    int b;\n  } a;\n  int c[4];\n"
         "} T;\nint f(int x) {\n  return x ? offsetof(T, a.b) : offsetof(T, c[2]);\n" "}\n",
         "typedef struct {\n  struct {\n    int b;\n  } a;\n  int c[4];\n"
         "} T;\nint f(int x) {\n  return x ? offsetof(T, a) : offsetof(T, c);\n" "}\n",
         {
             "typedef struct {\n  int c[4];\n} T;\nint f(int x) {\n  return x ? offsetof(T, c.) : 0;\n" "}\n",
             "typedef struct {\n  int c[4];\n} T;\nint f(int x) {\n  return x ? offsetof(T, c[]) : 0;\n" "}\n",
             "typedef struct {\n  int c[4];\n} T;\nint f(int x) {\n  return x ? offsetof(T, c..b) : 0;\n" "}\n",
             "typedef struct {\n  int c[4];\n} T;\nint f(int x) {\n  return x ? offsetof(T, c[2) : 0;\n" "}\n",
         }},
        {"a calling convention after the return type",
         "void ngx_cdecl\nngx_log_stderr(ngx_err_t err, const char *fmt, ...)\n"
         "{\n  if (err) {\n    return;\n  }\n}\nstatic int ngx_libc_cdecl ngx_cmp(const void *one,\n"
         "    const void *two);\n",
         "void\nngx_log_stderr(ngx_err_t err, const char *fmt, ...)\n{\n"
         "  if (err) {\n    return;\n  }\n}\nstatic int ngx_cmp(const void *one,\n" "    const void *two);\n",
         {
             "void cdecl\nngx_log_stderr(ngx_err_t err, const char *fmt, ...)\n"
             "{\n  if (err) {\n    return;\n  }\n}\n",
             "int total\nmain(int argc, char **argv)\n{\n  return argc;\n}\n",
             "static int ngx_libc_cdecl ngx_cmp(const void *one\n    const void *two);\n",
         }},
        {"a specifier macro before a typedef name",
         "static ngx_inline ngx_int_t\nngx_array_init(ngx_array_t *array, ngx_uint_t n)\n"
         "{\n  return n > 0 && array != NULL;\n}\n",
         "static ngx_int_t\nngx_array_init(ngx_array_t *array, ngx_uint_t n)\n"
         "{\n  return n > 0 && array != NULL;\n}\n",
         {
             "static inlin ngx_int_t\nngx_array_init(ngx_array_t *array, ngx_uint_t n)\n"
             "{\n  return n > 0 && array != NULL;\n}\n",
             "static ngx_inline ngx_int_t\nngx_array_init(ngx_array_t *array ngx_uint_t n)\n"
             "{\n  return n > 0 && array != NULL;\n}\n",
         }},
        {"member macros without their ';'",
         "typedef struct {\n  unsigned log_error:2;\n\n  NGX_COMPAT_BEGIN(2)\n"
         "  NGX_COMPAT_END\n} ngx_peer_connection_t;\nint f(int a) { return a || 1; }\n",
         "typedef struct {\n  unsigned log_error:2;\n\n\n\n} ngx_peer_connection_t;\n"
         "int f(int a) { return a || 1; }\n",
         {
             "typedef struct {\n  unsigned log_error:2\n\n  NGX_COMPAT_BEGIN(2)\n"
             "  NGX_COMPAT_END\n} ngx_peer_connection_t;\n",
             "struct a {\n  int x;\n  NGX_COMPAT_BEGIN(2);\n};\nstruct b {\n"
             "  int y;\n  NGX_COMPAT_BEGIN(3)\n  int z;\n};\n",
             "struct a {\n  int x;\n  PADDING;\n};\nstruct b {\n  int y;\n  PADDING\n};\n",
             "typedef struct {\n  unsigned log_error:2;\n  NGX_COMPAT_BEGIN(2) NGX_COMPAT_END\n"
             "} ngx_peer_connection_t;\n",
         }},
        {"a named variadic parameter",
         "#define ngx_log_error(level, log, args...) \\\n  if ((log)->log_level >= level) ngx_log_error_core(level, log, args)\n"
         "int f(int a) { return a > 0; }\n",
         "#define ngx_log_error(level, log, args) \\\n  if ((log)->log_level >= level) ngx_log_error_core(level, log, args)\n"
         "int f(int a) { return a > 0; }\n",
         {
             "#define ngx_log_error(level, log args...) \\\n  if ((log)->log_level >= level) ngx_log_error_core(level, log, args)\n"
             "int f(int a) { return a > 0; }\n",
             "#define ngx_log_error(level, log, args..) \\\n  if ((log)->log_level >= level) ngx_log_error_core(level, log, args)\n"
             "int f(int a) { return a > 0; }\n",
         }},
        {"a pragma between an if and its statement",
         "int f(int a) {\n  if (a)\n#pragma omp critical\n    a++;\n  return a;\n" "}\n",
         "int f(int a) {\n  if (a)\n\n    a++;\n  return a;\n}\n",
         {
             "int f(int a) {\n  if (a)\n#pragma omp critical\n}\n",
             "int f(int a) {\n  if (a\n#pragma omp critical\n    a++;\n  return a;\n" "}\n",
         }},
        {"a definition in a group between an if and its statement",
         "int f(int a) {\n  if (a > 1)\n#ifdef X\n#define Y 1\n#endif\n" "    a++;\n  return a;\n}\n",
         "int f(int a) {\n  if (a > 1)\n\n\n\n    a++;\n  return a;\n}\n",
         {
             "int f(int a) {\n  if (a > 1\n#ifdef X\n#define Y 1\n#endif\n    a++;\n" "  return a;\n}\n",
             "int f(int a) {\n  if (a > 1)\n#ifdef X\n#define Y 1\n#endif\n" "}\n",
         }},
        {"a function head written twice before its body",
         "#ifdef _WIN32\nint wmain(int argc, wchar_t *argv[])\n#else\nint main(int argc, char *argv[])\n"
         "#endif\n{\n  return argc > 1;\n}\n",
         "\nint wmain(int argc, wchar_t *argv[])\n\n\n\n{\n  return argc > 1;\n" "}\n",
         {
             "#ifdef _WIN32\nint wmain(int argc, wchar_t *argv[])\n#else\nint main(int argc, char *argv[]\n"
             "#endif\n{\n  return argc > 1;\n}\n",
             "#ifdef _WIN32\nint wmain(int argc, wchar_t *argv[])\n#else\nint main(int argc, char *argv[])\n"
             "#endif\n{\n  return argc >;\n}\n",
             "#ifdef _WIN32\nint wmain(int argc, wchar_t *argv[])\n#else\nint main(int argc, char *argv[])\n"
             "#endif\nint x;\n",
         }},
        {"a block reopened in three branches",
         "int f(char *file, char *home)\n{\n  if(!file) {\n    if(home) {\n#if defined(A)\n    }\n    else {\n"
         "      if(!lookup(&home) && home) {\n      }\n#elif defined(B)\n    }\n    else {\n      if(home) {\n"
         "      }\n#elif defined(C)\n    }\n    else {\n      if(file) {\n      }\n#endif\n    }\n    return 1;\n"
         "    if(!home) {\n    }\n#ifdef WIN32\n    if(file == home) {\n      if(!file) {\n      }\n    }\n#endif\n"
         "  }\n  return 0;\n}\n",
         "int f(char *file, char *home)\n{\n  if(!file) {\n    if(home) {\n\n    }\n    else {\n"
         "      if(!lookup(&home) && home) {\n      }\n\n\n\n\n\n"
         "\n\n\n\n\n\n    }\n    return 1;\n"
         "    if(!home) {\n    }\n#ifdef WIN32\n    if(file == home) {\n      if(!file) {\n      }\n    }\n#endif\n"
         "  }\n  return 0;\n}\n",
         {
             // A '}' too many after the group; a block left open in the
             // last branch.
             "int f(char *file, char *home)\n{\n  if(!file) {\n    if(home) {\n#if defined(A)\n    }\n    else {\n"
             "      if(!lookup(&home) && home) {\n      }\n#elif defined(B)\n    }\n    else {\n      if(home) {\n"
             "      }\n#elif defined(C)\n    }\n    else {\n      if(file) {\n      }\n#endif\n    }\n    }\n"
             "    return 1;\n  }\n  return 0;\n}\n",
             "int f(char *file, char *home)\n{\n  if(!file) {\n    if(home) {\n#if defined(A)\n    }\n    else {\n"
             "      if(!lookup(&home) && home) {\n      }\n#elif defined(B)\n    }\n    else {\n      if(home) {\n"
             "      }\n#elif defined(C)\n    }\n    else {\n      if(file) {\n#endif\n    }\n    return 1;\n"
             "    if(!home) {\n    }\n  }\n  return 0;\n}\n",
         }},
        {"string macros side by side",
         "void f(ngx_connection_t *c) {\n  if (c->http2) {\n    srv = (unsigned char *) NGX_HTTP_V2_ALPN_PROTO NGX_HTTP_ALPN_PROTOS;\n"
         "    srvlen = sizeof(NGX_HTTP_V2_ALPN_PROTO NGX_HTTP_ALPN_PROTOS) - 1;\n" "  }\n}\n",
         "void f(ngx_connection_t *c) {\n  if (c->http2) {\n    srv = (unsigned char *) NGX_HTTP_V2_ALPN_PROTO;\n"
         "    srvlen = sizeof(NGX_HTTP_V2_ALPN_PROTO) - 1;\n  }\n}\n",
         {
             "void f(ngx_connection_t *c) {\n  if (c->http2) {\n    g((unsigned char *) NGX_HTTP_V2_ALPN_PROTO NGX_HTTP_ALPN_PROTOS);\n"
             "  }\n}\n",
             "void f(ngx_connection_t *c) {\n  if (c->http2) {\n    srv = NGX_HTTP_V2_ALPN_PROTO NGX_HTTP_ALPN_PROTOS;\n"
             "  }\n}\n",
         }},
        {"a string macro twice after a literal",
         "int f(ngx_http_request_t *r) {\n  if (r->expect_tested\n#if (NGX_HTTP_V2)\n"
         "      || r->stream != NULL\n#endif\n     )\n  {\n    return 0;\n"
         "  }\n  return send(r, \"HTTP/1.1 100 Continue\" CRLF CRLF,\n              sizeof(\"HTTP/1.1 100 Continue\" CRLF CRLF) - 1);\n"
         "}\n",
         "int f(ngx_http_request_t *r) {\n  if (r->expect_tested\n\n      || r->stream != NULL\n"
         "\n     )\n  {\n    return 0;\n  }\n  return send(r, \"HTTP/1.1 100 Continue\" CRLF,\n"
         "              sizeof(\"HTTP/1.1 100 Continue\" CRLF) - 1);\n}\n",
         {
             "int f(ngx_http_request_t *r) {\n  if (r->expect_tested\n#if (NGX_HTTP_V2)\n"
             "      || r->stream != NULL\n#endif\n     )\n  {\n    return 0;\n"
             "  }\n  return send(r, \"HTTP/1.1 100 Continue\" CRLF CRLF CRLF, 1);\n" "}\n",
             "int f(ngx_http_request_t *r) {\n  if (r->expect_tested\n#if (NGX_HTTP_V2)\n"
             "      || r->stream != NULL\n#endif\n     )\n  {\n    return 0;\n"
             "  }\n  return send(r, crlf crlf, 1);\n}\n",
         }},
        {"statement macros past a comment",
         "void f(unsigned *a, unsigned *b) {\n  do {\n    STEP(F, a, b, 7)\n"
         "    STEP(F, b, a, 12)\n\n/* Round 2 */\n    STEP(G, a, b, 5)\n" "    STEP(G, b, a, 9)\n  } while (0);\n}\n",
         "void f(unsigned *a, unsigned *b) {\n  do {\n    STEP(F, a, b, 7);\n"
         "    STEP(F, b, a, 12);\n\n/* Round 2 */\n    STEP(G, a, b, 5);\n"
         "    STEP(G, b, a, 9);\n  } while (0);\n}\n",
         {
             "void f(unsigned *a, unsigned *b) {\n  do {\n    STEP(F, a, b, 7)\n"
             "    STEP(F, b, a 12)\n\n/* Round 2 */\n    STEP(G, a, b, 5)\n" "  } while (0);\n}\n",
             "void f(unsigned *a, unsigned *b) {\n  do {\n    STEP(F, a, b, 7)\n"
             "    STEP(F, b, a, 12)\n\n/* Round 2 */\n    STEP(G, a, b, 5)\n" "  } while (0)\n}\n",
         }},
        {"a macro before a parameter's type",
         "static ngx_int_t run(pTHX_ ngx_array_t *requires, ngx_log_t *log);\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "static ngx_int_t run(ngx_array_t *requires, ngx_log_t *log);\n" "int f(int a) { return a ? 1 : 0; }\n",
         {
             "static ngx_int_t run(pthx ngx_array_t *requires, ngx_log_t *log);\n"
             "int f(int a) { return a ? 1 : 0; }\n",
             "static ngx_int_t run(pTHX_ ngx_array_t *requires ngx_log_t *log);\n"
             "int f(int a) { return a ? 1 : 0; }\n",
         }},
        {"an else-if clause alone in each branch of a group",
         "int f(int a) {\n  if (g(a)) {\n    return 1;\n  }\n#if defined(X)\n  else if (h(a)) {\n    return 2;\n  }\n"
         "#elif defined(Y)\n  else if (k(a)) {\n    return 3;\n  }\n#endif\n  return 0;\n}\n",
         "int f(int a) {\n  if (g(a)) {\n    return 1;\n  }\n\n  else if (h(a)) {\n    return 2;\n  }\n"
         "\n\n\n\n\n  return 0;\n}\n",
         {
             "int f(int a) {\n  if (g(a)) {\n    return 1;\n  }\n#if defined(X)\n  else iff (h(a)) {\n    return 2;\n  }\n"
             "#endif\n  return 0;\n}\n",
             "int f(int a) {\n  g(a);\n#if defined(X)\n  else if (h(a)) {\n    return 2;\n  }\n#endif\n  return 0;\n}\n",
             "int f(int a) {\n  if (g(a)) {\n    return 1;\n  }\n#if defined(X)\n  else if (h(a) {\n    return 2;\n  }\n"
             "#endif\n  return 0;\n}\n",
         }},
        {"a qualifier in a group inside the parameter list of a definition",
         "static void *create(ngx_cycle_t *cycle);\nstatic int\nparse_time(\n#if V > 1\n    const\n#endif\n"
         "    ASN1_TIME *t, ngx_log_t *log)\n{\n    BIO *bio;\n\n    bio = BIO_new(BIO_s_mem());\n    if (t == NULL) {\n"
         "        return 0;\n    }\n    return 1;\n}\n\nstatic void *\ncreate(ngx_cycle_t *cycle)\n{\n    return cycle;\n}\n",
         "static void *create(ngx_cycle_t *cycle);\nstatic int\nparse_time(\n\n    const\n\n"
         "    ASN1_TIME *t, ngx_log_t *log)\n{\n    BIO *bio;\n\n    bio = BIO_new(BIO_s_mem());\n    if (t == NULL) {\n"
         "        return 0;\n    }\n    return 1;\n}\n\nstatic void *\ncreate(ngx_cycle_t *cycle)\n{\n    return cycle;\n}\n",
         {
             "static void *create(ngx_cycle_t *cycle);\nstatic int\nparse_time(\n#if V > 1\n    const\n#endif\n"
             "    ASN1_TIME *t ngx_log_t *log)\n{\n    BIO *bio;\n\n    bio = BIO_new(BIO_s_mem());\n    return 1;\n}\n",
             "static void *create(ngx_cycle_t *cycle);\nstatic int\nparse_time(\n#if V > 1\n    const\n#endif\n"
             "    ASN1_TIME *t, ngx_log_t *log\n{\n    BIO *bio;\n\n    bio = BIO_new(BIO_s_mem());\n    return 1;\n}\n",
             "static void *create(ngx_cycle_t *cycle);\nstatic int\nparse_time(\n#if V > 1\n    const\n#endif\n"
             "    ASN1_TIME *t, ngx_log_t *log)\n{\n    BIO *bio;\n\n    bio = BIO_new(BIO_s_mem();\n    return 1;\n}\n",
         }},
        {"a calling convention and a pointer modifier in a pointer declarator",
         "typedef BOOL (PASCAL FAR * LPFN_CONNECTEX)(IN SOCKET s, IN int namelen);\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "typedef BOOL (* LPFN_CONNECTEX)(SOCKET s, int namelen);\nint f(int a) { return a ? 1 : 0; }\n",
         {
             "typedef BOOL (PASCAL FAR * LPFN_CONNECTEX)(IN SOCKET s IN int namelen);\n"
             "int f(int a) { return a ? 1 : 0; }\n",
             "typedef BOOL (PASCAL FAR * LPFN_CONNECTEX(IN SOCKET s, IN int namelen);\n"
             "int f(int a) { return a ? 1 : 0; }\n",
         }},
    };
    auto other_than_lines = [](const zarnu_core::MetricSet& m) {
        std::vector<std::pair<std::string, zarnu_core::MetricValue>> out;
        for (const auto& [key, value] : m) {
            if (!key.view().starts_with("loc") && !key.view().starts_with("mi")) {
                out.emplace_back(std::string(key.view()), value);
            }
        }
        return out;
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, [&](const auto& r, const auto& p) {
        EXPECT_TRUE(other_than_lines(r.metrics) == other_than_lines(p.metrics)) << p.span.start_line;
    });
}

// Macro idioms known by their shape alone, with names of no project's:
// each measures as the code without the macro (functions, their names,
// spans and cyclomatic), and its typo neighbours stay errors.
TEST(CAnalyzer, MacroShapesMeasureAsWithoutMacros) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"a generator at file level with a type among its arguments",
         "define_item_slab(s, struct b);\nint f(int a)\n{\n\treturn a ? 1 : 0;\n}\n",
         "\nint f(int a)\n{\n\treturn a ? 1 : 0;\n}\n",
         {"int g(int a, struct b)\nint f(int a)\n{\n\treturn a ? 1 : 0;\n}\n",
          "define_item_slab(s, struct b;\nint f(int a)\n{\n\treturn a ? 1 : 0;\n}\n"}},
        {"a generator at file level with a storage class among its arguments",
         "DEFINE_SORT(static, n, struct t, next);\nint f(int a)\n{\n\treturn a ? 1 : 0;\n}\n",
         "\nint f(int a)\n{\n\treturn a ? 1 : 0;\n}\n",
         {"DEFINE_SORT(static, n, struct t, next)\nint f(int a)\n{\n\treturn a ? 1 : 0\n}\n"}},
        {"a generator without its ';' before a declaration",
         "static PATH_FUNC(p, \"F\")\nint f(int a)\n{ return a ? 1 : 0; }\n",
         "\nint f(int a)\n{ return a ? 1 : 0; }\n",
         {"static int x = g(p, \"F\")\nint f(int a)\n{ return a ? 1 : 0; }\n"}},
        {"a loop macro by its name heading a statement without braces",
         "int f(struct l *l)\n{\n\tstruct i *i;\n\tfor_each_list_item(i, l)\n\t\tif (i->x) return 1;\n\treturn 0;\n}\n",
         "int f(struct l *l)\n{\n\tstruct i *i;\n\n\t\tif (i->x) return 1;\n\treturn 0;\n}\n",
         {"int f(struct l *l)\n{\n\tstruct i *i;\n\tcheck_list_item(i, l)\n\t\tif (i->x) return 1;\n\treturn 0;\n}\n",
          "int main(void)\n{\n\tint loop = 0;\n\tMAKE_CHECKER_HAPPY(loop)\n\treturn 0;\n}\n",
          "int f(char *p, int n)\n{\n\tFREE_AND_CLEAR(p)\n\tn++;\n\treturn n;\n}\n"}},
        {"a loop macro by its definition heading a statement without braces",
         "#define each_item(i, l) for (i = (l)->first; i; i = i->next)\nint f(struct l *l)\n{\n\tstruct i *i;\n"
         "\teach_item(i, l)\n\t\tif (i->x) return 1;\n\treturn 0;\n}\n",
         "#define each_item(i, l) for (i = (l)->first; i; i = i->next)\nint f(struct l *l)\n{\n\tstruct i *i;\n"
         "\n\t\tif (i->x) return 1;\n\treturn 0;\n}\n",
         {"#define each_item(i, l) f((l)->first, i)\nint f(struct l *l)\n{\n\tstruct i *i;\n"
          "\teach_item(i, l)\n\t\tif (i->x) return 1;\n\treturn 0;\n}\n"}},
        {"macros in a type's place, at file level, as members and in code",
         "static TREE_HEAD(name_tree, buffer) by_name;\nstruct s {\n\tTAILQ_HEAD(, ibuf) bufs;\n\tint n;\n};\n"
         "static TAILQ_HEAD(, window) alerts = TAILQ_HEAD_INITIALIZER(alerts);\n"
         "int f(struct t *x)\n{\n\tx = TREE_NEXT(t, , x);\n\treturn x ? 1 : 0;\n}\n",
         "static struct name_tree by_name;\nstruct s {\n\tstruct ibufs bufs;\n\tint n;\n};\n"
         "static struct windows alerts = { 0 };\n"
         "int f(struct t *x)\n{\n\tx = TREE_NEXT(t, x);\n\treturn x ? 1 : 0;\n}\n",
         {"static TREE_HEAD(name_tree, buffer) by_name by_size;\n", "int f(int x)\n{\n\tx = g(x, , 1);\n\treturn x;\n}\n",
          "static TREE_HEAD(name_tree, buffer) by_name\nint f(int a)\n{\n\treturn a;\n}\n"}},
        {"attribute macros with arguments between the type and the declarator",
         "static void printflike(3, 4)\ng(int a, const char *fmt, ...)\n{ if (a) return; }\nint h(int b)\n{\n"
         "\treturn b;\n}\nstatic inline FORMAT_KEEPING(1) const char *_(const char *m)\n{\n\treturn m ? m : \"\";\n}\n",
         "static void\ng(int a, const char *fmt, ...)\n{ if (a) return; }\nint h(int b)\n{\n"
         "\treturn b;\n}\nstatic inline const char *_(const char *m)\n{\n\treturn m ? m : \"\";\n}\n",
         {"static void printflike(3, 4)\ng(int a const char *fmt, ...)\n{ if (a) return; }\n",
          "static void printflike(3, 4)\ng(int a, const char *fmt, ...)\n{ if (a) return }\n"}},
        {"a macro around a whole function head",
         "WRAP_UNUSED(static int f(int fd)) {\n\treturn fd ? 1 : 0;\n}\nWRAP_EXPORT(void g(int a));\n",
         "static int f(int fd) {\n\treturn fd ? 1 : 0;\n}\nvoid g(int a);\n",
         {"WRAP_UNUSED(static int f(int fd) {\n\treturn fd ? 1 : 0;\n}\n",
          "WRAP_UNUSED(static int f(int fd))\n\treturn fd ? 1 : 0;\n}\n"}},
        {"a macro given a function's type, name and parameter list",
         "int x;\nFUNCTION(png_infop,API\ncreate_info,(const_structp p),ALLOCATED)\n{\n  return p ? 0 : 1;\n}\n",
         "int x;\n        png_infop    \ncreate_info (const_structp p)           \n{\n  return p ? 0 : 1;\n}\n",
         {"int x;\nFUNCTION(png_infop,API\ncreate_info,(const_structp p),ALLOCATED)\n{\n  return p ? 0 : 1\n}\n",
          "int x;\nFUNCTION(png_infop,API\ncreate_info,(const_structp p, , int n),ALLOCATED)\n{\n  return p ? 0 : 1;\n}\n"}},
        {"list macros among the items of an enum",
         "enum t {\n\tA_FIRST,\n#define XX(uc) R_##uc,\n\tR_TYPE_MAP(XX)\n#undef XX\n\tREQ_TYPE_PRIVATE\n"
         "\tFOR_EACH_ID(ID)\n\tB_LAST\n};\nint f(int a) { return a ? 1 : 0; }\n",
         "enum t {\n\tA_FIRST,\n#define XX(uc) R_##uc,\n\n#undef XX\n\n\n\tB_LAST\n};\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         {"enum t {\n\ta_first\n\tb_last\n};\nint f(int a) { return a ? 1 : 0; }\n"}},
        {"string macros #defined here side by side",
         "#define ANSI_PREFIX \"\\033[\"\n#define CLEAR \"2J\"\nint f(int a)\n{\n\tconst char *p;\n"
         "\tp = ANSI_PREFIX CLEAR;\n\treturn a ? 1 : 0;\n}\n",
         "#define ANSI_PREFIX \"\\033[\"\n#define CLEAR \"2J\"\nint f(int a)\n{\n\tconst char *p;\n"
         "\tp = ANSI_PREFIX;\n\treturn a ? 1 : 0;\n}\n",
         {"int f(int a)\n{\n\tint p = A_MAX B_MAX;\n\treturn p;\n}\n", "void f(int x, int y)\n{\n\tg(x y);\n}\n"}},
        {"a conditional operator in an #if line",
         "#if (defined A ? A : 0) < 2\nint f(int a) { return a ? 1 : 0; }\n#endif\n",
         "#if (defined A) < 2\nint f(int a) { return a ? 1 : 0; }\n#endif\n",
         {"#if (defined A ? A 0) < 2\nint f(int a) { return a ? 1 : 0; }\n#endif\n"}},
        {"a header name in an #if line",
         "#ifdef __has_include\n#if __has_include(<sys/cdefs.h>)\n#include <sys/cdefs.h>\n#endif\n#endif\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "#ifdef __has_include\n#if __has_include()\n#include <sys/cdefs.h>\n#endif\n#endif\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         {"#ifdef __has_include\n#if __has_include(<sys/cdefs.h>\n#include <sys/cdefs.h>\n#endif\n#endif\n"
          "int f(int a) { return a ? 1 : 0; }\n"}},
        {"list items led by their comma in a group",
         "static const struct s t[] = {\n    { \"A\", 1 }\n#ifdef B\n  , { \"B\", 2 }\n#endif\n  , { \"C\", 3 }\n};\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "static const struct s t[] = {\n    { \"A\", 1 }\n\n  , { \"B\", 2 }\n\n  , { \"C\", 3 }\n};\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         {"static const struct s t[] = {\n    { \"A\", 1 }\n#ifdef B\n    { \"B\", 2 }\n#endif\n  , { \"C\", 3 }\n};\n"
          "int f(int a) { return a ? 1 : 0; }\n"}},
        {"blocks in code headed by lone macros",
         "int f(int h)\n{\n  int r;\n  TRY_X\n    {\n      r = g (h);\n    }\n  CATCH_X\n    {\n"
         "      r = (intptr_t) INVALID_VALUE;\n    }\n  DONE_X;\n  return r ? 1 : 0;\n}\n",
         "int f(int h)\n{\n  int r;\n\n    {\n      r = g (h);\n    }\n\n    {\n"
         "      r = (intptr_t) INVALID_VALUE;\n    }\n\n  return r ? 1 : 0;\n}\n",
         {"int f(int h)\n{\n  int r;\n  TRY_X\n    {\n      r = g (h)\n    }\n  CATCH_X\n    {\n"
          "      r = (intptr_t) INVALID_VALUE;\n    }\n  DONE_X;\n  return r ? 1 : 0;\n}\n"}},
        {"token pasting outside a #define",
         "#if 0\nstatic void\n       PREFIX##init (struct s *list);\n#endif\nint f(int a) { return a ? 1 : 0; }\n",
         "#if 0\nstatic void\n       init (struct s *list);\n#endif\nint f(int a) { return a ? 1 : 0; }\n",
         {"#if 0\nstatic void\n       PREFIX#init (struct s *list);\n#endif\nint f(int a) { return a ? 1 : 0; }\n"}},
        {"a branch for C++ that holds a template",
         "#if X && defined __cplusplus\ntemplate <class T> struct h { char a; T b; };\n#else\n"
         "struct h { char a; int b; };\n#endif\nint f(int a) { return a ? 1 : 0; }\n",
         "#if X && defined __cplusplus\n\n#else\nstruct h { char a; int b; };\n#endif\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         {"#if X || defined __cplusplus\ntemplate <class T> struct h { char a; T b; };\n#else\n"
          "struct h { char a; int b; };\n#endif\nint f(int a) { return a ? 1 : 0; }\n",
          "#if __cplusplus >= 201103L\ntemplate <class T> struct h { char a; T b; };\n#endif\n"}},
        {"another preprocessor's blocks in a branch",
         "int x;\n#ifdef mkinit\nINCLUDE <stdio.h>\n\nINIT {\n\tx = 1;\n}\n#endif\nint f(int a) { return a ? 1 : 0; }\n",
         "int x;\n\n\n\n\n\n\n\nint f(int a) { return a ? 1 : 0; }\n",
         {"int x;\nINIT {\n\tx = 1;\n}\nint f(int a) { return a ? 1 : 0; }\n",
          "int x;\n#ifdef A\ns {\n\tint a;\n};\n#endif\nint f(int a) { return a ? 1 : 0; }\n"}},
        {"a run of generator calls without ';' at file level",
         "int\n__f (int a)\n{\n  return a ? 1 : 0;\n}\nhidden_def (__f)\nweak_alias (__f, f)\n",
         "int\n__f (int a)\n{\n  return a ? 1 : 0;\n}\n\n\n",
         {"int\n__f (int a)\n{\n  return a ? 1 : 0;\n}\nhidden_def (__f)\nweak_alias (__f f)\n"}},
        {"attribute macros in a row between the type and the declarator",
         "static void ATTR_FORMAT (3, 0) ATTR_NONNULL ((3))\ntail (int s, const char *m)\n{\n  if (s) return;\n}\n",
         "static void\ntail (int s, const char *m)\n{\n  if (s) return;\n}\n",
         {"static void ATTR_FORMAT (3, 0) ATTR_NONNULL ((3))\ntail (int s const char *m)\n{\n  if (s) return;\n}\n"}},
        {"an attribute after a member declared with its type's body",
         "struct s {\n  enum { a, b } st ENUM_BITS (2);\n  int n;\n};\nint f(int a) { return a ? 1 : 0; }\n",
         "struct s {\n  enum { a, b } st;\n  int n;\n};\nint f(int a) { return a ? 1 : 0; }\n",
         {"struct s {\n  enum { a, b } st ENUM_BITS (2)\n  int n;\n};\nint f(int a) { return a ? 1 : 0; }\n"}},
        {"statements that read as definitions or strings",
         "int f(int i)\n{\n\tif (i) {\n\t\tg(i);\n\t}\n\tputs(\"a\", g(i));\n\treturn 0;\n}\n",
         "int f(int i)\n{\n\tif (i) {\n\t\tg(i);\n\t}\n\tputs(\"a\", g(i));\n\treturn 0;\n}\n",
         {"int f(int i)\n{\n\tfi (i) {\n\t\tg(i);\n\t}\n\treturn 0;\n}\n",
          "int f(int i)\n{\n\tputs(\"a\" g(i));\n\treturn 0;\n}\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, [](const auto& r, const auto& p) {
        EXPECT_EQ(int_metric(r, r.kind == SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic"),
                  int_metric(p, p.kind == SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic"));
    });
}

// A lone macro as the last token of a body left open: the rules look past
// it at no token (the sanitizer build reads past the token list otherwise).
TEST(CAnalyzer, LoneMacroEndingAnOpenBodyIsAnError) {
    LanguageAnalysis a = front_end.analyze("int f(void) {\n  g(1);\n  return 0;\n\nNO_SUPPORT_BUILT_IN\n");
    EXPECT_FALSE(a.diagnostics.empty());
    zarnu_test::expect_syntax_errors(a.diagnostics, "c.syntax_error");
}

// Three quarters of a megabyte of heads with an attribute macro between the
// type and the name: the first parse errs at every one and is stopped by its
// steps (the floor's after the first error), yet the
// retry still runs, on the copy alone, and measures every function; a real
// error among them leaves the copy unclean, and the stop is reported.
TEST(CAnalyzer, AFirstParseStoppedByItsStepsStillGetsTheRetry) {
    auto heads = [](const std::string& middle) {
        std::string text;
        std::size_t n = 0;
        for (; text.size() < 750'000; ++n) {
            if (n == 5000) text += middle;
            text += "static void printflike(3, 4)\ng" + std::to_string(n) +
                    "(int a, const char *fmt, ...)\n{ if (a) return; }\n";
        }
        return std::make_pair(text, n);
    };
    const auto [clean, functions] = heads("");
    LanguageAnalysis a = front_end.analyze(clean);
    EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
    ASSERT_EQ(a.root.spaces.size(), functions);
    EXPECT_EQ(a.root.spaces[4321].name, std::optional<std::string>("g4321"));
    EXPECT_EQ(int_metric(a.root.spaces[4321], "cyclomatic.sum"), 2);

    LanguageAnalysis broken = front_end.analyze(heads("int h(void) { return (1; }\n").first);
    ASSERT_EQ(broken.diagnostics.size(), 1u);
    EXPECT_EQ(broken.diagnostics[0].severity, DiagnosticSeverity::Fatal);
    EXPECT_EQ(broken.diagnostics[0].message.rfind("tree-sitter-c failed: the parse was stopped after", 0), 0u);
}

}  // namespace
