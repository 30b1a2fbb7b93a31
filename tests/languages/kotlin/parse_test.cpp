// The Kotlin parse: the trees the grammar builds, which entry rule accepts
// what, what is written to standard error, the line tokens, and input that
// nests without bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonTokenStream.h"
#include "KotlinParser.h"
#include "ParserRuleContext.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "languages/antlr/thread_caches.hpp"
#include "languages/kotlin/lexer.hpp"
#include "languages/kotlin/parse.hpp"
#include "support/decision_growth.hpp"
#include "support/recovery_bound.hpp"
#include "support/rule_contexts.hpp"
#include "tree/Trees.h"

namespace {

using zarnu_kotlin::KotlinAnalyzer;
using zarnu_kotlin::generated::kotlin_parser::KotlinParser;

struct ParseRun {
    std::string lines;  // what the parse wrote
    zarnu_kotlin::ParseResult result;
};

ParseRun run(const std::string& text, bool script) {
    std::ostringstream errors;
    auto result = KotlinAnalyzer::parse_entry(text, script, errors);
    return {errors.str(), std::move(result)};
}

const std::vector<std::string>& rule_names() {
    static const std::vector<std::string> names = [] {
        zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "");
        zarnu_kotlin::KotlinLexer lexer(&chars);
        antlr4::CommonTokenStream tokens(&lexer);
        KotlinParser parser(&tokens);
        return parser.getRuleNames();
    }();
    return names;
}

// The nth (from 0) context of `rule` in pre-order, or null.
antlr4::ParserRuleContext* find(antlr4::tree::ParseTree* root, std::size_t rule, std::size_t nth = 0) {
    const auto found = zarnu_test::rule_contexts(root, rule);
    return nth < found.size() ? found[nth] : nullptr;
}

// A subtree as one LISP-style line; the runtime writes a line break as \n.
std::string lisp(antlr4::tree::ParseTree* tree) { return antlr4::tree::Trees::toStringTree(tree, rule_names()); }

// The chain of single-child contexts from an expression down to a primary
// expression.
std::string expression_of(const std::string& primary) {
    const char* chain[] = {"expression", "disjunction", "conjunction", "equality", "comparison",
                           "genericCallLikeComparison", "infixOperation", "elvisExpression",
                           "infixFunctionCall", "rangeExpression", "additiveExpression",
                           "multiplicativeExpression", "asExpression", "prefixUnaryExpression",
                           "postfixUnaryExpression", "primaryExpression"};
    std::string open, close;
    for (const char* rule : chain) {
        open += "(" + std::string(rule) + " ";
        close += ")";
    }
    return open + primary + close;
}

std::string user_type(const std::string& name) {
    return "(userType (simpleUserType (simpleIdentifier " + name + ")))";
}

// Subtrees as the grammar's rule descriptions give them.
TEST(KotlinParse, Trees) {
    struct Case {
        const char* text;
        bool script;
        std::size_t rule;
        std::size_t nth;
        std::string tree;
    };
    const Case cases[] = {
        {"", false, KotlinParser::RuleKotlinFile, 0, "(kotlinFile packageHeader importList <EOF>)"},
        {"", true, KotlinParser::RuleScript, 0, "(script packageHeader importList <EOF>)"},
        {"@file:[A B]", false, KotlinParser::RuleFileAnnotation, 0,
         "(fileAnnotation @ file : [ (unescapedAnnotation " + user_type("A") + ") (unescapedAnnotation " +
             user_type("B") + ") ])"},
        // The identifier stops before ".*".
        {"import a.b.*\n", false, KotlinParser::RuleImportHeader, 0,
         "(importHeader import (identifier (simpleIdentifier a) . (simpleIdentifier b)) . * (semi \\n))"},
        // A line break before a dot continues the name.
        {"package a\n.b", false, KotlinParser::RulePackageHeader, 0,
         "(packageHeader package (identifier (simpleIdentifier a) \\n . (simpleIdentifier b)))"},
        {"fun interface F { }", false, KotlinParser::RuleClassDeclaration, 0,
         "(classDeclaration fun interface (simpleIdentifier F) (classBody { classMemberDeclarations }))"},
        // The braces on the next line are the body, not a lambda statement.
        {"fun g() {\nfun f()\n{ }\n}", false, KotlinParser::RuleFunctionDeclaration, 1,
         "(functionDeclaration fun (simpleIdentifier f) (functionValueParameters ( )) \\n "
         "(functionBody (block { statements })))"},
        // A return takes no value from the next line.
        {"fun g() {\nreturn\nx\n}", false, KotlinParser::RuleJumpExpression, 0, "(jumpExpression return)"},
        // An else goes to the innermost if that can take it.
        {"val v = if (a) if (b) c else d", false, KotlinParser::RuleIfExpression, 1,
         "(ifExpression if ( " + expression_of("(simpleIdentifier b)") + " ) (controlStructureBody (statement " +
             expression_of("(simpleIdentifier c)") + ")) else (controlStructureBody (statement " +
             expression_of("(simpleIdentifier d)") + ")))"},
        {"val v = if (a) c\n;\nelse d", false, KotlinParser::RuleIfExpression, 0,
         "(ifExpression if ( " + expression_of("(simpleIdentifier a)") + " ) (controlStructureBody (statement " +
             expression_of("(simpleIdentifier c)") + ")) \\n ; \\n else (controlStructureBody (statement " +
             expression_of("(simpleIdentifier d)") + ")))"},
        {"val v = if (a) else d", false, KotlinParser::RuleIfExpression, 0,
         "(ifExpression if ( " + expression_of("(simpleIdentifier a)") + " ) else (controlStructureBody (statement " +
             expression_of("(simpleIdentifier d)") + ")))"},
        // Accessors in either order; the line breaks before them are the
        // property's, as is a semi before a lone accessor.
        {"var x\nset(v) {}\nget", false, KotlinParser::RulePropertyDeclaration, 0,
         "(propertyDeclaration var (variableDeclaration (simpleIdentifier x)) \\n (setter set ( "
         "(functionValueParameterWithOptionalType (parameterWithOptionalType (simpleIdentifier v))) ) "
         "(functionBody (block { statements }))) \\n (getter get))"},
        {"var x get() = 1; set", false, KotlinParser::RulePropertyDeclaration, 0,
         "(propertyDeclaration var (variableDeclaration (simpleIdentifier x)) (getter get ( ) (functionBody = " +
             expression_of("(literalConstant 1)") + ")) (semi ;) (setter set))"},
        {"var x;\n;get", false, KotlinParser::RulePropertyDeclaration, 0,
         "(propertyDeclaration var (variableDeclaration (simpleIdentifier x)) ; \\n (semi ;) (getter get))"},
        {"val y = when (val x = z) { else -> 1 }", false, KotlinParser::RuleWhenSubject, 0,
         "(whenSubject ( val (variableDeclaration (simpleIdentifier x)) = " +
             expression_of("(simpleIdentifier z)") + " ))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParseRun r = run(c.text, c.script);
        ASSERT_TRUE(r.result.ok()) << r.result.error().reason;
        EXPECT_EQ(r.lines, "");
        EXPECT_EQ(r.result->syntax_errors, 0u);
        auto* node = find(r.result->root, c.rule, c.nth);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(lisp(node), c.tree);
    }
}

// The invoking state of each child context: where the parent called it.
TEST(KotlinParse, InvokingStates) {
    struct Case {
        const char* text;
        bool script;
        std::size_t rule;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"#!/bin/k\n\n@file:A\npackage p\nimport q\nclass C\n", false, KotlinParser::RuleKotlinFile,
         {392, 401, 407, 408, 409}},
        {"#!/bin/k\n\n@file:A\npackage p\nimport q\nf()\n", true, KotlinParser::RuleScript,
         {417, 426, 432, 433, 434, 435}},
        {"val x = f(a) { }", false, KotlinParser::RuleCallSuffix, {2496, 2499}},
        {"val x = f(a)", false, KotlinParser::RuleCallSuffix, {2500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParseRun r = run(c.text, c.script);
        ASSERT_TRUE(r.result.ok()) << r.result.error().reason;
        EXPECT_EQ(r.lines, "");
        auto* node = find(r.result->root, c.rule);
        ASSERT_NE(node, nullptr);
        std::vector<int> states;
        for (auto* child : node->children) {
            if (auto* ctx = dynamic_cast<antlr4::ParserRuleContext*>(child)) states.push_back(ctx->invokingState);
        }
        EXPECT_EQ(states, c.states);
    }
}

// Which entry rule accepts a text; a failed entry rule writes nothing.
TEST(KotlinParse, EntryRules) {
    struct Case {
        const char* text;
        bool script;
        bool ok;
        std::size_t syntax_errors;
        std::string lines;
    };
    const Case cases[] = {
        {"println(\"hi\")\n", false, false, 0, ""},
        {"println(\"hi\")\n", true, true, 0, ""},
        {"}}}", false, false, 0, ""},
        {"}}}", true, false, 0, ""},
        {"class A\nfun f() = 1\n", false, true, 0, ""},
        // A script's last statement without its separator: the property's
        // last decision finds nothing that EOF may follow and takes the
        // alternative after which the missing separator lets the input end.
        {"val x = 1", true, true, 1, "line 1:9 missing {NL, ';'} at '<EOF>'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.script ? " as a script" : " as a file"));
        const ParseRun r = run(c.text, c.script);
        ASSERT_EQ(r.result.ok(), c.ok);
        EXPECT_EQ(r.lines, c.lines);
        if (c.ok) {
            EXPECT_EQ(r.result->syntax_errors, c.syntax_errors);
        }
    }
}

// Recovery inside the grammar: the reports come sorted, after the parse, and
// each counts.
TEST(KotlinParse, RecoveredErrors) {
    const ParseRun r = run("class A {\nfun f() { val = 1 }\n}\nfun g() { x.. }\n", false);
    ASSERT_TRUE(r.result.ok());
    EXPECT_NE(r.lines, "");
    std::size_t lines = 0;
    for (const char c : r.lines) lines += c == '\n';
    EXPECT_EQ(r.result->syntax_errors, lines);
    EXPECT_LT(r.lines.find("line 2:"), r.lines.find("line 4:"));
}

// A closing token missing at the end of input is conjured by the match that
// meets the end: one report, and an error node in its place. The decisions
// before it (a property's end, at a line break) choose the alternative
// after which one missing token lets the input end.
TEST(KotlinParse, MissingTokenAtTheEndIsConjured) {
    struct Case {
        const char* name;
        std::string text;
        std::string lines;
        std::string node;
    };
    const Case cases[] = {
        {"a class body", "class A {\n  val x = 1\n", "line 3:0 missing '}' at '<EOF>'\n", "<missing '}'>"},
        {"a function body", "fun f() {\n val x = 1\n", "line 3:0 missing '}' at '<EOF>'\n", "<missing '}'>"},
        {"a string", "val s = \"abc", "line 1:12 missing QUOTE_CLOSE at '<EOF>'\n", "<missing QUOTE_CLOSE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseRun r = run(c.text, false);
        ASSERT_TRUE(r.result.ok());
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.result->syntax_errors, 1u);
        EXPECT_NE(lisp(r.result->root).find(c.node), std::string::npos) << lisp(r.result->root);
    }
}

// The comments of the whole text, also what the parser never read.
TEST(KotlinParse, Comments) {
    const ParseRun r = run("// one\nval x = 1 /* two\nthree */\n/** four */\n", false);
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.result->comments,
              (std::vector<zarnu_antlr::comments::Comment>{{0, 6, 0, 0}, {17, 32, 1, 2}, {33, 44, 3, 3}}));
}

TEST(KotlinParse, SameResultOnSeveralThreads) {
    const std::string text = "class A { fun f() = if (a) b else c }\nfun g() { run { x -> x + 1 } }\n";
    const ParseRun once = run(text, false);
    ASSERT_TRUE(once.result.ok());
    const std::string tree = lisp(once.result->root);
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 3; ++k) {
                const ParseRun r = run(text, false);
                seen[i] = r.result ? lisp(r.result->root) : "failed";
            }
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, tree);
}

// Whether a file passes the work limit must not depend on what the same
// thread parsed before (top-offenders hands files to threads in any order):
// the second parse of a text, with whatever the first left cached, spends
// exactly the work of the first.
TEST(KotlinParse, WorkDoesNotDependOnEarlierParses) {
    const std::string text =
        "class A { val p = listOf(1).map { it }\n fun f(x: Int) = if (x > 0) x else -x }\n"
        "fun g() { val a = A()\n while (a.p.isEmpty()) { run { y -> y } } }\n";
    std::uint64_t work[2] = {0, 0};
    for (auto& w : work) {
        std::ostringstream errors;
        zarnu_antlr::ParseBudget spent;
        const auto result = zarnu_kotlin::parse_kotlin(text, false, errors, zarnu_kotlin::kotlin_parse_limits(), &spent);
        ASSERT_TRUE(result.ok()) << result.error().reason;
        w = spent.prediction_work;
    }
    EXPECT_GT(work[0], 0u);
    EXPECT_EQ(work[1], work[0]);
}

// A warm cache charges each cached prediction step what computing it cost:
// after two different earlier parses on a thread, or none, a text spends the
// same work, its dearest prediction too, and so passes or stops at the same
// limit (one below its dearest prediction stops it, that prediction passes).
TEST(KotlinParse, WarmCacheChargesWhatColdComputes) {
    const std::string text =
        "class A { val p = listOf(1).map { it }\n fun f(x: Int) = if (x > 0) x else -x }\n"
        "fun g() { val a = A()\n if (a.p.isEmpty()) run { y -> y } else when (a) { is A -> 1 } }\n";
    const std::string before[] = {
        "",
        "class B { fun f(x: Int) = if (x > 0) x else -x\n val q = mapOf(1 to 2) }\n",
        "fun h() { val a = A()\n while (a.p.isEmpty()) { run { y -> y.p } }\n listOf(1).map { it } }\n",
    };
    struct Spent {
        std::uint64_t work = 0, largest = 0, per_token = 0;
        std::string outcome;
    };
    // `text` on a fresh thread, after `earlier` there, within `limits`.
    const auto after = [&](const std::string& earlier, const zarnu_antlr::ParseLimits& limits) {
        Spent s;
        std::thread([&] {
            std::ostringstream errors;
            zarnu_antlr::ParseBudget spent;
            if (!earlier.empty()) zarnu_kotlin::parse_kotlin(earlier, false, errors, limits, &spent);
            const auto result = zarnu_kotlin::parse_kotlin(text, false, errors, limits, &spent);
            s = {spent.prediction_work, spent.largest_prediction, spent.largest_per_token,
                 result ? lisp(result->root) : "failed: " + result.error().reason};
        }).join();
        return s;
    };
    auto limits = zarnu_kotlin::kotlin_parse_limits();
    limits.max_cached_states = 200'000;
    limits.charge_cached_steps = true;
    limits.work_per_token = 0;
    const Spent cold = after("", limits);
    ASSERT_EQ(cold.outcome.rfind("failed", 0), std::string::npos) << cold.outcome;
    ASSERT_GT(cold.largest, 0u);
    for (const std::uint64_t absolute : {limits.work_absolute, cold.largest, cold.largest - 1}) {
        limits.work_absolute = absolute;
        const Spent first = after("", limits);
        for (const std::string& earlier : before) {
            SCOPED_TRACE(absolute);
            SCOPED_TRACE(earlier);
            const Spent warm = after(earlier, limits);
            EXPECT_EQ(warm.work, first.work);
            EXPECT_EQ(warm.largest, first.largest);
            EXPECT_EQ(warm.per_token, first.per_token);
            EXPECT_EQ(warm.outcome, first.outcome);
        }
        EXPECT_EQ(first.outcome.rfind("failed: prediction work above", 0) == 0, absolute < cold.largest);
    }
}

// The full-context predictions of the context-free attempt are kept for
// later parses: a text parsed again takes every one of them from there, and
// gets the same tree and is charged the same work, dearest prediction and
// work per token as when they are computed, also where a limit stops it (one
// below its dearest prediction); a parse with another rule-depth limit takes
// none kept by parses with this one.
TEST(KotlinParse, KeptFullContextPredictionsChargeWhatComputingDoes) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        // Accessors or none after class and local properties (predicted
        // with full context from their first token), blank-line runs after
        // them, and class bodies and type arguments.
        {"accessors",
         "class A {\n    val a: Int = 1\n        get() = field\n    var b = listOf<String>()\n        private set\n\n\n"
         "    val c = mapOf<String, List<Int>>()\n\n    fun f(x: Map<String, List<Int>>) {\n        val y = x\n\n\n"
         "        val z: Int\n        set(y)\n    }\n}\n"},
        // Braceless ifs whose bodies assign (full context after a
        // context-free conflict), with bracketed stretches read whole.
        {"assignments",
         "fun h(c: Boolean, m: MutableMap<Int, Int>) {\n    if (c) a.b = v else m[k] = listOf(1, 2).size\n"
         "    if (c) path += name\n    if (m.isEmpty()) { m[1] = 2 } else m[2] = 3\n}\n"},
        // Annotations with arguments, on declarations and on a class body.
        {"annotations",
         "@Suppress(\"x\")\nclass B(val p: Int) : C() {\n    @Inject(1) lateinit var q: String\n"
         "    @field:Named(\"n\")\n    val r = 2\n}\n"},
    };
    struct Spent {
        std::uint64_t work = 0, largest = 0, per_token = 0;
        std::size_t full_context = 0, kept = 0;
        std::string outcome;
    };
    const auto parse = [](const std::string& text, const zarnu_antlr::ParseLimits& limits) {
        std::ostringstream errors;
        zarnu_antlr::ParseBudget spent;
        const auto result = zarnu_kotlin::parse_kotlin(text, false, errors, limits, &spent);
        return Spent{spent.prediction_work,
                     spent.largest_prediction,
                     spent.largest_per_token,
                     spent.full_context_predictions,
                     spent.kept_full_context_predictions,
                     result ? lisp(result->root) : "failed: " + result.error().reason};
    };
    const auto same = [](const Spent& kept, const Spent& computed) {
        EXPECT_EQ(kept.work, computed.work);
        EXPECT_EQ(kept.largest, computed.largest);
        EXPECT_EQ(kept.per_token, computed.per_token);
        EXPECT_EQ(kept.outcome, computed.outcome);
    };
    const auto computing = [](zarnu_antlr::ParseLimits limits) {
        limits.keep_full_context_predictions = false;
        return limits;
    };
    const zarnu_antlr::ParseLimits& limits = zarnu_kotlin::kotlin_parse_limits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Spent computed = parse(c.text, computing(limits));
        ASSERT_EQ(computed.outcome.rfind("failed", 0), std::string::npos) << computed.outcome;
        EXPECT_GT(computed.full_context, 0u);
        EXPECT_EQ(computed.kept, 0u);
        same(parse(c.text, limits), computed);
        const Spent kept = parse(c.text, limits);
        EXPECT_EQ(kept.full_context, computed.full_context);
        EXPECT_EQ(kept.kept, kept.full_context);
        same(kept, computed);

        zarnu_antlr::ParseLimits deeper = limits;
        deeper.max_rule_depth += 1;
        const Spent other = parse(c.text, deeper);
        EXPECT_LT(other.kept, other.full_context);
        same(other, computed);

        zarnu_antlr::ParseLimits tight = limits;
        tight.work_per_token = 0;
        tight.work_absolute = computed.largest - 1;
        const Spent stopped = parse(c.text, computing(tight));
        EXPECT_EQ(stopped.outcome.rfind("failed: prediction work above", 0), 0u) << stopped.outcome;
        same(parse(c.text, tight), stopped);
    }
}

// A parse that forgets its remembered full-context sets, here before every
// start set, computes them again: the same trees, reports and work. The
// sets are read-only once remembered; a file with an error reads them again
// in its recovering parse.
TEST(KotlinParse, ForgottenFullContextSetsChangeNothing) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        // The same accessor and property-end decisions at each property,
        // with the same rule stack.
        {"properties",
         "class A {\n    val a: Int = 1\n        get() = field\n    var b = 2\n        private set\n"
         "    val c = 3\n    val d = 4\n        get() = 5\n    fun f() {\n        val x = 1\n        val y: Int\n"
         "        set(x)\n        if (c) a.b = v else m[k] = 1\n        if (c) path += name\n    }\n}\n"},
        {"an error",
         "class B {\n    val a = 1\n        get() = field\n    fun g() { if (c) a.b = ) }\n    val b = 2\n"
         "    val c = listOf(1, 2)\n        get() = field\n}\nfun h() = 1\n"},
    };
    struct Seen {
        std::string outcome;
        std::uint64_t work = 0, largest = 0, per_token = 0;
        std::size_t full_context = 0;
    };
    const auto parse = [](const std::string& text, const zarnu_antlr::ParseLimits& limits) {
        std::ostringstream errors;
        zarnu_antlr::ParseBudget spent;
        const auto result = zarnu_kotlin::parse_kotlin(text, false, errors, limits, &spent);
        return Seen{errors.str() + (result ? lisp(result->root) : "failed: " + result.error().reason),
                    spent.prediction_work, spent.largest_prediction, spent.largest_per_token,
                    spent.full_context_predictions};
    };
    // Without the thread's memo, which would answer the predictions before
    // the parse's own sets are read.
    zarnu_antlr::ParseLimits remembering = zarnu_kotlin::kotlin_parse_limits();
    remembering.keep_full_context_predictions = false;
    zarnu_antlr::ParseLimits forgetting = remembering;
    forgetting.max_full_context_configs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen kept = parse(c.text, remembering);
        EXPECT_EQ(kept.outcome.find("failed"), std::string::npos) << kept.outcome;
        EXPECT_GT(kept.full_context, 1u);
        const Seen forgot = parse(c.text, forgetting);
        EXPECT_EQ(forgot.outcome, kept.outcome);
        EXPECT_EQ(forgot.work, kept.work);
        EXPECT_EQ(forgot.largest, kept.largest);
        EXPECT_EQ(forgot.per_token, kept.per_token);
        EXPECT_EQ(forgot.full_context, kept.full_context);
    }
}

// Input that nests without bound ends with a failure that says why, never
// with a crash; control characters end it at once.
TEST(KotlinParse, UnboundedInputEndsWithAReason) {
    const std::size_t n = 10000;
    std::string parens, lambdas, ifs;
    for (std::size_t i = 0; i < n; ++i) {
        parens += '(';
        lambdas += "run { ";
        ifs += "if (a) ";
    }
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"nested parentheses", "val x = " + parens + "1" + std::string(n, ')') + "\n"},
        {"nested lambdas", "val x = " + lambdas + "1" + std::string(n, '}') + "\n"},
        {"nested ifs", "fun f() { " + ifs + "b }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseRun r = run(c.text, false);
        ASSERT_FALSE(r.result.ok());
        EXPECT_NE(r.result.error().reason, "");
        EXPECT_EQ(r.lines, "");
    }
}

// An else-if chain nests deeper with every branch, and the look-ahead of the
// statement that holds it reads the whole chain: chains of a few dozen
// branches parse; a longer one stops at the rule-depth limit as soon as a
// prediction climbs past it. Ifs nested in an if's body without braces
// stop before the parse beyond seven levels (their prediction grows
// exponentially); in braces they are counted no more. Inside a lambda the
// look-ahead's merged rule stacks once took three times as long with every
// branch (20 branches: hours).
TEST(KotlinParse, IfChainsParseWithinTheLimits) {
    const auto chain = [](std::size_t n, bool in_lambda = false) {
        std::string text = in_lambda ? "fun f() {\n run {\n    " : "fun f() {\n    ";
        for (std::size_t i = 0; i < n; ++i) text += (i == 0 ? "" : " else ") + std::string("if (a) {\n        b()\n    }");
        return text + " else {\n        c()\n    }\n" + (in_lambda ? " }\n" : "") + "}\n";
    };
    const auto nested = [](std::size_t n, const char* open, const char* close) {
        std::string text = "fun f() {\n";
        for (std::size_t i = 0; i < n; ++i) text += std::string("if (a) ") + open;
        text += "b()";
        for (std::size_t i = 0; i < n; ++i) text += std::string(close) + " else c()";
        return text + "\n}\n";
    };
    const std::string depth = "rules nest deeper than " +
                              std::to_string(zarnu_kotlin::kotlin_parse_limits().max_rule_depth);
    struct Case {
        std::string name, text, failure;  // no failure: parses without errors
    };
    const Case cases[] = {
        {"chain of 8", chain(8), ""},
        {"chain of 20", chain(20), ""},
        {"chain of 20 in a lambda", chain(20, true), ""},
        {"chain of 1000", chain(1000), depth},
        {"7 nested without braces", nested(7, "", ""), ""},
        {"8 nested without braces", nested(8, "", ""),
         "if expressions nest more than 7 deep without braces at line 2"},
        {"8 nested in braces", nested(8, "{ ", " }"), ""},
        {"8 nested, the condition on another line", "fun f() {\n" + [] {
             std::string t;
             for (int i = 0; i < 8; ++i) t += "if (a)\n";
             return t;
         }() + "b()\n}\n",
         "if expressions nest more than 7 deep without braces at line 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream errors;
        const auto result = zarnu_kotlin::parse_kotlin(c.text, false, errors, zarnu_kotlin::kotlin_parse_limits());
        if (c.failure.empty()) {
            ASSERT_TRUE(result.ok()) << result.error().reason;
            EXPECT_EQ(result->syntax_errors, 0u);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().reason, c.failure);
        }
        EXPECT_EQ(errors.str(), "");
    }
}

// A whole parse as text: the reports, then the error count and the tree, or
// the failure.
std::string parse_text(const std::string& text, bool script, const zarnu_antlr::ParseLimits& limits,
                       zarnu_antlr::ParseBudget* spent = nullptr) {
    std::ostringstream errors;
    const auto result = zarnu_kotlin::parse_kotlin(text, script, errors, limits, spent);
    if (!result) return errors.str() + "failed: " + result.error().reason;
    return errors.str() + std::to_string(result->syntax_errors) + " errors " + lisp(result->root);
}

// The parse tries context-free prediction first; whatever happens, the
// result is the full-context parse's. A local property followed by a
// statement needs full context at the property's last decision; the first
// attempt keeps it there, and without that it fails and the parse runs
// again. An if's else is chosen after its body, where context-free
// prediction alone chooses right.
TEST(KotlinParse, ContextFreeFirstAttemptChangesNothing) {
    struct Case {
        const char* name;
        std::string text;
        bool script;
        bool keep_full_context;   // the decisions that need it keep it
        bool full_context_stage;  // the first attempt met a syntax error
    };
    const std::string local_property = "fun f() {\n  val c = e\n  g()\n}\n";
    const std::string if_else = "class A { fun f() = if (a) b else c }\n";
    // An assignment as the body of an if without braces, and a local
    // property followed by a call of a function named set or get: the
    // context-free choice at the statement and at the accessors is wrong.
    const std::string if_assignments =
        "fun r(name: String?) {\n  if (name != null) path += name\n  if (c) a.b = v\n"
        "  if (c) m[k] = v else m[k] -= 1\n  if (c) x = 1\n}\n";
    const std::string accessor_calls =
        "fun f() {\n  val x = 1\n  set(x)\n  var y: Int\n  get(y)\n  var z = 0; get(z)\n  val w = 1;\n  g(w)\n}\n";
    const std::string accessors =
        "class A {\n  var x = 1\n    private set\n  var y = 2\n    get() = field\n    set(v) { field = v }\n"
        "  val z get() = 3\n}\n";
    const Case cases[] = {
        {"context-free prediction suffices", "class A { fun f() = g(1) }\n", false, true, false},
        {"a local property", local_property, false, true, false},
        {"a local property, context-free throughout", local_property, false, false, true},
        {"if and else", if_else, false, true, false},
        {"if and else, context-free throughout", if_else, false, false, false},
        {"assignments in ifs without braces", if_assignments, false, true, false},
        {"assignments in ifs without braces, context-free throughout", if_assignments, false, false, true},
        {"calls of set and get after local properties", accessor_calls, false, true, false},
        {"calls of set and get, context-free throughout", accessor_calls, false, false, true},
        {"property accessors", accessors, false, true, false},
        {"recovered errors", "class A {\nfun f() { val = 1 }\n}\nfun g() { x.. }\n", false, true, true},
        {"a script without its last separator", "val x = 1", true, true, true},
        {"an entry rule that fails", "println(\"hi\")\n", false, true, true},
    };
    zarnu_antlr::ParseLimits full_context = zarnu_kotlin::kotlin_parse_limits();
    full_context.sll_first = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
        if (!c.keep_full_context) {
            limits.full_context_decisions.clear();
            limits.full_context_from_start.clear();
        }
        zarnu_antlr::ParseBudget spent;
        const std::string two_stage = parse_text(c.text, c.script, limits, &spent);
        EXPECT_EQ(spent.full_context_stage, c.full_context_stage);
        EXPECT_EQ(two_stage, parse_text(c.text, c.script, full_context));
    }
}

// Ordinary declarations whose optional tail context-free prediction reads
// to the end of the class (it could be a lambda after the declaration) and
// which then came close to the work limit or past it: predicted with the
// rule stack from the start they take a fraction of it, with the tree the
// unlimited full-context parse builds.
TEST(KotlinParse, DeclarationTailsPredictedWithTheRuleStack) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a class body after properties without initialisers",
         "class Watcher(private val view: View) : Listener {\n"
         "  private val dispatcher: Dispatcher?\n"
         "  private val id: Int\n"
         "  private var lastWidth = 0\n"
         "\n"
         "  init {\n"
         "    val context = Helper.context(view)\n"
         "    dispatcher = Helper.dispatcher(context)\n"
         "    id = Helper.id(context)\n"
         "  }\n"
         "\n"
         "  override fun onLayout() {\n"
         "    var width = view.width\n"
         "    if (view.layout != null) {\n"
         "      width = (view.left + view.layout.width + view.right)\n"
         "    }\n"
         "    if (width != lastWidth) {\n"
         "      lastWidth = width\n"
         "    }\n"
         "  }\n"
         "}\n"},
        {"an annotated object",
         "@Keep\n"
         "object Finder {\n"
         "  fun find(context: Context): Service? {\n"
         "    val type: Class<*>? = try {\n"
         "    } catch (e: NotFound) {\n"
         "    }\n"
         "    val result = list.invoke(null) as? List<*> ?: return null\n"
         "      ?.find(context)\n"
         "  }\n"
         "}\n"},
    };
    const zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    zarnu_antlr::ParseLimits unlimited_tails = limits;
    unlimited_tails.full_context_from_start.clear();
    unlimited_tails.work_absolute = UINT64_MAX / 2;
    zarnu_antlr::ParseLimits reference = unlimited_tails;
    reference.sll_first = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string parsed = parse_text(c.text, false, limits);
        EXPECT_EQ(parsed, parse_text(c.text, false, reference));
        EXPECT_EQ(parsed.rfind("0 errors", 0), 0u) << parsed;
        // Without the stack, one prediction reads far ahead (passing over
        // bracketed stretches whole, but not over the class body's top
        // level): it costs several times as much, close to half the limit's
        // fixed part; with it, far less.
        zarnu_antlr::ParseBudget with_stack, without;
        parse_text(c.text, false, limits, &with_stack);
        parse_text(c.text, false, unlimited_tails, &without);
        EXPECT_LT(with_stack.largest_prediction, limits.work_absolute / 3);
        EXPECT_GT(without.largest_prediction, 2 * with_stack.largest_prediction);
        EXPECT_GT(without.largest_prediction, limits.work_absolute * 2 / 5);
    }
}

// A bare `return` may be the operand of an infix call, so context-free
// prediction of whether a value follows reads through the whole value, and
// each new shape of value adds DFA states: in one-file runs of real code it
// was among the dearest predictions. Predicted with the rule stack, the
// decision learns nothing per shape and the tree is the full-context
// parse's.
TEST(KotlinParse, ReturnValuesPredictedWithTheRuleStackLearnNoShapes) {
    constexpr std::size_t kReturnValue = 512;
    // Functions returning values of different shapes: chains of one to
    // `depth` calls, some with a lambda, some compared or ranged.
    const auto returns = [](int first, int last) {
        std::string text = "class Props {\n";
        for (int i = first; i < last; ++i) {
            std::string value = "p";
            for (int d = 0; d <= i % 7; ++d) value += (d % 2 ? ".a(x)" : ".b { it.c }");
            if (i % 3 == 1) value += " == q";
            if (i % 5 == 2) value += " ?: return null";
            if (i % 4 == 3) value = "(" + value + ")..r[" + std::to_string(i) + "]";
            text += "  fun f" + std::to_string(i) + "(p: P): Any? {\n    if (p.e) return\n    return " + value + "\n  }\n";
        }
        return text + "}\n";
    };
    const zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    zarnu_antlr::ParseLimits context_free = limits;
    std::erase(context_free.full_context_from_start, kReturnValue);
    ASSERT_LT(context_free.full_context_from_start.size(), limits.full_context_from_start.size());
    zarnu_antlr::ParseLimits reference = limits;
    reference.sll_first = false;

    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "");
    zarnu_kotlin::KotlinLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    KotlinParser parser(&tokens);
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(parser.getATN());
    const auto parse = [&](const std::string& text, const zarnu_antlr::ParseLimits& with) {
        const std::string parsed = parse_text(text, false, with);
        EXPECT_EQ(parsed.rfind("0 errors", 0), 0u) << parsed.substr(0, 200);
        EXPECT_EQ(parsed, parse_text(text, false, reference));
    };
    const zarnu_test::DecisionGrowth ways[] = {
        {"with the rule stack", limits, false},
        {"context-free first", context_free, true},
    };
    zarnu_test::expect_decision_growth(cache, kReturnValue, parse, returns(0, 4), returns(4, 120), ways);
}

// The context-free attempt's look-ahead passes over a bracketed stretch
// whole where every configuration that enters it enters the same rule at
// the same place: what lies between changes none of them. The trees are the
// full-context parse's, also where the stretch could be read two ways (a
// block or a lambda, a class body or an enum's) and is not passed over, and
// where what follows the closing bracket decides; a statement that reads
// ahead through a long lambda costs a fraction of the work.
TEST(KotlinParse, LookAheadPassesOverBrackets) {
    std::string long_lambda = "fun f() {\n  view.post {\n";
    for (int i = 0; i < 100; ++i) long_lambda += "    a" + std::to_string(i) + "(b, c[0]) { d }\n";
    long_lambda += "  }\n  g()\n}\n";
    struct Case {
        const char* name;
        std::string text;
        bool script;
    };
    const Case cases[] = {
        {"a statement that reads ahead through a lambda", long_lambda, false},
        {"an assignment after a lambda", "fun f() {\n  a.b { c() }.d = 1\n  a.b(c)[0] += 2\n}\n", false},
        {"a lambda continued on the next line", "fun f() {\n  a { b }\n    .c { d -> d }\n  e(f)\n}\n", false},
        {"an if whose body is a lambda", "fun f() {\n  if (a) { x -> x } else { b() }\n}\n", false},
        {"an enum's body", "enum class E(val v: Int) {\n  A(1), B(2);\n  fun f() = g { h }\n}\n", false},
        {"a string template", "val s = \"a${b(c) { d }}e\"\nval t = s\n", true},
        {"errors inside brackets", "fun f() {\n  a.b { c(d e) }.d = 1\n}\n", false},
    };
    zarnu_antlr::ParseLimits full_context = zarnu_kotlin::kotlin_parse_limits();
    full_context.sll_first = false;
    zarnu_antlr::ParseLimits step_by_step = zarnu_kotlin::kotlin_parse_limits();
    step_by_step.jump_brackets = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarnu_antlr::ParseBudget jumping, stepping;
        const std::string parsed = parse_text(c.text, c.script, zarnu_kotlin::kotlin_parse_limits(), &jumping);
        EXPECT_EQ(parsed, parse_text(c.text, c.script, full_context));
        EXPECT_EQ(parsed, parse_text(c.text, c.script, step_by_step, &stepping));
        // Only the file with errors needs the second attempt, where the
        // first one, jumping, may get further before it fails.
        const bool errors = std::string(c.name) == "errors inside brackets";
        EXPECT_EQ(jumping.full_context_stage, errors);
        EXPECT_EQ(stepping.full_context_stage, errors);
        if (!errors) {
            EXPECT_LE(jumping.prediction_work, stepping.prediction_work);
        }
        if (c.text == long_lambda) {
            EXPECT_LT(10 * jumping.largest_prediction, stepping.largest_prediction);
        }
    }
}

// Where the recovering parse predicts once more without a stray token (see
// CountingSimulator::predict_without), that prediction too passes over the
// bracketed stretches that do not hold the token. A class read as a
// statement of a script (its modifiers could begin an expression), when
// that statement is predicted without its rule stack, is one prediction
// that reads the class to its end, or to the stray token, where it fails;
// stepping through every member again for the second prediction cost many
// times the first.
TEST(KotlinParse, SecondPredictionWithoutAStrayTokenPassesOverBrackets) {
    const auto text = [](const std::string& stray) {
        std::string t = "public abstract class A(x: Int) : B {\n";
        for (int i = 0; i < 60; ++i) {
            t += "  fun f" + std::to_string(i) + "(a: Int) { c(a) { d -> e[d] } }\n";
            if (i == 40) t += "  fun g" + stray + " {\n    h()\n  }\n";
        }
        return t + "}\n";
    };
    // The bound on full-context work spent (by the file's other reading):
    // the recovering parse predicts as the first attempt does.
    zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    limits.recovery_work_before = std::numeric_limits<std::uint64_t>::max() / 4;
    limits.full_context_calls.clear();
    zarnu_antlr::ParseLimits step_by_step = limits;
    step_by_step.jump_brackets = false;
    zarnu_antlr::ParseBudget valid, stray, stepping;
    EXPECT_EQ(parse_text(text("()"), true, limits, &valid).rfind("0 errors ", 0), 0u);
    const std::string parsed = parse_text(text(")"), true, limits, &stray);
    EXPECT_EQ(parsed.rfind("line 43:7 no viable alternative at input 'g)'", 0), 0u) << parsed;
    EXPECT_TRUE(stray.context_free_recovery);
    EXPECT_EQ(parsed, parse_text(text(")"), true, step_by_step, &stepping));
    // No prediction of the file with the stray token costs more than the
    // valid file's dearest; stepping, the second one cost about four times
    // that.
    EXPECT_LE(stray.largest_prediction, valid.largest_prediction);
    EXPECT_LT(2 * valid.largest_prediction, stepping.largest_prediction);
}

// A statement whose first modifier is also a name could be that name, an
// expression, to a context-free look-ahead that may go on with whatever
// follows a statement anywhere, a declaration too; it then read on to the
// end of the class or the file, a new DFA state per token. The rule stack
// settles it at once, with the same reports and trees: a script's top-level
// declaration (`public`, `data`, `internal`), and the members of a class
// read as statements of a function missing its closing brace (`override
// fun`, `private val`, as deep as its statements, so that the indentation
// does not close it before them), as a file and as a script.
TEST(KotlinParse, StatementWithANameLikeModifierIsPredictedWithItsRuleStack) {
    std::string script_class = "@Module(name = X.NAME)\npublic class A(x: Int) : B(x), C {\n";
    std::string open_function = "class A : B {\n  fun f() {\n    g()\n";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        script_class += "  private val v" + n + " = f(" + n + ")\n  internal fun g" + n + "(a: Int) = a + v" + n + "\n";
        open_function += "    override fun h" + n + "(a: Int) { c(a) { d -> e[d] } }\n    private val v" + n + " = " + n + "\n";
    }
    script_class += "}\ndata class D(val y: Int)\nprintln(D(1))\n";
    open_function += "}\n";
    struct Case {
        const char* name;
        const std::string& text;
        bool script;
        const char* first_report;  // the start of the reports
    };
    const Case cases[] = {
        {"a script's class", script_class, true, "0 errors "},
        {"members after an open function, as a file", open_function, false, "line "},
        {"members after an open function, as a script", open_function, true, "line "},
    };
    zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    zarnu_antlr::ParseLimits context_free = limits;
    context_free.full_context_calls.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarnu_antlr::ParseBudget with_stack, without;
        const std::string parsed = parse_text(c.text, c.script, limits, &with_stack);
        EXPECT_EQ(parsed.rfind(c.first_report, 0), 0u) << parsed.substr(0, 300);
        EXPECT_EQ(parsed, parse_text(c.text, c.script, context_free, &without));
        EXPECT_LT(10 * with_stack.largest_prediction, without.largest_prediction);
    }
}

// Blank and comment-only lines between two statements: the predictions at
// each line break would read to the end of the run, so a run cost time
// quadratic in its length and a long one stopped at the work limit.
// Predictions pass over the rest of a run once a step leads back to the set
// it started from: the trees are those of predictions that step over every
// line break, the dearest prediction costs the same whatever the run's
// length, and the whole parse's work grows with it linearly.
TEST(KotlinParse, RunsOfLineBreaksCostTheSameAtAnyLength) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    const Case cases[] = {
        {"top level", "val a = 1\n", "val b = 2\n"},
        {"class body", "class A {\n    val a = 1\n", "    val b = 2\n}\n"},
        {"function body", "fun f() {\n    val a = 1\n", "    val b = 2\n}\n"},
        {"lambda", "val x = run {\n    val a = 1\n", "    a\n}\n"},
    };
    const std::string lines[] = {"\n", "    // a comment\n"};
    const auto repeat = [](const std::string& line, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += line;
        return out;
    };
    zarnu_antlr::ParseLimits step_by_step = zarnu_kotlin::kotlin_parse_limits();
    step_by_step.pass_runs = false;
    for (const Case& c : cases) {
        for (const std::string& line : lines) {
            SCOPED_TRACE(std::string(c.name) + ", " + line);
            const std::string short_run = c.before + repeat(line, 20) + c.after;
            EXPECT_EQ(parse_text(short_run, false, zarnu_kotlin::kotlin_parse_limits()),
                      parse_text(short_run, false, step_by_step));
            zarnu_antlr::ParseBudget thousand, two_thousand;
            const std::string parsed =
                parse_text(c.before + repeat(line, 1000) + c.after, false, zarnu_kotlin::kotlin_parse_limits(), &thousand);
            EXPECT_EQ(parsed.substr(0, 9), "0 errors ");
            EXPECT_EQ(parse_text(c.before + repeat(line, 2000) + c.after, false, zarnu_kotlin::kotlin_parse_limits(),
                                 &two_thousand)
                          .substr(0, 9),
                      "0 errors ");
            EXPECT_FALSE(thousand.full_context_stage);
            EXPECT_EQ(thousand.largest_prediction, two_thousand.largest_prediction);
            EXPECT_LE(two_thousand.prediction_work * 10, thousand.prediction_work * 22);
        }
    }
}

// Bracket nesting deeper than the rule-depth limit can hold stops the parse
// before any prediction, and never where the parse itself would get
// through: with the check and without it the outcome is the same at every
// depth around the limit. A parenthesized type in a definitely non-null
// type nests one rule per parenthesis, the fewest of any bracket.
TEST(KotlinParse, BracketDepthStopsOnlyWhatTheRuleDepthWould) {
    struct Shape {
        const char* name;
        std::string before, open, inner, close, after;
    };
    const Shape shapes[] = {
        {"parenthesized types", "val x: ", "(", "A", ")", " & Any = y\n"},
        {"parentheses", "val x = ", "(", "a", ")", "\n"},
        {"indexes", "val x = ", "a[", "0", "]", "\n"},
        {"lambdas", "val x = ", "run { ", "a", " }", "\n"},
    };
    // Without the work limit, which a cached prediction spends less of: the
    // rule depth alone decides. Parenthesized types reach the limit near
    // 100 levels, the others within a few; each is also tried just past the
    // limit, where the bracket check stops it. Both parses look ahead
    // token by token (the unchecked one has no brackets to jump).
    zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    limits.max_rule_depth = 100;
    limits.work_absolute = UINT64_MAX / 2;
    limits.jump_brackets = false;
    const std::vector<std::size_t> depths = {1, 2, 3, 5, 60, 93, 94, 95, 101};
    for (const Shape& shape : shapes) {
        for (const std::size_t n : depths) {
            if (std::string(shape.name) != "parenthesized types" && n > 5 && n != 101) continue;
            std::string text = shape.before;
            for (std::size_t i = 0; i < n; ++i) text += shape.open;
            text += shape.inner;
            for (std::size_t i = 0; i < n; ++i) text += shape.close;
            text += shape.after;
            SCOPED_TRACE(shape.name + (" " + std::to_string(n)));
            std::ostringstream errors;
            const auto checked = zarnu_kotlin::parse_kotlin(text, false, errors, limits);

            zarnu_antlr::ParseBundle<zarnu_kotlin::KotlinLexer, KotlinParser> bundle(text, {KotlinParser::RuleKotlinFile});
            const auto unchecked = zarnu_antlr::run_parse(bundle.lexer, bundle.tokens, bundle.parser, limits,
                                                          [&] { bundle.parser.kotlinFile(); });
            ASSERT_EQ(checked.ok(), !unchecked.has_value());
            if (unchecked) {
                EXPECT_EQ(checked.error().reason, *unchecked);
            }
        }
    }
    // 100,000 parentheses: stopped before the first prediction.
    zarnu_antlr::ParseBudget spent;
    const std::string deep = "val x = " + std::string(100000, '(') + "a" + std::string(100000, ')') + "\n";
    std::ostringstream errors;
    const auto result = zarnu_kotlin::parse_kotlin(deep, false, errors, zarnu_kotlin::kotlin_parse_limits(), &spent);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().reason,
              "rules nest deeper than " + std::to_string(zarnu_kotlin::kotlin_parse_limits().max_rule_depth));
    EXPECT_EQ(spent.prediction_work, 0u);
    EXPECT_EQ(errors.str(), "");
}

}  // namespace

namespace {

// Statements inside nested lambdas; with `broken`, the last call lacks its
// opening parenthesis, so the file is parsed again with full context and
// error recovery.
std::string nested_statements(bool broken) {
    std::string text = "class A {\n  fun f() {\n";
    for (int i = 0; i < 40; ++i) {
        text += "    a" + std::to_string(i) + "?.let { b.c(it) { d -> if (d != null) e(d) else g() } }\n";
    }
    text += broken ? "    h.k false)\n" : "    h.k(false)\n";
    return text + "  }\n}\n";
}

}  // namespace

// The full-context look-aheads of the recovering parse are bounded by a
// count, so a file with one error takes the same way on every machine;
// past the bound the file is read again, recovering, with the first
// attempt's predictions, and the same error is reported. The context-free
// attempt of valid code does not count against the bound.
TEST(KotlinParse, RecoveryWorkIsBounded) {
    const auto parse = [](const std::string& text, const zarnu_antlr::ParseLimits& limits,
                          zarnu_antlr::ParseBudget* spent) {
        std::ostringstream errors;
        const auto result = zarnu_kotlin::parse_kotlin(text, false, errors, limits, spent);
        EXPECT_TRUE(result.ok()) << result.error().reason;
        return errors.str() + std::to_string(result.ok() ? result.value().syntax_errors : 0) + " errors";
    };
    zarnu_antlr::ParseLimits unbounded = zarnu_kotlin::kotlin_parse_limits();
    unbounded.recovery_work_absolute = std::numeric_limits<std::uint64_t>::max() / 4;
    unbounded.recovery_work_per_token = 0;
    // The lower bound of a file whose brackets do not pair up, as here, is
    // FileWhoseBracketsDoNotPairUpHasTheLowerRecoveryBound's.
    unbounded.recovery_work_absolute_unpaired = 0;
    // The broken call is the only error, reported once.
    const auto [whole, whole_work] = zarnu_test::expect_bounded_recovery(
        parse, nested_statements(true), nested_statements(false), unbounded,
        "line 43:8 extraneous input 'false' expecting ");
    // Work an earlier parse of the file spent counts: alone this parse
    // would stay within the bound.
    zarnu_antlr::ParseBudget spent;
    zarnu_antlr::ParseLimits shared = unbounded;
    shared.recovery_work_absolute = whole_work + whole_work / 2;
    EXPECT_EQ(parse(nested_statements(true), shared, &spent), whole);
    EXPECT_FALSE(spent.context_free_recovery);
    shared.recovery_work_before = whole_work;
    EXPECT_EQ(parse(nested_statements(true), shared, &spent), whole);
    EXPECT_TRUE(spent.context_free_recovery);
}

// A file whose brackets do not pair up cannot be valid: its recovering parse
// reads with full context only within the lower bound for such files (here
// none), and reads its error the context-free way. A file whose brackets
// pair up may be valid, and a valid file that the first attempt reads wrong
// needs the full-context reading: without the decisions the first attempt
// predicts with full context, assignments in ifs without braces read wrong
// past the bound.
TEST(KotlinParse, FileWhoseBracketsDoNotPairUpHasTheLowerRecoveryBound) {
    zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    limits.recovery_work_absolute = std::numeric_limits<std::uint64_t>::max() / 4;
    limits.recovery_work_per_token = 0;
    limits.recovery_work_absolute_unpaired = 1;
    struct Case {
        const char* name;
        std::string text;
        bool context_free;  // the error is read the context-free way
    };
    const Case cases[] = {
        {"a stray parenthesis", nested_statements(true), true},
        {"a missing brace", "class A {\nfun f() {\ng(1)\nfun h() = 2\n}\n", true},
        {"a stray closing brace", "fun f() {\n  g(1)\n}\n}\nfun h() = 2\n", true},
        {"a stray word", "class A {\n  fun f() {\n    h.k(false false)\n  }\n}\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarnu_antlr::ParseBudget spent;
        const std::string parsed = parse_text(c.text, false, limits, &spent);
        EXPECT_TRUE(spent.full_context_stage) << parsed;
        EXPECT_EQ(spent.context_free_recovery, c.context_free) << parsed;
        EXPECT_EQ(parsed.rfind("line ", 0), 0u) << parsed;
    }

    const std::string if_assignments = "fun r(name: String?) {\n  if (name != null) path += name\n  if (c) x = 1\n}\n";
    zarnu_antlr::ParseLimits context_free = limits;
    context_free.full_context_decisions.clear();
    context_free.full_context_from_start.clear();
    zarnu_antlr::ParseBudget valid;
    EXPECT_EQ(parse_text(if_assignments, false, context_free, &valid).rfind("0 errors ", 0), 0u);
    EXPECT_TRUE(valid.full_context_stage);
    context_free.recovery_work_absolute = 1;
    EXPECT_NE(parse_text(if_assignments, false, context_free).rfind("0 errors ", 0), 0u);
}

// An error deep in a large declaration is out of reach of the full-context
// reading, which takes at least 20 units a token: it would spend the bound
// before it got there, so the file reads on the context-free way at once,
// with the same reports. An error near the declaration's start is read as
// before.
TEST(KotlinParse, ErrorOutOfTheFullContextReadingsReachIsReadContextFree) {
    const auto text = [](int stray_at) {
        std::string t = "class A {\n";
        for (int i = 0; i < 1000; ++i) {
            t += "  fun f" + std::to_string(i) + "(a: Int) = g(a, " + std::to_string(i) + ")";
            t += i == stray_at ? ")\n" : "\n";
        }
        return t + "}\n";
    };
    zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
    zarnu_antlr::ParseLimits always = limits;
    always.recovery_work_least_per_token = 0;
    zarnu_antlr::ParseBudget skipped, tried;
    const std::string late = parse_text(text(990), false, limits, &skipped);
    EXPECT_EQ(late.rfind("line 992:", 0), 0u) << late.substr(0, 200);
    EXPECT_EQ(late, parse_text(text(990), false, always, &tried));
    EXPECT_TRUE(skipped.context_free_recovery);
    EXPECT_TRUE(tried.context_free_recovery);
    EXPECT_LT(skipped.prediction_work, tried.prediction_work);

    zarnu_antlr::ParseBudget early, early_always;
    EXPECT_EQ(parse_text(text(10), false, limits, &early), parse_text(text(10), false, always, &early_always));
    EXPECT_EQ(early.prediction_work, early_always.prediction_work);
}

// A second reading of a file ends, failed, at the next top-level declaration
// once it has as many syntax errors as the first reading had: on a tie the
// first is used. With fewer, or without a sink to keep the declarations
// read, it runs on.
TEST(KotlinParse, SecondReadingEndsAtTheFirstReadingsErrors) {
    struct Count final : zarnu_antlr::RootChildSink {
        void take(antlr4::ParserRuleContext&) override {}
        void restart() override {}
    };
    // The two stray parentheses are two reports at 1:13.
    const std::string text = "fun a() { f()) ) }\nfun b() { g() }\nfun c() { h() }\n";
    struct Case {
        std::size_t max_errors;
        bool sink;
        bool ends;
    };
    const Case cases[] = {{2, true, true}, {1, true, true}, {3, true, false}, {0, true, false}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max_errors) + (c.sink ? " with a sink" : " without a sink"));
        zarnu_antlr::ParseLimits limits = zarnu_kotlin::kotlin_parse_limits();
        limits.max_syntax_errors = c.max_errors;
        Count sink;
        std::ostringstream errors;
        const auto result = zarnu_kotlin::parse_kotlin(text, false, errors, limits, nullptr, c.sink ? &sink : nullptr);
        if (c.ends) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().reason, "more than " + std::to_string(c.max_errors - 1) + " syntax errors");
            EXPECT_EQ(result.error().first_error, (zarnu_antlr::diagnostics::ErrorPlace{1, 13}));
        } else {
            ASSERT_TRUE(result.ok()) << result.error().reason;
            EXPECT_EQ(result.value().syntax_errors, 2u);
        }
    }
}
