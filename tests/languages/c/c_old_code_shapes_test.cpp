// Shapes of older and portable C that read as broken without a
// preprocessor: each measures as the code without its macro, and a typo
// beside it is still an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_old_code_shapes {

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

TEST(CAnalyzer, OldCodeShapesMeasureAsWithoutMacros) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"an old-style head whose declarations end in separator macros",
         "int\nlarger ARGS((a, b))\n\tint a SEP\n\tint b END\n{\n\treturn a > b ? a : b;\n}\n"
         "int\nfirst ARGS((a))\n\tint a END\n{\n\treturn a;\n}\n"
         "const char *\nrest ARGS((s, n))\n\tconst char *s SEP\n\tint n END\n{\n\treturn n ? s + n : s;\n}\n",
         "int\nlarger      (a, b) \n\tint a;\n\tint b;\n{\n\treturn a > b ? a : b;\n}\n"
         "int\nfirst      (a) \n\tint a;\n{\n\treturn a;\n}\n"
         "const char *\nrest      (s, n) \n\tconst char *s;\n\tint n;\n{\n\treturn n ? s + n : s;\n}\n",
         {"int\nlarger ARGS((a, b))\n\tint a SEP\n\tint b\n{\n\treturn a > b ? a : b;\n}\n",
          "int\nlarger ARGS((a, b))\n\tint a SEP int b END\n{\n\treturn a > b ? a : b;\n}\n"}},
        {"calls that give back their string, beside string literals",
         "static const char msgs[] =\n  {\n    text_noop (\"Success\")\n    \"\\0\"\n    text_noop (\"No match\")\n"
         "    \"\\0\"\n  };\nint f(int a) { return a ? 1 : 0; }\n",
         "static const char msgs[] =\n  {\n    \"Success\"\n    \"\\0\"\n    \"No match\"\n"
         "    \"\\0\"\n  };\nint f(int a) { return a ? 1 : 0; }\n",
         {"int f(int a)\n{\n\treturn g(h (\"a\") \"b\", a);\n}\n"}},
        {"a member macro #defined as a member with its ';'",
         "#define lock_define(name) mutex_t name;\nstruct s {\n  int a;\n  lock_define (lock)\n};\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "#define lock_define(name) mutex_t name;\nstruct s {\n  int a;\n  \n};\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         {"#define lock_define(name) init (name)\nstruct s {\n  int a;\n  lock_define (lock)\n};\n",
          "struct s {\n  int a;\n  lock_define (lock)\n};\n"}},
        {"a reserved attribute name after a parameter list over lines",
         "extern const char *compile (const char *p,\n\t\t\t    unsigned long n)\n"
         "    _Attr_access_ ((__read_only__, 1, 2));\nint f(int a) { return a ? 1 : 0; }\n",
         "extern const char *compile (const char *p,\n\t\t\t    unsigned long n)\n"
         "    ;\nint f(int a) { return a ? 1 : 0; }\n",
         {"extern const char *compile (const char *p,\n\t\t\t    unsigned long n)\n"
          "    _Attr_access_ ((__read_only__, 1, 2))\nint f(int a) { return a ? 1 : 0; }\n"}},
        {"a macro holding a declarator's initializer",
         "int f(int a)\n{\n  int p[2] IF_LINT (= { 0 });\n  return a ? p[0] : 1;\n}\n",
         "int f(int a)\n{\n  int p[2] = { 0 };\n  return a ? p[0] : 1;\n}\n",
         {"int f(int a)\n{\n  int p[2] IF_LINT (= { 0 })\n  return a ? p[0] : 1;\n}\n",
          "int f(int a)\n{\n  int p[2] IF_LINT (= { 0 };\n  return a ? p[0] : 1;\n}\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, zarnu_test::expect_cyclomatic_and_sloc_alike);
}

}  // namespace c_old_code_shapes
