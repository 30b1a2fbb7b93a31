#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/measured_alike.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace c_comma_typos {

using zarnu_core::MetricSpace;
using zarnu_core::SpaceKind;

const zarnu_test::FrontEnd<zarnu_c::CAnalyzer> front_end{zarnu_test::env_path("ZARNU_C_FIXTURES"), "t.c"};

std::optional<std::int64_t> cyclomatic(const MetricSpace& s) {
    return zarnu_test::int_metric(s, s.kind == SpaceKind::Tag::Unit ? "cyclomatic.sum" : "cyclomatic");
}

// The line a syntax-error diagnostic names ("… node at line N").
std::uint32_t diagnostic_line(const zarnu_core::ParseDiagnostic& d) {
    const std::size_t at = d.message.rfind(' ');
    return static_cast<std::uint32_t>(std::stoul(d.message.substr(at + 1)));
}

// A ',' or ';' deleted where the grammar reads what follows as a string
// macro beside a literal, or a call as a macro's type; and the same spot
// written validly with such a macro.
struct Row {
    const char* shape;
    std::string typo;
    std::uint32_t error_line;  // the edited line
    std::string valid;         // with the macro
    std::string without;       // the macro's bytes blanked
};

TEST(CCommaTypos, NameBesideAStringIsAnErrorWhereTheFileShowsItIsNoString) {
    const std::vector<Row> rows = {
        // A name the file compares is a number, whatever its spelling.
        {"a constant the file compares",
         "int f(struct s *st, int ret)\n{\n    if (ret == Z_MEM_ERROR) {\n"
         "        gz_error(st, Z_MEM_ERROR \"out of memory\");\n        return -1;\n    }\n    return 0;\n}\n",
         4,
         "int f(struct s *st, int ret)\n{\n    if (ret == Z_MEM_ERROR) {\n"
         "        gz_error(st, Z_MEM_ERROR, PREFIX \"out of memory\");\n        return -1;\n    }\n    return 0;\n}\n",
         "int f(struct s *st, int ret)\n{\n    if (ret == Z_MEM_ERROR) {\n"
         "        gz_error(st, Z_MEM_ERROR,        \"out of memory\");\n        return -1;\n    }\n    return 0;\n}\n"},
        // The file's own prototype counts the arguments.
        {"a call one argument short of the function's parameters",
         "static void usage(const char *argv0, int code, const char *msg);\n"
         "int main(int argc, char **argv)\n{\n    if (argc < 2)\n"
         "        usage(argv[0], EXIT_FAILURE \"Expected an argument\");\n    return 0;\n}\n",
         5,
         "static void usage(const char *argv0, int code, const char *msg);\n"
         "int main(int argc, char **argv)\n{\n    if (argc < 2)\n"
         "        usage(argv[0], EXIT_FAILURE, \"Expected \" WHAT);\n    return 0;\n}\n",
         "static void usage(const char *argv0, int code, const char *msg);\n"
         "int main(int argc, char **argv)\n{\n    if (argc < 2)\n"
         "        usage(argv[0], EXIT_FAILURE, \"Expected \"     );\n    return 0;\n}\n"},
        {"a function's call beside a string, its name an argument elsewhere",
         "void f(obj *o)\n{\n    printf(\"a=%s\\n\", to_json_string(o));\n"
         "    printf(\"b=%s\\n\" to_json_string(o));\n}\n",
         4,
         "void f(obj *o)\n{\n    printf(\"a=%s\\n\", to_json_string(o));\n"
         "    printf(STR(b) \"!\");\n}\n",
         "void f(obj *o)\n{\n    printf(\"a=%s\\n\", to_json_string(o));\n"
         "    printf(       \"!\");\n}\n"},
        // A call the file makes as a statement of its own is no type: its
        // ';' is missing.
        {"a statement call before an assignment, read as a macro's type",
         "void f(void)\n{\n    obj *j;\n\n    j = obj_new(1.0);\n    obj_put(j);\n    j = obj_new(1.5);\n    obj_put(j)\n"
         "    j = obj_new(2.0);\n    obj_put(j);\n}\n",
         8,
         "void f(void)\n{\n    obj *j;\n\n    j = obj_new(1.0);\n    obj_put(j);\n    VEC(int) v = obj_new(2.0);\n}\n",
         "void f(void)\n{\n    obj *j;\n\n    j = obj_new(1.0);\n    obj_put(j);\n        int  v = obj_new(2.0);\n}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        const zarnu_core::LanguageAnalysis typo = front_end.analyze(row.typo);
        ASSERT_FALSE(typo.diagnostics.empty());
        zarnu_test::expect_syntax_errors(typo.diagnostics, "c.syntax_error");
        EXPECT_EQ(diagnostic_line(typo.diagnostics.front()), row.error_line) << typo.diagnostics.front().message;
        EXPECT_TRUE(front_end.analyze(row.valid).diagnostics.empty());
        zarnu_test::expect_measured_alike(front_end, row.valid, row.without, [](const auto& r, const auto& p) {
            EXPECT_EQ(cyclomatic(r), cyclomatic(p));
        });
    }
}

// A string macro from a header is passed on its own as well as beside a
// string: neither use makes the other a typo.
TEST(CCommaTypos, AHeadersStringMacroPassedOnItsOwnElsewhereStaysClean) {
    const zarnu_core::LanguageAnalysis a = front_end.analyze(
        "void f(log_t *log, char *p)\n{\n    if (del(p) == -1)\n        log_error(log, errno, del_n \" \\\"%s\\\" failed\", p);\n"
        "    (void) report(log, errno, 0, del_n, p);\n}\n");
    EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
}

}  // namespace c_comma_typos
