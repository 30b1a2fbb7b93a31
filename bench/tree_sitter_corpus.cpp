// Corpus tools for the tree-sitter front-ends (C and Go).
//
//   tree_sitter_corpus scan  [--slow-ms N] PATH...   analyse every .c/.h/.go file
//   tree_sitter_corpus bench [--repeat N] PATH...    C files: parse-only vs analysis
//
// `scan` prints one line per file before analysing it ("file PATH"), so a
// crash or hang names its file, then a summary. `bench` loads every .c/.h
// file into memory and times, best of N rounds, a pass that only parses
// (tree-sitter parse and tree deletion, no walk) and a pass that runs the full
// analysis (parse, metric walk, error scan); the ratio shows what the walk
// costs on top of the parse. Another pass runs the analysis without the
// second parse of files with syntax errors, which shows what that costs, and
// the files with syntax errors are counted both ways. A last pass times parse
// and walk of each file separately inside one loop, which is steadier on a
// busy machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "languages/c/analyzer.hpp"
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
    std::size_t errors_before = 0, errors_after = 0;
    for (const auto& f : files) {
        errors_before += without_retry.analyze(f, {}).value().diagnostics.empty() ? 0 : 1;
        errors_after += zarnu_c::CAnalyzer().analyze(f, {}).value().diagnostics.empty() ? 0 : 1;
    }

    double best_parse = 1e300, best_full = 1e300, best_first_only = 1e300;
    double best_split = 1e300, split_parse = 0, split_walk = 0;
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

        double parse_ms = 0, walk_ms = 0;
        for (const auto& f : files) {
            auto t0 = Clock::now();
            auto parsed = zarnu_tree_sitter::parser::TreeSitterParser::create(tree_sitter_c(), f.text);
            auto t1 = Clock::now();
            auto root = zarnu_tree_sitter::hook_walker::Walker::run(parsed.value(), f.line_index,
                                                                 zarnu_c::walker::hooks());
            auto diags = zarnu_tree_sitter::parser::syntax_diagnostics(parsed.value(), "c.syntax_error");
            auto t2 = Clock::now();
            sink += root.spaces.size() + diags.size();
            parse_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
            walk_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        if (walk_ms / parse_ms < best_split) {
            best_split = walk_ms / parse_ms;
            split_parse = parse_ms;
            split_walk = walk_ms;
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
    return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s scan [--slow-ms N] PATH... | bench [--repeat N] PATH...\n", argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    std::vector<std::string> roots;
    int repeat = 3;
    double slow_ms = 2000;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--slow-ms" && i + 1 < argc) {
            slow_ms = std::atof(argv[++i]);
        } else {
            roots.emplace_back(a);
        }
    }
    try {
        if (mode == "scan") return scan(roots, slow_ms);
        if (mode == "bench") return bench(roots, repeat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
