#pragma once
// Test helpers for the language front-ends: read fixtures, analyse texts,
// find spaces of the result and read their metrics.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/analysis.hpp"
#include "core/diagnostic.hpp"
#include "core/source.hpp"
#include "core/space.hpp"

namespace zarnu_test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The root for "", else the first space in pre-order with that name; "<closure N>"
// picks the N-th unnamed Closure (from 0).
inline const zarnu_core::MetricSpace* find_space(const zarnu_core::MetricSpace& root, std::string_view name) {
    if (name.empty()) return &root;
    int closure_index = -1;
    if (name.rfind("<closure ", 0) == 0) closure_index = std::stoi(std::string(name.substr(9)));
    std::vector<const zarnu_core::MetricSpace*> stack{&root};
    int seen = 0;
    while (!stack.empty()) {
        const zarnu_core::MetricSpace* s = stack.back();
        stack.pop_back();
        if (closure_index >= 0) {
            if (s->kind == zarnu_core::SpaceKind::Tag::Closure && !s->name && seen++ == closure_index) return s;
        } else if (s->name && *s->name == name) {
            return s;
        }
        for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
    }
    return nullptr;
}

// The space reached from `root` by child indices; `root` itself (and a
// failure) when a step leads nowhere.
inline const zarnu_core::MetricSpace& space_at(const zarnu_core::MetricSpace& root,
                                               const std::vector<std::size_t>& path) {
    const zarnu_core::MetricSpace* space = &root;
    for (std::size_t i : path) {
        if (i >= space->spaces.size()) {
            ADD_FAILURE() << "no child " << i << " under space " << space->id;
            return root;
        }
        space = &space->spaces[i];
    }
    return *space;
}

inline std::size_t count_spaces(const zarnu_core::MetricSpace& root, zarnu_core::SpaceKind::Tag tag) {
    std::size_t n = 0;
    std::vector<const zarnu_core::MetricSpace*> stack{&root};
    while (!stack.empty()) {
        const zarnu_core::MetricSpace* s = stack.back();
        stack.pop_back();
        if (s->kind == tag) ++n;
        for (const auto& c : s->spaces) stack.push_back(&c);
    }
    return n;
}

// An integer metric, or nullopt when it is absent or a float.
inline std::optional<std::int64_t> int_metric(const zarnu_core::MetricSpace& space, std::string_view key) {
    auto v = space.metrics.get(key);
    if (!v || !v->is_int()) return std::nullopt;
    return v->as_int();
}

// `text` with the first `from` replaced by `to`: one edit of a valid text.
// A `from` that is not found fails the test.
inline std::string with_first_replaced(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// Every space below `root` in pre-order, one line each: kind, name, first
// and last line, cyclomatic, functions, closures, public methods and
// attributes, wmc; spaces that hold line `skip` are left out (0: none), so
// a text with an error there compares with the valid text elsewhere.
inline std::vector<std::string> space_outline(const zarnu_core::MetricSpace& root, std::uint32_t skip = 0) {
    std::vector<std::string> out;
    std::vector<const zarnu_core::MetricSpace*> stack{&root};
    const auto value = [](const zarnu_core::MetricSpace& s, std::string_view key) {
        auto v = s.metrics.get(key);
        return v && v->is_int() ? std::to_string(v->as_int()) : std::string("-");
    };
    while (!stack.empty()) {
        const zarnu_core::MetricSpace* s = stack.back();
        stack.pop_back();
        const bool holds = skip != 0 && s->span.start_line <= skip && skip <= s->span.end_line;
        if (s != &root && !holds) {
            out.push_back(std::string(s->kind.text()) + " " + std::string(s->name.value_or("?")) + " " +
                          std::to_string(s->span.start_line) + "-" + std::to_string(s->span.end_line) + " " +
                          value(*s, "cyclomatic") + " " + value(*s, "nom.functions") + " " + value(*s, "nom.closures") +
                          " " + value(*s, "npm") + " " + value(*s, "npa") + " " + value(*s, "wmc"));
        }
        for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
    }
    return out;
}

// A metric of either kind as a double; a failure when it is absent.
inline double float_metric(const zarnu_core::MetricSpace& space, std::string_view key) {
    auto v = space.metrics.get(key);
    EXPECT_TRUE(v.has_value()) << "missing " << key;
    return v ? v->to_double() : -1.0;
}

// Expected integer metrics of the space at `path` (child indices from the root).
struct Expectation {
    std::vector<std::size_t> path;
    std::vector<std::pair<std::string, std::int64_t>> metrics;
};

inline void expect_metrics(const zarnu_core::MetricSpace& root, const std::vector<Expectation>& expectations,
                           const std::string& label) {
    for (const auto& e : expectations) {
        const auto& space = space_at(root, e.path);
        for (const auto& [key, value] : e.metrics) {
            EXPECT_EQ(int_metric(space, key), value) << label << ": space " << space.id << " key " << key;
        }
    }
}

// One space of an expected tree: where it is (child indices from the root),
// its kind, name and span, and some of its integer metrics.
struct SpaceExpectation {
    std::vector<std::size_t> path;
    zarnu_core::SpaceKind kind;
    std::optional<std::string> name;
    zarnu_core::SourceSpan span;
    std::vector<std::pair<const char*, std::int64_t>> metrics;
};

inline void expect_spaces(const zarnu_core::MetricSpace& root, const std::vector<SpaceExpectation>& expected) {
    for (const auto& e : expected) {
        const zarnu_core::MetricSpace& space = space_at(root, e.path);
        const std::string label = e.name.value_or("(unnamed)");
        EXPECT_EQ(space.kind, e.kind) << label;
        EXPECT_EQ(space.name, e.name) << label;
        EXPECT_EQ(space.span, e.span) << label;
        for (const auto& [key, value] : e.metrics) EXPECT_EQ(int_metric(space, key), value) << label << " " << key;
    }
}

// Every diagnostic is a syntax error with `code`, no span and a message that
// names the line of the erroneous or missing node.
inline void expect_syntax_errors(const std::vector<zarnu_core::ParseDiagnostic>& diagnostics, std::string_view code) {
    for (const auto& d : diagnostics) {
        EXPECT_EQ(d.code, code);
        EXPECT_EQ(d.severity, zarnu_core::DiagnosticSeverity::Error);
        EXPECT_FALSE(d.span.has_value());
        EXPECT_TRUE(d.message.starts_with("tree-sitter error node at line ") ||
                    d.message.starts_with("tree-sitter missing node at line "))
            << d.message;
    }
}

// One expected integer metric of one named space of one fixture.
struct MetricCase {
    const char* fixture;
    const char* space;  // "" is the root; see find_space
    const char* key;
    std::int64_t value;
};

// A front-end under test: its analyzer, its fixture folder and the path
// given to texts analysed without one.
template <class Analyzer>
struct FrontEnd {
    const char* fixture_dir;
    const char* default_path;

    std::string fixture(const std::string& name) const { return read_file(std::string(fixture_dir) + "/" + name); }

    zarnu_core::LanguageAnalysis analyze(std::string text) const { return analyze(std::move(text), default_path); }

    zarnu_core::LanguageAnalysis analyze(std::string text, std::string path) const {
        zarnu_core::SourceFile source(std::move(path), std::move(text));
        auto result = Analyzer().analyze(source, zarnu_core::AnalysisOptions{});
        EXPECT_TRUE(result.ok());
        return std::move(result).value();
    }

    // Under the fixture's own name: the extension may choose how it reads.
    zarnu_core::LanguageAnalysis analyze_fixture(const std::string& name) const { return analyze(fixture(name), name); }

    // Checks every row; each fixture is analysed once and must give no
    // diagnostics.
    void expect_fixture_metrics(std::span<const MetricCase> cases) const {
        std::map<std::string, zarnu_core::LanguageAnalysis> analyses;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.fixture) + " " + c.space + " " + c.key);
            auto it = analyses.find(c.fixture);
            if (it == analyses.end()) {
                it = analyses.emplace(c.fixture, analyze_fixture(c.fixture)).first;
                EXPECT_TRUE(it->second.diagnostics.empty());
            }
            const zarnu_core::MetricSpace* s = find_space(it->second.root, c.space);
            if (s == nullptr) {
                ADD_FAILURE() << "no space " << c.space;
                continue;
            }
            EXPECT_EQ(int_metric(*s, c.key), c.value);
        }
    }
};

}  // namespace zarnu_test
