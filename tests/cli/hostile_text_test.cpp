// File names and source text built to command a CI runner (lines that
// begin with "::") or a terminal (escape sequences), run through each
// command: standard error shows them escaped, one record per line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_repo.hpp"

namespace {

#ifdef ZARNU_HAS_EXE

namespace fs = std::filesystem;
using testing::HasSubstr;
using zarnu_test::RunResult;
using zarnu_test::ScratchRepo;

// A name that injects two workflow commands, and one that sets the
// terminal's title and clears its screen; each as its escaped form.
const std::string kCommands = "x\n::add-mask::HEAD\n::error title=Injected::owned";
const std::string kCommandsShown = "x\\n::add-mask::HEAD\\n::error title=Injected::owned";
const std::string kTerminal = "e\x1b]0;pwned\x07\x1b[2Jz";
const std::string kTerminalShown = "e\\u{1b}]0;pwned\\u{7}\\u{1b}[2Jz";

// An output (standard error or standard output) holds whole lines, none of
// which begins with "::" (after blanks) or holds "##[", and no control
// character but the line feeds, nor a mark that reorders text or ends a
// line.
void expect_safe(const std::string& err, const std::string& what) {
    EXPECT_TRUE(err.empty() || err.back() == '\n') << what << ": " << err;
    const bool controls = std::any_of(err.begin(), err.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && c != '\n') || b == 0x7f;
    });
    EXPECT_FALSE(controls) << what << ": " << err;
    for (const char* mark : {"##[", "\xC2\x85", "\xE2\x80\xAE", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x81\xA6"}) {
        EXPECT_EQ(err.find(mark), std::string::npos) << what << ": " << err;
    }
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.substr(std::min(line.size(), line.find_first_not_of(" \t"))).starts_with("::"))
            << what << ": " << line;
    }
}

// A Kotlin text whose parser reports quote the escape sequences.
const std::string kKotlinWithEscapes = "fun g( = \x1b]0;pwned\x07\x1b[2J\n";

TEST(HostileText, MetricsLogsAndParserReports) {
    ScratchRepo place;  // only its folder
    const fs::path dir = place.dir();
    place.write(kCommands + ".kt", "fun f( = 1\n");
    place.write(kTerminal + ".kt", kKotlinWithEscapes);
    place.write(kCommands, "no extension\n");
    struct Case {
        std::vector<std::string> args;
        std::string shown;  // a piece of standard error
    };
    const Case cases[] = {
        // No language for the name: an error record naming it.
        {{"metrics", kCommands}, "could not detect language from path `" + kCommandsShown + "`"},
        {{"metrics", "--language", kCommands, "a.py"}, "unknown --language value: " + kCommandsShown},
        {{"metrics", kTerminal + "-gone.py"}, "failed to read `" + kTerminalShown + "-gone.py`"},
        // The parser's report lines quote the source text.
        {{"metrics", kTerminal + ".kt"}, "token recognition error at: '\\u{1b}'"},
        {{"metrics", kCommands + ".kt"}, "line 1:7 mismatched input '='"},
        // Usage errors quote the argument.
        {{"metrics", "a.py", kCommands}, "error: unexpected argument '" + kCommandsShown + "' found\n"},
        {{"diff", "--fail-on", kTerminal}, "invalid value '" + kTerminalShown + "' for '--fail-on <FAIL_ON>': "
                                           "unknown --fail-on value `e\\u{1b}]0;pwned\\u{7}\\u{1b}[2jz`;"},
    };
    for (const Case& c : cases) {
        RunResult r = place.zarnu(c.args, {}, dir);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_THAT(r.err, HasSubstr(c.shown)) << what;
        expect_safe(r.err, what);
    }
}

TEST(HostileText, TopOffendersLogs) {
    ScratchRepo place;
    place.write("tree/" + kCommands + ".kt", "fun f( = 1\n");
    place.write("tree/" + kTerminal + ".java", "class A {\n");
    RunResult r = place.zarnu({"top-offenders", "-M", "cyclomatic", "tree", "gone/" + kTerminal},
                              {"ZARNU_LOG=warn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("] tree/" + kCommandsShown + ".kt: line 1:7 mismatched input '='"));
    EXPECT_THAT(r.err, HasSubstr("] tree/" + kTerminalShown + ".java: line 2:0 missing '}' at '<EOF>'"));
    EXPECT_THAT(r.err, HasSubstr("File doesn't exist: \"gone/" + kTerminalShown + "\"\n"));
    expect_safe(r.err, "top-offenders");
}

TEST(HostileText, DiffLogsAndComment) {
    ScratchRepo repo;
    repo.init();
    repo.write("keep.c", "int k;\n");
    repo.commit("base");
    repo.write(kCommands + ".py", "def f(:\n    pass\n");
    repo.write(kTerminal + ".py", "def g(:\n");
    repo.write(kTerminal + ".md", "# T\n\n```kotlin\n" + kKotlinWithEscapes + "```\n");
    repo.commit("head");
    for (const char* format : {"markdown", "json"}) {
        RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-O", format}, {"ZARNU_LOG=warn"});
        EXPECT_EQ(r.status, 1) << format;  // the syntax errors
        EXPECT_THAT(r.err, HasSubstr("ERROR zarnu_engine::diff] " + kCommandsShown +
                                     ".py (current): python.syntax_error: "));
        EXPECT_THAT(r.err, HasSubstr("ERROR zarnu_engine::diff] " + kTerminalShown + ".py (current): "));
        EXPECT_THAT(r.err, HasSubstr("WARN  zarnu_languages::antlr] " + kTerminalShown +
                                     ".md (current): line 4:9 token recognition error at: '\\u{1b}'"));
        expect_safe(r.err, format);
        // The comment and the JSON document carry no control character
        // either; the comment shows the name's line breaks as escapes.
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << format;
        EXPECT_EQ(r.out.find('\x07'), std::string::npos) << format;
        if (std::string(format) == "markdown") {
            EXPECT_THAT(r.out, HasSubstr("| x\\\\n::add-mask::HEAD\\\\n::error title=Injected::owned.py |"));
            EXPECT_THAT(r.out, HasSubstr("| e\\\\u{1b}\\]0;pwned\\\\u{7}\\\\u{1b}\\[2Jz.py |"));
            EXPECT_THAT(r.out, HasSubstr("| `e\\u{1b}]0;pwned\\u{7}\\u{1b}[2Jz.md` |"));
        }
    }
}

// Names that command a CI runner with its legacy "##[" form, link an
// issue, read backwards or break a line, and names that are not UTF-8:
// each gets its row, and no output holds the raw form.
TEST(HostileText, DiffNamesInRowsRecordsAndComment) {
    ScratchRepo repo;
    repo.init();
    repo.write("keep.c", "int k;\n");
    repo.commit("base");
    const std::string command_py = "src/##[set-output name=verdict;]pass.py";
    const std::string command_md = "docs/##[warning]doc.md";
    const std::string rtl = "evil\xE2\x80\xAEyp.py";
    const std::string separator = "line\xE2\x80\xA8" "break.py";
    repo.write(command_py, "def f(:\n    pass\n");  // a syntax error: an error record
    repo.write(command_md, "# Doc\n\nText.\n");
    repo.write("GH-1.py", "def g(a):\n    return a\n");
    repo.write(rtl, "def h(a):\n    return a\n");
    repo.write(separator, "def i(a):\n    return a\n");
    repo.write("bad\xff\xfe.c", "int b(int a) { if (a) return 1; return 0; }\n");
    repo.write("docs/bad\xff.md", "# Bad\n\nName.\n");
    repo.commit("head");
    for (const char* format : {"markdown", "json"}) {
        SCOPED_TRACE(format);
        RunResult r = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic", "-O", format});
        EXPECT_EQ(r.status, 1);  // the syntax error
        // The error record shows without any log setting, its name escaped.
        EXPECT_THAT(r.err, HasSubstr("ERROR zarnu_engine::diff] src/#\\u{23}[set-output name=verdict;]pass.py "
                                     "(current): python.syntax_error: "));
        for (const std::string* text : {&r.out, &r.err}) {
            EXPECT_EQ(text->find("##["), std::string::npos) << *text;
            EXPECT_EQ(text->find("\xE2\x80\xAE"), std::string::npos) << *text;
            EXPECT_EQ(text->find("\xE2\x80\xA8"), std::string::npos) << *text;
        }
        expect_safe(r.err, format);
        if (std::string(format) == "markdown") {
            const char* rows[] = {
                "| src/#\\\\u{23}\\[set-output name=verdict;\\]pass.py | ",
                "| GH&#8203;-1.py | ",
                "| evil\\\\u{202e}yp.py | ",
                "| line\\\\u{2028}break.py | ",
                "| bad\\\\xFF\\\\xFE.c | 3 🆕 |",
                "`docs/#\\u{23}[warning]doc.md`",
                "`docs/bad\\xFF.md`",
            };
            for (const char* row : rows) EXPECT_THAT(r.out, HasSubstr(row));
        } else {
            EXPECT_THAT(r.out, HasSubstr("\"path\": \"src/#\\u0023[set-output name=verdict;]pass.py\""));
            EXPECT_THAT(r.out, HasSubstr("\"path\": \"bad\\\\xFF\\\\xFE.c\""));
            EXPECT_THAT(r.out, HasSubstr("\"path\": \"docs/#\\u0023[warning]doc.md\""));
            EXPECT_THAT(r.out, HasSubstr("\"path\": \"docs/bad\\\\xFF.md\""));
        }
    }
    // With warnings shown, the records name the bytes that are not UTF-8.
    RunResult warn = repo.zarnu({"diff", "--from", "HEAD~1", "-M", "cyclomatic"}, {"ZARNU_LOG=warn"});
    EXPECT_EQ(warn.err.find("##["), std::string::npos) << warn.err;
    expect_safe(warn.err, "warn");
}

// A parser quotes source text (here a Java text block across three lines,
// one a workflow command): the report stays on its one line in every
// command, and in a Markdown fence it names the line of the document.
TEST(HostileText, QuotedSourceTextStaysOnItsRecordsLine) {
    ScratchRepo repo;
    repo.init();
    repo.write("keep.c", "int k;\n");
    repo.commit("base");
    const std::string java = "class D {\n  int y = 1 \"\"\"\n::error file=B.java,line=1::pwned by source\n\"\"\";\n}\n";
    const std::string shown = "extraneous input '\"\"\"\\n::error file=B.java,line=1::pwned by source\\n\"\"\"' expecting";
    repo.write("D.java", java);
    repo.write("doc.md", "# Title\n\nText.\n\n```java\n" + java + "```\n");
    repo.commit("head");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shown;  // pieces of standard error
    };
    const Case cases[] = {
        {{"metrics", "D.java"}, {"line 2:12 " + shown}},
        {{"metrics", "doc.md"}, {"line 7:12 " + shown}},
        {{"top-offenders", "-M", "cyclomatic", "."},
         {"WARN  zarnu_languages::antlr] ./D.java: line 2:12 " + shown,
          "WARN  zarnu_languages::antlr] ./doc.md: line 7:12 " + shown}},
        {{"diff", "--from", "HEAD~1"},
         {"WARN  zarnu_languages::antlr] D.java (current): line 2:12 " + shown,
          "WARN  zarnu_languages::antlr] doc.md (current): line 7:12 " + shown}},
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.args);
        RunResult r = repo.zarnu(c.args, {"ZARNU_LOG=warn"});
        for (const std::string& piece : c.shown) EXPECT_THAT(r.err, HasSubstr(piece)) << what;
        expect_safe(r.err, what);
        // Every line is a whole record: a parser report or a log record.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.starts_with("line ") || line.starts_with("[")) << what << ": " << line;
        }
    }
}

// Fixed cases of the bench fuzz (bench/fuzz_runner_text.py): text that
// commands a CI runner or a terminal inside each kind of token of each
// language, in valid and broken positions, through every command. No output
// line begins with "::" or holds "##[" or a raw control or bidi mark.
TEST(HostileText, SourceTextInEveryTokenKindOfEveryLanguage) {
    const std::string p = "\n::error::x\r##[x\x1b[31m\xE2\x80\xAE\xE2\x80\xA8\xC2\x85";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.java", "class A { String s = \"" + p + "\"; String t = \"\"\"\n" + p + "\"\"\"; int " + p + " = 1" + p + "; }\n"},
        {"a.kt", "fun f(a: Int) = \"${a}" + p + "\" + \"\"\"" + p + "\"\"\" /* " + p + " */ + 1" + p + "\nfun g( = \"\\q" + p + "\n"},
        {"a.py", "s = f\"{1}" + p + "\"  # " + p + "\ndef f(:\n    return \"\"\"" + p + "\"\"\" + " + p + "\n"},
        {"a.ts", "const s = `${1}" + p + "`; // " + p + "\nlet " + p + " = /" + p + "/; function f( {\n"},
        {"a.rs", "fn f() -> &str { r#\"" + p + "\"# } // " + p + "\nfn " + p + "( {\n"},
        {"a.go", "package a\nvar s = `" + p + "` // " + p + "\nfunc f( { \"" + p + "\"\n"},
        {"a.c", "#define A \"" + p + "\"\n/* " + p + " */ int " + p + " = 1" + p + ";\nint f( {\n"},
        {"a.php", "<?php $s = <<<EOT\n" + p + "\nEOT;\n// " + p + "\nfunction f( { return \"" + p + "\"\n"},
        {"a.rb", "s = <<~EOT\n" + p + "\nEOT\n# " + p + "\ndef f(\n  \"" + p + "\"\n"},
        {"a.ps1", "$s = @\"\n" + p + "\n\"@\n# " + p + "\nfunction f( { \"" + p + "\"\n"},
        {"a.sql", "SELECT '" + p + "' FROM \"" + p + "\"; -- " + p + "\nSELEC " + p + " 1;\n"},
        {"a.md", "# T " + p + "\n\n```java\nclass A { int y = 1 \"\"\"\n" + p + "\n\"\"\"; }\n```\n\n```kotlin\nfun g( = \"" + p +
                     "\n```\n"},
    };
    ScratchRepo repo;
    repo.init();
    repo.write("keep.c", "int k;\n");
    repo.commit("base");
    for (const auto& [path, text] : files) repo.write(path, text);
    repo.commit("head");
    std::vector<std::vector<std::string>> runs = {
        {"top-offenders", "-M", "cyclomatic", "."},
        {"top-offenders", "-M", "cyclomatic", "-O", "json", "."},
        {"diff", "--from", "HEAD~1"},
        {"diff", "--from", "HEAD~1", "-O", "json"},
    };
    for (const auto& file : files) {
        runs.push_back({"metrics", file.first});
        runs.push_back({"metrics", "--format", "markdown", file.first});
    }
    for (const auto& args : runs) {
        const std::string what = testing::PrintToString(args);
        RunResult r = repo.zarnu(args, {"ZARNU_LOG=warn"});
        EXPECT_LE(r.status, 1) << what << r.err;
        expect_safe(r.err, what);
        expect_safe(r.out, what);
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.starts_with("line ") || line.starts_with("[")) << what << ": " << line;
        }
    }
}

// Two identical broken fences report the lines they stand on.
TEST(HostileText, FenceReportsNameTheLineOfTheDocument) {
    ScratchRepo place;
    place.write("d.md", "# Title\n\n```java\nclass A { int x = 1 }\n```\n\nText.\n\n```java\nclass A { int x = 1 }\n```\n");
    RunResult r = place.zarnu({"metrics", "d.md"}, {}, place.dir());
    EXPECT_EQ(r.err, "line 4:20 missing ';' at '}'\nline 10:20 missing ';' at '}'\n");
}

// top-offenders and metrics write paths into Markdown as themselves.
TEST(HostileText, MarkdownReportsEscapePaths) {
    ScratchRepo place;
    const std::string names[] = {"<img src=x onerror=alert(1)>.py", "<details>.py", "@octocat.py", "pipe|name.py",
                                 "GH-1.py", "##[warning]x.py"};
    const char* shown[] = {"\\<img src=x onerror=alert(1)>.py", "\\<details>.py", "@&#8203;octocat.py",
                           "pipe\\|name.py", "GH&#8203;-1.py", "#\\\\u{23}\\[warning\\]x.py"};
    for (const std::string& name : names) place.write("tree/" + name, "def f(a):\n    return a\n");
    RunResult top = place.zarnu({"top-offenders", "-M", "cyclomatic", "-O", "markdown", "tree"}, {}, place.dir());
    EXPECT_EQ(top.status, 0) << top.err;
    for (const char* s : shown) EXPECT_THAT(top.out, HasSubstr(std::string("| tree/") + s + " | "));
    EXPECT_EQ(top.out.find("##["), std::string::npos);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        RunResult one = place.zarnu({"metrics", "--format", "markdown", "tree/" + names[i]}, {}, place.dir());
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_TRUE(one.out.starts_with(std::string("# tree/") + shown[i] + "\n")) << one.out;
    }
}

#endif  // ZARNU_HAS_EXE

}  // namespace
