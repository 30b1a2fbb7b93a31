// Throughput of every front-end: parse only against the full analysis.
//
//   frontends run LANGUAGE parse|analyze THREADS LISTFILE
//       Parses or analyses every file named in LISTFILE (one path a line) on
//       THREADS threads, each taking the next file, largest first as
//       `zarnu top-offenders` hands them out, reading it and dropping its
//       result; prints "files bytes seconds peak_kib failures".
//   frontends generate LANGUAGE BYTES
//       Writes an operator-dense source text of about BYTES bytes to standard
//       output, for the size-scaling runs.
//   frontends languages
//       Lists the languages this tool can measure.
//   frontends sql-shares LISTFILE
//       Parses every SQL file named in LISTFILE and prints "files statements
//       unknown unparsable parse_errors": top-level statements, those of kind
//       unknown, unparsable segments and files whose parse failed.
//   frontends steps LANGUAGE LISTFILE
//       Parses every file named in LISTFILE with the language's tree-sitter
//       grammar within the default limits and prints, a line a file,
//       "bytes steps limit percent cpu_seconds path" (the steps of a parse
//       the limit stopped read "stopped"; cpu_seconds is the parse's
//       thread CPU time).
//
// Files are read inside the timed loop in both modes, so the two differ only
// by the work past the parse. Peak memory is the process's maximum resident
// set. bench/frontends.sh runs the table over every corpus.
#include <sys/resource.h>
#include <time.h>
#include <tree_sitter/api.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/language.hpp"
#include "core/report.hpp"
#include "engine/analyze.hpp"
#include "engine/concurrent_files.hpp"
#include "engine/registry.hpp"
#include "languages/java/parse.hpp"
#include "languages/kotlin/parse.hpp"
#include "languages/markdown/analyzer.hpp"
#include "languages/php/syntax.hpp"
#include "languages/ruby/parse.hpp"
#include "languages/rust/syntax.hpp"
#include "languages/sql/dialect.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/parser.hpp"
#include "languages/typescript/syntax.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"

namespace {

using zarnu_core::Language;

// Parses a text and drops the result; false when the parser gave up.
using ParseOnly = std::function<bool(const std::string& text)>;
// An operator-dense text of about `bytes` bytes.
using Generator = std::function<std::string(std::size_t bytes)>;

ParseOnly tree_sitter_parse(const TSLanguage* (*grammar)()) {
    return [grammar](const std::string& text) {
        TSParser* parser = ts_parser_new();
        ts_parser_set_language(parser, grammar());
        TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
        bool ok = tree != nullptr;
        ts_tree_delete(tree);
        ts_parser_delete(parser);
        return ok;
    };
}

// Repeats `unit` (which uses "{n}" for a running number) up to `bytes`.
std::string repeat_unit(std::string_view head, std::string_view unit, std::string_view tail, std::size_t bytes) {
    std::string out(head);
    for (std::size_t n = 0; out.size() < bytes; ++n) {
        std::string piece(unit);
        for (std::size_t at = piece.find("{n}"); at != std::string::npos; at = piece.find("{n}")) {
            piece.replace(at, 3, std::to_string(n));
        }
        out += piece;
    }
    out += tail;
    return out;
}

struct BenchLanguage {
    Language language;
    ParseOnly parse_only;
    Generator generate;
};

// One row per measured front-end; a new front-end adds its row here and its
// corpus in frontends.sh.
std::vector<BenchLanguage> bench_languages() {
    return {
        {Language::C, tree_sitter_parse(tree_sitter_c),
         [](std::size_t bytes) {
             return repeat_unit("", "int f{n}(int a, int b) { if (a && b || !a) { a = a * b + (a - b) / 2; } return a ^ b; }\n",
                                "", bytes);
         }},
        {Language::Go, tree_sitter_parse(tree_sitter_go),
         [](std::size_t bytes) {
             return repeat_unit("package p\n",
                                "func f{n}(a, b int) int { if a > 0 && b > 0 || a < b { a = a*b + (a-b)/2 }; return a ^ b }\n",
                                "", bytes);
         }},
        {Language::Java,
         [](const std::string& text) {
             std::ostringstream errors;
             return zarnu_java::JavaAnalyzer::parse(text, errors).ok();
         },
         [](std::size_t bytes) {
             return repeat_unit("", "class C{n} { int f(int a, int b) { if (a > 0 && b > 0 || !(a < b)) { a = a * b + (a - b) / 2; } return a ^ b; } }\n",
                                "", bytes);
         }},
        // Every file parsed as a file; the analysis parses a .kts file as a
        // script, and a file with errors a second time.
        {Language::Kotlin,
         [](const std::string& text) {
             std::ostringstream errors;
             return zarnu_kotlin::KotlinAnalyzer::parse_entry(text, false, errors).ok();
         },
         [](std::size_t bytes) {
             return repeat_unit("", "fun f{n}(a: Int, b: Int): Int { var x = a; if (a > 0 && b > 0 || !(a < b)) { x = a * b + (a - b) / 2 }; return x xor b }\n",
                                "", bytes);
         }},
        {Language::PowerShell, tree_sitter_parse(tree_sitter_powershell),
         [](std::size_t bytes) {
             return repeat_unit("", "function F{n}($a, $b) { if ($a -gt 0 -and $b -lt 2 -or $a -eq $b) { $a = $a * $b + ($a - $b) / 2 }; return $a }\n",
                                "", bytes);
         }},
        {Language::Python, tree_sitter_parse(tree_sitter_python),
         [](std::size_t bytes) {
             return repeat_unit("", "def f{n}(a, b):\n    if a and b or not a:\n        a = a * b + (a - b) / 2\n    return a ^ b\n",
                                "", bytes);
         }},
        {Language::Markdown,
         [](const std::string& text) {
             return zarnu_markdown::parse(text, zarnu_markdown::analyzer::parse_options()).size() > 0;
         },
         [](std::size_t bytes) {
             return repeat_unit("# Guide\n\n",
                                "## Step {n}\n\nRun `make step{n}` in src/step{n}.c, see [step {n}](#step-{n}) and "
                                "[the notes](notes/{n}.md) for *v1.{n}* details.\n\n| a | b |\n|---|---|\n| {n} | x |\n\n",
                                "", bytes);
         }},
        {Language::Rust, tree_sitter_parse(tree_sitter_rust),
         [](std::size_t bytes) {
             return repeat_unit("", "fn f{n}(a: i32, b: i32) -> i32 { if a > 0 && b > 0 || !(a < b) { a = a * b + (a - b) / 2; } a ^ b }\n",
                                "", bytes);
         }},
        {Language::TypeScript, tree_sitter_parse(tree_sitter_typescript),
         [](std::size_t bytes) {
             return repeat_unit("", "function f{n}(a: number, b: number): number { if (a > 0 && b > 0 || !(a < b)) { a = a * b + (a - b) / 2; } return a ^ b; }\n",
                                "", bytes);
         }},
        {Language::Tsx, tree_sitter_parse(tree_sitter_tsx),
         [](std::size_t bytes) {
             return repeat_unit("", "const V{n} = ({ a, b }: P) => a > 0 && b > 0 || !(a < b) ? <p title={a * b + (a - b) / 2}>{a ^ b}</p> : null;\n",
                                "", bytes);
         }},
        {Language::JavaScript, tree_sitter_parse(tree_sitter_javascript),
         [](std::size_t bytes) {
             return repeat_unit("", "function f{n}(a, b) { if (a > 0 && b > 0 || !(a < b)) { a = a * b + (a - b) / 2; } return a ^ b; }\n",
                                "", bytes);
         }},
        // prism's parse and serialization alone; the analysis adds reading the
        // result and the walk.
        {Language::Ruby,
         [](const std::string& text) { return !zarnu_ruby::serialize_parse(text).failure.has_value(); },
         [](std::size_t bytes) {
             return repeat_unit("", "def f{n}(a, b)\n  a = a * b + (a - b) / 2 if a > 0 && b > 0 || !(a < b)\n  a ^ b\nend\n",
                                "", bytes);
         }},
        {Language::Jsx, tree_sitter_parse(tree_sitter_javascript),
         [](std::size_t bytes) {
             return repeat_unit("", "const V{n} = ({ a, b }) => a > 0 && b > 0 || !(a < b) ? <p title={a * b + (a - b) / 2}>{a ^ b}</p> : null;\n",
                                "", bytes);
         }},
        {Language::Php, tree_sitter_parse(tree_sitter_php),
         [](std::size_t bytes) {
             return repeat_unit("<?php\n", "function f{n}(int $a, int $b): int { if ($a > 0 && $b > 0 || !($a < $b)) { $a = $a * $b + ($a - $b) / 2; } return $a ^ $b; }\n",
                                "", bytes);
         }},
        // Lexing and parsing with the dialect the file chooses.
        {Language::Sql,
         [](const std::string& text) {
             return zarnu_sql::parse_sql(text, zarnu_sql::choose_dialect(text).chosen).tree.has_value();
         },
         [](std::size_t bytes) {
             return repeat_unit("", "SELECT a{n}, b + 1 AS c, CASE WHEN d > {n} THEN 'x' ELSE 'y' END FROM t{n} JOIN u "
                                    "ON t{n}.id = u.id WHERE e IN (1, 2) AND f LIKE 'p%' ORDER BY 1;\n",
                                "", bytes);
         }},
    };
}

const BenchLanguage* find_language(const std::vector<BenchLanguage>& all, std::string_view name) {
    for (const auto& l : all) {
        if (zarnu_core::to_text(l.language) == name) return &l;
    }
    return nullptr;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int run(const BenchLanguage& lang, bool analyze, unsigned threads, const std::string& list_file) {
    std::vector<std::string> files;
    {
        std::ifstream in(list_file);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) files.push_back(line);
        }
    }
    zarnu_engine::order_largest_first(files);
    const zarnu_engine::AnalyzerRegistry registry = zarnu_engine::AnalyzerRegistry::default_set();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> bytes{0};
    std::atomic<std::size_t> failures{0};
    auto work = [&] {
        try {
            std::string text;
            for (std::size_t i = next++; i < files.size(); i = next++) {
                if (!read_file(files[i], text)) {
                    ++failures;
                    continue;
                }
                bytes += text.size();
                bool ok = true;
                if (analyze) {
                    zarnu_core::AnalyzeMetricsInput input;
                    input.source = zarnu_core::SourceFile(files[i], std::move(text));
                    input.language = lang.language;
                    input.options.collect_contributions = true;
                    ok = zarnu_engine::analyze_metrics_with(registry, std::move(input)).ok();
                    text.clear();
                } else {
                    ok = lang.parse_only(text);
                }
                if (!ok) ++failures;
            }
        } catch (...) {
            ++failures;
        }
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu %zu %.4f %ld %zu\n", files.size(), bytes.load(), seconds, usage.ru_maxrss, failures.load());
    return 0;
}

// The tree-sitter grammar that reads a language's files; nothing for the
// languages parsed otherwise.
const TSLanguage* grammar_of(Language language) {
    switch (language) {
        case Language::C: return tree_sitter_c();
        case Language::Go: return tree_sitter_go();
        case Language::PowerShell: return tree_sitter_powershell();
        case Language::Python: return tree_sitter_python();
        case Language::Rust: return tree_sitter_rust();
        case Language::TypeScript: return tree_sitter_typescript();
        case Language::Tsx: return tree_sitter_tsx();
        case Language::JavaScript:
        case Language::Jsx: return tree_sitter_javascript();
        case Language::Php: return tree_sitter_php();
        default: return nullptr;
    }
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The work of each file's parse against the parse's step limit.
int steps(Language language, const std::string& list_file) {
    namespace parser = zarnu_tree_sitter::parser;
    if (grammar_of(language) == nullptr) {
        std::fputs("frontends: steps needs a tree-sitter language\n", stderr);
        return 2;
    }
    std::ifstream in(list_file);
    std::string text;
    for (std::string path; std::getline(in, path);) {
        if (path.empty() || !read_file(path, text)) continue;
        const std::uint64_t limit = parser::parse_step_limit(text.size());
        const double start = thread_cpu_seconds();
        auto parsed = parser::TreeSitterParser::borrow(grammar_of(language), text);
        const double cpu = thread_cpu_seconds() - start;
        if (parsed.ok()) {
            const std::uint64_t taken = parsed.value().steps();
            std::printf("%zu %llu %llu %.2f %.3f %s\n", text.size(), static_cast<unsigned long long>(taken),
                        static_cast<unsigned long long>(limit), 100.0 * static_cast<double>(taken) / static_cast<double>(limit),
                        cpu, path.c_str());
        } else {
            const bool stopped = parsed.error().kind() == parser::TreeSitterError::Kind::StepLimit;
            std::printf("%zu %s %llu %s %.3f %s\n", text.size(), stopped ? "stopped" : "failed",
                        static_cast<unsigned long long>(limit), stopped ? "100.00" : "-", cpu, path.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}

// The shares of unknown statements and unparsable segments over a corpus.
int sql_shares(const std::string& list_file) {
    std::ifstream in(list_file);
    std::size_t files = 0, statements = 0, unknown = 0, unparsable = 0, errors = 0;
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !read_file(line, text)) continue;
        ++files;
        auto parsed = zarnu_sql::parse_sql(text, zarnu_sql::choose_dialect(text).chosen);
        if (parsed.error) ++errors;
        if (!parsed.tree) continue;
        const zarnu_core::LineIndex lines(text);
        const auto facts = zarnu_sql::facts::extract(*parsed.tree, lines, false);
        statements += facts.statements.size();
        for (const auto& s : facts.statements) unknown += s.kind == zarnu_sql::StatementKind::Unknown;
        unparsable += facts.unparsable_segment_count;
    }
    std::printf("%zu %zu %zu %zu %zu\n", files, statements, unknown, unparsable, errors);
    return 0;
}

int usage() {
    std::fputs("usage: frontends run LANGUAGE parse|analyze THREADS LISTFILE\n"
               "       frontends generate LANGUAGE BYTES\n"
               "       frontends languages\n"
               "       frontends sql-shares LISTFILE\n"
               "       frontends steps LANGUAGE LISTFILE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<BenchLanguage> all = bench_languages();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "languages") {
        for (const auto& l : all) std::printf("%s\n", std::string(zarnu_core::to_text(l.language)).c_str());
        return 0;
    }
    if (args.size() == 2 && args[0] == "sql-shares") return sql_shares(args[1]);
    if (args.size() < 3) return usage();
    const BenchLanguage* lang = find_language(all, args[1]);
    if (!lang) {
        std::fprintf(stderr, "frontends: no language '%s'\n", args[1].c_str());
        return 2;
    }
    if (args[0] == "generate" && args.size() == 3) {
        std::string text = lang->generate(std::stoull(args[2]));
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (args[0] == "steps" && args.size() == 3) return steps(lang->language, args[2]);
    if (args[0] == "run" && args.size() == 5 && (args[2] == "parse" || args[2] == "analyze")) {
        return run(*lang, args[2] == "analyze", static_cast<unsigned>(std::stoul(args[3])), args[4]);
    }
    return usage();
}
