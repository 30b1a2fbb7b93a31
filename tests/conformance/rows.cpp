#include "conformance/rows.hpp"

#include <string>

#include "support/generated_source.hpp"

namespace zarnu_conformance {

namespace {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::Language;
using zarnu_core::ParseDiagnostic;
using zarnu_test::repeat;

// `before`, `depth` opening brackets, `core`, as many closing ones, `after`.
std::string nested(std::string_view before, std::size_t depth, std::string_view core, std::string_view after,
                   char open = '(', char close = ')') {
    return std::string(before) + std::string(depth, open) + std::string(core) + std::string(depth, close) +
           std::string(after);
}

ParseDiagnostic syntax_error(std::string code, std::string message) {
    return ParseDiagnostic{DiagnosticSeverity::Error, std::move(code), std::move(message), std::nullopt};
}

// The row table: one row per language with an analyzer in the default
// registry. A new front-end joins the suite by adding its row here (and its
// fixtures), not by copying tests; the suite fails for a registered language
// without a row.
std::vector<Row> make_rows() {
    constexpr std::size_t kDepth = kNestingDepth;
    static const std::string kPostgres = "-- sqlfluff:dialect:postgres\n";
    std::vector<Row> rows;

    rows.push_back(Row{
        .language = Language::C,
        .backend = "tree-sitter",
        .sample = "conformance/sample.c",
        .sample_spaces = {"is_word_char", "count_words"},
        .fixtures = "c",
        .syntax_error = {"conformance/syntax_error.c",
                         {syntax_error("c.syntax_error", "tree-sitter missing node at line 2")},
                         {"f", "g"}},
        .nesting = {"parentheses", [] { return nested("int x = ", kDepth, "1", ";\n"); }},
        .hostile =
            {
                {"blocks", [] { return nested("int main(void) ", kDepth, "", "\n", '{', '}'); }},
                {"unclosed parentheses", [] { return "int f(void) { return " + std::string(kDepth, '(') + "1;\n}\n"; },
                 true},
                {"unclosed blocks", [] { return "void f(void) " + std::string(kDepth, '{') + "\n"; }, true},
            },
    });

    rows.push_back(Row{
        .language = Language::Go,
        .backend = "tree-sitter",
        .sample = "conformance/sample.go",
        .sample_spaces = {"Count", "add"},
        .fixtures = "go",
        .syntax_error = {"conformance/syntax_error.go",
                         {syntax_error("go.syntax_error", "tree-sitter error node at line 7"),
                          syntax_error("go.syntax_error", "tree-sitter missing node at line 8")},
                         {"f"}},
        .nesting = {"parentheses", [] { return nested("package p\nvar x = ", kDepth, "1", "\n"); }, false, {}, 0},
        .hostile =
            {
                {"blocks", [] { return nested("package p\nfunc f() ", kDepth, "", "\n", '{', '}'); }, false, {}, 0},
                {"unclosed", [] { return "package p\nfunc f() { x := " + std::string(kDepth, '[') + "\n"; }, true,
                 {}, 0},
                {"closures",
                 [] { return "package p\nvar x = " + repeat("func() { _ = ", 2000) + "1" + repeat(" }", 2000) + "\n"; },
                 false, {}, 2000},
            },
    });

    rows.push_back(Row{
        .language = Language::Java,
        .backend = "antlr",
        .sample = "conformance/sample.java",
        .sample_spaces = {"Counter", "Longest"},
        .fixtures = "java",
        .syntax_error = {"conformance/syntax_error.java",
                         {syntax_error("java.syntax_error", "ANTLR error node at line 6")},
                         {"Before", "Broken", "After"}},
        // Parentheses nest rules, which the parser stops at 1,000 levels; a
        // sum is one rule whose tree is a left-deep chain.
        .nesting = {"sum", [] { return "class A { int x = 1" + repeat(" + 1", kDepth) + "; }\n"; }, false, 1, {},
                    {{"halstead.N2", static_cast<std::int64_t>(kDepth) + 3}}},
        .hostile =
            {
                // 10,000, not the suite's depth: before the nesting limit
                // stops it, each `(` costs a prediction that looks ahead to
                // its partner, so the stop takes time and memory in the
                // input's length (100,000 levels: minutes and gigabytes).
                {"parentheses", [] { return nested("class A { int x = ", 10000, "1", "; }\n"); }, true, 0},
                {"unclosed blocks", [] { return "class A { void f() " + std::string(kDepth, '{') + "\n"; }, true, 0},
                {"closures", [] { return "class A { Object o = " + repeat("() -> ", 200) + "1; }\n"; }, false, {},
                 200},
                {"member access", [] { return "class A { int x = a" + repeat(".b", kDepth) + "; }\n"; }, false, 1},
            },
        .lines_routed_after_walk = true,
        // Methods of anonymous classes add no WMC to the class around them.
        .wmc = zarnu_metrics::WmcRule::ClassesAndEnums,
        .uncounted_methods = true,
        .failed_parse_bare_root = true,
    });

    rows.push_back(Row{
        .language = Language::Kotlin,
        .backend = "antlr",
        .sample = "conformance/sample.kt",
        .sample_spaces = {"Counter", "longest"},
        .fixtures = "kotlin",
        .syntax_error = {"conformance/syntax_error.kt",
                         {syntax_error("kotlin.syntax_error", "ANTLR error node at line 5")},
                         {"before", "broken", "after"}},
        // Brackets and lambdas nest rules, which the parser stops at 300
        // levels; a sum is one rule with a child per operand. Each operand
        // costs the parser about half a millisecond of prediction, so the
        // chains are 2,000 long, not the suite's depth.
        .nesting = {"sum", [] { return "val x = 1" + repeat(" + 1", 2000) + "\n"; }, false, 0, {},
                    {{"halstead.N2", 2002}}},
        .hostile =
            {
                {"lambdas", [] { return "val x = " + repeat("run { ", 10000) + "1" + repeat("}", 10000) + "\n"; },
                 true, 0},
                {"unclosed blocks", [] { return "fun f() " + std::string(10000, '{') + "\n"; }, true, 0},
                {"member access", [] { return "val x = a" + repeat(".b", 2000) + "\n"; }, false, 0, {},
                 {{"halstead.N2", 2002}}},
            },
        .lines_routed_after_walk = true,
        // Functions of object literals and enum entries add no WMC to the
        // class around them.
        .uncounted_methods = true,
        // Lambdas are Function spaces that count as closures.
        .closures_in_function_spaces = true,
        .failed_parse_bare_root = true,
    });

    rows.push_back(Row{
        .language = Language::PowerShell,
        .backend = "tree-sitter",
        .sample = "conformance/sample.ps1",
        .sample_spaces = {"Counter", "Get-Longest"},
        .fixtures = "powershell",
        .syntax_error = {"conformance/syntax_error.ps1",
                         {syntax_error("powershell.syntax_error", "tree-sitter missing node at line 4")},
                         {"Get-One", "Broken"}},
        // Parentheses cost several tree levels each here; negations are cheap.
        .nesting = {"negations", [] { return std::string(kDepth, '!') + "1\n"; }, false, 0, {},
                    {{"halstead.N1", static_cast<std::int64_t>(kDepth)}}},
        .hostile =
            {
                {"parentheses", [] { return nested("", kDepth, "1", "\n"); }, false, 0, {},
                 {{"halstead.N1", static_cast<std::int64_t>(kDepth)}}},
                // Each script block is several tree levels and a space with a
                // full metric set; one per level, the innermost 20,000 down.
                {"script blocks", [] { return nested("", 20000, "", "\n", '{', '}'); }, false, 20000, 20000,
                 {{"nom.closures", 20000}}},
                {"unbalanced", [] { return std::string(kDepth, '(') + std::string(kDepth, '{'); }, true},
            },
    });

    rows.push_back(Row{
        .language = Language::Python,
        .backend = "python-parser",
        .sample = "conformance/sample.py",
        .sample_spaces = {"Counter", "longest"},
        .fixtures = "python",
        .syntax_error = {"python/broken.py",
                         {syntax_error("python.syntax_error", "tree-sitter error node at line 2")},
                         {"before", "after"}},
        .nesting = {"parentheses", [] { return nested("x = ", kDepth, "1", "\n"); }, false, 0, {},
                    {{"loc.sloc", 1}}},
        .hostile =
            {
                {"binary bytes",
                 [] {
                     std::string bytes;
                     for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37) % 256);
                     return bytes;
                 },
                 true, 0, {}, {{"loc.sloc", 16}}},
                {"unclosed brackets", [] { return "x = " + std::string(kDepth, '['); }, true, 0, {}, {{"loc.sloc", 0}}},
                {"lambdas", [] { return "f = " + repeat("lambda: ", 1000) + "0\n"; }, false, 1000, {},
                 {{"loc.sloc", 1}}},
                {"functions",
                 [] {
                     std::string text;
                     for (std::size_t i = 0; i < 100; ++i) text += std::string(i, ' ') + "def f(a):\n";
                     return text + std::string(100, ' ') + "return a if a else -a\n";
                 },
                 false, 100, {}, {{"loc.sloc", 101}}},
            },
        .lines_routed_after_walk = true,
    });

    // A document has no spaces below its root and no syntax errors: broken
    // markup is text. Containers nest at most 100 deep; deeper markers are
    // read as punctuation, so each text below keeps its one word.
    const RootMetrics one_word = {{"markdown.size.words", 1}};
    rows.push_back(Row{
        .language = Language::Markdown,
        .backend = "commonmark",
        .sample = "conformance/sample.md",
        .sample_spaces = {},
        .fixtures = "markdown_docs",
        .syntax_error = {"conformance/broken.md", {}, {}},
        .nesting = {"block quotes", [] { return std::string(kDepth, '>') + " deep\n"; }, false, 0, {}, one_word},
        .hostile =
            {
                {"list items", [] { return repeat("- ", kDepth) + "deep\n"; }, false, 0, {}, one_word},
                {"brackets", [] { return nested("", kDepth, "deep", "\n", '[', ']'); }, false, 0, {}, one_word},
                {"emphasis", [] { return repeat("*", kDepth) + "deep" + repeat("*", kDepth) + "\n"; }, false, 0, {},
                 one_word},
                {"unclosed fences", [] { return repeat("```\n", 20001) + "deep\n"; }, false, 0, {},
                 {{"markdown.size.words", 0}}},
                // Line feeds and carriage returns end lines: two in every
                // 32 bytes, then the last line.
                {"control bytes",
                 [] {
                     std::string bytes;
                     for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i % 32);
                     return bytes + "deep\n";
                 },
                 false, 0, {}, {{"markdown.loc.dloc", 257}}},
            },
        .empty_root_metrics = {{"markdown.loc.dloc", 0}, {"markdown.size.words", 0}, {"markdown.links.total", 0}},
        .invariants = Invariants::DocumentRoot,
    });

    rows.push_back(Row{
        .language = Language::Rust,
        .backend = "rust-parser",
        .sample = "conformance/sample.rs",
        .sample_spaces = {"Counter", "longest"},
        .fixtures = "rust",
        .syntax_error = {"conformance/syntax_error.rs",
                         {syntax_error("rust.syntax_error", "missing `)` at line 5"),
                          syntax_error("rust.syntax_error", "missing identifier at line 6"),
                          syntax_error("rust.syntax_error", "visibility qualifier on a trait item at line 10")},
                         {"before", "broken", "T", "after"}},
        .nesting = {"parentheses", [] { return nested("const X: i32 = ", kDepth, "1", ";\n"); }},
        .hostile =
            {
                // Each inner block is the tail expression of the one around it.
                {"blocks", [] { return nested("fn f() ", kDepth, "", "\n", '{', '}'); }, false, 1, {},
                 {{"loc.lloc", static_cast<std::int64_t>(kDepth) - 1}}},
                {"unclosed parentheses", [] { return "fn f() { g" + std::string(kDepth, '(') + "\n}\n"; }, true},
                {"unclosed blocks", [] { return "fn f() " + std::string(kDepth, '{') + "\n"; }, true},
                {"closures", [] { return "fn f() { let g = " + repeat("|| ", 2000) + "0; }\n"; }, false, 2001, 2000},
            },
        .lines_routed_after_walk = true,
    });

    rows.push_back(Row{
        .language = Language::Php,
        .backend = "php-parser",
        .sample = "conformance/sample.php",
        .sample_spaces = {"Stock", "longest"},
        .fixtures = "php",
        .syntax_error = {"conformance/syntax_error.php",
                         {syntax_error("php.parse_error", "tree-sitter-php: missing ) at line 6"),
                          syntax_error("php.parse_error", "tree-sitter-php: missing ; at line 7")},
                         {"before", "broken", "after"}},
        .nesting = {"parentheses", [] { return nested("<?php $x = ", kDepth, "1", ";\n"); }},
        .hostile =
            {
                {"if blocks", [] { return "<?php " + repeat("if ($a) { ", kDepth) + repeat("} ", kDepth) + "\n"; },
                 false, 0, 0, {{"cyclomatic.sum", static_cast<std::int64_t>(kDepth) + 1}}},
                {"closures", [] { return "<?php $f = " + repeat("function () { return ", 2000) + "1" +
                                         repeat("; }", 2000) + ";\n"; },
                 false, 2000, 2000},
                {"unclosed parentheses", [] { return "<?php f" + std::string(kDepth, '(') + "\n"; }, true},
                {"unclosed blocks", [] { return "<?php function f() " + std::string(kDepth, '{') + "\n"; }, true},
                {"unclosed interpolations", [] { return "<?php \"" + repeat("{$a[\"", 20000) + "\n"; }, true},
                {"unterminated heredoc", [] { return "<?php $a = <<<EOT\n" + repeat("$b {$c} ", 20000) + "\n"; },
                 true},
                {"unterminated comment", [] { return "<?php /*" + repeat("*", kDepth) + "\n"; }, true},
                // No PHP tag: all of it is inline text, though the grammar
                // takes some control bytes for errors.
                {"control bytes",
                 [] {
                     std::string bytes;
                     for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i % 32);
                     return bytes + "\n";
                 },
                 true, 0, 0, {{"halstead.N1", 0}}},
            },
        .lines_routed_after_walk = true,
    });

    rows.push_back(Row{
        .language = Language::Ruby,
        .backend = "prism",
        .sample = "conformance/sample.rb",
        .sample_spaces = {"Inventory", "longest", ""},
        .fixtures = "ruby",
        .syntax_error = {"conformance/syntax_error.rb",
                         {syntax_error("ruby.syntax_error",
                                       "unexpected local variable or method; expected a `)` to close the parameters"),
                          syntax_error("ruby.syntax_error", "expected an expression after `*` splat in an argument"),
                          syntax_error("ruby.syntax_error",
                                       "unexpected 'end', assuming it is closing the parent method definition")},
                         {"before", "broken", "after"}},
        // prism reads a chain of binary operators in a loop; constructs that
        // it reads by recursion (brackets, blocks, conditionals) exhaust its
        // stack after about 1,500 levels and end in the fatal diagnostic.
        .nesting = {"operator chain", [] { return "x = 1" + repeat(" + 1", kDepth) + "\n"; }, false, 0, 0,
                    {{"abc.assignments", 1}, {"loc.lloc", static_cast<std::int64_t>(kDepth) + 1}}},
        .hostile =
            {
                {"call chain", [] { return "a" + repeat(".b", kDepth) + "\n"; }, false, 0, 0,
                 {{"abc.branches", static_cast<std::int64_t>(kDepth) + 1}}},
                {"blocks", [] { return repeat("f { ", 1000) + "1" + repeat(" }", 1000) + "\n"; }, false, 1000, 1000},
                {"brackets", [] { return nested("x = ", kDepth, "1", "\n", '[', ']'); }, true, 0, 0},
                {"if blocks", [] { return repeat("if a\n", kDepth) + repeat("end\n", kDepth); }, true, 0, 0},
                {"unclosed parentheses", [] { return "f" + std::string(kDepth, '(') + "\n"; }, true, 0, 0},
            },
        .lines_routed_after_walk = true,
    });

    rows.push_back(Row{
        .language = Language::Sql,
        .backend = "sql-parser",
        .sample = "conformance/sample.sql",
        .sample_spaces = {"create_table", "insert", "with_select", "update"},
        .fixtures = "sql",
        // The one error of the SQL front-end: nesting past its parser's limit.
        .syntax_error = {"conformance/syntax_error.sql",
                         {syntax_error("sql.parse_error", "sql-parser failed to parse: nesting deeper than 1000 levels")},
                         {}},
        // Block comments nest in PostgreSQL's dialect and cost the parser nothing.
        .nesting = {"block comments",
                    [] { return "-- sqlfluff:dialect:postgres\nSELECT 1 " + repeat("/* ", kDepth) + repeat(" */", kDepth) + ";\n"; }},
        .hostile =
            {
                {"parentheses", [] { return nested("SELECT ", kDepth, "1", ";\n"); }, true},
                {"unclosed parentheses", [] { return "SELECT " + std::string(kDepth, '(') + "\n"; }, true},
                {"CASE expressions", [] { return "SELECT " + repeat("CASE WHEN a THEN ", kDepth) + "1\n"; }, true},
                // Square brackets quote names in T-SQL, which their markers choose: these rows name PostgreSQL.
                {"square brackets", [] { return nested(kPostgres + "SELECT ", kDepth, "1", ";\n", '[', ']'); }, true},
                {"unclosed square brackets", [] { return kPostgres + "SELECT " + std::string(kDepth, '[') + "\n"; }, true},
                {"ARRAY literals",
                 [] { return kPostgres + "SELECT " + repeat("ARRAY[", kDepth) + "1" + repeat("]", kDepth) + "\n"; }, true},
                {"subscripts", [] { return kPostgres + "SELECT " + repeat("a[", kDepth) + "1" + repeat("]", kDepth) + "\n"; },
                 true},
                {"curly braces", [] { return nested("SELECT ", kDepth, "1", ";\n", '{', '}'); }, false, 1},
                {"BEGIN bodies",
                 [] { return "-- sqlfluff:dialect:tsql\n" + repeat("BEGIN ", kDepth) + "SELECT 1" + repeat(" END", kDepth); },
                 true},
                {"subqueries", [] { return "SELECT " + repeat("(SELECT ", kDepth) + "1" + repeat(")", kDepth) + "\n"; }, true},
                // A chain of joins stays flat: its look-ahead for nested joins is bounded.
                {"joins", [] { return "SELECT * FROM a" + repeat(" JOIN b", kDepth / 10) + ";\n"; }, false, 1},
                // A quote or comment never closed is unparsable to the end, with a warning.
                {"unterminated string", [] { return "SELECT 1;\nSELECT '" + repeat("a;", kDepth) + "\n"; }, true, 1, {},
                 {{"sql.dialect.is_ansi", 1}, {"sql.parser.unparsable_segment_count", 1}}},
                {"unterminated comment", [] { return "SELECT 1; /* " + repeat("SELECT 1;", kDepth); }, true, 1, {},
                 {{"sql.parser.unparsable_segment_count", 1}}},
                {"unterminated dollar quote",
                 [] { return "SELECT a::int;\nSELECT $x$ " + repeat("SELECT 1;\n", kDepth); }, true, 1, {},
                 {{"sql.parser.unparsable_segment_count", 1}}},
                {"statements", [] { return repeat("SELECT a FROM t;\n", kDepth / 10); }, false, 1},
                {"flat expression", [] { return "SELECT 1" + repeat(" + 1", kDepth) + ";\n"; }, false, 1},
            },
        .empty_root_metrics = {{"sql.dialect.is_ansi", 1}},
        .invariants = Invariants::SqlStatements,
    });

    // JavaScript, JSX, TypeScript and TSX share one front-end; each language
    // has its row, over the fixtures of its family.
    struct Script {
        Language language;
        std::string extension;
        std::vector<std::string> spaces;
        std::string fixtures;
    };
    const std::vector<Script> scripts = {
        {Language::TypeScript, "ts", {"Item", "Stock", "longest"}, "typescript"},
        {Language::Tsx, "tsx", {"List", "Counter"}, "tsx"},
        {Language::JavaScript, "js", {"Stock", "longest"}, "javascript"},
        {Language::Jsx, "jsx", {"List", ""}, "jsx"},
    };
    for (const Script& script : scripts) {
        rows.push_back(Row{
            .language = script.language,
            .backend = "script-parser",
            .sample = "conformance/sample." + script.extension,
            .sample_spaces = script.spaces,
            .fixtures = script.fixtures,
            .syntax_error = {"conformance/syntax_error." + script.extension,
                             {syntax_error("typescript.syntax_error", "tree-sitter missing node at line 5"),
                              syntax_error("typescript.syntax_error", "tree-sitter missing node at line 6")},
                             {"before", "broken", "after"}},
            .nesting = {"parentheses", [] { return nested("x = ", kDepth, "1", ";\n"); }},
            .hostile =
                {
                    {"string concatenation", [] { return "x = \"a\"" + repeat(" + \"a\"", kDepth - 1) + ";\n"; },
                     false, 0, 0, {{"abc.assignments", 1}, {"loc.lloc", 1}, {"loc.sloc", 1}}},
                    {"callbacks", [] { return repeat("f(function () { ", 10000) + repeat("}); ", 10000) + "\n"; },
                     false, 10000, 10000, {{"abc.branches", 10000}, {"nom.closures", 10000}}},
                    // Every closure counts the code lines of those inside it.
                    {"callbacks on their own lines",
                     [] { return repeat("f(function () {\n", 10000) + "x;\n" + repeat("});\n", 10000); }, false, 10000,
                     10000, {{"loc.ploc", 10001}, {"nom.closures", 10000}}},
                    {"unclosed parentheses", [] { return "f" + std::string(kDepth, '(') + "\n"; }, true},
                    {"unclosed blocks", [] { return "function f() " + std::string(kDepth, '{') + "\n"; }, true},
                    // Each member is an operand of its own, met twice: x y a b and
                    // the members.
                    {"member chains",
                     [] { return "x = a" + repeat(".b", kDepth) + ";\ny = a" + repeat(".b", kDepth) + ";\n"; },
                     false, 0, 0,
                     {{"halstead.n2", static_cast<std::int64_t>(kDepth) + 4},
                      {"halstead.N2", 4 * static_cast<std::int64_t>(kDepth) + 4}}},
                },
            .lines_routed_after_walk = true,
            .code_prefix = "typescript",
        });
    }

    return rows;
}

}  // namespace

const std::vector<Row>& rows() {
    static const std::vector<Row> table = make_rows();
    return table;
}

}  // namespace zarnu_conformance
