#include "languages/tree_sitter/parser.hpp"

#include <gtest/gtest.h>
#include <tree_sitter/parser.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "languages/tree_sitter/languages.hpp"
#include "support/generated_source.hpp"

extern "C" const TSLanguage* tree_sitter_javascript(void);

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::ParseDiagnostic;
using zarnu_tree_sitter::parser::count_error_nodes;
using zarnu_tree_sitter::parser::syntax_diagnostics;
using zarnu_tree_sitter::parser::TreeSitterError;
using zarnu_tree_sitter::parser::TreeSitterParser;
using zarnu_tree_sitter::parser::walk_for_errors;

TreeSitterParser parse_c(std::string text) {
    auto r = TreeSitterParser::create(tree_sitter_c(), std::move(text));
    EXPECT_TRUE(r.ok());
    return std::move(r).value();
}

std::vector<std::string> messages(const std::vector<ParseDiagnostic>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds) out.push_back(d.message);
    return out;
}

// A changed lock file must not slip in another grammar unnoticed: the node
// numbering the front-ends rely on is pinned by these counts.
TEST(Grammars, PinnedVersionsHaveTheExpectedShape) {
    struct Case {
        const char* name;
        const TSLanguage* language;
        std::uint32_t abi;
        std::uint32_t symbols;  // without aliases
        std::uint32_t aliases;
        std::uint32_t fields;
    };
    const Case cases[] = {
        {"c", tree_sitter_c(), 15, 360, 3, 39},
        {"go", tree_sitter_go(), 15, 214, 5, 35},
        {"powershell", tree_sitter_powershell(), 14, 513, 1, 14},
        {"python", tree_sitter_python(), 15, 272, 2, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ts_language_abi_version(c.language), c.abi);
        // The runtime counts alias symbols among the symbols.
        EXPECT_EQ(ts_language_symbol_count(c.language), c.symbols + c.aliases);
        EXPECT_EQ(ts_language_field_count(c.language), c.fields);
        auto parsed = TreeSitterParser::create(c.language, "x");
        EXPECT_TRUE(parsed.ok());
    }
}

TEST(TreeSitterParser, AcceptsAbiThirteenToFifteenAndRefusesOthers) {
    for (std::uint32_t abi : {0u, 12u, 13u, 14u, 15u, 16u}) {
        SCOPED_TRACE(abi);
        auto refused = zarnu_tree_sitter::parser::check_abi_version(abi);
        ASSERT_EQ(refused.has_value(), abi < 13 || abi > 15);
        if (refused) {
            EXPECT_EQ(refused->kind(), TreeSitterError::Kind::SetLanguage);
            EXPECT_EQ(refused->to_string(), "set_language failed: Incompatible language version " +
                                                std::to_string(abi) + ". Expected minimum 13, maximum 15");
        }
    }
    // A grammar record claiming a refused version never reaches the runtime's
    // parser (its tables would be read with the wrong layout).
    for (std::uint32_t abi : {12u, 16u}) {
        TSLanguage forged = *tree_sitter_c();
        forged.abi_version = abi;
        auto r = TreeSitterParser::create(&forged, "int x;");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message(),
                  "Incompatible language version " + std::to_string(abi) + ". Expected minimum 13, maximum 15");
    }
    // The PowerShell grammar is ABI 14, the others 15: both parse.
    EXPECT_TRUE(TreeSitterParser::create(tree_sitter_powershell(), "Get-Item x").ok());
}

TEST(TreeSitterParser, ErrorDisplayTexts) {
    EXPECT_EQ(TreeSitterError::no_tree().to_string(), "tree-sitter returned no tree");
    EXPECT_EQ(TreeSitterError::step_limit(200'000).to_string(), "the parse was stopped after 200000 steps");
    EXPECT_EQ(TreeSitterError::time_limit(std::chrono::microseconds(13'500'000)).to_string(),
              "the parse was stopped after 13.5 s");
}

// Parses with tree-sitter on `count` other threads, allocating as it goes,
// until destroyed: a busy process whose work must not count in a parse.
class BusySiblings {
public:
    explicit BusySiblings(int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                std::string text;
                for (int j = 0; j < 300; ++j) text += "int v" + std::to_string(j) + " = (" + std::to_string(j) + ";\n";
                while (!stop_.load()) (void)TreeSitterParser::create(tree_sitter_c(), text);
            });
        }
    }
    ~BusySiblings() {
        stop_.store(true);
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// What a parse gives: its steps, or the message it stopped with.
std::string outcome(const TSLanguage* language, const std::string& text, zarnu_tree_sitter::parser::ParseLimits limits) {
    auto r = TreeSitterParser::create(language, text, limits);
    if (!r.ok()) return r.error().to_string();
    return std::to_string(r.value().steps()) + " steps";
}

// A parse is held to a count of its work, not to time: the same text gives
// the same result alone and beside busy threads, whether it finishes within
// its limit or is stopped one step short of it.
TEST(TreeSitterParser, StopsAtItsStepLimitWhateverTheLoad) {
    std::string declarations;
    for (int i = 0; i < 2000; ++i) declarations += "int x" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    std::string continued;  // a string continued after a stray backslash, line after line
    for (int i = 0; i < 600; ++i) continued += "\\\"a\\\n";
    std::string comments;  // block comments that never close: the lexer rereads the rest at each
    for (int i = 0; i < 300; ++i) comments += "/*a";
    struct Case {
        const char* what;
        const TSLanguage* language;
        std::string text;
    };
    const Case cases[] = {
        {"C declarations", tree_sitter_c(), declarations},
        {"Rust error recovery", tree_sitter_rust(), continued},
        {"JavaScript comments that never close", tree_sitter_javascript(), comments},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto full = TreeSitterParser::create(c.language, c.text);
        ASSERT_TRUE(full.ok());
        const std::uint64_t steps = full.value().steps();
        ASSERT_GT(steps, 16u);
        const std::vector<std::string> expected = {std::to_string(steps) + " steps", std::to_string(steps) + " steps",
                                                   "the parse was stopped after " + std::to_string(steps - 1) + " steps"};
        const auto outcomes = [&] {
            return std::vector<std::string>{outcome(c.language, c.text, {}), outcome(c.language, c.text, {.steps = steps}),
                                            outcome(c.language, c.text, {.steps = steps - 1})};
        };
        EXPECT_EQ(outcomes(), expected);
        BusySiblings busy(3);
        EXPECT_EQ(outcomes(), expected);
    }
}

// Block comments that never close: every `/*` sends the lexer to the end of
// the text, so its reading, and the steps, grow with the square of the size,
// where the parse operations grow with the size alone. The limit is reached by
// those steps and not by the clock, which is far off.
TEST(TreeSitterParser, LexerReadingCountsAsSteps) {
    struct Case {
        const char* what;
        const TSLanguage* language;
        const char* unit;
    };
    const Case cases[] = {
        {"JavaScript", tree_sitter_javascript(), "/*a"},
        {"C", tree_sitter_c(), "/*a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> steps;
        for (int units : {600, 1200}) {
            std::string text;
            for (int i = 0; i < units; ++i) text += c.unit;
            auto parsed = TreeSitterParser::create(c.language, text);
            ASSERT_TRUE(parsed.ok());
            steps.push_back(parsed.value().steps());
            // A tenth of the steps, with all the time in the world.
            auto stopped = TreeSitterParser::create(
                c.language, text, {.steps = steps.back() / 10, .wall = std::chrono::hours(1)});
            ASSERT_FALSE(stopped.ok());
            EXPECT_EQ(stopped.error().kind(), TreeSitterError::Kind::StepLimit);
        }
        // At least one scan from every `/*` to the end: 3 × (600 + 599 + … + 1)
        // bytes, some 528 KiB, and 3 × (1200 + … + 1), some 2,111 KiB.
        EXPECT_GE(steps[0], 528u);
        EXPECT_GE(steps[1], 2'111u);
        // Twice the text, close to four times the work; linear counts would
        // give twice.
        EXPECT_GT(steps[1], 5 * steps[0] / 2);
        EXPECT_LT(steps[1], 5 * steps[0]);
    }
}

// Beyond its floor, the step limit grows by one step for every two bytes the
// parse has passed before its first error: flat valid data, a step for every
// 2.5 to 5 bytes, is measured whatever its size. From the first error on, the
// parse may take the floor's steps more, and no more than the limit reached
// by then: broken code is stopped at the floor as if the limit did not grow,
// however cheap its steps, and so is dear work (error recovery, a lexer
// rereading the rest of the text), while valid data with one late error is
// measured as it would be without it.
TEST(TreeSitterParser, StepLimitGrowsWithTheBytesPassedCleanly) {
    const auto repeat = [](std::string_view head, std::string_view unit, std::size_t size, std::string_view tail) {
        std::string text(head);
        while (text.size() + unit.size() + tail.size() <= size) text += unit;
        return text + std::string(tail);
    };
    const std::string array = repeat("a = [", "1,", 20'000, "1];\n");
    constexpr std::uint64_t kFloor = 1'000;
    const std::string stopped = "the parse was stopped after 1000 steps";
    struct Case {
        const char* what;
        const TSLanguage* language;
        std::string text;
        std::string outcome;  // "measured", or the error
        bool with_error = false;  // a measured tree holds an error
    };
    const Case cases[] = {
        {"JavaScript array", tree_sitter_javascript(), array, "measured"},
        {"Go array", tree_sitter_go(), repeat("package p\nvar a = []int{", "1,", 20'000, "1}\n"), "measured"},
        {"Python operator chain", tree_sitter_python(), repeat("a = a", "+a", 20'000, "\n"), "measured"},
        {"Python decorators", tree_sitter_python(), repeat("", "@d\n", 20'000, "def f(): pass\n"), "measured"},
        {"JavaScript array, a stray bracket after it", tree_sitter_javascript(), array + ")\n", "measured", true},
        {"JavaScript array, a stray bracket before it", tree_sitter_javascript(), ")\n" + array, stopped},
        {"Rust error recovery", tree_sitter_rust(), repeat("", "\\\"a\\\n", 20'000, ""), stopped},
        {"JavaScript comments that never close", tree_sitter_javascript(), repeat("", "/*a", 20'000, ""), stopped},
        // Under half a step a byte, where a limit growing with every byte
        // passed measured them.
        {"Python strings continued after a backslash", tree_sitter_python(), repeat("", "\"a\\\n", 20'000, ""),
         stopped},
        {"PowerShell sub-expressions that never close", tree_sitter_powershell(), repeat("", "\"$(a\n", 20'000, ""),
         stopped},
        {"JavaScript template that never closes", tree_sitter_javascript(), repeat("", "`${a", 20'000, ""), stopped},
        // Cheap clean bytes before the error raise the limit, not the steps
        // the error may take: the 16 steps of reading the comment, and the
        // floor.
        {"Python strings continued after a backslash, after a long comment", tree_sitter_python(),
         "#" + std::string(16'000, 'c') + "\n" + repeat("", "\"a\\\n", 6'000, ""),
         "the parse was stopped after 1016 steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fixed = TreeSitterParser::create(c.language, c.text, {.steps = kFloor});
        ASSERT_FALSE(fixed.ok());
        EXPECT_EQ(fixed.error().to_string(), stopped);
        auto growing = TreeSitterParser::create(c.language, c.text, {.steps = kFloor, .steps_grow = true});
        EXPECT_EQ(growing.ok() ? "measured" : growing.error().to_string(), c.outcome);
        if (growing.ok()) {
            EXPECT_GT(growing.value().steps(), kFloor);
            EXPECT_LE(growing.value().steps(), c.text.size() / 2);
            EXPECT_EQ(ts_node_has_error(growing.value().root()), c.with_error);
        }
    }
}

// Strings nested in the interpolations of each other: the parse's steps
// grow linearly with the depth.
TEST(TreeSitterParser, NestedStringsTakeStepsLinearInTheirDepth) {
    struct Case {
        const char* what;
        const TSLanguage* language;
        std::string_view head, open, inner, close;
    };
    const Case cases[] = {
        {"PowerShell sub-expressions", tree_sitter_powershell(), "$x = ", "\"$(", "1", ")\""},
        {"JavaScript templates", tree_sitter_javascript(), "s = ", "`${", "1", "}`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> steps;
        for (const int depth : {400, 800}) {
            std::string text(c.head);
            for (int i = 0; i < depth; ++i) text += c.open;
            text += c.inner;
            for (int i = 0; i < depth; ++i) text += c.close;
            text += "\n";
            auto parsed = TreeSitterParser::create(c.language, text);
            ASSERT_TRUE(parsed.ok());
            EXPECT_FALSE(ts_node_has_error(parsed.value().root()));
            steps.push_back(parsed.value().steps());
        }
        EXPECT_GT(steps[1], 3 * steps[0] / 2);
        EXPECT_LT(steps[1], 5 * steps[0] / 2);
    }
}

// Valid nesting takes more steps a byte than flat data, up to about 1.1 in
// the dearest shapes, past the one step for every 2 bytes that the limit
// grows by, and is measured at any depth: the limit grows by 2 steps more for
// every level of brackets passed cleanly. Each text here takes several times
// the floor.
TEST(TreeSitterParser, ValidNestingIsMeasuredAtAnyDepth) {
    struct Case {
        const char* what;
        const TSLanguage* language;
        std::string_view head, open, inner, close, tail;
    };
    const Case cases[] = {
        {"PowerShell parentheses", tree_sitter_powershell(), "$x = ", "(", "1", ")", "\n"},
        {"PowerShell script blocks", tree_sitter_powershell(), "$x = ", "{", "1", "}", "\n"},
        {"PowerShell hash tables", tree_sitter_powershell(), "$x = ", "@{a=", "1", "}", "\n"},
        {"Go calls", tree_sitter_go(), "package p\nvar a = ", "f(", "1", ")", "\n"},
        {"Go index expressions", tree_sitter_go(), "package p\nvar a = ", "a[", "1", "]", "\n"},
    };
    constexpr std::uint64_t kFloor = 1'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text(c.head);
        for (int i = 0; i < 6'000; ++i) text += c.open;
        text += c.inner;
        for (int i = 0; i < 6'000; ++i) text += c.close;
        text += c.tail;
        auto parsed = TreeSitterParser::create(c.language, text, {.steps = kFloor, .steps_grow = true});
        ASSERT_TRUE(parsed.ok()) << parsed.error().to_string();
        EXPECT_FALSE(ts_node_has_error(parsed.value().root()));
        EXPECT_GT(parsed.value().steps(), text.size() / 2);
    }
}

// With the default limits, a megabyte of array takes more than the floor of
// 200,000 steps and is measured.
TEST(TreeSitterParser, AMegabyteOfArrayIsMeasured) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a megabyte parse takes half a minute under the sanitizer; the limit's growth is tested above";
#endif
    std::string megabyte = "a = [";
    while (megabyte.size() < 1'000'000) megabyte += "1,";
    megabyte += "1];\n";
    auto parsed = TreeSitterParser::create(tree_sitter_javascript(), megabyte);
    ASSERT_TRUE(parsed.ok());
    EXPECT_GT(parsed.value().steps(), 200'000u);
    EXPECT_FALSE(ts_node_has_error(parsed.value().root()));
}

// The text is handed to the lexer in pieces; a character split between two
// pieces, or a token spread over many, reads as in one piece.
TEST(TreeSitterParser, TextReadInPiecesParsesAsAWhole) {
    using zarnu_tree_sitter::parser::kReadChunk;
    std::string text = "int f(void) {\n  const char *s = \"";
    text.append(kReadChunk - text.size() - 1, 'x');
    text += "\xC3\xA9";  // é across the first boundary
    text.append(kReadChunk - 2, 'y');
    text += "\xF0\x9F\x98\x80";  // a four-byte character across the second
    text += "\";\n  /* " + std::string(3 * kReadChunk, 'c') + " */\n  return s[0];\n}\n";
    auto pieces = TreeSitterParser::create(tree_sitter_c(), text);
    ASSERT_TRUE(pieces.ok());
    TSParser* whole_parser = ts_parser_new();
    ASSERT_TRUE(ts_parser_set_language(whole_parser, tree_sitter_c()));
    TSTree* whole =
        ts_parser_parse_string(whole_parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
    char* expected = ts_node_string(ts_tree_root_node(whole));
    char* actual = ts_node_string(pieces.value().root());
    EXPECT_STREQ(actual, expected);
    EXPECT_FALSE(ts_node_has_error(pieces.value().root()));
    EXPECT_EQ(ts_node_end_byte(pieces.value().root()), text.size());
    std::free(actual);
    std::free(expected);
    ts_tree_delete(whole);
    ts_parser_delete(whole_parser);
}

// The wall-clock guard stops a parse that hangs; by default the limits grow
// with the text.
TEST(TreeSitterParser, WallClockGuardAndDefaultLimits) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "int x" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    auto stopped = TreeSitterParser::create(tree_sitter_c(), text, {.wall = std::chrono::microseconds(0)});
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().kind(), TreeSitterError::Kind::TimeLimit);
    EXPECT_EQ(stopped.error().to_string(), "the parse was stopped after 0.0 s");
    EXPECT_TRUE(TreeSitterParser::create(tree_sitter_c(), text).ok());

    using zarnu_tree_sitter::parser::parse_step_limit;
    using zarnu_tree_sitter::parser::parse_wall_guard;
    EXPECT_EQ(parse_step_limit(0), 200'000u);
    EXPECT_EQ(parse_step_limit(1'000'000), 200'000u);
    EXPECT_EQ(parse_step_limit(2'000'000), 400'000u);
    EXPECT_EQ(parse_wall_guard(1'000'000), std::chrono::seconds(600));
    EXPECT_EQ(parse_wall_guard(2'000'000), std::chrono::seconds(1200));
}

TEST(TreeSitterParser, OwnsTheTextItParsed) {
    auto parsed = parse_c("int answer = 42;\n");
    TreeSitterParser moved = std::move(parsed);
    TSNode root = moved.root();
    EXPECT_EQ(ts_node_end_byte(root), 17u);
    EXPECT_EQ(moved.text(), "int answer = 42;\n");
    EXPECT_FALSE(ts_node_has_error(root));
}

TEST(ErrorScan, CleanFileHasNoDiagnostics) {
    auto parsed = parse_c("int main(void) { return 0; }\n");
    EXPECT_TRUE(syntax_diagnostics(parsed, "c.syntax_error").empty());
}

TEST(ErrorScan, MissingTokenIsReportedOnItsLine) {
    auto parsed = parse_c("int f(void) {\n  int a = 0;\n  a = 1\n  return a;\n}\n");
    auto ds = syntax_diagnostics(parsed, "c.syntax_error");
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds[0].severity, DiagnosticSeverity::Error);
    EXPECT_EQ(ds[0].code, "c.syntax_error");
    EXPECT_EQ(ds[0].message, "tree-sitter missing node at line 3");
    EXPECT_FALSE(ds[0].span.has_value());
}

// The retry compares error counts; the first tree's is counted only up to
// what decides the comparison.
TEST(ErrorScan, CountOfErrorNodesStopsAtItsLimit) {
    struct Case {
        const char* text;
        std::size_t errors;
    };
    const Case cases[] = {
        {"int main(void) { return 0; }\n", 0},
        {"int f(void) {\n  int a = 0;\n  a = 1\n  return a;\n}\n", 1},  // one MISSING ';'
        {"int f() { @ @ @ }\n", 2},                                     // an ERROR inside an ERROR
        {"int f() { @ @ @ }\nint g(void) {\n  int a = 0;\n  a = 1\n  return a;\n}\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_c(c.text);
        EXPECT_EQ(count_error_nodes(parsed.root()), c.errors);
        for (std::size_t limit = 0; limit <= c.errors + 1; ++limit) {
            EXPECT_EQ(count_error_nodes(parsed.root(), limit), std::min(limit, c.errors)) << "limit " << limit;
        }
    }
}

TEST(ErrorScan, NestedErrorsOnOneLineGiveOuterThenInner) {
    // The stray tokens form an ERROR node that holds another ERROR node.
    auto parsed = parse_c("int f() { @ @ @ }\n");
    EXPECT_EQ(messages(syntax_diagnostics(parsed, "c.syntax_error")),
              (std::vector<std::string>{"tree-sitter error node at line 1", "tree-sitter error node at line 1"}));
}

// Plain recursive pre-order scan over the whole tree, the reference for the
// iterative one on small inputs.
void reference_scan(TSNode node, std::vector<std::string>& out) {
    if (ts_node_is_missing(node) || ts_node_is_error(node)) {
        out.push_back(std::string("tree-sitter ") + (ts_node_is_missing(node) ? "missing" : "error") +
                      " node at line " + std::to_string(ts_node_start_point(node).row + 1));
    }
    for (std::uint32_t i = 0; i < ts_node_child_count(node); ++i) reference_scan(ts_node_child(node, i), out);
}

TEST(ErrorScan, KeepsTheFirstSixteenInPreOrderAndCountsEarlierEntries) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "int v" + std::to_string(i) + " = @;\nint ok" + std::to_string(i) + ";\n";
    auto parsed = parse_c(text);
    std::vector<std::string> all;
    reference_scan(parsed.root(), all);
    ASSERT_GE(all.size(), 20u);
    std::vector<std::string> first16(all.begin(), all.begin() + 16);
    EXPECT_EQ(messages(syntax_diagnostics(parsed, "c.syntax_error")), first16);

    // Entries already in the list count towards the limit, and the cursor
    // ends on the node it started from.
    std::vector<ParseDiagnostic> list(14, ParseDiagnostic{DiagnosticSeverity::Warning, "x", "earlier", std::nullopt});
    TSTreeCursor cursor = ts_tree_cursor_new(parsed.root());
    walk_for_errors(&cursor, "c.syntax_error", list);
    EXPECT_TRUE(ts_node_eq(ts_tree_cursor_current_node(&cursor), parsed.root()));
    ts_tree_cursor_delete(&cursor);
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[14].message, all[0]);
    EXPECT_EQ(list[15].message, all[1]);

    std::vector<ParseDiagnostic> full(16, list[0]);
    TSTreeCursor again = ts_tree_cursor_new(parsed.root());
    walk_for_errors(&again, "c.syntax_error", full);
    ts_tree_cursor_delete(&again);
    EXPECT_EQ(full.size(), 16u);
}

TEST(ErrorScan, ScanOfASubtreeStaysInIt) {
    auto parsed = parse_c("int a = @;\nint f(void) { return 1 }\n");
    TSNode fn = ts_node_named_child(parsed.root(), ts_node_named_child_count(parsed.root()) - 1);
    ASSERT_STREQ(ts_node_type(fn), "function_definition");
    std::vector<ParseDiagnostic> list;
    TSTreeCursor cursor = ts_tree_cursor_new(fn);
    walk_for_errors(&cursor, "c.syntax_error", list);
    EXPECT_TRUE(ts_node_eq(ts_tree_cursor_current_node(&cursor), fn));
    ts_tree_cursor_delete(&cursor);
    EXPECT_EQ(messages(list), std::vector<std::string>{"tree-sitter missing node at line 2"});
}

TEST(TreeSitterParser, AParseOverItsMemoryBudgetIsCancelled) {
    // Some 12 MB of syntax tree against budgets on either side of it.
    const std::string text = zarnu_test::dense_c_functions(200'000);
    for (std::size_t budget : {std::size_t{1} << 20, std::size_t{1} << 30}) {
        SCOPED_TRACE(budget);
        auto r = TreeSitterParser::borrow(tree_sitter_c(), text, {.memory = budget});
        if (budget < (std::size_t{1} << 30)) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().kind(), TreeSitterError::Kind::OutOfMemory);
            EXPECT_EQ(r.error().to_string(), "tree-sitter ran out of memory");
        } else {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(r.value().text().data(), text.data());  // borrowed, not copied
            EXPECT_FALSE(ts_node_has_error(r.value().root()));
        }
    }
}

}  // namespace
