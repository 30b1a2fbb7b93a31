#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_statement_forms {

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

// Statements gcc reads that the grammar does not (GNU and compiler forms),
// and macros that stand for statements, conditions or labels inside a
// body: each measures as the code written without them, and its typo
// neighbours stay errors.
TEST(CStatementForms, MeasureAsWithoutTheMacro) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"a case range",
         "int f(int c)\n{\n\tswitch (c) {\n\tcase '0' ... '9':\n\t\treturn 1;\n\tcase 'a':\n\t\treturn 2;\n\t}\n\treturn 0;\n}\n",
         "int f(int c)\n{\n\tswitch (c) {\n\tcase '0':\n\t\treturn 1;\n\tcase 'a':\n\t\treturn 2;\n\t}\n\treturn 0;\n}\n",
         {"int f(int c)\n{\n\tswitch (c) {\n\tcase '0' ... :\n\t\treturn 1;\n\t}\n\treturn 0;\n}\n",
          "int f(int c)\n{\n\tswitch (c) {\n\tcase 1 ... 2 3:\n\t\treturn 1;\n\t}\n\treturn 0;\n}\n"}},
        {"a computed goto",
         "int f(void **t, int i)\n{\n\tif (i)\n\t\tgoto *(t[i]);\n\tgoto *(&&base + i);\nbase:\n\treturn 0;\n}\n",
         "int f(void **t, int i)\n{\n\tif (i)\n\t\tgoto i;\n\tgoto i;\nbase:\n\treturn 0;\n}\n",
         {"int f(void **t, int i)\n{\n\tif (i)\n\t\tgoto *;\n\treturn 0;\n}\n",
          "int f(void **t, int i)\n{\n\tif (i)\n\t\tgoto *t[i]\n\treturn 0;\n}\n"}},
        {"inline assembly: a register variable's binding and MSVC lines",
         "int f(int a)\n{\n\tregister int r0 __asm__ (\"r0\") = a;\nretry:\n\t__asm _emit 0x0F __asm _emit 0xC7\n"
         "\t__asm jnc retry\n\treturn r0;\n}\n",
         "int f(int a)\n{\n\tregister int r0 = a;\nretry:\n\n\n\treturn r0;\n}\n",
         {"int f(int a)\n{\n\tregister int r0 __asm__ (r0) = a;\n\treturn r0;\n}\n",
          "int f(int a)\n{\n\t__asm volatle (\"nop\");\n\treturn a;\n}\n"}},
        {"statements as a macro's arguments",
         "int f(int a)\n{\n\tint r;\n\tCHECK_V(r, g(a), if (r != a) goto fail);\n\tif (a)\n\t\tCHECK_V(r, g(a + 1), return r);\n"
         "\treturn 0;\nfail:\n\treturn 1;\n}\n",
         "int f(int a)\n{\n\tint r;\n\tr; g(a); if (r != a) goto fail;\n\tif (a)\n\t\t{ r; g(a + 1); return r; }\n"
         "\treturn 0;\nfail:\n\treturn 1;\n}\n",
         {"int f(int a)\n{\n\tint r;\n\tCHECK_V(r, g(a) if (r != a) goto fail);\n\treturn 0;\nfail:\n\treturn 1;\n}\n",
          "int f(int a)\n{\n\tint r;\n\tcheck(r, if (r != a) goto fail);\n\treturn 0;\nfail:\n\treturn 1;\n}\n"}},
        {"a macro giving a condition its parentheses",
         "int f(int a)\n{\n\tif ISSET(NO_CONVERT)\n\t\ta = 2;\n\telse if ISSET(MULTI)\n\t\ta = 3;\n"
         "\twhile NEXT_OK(a) {\n\t\ta--;\n\t}\n\treturn a;\n}\n",
         "int f(int a)\n{\n\tif (NO_CONVERT)\n\t\ta = 2;\n\telse if (MULTI)\n\t\ta = 3;\n"
         "\twhile (a) {\n\t\ta--;\n\t}\n\treturn a;\n}\n",
         {"int f(int a)\n{\n\tif isset(NO_CONVERT)\n\t\ta = 2;\n\treturn a;\n}\n",
          "int f(int a)\n{\n\tif ISSET(NO_CONVERT) + 1\n\t\ta = 2;\n\treturn a;\n}\n"}},
        {"case-label macros, written twice",
         "int f(int *m)\n{\n\tswitch (*m) {\n\tCASE_ANY(M_U):\n\t\tm++;\n\t\tbreak;\n\tCASE_ANY(M_1J):\n\t\tm += 2;\n"
         "\t\tbreak;\n\t}\n\treturn 0;\n}\n",
         "int f(int *m)\n{\n\tswitch (*m) {\n\tM_U:\n\t\tm++;\n\t\tbreak;\n\tM_1J:\n\t\tm += 2;\n"
         "\t\tbreak;\n\t}\n\treturn 0;\n}\n",
         {"int f(int *m)\n{\n\tswitch (*m) {\n\tcase 1:\n\t\tRESET(M_U):\n\t\tm++;\n\t\tbreak;\n\t}\n\treturn 0;\n}\n"}},
        {"a loop macro before a block on the next line",
         "int f(struct o *jso)\n{\n\tjson_object_foreach(jso, key, child)\n\t{\n\t\tif (key)\n\t\t\tg(child);\n\t}\n"
         "\treturn 0;\n}\n",
         "int f(struct o *jso)\n{\n\n\t{\n\t\tif (key)\n\t\t\tg(child);\n\t}\n\treturn 0;\n}\n",
         {"int f(struct o *jso)\n{\n\tfi (jso)\n\t{\n\t\tg(jso);\n\t}\n\treturn 0;\n}\n"}},
        {"a statement macro from a header, written twice without ';', as a branch",
         "int f(int a, int b)\n{\n\tif (a)\n\t\tSHOW(\"%d\", a)\n\telse\n\t\tSHOW(\"%d\", b);\n\tif (b) {\n"
         "\t\tSHOW(\"%d\", b)\n\t}\n\treturn 0;\n}\n",
         "int f(int a, int b)\n{\n\tif (a)\n\t\tSHOW(\"%d\", a);\n\telse\n\t\tSHOW(\"%d\", b);\n\tif (b) {\n"
         "\t\tSHOW(\"%d\", b);\n\t}\n\treturn 0;\n}\n",
         {"int f(int a, int b)\n{\n\tif (a)\n\t\tSHOW(\"%d\", a)\n\telse\n\t\tSHOW(\"%d\", b);\n\tif (b) {\n"
          "\t\tSHOW(\"%d\", b);\n\t}\n\treturn 0;\n}\n"}},
        {"a name #defined as a braced statement, alone before a label",
         "#define SPEW { g(1); g(2); }\nint f(int a)\n{\n\tif (a)\n\t\tgoto done;\n\tSPEW\ndone:\n\treturn a;\n}\n",
         "#define SPEW { g(1); g(2); }\nint f(int a)\n{\n\tif (a)\n\t\tgoto done;\n\t\ndone:\n\treturn a;\n}\n",
         {"int f(int a)\n{\n\tif (a)\n\t\tgoto done;\n\tSPEW\ndone:\n\treturn a;\n}\n",
          "#define SPEW g(1)\nint f(int a)\n{\n\tif (a)\n\t\tgoto done;\n\tSPEW\ndone:\n\treturn a;\n}\n"}},
        {"a string macro repeated, where the file writes it beside a literal",
         "int f(const char *p)\n{\n\tputs(\"a\" SEP \"b\");\n\treturn strstr(p, SEP SEP) != 0;\n}\n",
         "int f(const char *p)\n{\n\tputs(\"a\" SEP \"b\");\n\treturn strstr(p, SEP) != 0;\n}\n",
         {"int f(const char *p)\n{\n\tputs(\"a\");\n\treturn strstr(p, SEP SEP) != 0;\n}\n",
          "int f(const char *p)\n{\n\tputs(\"a\" SEP \"b\");\n\treturn strstr(p, SEP LEN) != 0;\n}\n"}},
        {"a message marker's call before a string macro",
         "#define DEFAULT_FORMAT \"name,dev\"\nstatic const struct o opts[] = {\n\t{\"stat\", N_(\"Default: \")\n"
         "\t  DEFAULT_FORMAT, 1},\n\t{\"x\", N_(\"y\"), 2},\n};\n",
         "#define DEFAULT_FORMAT \"name,dev\"\nstatic const struct o opts[] = {\n\t{\"stat\", \"Default: \"\n"
         "\t  DEFAULT_FORMAT, 1},\n\t{\"x\", N_(\"y\"), 2},\n};\n",
         {"#define DEFAULT_FORMAT \"name,dev\"\nstatic const struct o opts[] = {\n\t{\"stat\", f(\"Default: \")\n"
          "\t  DEFAULT_FORMAT, 1},\n\t{\"x\", f(y), 2},\n};\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, zarnu_test::expect_cyclomatic_and_sloc_alike);
}

}  // namespace c_statement_forms
