// Corpus tools for the tree-sitter front-ends (C and Go).
//
//   tree_sitter_corpus scan  [--slow-ms N] PATH...   analyse every .c/.h/.go file
//   tree_sitter_corpus bench [--repeat N] PATH...    C files: parse-only vs analysis
//   tree_sitter_corpus retry [--files] PATH...       C files: what the macro retry costs in code
//   tree_sitter_corpus cost on|off PATH...           C files: one analysis pass, retry on or off
//   tree_sitter_corpus cost ab [--repeat N] PATH...  C files: CPU time, retry on and off in turn
//   tree_sitter_corpus digest PATH...                C files: a digest of each analysis
//
// A PATH of the form @FILE names a file that lists files, one a line.
// `scan` prints one line per file before analysing it ("file PATH"), so a
// crash or hang names its file, then a summary. `bench` loads every .c/.h
// file into memory and times, best of N rounds, a pass that only parses
// (tree-sitter parse and tree deletion, no walk) and a pass that runs the full
// analysis (parse, metric walk, error scan); the ratio shows what the walk
// costs on top of the parse. Another pass runs the analysis without the
// second parse of files with syntax errors, which shows what that costs, and
// the files with syntax errors are counted both ways. A last pass times parse
// and walk of each file separately inside one loop, which is steadier on a
// busy machine. `retry` counts, over the C files, those with syntax errors
// before and after the second parse with macro idioms blanked, the functions
// left without a name although their text names one, and the non-blank
// lines that the kept copies blank, other than directive lines and lines
// that are only a macro name or call: code the metrics no longer see.
// With --files it also names each file with syntax errors, with the count
// of error nodes of its first parse ("first_parse_errors N PATH"), and each
// file still reported after the retry ("still_errors PATH MESSAGE"), also
// of those the plain parse accepts.
// `digest` prints, for each C file, a hash of its diagnostics and of every
// space with its name, span and metrics, the diagnostic count and the path:
// two builds that print the same lines measure the files alike.
// `cost` loads the C files and analyses each once, with or without the
// retry, inside analyze_all(): instruction counts of that function alone,
// which a busy machine does not disturb, come from
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*analyze_all*'
// (bench/c_retry_cost.sh runs both on a sample drawn by a seed).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "languages/c/analyzer.hpp"
#include "languages/c/macro_idioms.hpp"
#include "languages/c/walker.hpp"
#include "core/source.hpp"
#include "languages/go/analyzer.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/hook_walker.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool is_c(const fs::path& p) { return p.extension() == ".c" || p.extension() == ".h"; }
bool is_go(const fs::path& p) { return p.extension() == ".go"; }

std::vector<fs::path> collect(const std::vector<std::string>& roots, bool want_go) {
    std::vector<fs::path> out;
    for (const auto& r : roots) {
        std::error_code ec;
        if (r.size() > 1 && r[0] == '@') {
            // A list of files, one a line.
            std::ifstream list(r.substr(1));
            for (std::string line; std::getline(list, line);) {
                if (!line.empty()) out.emplace_back(line);
            }
            continue;
        }
        if (fs::is_regular_file(r, ec)) {
            out.emplace_back(r);
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(r, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            const fs::path& p = it->path();
            if (is_c(p) || (want_go && is_go(p))) out.push_back(p);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t count_spaces(const zarnu_core::MetricSpace& root) {
    std::size_t n = 0;
    std::vector<const zarnu_core::MetricSpace*> stack{&root};
    while (!stack.empty()) {
        const auto* s = stack.back();
        stack.pop_back();
        ++n;
        for (const auto& c : s->spaces) stack.push_back(&c);
    }
    return n;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int scan(const std::vector<std::string>& roots, double slow_ms) {
    std::size_t files = 0, bytes = 0, with_errors = 0, fatal = 0, spaces = 0, slow = 0;
    double total_ms = 0, worst_ms = 0;
    std::string worst;
    for (const fs::path& p : collect(roots, true)) {
        std::printf("file %s\n", p.c_str());
        std::fflush(stdout);
        zarnu_core::SourceFile file(p.string(), read(p));
        auto t = Clock::now();
        auto result = is_go(p) ? zarnu_go::GoAnalyzer().analyze(file, {}) : zarnu_c::CAnalyzer().analyze(file, {});
        double ms = ms_since(t);
        ++files;
        bytes += file.text.size();
        total_ms += ms;
        if (ms > worst_ms) {
            worst_ms = ms;
            worst = p.string();
        }
        if (ms > slow_ms) {
            ++slow;
            std::printf("slow %s %.1f ms\n", p.c_str(), ms);
        }
        const auto& a = result.value();
        if (!a.diagnostics.empty()) ++with_errors;
        for (const auto& d : a.diagnostics) {
            if (d.severity == zarnu_core::DiagnosticSeverity::Fatal) ++fatal;
        }
        spaces += count_spaces(a.root);
    }
    std::printf(
        "summary files=%zu bytes=%zu spaces=%zu files_with_syntax_errors=%zu fatal=%zu slow=%zu total_ms=%.0f "
        "slowest=%s (%.1f ms)\n",
        files, bytes, spaces, with_errors, fatal, slow, total_ms, worst.c_str(), worst_ms);
    return 0;
}

int bench(const std::vector<std::string>& roots, int repeat) {
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (const fs::path& p : collect(roots, false)) {
        if (!is_c(p)) continue;
        texts.push_back(read(p));
        bytes += texts.back().size();
    }
    std::vector<zarnu_core::SourceFile> files;
    files.reserve(texts.size());
    for (auto& t : texts) files.emplace_back("f.c", t);

    // The analysis as it was before the second parse of files with syntax
    // errors: the same front-end without its retry.
    zarnu_tree_sitter::TreeSitterLanguage first_parse_only = zarnu_c::c_language();
    first_parse_only.retry_text = nullptr;
    const zarnu_tree_sitter::TreeSitterAnalyzer without_retry(first_parse_only);
    const zarnu_tree_sitter::TreeSitterLanguage language = zarnu_c::c_language();
    std::size_t errors_before = 0, errors_after = 0;
    for (const auto& f : files) {
        errors_before += without_retry.analyze(f, {}).value().diagnostics.empty() ? 0 : 1;
        errors_after += zarnu_c::CAnalyzer().analyze(f, {}).value().diagnostics.empty() ? 0 : 1;
    }

    double best_parse = 1e300, best_full = 1e300, best_first_only = 1e300;
    double best_split = 1e300, split_parse = 0, split_walk = 0, split_check = 0;
    std::size_t sink = 0;
    for (int round = 0; round < repeat; ++round) {
        auto t = Clock::now();
        for (const auto& f : files) {
            auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_c(), f.text);
            sink += ts_node_end_byte(parsed.value().root());
        }
        best_parse = std::min(best_parse, ms_since(t));

        t = Clock::now();
        for (const auto& f : files) {
            auto result = zarnu_c::CAnalyzer().analyze(f, {});
            sink += result.value().root.spaces.size();
        }
        best_full = std::min(best_full, ms_since(t));

        t = Clock::now();
        for (const auto& f : files) {
            auto result = without_retry.analyze(f, {});
            sink += result.value().root.spaces.size();
        }
        best_first_only = std::min(best_first_only, ms_since(t));

        double parse_ms = 0, walk_ms = 0, check_ms = 0;
        for (const auto& f : files) {
            auto t0 = Clock::now();
            auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_c(), f.text);
            auto tc = Clock::now();
            // What every file pays before its walk: the look for a shape the
            // grammar misreads and for typos it reads as macros.
            const TSNode first_root = parsed.value().root();
            if (!ts_node_has_error(first_root)) sink += language.misread(f.text, first_root) ? 1 : 0;
            sink += language.hidden_errors(f.text, first_root).size();
            auto t1 = Clock::now();
            check_ms += std::chrono::duration<double, std::milli>(t1 - tc).count();
            auto root = zarnu_tree_sitter::hook_walker::Walker::run(parsed.value(), f.line_index,
                                                                 zarnu_c::walker::hooks());
            auto diags = zarnu_tree_sitter::parser::syntax_diagnostics(parsed.value(), "c.syntax_error");
            auto t2 = Clock::now();
            sink += root.spaces.size() + diags.size();
            parse_ms += std::chrono::duration<double, std::milli>(tc - t0).count();
            walk_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        if (walk_ms / parse_ms < best_split) {
            best_split = walk_ms / parse_ms;
            split_parse = parse_ms;
            split_walk = walk_ms;
            split_check = check_ms;
        }
    }
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("files=%zu size=%.1f MiB rounds=%d (best of)\n", files.size(), mb, repeat);
    std::printf("parse-only   %9.1f ms  %6.2f MiB/s\n", best_parse, mb / (best_parse / 1000.0));
    std::printf("full analysis %8.1f ms  %6.2f MiB/s\n", best_full, mb / (best_full / 1000.0));
    std::printf("analysis / parse-only = %.3f (walk and error scan add %.1f%%)\n", best_full / best_parse,
                (best_full / best_parse - 1.0) * 100.0);
    std::printf("without the retry of files with syntax errors %.1f ms: analysis / that = %.3f\n", best_first_only,
                best_full / best_first_only);
    std::printf("files with syntax errors: %zu without the retry, %zu with it (of %zu)\n", errors_before,
                errors_after, files.size());
    std::printf("same loop: parse %.1f ms, walk and error scan %.1f ms: walk adds %.1f%% to the parse\n",
                split_parse, split_walk, best_split * 100.0);
    std::printf("same loop: the checks before the walk (misread shapes, typos read as macros) %.1f ms: %.2f%% of the parse\n",
                split_check, 100.0 * split_check / split_parse);
    return sink == 0 ? 1 : 0;
}

// Whether the line is a directive or only a macro name or call (with its
// parenthesised arguments closed on the line, and perhaps a ';').
bool macro_or_directive_line(std::string_view line) {
    std::size_t i = line.find_first_not_of(" \t\r\f\v");
    if (i == std::string_view::npos) return true;
    if (line[i] == '#') return true;
    auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (!(std::isalpha(static_cast<unsigned char>(line[i])) || line[i] == '_')) return false;
    while (i < line.size() && ident(line[i])) ++i;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i < line.size() && line[i] == '(') {
        int depth = 0;
        for (; i < line.size(); ++i) {
            depth += line[i] == '(' ? 1 : line[i] == ')' ? -1 : 0;
            if (depth == 0) break;
        }
        if (depth != 0) return false;
        ++i;
    }
    while (i < line.size() && (std::isspace(static_cast<unsigned char>(line[i])) || line[i] == ';')) ++i;
    return i == line.size() || line.substr(i, 2) == "//" || line.substr(i, 2) == "/*";
}

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t\r\f\v") == std::string_view::npos; }

// The words of a directive line, without spaces: "#ifdef__cplusplus".
std::string directive_words(std::string_view line) {
    std::string out;
    for (char c : line) {
        if (c == '/' ) break;
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

// Non-blank lines of `text` that `copy` blanks, directive lines (with
// their continuations) and lone macro lines left out; lines that only C++
// sees (inside `#ifdef __cplusplus`) are counted apart in `cplusplus`.
std::size_t blanked_code_lines(std::string_view text, std::string_view copy, std::size_t& cplusplus) {
    std::size_t count = 0;
    bool continued_directive = false;
    // Open conditional groups: 1 for a branch only C++ takes, else 0.
    std::vector<int> groups;
    int cplusplus_depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(" \t\r\f\v");
        const bool directive = continued_directive || (first != std::string_view::npos && line[first] == '#');
        std::string_view body = line;
        while (!body.empty() && (body.back() == '\r' || body.back() == ' ' || body.back() == '\t')) body.remove_suffix(1);
        if (directive && !continued_directive) {
            const std::string w = directive_words(line);
            if (w.rfind("#if", 0) == 0) {
                const bool cpp = w == "#ifdef__cplusplus" || w == "#if__cplusplus" || w == "#ifdefined(__cplusplus)" ||
                                 w == "#ifdefined__cplusplus";
                groups.push_back(cpp ? 1 : 0);
                cplusplus_depth += cpp ? 1 : 0;
            } else if ((w.rfind("#else", 0) == 0 || w.rfind("#elif", 0) == 0) && !groups.empty() && groups.back()) {
                groups.back() = 0;
                --cplusplus_depth;
            } else if (w.rfind("#endif", 0) == 0 && !groups.empty()) {
                cplusplus_depth -= groups.back();
                groups.pop_back();
            }
        }
        continued_directive = directive && !body.empty() && body.back() == '\\';
        if (!directive && !blank_line(line) && blank_line(copy.substr(at, end - at)) && !macro_or_directive_line(line)) {
            ++(cplusplus_depth > 0 ? cplusplus : count);
        }
        at = end + 1;
    }
    return count;
}

// Whether the text of a function definition names it: a plain identifier
// right before the first '(' ahead of its body, neither a keyword (a
// parenthesised declarator such as `void (*f(int))(void)` has no name) nor
// a capitalised macro that makes up the function (`TEST_BEGIN(name) {`).
bool names_itself(std::string_view text) {
    const std::size_t body = text.find('{');
    const std::size_t open = text.substr(0, body).find('(');
    if (open == std::string_view::npos) return false;
    std::size_t e = open;
    while (e > 0 && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::size_t b = e;
    while (b > 0 && (std::isalnum(static_cast<unsigned char>(text[b - 1])) || text[b - 1] == '_')) --b;
    const std::string_view name = text.substr(b, e - b);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (std::string_view k : {"void", "int", "char", "short", "long", "float", "double", "signed", "unsigned",
                               "const", "volatile", "static", "inline", "extern", "struct", "union", "enum"}) {
        if (name == k) return false;
    }
    int capitals = 0;
    bool lower = false;
    for (char c : name) {
        capitals += std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
        lower = lower || std::islower(static_cast<unsigned char>(c));
    }
    return lower || capitals < 2;
}

std::string escaped(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int retry(const std::vector<std::string>& roots, bool list_files) {
    std::size_t files = 0, errors_first = 0, errors_after = 0, kept = 0, refused = 0, lines = 0, unnamed = 0;
    std::size_t cplusplus_lines = 0;
    std::vector<std::pair<std::size_t, std::string>> worst;
    for (const fs::path& p : collect(roots, false)) {
        zarnu_core::SourceFile file(p.string(), read(p));
        ++files;
        auto first = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_c(), file.text);
        if (!first.ok()) continue;
        if (!ts_node_has_error(first.value().root())) {
            // Errors the grammar reads as valid code are found on the
            // clean tree: named with --files.
            if (list_files) {
                auto result = zarnu_c::CAnalyzer().analyze(file, {});
                if (!result.value().diagnostics.empty()) {
                    std::printf("still_errors %s %s\n", escaped(p.string()).c_str(),
                                escaped(result.value().diagnostics.front().message).c_str());
                }
            }
            continue;
        }
        ++errors_first;
        if (list_files) {
            std::printf("first_parse_errors %zu %s\n", zarnu_tree_sitter::parser::count_error_nodes(first.value().root()),
                        escaped(p.string()).c_str());
        }
        auto result = zarnu_c::CAnalyzer().analyze(file, {});
        const auto& a = result.value();
        if (!a.diagnostics.empty()) {
            ++errors_after;
            if (list_files) std::printf("still_errors %s %s\n", escaped(p.string()).c_str(), escaped(a.diagnostics.front().message).c_str());
        }
        for (const auto& s : a.root.spaces) {
            const auto& span = s.span;
            if (s.name || span.end_byte > file.text.size() || span.start_byte > span.end_byte) continue;
            if (names_itself(std::string_view(file.text).substr(span.start_byte, span.end_byte - span.start_byte))) {
                ++unnamed;
                std::printf("unnamed %s:%u\n", escaped(p.string()).c_str(), span.start_line);
            }
        }
        auto copy = zarnu_c::retry_copy(file.text, first.value().root());
        if (!copy) {
            // Idioms found, but an error of the first parse lies away from
            // all of them.
            if (zarnu_c::macro_idioms::blanked_copy(file.text)) {
                ++refused;
                std::printf("refused %s\n", escaped(p.string()).c_str());
            }
            continue;
        }
        auto second = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_c(), copy->text);
        if (!second.ok() || zarnu_tree_sitter::parser::count_error_nodes(second.value().root()) >=
                                zarnu_tree_sitter::parser::count_error_nodes(first.value().root())) {
            continue;
        }
        ++kept;
        const std::size_t n = blanked_code_lines(file.text, copy->text, cplusplus_lines);
        lines += n;
        if (n > 0) worst.emplace_back(n, p.string());
    }
    std::sort(worst.rbegin(), worst.rend());
    for (std::size_t i = 0; i < worst.size() && i < 15; ++i) {
        std::printf("blanked %zu %s\n", worst[i].first, escaped(worst[i].second).c_str());
    }
    const double share = files == 0 ? 0.0 : 100.0 * static_cast<double>(errors_after) / static_cast<double>(files);
    std::printf(
        "files=%zu with_syntax_errors: first_parse=%zu after_retry=%zu (%.1f%%) retry_kept=%zu "
        "retry_refused_for_other_errors=%zu\n",
        files, errors_first, errors_after, share, kept, refused);
    std::printf("functions_unnamed_though_named=%zu code_lines_blanked=%zu (c++-only lines blanked: %zu)\n", unnamed,
                lines, cplusplus_lines);
    return 0;
}

// One analysis of each file; kept out of line so that a profiler can count
// it alone.
[[gnu::noinline]] std::size_t analyze_all(const zarnu_tree_sitter::TreeSitterAnalyzer& analyzer,
                                          const std::vector<zarnu_core::SourceFile>& files) {
    std::size_t sink = 0;
    for (const auto& f : files) sink += analyzer.analyze(f, {}).value().root.spaces.size();
    return sink;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// mode "on" or "off": one pass with or without the retry. Mode "ab": N
// rounds of a pass with the retry then one without, in this thread's CPU
// time, so that load spread over the minutes falls on both alike; prints
// each round and the median ratio.
int cost(const std::vector<std::string>& roots, const std::string& mode, int repeat) {
    std::vector<zarnu_core::SourceFile> files;
    for (const fs::path& p : collect(roots, false)) files.emplace_back(p.string(), read(p));
    zarnu_tree_sitter::TreeSitterLanguage without = zarnu_c::c_language();
    without.retry_text = nullptr;
    const zarnu_tree_sitter::TreeSitterAnalyzer with_retry(zarnu_c::c_language());
    const zarnu_tree_sitter::TreeSitterAnalyzer without_retry(without);
    if (mode != "ab") {
        const std::size_t spaces = analyze_all(mode == "on" ? with_retry : without_retry, files);
        std::printf("files=%zu spaces=%zu retry=%s\n", files.size(), spaces, mode.c_str());
        return 0;
    }
    std::vector<double> on, off, ratios;
    std::size_t sink = 0;
    for (int round = 0; round < repeat; ++round) {
        double t = thread_cpu_ms();
        sink += analyze_all(with_retry, files);
        on.push_back(thread_cpu_ms() - t);
        t = thread_cpu_ms();
        sink += analyze_all(without_retry, files);
        off.push_back(thread_cpu_ms() - t);
        ratios.push_back(on.back() / off.back());
        std::printf("round %d: retry on %.1f ms, off %.1f ms CPU: %.3f\n", round + 1, on.back(), off.back(), ratios.back());
    }
    std::printf("files=%zu rounds=%d median CPU on %.1f ms, off %.1f ms: median ratio %.3f (sink %zu)\n", files.size(),
                repeat, median(on), median(off), median(ratios), sink % 10);
    return 0;
}

int digest(const std::vector<std::string>& roots) {
    for (const fs::path& p : collect(roots, false)) {
        zarnu_core::SourceFile file(p.string(), read(p));
        auto result = zarnu_c::CAnalyzer().analyze(file, {});
        const auto& a = result.value();
        std::string out;
        for (const auto& d : a.diagnostics) out += d.code + "|" + d.message + "\n";
        // Depth-first over the spaces with an explicit stack.
        std::vector<const zarnu_core::MetricSpace*> stack{&a.root};
        while (!stack.empty()) {
            const zarnu_core::MetricSpace& s = *stack.back();
            stack.pop_back();
            char buf[96];
            std::snprintf(buf, sizeof buf, " %u %u %u %u\n", s.span.start_byte, s.span.end_byte, s.span.start_line,
                          s.span.end_line);
            out += (s.name ? *s.name : std::string("(none)")) + buf;
            for (auto [key, value] : s.metrics) {
                if (value.is_int()) {
                    std::snprintf(buf, sizeof buf, "=%lld\n", static_cast<long long>(value.as_int()));
                } else {
                    std::snprintf(buf, sizeof buf, "=%.17g\n", value.as_float());
                }
                out += std::string(key.view()) + buf;
            }
            for (auto it = s.spaces.rbegin(); it != s.spaces.rend(); ++it) stack.push_back(&*it);
        }
        std::printf("%016zx %zu %s\n", std::hash<std::string>{}(out), a.diagnostics.size(), escaped(p.string()).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s scan [--slow-ms N] PATH... | bench [--repeat N] PATH... | retry [--files] PATH... | "
                     "cost on|off|ab [--repeat N] PATH... | digest PATH...\n", argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    std::vector<std::string> roots;
    int repeat = 3;
    double slow_ms = 2000;
    bool list_files = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--files") {
            list_files = true;
        } else if (a == "--slow-ms" && i + 1 < argc) {
            slow_ms = std::atof(argv[++i]);
        } else {
            roots.emplace_back(a);
        }
    }
    try {
        if (mode == "scan") return scan(roots, slow_ms);
        if (mode == "bench") return bench(roots, repeat);
        if (mode == "retry") return retry(roots, list_files);
        if (mode == "digest") return digest(roots);
        if (mode == "cost" && !roots.empty() && (roots[0] == "on" || roots[0] == "off" || roots[0] == "ab")) {
            return cost(std::vector<std::string>(roots.begin() + 1, roots.end()), roots[0], repeat);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
