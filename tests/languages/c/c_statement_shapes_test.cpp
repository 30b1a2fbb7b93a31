#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_statement_shapes {

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

// Statement, list and expression shapes of valid C that read as broken
// without a preprocessor: each measures as the code without the macro, and
// its typo neighbours stay errors.
TEST(CStatementShapes, MeasureAsWithoutTheMacro) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"a macro #defined as a braced statement, once without ';'",
         "#define CHECK(c, msg) { if (c) { report(msg); exit(1); } }\nint f(int a)\n{\n"
         "\tCHECK(a < 0, \"negative\");\n\tif (a) {\n\t\tCHECK(a > 9, \"too big\")\n\t}\n\treturn g(a);\n}\n",
         "#define CHECK(c, msg) { if (c) { report(msg); exit(1); } }\nint f(int a)\n{\n"
         "\tCHECK(a < 0, \"negative\");\n\tif (a) {\n\t\tCHECK(a > 9, \"too big\");\n\t}\n\treturn g(a);\n}\n",
         {// #defined as a do-while loop, or in a header: its ';' is missing.
          "#define CHECK(c, msg) do { if (c) exit(1); } while (0)\nint f(int a)\n{\n"
          "\tCHECK(a < 0, \"negative\");\n\tCHECK(a > 9, \"too big\")\n\tif (a)\n\t\treturn g(a);\n\treturn 0;\n}\n",
          "int f(int a)\n{\n\tCHECK(a < 0, \"negative\");\n\tif (a) {\n\t\tCHECK(a > 9, \"too big\")\n\t}\n"
          "\treturn g(a);\n}\n",
          "#define CHECK(c, msg) { if (c) exit(1); }\nint f(int a)\n{\n\tcheck(a > 9, \"too big\")\n\tif (a)\n"
          "\t\treturn g(a);\n\treturn 0;\n}\n"}},
        {"a macro #defined as a call of a statement macro",
         "#define GET_BITS(l, v, n) { v = get(l, n); if (v < 0) return v; }\n#define GET_BYTE(l, v) GET_BITS(l, v, 8)\n"
         "int f(int s)\n{\n\tint x;\n\tGET_BYTE(1, x)\n\tif (x == s)\n\t\treturn 1;\n\treturn 0;\n}\n",
         "#define GET_BITS(l, v, n) { v = get(l, n); if (v < 0) return v; }\n#define GET_BYTE(l, v) GET_BITS(l, v, 8)\n"
         "int f(int s)\n{\n\tint x;\n\tGET_BYTE(1, x);\n\tif (x == s)\n\t\treturn 1;\n\treturn 0;\n}\n",
         {"#define GET_BYTE(l, v) get_bits(l, v, 8)\n"
          "int f(int s)\n{\n\tint x;\n\tGET_BYTE(1, x)\n\tif (x == s)\n\t\treturn 1;\n\treturn 0;\n}\n"}},
        {"a unit from a header after a number, once, where no list holds it",
         "static const unsigned long lim = (2 GB - 64 MB);\nint f(unsigned long n)\n{\n\tn = 64 KB;\n"
         "\treturn n > lim / (1 MB) ? 1 : 0;\n}\n",
         "static const unsigned long lim = (2 - 64);\nint f(unsigned long n)\n{\n\tn = 64;\n"
         "\treturn n > lim / (1) ? 1 : 0;\n}\n",
         {"int f(unsigned long n)\n{\n\treturn g(n, 64 KB);\n}\n",
          "static const unsigned long s[] = { 1, 64 KB };\n",
          "int f(unsigned long n)\n{\n\treturn g(n > 64 KB, 1);\n}\n",
          "int f(unsigned long n)\n{\n\tn = 64\n\tKB++;\n\treturn 0;\n}\n"}},
        {"list macros #defined with their own comma, without one beside them",
         "#define OLD(x) , OLD_##x = x\nenum e {\n\tA = 1,\n\tB = 2\n\tOLD(A)\n\tOLD(B)\n};\n"
         "#define ITEM(x) { #x, x },\n#define NONE { \"\", 0 },\nstatic const struct t tab[] = {\n\tITEM(a)\n"
         "\tNONE NONE\n\tITEM(b)\n};\nint f(int a)\n{\n\treturn a ? A : B;\n}\n",
         "#define OLD(x) , OLD_##x = x\nenum e {\n\tA = 1,\n\tB = 2\n\n\n};\n"
         "#define ITEM(x) { #x, x },\n#define NONE { \"\", 0 },\nstatic const struct t tab[] = {\n\n"
         "\n\n};\nint f(int a)\n{\n\treturn a ? A : B;\n}\n",
         {"#define OLD(x) OLD_##x = x\nenum e {\n\tA = 1,\n\tB = 2\n\tOLD(A)\n};\n",
          "enum e {\n\tA = 1,\n\tB = 2\n\tOLD(A)\n};\n",
          "#define OLD(x) , OLD_##x = x\n#define OLD(x) OLD_##x = x\nenum e {\n\tA = 1,\n\tB = 2\n\tOLD(A)\n};\n"}},
        {"a statement macro from a header, written so twice, before a parenthesis",
         "int f(char *out, const int *pp)\n{\n\tsetREL1(noop)\n\t(void)pp;\n\treturn g(out);\n}\n"
         "int h(char *out, const int *pp)\n{\n\tsetREL1(size)\n\treturn pp ? g(out) : 0;\n}\n",
         "int f(char *out, const int *pp)\n{\n\tsetREL1(noop);\n\t(void)pp;\n\treturn g(out);\n}\n"
         "int h(char *out, const int *pp)\n{\n\tsetREL1(size);\n\treturn pp ? g(out) : 0;\n}\n",
         {"int f(char *out, const int *pp)\n{\n\tsetREL1(noop)\n\t(void)pp;\n\treturn g(out);\n}\n",
          "int f(char *out, const int *pp)\n{\n\tg(out);\n\tg(pp)\n\t(void)pp;\n\treturn g(out);\n}\n"}},
        {"a statement macro as the body of a loop or an if, before its else",
         "#define grow(n) if ((n) >= room) { room *= 2; buf = realloc(buf, room); }\nint f(int n)\n{\n"
         "\twhile (n > room)\n\t\tgrow(n)\n\tif (n)\n\t\tgrow(n + 1)\n\telse\n\t\tn = 1;\n\treturn n;\n}\n",
         "#define grow(n) if ((n) >= room) { room *= 2; buf = realloc(buf, room); }\nint f(int n)\n{\n"
         "\twhile (n > room)\n\t\tgrow(n);\n\tif (n)\n\t\tgrow(n + 1);\n\telse\n\t\tn = 1;\n\treturn n;\n}\n",
         {"#define grow(n) do { room *= 2; } while (0)\nint f(int n)\n{\n"
          "\twhile (n > room)\n\t\tgrow(n)\n\tif (n)\n\t\tn = 2;\n\treturn n;\n}\n",
          "int f(int n)\n{\n\tif (n)\n\t\tgrow(n + 1)\n\telse\n\t\tn = 1;\n\treturn n;\n}\n"}},
        {"a loop macro as the body of an if",
         "int f(struct list *l)\n{\n\tstruct item *i;\n\tif (l)\n\t\tfor_each_list_item(i, l)\n"
         "\t\t\tif (i->x)\n\t\t\t\treturn 1;\n\treturn 0;\n}\n",
         "int f(struct list *l)\n{\n\tstruct item *i;\n\tif (l)\n\n"
         "\t\t\tif (i->x)\n\t\t\t\treturn 1;\n\treturn 0;\n}\n",
         {"int f(struct list *l)\n{\n\tstruct item *i;\n\tif (l)\n\t\tcheck_list_item(i, l)\n"
          "\t\t\tif (i->x)\n\t\t\t\treturn 1;\n\treturn 0;\n}\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, [](const auto& r, const auto& p) {
        EXPECT_EQ(zarnu_test::cyclomatic(r), zarnu_test::cyclomatic(p));
    });
}

}  // namespace c_statement_shapes
