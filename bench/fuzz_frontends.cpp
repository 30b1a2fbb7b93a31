// Garbage-input driver for the Python, PowerShell, Rust, JavaScript, JSX,
// TypeScript, TSX, PHP, SQL, Ruby, Java and Kotlin front-ends. Build
// it in a sanitizer tree (-DZARNU_SANITIZE=ON -DZARNU_BUILD_BENCH=ON) and run
//
//   fuzz_frontends [--iterations N] [--seed S] [--out DIR] [--lang py|ps|rs|ts|tsx|js|jsx|php|sql|rb|java|kt|all] [SEED_FILES...]
//   fuzz_frontends --replay [--lang py|ps|rs|ts|tsx|js|jsx|php|sql|rb|java|kt] FILE...   (default: by extension)
//   fuzz_frontends --parse-time FILE...   (the parse alone, to tell a slow parse
//                                           from a slow walk)
//
// Every input is valid UTF-8 (the contract of SourceFile). Each result is
// checked: the root is a Unit, child spans nest in their parent, every space
// carries the always-written keys (for SQL: the root the 143 family keys and
// its one dialect key, a statement its line count) and no count is negative;
// an analysis that takes over 2 s on an input under 64 KiB counts as a hang.
// Ruby's parses run one at a time inside the process, so every tenth Ruby
// input is also analysed on four threads at once, each of which must get the
// same result. A failing input is
// saved under --out; the input under analysis is always DIR/current-<lang>.txt,
// so one that kills the process (sanitizer report, invariant exit) is there.
// Seed files go to the language of their extension (.ps1 and .psm1 to
// PowerShell, .rs to Rust, .ts, .mts and .cts to TypeScript, .tsx to TSX, .js,
// .mjs and .cjs to JavaScript, .jsx to JSX, .php to PHP, .sql to SQL, .rb to
// Ruby, .java to Java, .kt and .kts to Kotlin, anything else to Python). A
// Java or Kotlin parse that fails as a whole is an outcome, not a fault: its
// fatal diagnostic must come with a bare root over the whole file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/space.hpp"
#include "core/utf8.hpp"
#include "languages/php/analyzer.hpp"
#include "languages/php/syntax.hpp"
#include "languages/java/parse.hpp"
#include "languages/kotlin/parse.hpp"
#include "languages/powershell/analyzer.hpp"
#include "languages/python/analyzer.hpp"
#include "languages/ruby/analyzer.hpp"
#include "languages/ruby/parse.hpp"
#include "languages/rust/analyzer.hpp"
#include "languages/rust/syntax.hpp"
#include "languages/sql/analyzer.hpp"
#include "languages/sql/parser.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/typescript/analyzer.hpp"
#include "languages/typescript/syntax.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define ZARNU_FUZZ_HAVE_SANITIZER 1
#endif

namespace {

using zarnu_core::MetricSpace;
using zarnu_core::SourceSpan;

// The input under analysis, saved by the death hooks.
std::string g_current;
std::string g_current_lang;
std::string g_out_dir = "fuzz-out";
std::atomic<bool> g_busy{false};
std::atomic<std::int64_t> g_started_ms{0};

void save(const std::string& name, std::string_view text) {
    std::filesystem::create_directories(g_out_dir);
    std::ofstream out(std::filesystem::path(g_out_dir) / name, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

[[maybe_unused]] void dump_current() {
    if (!g_busy.load()) return;
    save("crash-" + g_current_lang + ".txt", g_current);
    std::fprintf(stderr, "fuzz: input saved to %s/crash-%s.txt (%zu bytes)\n", g_out_dir.c_str(),
                 g_current_lang.c_str(), g_current.size());
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------- generation

// A string literal "\0" would make an empty view.
constexpr std::string_view kNul("\0", 1);

const std::vector<std::string_view> kPythonTokens = {
    "def ", "async def ", "class ", "lambda", "lambda: 0", "return", "yield", "yield from ", "raise", "if ", "elif ",
    "else", "for ", "async for ", " in ", "while ", "try", "except", "except* ", "finally", "with ", "async with ",
    "match ", "case ", "_", "pass", "break", "continue", "assert ", "del ", "global ", "nonlocal ", "import ",
    "from ", " as ", "not ", " and ", " or ", " is ", " is not ", " not in ", "await ", ":=", ":", "(", ")", "[",
    "]", "{", "}", ",", ".", "=", "+=", "**", "*", "/", "//", "%", "@", "->", "<", ">", "==", "!=", "<=", "|", "&",
    "~", "^", "<<", ">>", "\n", "\n    ", "\n        ", "\t", " ", "\\\n", "#", "# c\n", "x", "self", "cls", "self.x",
    "f", "_p", "__init__", "staticmethod", "@staticmethod\n", "@property\n", "@", "0", "1.5", "0x1F", "1j", "1_000",
    "\"", "'", "\"\"\"", "'''", "f\"", "f'{", "f\"{x!r:>{w}}\"", "rb'", "u'", "{x=}", "'s'", "\"s\"", "f\"{", "}",
    "!r", "...", "None", "True", "False", "print", "*args", "**kw", "/", "type ", "X[T]", "def f(): pass\n",
    "class C: pass\n", "lambda *a, **k: a\n", "case [a, *b] if a:\n", "\r\n", "\r", kNul, "é", "中", "😀", "\u2028",
};

const std::vector<std::string_view> kPowerShellTokens = {
    "function ", "filter ", "workflow ", "param(", "param()", "[Parameter()]", "[string]", "[int]$x", "$x", "$_",
    "$args", "${a b}", "$env:PATH", "$script:v", "$(", "@(", "@{", "}", "{", "(", ")", "[", "]", "if ", "elseif ",
    "else ", "switch ", "foreach ", " in ", "for ", "while ", "do ", "until ", "try ", "catch ", "finally ", "trap ",
    "throw ", "return ", "exit ", "break ", "continue ", "class ", "enum ", "static ", "hidden ", "[void]", "::",
    ".", ",", ";", "|", "||", "&&", "&", "=", "+=", "-=", "++", "--", "-and ", "-or ", "-xor ", "-not ", "!", "-eq ",
    "-ne ", "-like ", "-match ", "-replace ", "-f ", "-join ", "-split ", "-is ", "-as ", "..", "?", "?\?", "?\?=",
    ":", "begin ", "process ", "end ", "clean ", "dynamicparam ", "data ", "using namespace ", "Get-Item ",
    "Write-Host ", "-Path ", "--%", "`", "`n", "\"", "'", "@\"\n", "\n\"@", "@'\n", "\n'@", "\"$x $(1+2)\"",
    "'lit'", "<#", "#>", "<# c #>", "# c\n", "#", "\n", "\r\n", "\r", "\t", " ", "0", "1.5", "0x1F", "1kb", "1e3",
    "{}", "{ }", "& {}", ". {}", "function f {}", "function f() {}", "param()", "filter g { $_ }", "class C {}",
    "class C { [int]$p; [void] M() {} }", "enum E { A; B }", "2>&1", ">", ">>", "*>", kNul, "é", "中", "😀",
};

const std::vector<std::string_view> kRubyTokens = {
    "def ", "def self.", "end", "\nend\n", "class ", "class << self\n", "module ", " < ", "if ", "elsif ", "else",
    "unless ", "while ", "until ", "for ", " in ", "case ", "when ", "then ", "begin", "rescue", "rescue => e",
    "ensure", "retry", "redo", "next", "break", "return", "yield", "super", "defined?(", "alias ", "undef ",
    "and ", "or ", "not ", "&&", "||", "!", "&&=", "||=", "+=", "=", "==", "===", "=~", "<=>", "<", ">", "<<",
    "**", "*", "&", "|", "^", "~", "+", "-", "/", "%", "?", " ? 1 : 2", ":", "::", ".", "&.", "..", "...", ",",
    ";", "(", ")", "[", "]", "{", "}", "{ |x| ", "do |a, (b, c), *d, k:, **o, &blk|", "->", "-> (x) { ", "|",
    "_1", "it", "x", "@x", "@@x", "$x", "$1", "X", "A::B", "self", "nil", "true", "false", "__FILE__", "0", "1.5",
    "1r", "2i", "0x1F", "?a", ":sym", ":\"s#{", "\"", "'", "\"s\"", "'s'", "\"#{", "#{x}", "%w[", "%i(", "%q{",
    "%Q<", "/re/i", "/#{", "`ls`", "<<~EOS\n", "<<-'EOS'\n", "\nEOS\n", "=begin\n", "\n=end\n", "__END__\n",
    "#", "# c\n", "# frozen_string_literal: true\n", "case x\nin [a, *r] if a\n", "in {k: Integer => v}",
    "=> e", "^x", "BEGIN {", "END {", "\\\n", "\n", "\n  ", "\r\n", "\r", "\t", " ", kNul, "é", "中", "😀",
};

const std::vector<std::string_view> kRustTokens = {
    "fn ", "pub ", "pub(crate) ", "impl ", "trait ", "struct ", "enum ", "union ", "mod ", "use ", "const ",
    "static ", "type ", "let ", "mut ", "ref ", "match ", "if ", "else ", "while ", "for ", " in ", "loop ", "break",
    "continue", "return", "async ", "await", "move ", "unsafe ", "extern \"C\" ", "where ", "dyn ", "Self", "self",
    "super", "crate", "&self", "&mut self", "macro_rules! m ", "($x:expr) => {};", "vec!", "println!(", "m!{", "'a",
    "'static", "'outer: ", "break 'outer", "=>", "->", "::", "..", "..=", "?", "&&", "||", "|x|", "|| ", "!", "==",
    "!=", "<", ">", "<=", ">=", "+=", "-=", "<<=", ">>=", "=", "+", "-", "*", "/", "%", "^", "&", "|", "@", "_",
    "#[", "#![", "#[derive(Debug)]\n", "]", "(", ")", "{", "}", "[", "]", ",", ";", ":", ".", "0", "1.5", "0xFF",
    "1u8", "b'a'", "'a'", "'\\n'", "\"s\"", "b\"s\"", "r\"s\"", "r#\"", "\"#", "\"", "'", "c\"s\"", "//",
    "// c\n", "/// d\n", "//! i\n", "/*", "*/", "/* c */", "/** d */", "x", "Vec<u8>", "Vec<Vec<u8>>", "T",
    "impl<T> S<T> for W<T> {", "fn f(&self) {}\n", "struct P { pub x: i32, y: u8 }\n", "enum E { A(u8), B { x: u8 } }\n",
    "let Some(x) = y else { return; };", "if let Some(x) = a && b {", "box ", "auto ", "safe ", "gen ", "yield ",
    "try ", "#!/bin/run\n", "---\n", "\n", "\r\n", "\r", "\t", " ", kNul, "é", "中", "😀",
};

const std::vector<std::string_view> kPhpTokens = {
    "<?php\n", "<?php ", "<?= ", "<?", "?>", "?>\n", "<html>", "</p>\n", "function ", "fn(", "fn($x) => ",
    "static ", "class ", "interface ", "trait ", "enum ", "abstract ", "final ", "readonly ", "public ",
    "protected ", "private ", "private(set) ", "var ", "const ", "use ", "namespace ", "extends ", "implements ",
    "new ", "new class ", "clone ", "if ", "elseif ", "else ", "else if ", "endif;", "while ", "endwhile;", "do ",
    "for ", "endfor;", "foreach ", " as ", "endforeach;", "switch ", "case ", "default:", "endswitch;", "match ",
    "default =>", "try ", "catch ", "finally ", "throw ", "return ", "yield ", "yield from ", "break;", "continue;",
    "goto l;", "l:", "exit;", "die;", "die(", "exit(", "isset(", "empty(", "eval(", "print ", "echo ", "global ",
    "unset(", "include ", "require_once ", "declare(strict_types=1);", "__halt_compiler();", "__CLASS__", "self::",
    "parent::", "static::", "$this->", "?->", "->", "::", "=>", "$x", "$$x", "${x}", "$", "#[A]", "#[", "&&", "||",
    " and ", " or ", " xor ", "!", "==", "===", "!=", "<>", "<=>", "<", ">", "??", "?\?=", "?:", "?", ":", "|>", ".",
    ".=", "=", "+=", "&", "@", "++", "--", "(int)", "(string)", "( bool )", "...", "f(...)", "(", ")", "{", "}",
    "[", "]", ",", ";", "\\", "A\\B", "0", "0x1F", "1.5", "1e3", "9223372036854775808", "'s'", "\"s\"",
    "\"a $x b\"", "\"{$x[\"k\"]}\"", "\"${x}\"", "\"$x[0]\"", "\"$x->y\"", "\"", "'", "`ls $x`", "`",
    "<<<EOT\n", "\nEOT;\n", "<<<'EOT'\n", "EOT", "//", "// c\n", "# c\n", "/*", "*/", "/** d */", "\n", "\r\n",
    "\r", "\t", " ", kNul, "é", "中", "😀",
};

const std::vector<std::string_view> kScriptTokens = {
    "function ", "function* ", "async ", "await ", "class ", "extends ", "implements ", "interface ", "type ",
    "enum ", "namespace ", "declare ", "abstract ", "static ", "get ", "set ", "accessor ", "private ", "#x",
    "this.#x", "const ", "let ", "var ", "using ", "if ", "else ", "for ", " of ", " in ", "while ", "do ",
    "switch ", "case ", "default:", "try ", "catch ", "finally ", "throw ", "return", "break", "continue", "yield ",
    "new ", "delete ", "typeof ", "void ", "instanceof ", "import ", "export ", "export default ", "from ", "as ",
    "satisfies ", "keyof ", "infer ", "=>", "() => ", "x => ", "?.", "??", "?\?=", "&&=", "||=", "...", "?", ":",
    "!", "!.", "==", "===", "!=", "!==", "<", ">", "<=", ">=", "=", "+=", "-=", "++", "--", "+", "-", "*", "**",
    "/", "%", "&", "|", "^", "~", "<<", ">>", ">>>", "&&", "||", "@", "@d ", "(", ")", "{", "}", "[", "]", ",",
    ";", ".", "0", "1.5", "0xFF", "1n", "1_000", "\"s\"", "'s'", "`t`", "`a${", "}b`", "${", "/re/g", "/", "\"",
    "'", "`", "//", "// c\n", "/*", "*/", "/** d */", "<!--", "-->", "#!/usr/bin/env node\n", "x", "a.b", "a[0]",
    "f()", "f<T>()", "<T,>(x: T) => x", ": number", ": string[]", "<T extends U ? V : W>", "{ [k in K]: T }",
    "<div>", "</div>", "<a b=\"c\" {...p}>", "<>", "</>", "<x.y />", "{x}", "&amp;", "'use strict';\n",
    "\n", "\r\n", "\r", "\t", " ", kNul, "é", "中", "😀",
};

const std::vector<std::string_view> kSqlTokens = {
    "SELECT ", "FROM ", "WHERE ", "GROUP BY ", "HAVING ", "ORDER BY ", "LIMIT ", "OFFSET ", "UNION ", "ALL ",
    "EXCEPT ", "INTERSECT ", "MINUS ", "WITH ", "RECURSIVE ", " AS ", "JOIN ", "LEFT ", "CROSS APPLY ", "ON ",
    "USING ", "INSERT INTO ", "VALUES ", "UPDATE ", "SET ", "DELETE ", "MERGE INTO ", "WHEN MATCHED THEN ",
    "CREATE ", "OR REPLACE ", "TABLE ", "VIEW ", "INDEX ", "FUNCTION ", "PROCEDURE ", "TRIGGER ", "DROP ",
    "ALTER ", "TRUNCATE ", "GRANT ", "REVOKE ", "BEGIN", "END", "COMMIT", "EXPLAIN ", "CASE ", "WHEN ", "THEN ",
    "ELSE ", "OVER (", "PARTITION BY ", "ROWS BETWEEN ", "CUBE (", "ROLLUP (", "GROUPING SETS (", "CAST(",
    " AND ", " OR ", "NOT ", " IN ", " IS NULL", "EXISTS (", "BETWEEN ", "::", "=", "<>", "<=", "*", "+", "-",
    "||", "(", ")", "[", "]", ",", ".", ";", "\nGO\n", "\n/\n", "a", "t.a", "\"q\"", "`b`", "[s]", "@v", "$1",
    ":p", "?", "'s'", "'", "E'\\'", "$$", "$f$", "--", "-- c\n", "/*", "*/", "#", "\\set x\n", "0", "1.5e3",
    "-- sqlfluff:dialect:tsql\n", "-- sqlfluff:dialect:postgres\n", "-- sqlfluff:dialect:mysql\n",
    "-- sqlfluff:dialect:nope\n", "\n", "\r\n", "\r", "\t", " ", kNul, "é", "中", "😀",
};
const std::vector<std::string_view> kJavaTokens = {
    "class ", "interface ", "enum ", "record ", "@interface ", "extends ", "implements ", "permits ", "sealed ",
    "non-sealed ", "public ", "private ", "protected ", "static ", "final ", "abstract ", "default ", "synchronized ",
    "void ", "int ", "var ", "String ", "List<String> ", "<T> ", "<? extends T>", "if ", "else ", "for ", "while ",
    "do ", "switch ", "case ", "default:", "default ->", "->", "yield ", "try ", "catch ", "finally ", "throw ",
    "throws ", "return", "break", "continue", "new ", "this", "super", "instanceof ", "when ", "assert ", "import ",
    "package ", "module ", "requires ", "exports ", "@Override\n", "@A(x = 1)", "::", "...", "?", ":", "!", "==",
    "!=", "<", ">", "<=", ">=", ">>", ">>>", "=", "+=", "-=", "++", "--", "+", "-", "*", "/", "%", "&", "|", "^",
    "~", "&&", "||", "(", ")", "{", "}", "[", "]", ",", ";", ".", "0", "1.5f", "0xFF", "1L", "'c'", "\"s\"",
    "\"\"\"\n  t\n\"\"\"", "\"", "'", "//", "// c\n", "/*", "*/", "/** d */", "x", "a.b", "a[0]", "f()",
    "x -> x", "(a, b) -> { }", "void f(int a) { }", "class C { }", "record R(int a) { R { } }", "\n", "\r\n",
    "\t", " ", kNul, "é", "中", "😀",
};

const std::vector<std::string_view> kKotlinTokens = {
    "class ", "interface ", "fun interface ", "object ", "companion object ", "data ", "enum class ", "sealed ",
    "open ", "abstract ", "override ", "private ", "public ", "internal ", "val ", "var ", "fun ", "get() = ",
    "set(v) { }", "init { }", "constructor(", "typealias ", "if ", "else ", "when ", "->", "for ", "in ", "!in ",
    "is ", "!is ", "while ", "do ", "try ", "catch (e: E) ", "finally ", "throw ", "return", "return@l ", "break",
    "break@l", "continue", "l@ ", "@A ", "@A(1)\n", "@file:A\n", "this", "super", "as ", "as? ", "?.", "?:", "!!",
    "::", "..", "..<", "==", "!=", "===", "<", ">", "<=", ">=", "=", "+=", "++", "+", "-", "*", "/", "%", "&&", "||",
    "!", "(", ")", "{", "}", "[", "]", ",", ";", ".", ":", "?", "0", "1.5f", "0xFF", "1L", "1u", "'c'", "\"s\"",
    "\"a${b}c\"", "\"$x\"", "\"\"\"\n  t\n\"\"\"", "\"", "//", "// c\n", "/*", "*/", "#!/bin/k\n", "x",
    "a.b", "f()", "{ x -> x }", "{ it }", "fun(x: Int) = x", "object : I { }", "List<Int>", "\n", "\r\n", "\t",
    " ", kNul, "é", "中", "😀",
};

std::string repair(std::string s) {
    return zarnu_core::utf8::is_valid(s) ? s : zarnu_core::utf8::to_lossy(s);
}

class Generator {
public:
    Generator(std::uint64_t seed, const std::vector<std::string>& seeds, const std::vector<std::string_view>& tokens)
        : rng_(seed), seeds_(seeds), tokens_(tokens) {}

    std::string next() {
        std::string s;
        switch (pick(11)) {
            case 0: s = random_codepoints(); break;
            case 1:
            case 2: s = random_tokens(); break;
            case 3:
            case 4:
            case 5: s = mutate(seed_text()); break;
            case 6: s = truncate(seed_text()); break;
            case 7: s = nesting(); break;
            case 8: s = splice(); break;
            case 9: s = repetition(); break;
            default: s = mutate(random_tokens()); break;
        }
        if (pick(6) == 0) s = line_endings(std::move(s));
        if (pick(25) == 0) s = long_line(std::move(s));
        return repair(std::move(s));
    }

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

private:
    std::string_view token() { return tokens_[pick(tokens_.size())]; }
    const std::string& seed_text() {
        static const std::string empty;
        return seeds_.empty() ? empty : seeds_[pick(seeds_.size())];
    }

    void append_codepoint(std::string& s, std::uint32_t cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string random_codepoints() {
        std::string s;
        std::size_t n = pick(400);
        for (std::size_t i = 0; i < n; ++i) {
            switch (pick(4)) {
                case 0: append_codepoint(s, static_cast<std::uint32_t>(pick(0x110000))); break;
                case 1: append_codepoint(s, static_cast<std::uint32_t>(pick(0x800))); break;
                default: append_codepoint(s, static_cast<std::uint32_t>(pick(0x80))); break;
            }
        }
        return s;
    }

    std::string random_tokens() {
        std::string s;
        std::size_t n = pick(200);
        for (std::size_t i = 0; i < n; ++i) s += token();
        return s;
    }

    std::string mutate(std::string s) {
        std::size_t rounds = 1 + pick(12);
        for (std::size_t r = 0; r < rounds; ++r) {
            std::size_t at = s.empty() ? 0 : pick(s.size() + 1);
            switch (pick(8)) {
                case 0: s.insert(at, token()); break;
                case 1:
                    if (!s.empty()) s.erase(std::min(at, s.size() - 1), 1 + pick(16));
                    break;
                case 2: s.insert(at, 1, static_cast<char>(pick(128))); break;
                case 3:
                    if (!s.empty() && at < s.size()) s[at] = static_cast<char>(pick(256));
                    break;
                case 4: {  // duplicate a chunk
                    if (s.empty()) break;
                    std::size_t from = pick(s.size());
                    std::size_t len = std::min<std::size_t>(1 + pick(200), s.size() - from);
                    std::string chunk = s.substr(from, len);
                    s.insert(std::min(at, s.size()), chunk);
                    break;
                }
                case 5: s.insert(at, std::string(1 + pick(8), "([{\"'}])"[pick(8)])); break;
                case 6: s.insert(at, 1, '\0'); break;
                default: s.insert(at, pick(2) ? "\n" : "\n    "); break;
            }
        }
        return s;
    }

    std::string truncate(const std::string& s) {
        if (s.empty()) return s;
        return s.substr(0, pick(s.size() + 1));
    }

    std::string splice() {
        const std::string& a = seed_text();
        const std::string& b = seed_text();
        return a.substr(0, a.empty() ? 0 : pick(a.size())) + b.substr(b.empty() ? 0 : pick(b.size()));
    }

    // One short line many times over: shapes whose error recovery costs more
    // than their length, such as a string continued with a backslash after a
    // stray one (`x = "\` and a line feed, over and over).
    std::string repetition() {
        static const std::vector<std::string_view> kLines = {"x = \"\\\n", "x = '\\\n", "\"\\\n", "\\\n",
                                                             "$x = \"\\\n", "let x = \"\\\n"};
        const std::string_view line = pick(4) == 0 ? token() : kLines[pick(kLines.size())];
        const std::size_t count = 1 + pick(pick(8) == 0 ? 20000 : 2000);
        std::string s;
        s.reserve(line.size() * count);
        for (std::size_t i = 0; i < count; ++i) s += line;
        return s;
    }

    std::string nesting() {
        static const std::vector<std::pair<std::string_view, std::string_view>> kPairs = {
            {"(", ")"},
            {"[", "]"},
            {"{", "}"},
            {"$(", ")"},
            {"@(", ")"},
            {"@{", "}"},
            {"{ ", " }"},
            {"& { ", " }"},
            {"lambda: ", ""},
            {"not ", ""},
            {"-not ", ""},
            {"f'{", "}'"},
            {"f\"{", "}\""},
            {"if x:\n", ""},
            {"if ($a) { ", " }"},
            {"function f { ", " }"},
            {"def f():\n", ""},
            {"class C:\n", ""},
            {"fn f() { ", " }"},
            {"|| ", ""},
            {"f(function () { ", " })"},
            {"() => ", ""},
            {"`${", "}`"},
            {"<a>{", "}</a>"},
            {"a ? ", " : b"},
            {"match x { _ => ", " }"},
            {"if a { ", " } else { }"},
            {"Vec<", ">"},
            {"/* ", " */"},
            {"x if y else ", ""},
            {"-", ""},
            {"a.", ""},
            {"a[", "]"},
            {"\"$(", ")\""},
            {"[", ""},
            {"(", ""},
            {"{", ""},
        };
        const auto& [open, close] = kPairs[pick(kPairs.size())];
        bool indent = open.back() == '\n';
        // Indented forms grow with the square of the depth.
        std::size_t depth = indent ? 1 + pick(300) : pick(8) == 0 ? 1 + pick(20000) : 1 + pick(600);
        bool balanced = pick(4) != 0;
        std::string s;
        for (std::size_t i = 0; i < depth; ++i) {
            if (indent) s.append(i, ' ');
            s += open;
        }
        if (indent) s.append(depth, ' ');
        s += pick(2) ? "x" : "pass";
        if (balanced)
            for (std::size_t i = 0; i < depth; ++i) s += close;
        if (pick(2)) s += "\n";
        return s;
    }

    std::string line_endings(std::string s) {
        std::string out;
        out.reserve(s.size() + s.size() / 8);
        int mode = static_cast<int>(pick(3));
        for (char c : s) {
            if (c != '\n') {
                out += c;
            } else if (mode == 0) {
                out += "\r\n";
            } else if (mode == 1) {
                out += '\r';
            } else {
                out += pick(2) ? "\r" : "\r\n";
            }
        }
        return out;
    }

    std::string long_line(std::string s) {
        std::size_t n = 10000 + pick(50000);
        std::string_view unit = token();
        std::string line;
        while (line.size() < n) line += unit == "\n" ? "a+" : unit;
        s.insert(s.empty() ? 0 : pick(s.size() + 1), line);
        return s;
    }

    std::mt19937_64 rng_;
    const std::vector<std::string>& seeds_;
    const std::vector<std::string_view>& tokens_;
};

// ---------------------------------------------------------------- checks

const std::vector<std::string_view> kRequiredKeys = {"cyclomatic", "loc.sloc", "halstead.volume", "mi.original", "abc",
                                                     "nom",        "nargs",    "nexit",           "cognitive"};

struct Verdict {
    std::vector<std::string> faults;
    void add(std::string f) {
        if (faults.size() < 8) faults.push_back(std::move(f));
    }
};

std::string show(const SourceSpan& s) {
    std::ostringstream o;
    o << "(" << s.start_byte << "," << s.end_byte << "," << s.start_line << "," << s.end_line << ")";
    return o.str();
}

// A SQL space: no negative value; the root has the whole family (143 keys)
// and one dialect key; a statement's line count at least 1.
void check_sql_space_metrics(const MetricSpace& space, Verdict& v) {
    std::size_t dialect_keys = 0, family_keys = 0;
    for (const auto& [key, value] : space.metrics) {
        if (value.to_double() < 0) v.add("space " + std::to_string(space.id) + " " + std::string(key.view()) + " < 0");
        if (key.view().starts_with("sql.dialect.is_")) {
            ++dialect_keys;
        } else if (key.view().starts_with("sql.")) {
            ++family_keys;
        }
    }
    if (space.id == 0 && dialect_keys != 1) v.add("root has " + std::to_string(dialect_keys) + " dialect keys");
    if (space.id == 0 && family_keys != 143) v.add("root has " + std::to_string(family_keys) + " sql. keys, not 143");
    if (space.id != 0 && zarnu_core::read_metric_value(space.metrics, "sql.statement.lines") < 1) {
        v.add("space " + std::to_string(space.id) + " sql.statement.lines < 1");
    }
}

// `file_lines`, when not 0, bounds SLOC instead of the span: a root that
// starts at its first token still counts the lines before it.
void check_space_metrics(const MetricSpace& space, Verdict& v, std::uint32_t file_lines = 0) {
    if (space.kind == zarnu_core::SpaceKind::custom("sql.statement") ||
        std::any_of(space.metrics.begin(), space.metrics.end(),
                    [](const auto& entry) { return entry.first.view().starts_with("sql."); })) {
        check_sql_space_metrics(space, v);
        return;
    }
    for (std::string_view key : kRequiredKeys) {
        if (!space.metrics.contains(key)) v.add("space " + std::to_string(space.id) + " lacks \"" + std::string(key) + "\"");
    }
    for (const auto& [key, value] : space.metrics) {
        std::string_view k = key.view();
        if (value.is_int() && value.as_int() < 0) {
            v.add("space " + std::to_string(space.id) + " " + std::string(k) + " = " + std::to_string(value.as_int()));
        }
        if (value.is_float() && value.as_float() < 0 && k.substr(0, 3) != "mi.") {
            v.add("space " + std::to_string(space.id) + " " + std::string(k) + " = " +
                  std::to_string(value.as_float()));
        }
    }
    // Line counts and their parts, and the sums the families are made of.
    auto get = [&](std::string_view key) { return zarnu_core::read_metric_value(space.metrics, key); };
    auto expect = [&](bool ok, const char* what) {
        if (!ok) v.add("space " + std::to_string(space.id) + ": " + what);
    };
    double sloc = get("loc.sloc");
    // The root's SLOC leaves out a last line without a line feed.
    double room = sloc + (space.id == 0 ? 1 : 0);
    expect(get("loc.ploc") <= room, "ploc > sloc");
    // (CLOC may exceed SLOC: two comments on one line count it twice.)
    expect(get("loc.blank") <= room, "blank > sloc");
    expect(get("cyclomatic") >= 1, "cyclomatic < 1");
    expect(get("nom") == get("nom.functions") + get("nom.closures"), "nom != functions + closures");
    double lines = file_lines != 0 ? file_lines : static_cast<double>(space.span.end_line) - space.span.start_line + 1;
    expect(sloc <= lines, "sloc exceeds the span's lines");
}

// `may_give_up`: the front-end's parser has a bounded stack, and input nested
// past it ends in one fatal diagnostic by design. `fatal_is_outcome`: a parse
// that fails as a whole ends in one fatal diagnostic over a bare root.
Verdict check(const zarnu_core::SourceFile& source, const zarnu_core::AnalysisResult& result, bool root_is_full,
              bool may_give_up, bool fatal_is_outcome) {
    Verdict v;
    if (!result.ok()) {
        v.add("analysis error: " + result.error().to_string());
        return v;
    }
    const zarnu_core::LanguageAnalysis& a = result.value();
    const MetricSpace& root = a.root;
    if (!(root.kind == zarnu_core::SpaceKind::Tag::Unit)) v.add("root is not a Unit");
    if (root.id != 0) v.add("root id " + std::to_string(root.id));
    bool fatal = false;
    for (const auto& d : a.diagnostics) fatal = fatal || d.severity == zarnu_core::DiagnosticSeverity::Fatal;
    SourceSpan full = source.full_span();
    if (fatal && fatal_is_outcome) {
        if (a.diagnostics.size() != 1) v.add("a fatal diagnostic beside others");
        if (!root.spaces.empty() || !root.metrics.empty()) v.add("failed parse with a measured root");
        if (!(root.span == full)) v.add("failed parse: root span " + show(root.span) + " != file " + show(full));
        return v;
    }
    if (fatal && !(may_give_up && a.diagnostics.size() == 1)) {
        v.add("fatal diagnostic on valid UTF-8: " + a.diagnostics.front().message);
    }
    if (root_is_full && !(root.span == full)) v.add("root span " + show(root.span) + " != file " + show(full));
    if (root.span.end_byte > full.end_byte || root.span.start_byte > root.span.end_byte ||
        root.span.end_line > full.end_line || root.span.start_line < 1) {
        v.add("root span " + show(root.span) + " outside file " + show(full));
    }
    if (!fatal) check_space_metrics(root, v, root_is_full ? 0 : full.end_line);

    std::vector<const MetricSpace*> pending{&root};
    std::vector<bool> seen_ids;
    while (!pending.empty()) {
        const MetricSpace* parent = pending.back();
        pending.pop_back();
        if (parent->id >= seen_ids.size()) seen_ids.resize(parent->id + 1, false);
        if (seen_ids[parent->id]) v.add("duplicate id " + std::to_string(parent->id));
        seen_ids[parent->id] = true;
        for (const MetricSpace& child : parent->spaces) {
            const SourceSpan& c = child.span;
            const SourceSpan& p = parent->span;
            if (c.start_byte > c.end_byte || c.start_line > c.end_line || c.start_byte < p.start_byte ||
                c.end_byte > p.end_byte || c.start_line < p.start_line || c.end_line > p.end_line) {
                v.add("space " + std::to_string(child.id) + " span " + show(c) + " not within parent " +
                      std::to_string(parent->id) + " " + show(p));
            }
            if (child.kind == zarnu_core::SpaceKind::Tag::Unit) v.add("nested Unit " + std::to_string(child.id));
            check_space_metrics(child, v);
            pending.push_back(&child);
        }
    }
    return v;
}

// Root keys, flattened, for the determinism check.
std::string fingerprint(const zarnu_core::AnalysisResult& result) {
    if (!result.ok()) return "error";
    std::ostringstream o;
    std::vector<const MetricSpace*> pending{&result.value().root};
    while (!pending.empty()) {
        const MetricSpace* s = pending.back();
        pending.pop_back();
        o << s->id << show(s->span) << s->kind.text() << (s->name ? *s->name : "-") << "\n";
        for (const auto& [k, val] : s->metrics) o << k.view() << "=" << val.to_double() << ";";
        for (const auto& c : s->spaces) pending.push_back(&c);
    }
    return o.str();
}

struct Stats {
    std::size_t inputs = 0;
    std::size_t bytes = 0;
    std::size_t failures = 0;
    std::size_t slow = 0;
    std::size_t root_not_full = 0;
    std::int64_t slowest_ms = 0;
    std::size_t slowest_size = 0;
};

bool run_one(const zarnu_core::LanguageAnalyzer& analyzer, const std::string& lang, const std::string& text,
             bool repeat, bool on_threads, Stats& stats, std::size_t index) {
    g_current = text;
    g_current_lang = lang;
    // An invariant failure ends the process without running any hook.
    save("current-" + lang + ".txt", text);
    g_started_ms = now_ms();
    g_busy = true;
    zarnu_core::SourceFile source("fuzz." + lang, text);
    auto t0 = now_ms();
    auto result = analyzer.analyze(source, zarnu_core::AnalysisOptions{});
    auto elapsed = now_ms() - t0;
    // The Python and Rust roots span the whole file; the Java root starts at
    // its first token.
    const bool full_root = lang != "ps" && lang != "java" && lang != "kt";
    Verdict v = check(source, result, full_root, lang == "rb", lang == "java" || lang == "kt");
    if (!full_root && result.ok() && !(result.value().root.span == source.full_span())) ++stats.root_not_full;
    if (repeat) {
        auto again = analyzer.analyze(source, zarnu_core::AnalysisOptions{});
        if (fingerprint(again) != fingerprint(result)) v.add("second analysis differs");
    }
    if (repeat && on_threads) {
        std::vector<std::string> prints(4);
        std::vector<std::thread> threads;
        for (std::string& print : prints) {
            threads.emplace_back([&] {
                try {
                    print = fingerprint(analyzer.analyze(source, zarnu_core::AnalysisOptions{}));
                } catch (...) {
                    print = "exception";
                }
            });
        }
        for (std::thread& t : threads) t.join();
        for (const std::string& print : prints) {
            if (print != fingerprint(result)) v.add("an analysis on another thread differs");
        }
    }
    g_busy = false;
    ++stats.inputs;
    stats.bytes += text.size();
    if (elapsed > stats.slowest_ms) {
        stats.slowest_ms = elapsed;
        stats.slowest_size = text.size();
    }
    if (elapsed > 2000 && text.size() < 65536) {
        ++stats.slow;
        v.add("slow: " + std::to_string(elapsed) + " ms for " + std::to_string(text.size()) + " bytes");
    }
    if (v.faults.empty()) return true;
    ++stats.failures;
    std::string name = "fail-" + lang + "-" + std::to_string(index) + ".txt";
    save(name, text);
    std::cerr << "FAIL " << name << " (" << text.size() << " bytes):\n";
    for (const auto& f : v.faults) std::cerr << "  " << f << "\n";
    return false;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

// A front-end under test: its short name (of --lang and the saved files),
// analyzer, grammar, token list and generator, and what it found.
struct Target {
    std::string name;
    std::string report_name;
    const zarnu_core::LanguageAnalyzer& analyzer;
    const TSLanguage* (*grammar)();  // none: not a tree-sitter grammar (SQL, Ruby, Java, Kotlin)
    const std::vector<std::string_view>& tokens;
    std::vector<std::string> seeds;
    Stats stats;
    bool on_threads = false;  // also analyse inputs on several threads at once
};

std::string_view language_of(std::string_view path) {
    if (path.ends_with(".ps1") || path.ends_with(".psm1")) return "ps";
    if (path.ends_with(".rs")) return "rs";
    if (path.ends_with(".ts") || path.ends_with(".mts") || path.ends_with(".cts")) return "ts";
    if (path.ends_with(".tsx")) return "tsx";
    if (path.ends_with(".js") || path.ends_with(".mjs") || path.ends_with(".cjs")) return "js";
    if (path.ends_with(".jsx")) return "jsx";
    if (path.ends_with(".php")) return "php";
    if (path.ends_with(".sql")) return "sql";
    if (path.ends_with(".rb")) return "rb";
    if (path.ends_with(".java")) return "java";
    if (path.ends_with(".kt") || path.ends_with(".kts")) return "kt";
    return "py";
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t iterations = 2000;
    std::uint64_t seed = 1;
    std::string langs = "all";
    bool replay = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value for " << arg << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--iterations") {
            iterations = std::stoull(value());
        } else if (arg == "--seed") {
            seed = std::stoull(value());
        } else if (arg == "--out") {
            g_out_dir = value();
        } else if (arg == "--lang") {
            langs = value();
        } else if (arg == "--parse-time") {
            langs = "parse-time";
        } else if (arg == "--replay") {
            replay = true;
        } else {
            files.emplace_back(arg);
        }
    }
#ifdef ZARNU_FUZZ_HAVE_SANITIZER
    __sanitizer_set_death_callback(dump_current);
#endif
    // A hang: save the input and stop (exit status 3).
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (g_busy && now_ms() - g_started_ms > 30000) {
                std::fprintf(stderr, "fuzz: analysis has run for 30 s\n");
                save("hang-" + g_current_lang + "-" + std::to_string(now_ms()) + ".txt", g_current);
                std::_Exit(3);
            }
        }
    }).detach();

    const zarnu_python::PythonAnalyzer python;
    const zarnu_powershell::PowerShellAnalyzer powershell;
    const zarnu_rust::RustAnalyzer rust;
    const zarnu_typescript::TypeScriptAnalyzer typescript;
    const zarnu_typescript::TsxAnalyzer tsx;
    const zarnu_typescript::JavaScriptAnalyzer javascript;
    const zarnu_typescript::JsxAnalyzer jsx;
    const zarnu_php::PhpAnalyzer php;
    const zarnu_sql::SqlAnalyzer sql;
    const zarnu_ruby::RubyAnalyzer ruby;
    const zarnu_java::JavaAnalyzer java;
    const zarnu_kotlin::KotlinAnalyzer kotlin;
    std::vector<Target> targets;
    targets.push_back({"py", "python", python, tree_sitter_python, kPythonTokens, {}, {}});
    targets.push_back({"ps", "powershell", powershell, tree_sitter_powershell, kPowerShellTokens, {}, {}});
    targets.push_back({"rs", "rust", rust, tree_sitter_rust, kRustTokens, {}, {}});
    targets.push_back({"ts", "typescript", typescript, tree_sitter_typescript, kScriptTokens, {}, {}});
    targets.push_back({"tsx", "tsx", tsx, tree_sitter_tsx, kScriptTokens, {}, {}});
    targets.push_back({"js", "javascript", javascript, tree_sitter_javascript, kScriptTokens, {}, {}});
    targets.push_back({"jsx", "jsx", jsx, tree_sitter_javascript, kScriptTokens, {}, {}});
    targets.push_back({"php", "php", php, tree_sitter_php, kPhpTokens, {}, {}});
    targets.push_back({"sql", "sql", sql, nullptr, kSqlTokens, {}, {}});
    targets.push_back({"rb", "ruby", ruby, nullptr, kRubyTokens, {}, {}, true});
    targets.push_back({"java", "java", java, nullptr, kJavaTokens, {}, {}});
    targets.push_back({"kt", "kotlin", kotlin, nullptr, kKotlinTokens, {}, {}});
    auto target_of = [&](std::string_view path) -> Target& {
        for (Target& t : targets) {
            if (t.name == language_of(path)) return t;
        }
        return targets.front();
    };

    if (!files.empty() && langs == "parse-time") {
        for (const auto& f : files) {
            std::string text = repair(read_file(f));
            auto t0 = now_ms();
            bool tree = false;
            if (target_of(f).name == "sql") {
                tree = zarnu_sql::parse_sql(text, zarnu_sql::choose_dialect(text).chosen).tree.has_value();
            } else if (target_of(f).name == "java") {
                std::ostringstream errors;
                tree = zarnu_java::JavaAnalyzer::parse(text, errors).ok();
            } else if (target_of(f).name == "kt") {
                std::ostringstream errors;
                tree = zarnu_kotlin::KotlinAnalyzer::parse_entry(text, f.ends_with(".kts"), errors).ok();
            } else if (target_of(f).grammar == nullptr) {  // Ruby
                tree = !zarnu_ruby::serialize_parse(text).failure.has_value();
            } else {
                tree = zarnu_tree_sitter::parser::TreeSitterParser::create(target_of(f).grammar(), text).ok();
            }
            std::cout << f << ": parse " << (now_ms() - t0) << " ms, " << text.size() << " bytes"
                      << (tree ? "" : " (no tree)") << "\n";
        }
        return 0;
    }

    if (replay) {
        std::size_t i = 0;
        for (const auto& f : files) {
            std::string text = repair(read_file(f));
            // Without --lang, the extension chooses the front-end.
            for (Target& t : targets) {
                if (langs == t.name || (langs == "all" && &t == &target_of(f))) {
                    run_one(t.analyzer, t.name, text, true, t.on_threads, t.stats, i);
                }
            }
            ++i;
        }
    } else {
        for (const auto& f : files) target_of(f).seeds.push_back(repair(read_file(f)));
        std::vector<Generator> generators;
        std::uint64_t salt = 0;
        for (const Target& t : targets) {
            generators.emplace_back(seed ^ salt, t.seeds, t.tokens);
            salt += 0x9e3779b97f4a7c15ULL;
        }
        for (std::size_t i = 0; i < iterations; ++i) {
            for (std::size_t k = 0; k < targets.size(); ++k) {
                Target& t = targets[k];
                if (langs == "all" || langs == t.name) {
                    run_one(t.analyzer, t.name, generators[k].next(), i % 10 == 0, t.on_threads, t.stats, i);
                }
            }
            if ((i + 1) % 500 == 0) std::cerr << "fuzz: " << (i + 1) << " rounds\n";
        }
    }
    auto report = [](const char* name, const Stats& s) {
        std::cout << name << ": " << s.inputs << " inputs, " << s.bytes << " bytes, " << s.failures
                  << " failing, " << s.slow << " slow, slowest " << s.slowest_ms << " ms (" << s.slowest_size
                  << " bytes), root span differs from the file on " << s.root_not_full << "\n";
    };
    std::size_t failures = 0;
    for (const Target& t : targets) {
        report(t.report_name.c_str(), t.stats);
        failures += t.stats.failures;
    }
    return failures == 0 ? 0 : 1;
}
