#include "languages/c/macro_idioms.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zarnu_c::macro_idioms::blanked_copy;

// Each copy is written out by hand: what the second parse sees, byte for byte.
struct BlankCase {
    const char* idiom;
    std::string text;
    std::string copy;
};

const BlankCase kBlankCases[] = {
    {"empty and attribute-like #defines",
     "#define API\n#define local static\n#define NORET __attribute__((noreturn))\n"
     "API int f(void);\nlocal NORET void g(void);\n",
     "#define API\n#define local static\n#define NORET __attribute__((noreturn))\n"
     "    int f(void);\n            void g(void);\n"},
    {"a #define that leans on another",
     "#define l_inline inline\n#define l_sinline static l_inline\nl_sinline int h(int a);\n",
     "#define l_inline inline\n#define l_sinline static l_inline\n          int h(int a);\n"},
    {"macro before the return type",
     "SQLITE_API int f(int a);\nstatic SQLITE_NOINLINE void g(void) {}\nLUAI_FUNC Proto *h(void);\n",
     "           int f(int a);\nstatic                 void g(void) {}\n          Proto *h(void);\n"},
    {"lower-case macro before a named type, used twice",
     "l_sinline StkId i(lua_State *L);\nl_sinline void j(void);\n",
     "          StkId i(lua_State *L);\n          void j(void);\n"},
    {"one-parameter list beside a calling convention",
     "SQLITE_API int api(void);\nstatic int read_all(FILE *fp) { return 0; }\nint (WINAPI *cb)(int);\n",
     "           int api(void);\nstatic int read_all(FILE *fp) { return 0; }\nint (       *cb)(int);\n"},
    {"statement calls without their ';' keep their arguments",
     "void t(void) {\n  test_cond(\"a\", a == 3 && b)\n  test_cond(\"b\",\n    c || d) x = 1;\n}\n",
     "void t(void) {\n  test_cond(\"a\", a == 3 && b)\n; test_cond(\"b\",\n    c || d);x = 1;\n}\n"},
    {"stub branch before the implementation",
     "#ifndef IMPL\nint a(void) NOT_REACHED\n#else\nint a(void) { return 1; }\nint b(void) { return 2; }\n#endif\n",
     "            \n                       \n     \nint a(void) { return 1; }\nint b(void) { return 2; }\n      \n"},
    {"macro between type and declarator",
     "static int SQLITE_TCLAPI t(void *p);\nconst z_crc_t FAR crc_table[] = {0};\nstruct tm *__cdecl lt(void);\n",
     "static int               t(void *p);\nconst z_crc_t     crc_table[] = {0};\nstruct tm *        lt(void);\n"},
    {"macro between stars", "char * FAR *argv;\n", "char *     *argv;\n"},
    {"parameter-list wrappers",
     "extern voidp malloc OF((uInt size));\nint Tcl_Eval _ANSI_ARGS_((char *s));\nvoid (*cb) __P((int));\n",
     "extern voidp malloc    (uInt size) ;\nint Tcl_Eval             (char *s) ;\nvoid (*cb)     (int) ;\n"},
    {"declaration wrapper", "LUAI_DDEC(const char *const names[2];)\n", "          const char *const names[2]; \n"},
    {"type arguments of calls",
     "void f(void) {\n  L = cast(lua_State *, p);\n  s = va_arg(ap, const char *);\n"
     "  v = luaM_newvector(L, n, Proto *);\n  k = size(int);\n}\n",
     "void f(void) {\n  L = cast(             p);\n  s = va_arg(ap              );\n"
     "  v = luaM_newvector(L, n         );\n  k = size(   );\n}\n"},
    {"conditional group inside an else-if chain",
     "void f(int a) {\n  if (a) {\n    g();\n#ifndef OMIT\n  } else if (a > 1) {\n    h();\n#endif\n  } else {\n  }\n}\n",
     "void f(int a) {\n  if (a) {\n    g();\n            \n  } else if (a > 1) {\n    h();\n      \n  } else {\n  }\n}\n"},
    {"conditional group whose branches each open a function",
     "#ifdef ANSI\nint f(int a) {\n#else\nint f(a) int a; {\n#endif\n  return a;\n}\n",
     "           \nint f(int a) {\n     \n                 \n      \n  return a;\n}\n"},
    {"conditional group inside an initializer",
     "int v[] = {1,\n#if BIG\n  2, 3\n#else\n  4\n#endif\n};\n",
     "int v[] = {1,\n       \n  2, 3\n     \n   \n      \n};\n"},
    {"C++ branch of a split group",
     "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void);\n#ifdef __cplusplus\n}\n#endif\n",
     "                  \n            \n      \nint f(void);\n                  \n \n      \n"},
    {"alternative items of a table all stay",
     "T t[] = {\n#if A\n  { \"x\", x },\n#else\n  { \"x\", 0 },\n#endif\n};\n",
     "T t[] = {\n     \n  { \"x\", x },\n     \n  { \"x\", 0 },\n      \n};\n"},
    {"a name #defined as itself is no specifier",
     "#define stdin stdin\n#define API\nextern FILE *stdin;\nAPI int f(void);\n",
     "#define stdin stdin\n#define API\nextern FILE *stdin;\n    int f(void);\n"},
    {"statement macros", "void f(void) {\n  TESTONLY( rc = ) g();\n  x = 1;\n  FALLTHROUGH\n}\n",
     "void f(void) {\n                   g();\n  x = 1;\n             \n}\n"},
    {"attribute macros", "ATTR_PRINTF(1, 2)\nint logf(const char *fmt, ...);\nvoid die(void) NORETURN;\n",
     "                 \nint logf(const char *fmt, ...);\nvoid die(void)         ;\n"},
    {"comment inside a multi-line directive", "#define X(a) /* c */ \\\n  (a)\nint y;\n",
     "#define X(a)         \\\n  (a)\nint y;\n"},
    {"directives inside an initializer", "int v[] = {\n#define ONE 1\n  ONE,\n#undef ONE\n};\n",
     "int v[] = {\n             \n  ONE,\n          \n};\n"},
    {"operator argument and macro between literals",
     "void f(void) {\n  x = intop(+, a, b);\n  puts(\"a\" LUA_QL(\"b\") \"c\");\n}\n",
     "void f(void) {\n  x = intop(   a, b);\n  puts(\"a\"             \"c\");\n}\n"},
    // At file level no statement stands: generator calls on lines of their
    // own go, a names-only list when a blank line follows it.
    {"generator lines at file level",
     "mq_gen(static, mq_, mq_t, link)\nbtalloc_n_gen(0)\nseq_define(data_t, data)\n\nint use(int a) { return a; }\n",
     "                               \n                \n                        \n\nint use(int a) { return a; }\n"},
    {"generator lines named as macros, no blank line after them",
     "DECLARE_ASN1_ALLOC_FUNCTIONS(ESS_ISSUER_SERIAL)\nDECLARE_ASN1_ENCODE_FUNCTIONS_only(ESS_ISSUER_SERIAL, ESS_ISSUER_SERIAL)\n"
     "DECLARE_ASN1_DUP_FUNCTION(ESS_ISSUER_SERIAL)\nint use(int a);\n",
     "                                               \n                                                                        \n"
     "                                            \nint use(int a);\n"},
    // A list that declares parameters is a function's, whatever follows
    // it: the wrapped return type stays (and two attributes in a row go).
    {"wrapped return type before lower-case attributes",
     "extern LZMA_API(uint32_t) lzma_version_number(void)\n\t\tlzma_nothrow lzma_attr_const;\n",
     "extern          uint32_t  lzma_version_number(void)\n\t\t                            ;\n"},
    {"loop macro and lone macros in a row",
     "void f(list *l) {\n  ql_foreach(e, &l->head, link) {\n    g(e);\n  }\n  FOR_EACH_END\n  HOOK_EPILOGUE\n}\n",
     "void f(list *l) {\n  ql_foreach(e, &l->head, link);{\n    g(e);\n  }\n              \n               \n}\n"},
    {"fall-through marker",
     "int f(int x) {\n  switch (x) {\n  case 1:\n    x++;\n    deliberate_fall_through\n  case 2:\n    return x;\n  }\n"
     "  return 0;\n}\n",
     "int f(int x) {\n  switch (x) {\n  case 1:\n    x++;\n                           \n  case 2:\n    return x;\n  }\n"
     "  return 0;\n}\n"},
    // (Comments stay, to be counted.)
    {"qualifier macro before a type keyword, null directives",
     "int f(void) {\n  z_const unsigned char *next;\n  return 0;\n}\n#\n#  /* c */\n",
     "int f(void) {\n          unsigned char *next;\n  return 0;\n}\n \n   /* c */\n"},
    {"line splice before CR LF in a string", "const char *s = \"a\\\r\nb\";\r\n",
     "const char *s = \"a\r\\\nb\";\r\n"},
};

TEST(MacroIdioms, BlankedCopyKeepsEveryOffset) {
    for (const auto& c : kBlankCases) {
        SCOPED_TRACE(c.idiom);
        ASSERT_EQ(c.text.size(), c.copy.size()) << "the expected copy is mistyped";
        auto copy = blanked_copy(c.text);
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(*copy, c.copy);
    }
}

// Valid C that needs no preprocessor, and idiom look-alikes that are plain C,
// stay as they are.
TEST(MacroIdioms, PlainCodeIsLeftAlone) {
    const char* cases[] = {
        "FILE *f;\nFILE g;\nsize_t const n = 1;\nconst size_t m = 2;\nstruct s *p;\nunsigned long x, y;\n",
        "int f(const char *, int);\nint g(void) { int (*fp)(int, char *); return h((a), b) * k; }\n",
        "void f(void) { x = a * b; if (x) return; out: goto out; }\n",
        "#ifdef A\nint a;\n#else\nint b;\n#endif\n#if X\nvoid f(void) {}\n#endif\n",
        "#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define N 10\nint v[N];\n",
        "const char *s = \"a\\\nb\";\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(blanked_copy(text), std::nullopt);
    }
}

// A plain name that stands once where a macro could is a typo: the copy
// leaves it, so the error stays. Each text also holds a real idiom.
TEST(MacroIdioms, TyposAreNoMacros) {
    const char* cases[] = {
        "SQLITE_API int api(void);\nstatc int counter;\n",
        "SQLITE_API int api(void);\nint x y;\n",
        "SQLITE_API int api(void);\nvoid f(void) {\n  foo(1)\n  bar(2);\n}\n",
        "SQLITE_API int api(void);\nvoid f(void) {\n  x\n}\n",
        "SQLITE_API int api(void);\nvoid f(void) {\n  printf(\"%d\\n\"; x);\n}\n",
        // Look-alikes of the idioms that need no underscore or blank line:
        // an old-style head, a misspelt `break` or `const`, `while`.
        "SQLITE_API int api(void);\nhelper(x)\nint y;\n",
        "SQLITE_API int api(void);\nint f(int x) {\n  switch (x) {\n  case 1:\n    brek\n  case 2:\n    return x;\n  }\n"
        "  return 0;\n}\n",
        "SQLITE_API int api(void);\nint f(void) {\n  cnst unsigned char *next;\n  return 0;\n}\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto copy = blanked_copy(text);
        ASSERT_TRUE(copy.has_value());
        const std::string_view rest = std::string_view(text).substr(std::string_view(text).find('\n'));
        EXPECT_EQ(copy->substr(copy->find('\n')), rest);
    }
    // A keyword with two letters swapped gives no copy at all: the first
    // parse's errors stay, wherever the typo stands.
    for (const char* text : {
             "SQLITE_API int api(void);\nint f(int n) {\n  whlie (n > 0) {\n    n--;\n  }\n  return n;\n}\n",
             "SQLITE_API int api(void);\n#ifdef __cplusplus\nxetern \"C\" {\n#endif\n",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(blanked_copy(text).has_value());
    }
}

}  // namespace
