#include "languages/markdown/artifacts.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/parser_console.hpp"
#include "core/white_space.hpp"
#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::artifacts {

namespace {

// The diagram types a Mermaid text may begin with.
constexpr std::string_view kMermaidTypes[] = {
    "graph", "flowchart", "sequenceDiagram", "classDiagram", "classDiagram-v2", "stateDiagram",
    "stateDiagram-v2", "erDiagram", "journey", "gantt", "pie", "quadrantChart", "requirementDiagram",
    "gitGraph", "C4Context", "C4Container", "C4Component", "C4Dynamic", "C4Deployment", "mindmap",
    "timeline", "zenuml", "sankey-beta", "xychart-beta", "block-beta", "packet-beta", "kanban",
    "architecture-beta", "radar-beta",
};

std::vector<std::string_view> lines_of(std::string_view code) {
    std::vector<std::string_view> out;
    while (!code.empty()) {
        const std::size_t nl = code.find('\n');
        out.push_back(zarnu_core::trim_white_space(code.substr(0, nl)));
        if (nl == std::string_view::npos) break;
        code.remove_prefix(nl + 1);
    }
    return out;
}

bool mermaid_parses(std::string_view code) {
    const std::vector<std::string_view> lines = lines_of(code);
    bool in_config = false;
    bool seen_content = false;
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        if (line == "---") {
            // A configuration block, only before the diagram.
            if (!seen_content || in_config) {
                in_config = !in_config;
                seen_content = true;
                continue;
            }
        }
        seen_content = true;
        if (in_config || line.starts_with("%%")) continue;
        const std::size_t end = line.find_first_of(" \t;:");
        const std::string_view word = line.substr(0, end);
        for (std::string_view type : kMermaidTypes) {
            if (text_chars::equals_ignoring_ascii_case(word, type)) return true;
        }
        return false;
    }
    return false;
}

bool plantuml_parses(std::string_view code) {
    std::string_view first;
    std::string_view last;
    for (std::string_view line : lines_of(code)) {
        if (line.empty()) continue;
        if (first.empty()) first = line;
        last = line;
    }
    return first.starts_with("@start") && last.starts_with("@end");
}

// The Graphviz text without comments; quoted strings kept as they are.
std::string without_dot_comments(std::string_view code) {
    std::string out;
    out.reserve(code.size());
    bool line_start = true;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '"') {
            // Copy the string, escapes included.
            std::size_t j = i + 1;
            while (j < code.size() && code[j] != '"') j += code[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, code.size());
            out.append(code.substr(i, j - i));
            i = j;
            line_start = false;
            continue;
        }
        if ((c == '#' && line_start) || code.substr(i, 2) == "//") {
            const std::size_t nl = code.find('\n', i);
            i = nl == std::string_view::npos ? code.size() : nl;
            continue;
        }
        if (code.substr(i, 2) == "/*") {
            const std::size_t close = code.find("*/", i + 2);
            i = close == std::string_view::npos ? code.size() : close + 2;
            out.push_back(' ');
            continue;
        }
        if (c == '\n') {
            line_start = true;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            line_start = false;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

bool graphviz_parses(std::string_view code) {
    const std::string text = without_dot_comments(code);
    std::string_view rest = zarnu_core::trim_white_space(text);
    auto take_word = [&](std::string_view word) {
        if (rest.size() < word.size() || !text_chars::equals_ignoring_ascii_case(rest.substr(0, word.size()), word)) {
            return false;
        }
        if (rest.size() > word.size() && (text_chars::is_ascii_alnum(rest[word.size()]) || rest[word.size()] == '_')) {
            return false;
        }
        rest = zarnu_core::trim_leading_white_space(rest.substr(word.size()));
        return true;
    };
    take_word("strict");
    if (!take_word("graph") && !take_word("digraph")) return false;
    const std::size_t open = rest.find('{');
    if (open == std::string_view::npos) return false;
    int depth = 0;
    for (std::size_t i = open; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            ++i;
            while (i < rest.size() && rest[i] != '"') i += rest[i] == '\\' ? 2 : 1;
            if (i >= rest.size()) return false;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) {
            return zarnu_core::trim_white_space(rest.substr(i + 1)).empty();
        }
    }
    return false;
}

}  // namespace

std::optional<DiagramLanguage> diagram_language(std::string_view label) noexcept {
    using text_chars::equals_ignoring_ascii_case;
    if (equals_ignoring_ascii_case(label, "mermaid")) return DiagramLanguage::Mermaid;
    if (equals_ignoring_ascii_case(label, "plantuml") || equals_ignoring_ascii_case(label, "puml")) {
        return DiagramLanguage::PlantUml;
    }
    if (equals_ignoring_ascii_case(label, "dot") || equals_ignoring_ascii_case(label, "graphviz")) {
        return DiagramLanguage::Graphviz;
    }
    return std::nullopt;
}

bool diagram_parses(DiagramLanguage language, std::string_view code) {
    switch (language) {
        case DiagramLanguage::Mermaid:
            return mermaid_parses(code);
        case DiagramLanguage::PlantUml:
            return plantuml_parses(code);
        case DiagramLanguage::Graphviz:
            return graphviz_parses(code);
    }
    return false;
}

void add_embedded_volume(double& total, const EmbeddedFenceMetrics& m) noexcept {
    if (std::isfinite(m.halstead_volume) && m.halstead_volume > 0.0) total += 0.2 * std::sqrt(m.halstead_volume);
    if (std::isfinite(m.cognitive_sum)) total += 0.5 * m.cognitive_sum;
    if (std::isfinite(m.sloc)) total += 0.1 * m.sloc;
}

std::optional<EmbeddedFenceMetrics> measure_fence(FenceLanguage language, std::string code,
                                                  std::size_t lines_before) noexcept {
    const DispatchFn fn = DISPATCH.get();
    if (fn == nullptr) return std::nullopt;
    try {
        const zarnu_core::ParserConsole::LinesAfter shift(lines_before);
        return fn(language, fence_code_for_hook(language, std::move(code)));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace zarnu_markdown::artifacts
