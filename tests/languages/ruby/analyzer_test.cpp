// The Ruby analyzer on snippets: spaces, decisions and cognitive
// complexity, ABC, exits and arguments, class members, code and comment
// lines, Halstead counts, diagnostics, and input that prism cannot parse.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "languages/ruby/analyzer.hpp"
#include "support/analysis.hpp"
#include "support/generated_source.hpp"
#include "support/test_paths.hpp"

namespace zarnu_ruby::testing {
namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::SpaceKind;
using zarnu_test::int_metric;

const zarnu_test::FrontEnd<RubyAnalyzer> front_end{zarnu_test::env_path("ZARNU_RB_FIXTURES"), "sample.rb"};

// One metric of one space of an analysed snippet ("" is the root, names and
// "<closure N>" as find_space takes them).
struct SnippetCase {
    const char* what;
    const char* code;
    const char* space;
    const char* key;
    std::int64_t value;
};

void expect_cases(std::span<const SnippetCase> cases) {
    for (const SnippetCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.key);
        const auto analysis = front_end.analyze(c.code);
        EXPECT_TRUE(analysis.diagnostics.empty()) << analysis.diagnostics.front().message;
        const zarnu_core::MetricSpace* space = zarnu_test::find_space(analysis.root, c.space);
        ASSERT_NE(space, nullptr) << c.space;
        EXPECT_EQ(int_metric(*space, c.key), c.value);
    }
}

TEST(RubyAnalyzer, HalsteadCounts) {
    const SnippetCase cases[] = {
        {"write", "x = 1\n", "", "halstead.n1", 1},
        {"write", "x = 1\n", "", "halstead.N1", 1},
        {"write", "x = 1\n", "", "halstead.n2", 2},
        {"write", "x = 1\n", "", "halstead.N2", 2},
        {"literals of one kind are one operand", "1 + 2 + 3.0\n", "", "halstead.n1", 1},
        {"literals of one kind are one operand", "1 + 2 + 3.0\n", "", "halstead.N1", 2},
        {"literals of one kind are one operand", "1 + 2 + 3.0\n", "", "halstead.n2", 2},
        {"literals of one kind are one operand", "1 + 2 + 3.0\n", "", "halstead.N2", 3},
        // The method's own space: its parameters and body.
        {"method", "def add(a, b); a + b; end\n", "add", "halstead.n1", 1},
        {"method", "def add(a, b); a + b; end\n", "add", "halstead.n2", 2},
        {"method", "def add(a, b); a + b; end\n", "add", "halstead.N2", 4},
        // "def", "(", "," and the name in the enclosing space, with the method's.
        {"method", "def add(a, b); a + b; end\n", "", "halstead.n1", 4},
        {"method", "def add(a, b); a + b; end\n", "", "halstead.N1", 4},
        {"method", "def add(a, b); a + b; end\n", "", "halstead.n2", 3},
        {"method without parentheses", "def m a, b\nend\n", "", "halstead.N1", 3},
        {"and-write", "x = 1\nx &&= 2\n", "", "halstead.n1", 2},
        {"and-write", "x = 1\nx &&= 2\n", "", "halstead.N2", 4},
        {"operator write", "x = 1\nx += 1\nx -= 1\n", "", "halstead.n1", 3},
        {"and, && are one operator", "a = b = 1\na and b\na && b\n", "", "halstead.n1", 2},
        {"class and superclass count in the class", "class Foo < Bar; end\n", "Foo", "halstead.n2", 2},
        {"class keyword counts outside", "class Foo < Bar; end\n", "Foo", "halstead.N1", 0},
        {"class variable write records nothing", "@@n = 1\n", "", "halstead.N1", 0},
        {"constant path records its first segment", "A::B::C\n", "", "halstead.N2", 1},
        {"attribute write is a call", "a.b = 1\n", "", "halstead.n2", 3},
        {"index write is an operator call", "a = []\na[0] = 1\n", "", "halstead.n1", 2},
        {"interpolated string parts", "x = 1\n\"a#{x}b\"\n", "", "halstead.N2", 5},
        {"nil true false self", "[nil, true, false, self, nil]\n", "", "halstead.n2", 4},
    };
    expect_cases(cases);
}

TEST(RubyAnalyzer, DecisionsAndCognitiveComplexity) {
    const SnippetCase cases[] = {
        {"and/or in a method", "def f\n  if a && b || c\n    1\n  end\nend\n", "f", "cyclomatic", 4},
        {"and/or in a method", "def f\n  if a && b || c\n    1\n  end\nend\n", "f", "cognitive", 3},
        {"keyword and symbol differ", "a and b && c\n", "", "cognitive", 2},
        {"one operator repeated", "a && b && c\n", "", "cognitive", 1},
        {"if elsif else", "if a\n  1\nelsif b\n  2\nelse\n  3\nend\n", "", "cognitive", 4},
        {"if elsif else", "if a\n  1\nelsif b\n  2\nelse\n  3\nend\n", "", "cyclomatic", 3},
        {"modifier if", "x = 1 if y\n", "", "cognitive", 1},
        {"rescue modifier", "x rescue nil\n", "", "cognitive", 1},
        {"ternary", "y ? 1 : 2\n", "", "cognitive", 2},
        {"ternary", "y ? 1 : 2\n", "", "cyclomatic", 2},
        {"two rescue clauses", "begin\n  a\nrescue A\n  b\nrescue B\n  c\nend\n", "", "cognitive", 3},
        {"two rescue clauses", "begin\n  a\nrescue A\n  b\nrescue B\n  c\nend\n", "", "cyclomatic", 3},
        {"if in a block in a method", "def m\n  [1].each do |x|\n    if x\n      1\n    end\n  end\nend\n",
         "<closure 0>", "cognitive", 2},
        {"if in a method in a method", "def a\n  def b\n    if x\n      1\n    end\n  end\nend\n", "b", "cognitive", 2},
        {"nested loops", "while a\n  until b\n    c\n  end\nend\n", "", "cognitive", 3},
        {"case with whens", "case x\nwhen 1 then a\nwhen 2 then b\nelse c\nend\n", "", "cyclomatic", 3},
        {"case with whens", "case x\nwhen 1 then a\nwhen 2 then b\nelse c\nend\n", "", "cognitive", 2},
        {"pattern test", "x = 1\nx in Integer\n", "", "cyclomatic", 2},
        {"for loop", "for i in [1]\n  if i\n    1\n  end\nend\n", "", "cognitive", 3},
        {"or-write is a decision", "x = nil\nx ||= 1\n", "", "cyclomatic", 2},
    };
    expect_cases(cases);
}

TEST(RubyAnalyzer, AbcExitsAndArguments) {
    const SnippetCase cases[] = {
        {"write of a call", "y = 1\nx = y + 1\n", "", "loc.lloc", 3},
        {"method calls are branches", "a.b\n", "", "abc.branches", 2},
        {"operators are not", "a = 1\nb = 2\na + b\na[0]\n", "", "abc.branches", 0},
        {"comparisons are conditions", "a = 1\nb = 2\na < b\na == b\n", "", "abc.conditions", 2},
        {"match operator is a call", "a = 1\nb = 2\na =~ b\n", "", "abc.branches", 1},
        {"counted writes", "x = 1\n@x = 1\nX = 1\nx += 1\n", "", "abc.assignments", 4},
        {"uncounted writes", "@@count += 1\n$g = 1\na, b = 1, 2\n", "", "abc.assignments", 0},
        {"super is no branch", "def f(x)\n  super(x)\nend\n", "f", "abc.branches", 0},
        {"exits", "def f\n  return 1 if a\n  return 2\nend\n", "f", "nexit", 2},
        {"block exits", "[1].each { |x| next if x; break }\n", "<closure 0>", "nexit", 2},
        {"redo", "loop { redo }\n", "<closure 0>", "nexit", 1},
        {"yield is no exit", "def f\n  yield 1\nend\n", "f", "nexit", 0},
        {"all parameter kinds", "def f(a, b = 1, *c, d:, **e, &g)\nend\n", "f", "nargs", 6},
        {"no parameters", "def f\nend\n", "f", "nargs", 0},
        {"block parameters", "items = []\nitems.each { |i| total = i }\n", "<closure 0>", "nargs", 1},
        {"numbered parameters", "each { _1 + _2 }\n", "<closure 0>", "nargs", 2},
        {"it", "each { it }\n", "<closure 0>", "nargs", 1},
        {"block-local variables", "each { |a; b| a }\n", "<closure 0>", "nargs", 1},
    };
    expect_cases(cases);
}

TEST(RubyAnalyzer, SpacesAndClassMembers) {
    const auto analysis = front_end.analyze(
        "module Outer\n"
        "  class Foo\n"
        "    @x = 1\n"
        "    def bar; @y = 2; end\n"
        "    def _baz; end\n"
        "    def __qux__; end\n"
        "    def self.make\n"
        "      -> { [1].each { |x| x } }\n"
        "    end\n"
        "  end\n"
        "  class << self\n"
        "  end\n"
        "end\n");
    EXPECT_TRUE(analysis.diagnostics.empty());
    zarnu_test::expect_spaces(analysis.root, {
        {{}, SpaceKind::unit(), std::nullopt, {0, 190, 1, 14}, {{"nom.functions", 4}, {"nom.closures", 1}}},
        {{0}, SpaceKind::class_(), "Outer", {0, 189, 1, 13}, {{"loc.sloc", 13}}},
        {{0, 0}, SpaceKind::class_(), "Foo", {15, 163, 2, 10},
         {{"npm", 3}, {"npm.class_methods", 4}, {"npa.class_attributes", 1}, {"npa", 0}, {"loc.sloc", 9}}},
        {{0, 0, 0}, SpaceKind::function(), "bar", {40, 60, 4, 4}, {{"loc.sloc", 1}}},
        {{0, 0, 1}, SpaceKind::function(), "_baz", {65, 78, 5, 5}, {}},
        {{0, 0, 2}, SpaceKind::function(), "__qux__", {83, 99, 6, 6}, {}},
        {{0, 0, 3}, SpaceKind::function(), "make", {104, 157, 7, 9}, {}},
        // The lambda is one space: the block inside it is not.
        {{0, 0, 3, 0}, SpaceKind::closure(), std::nullopt, {124, 149, 8, 8}, {{"nargs", 0}}},
        {{0, 1}, SpaceKind::class_(), std::nullopt, {166, 185, 11, 12}, {}},
    });
}

TEST(RubyAnalyzer, CodeAndCommentLines) {
    const SnippetCase cases[] = {
        // The else of a case, a bare rescue and ensure are no code lines;
        // the end keywords of methods and conditionals are.
        {"case else", "def f(x)\n  case x\n  when 1\n    a\n  else\n    b\n  end\nend\n", "f", "loc.ploc", 7},
        {"if else", "if a\n  b\nelse\n  c\nend\n", "", "loc.ploc", 5},
        {"unless else", "unless a\n  b\nelse\n  c\nend\n", "", "loc.ploc", 4},
        {"rescue ensure", "begin\n  a\nrescue\n  b\nensure\n  c\nend\n", "", "loc.ploc", 5},
        {"block end", "[1].each do |x|\n  x\nend\n", "", "loc.ploc", 2},
        {"lambda brace", "f = -> {\n  1\n}\n", "", "loc.ploc", 2},
        {"class end", "class A\n  X = 1\nend\n", "", "loc.ploc", 3},
        {"sloc counts line feeds", "x = 1\n", "", "loc.sloc", 1},
        {"comment in a method", "def f\n  # c\n  1\nend\n# d\n", "f", "loc.cloc", 1},
        {"comment in a method", "def f\n  # c\n  1\nend\n# d\n", "", "loc.cloc", 2},
        {"embedded document", "=begin\na\nb\n=end\nx = 1\n", "", "loc.cloc", 4},
        {"comment after code", "x = 1 # c\n", "", "loc.cloc", 1},
    };
    expect_cases(cases);
}

// A whole file, counted by hand: comments outside every space, a case with
// an else, an endless method, a method body with rescue and ensure clauses.
TEST(RubyAnalyzer, FixtureMetrics) {
    const zarnu_test::MetricCase cases[] = {
        {"shapes.rb", "", "loc.sloc", 47},
        {"shapes.rb", "", "loc.cloc", 4},
        {"shapes.rb", "", "nom.functions", 6},
        {"shapes.rb", "Circle", "npm", 2},
        {"shapes.rb", "Circle", "wmc", 2},
        {"shapes.rb", "Circle", "npa.class_attributes", 0},
        {"shapes.rb", "Rect", "npm.class_methods", 3},
        {"shapes.rb", "Rect", "wmc", 5},
        {"shapes.rb", "describe", "cyclomatic", 3},
        {"shapes.rb", "describe", "cognitive", 2},
        {"shapes.rb", "describe", "loc.sloc", 8},
        {"shapes.rb", "describe", "loc.ploc", 7},
        {"shapes.rb", "total", "cyclomatic", 2},
        {"shapes.rb", "total", "cognitive", 1},
        {"shapes.rb", "total", "nargs", 1},
        {"shapes.rb", "total", "loc.ploc", 7},
        {"shapes.rb", "total", "loc.lloc", 6},
    };
    front_end.expect_fixture_metrics(cases);
}

TEST(RubyAnalyzer, EmptyFile) {
    const auto analysis = front_end.analyze("");
    EXPECT_EQ(analysis.language, zarnu_core::Language::Ruby);
    EXPECT_EQ(analysis.backend.label(), "prism");
    EXPECT_TRUE(analysis.diagnostics.empty());
    EXPECT_TRUE(analysis.root.spaces.empty());
    EXPECT_EQ(analysis.root.span, (zarnu_core::SourceSpan{0, 0, 1, 1}));
    EXPECT_EQ(int_metric(analysis.root, "cyclomatic"), 1);
    EXPECT_EQ(int_metric(analysis.root, "loc.ploc"), 0);

    const auto comment = front_end.analyze("# only a comment\n");
    EXPECT_EQ(int_metric(comment.root, "loc.ploc"), 0);
    EXPECT_EQ(int_metric(comment.root, "loc.cloc"), 1);
}

TEST(RubyAnalyzer, SyntaxErrorsKeepTheTree) {
    const auto analysis = front_end.analyze("def f(\n  x = \nend\ndef g\n  1 +\nend\n");
    ASSERT_GE(analysis.diagnostics.size(), 2u);
    for (const auto& d : analysis.diagnostics) {
        EXPECT_EQ(d.code, "ruby.syntax_error");
        EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
        EXPECT_FALSE(d.span.has_value());
        EXPECT_FALSE(d.message.empty());
    }
    EXPECT_NE(zarnu_test::find_space(analysis.root, "g"), nullptr);

    // The `end` prism supplies at the end of the file is no line of the method.
    const auto unclosed = front_end.analyze("def before(a)\n  a and\n");
    EXPECT_FALSE(unclosed.diagnostics.empty());
    const zarnu_core::MetricSpace* before = zarnu_test::find_space(unclosed.root, "before");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(int_metric(*before, "loc.sloc"), 2);
    EXPECT_EQ(int_metric(*before, "loc.ploc"), 2);
}

// Code nested past prism's limit ends in one fatal diagnostic over an empty
// root, however deep (not an error per level below the limit, nor a parse
// that runs its stack into its heap), and the parser is sound again for the
// next file.
TEST(RubyAnalyzer, UnparsableNestingIsFatalAndRecovers) {
    const std::size_t depth = 100000;
    const std::vector<std::string> hostile = {
        std::string(depth, '[') + std::string(depth, ']'),
        std::string(depth, '(') + "1" + std::string(depth, ')'),
        zarnu_test::repeat("if a\n", depth) + zarnu_test::repeat("end\n", depth),
        zarnu_test::repeat("if a\n", 4000),
        zarnu_test::repeat("a.each do |x|\n", 5000) + "1\n" + zarnu_test::repeat("end\n", 5000),
        "x = " + zarnu_test::repeat("f(", 5000) + "1" + std::string(5000, ')'),
        "x = " + zarnu_test::repeat("{a: ", 5000) + "1" + std::string(5000, '}'),
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text.substr(0, 20));
        const auto analysis = front_end.analyze(text);
        ASSERT_EQ(analysis.diagnostics.size(), 1u);
        EXPECT_EQ(analysis.diagnostics[0].code, "ruby.parse_error");
        EXPECT_EQ(analysis.diagnostics[0].message, "prism failed: nesting too deep");
        EXPECT_EQ(analysis.diagnostics[0].severity, DiagnosticSeverity::Fatal);
        // The whole file as one space, with nothing counted in it.
        EXPECT_TRUE(analysis.root.spaces.empty());
        EXPECT_EQ(analysis.root.span.end_byte, text.size());
        EXPECT_EQ(int_metric(analysis.root, "cyclomatic"), 1);
        EXPECT_EQ(int_metric(analysis.root, "loc.ploc"), 0);

        const auto next = front_end.analyze("def f(a)\n  a + 1\nend\n");
        EXPECT_TRUE(next.diagnostics.empty());
        EXPECT_EQ(int_metric(*zarnu_test::find_space(next.root, "f"), "nargs"), 1);
    }
}

// Valid code just inside prism's nesting limit, and long chains, which the
// parser reads by recursion as deep as the chain is long, are measured.
TEST(RubyAnalyzer, DeepButParsableNesting) {
    struct Case {
        const char* what;
        std::string text;
        std::int64_t cyclomatic;
        std::int64_t ploc;
    };
    const std::vector<Case> cases = {
        {"1,900 blocks", zarnu_test::repeat("a.each do |x|\n", 1900) + "1\n" + zarnu_test::repeat("end\n", 1900), 1, 1901},
        {"3,000 conditionals", zarnu_test::repeat("if a\n", 3000) + "1\n" + zarnu_test::repeat("end\n", 3000), 3001, 6001},
        {"4,500 brackets", "x = " + std::string(4500, '[') + "1" + std::string(4500, ']') + "\n", 1, 1},
        {"a chain of 450,000 +", "a = 1" + zarnu_test::repeat(" + 1", 450000) + "\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto analysis = front_end.analyze(c.text);
        EXPECT_TRUE(analysis.diagnostics.empty()) << analysis.diagnostics.front().message;
        EXPECT_EQ(int_metric(analysis.root, "cyclomatic"), c.cyclomatic);
        EXPECT_EQ(int_metric(analysis.root, "loc.ploc"), c.ploc);
    }
}

TEST(RubyAnalyzer, BrokenInputEndsWithAReport) {
    static const char kControls[] = "x = \"a\0b\"\n\x01\x02 y\n";
    const std::vector<std::string> texts = {
        std::string(kControls, sizeof kControls - 1),
        "x = \"never closed\n",
        "x = <<~EOS\n  body without end\n",
        "def f\n  %w[a b\n",
        "=begin\nnever ended\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto analysis = front_end.analyze(text);
        EXPECT_FALSE(analysis.diagnostics.empty());
        for (const auto& d : analysis.diagnostics) EXPECT_EQ(d.code, "ruby.syntax_error");
    }
}

// Parses run one at a time inside; analyses on several threads give each
// the result it gives alone.
TEST(RubyAnalyzer, ThreadsGetTheirOwnResults) {
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    const std::string plain = "def f(a, b)\n  a if b\nend\n";
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                zarnu_core::SourceFile source("t.rb", t % 2 == 0 ? plain : deep);
                auto result = RubyAnalyzer().analyze(source, zarnu_core::AnalysisOptions{});
                if (!result.ok()) return;
                const auto& analysis = result.value();
                const bool fine = t % 2 == 0 ? analysis.diagnostics.empty() && analysis.root.spaces.size() == 1
                                             : analysis.diagnostics.size() == 1 &&
                                                   analysis.diagnostics[0].code == "ruby.parse_error";
                if (!fine) return;
            }
            ok[t] = 1;
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 1) << "thread " << t;
}

}  // namespace
}  // namespace zarnu_ruby::testing
