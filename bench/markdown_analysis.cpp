// Timing tool for the Markdown analysis.
//
//   markdown_analysis time [--repeat N] parse|analyze|prose FILE...
//       Reads the files first, then parses them (parse), builds their whole
//       metrics record (analyze), or runs the prose pass alone on trees
//       parsed beforehand (prose), best of N rounds; prints files, bytes, the
//       best round's processor time in milliseconds ("best"; steady on a
//       shared machine), its wall-clock time and MB/s of processor time.
//   markdown_analysis write KIND N FILE
//       Writes a generated document of N units of KIND (headings, links,
//       paragraphs, mentions, Japanese paragraphs, one Japanese paragraph
//       without a full stop) next to nothing else.
//   markdown_analysis kinds
//       Lists the generated document kinds.
//   markdown_analysis record FILE
//       Prints the metrics record of FILE as pretty JSON.
//
// The fenced-code hook is left empty, so fences cost their parse only; the
// "analyze" figure is the structure and score work on top of the parse.
#include <malloc.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "languages/markdown/analyzer.hpp"
#include "languages/markdown/parser.hpp"
#include "languages/markdown/prose.hpp"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Generator = std::function<std::string(std::size_t)>;

const std::vector<std::pair<std::string, Generator>>& kinds() {
    static const std::vector<std::pair<std::string, Generator>> table = {
        {"headings",
         [](std::size_t n) {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) {
                 s += std::string(i % 3 == 0 ? "## " : "### ") + "Step " + std::to_string(i) + " of the guide\n\n";
                 s += "Text of step " + std::to_string(i) + ", see [the start](#step-0-of-the-guide).\n\n";
             }
             return s;
         }},
        {"links",
         [](std::size_t n) {
             std::string s = "# Links\n\n";
             for (std::size_t i = 0; i < n; ++i) {
                 switch (i % 4) {
                     case 0: s += "- [guide " + std::to_string(i) + "](docs/guide" + std::to_string(i % 50) + ".md)\n"; break;
                     case 1: s += "- [site](https://example.com/page/" + std::to_string(i) + ")\n"; break;
                     case 2: s += "- [top](#links)\n"; break;
                     default: s += "- ![diagram " + std::to_string(i) + "](img/d" + std::to_string(i) + ".png)\n"; break;
                 }
             }
             return s;
         }},
        {"paragraphs",
         [](std::size_t n) {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) {
                 s += "Paragraph " + std::to_string(i) +
                      " explains one more step of the setup in plain words, with a few details that "
                      "differ from step " + std::to_string(i + 1) + " and the ones around it.\n\n";
             }
             return s;
         }},
        {"mentions",
         [](std::size_t n) {
             std::string s = "# Files\n\n";
             for (std::size_t i = 0; i < n; ++i) {
                 s += "Edit src/module" + std::to_string(i % 100) + "/config.yaml and call `run_" + std::to_string(i) +
                      "` from v1." + std::to_string(i % 10) + ".0 on ./README.md.\n";
                 if (i % 20 == 19) s += "\n## Part " + std::to_string(i) + "\n\n";
             }
             return s;
         }},
        {"japanese",
         [](std::size_t n) {
             std::string s = "# 手順\n\n";
             for (std::size_t i = 0; i < n; ++i) {
                 s += "手順" + std::to_string(i) + "では、設定ファイルを確認することができます。"
                      "「完了。」と表示されたら、次のコンピュータに進みます。\n\n";
                 if (i % 20 == 19) s += "## 第" + std::to_string(i) + "節\n\n";
             }
             return s;
         }},
        {"japanese-run-on",
         [](std::size_t n) {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) s += "設定ファイルを確認して、次のコンピュータに進み、画面の表示を読み、";
             return s + "\n";
         }},
    };
    return table;
}

// Processor time of this process so far.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

enum class Pass { Parse, Analyze, Prose };

int time_files(int repeat, Pass pass, const std::vector<std::string>& paths) {
    // Keep freed memory in the process (as markdown_parse does), so that the
    // best round times the work rather than fresh pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (const auto& p : paths) {
        texts.push_back(read_file(p));
        bytes += texts.back().size();
    }
    const zarnu_markdown::ParseOptions options = zarnu_markdown::analyzer::parse_options();
    std::vector<zarnu_markdown::Tree> trees;
    if (pass == Pass::Prose) {
        for (const std::string& text : texts) trees.push_back(zarnu_markdown::parse(text, options));
    }
    double best = 1e300;
    double best_wall = 1e300;
    for (int round = 0; round < repeat; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_ms();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (pass == Pass::Analyze) {
                const auto record = zarnu_markdown::analyzer::analyze_markdown(paths[i], texts[i]);
                if (record.loc.dloc > texts[i].size() + 1) std::abort();
            } else if (pass == Pass::Prose) {
                const auto report = zarnu_markdown::prose::analyze_prose(trees[i], texts[i]);
                if (report.meta.words_counted > texts[i].size()) std::abort();
            } else {
                const auto tree = zarnu_markdown::parse(texts[i], options);
                if (tree.size() == 0) std::abort();
            }
        }
        best = std::min(best, cpu_ms() - cpu_start);
        best_wall = std::min(
            best_wall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("files %zu bytes %zu best %.1f ms (wall %.1f ms) %.1f MB/s\n", texts.size(), bytes, best, best_wall,
                bytes / 1e3 / best);
    return 0;
}

int usage() {
    std::fputs("usage: markdown_analysis time [--repeat N] parse|analyze|prose FILE...\n"
               "       markdown_analysis write KIND N FILE\n"
               "       markdown_analysis kinds\n"
               "       markdown_analysis record FILE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "kinds") {
        for (const auto& [name, _] : kinds()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (args.size() == 2 && args[0] == "record") {
        const std::string text = read_file(args[1]);
        const auto record = zarnu_markdown::analyzer::analyze_markdown(args[1], text);
        std::printf("%s\n", zarnu_core::json::to_string_pretty(zarnu_markdown::to_json(record)).c_str());
        return 0;
    }
    if (args.size() == 4 && args[0] == "write") {
        for (const auto& [name, generate] : kinds()) {
            if (name != args[1]) continue;
            std::ofstream(args[3], std::ios::binary) << generate(std::stoull(args[2]));
            return 0;
        }
        return usage();
    }
    if (!args.empty() && args[0] == "time") {
        int repeat = 1;
        std::size_t i = 1;
        if (i + 1 < args.size() && args[i] == "--repeat") {
            repeat = std::max(1, std::atoi(args[i + 1].c_str()));
            i += 2;
        }
        if (i >= args.size()) return usage();
        Pass pass = Pass::Parse;
        if (args[i] == "analyze") {
            pass = Pass::Analyze;
        } else if (args[i] == "prose") {
            pass = Pass::Prose;
        } else if (args[i] != "parse") {
            return usage();
        }
        return time_files(repeat, pass, std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()));
    }
    return usage();
}
