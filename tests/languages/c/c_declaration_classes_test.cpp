// Macros known by the class of declaration they stand in, whatever their
// names: each measures as the code without the macro, and its typo
// neighbours stay errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_declaration_classes {

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

TEST(CDeclarationClasses, MeasureAsWithoutTheMacro) {
    const std::string tagged = "typedef struct ALIGN_TO(8) ctx_s {\n\tint n;\n} ctx_t;\n";
    const std::string untagged = "typedef struct ctx_s {\n\tint n;\n} ctx_t;\n";
    const std::string looks =
        "#define LOOKS(name, cond) static int looks_##name(int t) { if (cond) return 0; return 1; }\n";
    const std::string body = "{\n\treturn c->n ? buf : 0;\n}\n";
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"an attribute call between the tag word and the tag",
         tagged + "int f(ctx_t *s) { return s->n ? 1 : 0; }\n",
         untagged + "int f(ctx_t *s) { return s->n ? 1 : 0; }\n",
         // A member's ';' deleted; a call spelt in lower case there.
         {"typedef struct ALIGN_TO(8) ctx_s {\n\tint n\n} ctx_t;\n",
          "typedef struct align_to(8) ctx_s {\n\tint n;\n} ctx_t;\nint f(int a) { return a; }\n"}},
        {"a macro forming a declarator's name",
         tagged + "extern const int PRIV(table)[];\nconst ctx_t PRIV(default_ctx) = { 0 };\n"
                  "int\nNAME (parse) (const char *p, int base)\n{\n\treturn p ? base : 0;\n}\n",
         untagged + "extern const int table[];\nconst ctx_t default_ctx = { 0 };\n"
                    "int\nparse (const char *p, int base)\n{\n\treturn p ? base : 0;\n}\n",
         {tagged + "const ctx_t PRIV(default_ctx) = { 0 }\nint g(void) { return 0; }\n"}},
        {"generators #defined in the file, called at file level without ';'",
         looks + "LOOKS(ascii, t != 1)\nLOOKS(latin1, t != 1 && t != 2)\nint g(int a) { return a ? 1 : 0; }\n",
         looks + "\n\nint g(int a) { return a ? 1 : 0; }\n",
         // A generator the file never defines.
         {"LOOKS(ascii, t != 1)\nLOOKS(latin1, t != 1 && t != 2)\nint g(int a) { return a; }\n"}},
        {"attribute calls before a storage class",
         "int f(void)\n{\n\tALIGNED(16)\n\tstatic const unsigned char t[2] = { 1, 2 };\n\treturn t[0];\n}\n"
         "ATTR_UNUSED ATTR_NONNULL ((1))\nstatic void g(int *p)\n{\n\tif (p)\n\t\t*p = 0;\n}\n",
         "int f(void)\n{\n\t\n\tstatic const unsigned char t[2] = { 1, 2 };\n\treturn t[0];\n}\n"
         "\nstatic void g(int *p)\n{\n\tif (p)\n\t\t*p = 0;\n}\n",
         // A call's ';' deleted before a declaration.
         {"int f(void)\n{\n\tgrow(16)\n\tstatic const unsigned char t[2] = { 1, 2 };\n\treturn t[0];\n}\n",
          "int f(void)\n{\n\tCHECK(0)\n\tconst unsigned char t[2] = { 1, 2 };\n\treturn t[0];\n}\n"}},
        {"a return type the file #defines as a pointer type, on a line of its own",
         tagged + "#define RET_TYPE char *\nRET_TYPE\n__generic (char *buf, ctx_t *c)\n" + body,
         untagged + "#define RET_TYPE char *\nRET_TYPE\n__generic (char *buf, ctx_t *c)\n" + body,
         {tagged + "#define RET_TYPE char *\nRET_TYPE\n__generic (char *buf ctx_t *c)\n" + body}},
        {"of two macros before a function's name, the one the file #defines as a type is the type",
         "#define RET_TYPE void\nstatic INLINE RET_TYPE f(int a)\n{\n\tif (a)\n\t\tg();\n}\n",
         "#define RET_TYPE void\nstatic RET_TYPE f(int a)\n{\n\tif (a)\n\t\tg();\n}\n",
         {"#define RET_TYPE void\nstatic INLINE RET_TYPE f(int a int b)\n{\n\tif (a)\n\t\tg();\n}\n"}},
        {"an attribute the file #defines, after a parameter's name",
         "#define maybe_unused UNUSED_ATTR\nint\nmake(char const *dir, mode_t mode maybe_unused)\n"
         "{\n\treturn dir ? 0 : 1;\n}\n",
         "#define maybe_unused UNUSED_ATTR\nint\nmake(char const *dir, mode_t mode)\n{\n\treturn dir ? 0 : 1;\n}\n",
         // A comma deleted between two parameters; a name the file does not
         // #define.
         {"#define maybe_unused UNUSED_ATTR\nint\nmake(char const *dir mode_t mode)\n{\n\treturn dir ? 0 : 1;\n}\n",
          "int\nmake(char const *dir, mode_t mode maybe_unused)\n{\n\treturn dir ? 0 : 1;\n}\n"}},
        {"a macro given an alignment and a whole member's declaration",
         "struct st {\n\tALIGN_MEMBER(64, hash_t acc[8]);\n\tALIGN_MEMBER(64, unsigned char buf[SIZE]);\n\tint n;\n};\n"
         "int f(struct st *s) { return s->n ? 1 : 0; }\n",
         "struct st {\n\thash_t acc[8];\n\tunsigned char buf[SIZE];\n\tint n;\n};\n"
         "int f(struct st *s) { return s->n ? 1 : 0; }\n",
         // A comma deleted after the alignment.
         {"struct st {\n\tALIGN_MEMBER(64 hash_t acc[8]);\n\tint n;\n};\n"}},
        {"an asm label before an initializer",
         "int f(int a)\n{\n\tregister long r0 __asm__ (\"r0\") = a;\n\treturn r0 ? 1 : 0;\n}\n",
         "int f(int a)\n{\n\tregister long r0 = a;\n\treturn r0 ? 1 : 0;\n}\n",
         // The '=' deleted.
         {"int f(int a)\n{\n\tregister long r0 __asm__ (\"r0\") a;\n\treturn r0 ? 1 : 0;\n}\n"}},
        {"a GCC attribute after a return type's star",
         "static const char * __attribute__((__format_arg__(3)))\npick(const char *a, const char *b, const char *c)\n"
         "{\n\treturn a ? b : c;\n}\n",
         "static const char *\npick(const char *a, const char *b, const char *c)\n{\n\treturn a ? b : c;\n}\n",
         {"static const char * __attribute__((__format_arg__(3)))\npick(const char *a, const char *b, const char *c)\n"
          "{\n\treturn a ? b : c\n}\n"}},
        {"a macro around a prototype, with a macro before a typedef's type",
         "CONST_FN(EXPORT size_t f(void));\nint g(int a) { return a ? 1 : 0; }\n",
         "size_t f(void);\nint g(int a) { return a ? 1 : 0; }\n",
         // A comma deleted between the prototype's parameters.
         {"CONST_FN(EXPORT size_t f(int a int b));\nint g(int a) { return a ? 1 : 0; }\n"}},
        {"a generator whose first argument is a type with a macro in it",
         "int n;\nDECLARE(uch ALIGNED, inbuf, SIZE);\nint g(int a) { return a ? 1 : 0; }\n",
         "int n;\n\nint g(int a) { return a ? 1 : 0; }\n",
         // A comma deleted inside the arguments.
         {"DECLARE(uch ALIGNED inbuf, SIZE);\nint g(int a) { return a ? 1 : 0; }\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, zarnu_test::expect_cyclomatic_and_sloc_alike);
}

}  // namespace c_declaration_classes
