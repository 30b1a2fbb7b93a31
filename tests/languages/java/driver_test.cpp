// The Java parse driver: what it writes to standard error, when a parse
// fails, the error nodes recovery leaves in the tree, the line-counting
// tokens, and input that nests or predicts without bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonTokenStream.h"
#include "JavaParser.h"
#include "ParserRuleContext.h"
#include "languages/antlr/lexer_simulator.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "languages/antlr/thread_caches.hpp"
#include "support/decision_growth.hpp"
#include "languages/java/lexer.hpp"
#include "languages/java/parse.hpp"
#include "support/recovery_bound.hpp"
#include "support/rule_contexts.hpp"
#include "tree/ErrorNode.h"
#include "tree/TerminalNode.h"
#include "tree/Trees.h"

namespace {

using zarnu_java::JavaAnalyzer;
using zarnu_java::generated::java_parser::JavaParser;

struct DriverRun {
    std::string lines;  // what the driver wrote
    zarnu_java::ParseResult result;
};

DriverRun run(const std::string& text) {
    std::ostringstream errors;
    auto result = JavaAnalyzer::parse(text, errors);
    return {errors.str(), std::move(result)};
}

// "ok" or "failed".
std::string outcome(const DriverRun& r) { return r.result ? "ok" : "failed"; }

// The nth (from 0) context of `rule` in pre-order, or null.
antlr4::ParserRuleContext* find(antlr4::tree::ParseTree* root, std::size_t rule, std::size_t nth = 0) {
    const auto found = zarnu_test::rule_contexts(root, rule);
    return nth < found.size() ? found[nth] : nullptr;
}

std::string in_method(const std::string& statements) { return "class A { void f() { " + statements + " } }"; }

const std::string kUnitStart =
    "{<EOF>, 'abstract', 'class', 'enum', 'final', 'import', 'interface', 'module', 'non-sealed', 'open', "
    "'package', 'private', 'protected', 'public', 'record', 'sealed', 'static', 'strictfp', ';', '@'}";
const std::string kClassMember =
    "{'abstract', 'boolean', 'byte', 'char', 'class', 'double', 'enum', 'exports', 'final', 'float', 'int', "
    "'interface', 'long', 'module', 'native', 'non-sealed', 'open', 'opens', 'permits', 'private', 'protected', "
    "'provides', 'public', 'record', 'requires', 'sealed', 'short', 'static', 'strictfp', 'synchronized', 'to', "
    "'transient', 'transitive', 'uses', 'var', 'void', 'volatile', 'when', 'with', 'yield', '{', '}', ';', '<', "
    "'@', IDENTIFIER}";
const std::string kBlockStatement =
    "{'abstract', 'assert', 'boolean', 'break', 'byte', 'char', 'class', 'continue', 'do', 'double', 'enum', "
    "'exports', 'final', 'float', 'for', 'if', 'int', 'interface', 'long', 'module', 'new', 'non-sealed', 'open', "
    "'opens', 'permits', 'private', 'protected', 'provides', 'public', 'record', 'requires', 'return', 'sealed', "
    "'short', 'static', 'strictfp', 'super', 'switch', 'synchronized', 'this', 'throw', 'to', 'transitive', 'try', "
    "'uses', 'var', 'void', 'when', 'while', 'with', 'yield', DECIMAL_LITERAL, HEX_LITERAL, OCT_LITERAL, "
    "BINARY_LITERAL, FLOAT_LITERAL, HEX_FLOAT_LITERAL, BOOL_LITERAL, CHAR_LITERAL, STRING_LITERAL, TEXT_BLOCK, "
    "'null', '(', '{', '}', ';', '<', '!', '~', '++', '--', '+', '-', '@', IDENTIFIER}";
const std::string kIdentifier =
    "{'exports', 'module', 'open', 'opens', 'permits', 'provides', 'record', 'requires', 'sealed', 'to', "
    "'transitive', 'uses', 'var', 'when', 'with', 'yield', IDENTIFIER}";

TEST(JavaParseDriver, ErrorLinesAndOutcomes) {
    struct Case {
        const char* name;
        std::string text;
        std::string lines;
        const char* outcome;
    };
    const Case cases[] = {
        {"empty text", "", "", "ok"},
        {"a bare statement cannot start a file: nothing written", "int x = 1;", "", "failed"},
        {"nor after a stray token that is deleted", "x int x = 1;", "", "failed"},
        {"one stray token before a class is deleted", "int class A {}",
         "line 1:0 extraneous input 'int' expecting " + kUnitStart + "\n", "ok"},
        {"a character no token starts", "class A {}\n\n# \n", "line 3:0 token recognition error at: '#'\n", "ok"},
        {"a control character", "class A {\x01}", "line 1:9 token recognition error at: '\\u{1}'\n", "ok"},
        {"missing ';' before '}'", in_method("int x = 1"), "line 1:31 missing ';' at '}'\n", "ok"},
        {"missing ')' before ';'", in_method("x = (a + b;"), "line 1:31 missing ')' at ';'\n", "ok"},
        {"missing identifier, a token-set match", "class { }", "line 1:6 missing " + kIdentifier + " at '{'\n",
         "ok"},
        {"two stray tokens at a loop's first turn cannot both be deleted", "class A { ) ) void f() {} }",
         "line 1:10 mismatched input ')' expecting " + kClassMember + "\n", "ok"},
        {"at a later turn a run of stray tokens goes with one report", "class A { void f() {} ) ) void g() {} }",
         "line 1:22 extraneous input ')' expecting " + kClassMember + "\n", "ok"},
        {"end of input in a class body: the missing '}' is conjured", "class A {",
         "line 1:9 missing '}' at '<EOF>'\n", "ok"},
        {"two tokens missing at the end cannot both be conjured", "class A { void f() {",
         "line 1:20 mismatched input '<EOF>' expecting " + kBlockStatement + "\nline 1:20 missing '}' at '<EOF>'\n",
         "ok"},
        // Quoted source text is escaped: the report stays on its one line.
        {"a line break is escaped in a mismatch", "package \"\"\"\nx\"\"\";",
         "line 1:8 mismatched input '\"\"\"\\nx\"\"\"' expecting " + kIdentifier + "\n", "ok"},
        {"invalid UTF-8 reads as U+FFFD", "class A { String s = \"\xFE\"; }", "", "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriverRun r = run(c.text);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(outcome(r), c.outcome);
    }
}

TEST(JavaParseDriver, NoViableAlternativeShowsLineBreaksEscaped) {
    const DriverRun r = run(in_method("x = a\n[] b;"));
    EXPECT_NE(r.lines.find("line 2:3 no viable alternative at input 'a\\n[] b'\n"), std::string::npos) << r.lines;
}

TEST(JavaParseDriver, ConjuredTokensAreErrorNodes) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t rule;
        std::size_t nth;    // which context of the rule, in pre-order
        std::size_t child;  // index of the error node among its children
        std::string token_text;
    };
    const Case cases[] = {
        {"missing ';'", in_method("int x = 1"), JavaParser::RuleBlockStatement, 0, 1, "<missing ';'>"},
        {"missing ')': third child of primary", in_method("x = (a + b;"), JavaParser::RulePrimary, 1, 2,
         "<missing ')'>"},
        {"a set match conjures its smallest type", "class { }", JavaParser::RuleIdentifier, 0, 0,
         "<missing 'exports'>"},
        {"missing '}' at the end of input", "class A {\n  int x = 1;\n", JavaParser::RuleClassBody, 0, 2,
         "<missing '}'>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriverRun r = run(c.text);
        ASSERT_TRUE(r.result.ok());
        auto* ctx = find(r.result->tree, c.rule, c.nth);
        ASSERT_NE(ctx, nullptr);
        ASSERT_GT(ctx->children.size(), c.child);
        auto* error = dynamic_cast<antlr4::tree::ErrorNode*>(ctx->children[c.child]);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getSymbol()->getText(), c.token_text);
    }
    // The token after a conjured one is still matched by what follows.
    const DriverRun r = run(in_method("int x = 1"));
    auto* block = find(r.result->tree, JavaParser::RuleBlock);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->children.back()->getText(), "}");
}

TEST(JavaParseDriver, TreeAndComments) {
    // Comments are whole tokens: a comment marker in a string is code.
    const DriverRun r = run("/* a\n b */ class A { String s = \"//\"; } // end\n");
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.lines, "");
    auto* unit = dynamic_cast<antlr4::ParserRuleContext*>(r.result->tree);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getRuleIndex(), JavaParser::RuleCompilationUnit);
    EXPECT_EQ(unit->getStart()->getText(), "class");
    EXPECT_EQ(unit->getStop()->getType(), antlr4::Token::EOF);
    EXPECT_EQ(r.result->comments, (std::vector<zarnu_antlr::comments::Comment>{{0, 10, 0, 1}, {40, 46, 1, 1}}));

    // Empty and comment-only texts: a compilationUnit holding EOF.
    for (const std::string text : {"", "// only\n/* comments */\n"}) {
        const DriverRun e = run(text);
        ASSERT_TRUE(e.result.ok());
        auto* root = dynamic_cast<antlr4::ParserRuleContext*>(e.result->tree);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->children.size(), 1u);
        EXPECT_EQ(root->children[0]->getText(), "<EOF>");
        EXPECT_EQ(e.result->comments.size(), text.empty() ? 0u : 2u);
    }
}

TEST(JavaParseDriver, SameResultOnSeveralThreads) {
    const std::string text = in_method("int x = 1") + "\nclass B<T> { void g() { if (a) b(); else if (c) d(); } }";
    const DriverRun once = run(text);
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 3; ++k) seen[i] = run(text).lines;
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, once.lines);
}

TEST(JavaParseDriver, PredictionCacheBelongsToTheCallingThread) {
    // The parse runs on a helper thread but fills the cache the caller holds.
    ASSERT_TRUE(run(in_method("x = a + b * c; if (a) b(); else c();")).result.ok());
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "t.java");
    zarnu_java::JavaLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    JavaParser parser(&tokens);
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(parser.getATN());
    EXPECT_GT(cache.state_count(), 0u);
    cache.reset();
    EXPECT_EQ(cache.state_count(), 0u);
    const DriverRun again = run(in_method("int x = 1"));
    EXPECT_EQ(again.lines, "line 1:31 missing ';' at '}'\n");
    EXPECT_GT(cache.state_count(), 0u);
}

// Input that nests or predicts without bound ends with a tree or with a
// failure that says why, never with a crash.
TEST(JavaParseDriver, UnboundedInputEndsWithAReason) {
    const std::size_t n = 10000;
    std::string parens, blocks, else_ifs = "if (a) {}", lambdas, sum = "x = a";
    for (std::size_t i = 0; i < n; ++i) {
        parens += '(';
        blocks += '{';
        else_ifs += " else if (a) {}";
        lambdas += "x -> ";
    }
    parens = "x = " + parens + "a" + std::string(n, ')') + ";";
    blocks += std::string(n, '}');
    lambdas = "f = " + lambdas + "x;";
    // Long enough to fail if terms nested; the bench times 100,000 terms.
    for (std::size_t i = 0; i < 1500; ++i) sum += " + a";
    sum += ";";
    struct Case {
        const char* name;
        std::string text;
        std::string reason;  // empty: the parse succeeds
    };
    const Case cases[] = {
        {"nested parentheses", in_method(parens), "rules nest deeper than"},
        {"nested blocks", in_method(blocks), "rules nest deeper than"},
        {"else-if chain", in_method(else_ifs), "rules nest deeper than"},
        {"chained lambdas", in_method(lambdas), "prediction work above"},
        {"a long sum", in_method(sum), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriverRun r = run(c.text);
        if (c.reason.empty()) {
            EXPECT_TRUE(r.result.ok());
            EXPECT_EQ(r.lines, "");
        } else {
            ASSERT_FALSE(r.result.ok());
            EXPECT_EQ(r.result.error().reason.rfind(c.reason, 0), 0u) << r.result.error().reason;
            EXPECT_EQ(r.lines, "");
        }
    }
}

// Whether a parse stays within the prediction-work limit does not depend on
// what the thread parsed before: a chain of lambdas that stops the parse on
// a fresh thread stops it after a shorter chain too (whose predictions are
// then cached), and spends the same work. The parse's own limits, with an
// allowance small enough for short chains: the dearest prediction of 10
// lambdas needs about 30,000 work, that of 20 about 58,000.
TEST(JavaParseDriver, LimitOutcomeIndependentOfEarlierParses) {
    const auto chain = [](std::size_t n) {
        std::string lambdas;
        for (std::size_t i = 0; i < n; ++i) lambdas += "x -> ";
        return in_method("f = " + lambdas + "x;");
    };
    auto limits = zarnu_java::java_parse_limits();
    limits.work_absolute = 40'000;
    limits.work_per_token = 0;
    struct Spent {
        std::uint64_t work = 0;
        std::string outcome;
    };
    // `text` on a fresh thread, after `earlier` there.
    const auto after = [&limits](const std::string& earlier, const std::string& text) {
        Spent s;
        std::thread([&] {
            std::ostringstream errors;
            if (!earlier.empty()) zarnu_java::parse_java(earlier, errors, limits);
            zarnu_antlr::ParseBudget spent;
            const auto result = zarnu_java::parse_java(text, errors, limits, &spent);
            s = {spent.prediction_work, result ? "ok" : result.error().reason};
        }).join();
        return s;
    };
    const struct {
        std::size_t n;
        const char* outcome;
    } cases[] = {{10, "ok"}, {20, "prediction work above"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const Spent alone = after("", chain(c.n));
        EXPECT_EQ(alone.outcome.rfind(c.outcome, 0), 0u) << alone.outcome;
        for (const std::string& earlier : {chain(10), chain(15), in_method("g = y -> y + 1;")}) {
            const Spent warm = after(earlier, chain(c.n));
            EXPECT_EQ(warm.outcome, alone.outcome);
            EXPECT_EQ(warm.work, alone.work);
        }
    }
}

}  // namespace

// A lexer that set a work limit for itself keeps it through the driver, and
// the stop ends the parse with its reason. (The Java lexer sets none; this
// one allows a single configuration per character, which a name of two
// letters already exceeds.)
TEST(JavaParseDriver, LexerWorkLimitBecomesTheFailure) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>("class AB {}"), "t.java");
    zarnu_java::JavaLexer lexer(&chars);
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(lexer.getATN());
    lexer.setInterpreter(new zarnu_antlr::ThreadLexerSimulator(&lexer, lexer.getATN(), cache.decisions(),
                                                               cache.contexts(), zarnu_antlr::LexerWorkLimit{1}));
    antlr4::CommonTokenStream tokens(&lexer);
    JavaParser parser(&tokens);
    const auto failure = zarnu_antlr::run_parse(lexer, tokens, parser, zarnu_java::java_parse_limits(),
                                                [&] { parser.compilationUnit(); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->rfind("lexer work above 1 configurations per character at line 1:", 0), 0u) << *failure;
}

// Running out of memory is no failure of the file's: it reaches the caller
// (which reports it), and the parser's cache keeps what the parse cached.
TEST(JavaParseDriver, RunningOutOfMemoryReachesTheCaller) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>("class A { void f() { x = a + b; } }"),
                                        "t.java");
    zarnu_java::JavaLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    JavaParser parser(&tokens);
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(parser.getATN());
    std::size_t states = 0;
    EXPECT_THROW(zarnu_antlr::run_parse(lexer, tokens, parser, zarnu_java::java_parse_limits(),
                                        [&] {
                                            parser.compilationUnit();
                                            states = cache.state_count();
                                            EXPECT_GT(states, 0u);
                                            throw std::bad_alloc();
                                        }),
                 std::bad_alloc);
    // Only whole steps were cached (other threads may be reading them):
    // they stay.
    EXPECT_EQ(cache.state_count(), states);
    EXPECT_TRUE(run(in_method("x = a + b;")).result.ok());
}

namespace {

// A whole parse as text: the reports, then the tree or the failure.
std::string parse_text(const std::string& text, const zarnu_antlr::ParseLimits& limits,
                       zarnu_antlr::ParseBudget* spent = nullptr) {
    static const std::vector<std::string> names = [] {
        zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "");
        zarnu_java::JavaLexer lexer(&chars);
        antlr4::CommonTokenStream tokens(&lexer);
        return JavaParser(&tokens).getRuleNames();
    }();
    std::ostringstream errors;
    const auto result = zarnu_java::parse_java(text, errors, limits, spent);
    if (!result) return errors.str() + "failed: " + result.error().reason;
    return errors.str() + antlr4::tree::Trees::toStringTree(result->tree, names);
}

}  // namespace

// The parse tries context-free prediction first; whatever happens, the
// result is the full-context parse's. A generic call needs no full context
// (a name after a class type ends it): the first attempt builds the tree
// also with full-context prediction nowhere.
TEST(JavaParseDriver, ContextFreeFirstAttemptChangesNothing) {
    struct Case {
        const char* name;
        std::string text;
        bool keep_full_context;   // the decisions that need it keep it
        bool full_context_stage;  // the first attempt met a syntax error
    };
    const std::string generic_call = in_method("List<String> l = Collections.<String>emptyList();");
    const std::string generic_pattern = in_method("if (e instanceof Entry<K, V> entry) { entry.f(); }");
    const Case cases[] = {
        {"context-free prediction suffices", in_method("x = a + b * c; if (a) b(); else c();"), true, false},
        {"a generic call", generic_call, true, false},
        {"a generic call, context-free throughout", generic_call, false, false},
        // Context-free prediction reads the pattern's type as the whole
        // operand and its name as a stray token.
        {"a generic type pattern", generic_pattern, true, false},
        {"a generic type pattern, context-free throughout", generic_pattern, false, true},
        {"missing ';'", in_method("int x = 1"), true, true},
        {"missing ')'", in_method("x = (a + b;"), true, true},
        {"a stray token before a class", "int class A {}", true, true},
        {"an entry rule that fails", "int x = 1;", true, true},
    };
    zarnu_antlr::ParseLimits full_context = zarnu_java::java_parse_limits();
    full_context.sll_first = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarnu_antlr::ParseLimits limits = zarnu_java::java_parse_limits();
        if (!c.keep_full_context) {
            limits.full_context_decisions.clear();
            limits.full_context_from_start.clear();
        }
        zarnu_antlr::ParseBudget spent;
        const std::string two_stage = parse_text(c.text, limits, &spent);
        EXPECT_EQ(spent.full_context_stage, c.full_context_stage);
        EXPECT_EQ(two_stage, parse_text(c.text, full_context));
    }
}

// A name after a class type ends the type, whether the type had type
// arguments (decision 68) or dotted parts (decision 71): the tree is the
// runtime's own, and the thread's cache learns nothing per parameter list,
// also without full-context prediction anywhere. (When two names in a row
// could form one type, a context-free look-ahead read every list to its end
// and kept each new one.)
TEST(JavaParseDriver, TypeThenNameKeepsTheTreeAndLearnsNoParameterList) {
    static const std::vector<std::string> names = [] {
        zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "");
        zarnu_java::JavaLexer lexer(&chars);
        antlr4::CommonTokenStream tokens(&lexer);
        return JavaParser(&tokens).getRuleNames();
    }();
    const std::string texts[] = {
        "class C { void f(Foo x, Bar<Baz> y, a.b.C<T>.D z, int[] w) {} }",
        in_method("Foo x = 1; a.b.C<T>.D y; List<String> l = Collections.<String>emptyList();"),
        in_method("A c; A<T>.B<U> d; a.B<T>.C e;"),
        in_method("for (Foo x : xs) {} try (Res r = open()) {} catch (IOException | Bad e) {}"),
        in_method("g((Foo x, Bar y) -> x); if (o instanceof Foo f && f.ok()) {} Object o = (Foo) x;"),
        "record R(Foo x, Bar<Y> y) { R { } } interface I { Foo f(Bar b); }",
        "class C { Foo x, y; Outer.@A Inner z; java.lang.@A String s; }",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        zarnu_antlr::ParseBundle<zarnu_java::JavaLexer, JavaParser> runtime(text, {JavaParser::RuleCompilationUnit});
        const std::string expected = antlr4::tree::Trees::toStringTree(runtime.parser.compilationUnit(), names);
        ASSERT_TRUE(runtime.parser_errors.errors().empty());
        EXPECT_EQ(parse_text(text, zarnu_java::java_parse_limits()), expected);
    }

    // Methods whose parameter lists differ in their token types, `first`
    // on: the types of each list spell the number in base 6.
    const auto methods = [](std::size_t first, std::size_t count) {
        const char* types[] = {"int", "String", "List<String>", "a.b.C", "Foo[]", "Map<K, Bar<V>>"};
        std::string text = "class C {\n";
        for (std::size_t i = first; i < first + count; ++i) {
            text += "  void m" + std::to_string(i) + "(";
            for (std::size_t n = i, k = 0; n > 0 || k == 0; n /= 6, ++k) {
                text += std::string(k > 0 ? ", " : "") + types[n % 6] + " p" + std::to_string(k);
            }
            text += ") {}\n";
        }
        return text + "}\n";
    };
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "");
    zarnu_java::JavaLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    JavaParser parser(&tokens);
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(parser.getATN());
    const auto parse = [](const std::string& text, const zarnu_antlr::ParseLimits& limits) {
        std::ostringstream errors;
        EXPECT_TRUE(zarnu_java::parse_java(text, errors, limits));
        EXPECT_EQ(errors.str(), "");
    };
    zarnu_antlr::ParseLimits context_free = zarnu_java::java_parse_limits();
    context_free.full_context_decisions.clear();
    context_free.full_context_from_start.clear();
    const zarnu_test::DecisionGrowth ways[] = {
        {"as configured", zarnu_java::java_parse_limits(), false},
        {"context-free throughout", context_free, false},
    };
    for (const std::size_t decision : {68u, 71u}) {
        SCOPED_TRACE(decision);
        zarnu_test::expect_decision_growth(cache, decision, parse, methods(1, 30), methods(40, 150), ways);
    }
}

// Stacked annotations: whether each is a modifier or begins the member's
// type only the token after the last one tells, so the decision at each
// reads to the end of the stack. The look-aheads meet where an earlier one
// passed, so the work grows with the stack's length, not its square, and
// the tree is the one the runtime's own prediction builds.
TEST(JavaParseDriver, StackedAnnotationsCostLinearWorkAndKeepTheTree) {
    const auto annotations = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) {
            text += "@A" + std::to_string(i % 7) + "(value = \"v\", n = " + std::to_string(i) + ")\n";
        }
        return text;
    };
    struct Member {
        const char* name;
        std::string before, after;
    };
    const Member members[] = {
        {"method", "class C {\n", "public String f(int a) { return null; }\n}\n"},
        {"field", "class C {\n", "private java.util.List<String> xs;\n}\n"},
        {"interface method", "interface C {\n", "String f();\n}\n"},
        {"parameter", "class C {\nvoid f(\n", "String a) {}\n}\n"},
        {"local", "class C {\nvoid f() {\n", "final String a = null;\n}\n}\n"},
        {"class", "", "public class C {}\n"},
    };
    static const std::vector<std::string> names = [] {
        zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "");
        zarnu_java::JavaLexer lexer(&chars);
        antlr4::CommonTokenStream tokens(&lexer);
        return JavaParser(&tokens).getRuleNames();
    }();
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        // The runtime's prediction, without the driver's.
        const std::string text = m.before + annotations(40) + m.after;
        zarnu_antlr::ParseBundle<zarnu_java::JavaLexer, JavaParser> runtime(text, {JavaParser::RuleCompilationUnit});
        const std::string expected = antlr4::tree::Trees::toStringTree(runtime.parser.compilationUnit(), names);
        EXPECT_EQ(parse_text(text, zarnu_java::java_parse_limits()), expected);

        std::uint64_t work[2] = {};
        for (std::size_t i = 0; i < 2; ++i) {
            zarnu_antlr::ParseBudget spent;
            std::ostringstream errors;
            ASSERT_TRUE(zarnu_java::parse_java(m.before + annotations(1000 << i) + m.after, errors,
                                               zarnu_java::java_parse_limits(), &spent));
            EXPECT_EQ(errors.str(), "");
            work[i] = spent.prediction_work;
        }
        EXPECT_LE(work[1], work[0] * 22 / 10) << work[0] << " then " << work[1];
    }
}

// Bracket nesting deeper than the rule-depth limit can hold stops the parse
// before any prediction, and never where the parse itself would get
// through: with the check and without it the outcome is the same at every
// depth around the limit.
TEST(JavaParseDriver, BracketDepthStopsOnlyWhatTheRuleDepthWould) {
    struct Shape {
        const char* name;
        std::string open, inner, close;
    };
    const Shape shapes[] = {
        {"parentheses", "(", "a", ")"},
        {"indexes", "a[", "0", "]"},
        {"blocks", "{", "", "}"},
        {"array initializers", "{", "1", "}"},
    };
    // Without the work limit, which a cached prediction spends less of: the
    // rule depth alone decides.
    zarnu_antlr::ParseLimits limits = zarnu_java::java_parse_limits();
    limits.max_rule_depth = 60;
    limits.work_absolute = UINT64_MAX / 2;
    for (const Shape& shape : shapes) {
        for (std::size_t n = 1; n <= 70; ++n) {
            std::string nested;
            for (std::size_t i = 0; i < n; ++i) nested += shape.open;
            nested += shape.inner;
            for (std::size_t i = 0; i < n; ++i) nested += shape.close;
            const std::string name = shape.name;
            const std::string text = name == "blocks"               ? in_method(nested)
                                     : name == "array initializers" ? "class A { int[] x = " + nested + "; }"
                                                                    : in_method("x = " + nested + ";");
            SCOPED_TRACE(shape.name + (" " + std::to_string(n)));
            std::ostringstream errors;
            const auto checked = zarnu_java::parse_java(text, errors, limits);

            zarnu_antlr::ParseBundle<zarnu_java::JavaLexer, JavaParser> bundle(text, {JavaParser::RuleCompilationUnit});
            const auto unchecked = zarnu_antlr::run_parse(bundle.lexer, bundle.tokens, bundle.parser, limits,
                                                          [&] { bundle.parser.compilationUnit(); });
            ASSERT_EQ(checked.ok(), !unchecked.has_value());
            if (unchecked) {
                EXPECT_EQ(checked.error().reason, *unchecked);
            }
        }
    }
    // 100,000 parentheses: stopped before the first prediction.
    zarnu_antlr::ParseBudget spent;
    const std::string deep = in_method("x = " + std::string(100000, '(') + "a" + std::string(100000, ')') + ";");
    std::ostringstream errors;
    const auto result = zarnu_java::parse_java(deep, errors, zarnu_java::java_parse_limits(), &spent);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().reason, "rules nest deeper than 1000");
    EXPECT_TRUE(result.error().limit_reached);
    EXPECT_EQ(spent.prediction_work, 0u);
    EXPECT_EQ(errors.str(), "");
}

// A syntax error in a large class: the recovering parse's full-context
// look-aheads read on to it from the statements before it, so past their
// bound the file is read on with the first attempt's predictions, which
// gives the reports of the unbounded recovery. Valid code spends nothing.
TEST(JavaParseDriver, RecoveryWorkIsBounded) {
    const auto text = [](bool error) {
        std::string out = "class A {\n";
        for (int i = 0; i < 200; ++i) {
            out += "    void m" + std::to_string(i) + "(int[] b, int[] c) {\n        if (b.length > " +
                   std::to_string(i) + ") {\n" + (error && i == 150 ? "      )" : "       ") +
                   " System.arraycopy(b, 1, c, 1, b.length - 1);\n        }\n    }\n";
        }
        return out + "}\n";
    };
    const auto parse = [](const std::string& source, const zarnu_antlr::ParseLimits& limits,
                          zarnu_antlr::ParseBudget* spent) {
        std::ostringstream errors;
        const auto result = zarnu_java::parse_java(source, errors, limits, spent);
        EXPECT_TRUE(result.ok());
        return errors.str() + std::to_string(result.ok() ? result.value().reports.places.size() : 0) + " errors";
    };
    zarnu_antlr::ParseLimits unbounded = zarnu_java::java_parse_limits();
    unbounded.recovery_work_absolute = 0;
    unbounded.recovery_work_per_token = 0;
    zarnu_test::expect_bounded_recovery(parse, text(true), text(false), unbounded,
                                        "line 754:6 extraneous input ')' expecting ");
}
