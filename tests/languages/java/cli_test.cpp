// `zarnu metrics` on Java files, through the executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/metrics_cli.hpp"

namespace {

using zarnu_test::RunResult;

class JavaCli : public zarnu_test::MetricsCliTest {};

TEST_F(JavaCli, ReportOfAClass) {
    RunResult run = metrics("A.java", "public class A {\n  int f(int a) {\n    // note\n    return a;\n  }\n}\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["language"], "java");
    EXPECT_EQ(report["analysis_backend"], "antlr");
    EXPECT_TRUE(report["diagnostics"].empty());
    const auto& cls = report["root"]["spaces"].at(0);
    EXPECT_EQ(cls["kind"], "class");
    EXPECT_EQ(cls["name"], "A");
    const auto& f = cls["spaces"].at(0);
    EXPECT_EQ(f["name"], "f");
    EXPECT_EQ(f["metrics"]["nargs"], 1);
    // The comment counts in the method and in the file.
    EXPECT_EQ(f["metrics"]["loc.cloc"], 1);
    EXPECT_EQ(report["root"]["metrics"]["loc.cloc"], 1);
}

TEST_F(JavaCli, TopLevelStatementIsAFailedParse) {
    const std::string text = "int x = 1;\n";
    RunResult run = metrics("A.java", text);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const auto report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["diagnostics"].size(), 1u);
    EXPECT_EQ(report["diagnostics"][0]["code"], "java.parse_error");
    EXPECT_EQ(report["diagnostics"][0]["message"], "java ANTLR parse failed");
    EXPECT_EQ(report["diagnostics"][0]["severity"], "fatal");
    const auto& root = report["root"];
    EXPECT_EQ(root["kind"], "unit");
    EXPECT_EQ(root["span"]["start_byte"], 0);
    EXPECT_EQ(root["span"]["end_byte"], text.size());
    EXPECT_EQ(root["span"]["end_line"], 2);
    EXPECT_TRUE(root["metrics"].empty());
}

// Hostile files end with a clear report and status.
TEST_F(JavaCli, BadInput) {
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::size_t diagnostics;
        const char* first_code;  // of the first diagnostic, when there is one
    } cases[] = {
        {"empty", "", 0, 0, ""},
        {"comments only", "// a\n/* b\n c */\n", 0, 0, ""},
        {"long sum", [] {
             std::string text = "class A { int x = 1";
             for (int i = 0; i < 100000; ++i) text += " + 1";
             return text + "; }\n";
         }(),
         0, 0, ""},
        {"twenty error nodes", [] {
             std::string text = "class A {\n";
             for (int i = 0; i < 20; ++i) text += "void f() { int x = 1 1; }\n";
             return text + "}\n";
         }(),
         1, 16, "java.syntax_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = metrics("A.java", c.text);
        EXPECT_EQ(run.status, c.status) << run.err;
        const auto report = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << run.out;
        ASSERT_EQ(report["diagnostics"].size(), c.diagnostics);
        if (c.diagnostics > 0) {
            EXPECT_EQ(report["diagnostics"][0]["code"], c.first_code);
        }
    }
}

// Every error the parser reports is a diagnostic with its line, also where
// the recovery skipped no token and so left no error node: status 1.
TEST_F(JavaCli, EveryReportedErrorIsADiagnostic) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"super call without its arguments", "class A {\n  A() {\n    super(;\n  }\n}\n",
         {"ANTLR syntax error at line 3"}},
        {"this call without its arguments", "class A {\n  A() {\n    this(;\n  }\n}\n",
         {"ANTLR syntax error at line 3"}},
        // The missing `)` is conjured before the `{`, so an error node.
        {"constructor without its parameters", "class A {\n  A( {\n  }\n}\n", {"ANTLR error node at line 2"}},
        // So is the creation's, and the two closing tokens the file lacks.
        {"creation without its arguments", "class A {\n  void f() {\n    new B( {\n  }\n}\n",
         {"ANTLR error node at line 3", "ANTLR error node at line 5", "ANTLR error node at line 6"}},
        // A character no token takes, where the parse needs none.
        {"stray character", "class A {\n  int x;\n  #\n}\n", {"ANTLR syntax error at line 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = metrics("A.java", c.text);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("line "), std::string::npos) << run.err;
        const auto report = nlohmann::json::parse(run.out);
        std::vector<std::string> messages;
        for (const auto& d : report["diagnostics"]) {
            EXPECT_EQ(d["code"], "java.syntax_error");
            EXPECT_EQ(d["severity"], "error");
            messages.push_back(d["message"]);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

// A byte-order mark is no part of the text, as for the other languages:
// the file parses, and the code starts after it.
TEST_F(JavaCli, ByteOrderMarkIsNoPartOfTheText) {
    for (const char* text : {"\xEF\xBB\xBFpublic class A {}\n", "\xEF\xBB\xBF" "class A {}\n"}) {
        SCOPED_TRACE(text);
        RunResult run = metrics("A.java", text);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto report = nlohmann::json::parse(run.out);
        EXPECT_TRUE(report["diagnostics"].empty());
        EXPECT_EQ(report["root"]["span"]["start_byte"], 3);
        EXPECT_EQ(report["root"]["spaces"].at(0)["name"], "A");
    }
}

TEST_F(JavaCli, NestedParenthesesNameTheLimit) {
    RunResult run = metrics("A.java", "class A { int x = " + std::string(10000, '(') + "1" +
                                          std::string(10000, ')') + "; }\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const auto report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["diagnostics"].size(), 1u);
    EXPECT_EQ(report["diagnostics"][0]["message"], "java ANTLR parse failed: rules nest deeper than 1000");
}

TEST_F(JavaCli, BinaryFileIsRefused) {
    RunResult run = metrics("A.java", std::string("class A {}\n\xff\xfe\x00\x01", 15));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err, "");
}

TEST_F(JavaCli, FencedJavaInMarkdownIsMeasured) {
    RunResult run = metrics("doc.md", "# Title\n\n```java\nclass A { int f(int a) { return a + 1; } }\n```\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_GT(report["root"]["metrics"]["markdown.halstead.embedded_volume"].get<double>(), 0.0);
}

}  // namespace
