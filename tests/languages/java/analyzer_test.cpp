#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "languages/java/parse.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::LanguageAnalysis;
using zarnu_core::MetricSpace;
using zarnu_core::SourceSpan;
using zarnu_core::SpaceKind;
using zarnu_test::find_space;
using zarnu_test::int_metric;
using zarnu_test::MetricCase;
using Tag = zarnu_core::SpaceKind::Tag;

const zarnu_test::FrontEnd<zarnu_java::JavaAnalyzer> front_end{zarnu_test::env_path("ZARNU_JAVA_FIXTURES"), "T.java"};

// Values worked out by hand from the counting rules, one row per fact.
const MetricCase kCases[] = {
    // if / else if / else: 1 for the if, 1 for each else.
    {"control.java", "elseIf", "cognitive", 3},
    {"control.java", "elseIf", "cyclomatic", 3},
    {"control.java", "elseIf", "abc.conditions", 2},
    // An if nested in a for: 1 + 2.
    {"control.java", "loop", "cognitive", 3},
    {"control.java", "loop", "cyclomatic", 3},
    {"control.java", "loop", "abc.conditions", 3},
    {"control.java", "loop", "abc.assignments", 2},
    // The declaration is a logical line; so are the for and the if.
    {"control.java", "loop", "loc.lloc", 3},
    // Boolean sequences: one per run of one operator.
    {"control.java", "and3", "cognitive", 1},
    {"control.java", "and3", "cyclomatic", 3},
    {"control.java", "and3", "abc.conditions", 2},
    {"control.java", "and3", "nexit", 1},
    {"control.java", "andOr", "cognitive", 2},
    {"control.java", "andGroup", "cognitive", 2},
    {"control.java", "andNot", "cognitive", 2},
    {"control.java", "call", "cognitive", 2},
    {"control.java", "call", "abc.branches", 1},
    // case labels decide, default does not; the switch nests once.
    {"control.java", "cases", "cognitive", 1},
    {"control.java", "cases", "cyclomatic", 3},
    {"control.java", "cases", "abc.conditions", 2},
    // Catch clauses nest and are conditions, never decisions.
    {"control.java", "tries", "cognitive", 2},
    {"control.java", "tries", "abc.conditions", 2},
    {"control.java", "tries", "cyclomatic", 1},
    // An if in a lambda: 1 + 1 function level; the method's sum holds it.
    {"control.java", "lambda", "cognitive", 2},
    {"control.java", "<closure 0>", "cognitive", 2},
    {"control.java", "<closure 0>", "cyclomatic", 2},
    {"control.java", "<closure 0>", "nargs", 0},
    // A ternary inside an if: 1 + 1 for the ternary at nesting 1.
    {"control.java", "ternary", "cognitive", 3},
    {"control.java", "ternary", "cyclomatic", 3},
    {"control.java", "ternary", "abc.conditions", 3},
    {"control.java", "ternary", "nexit", 2},
    // A labeled continue adds 1; the label itself is no logical line.
    {"control.java", "labeled", "cognitive", 2},
    {"control.java", "labeled", "loc.lloc", 3},
    // A switch expression nests once; case rules decide; the guard and its
    // comparison are conditions.
    {"control.java", "rules", "cognitive", 1},
    {"control.java", "rules", "cyclomatic", 3},
    {"control.java", "rules", "abc.conditions", 4},
    // The annotation's comparison and && count nothing; the space starts on
    // the annotation's line.
    {"control.java", "annotated", "cyclomatic", 2},
    {"control.java", "annotated", "abc.conditions", 2},
    {"control.java", "annotated", "abc.assignments", 1},
    {"control.java", "annotated", "loc.sloc", 4},

    // Fields count their declarators; methods their visibility.
    {"members.java", "A", "npa.classes", 2},
    {"members.java", "A", "npa.class_attributes", 3},
    {"members.java", "A", "npm.classes", 1},
    {"members.java", "A", "npm.class_methods", 2},
    {"members.java", "A", "wmc", 2},
    // Interface members are public unless private.
    {"members.java", "I", "npa.interfaces", 1},
    {"members.java", "I", "npa.interface_attributes", 1},
    {"members.java", "I", "npm.interfaces", 1},
    {"members.java", "I", "npm.interface_methods", 2},
    {"members.java", "I", "npa.class_attributes", 0},
    // Enum constants are public attributes; enum methods weigh in WMC.
    {"members.java", "E", "npa.classes", 2},
    {"members.java", "E", "npa.class_attributes", 2},
    {"members.java", "E", "npm.classes", 0},
    {"members.java", "E", "npm.class_methods", 1},
    {"members.java", "E", "wmc", 1},
    // Record components are public attributes; the compact constructor is a
    // method, public only in a public record.
    {"members.java", "R", "npa.classes", 2},
    {"members.java", "R", "npa.class_attributes", 2},
    {"members.java", "R", "npm.class_methods", 1},
    {"members.java", "R", "npm.classes", 0},
    {"members.java", "R", "nargs", 2},
    {"members.java", "S", "npm.classes", 1},
    {"members.java", "S", "npa.classes", 1},
    // A method of an anonymous class is no member and adds no WMC.
    {"members.java", "Anon", "npm.class_methods", 0},
    {"members.java", "Anon", "wmc", 0},
    {"members.java", "Anon", "npa.class_attributes", 1},
    {"members.java", "Anon", "npa.classes", 0},
    {"members.java", "run", "cognitive", 1},
    // Annotation type elements and constants are public interface members.
    {"members.java", "Ann", "npm.interfaces", 1},
    {"members.java", "Ann", "npm.interface_methods", 1},
    {"members.java", "Ann", "npa.interfaces", 1},
    {"members.java", "Ann", "npa.interface_attributes", 1},
    // Nested types are not members; an interface's methods weigh in nobody's WMC.
    {"members.java", "Outer", "npa.class_attributes", 0},
    {"members.java", "Outer", "npm.class_methods", 0},
    {"members.java", "Holder", "wmc", 0},
    {"members.java", "Holder", "wmc.interfaces", 0},
    {"members.java", "Holder", "cyclomatic.sum", 4},

    // Comments go to the innermost space holding them.
    {"spaces.java", "", "loc.cloc", 5},
    {"spaces.java", "", "loc.sloc", 35},
    {"spaces.java", "Shapes", "loc.cloc", 2},
    {"spaces.java", "toString", "loc.cloc", 1},
    {"spaces.java", "toString", "loc.sloc", 5},
    {"spaces.java", "toString", "nexit", 1},
    // A receiver parameter is no argument.
    {"spaces.java", "receiver", "nargs", 1},
    {"spaces.java", "lambdas", "nom.closures", 2},
    {"spaces.java", "lambdas", "nom.functions", 2},
    // An expression lambda is a logical line of its own with its call.
    {"spaces.java", "<closure 0>", "nargs", 1},
    {"spaces.java", "<closure 0>", "loc.lloc", 1},
    {"spaces.java", "<closure 0>", "abc.branches", 1},
    {"spaces.java", "<closure 1>", "nargs", 1},
    {"spaces.java", "<closure 1>", "loc.lloc", 0},
    {"spaces.java", "Nested", "npm.interface_methods", 1},
};

TEST(JavaAnalyzer, FixtureMetrics) { front_end.expect_fixture_metrics(kCases); }

TEST(JavaAnalyzer, SpacesOfTheFixture) {
    const std::string text = front_end.fixture("spaces.java");
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_TRUE(a.diagnostics.empty());
    const auto at = [&](std::string_view piece) { return static_cast<std::uint32_t>(text.find(piece)); };
    // The root starts at 'package', after the licence comment, and ends on
    // the line of the last newline.
    EXPECT_EQ(a.root.span, (SourceSpan{at("package"), static_cast<std::uint32_t>(text.size()), 3, 35}));
    ASSERT_EQ(a.root.spaces.size(), 1u);
    const MetricSpace& shapes = a.root.spaces[0];
    EXPECT_EQ(shapes.kind, Tag::Class);
    EXPECT_EQ(shapes.name, "Shapes");
    EXPECT_EQ(shapes.span.start_byte, at("public class"));
    EXPECT_EQ(shapes.span.start_line, 7u);
    EXPECT_EQ(shapes.span.end_line, 34u);

    std::vector<std::string> names;
    for (const MetricSpace& s : shapes.spaces) names.push_back(s.name.value_or("") + " " + std::string(s.kind.text()));
    EXPECT_EQ(names, (std::vector<std::string>{"toString function", "receiver function", "Shapes function",
                                               "lambdas function", "Nested interface"}));
    // The annotation line starts the method.
    EXPECT_EQ(shapes.spaces[0].span.start_byte, at("@Override"));
    EXPECT_EQ(shapes.spaces[0].span.start_line, 11u);
    // Two lambdas, then the anonymous class's method, all inside "lambdas".
    const MetricSpace& lambdas = shapes.spaces[3];
    ASSERT_EQ(lambdas.spaces.size(), 3u);
    EXPECT_EQ(lambdas.spaces[0].kind, Tag::Closure);
    EXPECT_EQ(lambdas.spaces[1].kind, Tag::Closure);
    EXPECT_EQ(lambdas.spaces[2].name, "run");
    EXPECT_EQ(lambdas.spaces[2].kind, Tag::Function);
    const MetricSpace& nested = shapes.spaces[4];
    ASSERT_EQ(nested.spaces.size(), 1u);
    EXPECT_EQ(nested.spaces[0].name, "m");
}

TEST(JavaAnalyzer, TypeSpacesStartAtTheirModifiers) {
    struct Case {
        const char* text;
        Tag kind;
        const char* name;
        std::uint32_t start_line;
    } cases[] = {
        {"\npublic\nclass A {}\n", Tag::Class, "A", 2},
        {"@Deprecated\nfinal class B {}\n", Tag::Class, "B", 1},
        {"interface C {}\n", Tag::Interface, "C", 1},
        {"public @interface D {}\n", Tag::Interface, "D", 1},
        {"enum F { X }\n", Tag::Enum, "F", 1},
        {"\n\nrecord G() {}\n", Tag::Class, "G", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_TRUE(a.diagnostics.empty());
        ASSERT_EQ(a.root.spaces.size(), 1u);
        EXPECT_EQ(a.root.spaces[0].kind, c.kind);
        EXPECT_EQ(a.root.spaces[0].name, c.name);
        EXPECT_EQ(a.root.spaces[0].span.start_line, c.start_line);
    }
}

// What one statement adds to the metrics of the method around it.
TEST(JavaAnalyzer, WhatAStatementAdds) {
    struct Case {
        std::string body;
        std::map<std::string, std::int64_t> added;  // every key not named adds 0
    } cases[] = {
        {"int x = 5;", {{"halstead.N1", 3}, {"halstead.n1", 3}, {"halstead.N2", 2}, {"halstead.n2", 2},
                        {"loc.lloc", 1}, {"abc.assignments", 1}, {"loc.ploc", 1}}},
        {"var record = 1;", {{"halstead.N1", 3}, {"halstead.N2", 2}, {"loc.lloc", 1}, {"abc.assignments", 1}}},
        {"for (int i = 0; i < n; i++) {}",
         {{"loc.lloc", 1}, {"abc.assignments", 2}, {"abc.conditions", 2}, {"cyclomatic", 1}, {"cognitive", 1}}},
        {"String s = \"\"\"\n  a\n  b\"\"\";", {{"loc.ploc", 3}, {"loc.lloc", 1}, {"abc.assignments", 1}}},
        {"throw new E();", {{"nexit", 1}, {"abc.branches", 1}, {"loc.lloc", 1}}},
        {"return;", {{"nexit", 1}, {"loc.lloc", 1}}},
        {"label: x++;", {{"loc.lloc", 1}, {"abc.assignments", 1}}},
        {"x += 1; x--; --x; this.y = x;", {{"loc.lloc", 4}, {"abc.assignments", 4}}},
        {"b = x < y; b = x << y; b = x >>> y; b = x >= y; b = o instanceof C;",
         {{"loc.lloc", 5}, {"abc.assignments", 5}, {"abc.conditions", 3}}},
        {"f(); new A(); super.g(); this.h();", {{"loc.lloc", 4}, {"abc.branches", 4}}},
        {"do { } while (a);", {{"loc.lloc", 1}, {"abc.conditions", 1}, {"cyclomatic", 1}, {"cognitive", 1}}},
        {"synchronized (this) { }", {{"loc.lloc", 1}}},
        {";", {}},
        {"{ }", {}},
        {"try (var r = open()) { } finally { }", {{"loc.lloc", 1}, {"abc.assignments", 1}, {"abc.branches", 1}}},
    };
    const auto method = [&](const std::string& body) {
        LanguageAnalysis a = front_end.analyze("class A {\nvoid m() {\n" + body + "\n}\n}\n");
        EXPECT_TRUE(a.diagnostics.empty()) << body;
        std::map<std::string, std::int64_t> ints;
        const MetricSpace* m = find_space(a.root, "m");
        if (m == nullptr) return ints;
        for (const auto& [key, value] : m->metrics) {
            if (value.is_int()) ints[std::string(key.view())] = value.as_int();
        }
        return ints;
    };
    const auto empty = method("");
    // Named keys add what they say; these add 0 unless named.
    const char* counted[] = {"loc.lloc", "abc.assignments", "abc.branches", "abc.conditions",
                             "cyclomatic", "cognitive",     "nexit"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::map<std::string, std::int64_t> expected = c.added;
        for (const char* key : counted) expected.try_emplace(key, 0);
        const auto with = method(c.body);
        for (const auto& [key, added] : expected) {
            ASSERT_TRUE(with.contains(key) && empty.contains(key)) << key;
            EXPECT_EQ(with.at(key) - empty.at(key), added) << key;
        }
    }
}

TEST(JavaAnalyzer, ArgumentCounts) {
    struct Case {
        const char* text;
        const char* space;
        std::int64_t nargs;
    } cases[] = {
        {"class A { void f(Foo this, int a) {} }", "f", 1},
        {"class A { void f(int a, int... b) {} }", "f", 2},
        {"class A { <T> void f(T a, T b, T c) {} }", "f", 3},
        {"class A { A() {} }", "A", 0},
        {"interface I { void f(int a, int b); }", "f", 2},
        {"class A { Object o = (a, b) -> a; }", "<closure 0>", 2},
        {"class A { Object o = (int a, int b) -> a; }", "<closure 0>", 2},
        {"class A { Object o = (var a, var b, var c) -> a; }", "<closure 0>", 3},
        {"class A { Object o = x -> x; }", "<closure 0>", 1},
        {"class A { Object o = () -> 1; }", "<closure 0>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty());
        const MetricSpace* s = find_space(a.root, c.space);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(int_metric(*s, "nargs"), c.nargs);
    }
}

// Operators deeper than 64 levels below a sequence's outermost expression
// are not collected: `a && b || a && b || ...` with m '||' gives the runs of
// And (Or And) x m, up to the depth limit.
TEST(JavaAnalyzer, LongBooleanSequencesStopAtTheDepthLimit) {
    struct Case {
        int ors;
        std::int64_t cognitive;
    } cases[] = {{1, 3}, {10, 21}, {100, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ors);
        std::string expr = "a && b";
        for (int i = 0; i < c.ors; ++i) expr += " || a && b";
        LanguageAnalysis a = front_end.analyze("class A { boolean f() { return " + expr + "; } }");
        ASSERT_TRUE(a.diagnostics.empty());
        const MetricSpace* f = find_space(a.root, "f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(int_metric(*f, "cognitive"), c.cognitive);
        EXPECT_EQ(int_metric(*f, "cyclomatic"), 2 * c.ors + 2);
    }
}

TEST(JavaAnalyzer, RootLineCounts) {
    struct Case {
        const char* text;
        std::int64_t sloc;
        std::int64_t cloc;
    } cases[] = {
        {"", 0, 0},
        {"class A {}", 0, 0},
        {"class A {}\n", 1, 0},
        {"// one\n/* two\n three */\n", 3, 3},
        {"class A {} // after\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        EXPECT_TRUE(a.diagnostics.empty());
        EXPECT_EQ(int_metric(a.root, "loc.sloc"), c.sloc);
        EXPECT_EQ(int_metric(a.root, "loc.cloc"), c.cloc);
    }
    LanguageAnalysis empty = front_end.analyze("");
    EXPECT_EQ(empty.root.span, (SourceSpan{0, 0, 1, 1}));
    EXPECT_TRUE(empty.root.spaces.empty());
    EXPECT_EQ(empty.backend.label(), "antlr");
    EXPECT_EQ(empty.language, zarnu_core::Language::Java);
}

TEST(JavaAnalyzer, FailedParseIsOneFatalDiagnosticOverABareUnit) {
    const std::string text = "int x = 1;\n\n";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].code, "java.parse_error");
    EXPECT_EQ(a.diagnostics[0].message, "java ANTLR parse failed");
    EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Fatal);
    EXPECT_FALSE(a.diagnostics[0].span.has_value());
    EXPECT_EQ(a.root.kind, Tag::Unit);
    EXPECT_EQ(a.root.span, (SourceSpan{0, static_cast<std::uint32_t>(text.size()), 1, 3}));
    EXPECT_TRUE(a.root.metrics.empty());
    EXPECT_TRUE(a.root.spaces.empty());
}

TEST(JavaAnalyzer, StoppedParseNamesTheLimit) {
    const std::string text = "class A { int x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; }\n";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].code, "java.parse_error");
    EXPECT_EQ(a.diagnostics[0].message, "java ANTLR parse failed: rules nest deeper than 1000");
    EXPECT_TRUE(a.root.spaces.empty());
}

// A closing token missing at the end of the file is an error node, so a
// diagnostic.
TEST(JavaAnalyzer, MissingClosingTokenIsADiagnostic) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"class A {\n  int x = 1;\n", "ANTLR error node at line 3"},
        {"class A {\n  void f() {}\n", "ANTLR error node at line 3"},
        {"@interface A {\n  int x();", "ANTLR error node at line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.diagnostics.size(), 1u);
        EXPECT_EQ(a.diagnostics[0].code, "java.syntax_error");
        EXPECT_EQ(a.diagnostics[0].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[0].message, c.message);
    }
}

TEST(JavaAnalyzer, ErrorNodesGiveAtMostSixteenDiagnosticsInOrder) {
    std::string text = "class A {\n";
    for (int i = 0; i < 20; ++i) text += "void f" + std::to_string(i) + "() { int x = 1 1; }\n";
    text += "}\n";
    LanguageAnalysis a = front_end.analyze(text);
    ASSERT_EQ(a.diagnostics.size(), 16u);
    for (std::size_t i = 0; i < a.diagnostics.size(); ++i) {
        EXPECT_EQ(a.diagnostics[i].code, "java.syntax_error");
        EXPECT_EQ(a.diagnostics[i].severity, DiagnosticSeverity::Error);
        EXPECT_EQ(a.diagnostics[i].message, "ANTLR error node at line " + std::to_string(i + 2));
    }
    // The methods are measured all the same.
    ASSERT_EQ(a.root.spaces.size(), 1u);
    EXPECT_EQ(a.root.spaces[0].spaces.size(), 20u);
}

// Top-level classes are walked while the parse goes on; when the
// context-free attempt meets an error after some of them, the parse starts
// again and each class is measured once; the Unit spans the text.
TEST(JavaAnalyzer, ClassesBeforeAnErrorAreMeasuredOnce) {
    const LanguageAnalysis a = front_end.analyze(
        "class A { void f() { if (a) { b(); } } }\nclass B { void g() { int x = ; } }\nclass C { void h() {} }\n");
    ASSERT_EQ(a.root.spaces.size(), 3u);
    const char* const classes[] = {"A", "B", "C"};
    const char* const methods[] = {"f", "g", "h"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.root.spaces[i].name, classes[i]);
        ASSERT_EQ(a.root.spaces[i].spaces.size(), 1u);
        EXPECT_EQ(a.root.spaces[i].spaces[0].name, methods[i]);
    }
    EXPECT_EQ(int_metric(a.root.spaces[0].spaces[0], "cognitive"), 1);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].message, "ANTLR error node at line 2");
    EXPECT_EQ(a.root.span, (SourceSpan{0, 100, 1, 3}));
}

}  // namespace

// A class type needs a dot between two names: two names in a row where a
// type stands are a syntax error on their line, not a type of two parts.
// Written with the dot (or as type and name) the same lines are clean.
TEST(JavaAnalyzer, NamesOfAClassTypeNeedDots) {
    struct Case {
        const char* invalid;
        const char* valid;
        std::size_t line;
    } cases[] = {
        {"class A {\n  void f(Proxy proxy Protocol protocol) {}\n}\n",
         "class A {\n  void f(Proxy proxy, Protocol protocol) {}\n}\n", 2},
        {"class A {\n  private fnial OkHttpClient client = make();\n}\n",
         "class A {\n  private final OkHttpClient client = make();\n}\n", 2},
        {"class A {\n  List<Foo Bar> x;\n}\n", "class A {\n  List<Foo.Bar> x;\n}\n", 2},
        {"class A extends B C {}\n", "class A extends B.C {}\n", 1},
        {"class A {\n  void f() {\n    Foo Bar x = y;\n  }\n}\n", "class A {\n  void f() {\n    Foo.Bar x = y;\n  }\n}\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invalid);
        const LanguageAnalysis invalid = front_end.analyze(c.invalid);
        ASSERT_FALSE(invalid.diagnostics.empty());
        EXPECT_EQ(invalid.diagnostics[0].code, "java.syntax_error");
        EXPECT_EQ(invalid.diagnostics[0].severity, DiagnosticSeverity::Error);
        EXPECT_TRUE(invalid.diagnostics[0].message.ends_with(" at line " + std::to_string(c.line)))
            << invalid.diagnostics[0].message;
        EXPECT_TRUE(front_end.analyze(c.valid).diagnostics.empty());
    }
    // The parameters of the mended list: two.
    const LanguageAnalysis two = front_end.analyze(cases[0].valid);
    const MetricSpace* f = find_space(two.root, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(int_metric(*f, "nargs"), 2);
}

// Current Java's final syntax reads without errors: record patterns with
// `var` and nested ones in case labels and after instanceof, guards, `case
// null, default`, unnamed variables and patterns, text blocks with escaped
// quotes and line breaks. Each row is one method's body; its cyclomatic
// counts the ifs, the cases (not a default) and the `&&`; a guard's `when`
// itself counts nothing.
TEST(JavaAnalyzer, CurrentSyntax) {
    struct Case {
        const char* body;
        std::int64_t cyclomatic;
    } cases[] = {
        {"return switch (x) { case Square(var s) -> s * s; default -> 0; };", 2},
        {"return switch (x) { case Box(Pair(var a, var b)) -> 1; default -> 0; };", 2},
        {"if (x instanceof Box(Pair(var a, final var b))) return 1; return 0;", 2},
        {"if (x instanceof Pair(String s, Integer i) && i > 0) return i; return 0;", 3},
        {"return switch (x) { case Circle c when c.r() > 10 -> 1; case Circle c -> 2; default -> 0; };", 3},
        {"switch (x) { case null, default -> { return 1; } }", 2},
        {"return switch (x) { case Box(Pair(var a, _)) -> 1; case Box(_) -> 2; case String _ -> 3; "
         "default -> 0; };",
         4},
        {"for (var _ : xs) {} try { g(); } catch (Exception _) {} xs.forEach(_ -> {}); int _ = 1; return 0;", 2},
        {"String t = \"\"\"\n    a \\\"\"\" b\n    c \\\n    d\n    \"\"\"; return t.length();", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LanguageAnalysis a =
            front_end.analyze(std::string("class A {\n  int f(Object x, java.util.List<String> xs) {\n") + c.body +
                              "\n  }\n}\n");
        EXPECT_TRUE(a.diagnostics.empty()) << a.diagnostics.front().message;
        const MetricSpace* f = find_space(a.root, "f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(int_metric(*f, "cyclomatic"), c.cyclomatic);
    }
}

// A statement that lacks its `=` stays in its method, and a type list that
// lacks a separator keeps the class body: every member is measured, and
// the error is reported on its line.
TEST(JavaAnalyzer, MissingTokenKeepsTheClass) {
    struct Case {
        const char* text;
        std::size_t line;
        std::vector<std::string> functions;  // pre-order
    } cases[] = {
        {"class A {\n  void f(String s, int p) {\n    m  g(s, p);\n  }\n  int b() { return 1; }\n"
         "  int c() { return 2; }\n}\n",
         3,
         {"f", "b", "c"}},
        {"public class A extends Number implements Comparable<A> Mutable<Number> {\n    int f() { return 1; }\n"
         "    int g(int x) { return x > 0 ? 1 : 2; }\n}\n",
         1,
         {"f", "g"}},
        {"class A implements B, C D {\n  int f() { return 1; }\n}\n", 1, {"f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_FALSE(a.diagnostics.empty());
        EXPECT_TRUE(a.diagnostics[0].message.ends_with(" at line " + std::to_string(c.line)))
            << a.diagnostics[0].message;
        std::vector<std::string> functions;
        std::vector<const MetricSpace*> stack{&a.root};
        while (!stack.empty()) {
            const MetricSpace* s = stack.back();
            stack.pop_back();
            if (s->kind.tag() == Tag::Function && s->name) functions.push_back(*s->name);
            for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
        }
        EXPECT_EQ(functions, c.functions);
    }
}

// A package or import line whose keyword is misspelt costs that line: its
// tokens up to the semicolon are skipped with a report, and the classes are
// measured as without it. A keyword with two letters swapped is read as the
// keyword, with a report and no error node. A bare statement before the
// class still fails the file, as nothing marks it as a header line.
TEST(JavaAnalyzer, MisspeltHeaderLineCostsThatLine) {
    const std::string body = "class A {\n    int f(int x) { if (x > 0) { return 1; } return 2; }\n}\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t errors;  // error nodes: one per skipped token; 0: one report
        std::size_t line;
    };
    const Case cases[] = {
        {"package", "pakcage a.b;\n\nimport c.D;\n\n" + body, 0, 1},
        {"import", "package a;\n\nimprot b.C;\nimport d.E;\n\n" + body, 0, 3},
        // Only a name after the word marks it as the keyword.
        {"static import on demand", "package a;\nimprot static b.C.*;\n" + body, 7, 2},
        {"a letter missing", "package a;\nimport b.C;\nimpot d.e.F;\n" + body, 0, 3},
        {"two letters wrong", "pakcgae a.b;\nimport c.D;\n" + body, 5, 1},
        {"the last import", "package a;\nimport b.C;\nimprt d.e.F;\n" + body, 0, 3},
        {"a bracket in the keyword", "p{ackage a.b;\nimport c.D;\n" + body, 7, 1},
        {"no package, the first line", "imoprt b.C;\n" + body, 0, 1},
        {"two slips, the first line", "imoptr b.C;\n" + body, 5, 1},
        // The choice between a file of classes and a module reads the
        // imports up to the misspelt line; the semicolon stays, as an empty
        // import.
        {"no package, after an import", "import a.B;\nimoptr b.C;\nimport d.E;\n" + body, 4, 2},
    };
    const LanguageAnalysis reference = front_end.analyze(body);
    ASSERT_TRUE(reference.diagnostics.empty());
    const MetricSpace& valid_f = reference.root.spaces.at(0).spaces.at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.diagnostics.size(), std::max<std::size_t>(c.errors, 1));
        for (const auto& d : a.diagnostics) {
            EXPECT_EQ(d.code, "java.syntax_error");
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            EXPECT_EQ(d.message, (c.errors == 0 ? "ANTLR syntax error at line " : "ANTLR error node at line ") +
                                     std::to_string(c.line));
        }
        ASSERT_EQ(a.root.spaces.size(), 1u);
        ASSERT_EQ(a.root.spaces[0].spaces.size(), 1u);
        const MetricSpace& f = a.root.spaces[0].spaces[0];
        EXPECT_EQ(f.name, valid_f.name);
        EXPECT_EQ(int_metric(f, "cyclomatic"), int_metric(valid_f, "cyclomatic"));
        EXPECT_EQ(int_metric(f, "cognitive"), int_metric(valid_f, "cognitive"));
        EXPECT_EQ(int_metric(f, "nexit"), int_metric(valid_f, "nexit"));
    }
    const LanguageAnalysis statement = front_end.analyze("int x = 1;\n" + body);
    ASSERT_EQ(statement.diagnostics.size(), 1u);
    EXPECT_EQ(statement.diagnostics[0].severity, DiagnosticSeverity::Fatal);
}

// The spaces below the root, in pre-order, each as its kind, name (`?`
// for none) and lines, indented by its depth.
std::vector<std::string> structure(const MetricSpace& root) {
    std::vector<std::string> out;
    std::vector<std::pair<const MetricSpace*, std::size_t>> stack;
    for (auto it = root.spaces.rbegin(); it != root.spaces.rend(); ++it) stack.emplace_back(&*it, 0);
    while (!stack.empty()) {
        const auto [s, depth] = stack.back();
        stack.pop_back();
        out.push_back(std::string(2 * depth, ' ') + std::string(s->kind.text()) + " " + s->name.value_or("?") + " " +
                      std::to_string(s->span.start_line) + "-" + std::to_string(s->span.end_line));
        for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.emplace_back(&*it, depth + 1);
    }
    return out;
}

// A broken method header or a lost brace costs the method it is in: the
// recovery closes a header at its `{` and a method at the next member's
// header, never opens a space for a call, and never names one with a
// stretch of source. Every such file is reported (status 1).
TEST(JavaAnalyzer, BrokenMethodKeepsTheOtherMembers) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> spaces;
    };
    const Case cases[] = {
        {"a header without its `)`",
         "class T {\n void a( {\n  x(1);\n  assertThat(owners).hasSize(2);\n }\n"
         " void b() { Owner o = find(1); }\n void c() { if (y(2)) { z(); } }\n}\n",
         {"class T 1-8", "  function a 2-5", "  function b 6-6", "  function c 7-7"}},
        {"an annotated header without its `)`",
         "class T {\n  @Test\n  void a( {\n    given(find(1, n)).willReturn(o);\n  }\n\n"
         "  @Test\n  void b() { check(2, 3); }\n}\n",
         {"class T 1-9", "  function a 2-5", "  function b 7-8"}},
        {"a condition without its `)`",
         "class T {\n  void a() {\n    for (int i = 0; i < n; i++ {\n      f(i);\n    }\n  }\n"
         "  void b() {}\n}\n",
         {"class T 1-8", "  function a 2-6", "  function b 7-7"}},
        {"a method without its `}`",
         "class T {\n  int a() {\n    if (x) {\n      y();\n    }\n    return 1;\n\n"
         "  public void b() { z(); }\n  void c() { if (y(2)) { z(); } }\n}\n",
         {"class T 1-10", "  function a 2-6", "  function b 8-8", "  function c 9-9"}},
        {"an inner block without its `}`",
         "class T {\n  void a() {\n    switch (k) {\n      case 1: f();\n    try { g(); } finally { h(); }\n"
         "  }\n\n  private static <K> Map<K, int[]> b(K k) { return null; }\n  T() {}\n}\n",
         {"class T 1-10", "  function a 2-6", "  function b 8-8", "  function T 9-9"}},
        {"a header without its `{`",
         "class T {\n void a()\n  x(1);\n  assertThat(owners, 1).hasSize(2);\n }\n void b() { }\n}\n",
         {"class T 1-7", "  function a 2-5", "  function b 6-6"}},
        {"a class header without its `{`", "class T\n  void a() { x(1); }\n  T() { }\n}\n",
         {"class T 1-4", "  function a 2-2", "  function T 3-3"}},
        // Where the file lacks no `{`, none is put in: the calls after the
        // header then read as members, and none is a space.
        {"a header without its braces",
         "class T {\n void a()\n  x(1);\n  assertThat(owners, 1).hasSize(2);\n void b() { }\n}\n",
         {"class T 1-6", "  function a 2-2", "  function b 5-5"}},
        // The `}` of the if's block ends the method; the call after it,
        // given the lost `{`, is no constructor.
        {"an if block without its `{`",
         "class T {\n  void a() {\n    if (x)\n      f();\n    }\n    g();\n  }\n  void b() { h(); }\n}\n",
         {"class T 1-9", "  function a 2-5", "  function b 8-8"}},
        // The list's one name reads as a type without a name, so the
        // prediction fails at the `)` put in after it: the method keeps its
        // header only, and the parse goes on.
        {"a parameter list of one name without its `)`",
         "class T {\n void a(n {\n  x(1);\n }\n void b() { Owner o = find(1); }\n}\n",
         {"class T 1-6", "  function a 2-2", "  function b 5-5"}},
        {"a constructor header without its `{`", "class T {\n  int n;\n  T(int n)\n    this.n = n;\n  }\n  void b() { }\n}\n",
         {"class T 1-7", "  function T 3-5", "  function b 6-6"}},
        {"a type name of skipped tokens", "class A {\n  class ,1) { void f() {} }\n  void g() {}\n}\n",
         {"class A 1-4", "  class ? 2-2", "    function f 2-2", "  function g 3-3"}},
        {"a method name of skipped tokens", "class A {\n  void ,1) { }\n  void g() {}\n}\n",
         {"class A 1-4", "  function ? 2-2", "  function g 3-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_FALSE(a.diagnostics.empty());
        for (const auto& d : a.diagnostics) EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
        EXPECT_EQ(structure(a.root), c.spaces);
    }
}

// A parameter list that lacks its `)` is closed where the header goes on
// (its `{` or `throws`), after the last parameter: the members measure as in
// the file with the bracket, the call sites in the body open no spaces, and
// the one error is reported at the line of the `{` or `throws`.
TEST(JavaAnalyzer, ParameterListWithoutItsParenthesisKeepsTheMembers) {
    const auto file = [](const std::string& header) {
        return "class T {\n" + header +
               "\n  x(1);\n  assertThat(owners).hasSize(2);\n }\n"
               " void b() { Owner o = find(1); }\n void c() { if (y(2)) { z(); } }\n}\n";
    };
    struct Case {
        const char* name;
        const char* broken;
        const char* valid;
        std::uint32_t line;
    };
    const Case cases[] = {
        {"one parameter", " void a(int n {", " void a(int n) {", 2},
        {"two parameters", " void a(int n, String s {", " void a(int n, String s) {", 2},
        {"a throws clause", " void a(int n throws E {", " void a(int n) throws E {", 2},
        {"a comma left after the last one", " void a(int n, {", " void a(int n) {", 2},
        {"generic types", " <K> List<K> a(Map<K, List<V>> n {", " <K> List<K> a(Map<K, List<V>> n) {", 2},
        {"annotations and varargs", " @Test\n void a(@Nullable final String... n {",
         " @Test\n void a(@Nullable final String... n) {", 3},
        {"braces in an annotation", " void a(@Named({\"x\", \"y\"}) int[] n {",
         " void a(@Named({\"x\", \"y\"}) int[] n) {", 2},
        {"a header on two lines", " void a(int n,\n        String s {", " void a(int n,\n        String s) {", 3},
        {"a constructor", " T(int n {", " T(int n) {", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis valid = front_end.analyze(file(c.valid));
        ASSERT_TRUE(valid.diagnostics.empty());
        const LanguageAnalysis a = front_end.analyze(file(c.broken));
        ASSERT_FALSE(a.diagnostics.empty());
        for (const auto& d : a.diagnostics) {
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            EXPECT_EQ(d.message, "ANTLR error node at line " + std::to_string(c.line));
        }
        EXPECT_EQ(structure(a.root), structure(valid.root));
        EXPECT_EQ(zarnu_test::space_outline(a.root), zarnu_test::space_outline(valid.root));
        const MetricSpace& first = a.root.spaces.at(0).spaces.at(0);
        EXPECT_EQ(int_metric(first, "nargs"), int_metric(valid.root.spaces.at(0).spaces.at(0), "nargs"));
    }
    // The first row's members by name: nothing else is a space.
    const LanguageAnalysis one = front_end.analyze(file(cases[0].broken));
    EXPECT_EQ(structure(one.root),
              (std::vector<std::string>{"class T 1-8", "  function a 2-5", "  function b 6-6", "  function c 7-7"}));
}

// A keyword misspelt by a slip in a file of one declaration
// costs nothing but the report: the declaration and its body are measured
// as in the valid file. One wrong letter in a short keyword is not taken
// for it, as such words are as often names: the declaration is skipped.
TEST(JavaAnalyzer, MisspeltDeclarationKeywordKeepsItsBody) {
    const std::string valid =
        "public class Main {\n    public static void main(String[] args) {\n        int x = 1;\n"
        "        if (x > 0) { System.out.println(x); }\n    }\n}\n";
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"class", "clsas"}, {"class", "calss"}, {"class", "clas"}, {"class", "classs"}};
    const LanguageAnalysis reference = front_end.analyze(valid);
    ASSERT_TRUE(reference.diagnostics.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = valid;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        const LanguageAnalysis a = front_end.analyze(text);
        ASSERT_EQ(a.diagnostics.size(), 1u);
        EXPECT_EQ(a.diagnostics[0].message, "ANTLR syntax error at line 1");
        EXPECT_EQ(structure(a.root), structure(reference.root));
        const MetricSpace* main = find_space(a.root, "main");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(int_metric(*main, "cyclomatic"), 2);
        EXPECT_EQ(int_metric(a.root, "loc.lloc"), int_metric(reference.root, "loc.lloc"));
    }
    const LanguageAnalysis short_word = front_end.analyze("class A { void f() {} }\nenun Color { RED }\nclass B { void g() {} }\n");
    EXPECT_FALSE(short_word.diagnostics.empty());
    EXPECT_EQ(find_space(short_word.root, "Color"), nullptr);
    EXPECT_NE(find_space(short_word.root, "f"), nullptr);
    EXPECT_NE(find_space(short_word.root, "g"), nullptr);
}

// A bracket typed into the first word of a top-level declaration costs the
// words before the declaration's next keyword, with a report; the file was
// a fatal failure before. The class keeps its members.
TEST(JavaAnalyzer, BracketInATypesFirstWordCostsThoseWords) {
    const std::string members = " {\n    int f(int x) { return x > 0 ? 1 : 2; }\n    void g() {}\n}\n";
    const struct {
        const char* header;
        const char* mutant;
        std::size_t line;
    } cases[] = {
        {"package p;\n\npublic abstract class A extends B", "package p;\n\npub]lic abstract class A extends B", 3},
        {"public class A", "pub)lic class A", 1},
        {"static final class A", "sta)tic final class A", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mutant);
        const LanguageAnalysis reference = front_end.analyze(c.header + members);
        ASSERT_TRUE(reference.diagnostics.empty());
        const LanguageAnalysis a = front_end.analyze(c.mutant + members);
        ASSERT_FALSE(a.diagnostics.empty());
        for (const auto& d : a.diagnostics) {
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            EXPECT_EQ(d.message, "ANTLR error node at line " + std::to_string(c.line));
        }
        EXPECT_EQ(structure(a.root), structure(reference.root));
        const MetricSpace* f = find_space(a.root, "f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(int_metric(*f, "cyclomatic"), int_metric(*find_space(reference.root, "f"), "cyclomatic"));
    }
}

// A bracket typed or lost in a method costs that line: the recovery skips no
// closing bracket of the block around it, so the rest of the file measures
// as the valid text does.
TEST(JavaAnalyzer, BracketTypoCostsItsLine) {
    const std::string valid =
        "package p;\n"
        "\n"
        "class A {\n"
        "  int d;\n"
        "  int f(int x) {\n"
        "    int[] y = new int[] {1, 2};\n"
        "    if (x > 0) return y[0];\n"
        "    return g(x, 2);\n"
        "  }\n"
        "  int g(int a, int b) { return a + b; }\n"
        "  class B {\n"
        "    void h() { System.out.println(d); }\n"
        "  }\n"
        "}\n"
        "class C {\n"
        "  void k() {}\n"
        "}\n";
    const auto edit = [&valid](const std::string& from, const std::string& to) {
        return zarnu_test::with_first_replaced(valid, from, to);
    };
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t line;
        std::size_t diagnostics;  // error nodes on the line: skipped or conjured tokens
        const char* message = "ANTLR error node at line ";
    };
    const Case cases[] = {
        {"a closing parenthesis lost", edit("g(x, 2);", "g(x, 2;"), 8, 1},
        {"an opening brace lost", edit("new int[] {1", "new int[] 1"), 6, 1},
        {"a stray parenthesis before a statement", edit("    if (x", "    )if (x"), 7, 1},
        {"a closing parenthesis lost in a nested class", edit("println(d);", "println(d;"), 12, 1},
    };
    const LanguageAnalysis reference = front_end.analyze(valid);
    ASSERT_TRUE(reference.diagnostics.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageAnalysis a = front_end.analyze(c.text);
        ASSERT_EQ(a.diagnostics.size(), c.diagnostics);
        for (const auto& d : a.diagnostics) {
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            EXPECT_EQ(d.message, c.message + std::to_string(c.line));
        }
        EXPECT_EQ(zarnu_test::space_outline(a.root, c.line), zarnu_test::space_outline(reference.root, c.line));
    }
}
