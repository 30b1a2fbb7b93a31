#include "languages/tree_sitter/tree_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "support/analysis.hpp"
#include "support/test_paths.hpp"

extern "C" const TSLanguage* tree_sitter_javascript(void);
extern "C" const TSLanguage* tree_sitter_tsx(void);
extern "C" const TSLanguage* tree_sitter_typescript(void);

namespace {

namespace ts = zarnu_tree_sitter;
using ts::Descend;
using ts::parser::TreeSitterParser;

TreeSitterParser parse(const TSLanguage* language, std::string text) {
    auto r = TreeSitterParser::create(language, std::move(text));
    EXPECT_TRUE(r.ok());
    return std::move(r).value();
}

TEST(Utf8Slice, AcceptsOnlyWellFormedText) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"\xc0\xaf", false},          // overlong "/"
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xe2\x82", false},          // cut short
        {"\xff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = ts::utf8_slice(c.text, 0, static_cast<std::uint32_t>(c.text.size()));
        EXPECT_EQ(s.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*s, c.text);
        }
    }
    // Ranges are clipped to the text; an empty range is the empty text.
    EXPECT_EQ(ts::utf8_slice("abc", 1, 99), "bc");
    EXPECT_EQ(ts::utf8_slice("abc", 2, 2), "");
    EXPECT_EQ(ts::utf8_slice("abc", 5, 9), "");
    EXPECT_NE(ts::byte_slice("abc", 5, 9).data(), nullptr);
}

TEST(Utf8Source, EverySliceIsCheckedAsAWholeCheckWould) {
    // Valid and invalid texts with multi-byte characters inside and around
    // eight-byte runs of ASCII; every range, including ones past the end.
    const std::string texts[] = {
        "abcdefgh\xc3\xa9ijklmnop\xe2\x82\xacqrstuvwx\xf0\x9f\x98\x80yz",
        "\xe2\x82\xac\xe2\x82\xac",
        "abcdefghij\xc3(klmnopqrstuv\xff",
        "abcdefghijklmnopqrstu\xe2\x82",
        "",
    };
    // A reference that reads character by character.
    const auto reference = [](std::string_view s) {
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t n = zarnu_core::utf8::sequence_length(s, i);
            if (n == 0) return false;
            i += n;
        }
        return true;
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const ts::Utf8Source source(text);
        EXPECT_EQ(source.text().data(), text.data());
        for (std::uint32_t start = 0; start <= text.size() + 1; ++start) {
            for (std::uint32_t end = 0; end <= text.size() + 1; ++end) {
                const std::string_view bytes = ts::byte_slice(text, start, end);
                const std::optional<std::string_view> expected =
                    reference(bytes) ? std::optional<std::string_view>(bytes) : std::nullopt;
                ASSERT_EQ(source.slice(start, end), expected) << start << ".." << end;
                ASSERT_EQ(ts::utf8_slice(text, start, end), expected) << start << ".." << end;
            }
        }
    }
}

TEST(NodeText, EmptyForInvalidUtf8OrEmptyRangesWhileBytesStayRaw) {
    const std::string text = "'\xc3\x28'\n'ok'\n";
    TreeSitterParser parsed = parse(tree_sitter_powershell(), text);
    TSNode root = parsed.root();
    EXPECT_EQ(ts::node_text(parsed.text().substr(0, 0), root), "");
    EXPECT_EQ(ts::node_text(parsed.text(), root), "");
    EXPECT_EQ(ts::node_bytes(parsed.text(), root), text);
    // Clipped to a shorter text.
    EXPECT_EQ(ts::node_text(std::string_view("'ok'\n"), root), "'ok'\n");
    // The same through a source that knows its validity.
    EXPECT_EQ(ts::Utf8Source(parsed.text()).node_text(root), "");
    EXPECT_EQ(ts::Utf8Source("'ok'\n").node_text(root), "'ok'\n");
}

TEST(NodeSpan, EndsOnTheLastByteOrOnTheEndOffset) {
    const std::string text = "ab\ncd\n\nef";
    zarnu_core::LineIndex index(text);
    struct Case {
        std::uint32_t start, end;
        std::uint32_t last_byte_line, end_offset_line;
    } cases[] = {
        {0, 3, 1, 2},  // "ab\n": the line feed ends line 1
        {0, 2, 1, 1},
        {3, 3, 2, 2},  // empty
        {0, 0, 1, 1},
        {6, 9, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        EXPECT_EQ(ts::byte_span(index, c.start, c.end),
                  (zarnu_core::SourceSpan{c.start, c.end, index.line_for_offset(c.start), c.last_byte_line}));
        EXPECT_EQ(ts::byte_span(index, c.start, c.end, ts::SpanEnd::EndOffset),
                  (zarnu_core::SourceSpan{c.start, c.end, index.line_for_offset(c.start), c.end_offset_line}));
    }
}

TEST(ForEachChild, VisitsEveryChildInOrderUntilAsked) {
    TreeSitterParser parsed = parse(tree_sitter_c(), "int a, b, c;\n");
    TSNode declaration = ts_node_child(parsed.root(), 0);
    std::string all;
    ts::for_each_child(declaration, [&](TSNode c) { all += ts_node_type(c) + std::string(" "); });
    EXPECT_EQ(all, "primitive_type identifier , identifier , identifier ; ");
    int seen = 0;
    ts::for_each_child(declaration, [&](TSNode c) {
        ++seen;
        return !ts::is_kind(c, ",");
    });
    EXPECT_EQ(seen, 3);
    ts::for_each_child(TSNode{}, [&](TSNode) { ADD_FAILURE() << "a null node has no children"; });
    EXPECT_FALSE(ts::is_kind(TSNode{}, "identifier"));
}

TEST(WalkSubtree, PreOrderWithSkipsStopsAndBalancedLeaves) {
    TreeSitterParser parsed = parse(tree_sitter_c(), "int f(void) { return 1 + 2; }\n");
    // The trace of a walk that skips the parameters and stops at the first
    // number literal, with the caller's cursor and with a walk of its own.
    for (bool own_walk : {false, true}) {
        SCOPED_TRACE(own_walk ? "node walk" : "cursor");
        std::string trace;
        int open = 0;
        auto enter = [&](TSNode node) {
            ++open;
            trace += ts_node_type(node) + std::string(" ");
            if (ts::is_kind(node, "parameter_list")) return Descend::SkipChildren;
            if (ts::is_kind(node, "number_literal")) return Descend::Stop;
            return Descend::Children;
        };
        auto leave = [&] {
            --open;
            trace += "^ ";
        };
        ts::Cursor cursor(parsed.root());
        if (own_walk) {
            ts::walk_subtree(parsed.root(), enter, leave);
        } else {
            ts::walk_subtree(cursor.get(), enter, leave);
        }
        EXPECT_EQ(trace,
                  "translation_unit function_definition primitive_type ^ function_declarator identifier ^ "
                  "parameter_list ^ ^ compound_statement { ^ return_statement return ^ binary_expression "
                  "number_literal ");
        // The nodes still open at the stop are not left; the cursor is back home.
        EXPECT_EQ(open, 6);
        EXPECT_TRUE(ts_node_eq(ts_tree_cursor_current_node(cursor.get()), parsed.root()));
    }

    // A full walk leaves every node it enters, the last one the root.
    int entered = 0, left = 0;
    ts::walk_subtree(parsed.root(), [&](TSNode) { ++entered; }, [&] { ++left; });
    EXPECT_EQ(entered, left);
    EXPECT_EQ(entered, 20);  // 13 named nodes and 7 tokens
}

// One event of a walk: a node entered, or (leave) the last open one left.
struct Step {
    bool leave = false;
    TSNode node{};
};

bool same_node(const TSNode& a, const TSNode& b) {
    return a.id == b.id && a.tree == b.tree && std::equal(std::begin(a.context), std::end(a.context), b.context);
}

template <typename Root>
std::vector<Step> trace(Root root) {
    std::vector<Step> steps;
    ts::walk_subtree(root, [&](TSNode node) { steps.push_back({false, node}); }, [&] { steps.push_back({true, {}}); });
    return steps;
}

TEST(WalkSubtree, NodeWalkGivesTheNodesOfTheCursorWalk) {
    // Hidden nodes, aliases (field_identifier, type_identifier, keywords as
    // names), extras, ERROR and MISSING nodes, string interpolation and the
    // fixtures of every grammar.
    struct Case {
        const TSLanguage* (*grammar)();
        std::string text;
    };
    std::vector<Case> cases = {
        {tree_sitter_c, "struct s { int a; } v; typedef int t; t f(t x) { return v.a /* c */ + x; }\n"},
        {tree_sitter_c, "int f( { if (x) return; #define Y 1\n"},
        {tree_sitter_c, ""},
        {tree_sitter_go, "package p\nfunc (r *T) m(a, b int) { x := a; _ = func() { }; }\n"},
        {tree_sitter_python, "def f(a, *, b=1):\n    return f\"{a!r:>{b}}\" if a else [x for x in b]  # c\n"},
        {tree_sitter_python, "class C(:\n  def\n"},
        // Keywords used as names: anonymous tokens aliased to a named node.
        {tree_sitter_python, "print = exec\nmatch = async_\n"},
        {tree_sitter_powershell, "function F($a) { if ($a -gt 1) { $a | % { $_ } } }\nclass K { [int] $p; M() {} }\n"},
        {tree_sitter_rust, "impl<'a> T for S<'a> { fn m(&self) -> u8 { let f = |x| x + 1; vec![r#\"s\"#, 'c'] } }\n"},
        {tree_sitter_rust, "fn f( { match x { 1 => , } }\n"},
        {tree_sitter_javascript, "const o = { a, b: `x${y}z`, m() { return /r/g.test(this.#p ?? q); } };\n"},
        {tree_sitter_tsx, "let v = <A.B c={d as T}>{`t${e}`}</A.B>; interface I { f(x?: number): void }\n"},
    };
    const struct {
        const char* name;
        const TSLanguage* (*grammar)();
    } fixtures[] = {
        {"sample.c", tree_sitter_c},
        {"syntax_error.c", tree_sitter_c},
        {"sample.go", tree_sitter_go},
        {"syntax_error.go", tree_sitter_go},
        {"sample.py", tree_sitter_python},
        {"sample.ps1", tree_sitter_powershell},
        {"syntax_error.ps1", tree_sitter_powershell},
        {"sample.rs", tree_sitter_rust},
        {"syntax_error.rs", tree_sitter_rust},
        {"sample.js", tree_sitter_javascript},
        {"syntax_error.js", tree_sitter_javascript},
        {"sample.jsx", tree_sitter_javascript},
        {"sample.ts", tree_sitter_typescript},
        {"syntax_error.ts", tree_sitter_typescript},
        {"sample.tsx", tree_sitter_tsx},
        {"syntax_error.tsx", tree_sitter_tsx},
    };
    for (const auto& fixture : fixtures) {
        cases.push_back({fixture.grammar, zarnu_test::read_file(std::string(zarnu_test::env_path("CONFORMANCE_DIR")) + "/" + fixture.name)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        TreeSitterParser parsed = parse(c.grammar(), c.text);
        ts::Cursor cursor(parsed.root());
        const std::vector<Step> by_cursor = trace(cursor.get());
        const std::vector<Step> by_walk = trace(parsed.root());
        ASSERT_EQ(by_walk.size(), by_cursor.size());
        for (std::size_t i = 0; i < by_walk.size(); ++i) {
            ASSERT_EQ(by_walk[i].leave, by_cursor[i].leave) << "step " << i;
            if (!by_walk[i].leave) {
                const TSNode node = by_walk[i].node;
                ASSERT_TRUE(same_node(node, by_cursor[i].node)) << "step " << i;
                // What the one-call read gives is what the runtime's own
                // functions answer, aliases, ERROR and MISSING nodes included.
                ZarnuNodeFacts facts;
                zarnu_node_facts(node, &facts);
                EXPECT_EQ(facts.symbol, ts_node_symbol(node)) << "step " << i;
                EXPECT_EQ(facts.named, ts_node_is_named(node)) << "step " << i;
                EXPECT_EQ(facts.missing, ts_node_is_missing(node)) << "step " << i;
                EXPECT_EQ(facts.error, ts_node_is_error(node)) << "step " << i;
                EXPECT_EQ(facts.child_count, ts_node_child_count(node)) << "step " << i;
                // Every field of the grammar, found or not: inherited fields,
                // hidden and aliased children and extras between them.
                const TSLanguage* language = ts_node_language(node);
                for (TSFieldId field = 0; field <= ts_language_field_count(language); ++field) {
                    ASSERT_TRUE(same_node(zarnu_node_child_by_field(node, field),
                                          ts_node_child_by_field_id(node, field)))
                        << "step " << i << ", field " << (field == 0 ? "none" : ts_language_field_name_for_id(language, field));
                }
            }
        }
    }
}

// What a step shows of its node, comparable between two parses.
std::string describe(const Step& step) {
    if (step.leave) return "leave";
    const TSNode n = step.node;
    return std::string(ts_node_type(n)) + " " + std::to_string(ts_node_start_byte(n)) + "-" +
           std::to_string(ts_node_end_byte(n)) + " " + std::to_string(ts_node_start_point(n).row) + ":" +
           std::to_string(ts_node_start_point(n).column) + " " + std::to_string(ts_node_child_count(n));
}

// A walk that frees the subtrees it leaves gives the same steps as one that
// does not, the root stays readable, and the tree is then deleted whole (the
// sanitizer build sees a node read after it was freed, freed twice or
// leaked). Small texts free every child of the root once left; the large
// one, a function of some 200 KB, the statements inside it.
TEST(WalkSubtree, ReleasingWhatIsLeftChangesNoStep) {
    std::string body;
    for (int i = 0; body.size() < 200'000; ++i) {
        const std::string n = std::to_string(i);
        body += "  let v" + n + " = a" + n + " ? { k: [b, `t${c}`] } : f(x => x + " + n + ");\n";
        if (i % 500 == 0) body += "  if (a) { while (b) { g(() => { return h; }); } }\n";
    }
    struct Case {
        const TSLanguage* (*grammar)();
        std::string text;
    } cases[] = {
        {tree_sitter_javascript, "const o = { a, b: `x${y}z`, m() { return /r/g.test(this.#p ?? q); } };\nf();\n"},
        {tree_sitter_tsx, "let v = <A.B c={d as T}>{`t${e}`}</A.B>; interface I { f(x?: number): void }\n"},
        {tree_sitter_javascript, "function big(a, b) {\n" + body + "}\nbig(1, 2);\n"},
        {tree_sitter_go, "package p\nfunc (r *T) m(a, b int) { x := a; _ = func() { }; }\n"},
        {tree_sitter_javascript, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::vector<std::string> kept, released;
        TreeSitterParser one = parse(c.grammar(), c.text);
        for (const Step& step : trace(one.root())) kept.push_back(describe(step));
        TreeSitterParser two = parse(c.grammar(), c.text);
        ts::walk_subtree(
            two.root(), [&](TSNode node) { released.push_back(describe({false, node})); },
            [&] { released.push_back("leave"); }, true);
        EXPECT_EQ(released, kept);
        EXPECT_EQ(ts_node_end_byte(two.root()), c.text.size());
        EXPECT_FALSE(ts_node_has_error(two.root()));
    }
}

}  // namespace
