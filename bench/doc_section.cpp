// Timing of the documentation section of `zarnu diff` (bench/doc_section.sh).
//
//   doc_section render N [RUNS]
//       Renders the section for N generated files, each a baseline and a
//       current record with links, headings and artifacts that give
//       callouts; prints the best time of RUNS runs (default 5).
//   doc_section analyze RUNS FILE...
//       Runs the Markdown analysis twice on each file, as `diff` does for
//       the two sides of a changed document, fenced code measured by the
//       front-ends as in the command; prints the best time of RUNS.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/markdown_dispatch.hpp"
#include "languages/markdown/analyzer.hpp"
#include "report/github_markdown_docs.hpp"

namespace {

namespace docs = zarnu_report::docs;
using zarnu_markdown::ArtifactKind;
using zarnu_markdown::ArtifactRecord;
using zarnu_markdown::LinkClass;
using zarnu_markdown::MarkdownMetrics;

MarkdownMetrics generated_record(std::size_t i, bool current) {
    MarkdownMetrics m;
    m.size.words = 200 + i % 900;
    m.size.headings = 6;
    m.maintainability.documentation_maintainability_index = 40.0 + static_cast<double>((i * 7 + current * 5) % 50);
    m.ai_era.filler_lazy_structure_risk = static_cast<double>((i + current * 3) % 10) / 10.0;
    m.ai_era.top_contributors = {{"lazy-sectioning", 0.3}, {"placeholder-heavy", 0.2}, {"hollow-references", 0.1}};
    m.links.link_debt_score = current ? 0.2 : 0.1;
    m.grounding.evidence_coverage_score = current ? 0.3 : 0.6;
    const std::size_t links = current ? 22 : 20;
    for (std::size_t k = 0; k < links; ++k) {
        m.link_records.push_back({k * 3 + 1, k % 3 == 0 ? LinkClass::Internal : LinkClass::Relative,
                                  "target" + std::to_string(k % 7) + ".md", k % 4 == 0 ? std::optional<bool>(false)
                                                                                      : std::optional<bool>(true)});
    }
    std::uint8_t levels[] = {1, 2, 2, current ? std::uint8_t(4) : std::uint8_t(3), 2, 3};
    for (std::size_t k = 0; k < std::size(levels); ++k) {
        zarnu_markdown::Section s;
        s.heading_level = levels[k];
        s.start_line = k * 10 + 1;
        s.word_count = 40;
        m.sections.push_back(s);
    }
    for (std::size_t k = 0; k < (current ? 9u : 8u); ++k) {
        ArtifactRecord a;
        a.kind = k % 3 == 0 ? ArtifactKind::Code : k % 3 == 1 ? ArtifactKind::Image : ArtifactKind::Table;
        a.start_line = k * 7 + 2;
        a.destination = "img/" + std::to_string(k) + ".png";
        a.size = 12;
        m.artifacts.push_back(a);
    }
    return m;
}

double best_ms(int runs, auto&& body) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (args.size() >= 3 && args[1] == "render") {
        const std::size_t n = std::stoull(args[2]);
        const int runs = args.size() > 3 ? std::stoi(args[3]) : 5;
        std::vector<docs::DocDiffFile> files;
        for (std::size_t i = 0; i < n; ++i) {
            docs::DocDiffFile f;
            f.path = "docs/section" + std::to_string(i % 37) + "/file" + std::to_string(i) + ".md";
            f.baseline = generated_record(i, false);
            f.current = generated_record(i, true);
            files.push_back(std::move(f));
        }
        docs::DocSectionOptions options;
        options.base_label = "main";
        options.head_revision = "HEAD";
        std::size_t bytes = 0;
        const double ms = best_ms(runs, [&] { bytes = docs::render_doc_section(files, options)->size(); });
        std::printf("render %zu files: best %.2f ms (%zu bytes)\n", n, ms, bytes);
        return 0;
    }
    if (args.size() >= 4 && args[1] == "analyze") {
        const int runs = std::stoi(args[2]);
        // Fenced code is measured by the front-ends, as in the command.
        zarnu_engine::markdown_dispatch::install_hook();
        std::vector<std::pair<std::string, std::string>> texts;
        for (std::size_t i = 3; i < args.size(); ++i) {
            std::ifstream in(args[i], std::ios::binary);
            texts.emplace_back(args[i], std::string(std::istreambuf_iterator<char>(in), {}));
        }
        std::size_t words = 0;
        const double ms = best_ms(runs, [&] {
            for (const auto& [path, text] : texts) {
                for (int side = 0; side < 2; ++side) words += zarnu_markdown::analyzer::analyze_markdown(path, text).size.words;
            }
        });
        std::printf("analyze %zu files twice: best %.2f ms (%zu words)\n", texts.size(), ms, words);
        return 0;
    }
    std::fprintf(stderr, "usage: doc_section render N [RUNS] | doc_section analyze RUNS FILE...\n");
    return 2;
}
