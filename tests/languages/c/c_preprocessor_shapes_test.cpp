#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_preprocessor_shapes {

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

// Conditional groups and lines only the preprocessor reads, in valid C: each
// measures as the code of the branch the tool reads (named in the row), with
// the other branches and the directive lines left as blank lines; the typo
// neighbours stay errors.
TEST(CPreprocessorShapes, MeasureAsTheBranchRead) {
    const std::vector<zarnu_test::MacroShapeRow> rows = {
        {"an else-if chain cut by groups, a comment line before an #endif (first branches read)",
         "int f(int a, int b)\n{\n#ifdef HAVE_A\n   if (a > 0\n#  ifdef HAVE_B\n       || b > 0\n"
         "#  endif\n      )\n   {\n#ifdef HAVE_B\n      if (b > 2)\n      {\n         a = 3;\n      }/* b above two */\n"
         "\n      else\n      /* not the case above */\n#endif /* HAVE_B */\n      if (a == 1\n#ifdef HAVE_C\n"
         "         && b == 0\n#endif\n         )\n      {\n         a = 0;\n      }\n   }\n#ifdef HAVE_B\n"
         "   else\n#endif\n#endif /* HAVE_A */\n\n#ifdef HAVE_B\n   if (b == 2)\n      a = 2;\n#endif\n"
         "   return a;\n}\n",
         "int f(int a, int b)\n{\n\n   if (a > 0\n\n       || b > 0\n\n      )\n   {\n\n      if (b > 2)\n"
         "      {\n         a = 3;\n      }/* b above two */\n\n      else\n      /* not the case above */\n"
         "\n      if (a == 1\n\n         && b == 0\n\n         )\n      {\n         a = 0;\n      }\n"
         "   }\n\n   else\n\n\n\n\n   if (b == 2)\n      a = 2;\n\n   return a;\n}\n",
         {"int f(int a, int b)\n{\n#ifdef HAVE_A\n   if (a > 0\n#  ifdef HAVE_B\n       || b > 0\n"
         "#  endif\n      )\n   {\n#ifdef HAVE_B\n      if (b > 2)\n      {\n         a = 3;\n      }/* b above two */\n"
         "\n      else\n      /* not the case above */\n#endif /* HAVE_B */\n      if (a == 1\n#ifdef HAVE_C\n"
         "         && b == 0\n#endif\n         )\n      {\n         a = 0\n      }\n   }\n#ifdef HAVE_B\n"
         "   else\n#endif\n#endif /* HAVE_A */\n\n#ifdef HAVE_B\n   if (b == 2)\n      a = 2;\n#endif\n"
         "   return a;\n}\n",
          "int f(int a, int b)\n{\n#ifdef HAVE_A\n   if (a > 0\n#  ifdef HAVE_B\n       || b > 0\n"
         "#  endif\n      )\n   {\n#ifdef HAVE_B\n      if (b > 2\n      {\n         a = 3;\n      }/* b above two */\n"
         "\n      else\n      /* not the case above */\n#endif /* HAVE_B */\n      if (a == 1\n#ifdef HAVE_C\n"
         "         && b == 0\n#endif\n         )\n      {\n         a = 0;\n      }\n   }\n#ifdef HAVE_B\n"
         "   else\n#endif\n#endif /* HAVE_A */\n\n#ifdef HAVE_B\n   if (b == 2)\n      a = 2;\n#endif\n"
         "   return a;\n}\n"}},
        {"#if 0 in a list and in a condition (the #else branch read, or none)",
         "static const int t[] = {\n   4, 3,\n   1, 0\n#if 0\n   9, 8\n#endif\n};\nint f(int a)\n{\n#if 0\n"
         "   if (a > 1 && a < 9 && a != 4)\n#else\n   if (a > 1)\n#endif\n      return t[a];\n   return 0;\n}\n",
         "static const int t[] = {\n   4, 3,\n   1, 0\n\n\n\n};\nint f(int a)\n{\n\n"
         "\n\n   if (a > 1)\n\n      return t[a];\n   return 0;\n}\n",
         {"static const int t[] = {\n   4, 3\n   1, 0\n#if 0\n   9, 8\n#endif\n};\n",
          "static const int t[] = {\n   4, 3,\n   1, 0\n#if 1\n   9, 8\n#endif\n};\n"}},
        {"a configuration check's error line, and words beside #error (neither read)",
         "#if ((0 <= LIMIT && LIMIT < 10) || LIMIT == OTHER)\ninvalid LIMIT macros\n#endif\n#ifndef NAN\n"
         "# error NAN should be defined\nchoke me\n#endif\nint f(int a)\n{\n   return a ? a : 1;\n}\n",
         "#if ((0 <= LIMIT && LIMIT < 10) || LIMIT == OTHER)\n\n#endif\n#ifndef NAN\n"
         "# error NAN should be defined\n\n#endif\nint f(int a)\n{\n   return a ? a : 1;\n}\n",
         {"typedef int count_t;\n#if LIMIT > 1\napi count_t total\n#endif\nint f(count_t a)\n{\n   return a;\n}\n",
          "#if LIMIT > 1\ncount_t total\n#endif\nint f(int a)\n{\n   return a;\n}\n"}},
        {"#ifdef V returning V without ';' (the #else branch read)",
         "const char *f(int a)\n{\n   if (a)\n      return \"\";\n#ifdef EXTRA_TEXT\n   return EXTRA_TEXT\n#else\n"
         "   return \"plain\" \"text\";\n#endif\n}\n",
         "const char *f(int a)\n{\n   if (a)\n      return \"\";\n\n\n\n"
         "   return \"plain\" \"text\";\n\n}\n",
         {"const char *f(int a)\n{\n   if (a)\n      return \"\";\n#ifdef EXTRA_TEXT\n   return OTHER_TEXT\n#else\n"
          "   return \"plain\" \"text\";\n#endif\n}\n"}},
    };
    zarnu_test::expect_rows_measured_alike(front_end, rows, [](const auto& r, const auto& p) {
        zarnu_test::expect_cyclomatic_and_sloc_alike(r, p);
        EXPECT_EQ(zarnu_test::int_metric(r, "halstead.N1"), zarnu_test::int_metric(p, "halstead.N1"));
        EXPECT_EQ(zarnu_test::int_metric(r, "halstead.N2"), zarnu_test::int_metric(p, "halstead.N2"));
    });
}

// `#if 0` around a lone brace only keeps an editor's braces paired inside
// `extern "C" {`: the file is read as written, as a compiler reads it.
TEST(CPreprocessorShapes, AnEditorsBraceUnderIfZeroIsReadAsWritten) {
    const auto a = front_end.analyze(
        "#ifdef __cplusplus\nextern \"C\" {\n#if 0 /* indent */\n}\n#endif\n#endif\n\n"
        "int f(int a) { return a ? a : 1; }\n\n#ifdef __cplusplus\n}\n#endif\n");
    EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
    const zarnu_core::MetricSpace* f = zarnu_test::find_space(a.root, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zarnu_test::int_metric(*f, "cyclomatic"), 2);
}

}  // namespace c_preprocessor_shapes
