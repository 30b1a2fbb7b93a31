// `zarnu metrics` on Kotlin files and hostile input, through the executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/metrics_cli.hpp"

namespace {

using zarnu_test::RunResult;

class KotlinCli : public zarnu_test::MetricsCliTest {};

TEST_F(KotlinCli, ReportOfAClass) {
    RunResult run = metrics("A.kt", "class A {\n    fun f(a: Int): Int {\n        // note\n        return a\n    }\n}\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["language"], "kotlin");
    EXPECT_EQ(report["analysis_backend"], "antlr");
    EXPECT_TRUE(report["diagnostics"].empty());
    const auto& cls = report["root"]["spaces"].at(0);
    EXPECT_EQ(cls["kind"], "class");
    EXPECT_EQ(cls["name"], "A");
    const auto& f = cls["spaces"].at(0);
    EXPECT_EQ(f["kind"], "function");
    EXPECT_EQ(f["name"], "f");
    EXPECT_EQ(f["metrics"]["nargs"], 1);
    EXPECT_EQ(f["metrics"]["loc.cloc"], 1);
    EXPECT_EQ(report["root"]["metrics"]["loc.cloc"], 1);
}

// Hostile files end with a clear report and status, and quickly.
TEST_F(KotlinCli, BadInput) {
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        int status;
        std::size_t diagnostics;
        const char* first_code;  // of the first diagnostic, when there is one
        const char* message_start;
    } cases[] = {
        {"closing braces", "A.kt", "}}}", 1, 1, "kotlin.parse_error", "kotlin ANTLR parse failed for both entry rules"},
        {"empty", "A.kt", "", 0, 0, "", ""},
        {"shebang only", "A.kts", "#!/usr/bin/env kotlin\n", 0, 0, "", ""},
        {"no final newline", "A.kts", "val x = 1", 0, 0, "", ""},
        {"nested lambdas", "A.kt",
         [] {
             std::string text = "val x = ";
             for (int i = 0; i < 10000; ++i) text += "run { ";
             return text + "1" + std::string(10000, '}') + "\n";
         }(),
         1, 1, "kotlin.parse_error", "kotlin ANTLR parse failed for both entry rules: "},
        {"twenty error nodes", "A.kt",
         [] {
             std::string text;
             for (int i = 0; i < 20; ++i) text += "fun f(,) {}\n";
             return text;
         }(),
         1, 16, "kotlin.syntax_error", "ANTLR error node at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        RunResult run = metrics(c.file, c.text);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 60.0);
        EXPECT_EQ(run.status, c.status) << run.err;
        const auto report = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << run.out;
        ASSERT_EQ(report["diagnostics"].size(), c.diagnostics);
        if (c.diagnostics > 0) {
            EXPECT_EQ(report["diagnostics"][0]["code"], c.first_code);
            EXPECT_TRUE(report["diagnostics"][0]["message"].get<std::string>().starts_with(c.message_start))
                << report["diagnostics"][0]["message"];
        }
        if (std::string(c.first_code) == "kotlin.parse_error") {
            // A failed parse reports nothing on its way and measures nothing.
            EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;
            EXPECT_EQ(report["diagnostics"][0]["severity"], "fatal");
            EXPECT_TRUE(report["root"]["metrics"].empty());
        }
    }
}

// Memory that runs out in the parse is the run's error, not a parse failure
// of the file's: one error line, status 1, no report.
TEST_F(KotlinCli, RunningOutOfMemoryEndsWithOneErrorLine) {
    if (zarnu_test::kAddressSanitizer) GTEST_SKIP() << "no room for the sanitizer under an address-space limit";
    // The parse of this megabyte needs about a gigabyte.
    std::string text;
    for (std::size_t i = 0; text.size() < 1'000'000; ++i) {
        text += "fun f" + std::to_string(i) + "(a: Int, b: Int): Int { if (a > 0 && b > 0 || !(a < b)) { return a * b } }\n";
    }
    const RunResult r = zarnu_test::run_zarnu_in_memory(400'000, {"metrics", write("Large.kt", text).string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR zarnu::commands] out of memory while analysing `"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Every error the parser reports is a diagnostic with its line, also where
// the recovery skipped no token and so left no error node: status 1. A
// string left open is reported where it opened, though the parser meets
// the missing quote only at the end of the text.
TEST_F(KotlinCli, EveryReportedErrorIsADiagnostic) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"type argument list left open", "val x: List<Int = listOf()\n", {"ANTLR syntax error at line 1"}},
        {"parameter type left open", "fun f(a: List<Int) = 1\n", {"ANTLR syntax error at line 1"}},
        {"in a class body", "class A {\n    fun g(a: List<Int) = 1\n    fun h() = 2\n}\n",
         {"ANTLR syntax error at line 2"}},
        {"string left open", "fun a() {\n    val s = \"abc\n    println(s)\n}\n\nfun b() = 2\n",
         {"ANTLR syntax error at line 2"}},
        {"multi-line string left open", "fun a() {\n    val s = \"\"\"abc\n    println(s)\n}\n",
         {"ANTLR error node at line 2"}},
        {"string in a template left open", "fun a() {\n    val s = \"x ${f(\"y)} z\"\n}\n\nfun b() = 2\n",
         {"ANTLR error node at line 2", "ANTLR error node at line 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = metrics("A.kt", c.text);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("line "), std::string::npos) << run.err;
        const auto report = nlohmann::json::parse(run.out);
        std::vector<std::string> messages;
        for (const auto& d : report["diagnostics"]) {
            EXPECT_EQ(d["code"], "kotlin.syntax_error");
            EXPECT_EQ(d["severity"], "error");
            messages.push_back(d["message"]);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

// A file that only the other entry rule reads without error (top-level
// expressions in a .kt file, declarations with a misspelt keyword read as
// infix calls by a script) is measured from that parse: the rejected
// parse's reports are not written; where both parses have errors, the used
// one's are written. A .kt file read as a script keeps a diagnostic where
// its reading as a file failed, so its status is 1.
TEST_F(KotlinCli, OnlyTheUsedParseReportsItsErrors) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        int status;
        std::vector<std::string> error_lines;
    } cases[] = {
        {"misspelt class keyword", "A.kt", "public clss A\n", 1, {}},
        {"misspelt interface keyword", "A.kt", "package a\n\npublic iterface W {\n  fun f(w: Int)\n}\n", 1, {}},
        {"as a script", "A.kts", "public clss A\n", 0, {}},
        {"both parses fail", "A.kt", "class A {\n  fun f( = 1\n}\n", 1, {"line 2:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = metrics(c.file, c.text);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> lines;
        std::istringstream err(run.err);
        for (std::string line; std::getline(err, line);) lines.push_back(line.substr(0, line.find(':') + 1));
        // Every written report is one of the used parse's, each a diagnostic.
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        EXPECT_EQ(lines, c.error_lines) << run.err;
        const auto report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["diagnostics"].empty(), c.status == 0) << run.out;
    }
}

TEST_F(KotlinCli, ShebangLineIsACommentLine) {
    RunResult run = metrics("A.kts", "#!/usr/bin/env kotlin\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["root"]["metrics"]["loc.cloc"], 1);
    EXPECT_EQ(report["root"]["metrics"]["loc.ploc"], 0);
}

// A byte-order mark is no part of the text, as for the other languages.
TEST_F(KotlinCli, ByteOrderMarkIsNoPartOfTheText) {
    RunResult run = metrics("A.kt", "\xEF\xBB\xBF" "class A {}\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_TRUE(report["diagnostics"].empty());
    EXPECT_EQ(report["root"]["span"]["start_byte"], 3);
    EXPECT_EQ(report["root"]["spaces"].at(0)["name"], "A");
}

TEST_F(KotlinCli, BinaryFileIsRefused) {
    RunResult run = metrics("A.kt", std::string("class A {}\n\xff\xfe\x00\x01", 15));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err, "");
}

TEST_F(KotlinCli, FencedKotlinInMarkdownIsMeasured) {
    RunResult run = metrics("doc.md", "# Title\n\n```kotlin\nfun f(a: Int) = a + 1\n```\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_GT(report["root"]["metrics"]["markdown.halstead.embedded_volume"].get<double>(), 0.0);
}

}  // namespace
