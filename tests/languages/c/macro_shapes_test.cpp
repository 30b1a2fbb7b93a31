#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_macro_shapes {

using zarnu_core::LanguageAnalysis;
using zarnu_core::MetricSpace;
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> shapes_front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

std::optional<std::int64_t> cyclomatic(const MetricSpace& s) {
    return int_metric(s, s.kind == SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic");
}

// More shapes of valid C that reads as broken without a preprocessor: each
// measures as the code without the macro (functions, their names, spans and
// cyclomatic), and its typo neighbours stay errors.
TEST(CMacroShapes, MeasureAsWithoutTheMacro) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"a unit written after a number",
         "#define KB *(1 << 10)\nstatic const int lim = 64 KB;\nstatic const int s[2] = { 1 KB, 4 KB };\n"
         "int f(int n)\n{\n\treturn n > 1 KB ? 1 : 0;\n}\n",
         "#define KB *(1 << 10)\nstatic const int lim = 64;\nstatic const int s[2] = { 1, 4 };\n"
         "int f(int n)\n{\n\treturn n > 1 ? 1 : 0;\n}\n",
         {"int f(int n)\n{\n\treturn g(64 KB);\n}\n",
          "#define KB (1 << 10)\nint f(int n)\n{\n\treturn n > 1 KB ? 1 : 0;\n}\n",
          "#define KB *(1 << 10)\nint f(int n)\n{\n\treturn g(n KB);\n}\n"}},
        {"a unit from a header, after numbers twice",
         "int f(int n)\n{\n\tif (n > 64 KB)\n\t\treturn 1;\n\treturn n < 1 KB;\n}\n",
         "int f(int n)\n{\n\tif (n > 64)\n\t\treturn 1;\n\treturn n < 1;\n}\n",
         {"int f(int n)\n{\n\tif (n > 64 KB)\n\t\treturn 1;\n\treturn g(n, 1 Kb);\n}\n"}},
        {"a statement macro as a do loop's whole body",
         "#define COPY8(d, s) { copy8(d, s); d += 8; s += 8; }\nvoid f(char *op, char *ip, char *e)\n{\n"
         "\tdo COPY8(op, ip) while (op < e);\n}\n",
         "#define COPY8(d, s) { copy8(d, s); d += 8; s += 8; }\nvoid f(char *op, char *ip, char *e)\n{\n"
         "\tdo COPY8(op, ip); while (op < e);\n}\n",
         {"void f(char *op, char *ip, char *e)\n{\n\tdo COPY8(op, ip) while (op < e);\n}\n",
          "#define COPY8(d, s) copy8(d, s)\nvoid f(char *op, char *ip, char *e)\n{\n"
          "\tdo COPY8(op, ip) while (op < e);\n}\n"}},
        {"a qualifier macro between the stars of a declarator",
         "typedef unsigned (*in_func)(void FAR *, unsigned char FAR * FAR *);\nint f(a, table)\nint a;\n"
         "code FAR * FAR *table;\n{\n\treturn a ? 1 : 0;\n}\n",
         "typedef unsigned (*in_func)(void *, unsigned char * *);\nint f(a, table)\nint a;\n"
         "code * *table;\n{\n\treturn a ? 1 : 0;\n}\n",
         {"typedef unsigned (*in_func)(void FAR *, unsigned char FAR * far *);\n",
          "void h(EC_POINT *point);\nEC_POINT *g(BN_CTX *ctx, void FAR *p);\nEC_POINT *k(const EC_GROUP *,\n"
          "    EC_POINT * BN_CTX *);\n",
          "#define FAR 2\ntypedef unsigned (*in_func)(void FAR *, unsigned char FAR * FAR *);\n"}},
        {"debug macros with their arguments in double parentheses, without ';'",
         "void f(int n)\n{\n\tTRACE((\"enter f %d\", n))\n\tDEBUG1((\"n is %d\", n))\n\tif (n) g(n);\n"
         "\tTRACE((\"leave f\"))\n}\n",
         "void f(int n)\n{\n\n\n\tif (n) g(n);\n\n}\n",
         {"void f(int n)\n{\n\tTRACE((\"enter f %d\", n))\n\tif (n) g(n);\n\tTRACE((\"leave f\"));\n}\n",
          "void f(int n)\n{\n\tTRACE((\"enter f %d\", n))\n\tif (n) g(n)\n\tTRACE((\"leave f\"))\n}\n"}},
        {"a line of prose in a branch no build takes",
         "int f(int a)\n{\n#if A\n\ta = 1;\n#else\n\tCONFIG ERROR: you must enable one method\n#endif\n"
         "\treturn a ? 1 : 0;\n}\n",
         "int f(int a)\n{\n#if A\n\ta = 1;\n#else\n\n#endif\n\treturn a ? 1 : 0;\n}\n",
         {"int f(int a)\n{\n\tyou must enable one;\n\treturn a ? 1 : 0;\n}\n",
          "int f(int a)\n{\n#if A\n\ta = 1;\n#else\n\twidget a b;\n#endif\n\treturn a ? 1 : 0;\n}\n"}},
    };
    zarnu_test::expect_rows_measured_alike(shapes_front_end, rows, [](const auto& r, const auto& p) {
        EXPECT_EQ(cyclomatic(r), cyclomatic(p));
    });
}

// Declarations with macros on both sides of the type hold four names in a
// row too; in a branch they are code, not prose, and keep their operands.
TEST(CMacroShapes, DeclarationsWithMacrosInABranchAreNotProse) {
    const std::string decls =
        "API int CALL f (int a, int *b);\nAPI const char *CALL g (void);\nAPI RET CALL h\n  (int c);\n";
    const std::string head = "#ifndef P\n#define P 1\n#endif\n";
    LanguageAnalysis in_branch = shapes_front_end.analyze(head + "#if P\n" + decls + "#endif\n");
    LanguageAnalysis plain = shapes_front_end.analyze(head + decls);
    ASSERT_TRUE(in_branch.diagnostics.empty());
    ASSERT_TRUE(plain.diagnostics.empty());
    EXPECT_EQ(int_metric(in_branch.root, "halstead.n2"), int_metric(plain.root, "halstead.n2"));
}

}  // namespace c_macro_shapes
