// Macros in declarations and function heads that read as broken without a
// preprocessor: each measures as the code without its macro, and a typo
// beside it is still an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_declaration_shapes {

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

TEST(CAnalyzer, DeclarationShapesMeasureAsWithoutMacros) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"lower-case attribute macros after a prototype's parameter list",
         "extern int f(int *p, int n)\n\tx_nothrow x_attr_pure;\nextern void g(int *p) x_nothrow;\n"
         "int h(int a) { return a ? 1 : 0; }\n",
         "extern int f(int *p, int n)\n\t;\nextern void g(int *p);\nint h(int a) { return a ? 1 : 0; }\n",
         // A comma deleted between two declarators leaves one name there.
         {"extern int f(int *p, int n) g;\nint h(int a) { return a ? 1 : 0; }\n",
          "extern int f(int *p, int n) x_nothrow\nint h(int a) { return a ? 1 : 0; }\n"}},
        {"attribute calls between the return type and the name",
         "static void x_attribute((__noreturn__))\nfail(int code)\n{\n\tif (code)\n\t\texit(code);\n\texit(1);\n}\n"
         "extern void * x_attribute((__malloc__)) x_alloc_size(1)\nx_alloc(unsigned long size);\n",
         "static void\nfail(int code)\n{\n\tif (code)\n\t\texit(code);\n\texit(1);\n}\n"
         "extern void *\nx_alloc(unsigned long size);\n",
         {"static void x_attribute((__noreturn__))\nfail(int code)\n{\n\tif (code)\n\t\texit(code)\n\texit(1);\n}\n"}},
        {"a macro given the return type and the name before the parameter list",
         "W(\"f@V_1\", int, f_1)(int a)\n\t__attribute__((__alias__(\"f\")));\n"
         "W(\"g@V_2\", int, g)(int a, int b)\n{\n\treturn a > b ? a : b;\n}\n",
         "int f_1(int a)\n\t__attribute__((__alias__(\"f\")));\nint g(int a, int b)\n{\n\treturn a > b ? a : b;\n}\n",
         {"W(\"f@V_1\", int f_1)(int a);\nint f(int a) { return a; }\n",
          "W(\"f@V_1\", int, f_1)(int a)\nint f(int a) { return a; }\n"}},
        {"a function-head macro whose name argument stands in parentheses with a calling convention",
         "F(void, (API_CB\nfail), (int code), ATTR_NR)\n{\n\tif (code)\n\t\texit(code);\n\texit(1);\n}\n"
         "static F(int, (API_CB twice), (int a), static ATTR_NR)\n{\n\treturn a + a;\n}\n",
         "void\nfail(int code)\n{\n\tif (code)\n\t\texit(code);\n\texit(1);\n}\n"
         "static int twice(int a)\n{\n\treturn a + a;\n}\n",
         {"F(void, (API_CB\nfail), (int code) ATTR_NR)\n{\n\tif (code)\n\t\texit(code);\n\texit(1);\n}\n"}},
        {"a macro for the parameter list of an unnamed pointer to a function",
         "extern int install(int sig, void (*)SIGARGS);\nint g(int a)\n{\n\treturn (int (*)PROTO(SIGARGS))0 ? a : 1;\n}\n",
         "extern int install(int sig, void (*));\nint g(int a)\n{\n\treturn (int (*))0 ? a : 1;\n}\n",
         // A parenthesis misplaced in a named parameter: `void (*)x`.
         {"extern int install(int sig, void (*)sigargs);\n"}},
        {"an attribute call after the list of a pointer to a function, written so twice",
         "typedef void (*log_t)(int flags, const char *fmt, ...) x_chk_fmt (2, 3);\n"
         "typedef void (*vlog_t)(int flags, const char *fmt, va_list a) x_chk_fmt (2, 0);\n"
         "int f(int a) { return a ? 1 : 0; }\n",
         "typedef void (*log_t)(int flags, const char *fmt, ...);\n"
         "typedef void (*vlog_t)(int flags, const char *fmt, va_list a);\nint f(int a) { return a ? 1 : 0; }\n",
         {"typedef void (*log_t)(int flags, const char *fmt, ...) x_chk_fmt (2, 3);\nint f(int a) { return a ? 1 : 0; }\n"}},
        {"a macro in a type's place before a parenthesised declarator, or one on the next line",
         "struct q {\n\tint n;\n\tHEAD(reqq, req) (requests);\n};\nstatic HEAD(cache_map, entry)\n     cache = HEAD_INIT();\n"
         "int f(struct q *p) { return p->n ? 1 : 0; }\n",
         "struct q {\n\tint n;\n\tHEAD requests;\n};\nstatic HEAD\n     cache = HEAD_INIT();\n"
         "int f(struct q *p) { return p->n ? 1 : 0; }\n",
         {"struct q {\n\tint n;\n\tHEAD(reqq, req) (requests)\n};\nint f(struct q *p) { return p->n ? 1 : 0; }\n"}},
        {"an attribute after an array's declarator",
         "static char pool[64] __attribute__ ((aligned(8)));\nint f(int a)\n{\n\tchar buf[4096]\n"
         "\t    __attribute__ ((__aligned__(__alignof__(struct ev))));\n\treturn a ? buf[0] : pool[0];\n}\n",
         "static char pool[64];\nint f(int a)\n{\n\tchar buf[4096]\n\t    ;\n\treturn a ? buf[0] : pool[0];\n}\n",
         {"int f(int a)\n{\n\tchar buf[4096]\n\t    __attribute__ ((__aligned__(8)))\n\treturn a ? buf[0] : 1;\n}\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, zarnu_test::expect_cyclomatic_and_sloc_alike);
}

}  // namespace c_declaration_shapes
