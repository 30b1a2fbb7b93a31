#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_retry_typos {

using zarnu_core::MetricSpace;
using zarnu_core::SpaceKind;

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> typos_front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

std::optional<std::int64_t> cyclomatic(const MetricSpace& s) {
    return zarnu_test::int_metric(s, s.kind == SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic");
}

// The line a syntax-error diagnostic names ("… node at line N").
std::uint32_t diagnostic_line(const zarnu_core::ParseDiagnostic& d) {
    const std::size_t at = d.message.rfind(' ');
    return static_cast<std::uint32_t>(std::stoul(d.message.substr(at + 1)));
}

// A one-edit typo that gcc rejects, which a retry rule used to read as the
// idiom it was made for, and that idiom written validly.
struct TypoRow {
    const char* shape;
    std::string typo;
    // The line the first error names: the edited one, or where the grammar
    // stops, at the token after a missing one or at the statement that
    // holds a conditional group.
    std::uint32_t error_line;
    std::string valid;        // the idiom
    std::string without;      // the idiom's code without its macro
};

// Each typo is an error where it stands; the idiom beside it still
// measures as the code without its macro.
TEST(CRetryTypos, TyposStayErrorsWhereTheIdiomReadsClean) {
    const std::vector<TypoRow> rows = {
        {"int misspelt after a sign keyword",
         "#define API\nAPI unsigned itn f(int n)\n{\n    return n ? 1 : 0;\n}\n", 2,
         "#define API\nAPI unsigned int f(int n)\n{\n    return n ? 1 : 0;\n}\n",
         "#define API\n    unsigned int f(int n)\n{\n    return n ? 1 : 0;\n}\n"},
        {"a ';' missing in a later branch of a group inside a statement",
         "int f(int a)\n{\n    if (a)\n#if A\n        return 1;\n#else\n        return 2\n#endif\n    {\n        a++;\n    }\n"
         "    return a;\n}\n",
         3,
         "int f(int a)\n{\n    if (a)\n#if A\n        return 1;\n#else\n        return 2;\n#endif\n    {\n        a++;\n    }\n"
         "    return a;\n}\n",
         "int f(int a)\n{\n    if (a)\n\n        return 1;\n\n\n\n    {\n        a++;\n    }\n    return a;\n}\n"},
        {"a ';' missing in the first branch of a group inside a statement",
         "int f(int v)\n{\n    if (v > 0) {\n#if A\n        return v >> 3\n#else\n        v >>= 8;\n        return v;\n#endif\n"
         "    }\n    return 0;\n}\n",
         5,
         "int f(int v)\n{\n    if (v > 0) {\n#if A\n        return v >> 3;\n#else\n        v >>= 8;\n        return v;\n#endif\n"
         "    }\n    return 0;\n}\n",
         "int f(int v)\n{\n    if (v > 0) {\n\n        return v >> 3;\n\n\n\n\n    }\n    return 0;\n}\n"},
        {"a statement macro after a declarator, on a line of its own",
         "void f(int n)\n{\n    int h\n\n    LOG(5, \"x %d\", n);\n    g(n);\n}\n", 3,
         "void f(int n)\n{\n    int h\n        UNUSED_ATTR(n);\n    g(n);\n}\n",
         "void f(int n)\n{\n    int h\n                     ;\n    g(n);\n}\n"},
        {"an enumerator the code uses, before the next one",
         "enum state {\n    ST_ONE,\n    ST_TWO\n    ST_THREE\n};\nint f(enum state s)\n{\n    return s == ST_TWO;\n}\n", 4,
         "enum state {\n    ST_ONE,\n    ST_MORE_STATES\n    ST_THREE\n};\nint f(enum state s)\n{\n    return s == ST_THREE;\n}\n",
         "enum state {\n    ST_ONE,\n\n    ST_THREE\n};\nint f(enum state s)\n{\n    return s == ST_THREE;\n}\n"},
        {"a function after a tag body without its ';'",
         "struct cdict {\n    int n;\n} /* named elsewhere */\n\nDict_T*\ncreate(int n)\n{\n    return n ? 0 : 0;\n}\n", 5,
         "struct cdict {\n    int n;\n} PACKED_ATTR cd;\n\nDict_T*\ncreate(int n)\n{\n    return n ? 0 : 0;\n}\n",
         "struct cdict {\n    int n;\n}             cd;\n\nDict_T*\ncreate(int n)\n{\n    return n ? 0 : 0;\n}\n"},
        {"two parameters on two lines, the comma between missing",
         "int f(int a, EncType_e type\n      unsigned *count)\n{\n    return a;\n}\n", 1,
         "int f(int a, ZX_CONST char *name,\n      unsigned *count)\n{\n    return a;\n}\n",
         "int f(int a,          char *name,\n      unsigned *count)\n{\n    return a;\n}\n"},
        {"a call before a statement keyword, read as a macro's type",
         "void f(int op)\n{\n    switch (op) {\n    case 1:\n        load_array (op)\n        break;\n    }\n}\n", 5,
         "void f(int op)\n{\n    switch (op) {\n    case 1:\n        UNUSED_ARG(op) /* unused */\n        break;\n    }\n}\n",
         "void f(int op)\n{\n    switch (op) {\n    case 1:\n        UNUSED_ARG(op) /* unused */\n        break;\n    }\n}\n"},
        {"a function's call beside a string literal",
         "void f(int a)\n{\n    CHECK(Lib_runStream(a, 1) \"\");\n}\n", 3,
         "void f(int a)\n{\n    CHECK(STR(a) \"\");\n}\n",
         "void f(int a)\n{\n    CHECK(       \"\");\n}\n"},
    };
    for (const TypoRow& row : rows) {
        SCOPED_TRACE(row.shape);
        const zarnu_core::LanguageAnalysis typo = typos_front_end.analyze(row.typo);
        ASSERT_FALSE(typo.diagnostics.empty());
        zarnu_test::expect_syntax_errors(typo.diagnostics, "c.syntax_error");
        EXPECT_EQ(diagnostic_line(typo.diagnostics.front()), row.error_line) << typo.diagnostics.front().message;
        zarnu_test::expect_measured_alike(typos_front_end, row.valid, row.without, [](const auto& r, const auto& p) {
            EXPECT_EQ(cyclomatic(r), cyclomatic(p));
        });
    }
}

}  // namespace c_retry_typos
