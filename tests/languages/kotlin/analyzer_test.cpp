#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "languages/kotlin/parse.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::LanguageAnalysis;
using zarnu_core::MetricSpace;
using zarnu_core::SourceSpan;
using zarnu_test::Expectation;
using zarnu_test::find_space;
using zarnu_test::int_metric;
using zarnu_test::MetricCase;
using Tag = zarnu_core::SpaceKind::Tag;

const zarnu_test::FrontEnd<zarnu_kotlin::KotlinAnalyzer> front_end{zarnu_test::env_path("ZARNU_KOTLIN_FIXTURES"), "T.kt"};

// Values worked out by hand from the counting rules, one row per fact.
const MetricCase kCases[] = {
    // An if in a for: decisions 2, cognitive 1 + 2, conditions 2; the
    // declaration, the for and the if are logical lines.
    {"control.kt", "loop", "cyclomatic", 3},
    {"control.kt", "loop", "cognitive", 3},
    {"control.kt", "loop", "abc.conditions", 2},
    {"control.kt", "loop", "loc.lloc", 3},
    // if / else if / else: the if and two elses; the inner if nests nothing.
    {"control.kt", "elseIf", "cyclomatic", 3},
    {"control.kt", "elseIf", "cognitive", 3},
    {"control.kt", "elseIf", "abc.conditions", 2},
    // An if in the else block is nested: 1 + 1 + 2.
    {"control.kt", "elseBlock", "cognitive", 4},
    // Each entry decides, else included; 1 for the when and 1 for its else.
    {"control.kt", "whenElse", "cyclomatic", 4},
    {"control.kt", "whenElse", "cognitive", 2},
    {"control.kt", "whenElse", "abc.conditions", 3},
    {"control.kt", "whenElse", "loc.lloc", 2},
    // A catch nests and is a condition, never a decision.
    {"control.kt", "tryCatch", "cyclomatic", 1},
    {"control.kt", "tryCatch", "cognitive", 1},
    {"control.kt", "tryCatch", "abc.conditions", 1},
    {"control.kt", "tryCatch", "loc.lloc", 2},
    // Safe call and elvis, a non-null assertion, the angle brackets of a
    // type argument.
    {"control.kt", "safeElvis", "abc.conditions", 2},
    {"control.kt", "notNull", "abc.conditions", 1},
    {"control.kt", "generic", "abc.conditions", 2},
    // A labelled break costs 1 and is no exit.
    {"control.kt", "labelled", "cognitive", 2},
    {"control.kt", "labelled", "nexit", 0},
    {"control.kt", "labelled", "loc.lloc", 3},
    // return@label is no exit, in the lambda or around it.
    {"control.kt", "labelledReturn", "nexit.sum", 0},
    {"control.kt", "returns", "nexit", 2},
    {"control.kt", "returns", "abc.conditions", 2},
    // One run of && around a call whose argument holds a ||.
    {"control.kt", "booleans", "cognitive", 2},
    {"control.kt", "booleans", "cyclomatic", 4},
    {"control.kt", "booleans", "abc.conditions", 3},
    {"control.kt", "booleans", "abc.branches", 1},
    // A negation breaks the run.
    {"control.kt", "negated", "cognitive", 2},
    // The comment in the lambda counts for the function and the file too.
    {"control.kt", "commented", "loc.cloc", 1},
    {"control.kt", "", "loc.cloc", 1},

    // A property initialised with "": an attribute, an assignment and a
    // logical line; the operands are P, s and "" once.
    {"members.kt", "P", "npa.classes", 1},
    {"members.kt", "P", "npa.class_attributes", 1},
    {"members.kt", "P", "abc.assignments", 1},
    {"members.kt", "P", "loc.lloc", 2},
    {"members.kt", "P", "halstead.N2", 3},
    {"members.kt", "P", "halstead.n2", 3},
    // A private interface method counts among all methods only.
    {"members.kt", "I", "npm.interface_methods", 2},
    {"members.kt", "I", "npm.interfaces", 1},
    {"members.kt", "I", "npm.class_methods", 0},
    // val and var parameters are properties; a plain parameter is not.
    {"members.kt", "A", "npa.class_attributes", 2},
    {"members.kt", "A", "npa.classes", 1},
    {"members.kt", "f", "nargs", 3},
    // The accessors of a public property are public methods.
    {"members.kt", "G", "npm.class_methods", 2},
    {"members.kt", "G", "npm.classes", 2},
    // The getter of a private property is not public.
    {"members.kt", "Q", "npm.class_methods", 2},
    {"members.kt", "Q", "npm.classes", 1},
    // The companion's function, G's and Q's accessors and E's own function;
    // the top-level getter and the enum entry's function are no methods of
    // anybody.
    {"members.kt", "", "npm.class_methods", 6},
    // The enum entry's function weighs in no WMC.
    {"members.kt", "E", "wmc", 1},
    {"members.kt", "E", "npm.class_methods", 1},
    // The lambda of a property joins the class's WMC and counts as a closure;
    // the object literal's function does neither.
    {"property_lambda.kt", "L", "wmc", 2},
    {"property_lambda.kt", "L", "nom.closures", 1},
    {"property_lambda.kt", "L", "nom.functions", 1},
    {"property_lambda.kt", "L", "npa.class_attributes", 2},
    {"property_lambda.kt", "L", "npm.class_methods", 0},

    // The script's shebang is a comment line; `data` and `value` are names.
    {"script.kts", "", "loc.cloc", 1},
    {"script.kts", "", "loc.sloc", 5},
};

TEST(KotlinAnalyzer, FixtureMetrics) { front_end.expect_fixture_metrics(kCases); }

TEST(KotlinAnalyzer, UnnamedSpacesOfTheFixtures) {
    const LanguageAnalysis control = front_end.analyze_fixture("control.kt");
    ASSERT_TRUE(control.diagnostics.empty());
    // commented() is the 14th function; its lambda holds the comment.
    zarnu_test::expect_metrics(control.root, {Expectation{{13, 0}, {{"loc.cloc", 1}, {"nom.closures", 1}}}},
                               "control.kt");

    const LanguageAnalysis members = front_end.analyze_fixture("members.kt");
    ASSERT_TRUE(members.diagnostics.empty());
    const MetricSpace& root = members.root;
    std::vector<std::string> names;
    for (const MetricSpace& s : root.spaces) names.push_back(s.name.value_or("") + " " + std::string(s.kind.text()));
    EXPECT_EQ(names, (std::vector<std::string>{"P class", "I interface", "A class", "F interface", "C class",
                                               "G class", "f function", "Q class", " function", "E class"}));
    zarnu_test::expect_metrics(
        root,
        {
            // The getter and the setter of G.
            Expectation{{5, 0}, {{"nargs", 0}, {"nom.functions", 1}}},
            Expectation{{5, 1}, {{"nargs", 1}, {"nom.functions", 1}}},
            // The top-level getter opens a space but is nobody's method.
            Expectation{{8}, {{"nom.functions", 1}, {"nargs", 0}}},
            // The entry's function and E's own.
            Expectation{{9, 0}, {{"cyclomatic", 2}}},
            Expectation{{9, 1}, {{"cyclomatic", 1}}},
        },
        "members.kt");
    // The unnamed companion object is a Class.
    const MetricSpace& companion = root.spaces[4].spaces.at(0);
    EXPECT_EQ(companion.kind, Tag::Class);
    EXPECT_FALSE(companion.name.has_value());
    EXPECT_EQ(companion.spaces.at(0).name, "make");
    EXPECT_EQ(root.spaces[9].spaces.at(0).name, "g");

    // Lambdas: unnamed Function spaces counted as closures; a destructuring
    // parameter is one.
    const LanguageAnalysis lambdas = front_end.analyze_fixture("lambdas.kt");
    ASSERT_TRUE(lambdas.diagnostics.empty());
    ASSERT_EQ(lambdas.root.spaces.size(), 3u);
    for (const MetricSpace& s : lambdas.root.spaces) {
        EXPECT_EQ(s.kind, Tag::Function);
        EXPECT_FALSE(s.name.has_value());
    }
    zarnu_test::expect_metrics(lambdas.root,
                               {
                                   Expectation{{0}, {{"nargs", 2}, {"nom.closures", 1}, {"nom.functions", 0}}},
                                   Expectation{{1}, {{"nargs", 0}, {"nom.closures", 1}}},
                                   Expectation{{2}, {{"nargs", 2}}},
                                   Expectation{{}, {{"nom.closures", 3}, {"nom.functions", 0}}},
                               },
                               "lambdas.kt");

    // The lambda of L's property, then the object literal's function.
    const LanguageAnalysis property = front_end.analyze_fixture("property_lambda.kt");
    ASSERT_TRUE(property.diagnostics.empty());
    zarnu_test::expect_metrics(property.root,
                               {
                                   Expectation{{0, 0}, {{"cyclomatic", 2}, {"nom.closures", 1}}},
                                   Expectation{{0, 1}, {{"cyclomatic", 2}, {"nom.functions", 1}}},
                               },
                               "property_lambda.kt");
    EXPECT_EQ(property.root.spaces.at(0).spaces.at(0).kind, Tag::Function);
}

TEST(KotlinAnalyzer, AnnotatedFunctionStartsAtItsAtSign) {
    const std::string text = front_end.fixture("annotated.kt");
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_TRUE(a.diagnostics.empty());
    ASSERT_EQ(a.root.spaces.size(), 1u);
    const MetricSpace& f = a.root.spaces[0];
    EXPECT_EQ(f.name, "f");
    EXPECT_EQ(f.span, (SourceSpan{static_cast<std::uint32_t>(text.find('@')),
                                  static_cast<std::uint32_t>(text.size() - 1), 2, 3}));
    EXPECT_EQ(int_metric(f, "loc.sloc"), 2);
}

TEST(KotlinAnalyzer, SmallTexts) {
    struct Case {
        const char* text;
        const char* path;
        std::vector<std::size_t> space;  // child indices from the root
        std::map<std::string, std::int64_t> metrics;
    } cases[] = {
        // A member chain: three operands, two DOT operators of one kind.
        {"a.b.c\n", "x.kts", {}, {{"halstead.N2", 3}, {"halstead.n2", 3}, {"halstead.N1", 2}, {"halstead.n1", 1}}},
        // Soft keywords used as names are operands.
        {"val data = value\n", "x.kts", {}, {{"halstead.N2", 2}, {"halstead.n2", 2}, {"halstead.N1", 2}}},
        // A shebang line is a comment line and nothing else.
        {"#!/usr/bin/env kotlin\n", "x.kts", {},
         {{"loc.cloc", 1}, {"loc.ploc", 0}, {"loc.sloc", 1}, {"halstead.N1", 0}, {"halstead.N2", 0}}},
        // The file's SLOC counts its newlines: none here.
        {"val x = 1", "x.kts", {}, {{"loc.sloc", 0}, {"loc.ploc", 1}, {"loc.lloc", 1}}},
        {"", "x.kt", {}, {{"loc.sloc", 0}, {"cyclomatic", 1}, {"nom", 0}}},
        // Top-level statements: a script (in a .kt file see
        // FileReadAsAScriptKeepsTheFilesFirstError).
        {"println(1)\nprintln(2)\n", "T.kts", {}, {{"abc.branches", 2}, {"loc.lloc", 2}}},
        {"println(1)\nprintln(2)\n", "dir/Build.KTS", {}, {{"abc.branches", 2}}},
        // An empty string: no operator for its quotes, one operand, one line.
        {"val s = \"\"\n", "x.kt", {}, {{"halstead.N1", 2}, {"halstead.N2", 2}, {"loc.ploc", 1}}},
        // A multi-line string: code on its first and last line only.
        {"val s = \"\"\"a\nb\nc\"\"\"\n", "x.kt", {}, {{"loc.ploc", 2}, {"halstead.N2", 2}}},
        // A lambda in a function nests one level; an if in it costs 2.
        {"fun f() { run { if (a) {} } }\n", "x.kt", {0, 0}, {{"cognitive", 2}}},
        // An if in a call argument of an else branch is nested, not an else-if.
        {"fun f() { if (a) {} else g(if (b) 1 else 2) }\n", "x.kt", {0}, {{"cognitive", 5}}},
        // A sum whose second operand is an if, in an else branch: an else-if.
        {"fun f() { if (a) {} else 1 + if (b) 1 else 2 }\n", "x.kt", {0}, {{"cognitive", 3}}},
        // A secondary constructor is an unnamed function with its arguments.
        {"class A { constructor(a: Int, b: Int) {} }\n", "x.kt", {0, 0}, {{"nargs", 2}}},
        // A local class's function nests one function level.
        {"fun f() { class B { fun g() { if (a) {} } } }\n", "x.kt", {0, 0, 0}, {{"cognitive", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text, c.path);
        EXPECT_TRUE(a.diagnostics.empty());
        const MetricSpace& space = zarnu_test::space_at(a.root, c.space);
        for (const auto& [key, value] : c.metrics) EXPECT_EQ(int_metric(space, key), value) << key;
    }
}

// Dollar-prefixed strings read without a diagnostic, and only a run of the
// prefix's dollars opens a template: its expression's operators count, while
// a shorter run is an operand of text.
TEST(KotlinAnalyzer, DollarPrefixedStrings) {
    struct Case {
        const char* text;
        std::int64_t operators, operands, functions;
    } cases[] = {
        // val, =; s, a, $b.
        {"val s = $$\"a$b\"\n", 2, 3, 0},
        // val, =, $${, +, }; s, a, b: as "${a + b}" counts.
        {"val s = $$\"$${a + b}\"\n", 5, 3, 0},
        // val, =; s, "${", "a + b}".
        {"val s = $$\"${a + b}\"\n", 2, 3, 0},
        // val, =; s, $$a, " ", $b.
        {"val s = $$\"\"\"$$a $b\"\"\"\n", 2, 4, 0},
        // @, (, ), fun, the parameter list's ( ) and the body's { }; JvmName,
        // runTest, $default, f.
        {"@JvmName($$\"runTest$default\")\nfun f() {}\n", 8, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text, "x.kt");
        EXPECT_TRUE(a.diagnostics.empty());
        EXPECT_EQ(int_metric(a.root, "halstead.N1"), c.operators);
        EXPECT_EQ(int_metric(a.root, "halstead.N2"), c.operands);
        EXPECT_EQ(int_metric(a.root, "nom.functions"), c.functions);
    }
}

TEST(KotlinAnalyzer, NamesAndKinds) {
    struct Case {
        const char* text;
        Tag kind;
        const char* name;  // null: unnamed
    } cases[] = {
        {"fun interface F { fun run() }\n", Tag::Interface, "F"},
        {"interface I\n", Tag::Interface, "I"},
        {"enum class E { A, B }\n", Tag::Class, "E"},
        {"object O\n", Tag::Class, "O"},
        {"fun String.ext() = 1\n", Tag::Function, "ext"},
        {"fun `odd name`() {}\n", Tag::Function, "`odd name`"},
        {"val f = fun(x: Int) = x\n", Tag::Function, nullptr},
        {"val f = { 1 }\n", Tag::Function, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty());
        ASSERT_EQ(a.root.spaces.size(), 1u);
        EXPECT_EQ(a.root.spaces[0].kind, c.kind);
        if (c.name != nullptr) {
            EXPECT_EQ(a.root.spaces[0].name, c.name);
        } else {
            EXPECT_FALSE(a.root.spaces[0].name.has_value());
        }
    }
    // A functional interface has no class WMC.
    LanguageAnalysis f = front_end.analyze("fun interface F { fun run() }\n");
    EXPECT_FALSE(f.root.spaces.at(0).metrics.contains("wmc.classes"));
}

TEST(KotlinAnalyzer, FailedParseIsOneFatalDiagnosticOverABareUnit) {
    const std::string text = "}}}";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].code, "kotlin.parse_error");
    EXPECT_EQ(a.diagnostics[0].message, "kotlin ANTLR parse failed for both entry rules");
    EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Fatal);
    EXPECT_FALSE(a.diagnostics[0].span.has_value());
    EXPECT_EQ(a.root.kind, Tag::Unit);
    EXPECT_EQ(a.root.span, (SourceSpan{0, 3, 1, 1}));
    EXPECT_TRUE(a.root.metrics.empty());
    EXPECT_TRUE(a.root.spaces.empty());
    EXPECT_EQ(a.backend.label(), "antlr");
    EXPECT_EQ(a.language, zarnu_core::Language::Kotlin);
}

TEST(KotlinAnalyzer, StoppedParseNamesTheLimit) {
    std::string text = "val x = ";
    for (int i = 0; i < 10000; ++i) text += "run { ";
    text += "1" + std::string(10000, '}') + "\n";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].code, "kotlin.parse_error");
    EXPECT_TRUE(a.diagnostics[0].message.starts_with("kotlin ANTLR parse failed for both entry rules: "))
        << a.diagnostics[0].message;
    EXPECT_TRUE(a.root.spaces.empty());
}

// The deepest nest of lambdas the parser accepts is walked in full: one
// space per lambda, the innermost at the end of the chain. The deepest is
// found by bisection; every nest that parses on the way is checked.
TEST(KotlinAnalyzer, LambdasAtTheDepthLimit) {
    // False when the parse stopped.
    const auto walked = [](std::size_t depth) {
        std::string text = "val x = ";
        for (std::size_t i = 0; i < depth; ++i) text += "run { ";
        text += "if (a) 1 else 2" + std::string(depth, '}') + "\n";
        LanguageAnalysis a = front_end.analyze(text);
        if (!a.diagnostics.empty()) {
            EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Fatal);
            return false;
        }
        std::size_t chain = 0;
        const MetricSpace* s = &a.root;
        for (; !s->spaces.empty(); s = &s->spaces.front()) ++chain;
        EXPECT_EQ(chain, depth);
        // The if sits in the innermost lambda, below depth - 1 functions;
        // its else adds 1.
        EXPECT_EQ(int_metric(*s, "cognitive"), static_cast<std::int64_t>(depth + 1));
        EXPECT_EQ(int_metric(a.root, "nom.closures"), static_cast<std::int64_t>(depth));
        return true;
    };
    std::size_t deepest = 1, stopped = 199;
    ASSERT_TRUE(walked(deepest));
    ASSERT_FALSE(walked(stopped)) << "the parse's depth limit was never reached";
    while (stopped - deepest > 1) {
        const std::size_t depth = (deepest + stopped) / 2;
        (walked(depth) ? deepest : stopped) = depth;
    }
    EXPECT_GT(deepest, 3u);
}

// A closing token missing at the end of the file is an error node, so a
// diagnostic.
TEST(KotlinAnalyzer, MissingClosingTokenIsADiagnostic) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"class A {\n  val x = 1\n", "ANTLR error node at line 3"},
        {"fun f() {\n val x = 1\n", "ANTLR error node at line 3"},
        {"val s = \"abc", "ANTLR error node at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.diagnostics.size(), 1u);
        EXPECT_EQ(a.diagnostics[0].code, "kotlin.syntax_error");
        EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[0].message, c.message);
    }
}

TEST(KotlinAnalyzer, ErrorNodesGiveAtMostSixteenDiagnosticsInOrder) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "fun f" + std::to_string(i) + "(,) {}\n";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.diagnostics.size(), 16u);
    for (std::size_t i = 0; i < a.diagnostics.size(); ++i) {
        EXPECT_EQ(a.diagnostics[i].code, "kotlin.syntax_error");
        EXPECT_EQ(a.diagnostics[i].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[i].message, "ANTLR error node at line " + std::to_string(i + 1));
    }
    // The functions are measured all the same.
    EXPECT_EQ(a.root.spaces.size(), 20u);
}

// Top-level declarations are walked while the parse goes on; a parse that
// starts over (the context-free attempt meets an error) or loses to the
// script parse leaves nothing behind: each declaration is measured once,
// and the Unit spans the text.
TEST(KotlinAnalyzer, DeclarationsBeforeAnErrorAreMeasuredOnce) {
    struct Case {
        const char* text;
        std::vector<std::string> names;  // every space below the root, in pre-order
        std::size_t diagnostics;
        SourceSpan root;
    };
    const Case cases[] = {
        // The file parse starts again, with recovery, after the first class;
        // the missing initializer is reported, without an error node.
        {"class A { fun f() { if (a) b() } }\nclass B { fun g() { val x = } }\nclass C { fun h() {} }\n",
         {"A", "f", "B", "g", "C", "h"}, 1, {0, 90, 1, 3}},
        // The file parse fails at the statement; the script parse is used,
        // with the file parse's error.
        {"fun a() {}\nval x = 1\nprintln(x)\nclass C { fun h() {} }\n", {"a", "C", "h"}, 1, {0, 55, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LanguageAnalysis a = front_end.analyze(c.text);
        std::vector<std::string> names;
        std::vector<const MetricSpace*> stack{&a.root};
        while (!stack.empty()) {
            const MetricSpace* s = stack.back();
            stack.pop_back();
            if (s != &a.root) names.push_back(s->name.value_or("?"));
            for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(a.diagnostics.size(), c.diagnostics);
        EXPECT_EQ(a.root.span, c.root);
    }
    // A script's statement read again after an error in its `semi` is
    // measured once: `g` ends the script reading's last mark, and the
    // stray `}` after it sends the parse back there.
    const std::string text =
        "class A {\n    fun f() {\n        r { n < 0: n }\n        return\n    }\n    fun g() = 1\n}\n";
    for (const char* path : {"T.kt", "T.kts"}) {
        SCOPED_TRACE(path);
        const LanguageAnalysis a = front_end.analyze(text, path);
        ASSERT_FALSE(a.diagnostics.empty());
        std::size_t g = 0;
        std::vector<const MetricSpace*> stack{&a.root};
        while (!stack.empty()) {
            const MetricSpace* s = stack.back();
            stack.pop_back();
            g += s->name == "g" ? 1 : 0;
            for (const MetricSpace& child : s->spaces) stack.push_back(&child);
        }
        EXPECT_EQ(g, 1u);
    }
}


}  // namespace

namespace {

// The kind, name and the member, closure and complexity counts of every
// space in pre-order, for comparing two analyses.
std::vector<std::string> member_counts(const MetricSpace& root) {
    std::vector<std::string> out;
    std::vector<const MetricSpace*> stack{&root};
    while (!stack.empty()) {
        const MetricSpace* s = stack.back();
        stack.pop_back();
        std::string line = std::string(s->kind.text()) + " " + s->name.value_or("-");
        for (const char* key : {"npm", "npa", "wmc", "nom.functions", "nom.closures", "cognitive", "cyclomatic"}) {
            const auto value = int_metric(*s, key);
            line += std::string(" ") + key + "=" + (value ? std::to_string(*value) : "none");
        }
        out.push_back(line);
        for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
    }
    return out;
}

}  // namespace

// A brace after the delegate expression of `: Y by d` opens the class or
// object body, never a lambda passed to d: each text measures as the same
// text without ` by d` (and its delegate) does, and reads without errors.
TEST(KotlinAnalyzer, DelegatedBodyIsTheClassBody) {
    struct Case {
        const char* name;
        std::string delegated;
        std::string plain;
    };
    const std::string members =
        "  fun a(x: Int): Int {\n    if (x > 0) return 1\n    return 2\n  }\n  val p: Int = 3\n  fun b() = 1\n}\n";
    const Case cases[] = {
        {"members", "class X(d: Y) : Y by d {\n" + members, "class X(d: Y) : Y {\n" + members},
        {"object", "object O : Y by d {\n" + members, "object O : Y {\n" + members},
        {"object literal", "fun f() = object : Y by d {\n" + members, "fun f() = object : Y {\n" + members},
        {"empty body", "class X(d: Y) : Y by d {}\n", "class X(d: Y) : Y {}\n"},
        {"initializers", "class X(d: Y) : Y by d {\n  init { f() }\n  init { g() }\n}\n",
         "class X(d: Y) : Y {\n  init { f() }\n  init { g() }\n}\n"},
        {"modifiers",
         "abstract class X(d: Y) : Y by d {\n  override fun a() = 1\n  abstract fun b(): Int\n  lateinit var c: String\n}\n",
         "abstract class X(d: Y) : Y {\n  override fun a() = 1\n  abstract fun b(): Int\n  lateinit var c: String\n}\n"},
        {"nested enum", "class X(d: Y) : Y by d {\n  enum class E { A, B }\n  fun f() = 1\n}\n",
         "class X(d: Y) : Y {\n  enum class E { A, B }\n  fun f() = 1\n}\n"},
        {"constructor", "class J(d: Y) : Y by d {\n  constructor() : this(make())\n  fun f() = 1\n}\n",
         "class J(d: Y) : Y {\n  constructor() : this(make())\n  fun f() = 1\n}\n"},
        {"companion object", "class J(d: Y) : Y by d {\n  companion object {\n    fun make() = 1\n  }\n}\n",
         "class J(d: Y) : Y {\n  companion object {\n    fun make() = 1\n  }\n}\n"},
        {"two delegates", "class X(d: Y, e: Z) : Y by d, Z by e {\n" + members, "class X(d: Y, e: Z) : Y, Z {\n" + members},
        {"call and operators", "class X : Y by make(1).y ?: other as Y {\n" + members, "class X : Y {\n" + members},
        {"brace on the next line", "class X(d: Y) : Y by d\n{\n" + members, "class X(d: Y) : Y\n{\n" + members},
        {"type constraints", "class X<T>(d: Y) : Y by d where T : Z {\n" + members,
         "class X<T>(d: Y) : Y where T : Z {\n" + members},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis delegated = front_end.analyze(c.delegated);
        const LanguageAnalysis plain = front_end.analyze(c.plain);
        EXPECT_TRUE(delegated.diagnostics.empty());
        EXPECT_TRUE(plain.diagnostics.empty());
        EXPECT_EQ(member_counts(delegated.root), member_counts(plain.root));
    }

    // By hand: two public methods and a public property, a's if, no closure.
    const LanguageAnalysis a = front_end.analyze(cases[0].delegated);
    const MetricSpace& x = a.root.spaces.at(0);
    EXPECT_EQ(int_metric(x, "npm"), 2);
    EXPECT_EQ(int_metric(x, "npa"), 1);
    EXPECT_EQ(int_metric(x, "wmc"), 3);
    EXPECT_EQ(int_metric(x, "nom.closures"), 0);
    EXPECT_EQ(int_metric(x.spaces.at(0), "cognitive"), 1);
}

// Inside brackets the delegate takes lambdas as everywhere else: one
// closure, in the class, beside the body's method.
TEST(KotlinAnalyzer, LambdaInsideTheDelegateStaysALambda) {
    const LanguageAnalysis a = front_end.analyze("class X : Y by make({ 1 }) {\n  fun a() = 1\n}\n");
    EXPECT_TRUE(a.diagnostics.empty());
    const MetricSpace& x = a.root.spaces.at(0);
    EXPECT_EQ(int_metric(x, "nom.closures"), 1);
    EXPECT_EQ(int_metric(x, "nom.functions"), 1);
    EXPECT_EQ(int_metric(x, "npm"), 1);
}

// A delegated body with a secondary constructor and fifty functions, over
// 3 KB: measured whole, 51 public methods and no closure.
TEST(KotlinAnalyzer, LargeDelegatedBodyWithAConstructorIsMeasured) {
    std::string functions;
    for (int i = 0; i < 50; ++i) {
        functions += "  fun function" + std::to_string(i) + "(value: Int): Int {\n    return value + " + std::to_string(i) + "\n  }\n";
    }
    const std::string delegated = "class J(d: CookieJar) : CookieJar by d {\n  constructor() : this(make())\n" + functions + "}\n";
    ASSERT_GT(delegated.size(), 3000u);
    const LanguageAnalysis a = front_end.analyze(delegated);
    EXPECT_TRUE(a.diagnostics.empty());
    const MetricSpace& j = a.root.spaces.at(0);
    EXPECT_EQ(int_metric(j, "npm"), 51);
    EXPECT_EQ(int_metric(j, "nom.functions"), 51);
    EXPECT_EQ(int_metric(j, "nom.closures"), 0);
}

// A .kt file that only the script reading reads is no valid file: it is
// measured from that reading, with a syntax error where the file reading
// met its first error. A .kts file is a script and stays clean. Where the
// script reading has errors of its own, the file reading's first error is
// kept only if a statement a file cannot hold starts there or before: a
// when broken at its third branch made the file reading fail at the first,
// where nothing is wrong.
TEST(KotlinAnalyzer, FileReadAsAScriptKeepsTheFilesFirstError) {
    struct Case {
        const char* text;
        const char* path;
        std::vector<std::string> messages;
        std::vector<std::string> spaces;  // names of the root's children
    };
    const Case cases[] = {
        {"package p\n\nlcass A {\n  fun f(x: Int) = if (x > 0) 1 else 2\n}\n", "T.kt", {"ANTLR syntax error at line 3"}, {"?"}},
        {"package p\n\nlcass A {\n  fun f(x: Int) = if (x > 0) 1 else 2\n}\n", "T.kts", {}, {"?"}},
        {"importfoo.Bar\n", "T.kt", {"ANTLR syntax error at line 1"}, {}},
        {"importfoo.Bar\n", "T.kts", {}, {}},
        {"object A { for (x in y) { f(x) } }\n", "T.kt", {"ANTLR syntax error at line 1"}, {"?"}},
        {"fun a() {}\nval x = 1\nprintln(x)\n", "T.kt", {"ANTLR syntax error at line 3"}, {"a"}},
        {"fun a() {}\nval x = 1\nprintln(x)\n", "T.kts", {}, {"a"}},
        {"println(1)\nprintln(2)\n", "T.kt", {"ANTLR syntax error at line 1"}, {}},
        {"fun a() {}\nprintln(1)\nfun b() {\n  g(1]\n}\n", "T.kt",
         {"ANTLR syntax error at line 2", "ANTLR error node at line 4", "ANTLR error node at line 4",
          "ANTLR error node at line 4", "ANTLR error node at line 5"},
         {"a", "b"}},
        {"loop@ for (x in y) { f(x) }\nfun b() {\n  g(1]\n}\n", "T.kt",
         {"ANTLR syntax error at line 1", "ANTLR error node at line 3", "ANTLR error node at line 3",
          "ANTLR error node at line 3", "ANTLR error node at line 4"},
         {"b"}},
        {"fun variant(name: String, out: MutableList<String>): String {\n"
         "    when (name) {\n"
         "        \"a\" -> {\n"
         "            out.add(\"x\")\n"
         "            out.add(\"y\")\n"
         "        }\n"
         "        \"b\" -> {\n"
         "            out.add(\"x off\")\n"
         "            out.add(\"y off\")\n"
         "        }\n"
         "        \"c\" ->> out.add(\"z\")\n"
         "    }\n"
         "    return out.joinToString(\", \")\n"
         "}\n",
         "T.kt",
         {"ANTLR error node at line 11"},
         {"variant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.text);
        const LanguageAnalysis a = front_end.analyze(c.text, c.path);
        std::vector<std::string> messages;
        for (const auto& d : a.diagnostics) {
            EXPECT_EQ(d.code, "kotlin.syntax_error");
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            messages.push_back(d.message);
        }
        EXPECT_EQ(messages, c.messages);
        std::vector<std::string> spaces;
        for (const MetricSpace& s : a.root.spaces) spaces.push_back(s.name.value_or("?"));
        EXPECT_EQ(spaces, c.spaces);
    }
}

// One typo costs the file nothing but its own place: a class of many small
// functions, each with a lambda, whose closing brace is missing or which
// holds a stray parenthesis, is measured as the valid class is, with the
// error as a diagnostic. (The full-context recovering parse went over its
// work limit on each, which failed the whole file.)
TEST(KotlinAnalyzer, OneTypoCostsOnlyItsPlace) {
    std::string functions;
    for (int i = 0; i < 150; ++i) {
        functions += "    fun f" + std::to_string(i) + "(xs: List<Int>): Int {\n        return xs.map { it + " +
                     std::to_string(i) + " }.sum()\n    }\n";
    }
    const std::string valid = "class A {\n" + functions + "}\n";
    // Every space below the root in pre-order, with its name and values.
    const auto spaces = [](const LanguageAnalysis& a) {
        std::vector<std::string> out;
        std::vector<const MetricSpace*> stack{&a.root};
        while (!stack.empty()) {
            const MetricSpace* s = stack.back();
            stack.pop_back();
            if (s != &a.root) {
                out.push_back(s->name.value_or("?") + " " + std::to_string(int_metric(*s, "cyclomatic").value_or(-1)) + " " +
                              std::to_string(int_metric(*s, "nom.closures").value_or(-1)));
            }
            for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
        }
        return out;
    };
    const std::size_t middle = valid.find("    fun f75(");
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"the closing brace missing", "class A {\n" + functions, "ANTLR error node at line 452"},
        {"a stray parenthesis", valid.substr(0, middle) + ")" + valid.substr(middle), "ANTLR error node at line 227"},
    };
    const LanguageAnalysis reference = front_end.analyze(valid);
    ASSERT_TRUE(reference.diagnostics.empty());
    const std::vector<std::string> expected = spaces(reference);
    ASSERT_EQ(expected.size(), 1u + 150 * 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.diagnostics.size(), 1u);
        EXPECT_EQ(a.diagnostics[0].code, "kotlin.syntax_error");
        EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[0].message, c.message);
        EXPECT_EQ(spaces(a), expected);
    }
}

// Current syntax reads without errors: context parameters and the older
// context receivers on functions, properties and classes (`context` stays a
// name, also called), guards in when branches, a call named `get` on the
// line after a property (a getter is `get` with `()` or nothing after it).
// Two expressions on one line are an error after `return` as after `=`, and
// a line string left open ends at its line.
TEST(KotlinAnalyzer, CurrentSyntaxAndRunOnExpressions) {
    struct Case {
        const char* text;
        const char* first_error;          // "" for none
        std::vector<std::string> spaces;  // pre-order: name and cyclomatic
    };
    const Case cases[] = {
        {"class A {\n    context(c: Ctx)\n    fun f() = 1\n    fun g() = 2\n}\n", "", {"A 1", "f 1", "g 1"}},
        {"class A {\n    context(a: A, _: B)\n    val p: Int get() = 1\n    @Suppress(\"x\")\n"
         "    context(A, B) private fun f() = 1\n}\ncontext(c: Ctx)\nclass B\n",
         "",
         {"A 1", "? 1", "f 1", "B 1"}},
        {"fun g() {\n    context(\"spec\") { it }\n    val context = context(1)\n}\n", "", {"g 1", "? 1"}},
        {"class A {\n    fun t() = a {\n        b(c) {\n            val m = 1\n            get(\"/\") {\n"
         "            }\n        }\n    }\n}\n",
         "",
         {"A 1", "t 1", "? 1", "? 1", "? 1"}},
        {"class A {\n    val m = 1\n        get() = 2\n    var n = 1\n        get\n        set(v) { field = v }\n}\n",
         "",
         {"A 1", "? 1", "? 1", "? 1"}},
        {"fun f(x: Any, y: Boolean) = when (x) {\n    is String if y -> 1\n    else -> 0\n}\n", "", {"f 4"}},
        {"fun f(x: Any, y: Boolean) = when (x) {\n    is String -> 1\n    else if y -> 2\n    else -> 0\n}\n", "",
         {"f 5"}},
        {"fun f(): Int? {\n    val a = g() ?: return null\n    if (a > 0) return\n    return a\n}\n", "", {"f 2"}},
        {"fun f() {\n    return R R.Empty\n}\n", "ANTLR error node at line 2", {"f 1"}},
        // A line string left open ends at its line; the rest is read.
        {"fun f(n: Long) {\n    require(n >= 0L) { n < 0: $n\" }\n}\nfun g() = 1\nfun h() = 2\n",
         "ANTLR error node at line 2",
         {"f 1", "g 1", "h 1"}},
        {"fun f() {\n    val x = R R.Empty\n}\n", "ANTLR error node at line 2", {"f 1"}},
        // Context parameters of function types name types only.
        {"val f: context(A) () -> Unit = {}\nfun g(h: context(A, B) String.() -> Int) = 1\n"
         "val k: suspend context(A) () -> Unit = {}\n",
         "",
         {"? 1", "g 1", "? 1"}},
        {"val f: context(a: A) () -> Unit = {}\nfun g() = 1\n", "ANTLR error node at line 1", {"? 1", "g 1"}},
        // A guard stands only on a branch of one condition, as the compiler
        // has it.
        {"fun f(x: Any, y: Boolean) = when (x) {\n    is String, is Int if y -> 1\n    else -> 0\n}\nfun g() = 1\n",
         "ANTLR error node at line 2",
         {"f 3", "g 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LanguageAnalysis a = front_end.analyze(c.text);
        if (*c.first_error == '\0') {
            EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        } else {
            ASSERT_FALSE(a.diagnostics.empty());
            EXPECT_EQ(a.diagnostics.front().message, c.first_error);
        }
        std::vector<std::string> spaces;
        std::vector<const MetricSpace*> stack{&a.root};
        while (!stack.empty()) {
            const MetricSpace* s = stack.back();
            stack.pop_back();
            if (s != &a.root) {
                spaces.push_back(s->name.value_or("?") + " " +
                                 std::to_string(int_metric(*s, "cyclomatic").value_or(-1)));
            }
            for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
        }
        EXPECT_EQ(spaces, c.spaces);
    }
}

// A declaration keyword misspelt by a slip, in a file of one function or
// one class, costs nothing but the report: the declaration and its body are
// measured as in the valid file.
TEST(KotlinAnalyzer, MisspeltDeclarationKeywordKeepsItsBody) {
    const std::string function =
        "package a\n\nfun main(args: Array<String>) {\n    val x = 1\n    if (x > 0) { println(x) }\n}\n";
    const std::string type = "class Box(val n: Int) {\n    fun twice(): Int {\n        return if (n > 0) n * 2 else 0\n    }\n}\n";
    struct Case {
        const std::string* valid;
        const char* from;
        const char* to;
        std::uint32_t line;
    };
    const Case cases[] = {
        {&function, "fun main", "fnu main", 3},
        {&function, "fun main", "ufn main", 3},
        {&type, "class Box", "clsas Box", 1},
        {&type, "class Box", "clas Box", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const LanguageAnalysis reference = front_end.analyze(*c.valid);
        ASSERT_TRUE(reference.diagnostics.empty());
        ASSERT_FALSE(zarnu_test::space_outline(reference.root).empty());
        std::string text = *c.valid;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        const LanguageAnalysis a = front_end.analyze(text);
        ASSERT_EQ(a.diagnostics.size(), 1u);
        EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[0].message, "ANTLR syntax error at line " + std::to_string(c.line));
        EXPECT_EQ(zarnu_test::space_outline(a.root), zarnu_test::space_outline(reference.root));
        EXPECT_EQ(int_metric(a.root, "loc.lloc"), int_metric(reference.root, "loc.lloc"));
    }
}

// A stray closing bracket or comma in front of a statement or member is
// dropped where it stands: the function, its class and everything after
// them measure as in the valid text, with one diagnostic on its line. A
// recovery at the decision before it used to end the class early and read
// the later members at the top level.
TEST(KotlinAnalyzer, StrayTokenIsDroppedWhereItStands) {
    const std::string valid =
        "package p\n"
        "\n"
        "class A(val d: Int) {\n"
        "  fun f(x: Int): Int {\n"
        "    val y = listOf(1, 2)\n"
        "    if (x > 0) return y[0]\n"
        "    return 2\n"
        "  }\n"
        "  val p: Int = 3\n"
        "  fun g(a: Int, b: Int) = a + b\n"
        "  inner class B {\n"
        "    fun h() { println(d) }\n"
        "  }\n"
        "}\n"
        "fun top(): Int {\n"
        "  return A(1).f(2)\n"
        "}\n";
    // The text of the issue: the stray token opens the body.
    const std::string short_valid =
        "class A {\n"
        "  fun f(): Int {\n"
        "    return 1\n"
        "  }\n"
        "  fun g(x: Int): Int {\n"
        "    if (x > 0) return 1\n"
        "    return 2\n"
        "  }\n"
        "  val p: Int = 3\n"
        "}\n"
        "fun h() = 1\n";
    const auto edit = zarnu_test::with_first_replaced;
    struct Case {
        const char* name;
        const std::string& valid;
        std::string text;
        std::uint32_t line;
    };
    const Case cases[] = {
        {"the issue's function", short_valid, edit(short_valid, "    return 1", "    )return 1"), 3},
        {"a parenthesis before the first statement", valid, edit(valid, "    val y", "    )val y"), 5},
        {"a bracket before an if", valid, edit(valid, "    if (x", "    ]if (x"), 6},
        {"a parenthesis before the last statement", valid, edit(valid, "    return 2", "    )return 2"), 7},
        {"a comma before a declaration", valid, edit(valid, "    val y", "    ,val y"), 5},
        {"in a nested class's one-line function", valid, edit(valid, "{ println", "{ )println"), 12},
        {"in a top-level function", valid, edit(valid, "  return A", "  )return A"), 16},
        {"before a member", valid, edit(valid, "  val p", "  )val p"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis reference = front_end.analyze(c.valid);
        ASSERT_TRUE(reference.diagnostics.empty());
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.diagnostics.size(), 1u);
        EXPECT_EQ(a.diagnostics[0].code, "kotlin.syntax_error");
        EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[0].message, "ANTLR error node at line " + std::to_string(c.line));
        EXPECT_EQ(zarnu_test::space_outline(a.root), zarnu_test::space_outline(reference.root));
    }
}

// A brace deleted or typed in where the lines' indentation shows where it
// belongs is put in there, reported as missing: the functions around the
// edit keep their values, lines and owners, instead of the rest of the file
// nesting in the open block or the class ending early. Where the
// indentation does not tell, the parser's own recovery reads the file.
TEST(KotlinAnalyzer, IndentationPlacesAMissingBrace) {
    const std::string valid =
        "class A {\n"
        "    fun f(x: Int): Int {\n"
        "        if (x > 0) {\n"
        "            return 1\n"
        "        }\n"
        "        val y = listOf(x)\n"
        "        return y.size\n"
        "    }\n"
        "\n"
        "    fun g() = 3\n"
        "\n"
        "    fun h(y: Int) {\n"
        "        if (y > 1) println(y)\n"
        "    }\n"
        "}\n"
        "\n"
        "fun top() = 4\n";
    const auto edit = zarnu_test::with_first_replaced;
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t edited;  // the line
        std::uint32_t first_error;
    };
    const Case cases[] = {
        {"the if's closing brace deleted", edit(valid, "        }\n", "\n"), 5, 6},
        {"the function's closing brace deleted", edit(valid, "    }\n\n    fun g", "\n\n    fun g"), 7, 10},
        {"a brace typed after a header's", edit(valid, "Int): Int {", "Int): Int {{"), 2, 10},
        {"the function's opening brace deleted", edit(valid, "(y: Int) {", "(y: Int)"), 12, 13},
    };
    const LanguageAnalysis reference = front_end.analyze(valid);
    ASSERT_TRUE(reference.diagnostics.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_FALSE(a.diagnostics.empty());
        EXPECT_EQ(a.diagnostics[0].message, "ANTLR error node at line " + std::to_string(c.first_error));
        EXPECT_EQ(zarnu_test::space_outline(a.root, c.edited), zarnu_test::space_outline(reference.root, c.edited));
    }
    // Every line at one depth: the closing brace of `f` deleted leaves `g`
    // inside it, and the end of the file reports the brace.
    const LanguageAnalysis flat = front_end.analyze("fun f() {\nval x = 1\nfun g() = 2\n");
    ASSERT_EQ(flat.diagnostics.size(), 1u);
    EXPECT_EQ(flat.diagnostics[0].message, "ANTLR error node at line 4");
    ASSERT_EQ(flat.root.spaces.size(), 1u);
    EXPECT_EQ(flat.root.spaces[0].spaces.size(), 1u);
}

// A parenthesis or bracket left open by one edit (its `)` deleted, a `(`
// typed in, a string's quote deleted so that the string takes the `)`)
// ends at the first line break before a line that cannot go on with it,
// where the missing `)` is reported: the declarations after it keep their
// values, lines and owners, instead of reading on with their line breaks
// hidden up to the next `}`.
TEST(KotlinAnalyzer, BracketLeftOpenEndsAtItsLine) {
    // The issue's file: a string missing its closing quote took in the
    // lambda's `}`, and the rest of the file read on inside the lambda.
    const std::string functions =
        "fun f(n: Long): Long {\n"
        "    require(n >= 0L) { \"n < 0: $n\" }\n"
        "    return n\n"
        "}\n"
        "\n"
        "fun g(x: Int): Int {\n"
        "    if (x > 0) return 1\n"
        "    return 2\n"
        "}\n"
        "\n"
        "fun h(y: Int) = y + 1\n";
    const std::string members =
        "class A {\n"
        "    fun f(n: Long): Long {\n"
        "        log(\"f\", n, n)\n"
        "        return n\n"
        "    }\n"
        "\n"
        "    val x = listOf(1, 2)\n"
        "    val y = mapOf(1 to 2)\n"
        "\n"
        "    fun g(x: Int): Int {\n"
        "        if (x > 0) {\n"
        "            return 1\n"
        "        }\n"
        "        return x.let { minOf(it, 2) }\n"
        "    }\n"
        "}\n"
        "\n"
        "fun h(y: Int) = y + 1\n";
    const auto edit = zarnu_test::with_first_replaced;
    struct Case {
        const char* name;
        const std::string& valid;
        std::string text;
        std::uint32_t line;  // of the edit, and of the first report
    };
    const Case cases[] = {
        {"a one-line string missing its closing quote", functions, edit(functions, "{ \"n < 0", "{ n < 0"), 2},
        {"a call's closing parenthesis deleted", members, edit(members, "n, n)", "n, n"), 3},
        {"a string's opening quote deleted", members, edit(members, "log(\"f\"", "log(f\""), 3},
        {"a parenthesis typed into a call", members, edit(members, "\"f\", n", "\"f\", (n"), 3},
        {"a property's closing parenthesis deleted", members, edit(members, "(1, 2)", "(1, 2"), 7},
        {"a bracket typed into a property", members, edit(members, "(1, 2)", "(1, [2)"), 7},
        {"a condition's closing parenthesis deleted", members, edit(members, "(x > 0)", "(x > 0"), 11},
        {"a parenthesis left open in a lambda", members, edit(members, "(it, 2)", "(it, 2"), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis reference = front_end.analyze(c.valid);
        ASSERT_TRUE(reference.diagnostics.empty());
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_FALSE(a.diagnostics.empty());
        EXPECT_EQ(a.diagnostics[0].message, "ANTLR error node at line " + std::to_string(c.line));
        EXPECT_EQ(zarnu_test::space_outline(a.root, c.line), zarnu_test::space_outline(reference.root, c.line));
    }
    // Closed by its own parenthesis, a call whose arguments stand no deeper
    // than its line is read as written.
    const LanguageAnalysis flat = front_end.analyze("fun f() {\n    g(a,\n    b)\n}\nfun h() = 1\n");
    EXPECT_TRUE(flat.diagnostics.empty());
}

// A closing brace typed into a name, where indentation places no brace, is
// passed over and reported on its line: the class goes on past it instead
// of ending there.
TEST(KotlinAnalyzer, BraceTypedIntoALineKeepsTheClass) {
    const std::string valid =
        "class A {\n"
        "    fun f(n: Long): Long {\n"
        "        return n\n"
        "    }\n"
        "\n"
        "    val x = listOf(1, 2)\n"
        "\n"
        "    fun g(x: Int): Int {\n"
        "        if (x > 0) return 1\n"
        "        return 2\n"
        "    }\n"
        "}\n";
    const LanguageAnalysis a = front_end.analyze(zarnu_test::with_first_replaced(valid, "listOf", "li}stOf"));
    ASSERT_FALSE(a.diagnostics.empty());
    EXPECT_EQ(a.diagnostics[0].message, "ANTLR syntax error at line 6");
    ASSERT_EQ(a.root.spaces.size(), 1u);
    EXPECT_EQ(a.root.spaces[0].span.end_line, 12u);
    std::vector<std::string> members;
    for (const MetricSpace& s : a.root.spaces[0].spaces) {
        if (s.name) members.push_back(*s.name);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"f", "g"}));
}

// A bracket typed into a line that pairs with nothing there (a `{` in a
// parameter list or a name, a `}` before a member, a `)` inside a word) is
// passed over and reported on
// its line, and a word it split is read whole: the declarations around the
// edit keep their values, lines and owners.
TEST(KotlinAnalyzer, StrayBracketTypedIntoALineIsPassedOver) {
    const std::string valid =
        "class A(val d: Int) {\n"
        "    fun f(name: String, size: Int): Int {\n"
        "        return name.length + size\n"
        "    }\n"
        "\n"
        "    override fun removeListener(listener: Listener) {\n"
        "        registry.remove(listener)\n"
        "    }\n"
        "\n"
        "    public fun prerender(): Int = d\n"
        "\n"
        "    fun g(x: Int): Int {\n"
        "        if (x > 0) return 1\n"
        "        return listOf(x).size\n"
        "    }\n"
        "}\n"
        "\n"
        "fun top(x: Int) = if (x > 0) 1 else 2\n";
    // With a call over lines, a lambda whose arrow a comment line follows,
    // and a declaration after a doc comment.
    const std::string grown = zarnu_test::with_first_replaced(valid, "}\n\nfun top",
                                                              "\n"
                                                              "    fun h(context: Context?, xs: List<Int>) {\n"
                                                              "        for (x in xs) {\n"
                                                              "            context?.emit(\n"
                                                              "                \"event\",\n"
                                                              "                x,\n"
                                                              "            )\n"
                                                              "        }\n"
                                                              "        xs.forEach { x ->\n"
                                                              "            // each one\n"
                                                              "            println(x)\n"
                                                              "        }\n"
                                                              "    }\n"
                                                              "\n"
                                                              "    fun wrap(n: Int): Int =\n"
                                                              "        maxOf(n, d)\n"
                                                              "\n"
                                                              "    /** The other one. */\n"
                                                              "    fun other() = 2\n"
                                                              "}\n\nfun top");
    const auto edit = zarnu_test::with_first_replaced;
    struct Case {
        const char* name;
        const std::string& valid;
        std::string text;
        std::uint32_t line;  // of the edit, and of the first report
    };
    const Case cases[] = {
        {"a brace typed into a parameter's type", valid, edit(valid, "name: String", "name: Str{ing"), 2},
        {"a brace typed into a call's argument", valid, edit(valid, "remove(listener)", "remove(lis{tener)"), 7},
        {"a brace typed into a function's name", valid, edit(valid, "fun removeListener", "fun remove{Listener"), 6},
        {"a brace typed before a member", valid, edit(valid, "    public fun", "    }public fun"), 10},
        {"a parenthesis typed into a name", valid, edit(valid, "registry.remove", "regis)try.remove"), 7},
        {"a bracket typed into a name", valid, edit(valid, "return listOf", "return li]stOf"), 14},
        {"a bracket typed into a name before a call over lines", grown,
         edit(grown, "context?.emit", "cont]ext?.emit"), 19},
        {"a brace typed into a name, a comment after a lambda's arrow", grown,
         edit(grown, "fun removeListener", "fun remove{Listener"), 6},
        {"a parenthesis typed into a name before a doc comment", grown, edit(grown, "maxOf(n, d)", "ma(xOf(n, d)"), 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis reference = front_end.analyze(c.valid);
        ASSERT_TRUE(reference.diagnostics.empty());
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_FALSE(a.diagnostics.empty());
        // A token passed over is a report without an error node.
        const std::string& first = a.diagnostics[0].message;
        EXPECT_EQ(first.substr(first.rfind(" at line ")), " at line " + std::to_string(c.line)) << first;
        EXPECT_EQ(zarnu_test::space_outline(a.root, c.line), zarnu_test::space_outline(reference.root, c.line));
    }
}

// A syntax error is read again from the start of the top-level declaration
// (or script statement) that holds it, and the parse goes on as before after
// it: every other declaration keeps the values and spans of the valid text,
// the file keeps its own span, and each error is a diagnostic on its line.
TEST(KotlinAnalyzer, AnErrorCostsOnlyItsDeclaration) {
    const std::string header = "package p\n\nimport a.B\n\n";
    const std::string declarations[] = {
        "class A {\n    fun a(x: Int): Int {\n        if (x > 0) return 1\n"
        "        return listOf(x).map { it + 1 }.sum()\n    }\n}\n",
        "fun top(x: Int) = when (x) { 1 -> \"a\"; else -> \"b\" }\n",
        "object O {\n    val p: Int = 3\n    fun b(y: Int) { for (i in 0..y) { if (i % 2 == 0) println(i) } }\n}\n",
        "class C(val d: Int) {\n    fun c() = listOf(1, 2).filter { it > d }\n}\n",
    };
    const auto join = [&](const std::string& head, const std::vector<std::string>& parts) {
        std::string text = head;
        for (const std::string& part : parts) text += part + "\n";
        return text;
    };
    const std::vector<std::string> valid(std::begin(declarations), std::end(declarations));
    // A top-level space and all below it, one line per space in pre-order.
    const auto subtree = [](const MetricSpace& top) {
        std::string out;
        std::vector<const MetricSpace*> stack{&top};
        while (!stack.empty()) {
            const MetricSpace* s = stack.back();
            stack.pop_back();
            out += s->name.value_or("?") + " " + std::to_string(s->span.start_line) + "-" +
                   std::to_string(s->span.end_line) + " cyclomatic " +
                   std::to_string(int_metric(*s, "cyclomatic").value_or(-1)) + " closures " +
                   std::to_string(int_metric(*s, "nom.closures").value_or(-1)) + " functions " +
                   std::to_string(int_metric(*s, "nom.functions").value_or(-1)) + "\n";
            for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
        }
        return out;
    };
    const auto by_name = [&](const LanguageAnalysis& a) {
        std::map<std::string, std::string> out;
        for (const MetricSpace& top : a.root.spaces) out[top.name.value_or("?")] = subtree(top);
        return out;
    };
    const auto replaced = [&](std::vector<std::pair<std::size_t, std::pair<std::string, std::string>>> edits) {
        std::vector<std::string> parts = valid;
        for (const auto& [at, edit] : edits) {
            const std::size_t place = parts[at].find(edit.first);
            EXPECT_NE(place, std::string::npos) << edit.first;
            parts[at].replace(place, edit.first.size(), edit.second);
        }
        return parts;
    };
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        std::vector<std::string> spoilt;  // top-level spaces the errors may change
        std::vector<std::string> messages;
        const char* path = "T.kt";
        const char* head = nullptr;  // default: the package and import lines
    };
    const Case cases[] = {
        {"a stray parenthesis in the first class's function",
         replaced({{0, {"if (x > 0)", "if (x > 0))"}}}),
         {"A"},
         {"ANTLR error node at line 7"}},
        {"a stray parenthesis in the object's loop",
         replaced({{2, {"0..y)", "0..y))"}}}),
         {"O"},
         {"ANTLR error node at line 16"}},
        {"a stray parenthesis between two declarations",
         replaced({{2, {"object O", ") object O"}}}),
         {},
         {"ANTLR error node at line 14"}},
        {"errors in the first and in the last declaration",
         replaced({{0, {"if (x > 0)", "if (x > 0))"}}, {3, {"filter { it > d }", "filter { it > d })"}}}),
         {"A", "C"},
         {"ANTLR error node at line 7", "ANTLR error node at line 20"}},
        {"a script's statement",
         replaced({{1, {"1 -> \"a\";", "1 -> (\"a\";"}}}),
         {"top"},
         {"ANTLR error node at line 12"},
         "T.kts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string head = c.head != nullptr ? c.head : header;
        const LanguageAnalysis reference = front_end.analyze(join(head, valid), c.path);
        ASSERT_TRUE(reference.diagnostics.empty());
        const LanguageAnalysis a = front_end.analyze(join(head, c.parts), c.path);
        std::vector<std::string> messages;
        for (const auto& d : a.diagnostics) {
            EXPECT_EQ(d.code, "kotlin.syntax_error");
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            if (messages.empty() || messages.back() != d.message) messages.push_back(d.message);
        }
        EXPECT_EQ(messages, c.messages);
        // The inserted characters move the end, never a line.
        EXPECT_EQ(a.root.span.start_byte, 0u);
        EXPECT_EQ(a.root.span.start_line, reference.root.span.start_line);
        EXPECT_EQ(a.root.span.end_line, reference.root.span.end_line);
        auto expected = by_name(reference);
        auto measured = by_name(a);
        ASSERT_EQ(expected.size(), 4u);
        for (const std::string& name : c.spoilt) {
            EXPECT_EQ(expected.erase(name), 1u) << name;
            measured.erase(name);
        }
        EXPECT_EQ(measured, expected);
    }
}
