// The checks every language front-end must pass, run once for each language
// that the default registry has an analyzer for, each fed by that language's
// row (rows.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conformance/invariants.hpp"
#include "conformance/rows.hpp"
#include "core/analysis.hpp"
#include "core/report.hpp"
#include "engine/analyze.hpp"
#include "engine/markdown_dispatch.hpp"
#include "engine/registry.hpp"
#include "languages/markdown/fence_hook.hpp"
#include "languages/markdown/parser.hpp"
#include "report/json_report.hpp"
#include "support/analysis.hpp"
#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace zarnu_conformance {
namespace {

namespace fs = std::filesystem;
using zarnu_core::Language;
using zarnu_core::LanguageAnalysis;
using zarnu_core::MetricSpace;
using Tag = zarnu_core::SpaceKind::Tag;

const zarnu_engine::AnalyzerRegistry& registry() {
    static const zarnu_engine::AnalyzerRegistry kRegistry = zarnu_engine::AnalyzerRegistry::default_set();
    return kRegistry;
}

std::vector<Language> registered_languages() {
    std::vector<Language> out;
    for (const auto& entry : registry().entries()) out.push_back(entry.language);
    return out;
}

const Row* row_for(Language language) {
    for (const Row& row : rows()) {
        if (row.language == language) return &row;
    }
    return nullptr;
}

// The checks of a row's code spaces.
InvariantOptions invariant_options(const Row& row) {
    InvariantOptions options;
    options.lines_routed_after_walk = row.lines_routed_after_walk;
    options.wmc = row.wmc;
    options.uncounted_methods = row.uncounted_methods;
    options.closures_in_function_spaces = row.closures_in_function_spaces;
    return options;
}

fs::path fixture_path(const std::string& relative) {
    return (fs::path(zarnu_test::env_path("ZARNU_FIXTURES")) / relative).lexically_normal();
}

// The regular, visible files of a fixture folder, sorted.
std::vector<fs::path> fixture_files(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fixture_path(folder))) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

bool has_failing_diagnostic(const LanguageAnalysis& analysis) {
    return std::any_of(analysis.diagnostics.begin(), analysis.diagnostics.end(),
                       [](const auto& d) { return d.severity != zarnu_core::DiagnosticSeverity::Warning; });
}

std::vector<std::string> child_names(const MetricSpace& space) {
    std::vector<std::string> names;
    for (const auto& child : space.spaces) names.push_back(child.name.value_or(""));
    return names;
}

std::vector<std::string> child_names(const nlohmann::json& space) {
    std::vector<std::string> names;
    for (const auto& child : space["spaces"]) {
        names.push_back(child["name"].is_null() ? "" : child["name"].get<std::string>());
    }
    return names;
}

std::string describe(const zarnu_core::ParseDiagnostic& d) {
    std::string out = std::string(zarnu_core::to_text(d.severity)) + " " + d.code + ": " + d.message;
    if (d.span) out += " at bytes " + std::to_string(d.span->start_byte) + ".." + std::to_string(d.span->end_byte);
    return out;
}

std::vector<std::string> describe(const std::vector<zarnu_core::ParseDiagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const auto& d : diagnostics) out.push_back(describe(d));
    return out;
}

// The same diagnostic as the JSON report writes it.
std::string describe(const nlohmann::json& d) {
    std::string out = d["severity"].get<std::string>() + " " + d["code"].get<std::string>() + ": " +
                      d["message"].get<std::string>();
    if (!d["span"].is_null()) {
        out += " at bytes " + std::to_string(d["span"]["start_byte"].get<std::uint32_t>()) + ".." +
               std::to_string(d["span"]["end_byte"].get<std::uint32_t>());
    }
    return out;
}

std::string value_text(const std::optional<zarnu_core::MetricValue>& v) {
    if (!v) return "absent";
    std::ostringstream out;
    out.precision(17);
    if (v->is_int()) {
        out << v->as_int();
    } else {
        out << v->as_float();
    }
    return out.str();
}

// What differs between two analyses that should measure alike: the
// diagnostics, and per space the kind, name, lines and every metric (byte
// offsets may differ).
std::vector<std::string> measure_differences(const LanguageAnalysis& a, const LanguageAnalysis& b) {
    std::vector<std::string> out;
    if (describe(a.diagnostics) != describe(b.diagnostics)) {
        out.push_back("diagnostics" + lines(describe(a.diagnostics)) + "\nagainst" + lines(describe(b.diagnostics)));
    }
    std::vector<std::pair<const MetricSpace*, const MetricSpace*>> stack{{&a.root, &b.root}};
    while (!stack.empty() && out.size() < 20) {
        auto [x, y] = stack.back();
        stack.pop_back();
        const std::string where = "space " + std::to_string(x->id) + " (" + x->name.value_or("") + ")";
        if (!(x->kind == y->kind) || x->name != y->name) out.push_back(where + ": kind or name differs");
        if (x->span.start_line != y->span.start_line || x->span.end_line != y->span.end_line) {
            out.push_back(where + ": lines differ");
        }
        std::set<std::string> keys;
        for (const auto& [k, v] : x->metrics) keys.insert(std::string(k.view()));
        for (const auto& [k, v] : y->metrics) keys.insert(std::string(k.view()));
        for (const auto& k : keys) {
            auto v = x->metrics.get(k);
            auto w = y->metrics.get(k);
            if (v.has_value() != w.has_value() || (v && !(*v == *w))) {
                out.push_back(where + ": " + k + " " + value_text(v) + " against " + value_text(w));
            }
        }
        if (x->spaces.size() != y->spaces.size()) {
            out.push_back(where + ": " + std::to_string(x->spaces.size()) + " children against " +
                          std::to_string(y->spaces.size()));
            continue;
        }
        for (std::size_t i = 0; i < x->spaces.size(); ++i) stack.push_back({&x->spaces[i], &y->spaces[i]});
    }
    return out;
}

std::size_t first_child_chain(const MetricSpace& root) {
    std::size_t depth = 0;
    for (const MetricSpace* s = &root; !s->spaces.empty(); s = &s->spaces.front()) ++depth;
    return depth;
}

// The selectors `top-offenders` offers for code files.
const std::vector<std::string> kTopOffenderMetrics = {
    "-M", "cyclomatic",  "-M", "cognitive", "-M", "nom.functions",    "-M", "loc.lloc", "-M", "mi.original",
    "-M", "mi.sei",      "-M", "abc",       "-M", "mi.visual_studio", "-M", "halstead.volume",
};

// The row of one language and the checks that read it.
class RowTest : public ::testing::Test {
protected:
    void use_row(Language language) {
        row_ = row_for(language);
        ASSERT_NE(row_, nullptr) << "the default registry has an analyzer for " << zarnu_core::to_debug(language)
                                 << " but the conformance suite has no row for it: add one to the table in "
                                    "tests/conformance/rows.cpp, with its fixtures";
        work_ = fs::temp_directory_path() / ("zarnu_conformance_" + std::to_string(::getpid()));
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }

    const Row& row() const { return *row_; }
    std::string language_text() const { return std::string(zarnu_core::to_text(row().language)); }
    // The sample's file name: texts without a file of their own get it.
    std::string file_name() const { return fixture_path(row().sample).filename().string(); }

    LanguageAnalysis analyze(std::string text, std::string path = "") const {
        auto analyzer = registry().analyzer_for(row().language);
        if (!analyzer) {
            ADD_FAILURE() << "no analyzer";
            return {};
        }
        zarnu_core::SourceFile source(path.empty() ? file_name() : path, std::move(text));
        auto result = analyzer->analyze(source, zarnu_core::AnalysisOptions{});
        if (!result.ok()) {
            ADD_FAILURE() << "analysis failed: " << result.error().to_string();
            return {};
        }
        return std::move(result).value();
    }

    // The report `zarnu metrics PATH` prints for this text.
    std::string metrics_json(const std::string& path, std::string text) const {
        zarnu_core::AnalyzeMetricsInput input;
        input.source = zarnu_core::SourceFile(path, std::move(text));
        input.language = row().language;
        input.options.collect_contributions = true;  // as the default profile asks
        auto report = zarnu_engine::analyze_metrics_with(registry(), std::move(input));
        if (!report.ok()) {
            ADD_FAILURE() << report.error().to_string();
            return "";
        }
        auto json = zarnu_report::json::render_metrics_json(report.value(), false);
        if (!json.ok()) {
            ADD_FAILURE() << json.error();
            return "";
        }
        return std::move(json).value() + "\n";
    }

    struct CorpusFile {
        std::string name;  // the file name; the sample's is its path under tests/fixtures
        fs::path path;
        std::string text;
    };

    // The sample, then every fixture file.
    std::vector<CorpusFile> corpus() const {
        std::vector<CorpusFile> out;
        const fs::path sample = fixture_path(row().sample);
        out.push_back({row().sample, sample, zarnu_test::read_file(sample.string())});
        for (const auto& file : fixture_files(row().fixtures)) {
            out.push_back({file.filename().string(), file, zarnu_test::read_file(file.string())});
        }
        return out;
    }

    void expect_invariants(const MetricSpace& root, const std::string& what) const {
        std::vector<std::string> violations;
        if (row().invariants == Invariants::DocumentRoot) {
            violations = document_invariant_violations(root);
        } else if (row().invariants == Invariants::SqlStatements) {
            violations = sql_invariant_violations(root);
        } else {
            violations = invariant_violations(root, invariant_options(row()));
        }
        EXPECT_TRUE(violations.empty()) << what << ":" << lines(violations);
    }

    void expect_root_metrics(const MetricSpace& root, const RootMetrics& expected) const {
        for (const auto& [key, value] : expected) EXPECT_EQ(zarnu_test::int_metric(root, key), value) << key;
    }

    // Every diagnostic is the language's own and there are at most sixteen.
    void expect_own_diagnostics(const LanguageAnalysis& a) const {
        EXPECT_LE(a.diagnostics.size(), 16u);
        const std::string prefix = row().code_prefix.empty() ? language_text() : row().code_prefix;
        for (const auto& d : a.diagnostics) EXPECT_TRUE(d.code.starts_with(prefix + ".")) << describe(d);
    }

    void check_hostile(const Hostile& h) const {
        SCOPED_TRACE(h.name);
        LanguageAnalysis a = analyze(h.text());
        EXPECT_EQ(!a.diagnostics.empty(), h.errors) << lines(describe(a.diagnostics));
        expect_own_diagnostics(a);
        EXPECT_EQ(a.root.kind.tag(), Tag::Unit);
        if (h.depth) {
            EXPECT_EQ(first_child_chain(a.root), *h.depth);
        }
        if (h.closures) {
            EXPECT_EQ(zarnu_test::count_spaces(a.root, Tag::Closure), *h.closures);
        }
        expect_root_metrics(a.root, h.root_metrics);
        expect_measured_or_bare(a, h.name);
    }

    // A failed parse gives a bare root where the row says so; any other
    // analysis obeys the invariants.
    void expect_measured_or_bare(const LanguageAnalysis& a, const std::string& what) const {
        const bool fatal = std::any_of(a.diagnostics.begin(), a.diagnostics.end(), [](const auto& d) {
            return d.severity == zarnu_core::DiagnosticSeverity::Fatal;
        });
        if (fatal && row().failed_parse_bare_root) {
            EXPECT_TRUE(a.root.metrics.empty()) << what;
            EXPECT_TRUE(a.root.spaces.empty()) << what;
            return;
        }
        expect_invariants(a.root, what);
    }

    // Writes a file into the test's own folder.
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path path = work_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    zarnu_test::RunResult run_top_offenders(const char* jobs, const char* format) const {
        std::vector<std::string> args = {"top-offenders"};
        args.insert(args.end(), kTopOffenderMetrics.begin(), kTopOffenderMetrics.end());
        args.insert(args.end(), {"--max-results", "1000", "-O", format, "-j", jobs, row().fixtures});
        zarnu_test::RunOptions options;
        options.cwd = fixture_path(".");
        return zarnu_test::run_zarnu(args, options);
    }

private:
    const Row* row_ = nullptr;
    fs::path work_;
};

class Conformance : public RowTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override { use_row(GetParam()); }
};

TEST_P(Conformance, Identity) {
    auto analyzer = registry().analyzer_for(row().language);
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(analyzer->language(), row().language);
    EXPECT_EQ(analyzer->backend().label(), row().backend);

    LanguageAnalysis a = analyze(zarnu_test::read_file(fixture_path(row().sample).string()));
    EXPECT_EQ(a.language, row().language);
    EXPECT_EQ(a.backend.label(), row().backend);
    EXPECT_TRUE(a.diagnostics.empty()) << "the sample must be valid:" << lines(describe(a.diagnostics));
    // Contributions are made only when asked for.
    EXPECT_TRUE(a.contributions.empty());
    EXPECT_EQ(a.root.id, 0u);
    EXPECT_EQ(a.root.kind.tag(), Tag::Unit);
    EXPECT_EQ(a.root.name, std::nullopt);
    EXPECT_EQ(child_names(a.root), row().sample_spaces);
}

TEST_P(Conformance, EmptyFile) {
    LanguageAnalysis a = analyze("");
    EXPECT_TRUE(a.diagnostics.empty()) << lines(describe(a.diagnostics));
    EXPECT_EQ(a.root.kind.tag(), Tag::Unit);
    EXPECT_EQ(a.root.name, std::nullopt);
    EXPECT_TRUE(a.root.spaces.empty());
    EXPECT_EQ(a.root.span, (zarnu_core::SourceSpan{0, 0, 1, 1}));
    expect_root_metrics(a.root, row().empty_root_metrics);
    expect_invariants(a.root, "empty file");
}

// A byte-order mark is no code: a file measures the same with one.
TEST_P(Conformance, ByteOrderMark) {
    if (!row().byte_order_mark_fault.empty()) {
        LanguageAnalysis mark_only = analyze("\xEF\xBB\xBF");
        expect_own_diagnostics(mark_only);
        EXPECT_FALSE(mark_only.diagnostics.empty())
            << "listed as a known fault but measures alike now: remove it from the row";
        GTEST_SKIP() << "known fault: " << row().byte_order_mark_fault;
    }
    for (const auto& [name, path, text] : corpus()) {
        SCOPED_TRACE(name);
        auto differences = measure_differences(analyze(text), analyze("\xEF\xBB\xBF" + text));
        EXPECT_TRUE(differences.empty()) << lines(differences);
    }
    LanguageAnalysis mark_only = analyze("\xEF\xBB\xBF");
    EXPECT_TRUE(mark_only.diagnostics.empty()) << lines(describe(mark_only.diagnostics));
    EXPECT_TRUE(mark_only.root.spaces.empty());
    expect_root_metrics(mark_only.root, row().empty_root_metrics);
}

// A line ends at its line feed: CR LF line ends measure like LF ones.
TEST_P(Conformance, CrlfLineEnds) {
    std::vector<std::string> known;
    for (const auto& [name, path, text] : corpus()) {
        SCOPED_TRACE(name);
        auto differences = measure_differences(analyze(text), analyze(with_crlf(text)));
        auto fault = row().crlf_known_faults.find(name);
        if (fault == row().crlf_known_faults.end()) {
            EXPECT_TRUE(differences.empty()) << lines(differences);
        } else if (differences.empty()) {
            ADD_FAILURE() << "listed as a known fault but measures alike now: remove it from the row";
        } else {
            known.push_back(name + ": " + fault->second);
        }
    }
    if (!known.empty()) GTEST_SKIP() << "known faults:" << lines(known);
}

TEST_P(Conformance, SyntaxError) {
    const SyntaxError& expected = row().syntax_error;
    const fs::path path = fixture_path(expected.file);
    std::vector<std::string> wanted = describe(expected.diagnostics);

    LanguageAnalysis a = analyze(zarnu_test::read_file(path.string()), path.string());
    EXPECT_EQ(describe(a.diagnostics), wanted);
    // The whole file is still measured.
    EXPECT_EQ(a.root.kind.tag(), Tag::Unit);
    EXPECT_EQ(child_names(a.root), expected.spaces);
    expect_invariants(a.root, expected.file);

    zarnu_test::RunResult run = zarnu_test::run_zarnu({"metrics", path.string()});
    EXPECT_EQ(run.status, wanted.empty() ? 0 : 1) << run.err;
    auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    EXPECT_EQ(report["language"], language_text());
    EXPECT_EQ(report["analysis_backend"], row().backend);
    std::vector<std::string> reported;
    for (const auto& d : report["diagnostics"]) reported.push_back(describe(d));
    EXPECT_EQ(reported, wanted);
    EXPECT_EQ(report["root"]["kind"], "unit");
    EXPECT_EQ(child_names(report["root"]), expected.spaces);
    // The whole report, every metric of every space included.
    EXPECT_EQ(run.out, metrics_json(path.string(), zarnu_test::read_file(path.string())));
}

TEST_P(Conformance, DeepNesting) {
    EXPECT_FALSE(row().nesting.errors) << "the nesting text of the row must be valid";
    check_hostile(row().nesting);
}


TEST_P(Conformance, NulAndControlBytes) {
    const std::string sample = zarnu_test::read_file(fixture_path(row().sample).string());
    const std::string controls = std::string("\0\x01\x02\x07\x08\x0b\x0c\x1b\x7f\0", 10);
    const std::string text = sample + controls + "\n";
    LanguageAnalysis a = analyze(text);
    expect_own_diagnostics(a);
    // What comes before the bytes is measured as before.
    if (!row().sample_spaces.empty()) {
        ASSERT_FALSE(a.root.spaces.empty());
        EXPECT_EQ(a.root.spaces.front().name.value_or(""), row().sample_spaces.front());
    }
    expect_invariants(a.root, "sample and control bytes");

    std::string every_control;
    for (int c = 0; c < 0x20; ++c) every_control += static_cast<char>(c);
    every_control += '\x7f';
    LanguageAnalysis only = analyze(every_control);
    expect_own_diagnostics(only);
    EXPECT_EQ(only.root.kind.tag(), Tag::Unit);
    expect_measured_or_bare(only, "control bytes only");

    const fs::path path = write(file_name(), text);
    zarnu_test::RunResult run = zarnu_test::run_zarnu({"metrics", path.string()});
    EXPECT_EQ(run.status, has_failing_diagnostic(a) ? 1 : 0) << run.err;
    EXPECT_EQ(run.out, metrics_json(path.string(), text));
}

// Repeated runs give the same report, in this process and through the
// executable, and top-offenders gives the same bytes on one thread and on
// eight.
TEST_P(Conformance, Determinism) {
    for (const auto& [name, path, text] : corpus()) {
        SCOPED_TRACE(name);
        const std::string first = metrics_json(path.string(), text);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(metrics_json(path.string(), text), first);
        zarnu_test::RunResult run = zarnu_test::run_zarnu({"metrics", path.string()});
        EXPECT_EQ(run.status, has_failing_diagnostic(analyze(text, path.string())) ? 1 : 0) << run.err;
        EXPECT_EQ(run.out, first);
    }

    const std::size_t files = fixture_files(row().fixtures).size();
    for (const char* format : {"json", "markdown"}) {
        SCOPED_TRACE(format);
        zarnu_test::RunResult one = run_top_offenders("1", format);
        zarnu_test::RunResult eight = run_top_offenders("8", format);
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(eight.status, 0) << eight.err;
        EXPECT_EQ(one.out, eight.out);
        if (std::string(format) == "json") {
            auto ranked = nlohmann::json::parse(one.out, nullptr, false);
            ASSERT_TRUE(ranked.is_array()) << one.out;
            EXPECT_EQ(ranked.size(), files) << "every fixture file is ranked";
        }
    }
}

TEST_P(Conformance, Invariants) {
    for (const auto& [name, path, text] : corpus()) {
        LanguageAnalysis a = analyze(text);
        expect_invariants(a.root, name);
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, Conformance, ::testing::ValuesIn(registered_languages()),
                         [](const auto& info) { return std::string(zarnu_core::to_text(info.param)); });

// One test per hostile text of a row, so that the slow ones run in parallel.
struct HostileCase {
    Language language;
    std::size_t index;
};

std::vector<HostileCase> hostile_cases() {
    std::vector<HostileCase> out;
    for (Language language : registered_languages()) {
        const Row* row = row_for(language);
        for (std::size_t i = 0; row != nullptr && i < row->hostile.size(); ++i) out.push_back({language, i});
    }
    return out;
}

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << zarnu_core::to_text(c.language) << " " << row_for(c.language)->hostile[c.index].name;
}

class HostileInput : public RowTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override { use_row(GetParam().language); }
};

TEST_P(HostileInput, EndsWithAReport) { check_hostile(row().hostile.at(GetParam().index)); }

INSTANTIATE_TEST_SUITE_P(Registry, HostileInput, ::testing::ValuesIn(hostile_cases()), [](const auto& info) {
    std::string name = std::string(zarnu_core::to_text(info.param.language)) + "_" +
                       row_for(info.param.language)->hostile[info.param.index].name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

// A Markdown document holding `code` in a fence labelled `label`.
std::string fenced(const std::string& label, const std::string& code) {
    std::size_t longest = 0;
    for (std::size_t run = 0, i = 0; i < code.size(); ++i) {
        run = code[i] == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    return fence + label + "\n" + code + (code.ends_with('\n') ? "" : "\n") + fence + "\n";
}

// Fenced code is measured as the Markdown analyzer has it measured: under the
// fence's file name, PHP with its opening tag. Every block so measured, the
// samples and fixtures of each fence language put in fences and the fenced
// blocks of the Markdown fixtures, obeys the invariants of its language.
TEST(ConformanceFences, MeasuredBlocksObeyTheInvariants) {
    std::vector<std::string> documents;
    for (std::size_t f = 0; f < zarnu_markdown::kFenceLanguageCount; ++f) {
        const auto fence = static_cast<zarnu_markdown::FenceLanguage>(f);
        const Language language = zarnu_engine::markdown_dispatch::fence_target(fence).language;
        const std::string label(zarnu_core::to_text(language));
        ASSERT_EQ(zarnu_markdown::fence_language_from_label(label), fence) << label;
        const Row* row = row_for(language);
        ASSERT_NE(row, nullptr) << label;
        documents.push_back(fenced(label, zarnu_test::read_file(fixture_path(row->sample).string())));
        for (const auto& file : fixture_files(row->fixtures)) {
            documents.push_back(fenced(label, zarnu_test::read_file(file.string())));
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(fixture_path("."))) {
        if (entry.is_regular_file() && entry.path().extension() == ".md") {
            documents.push_back(zarnu_test::read_file(entry.path().string()));
        }
    }
    std::set<Language> measured;
    for (const std::string& document : documents) {
        const zarnu_markdown::Tree tree = zarnu_markdown::parse(document);
        for (const auto& block : tree.code_blocks()) {
            if (!block.fenced) continue;
            const std::string_view info(document.data() + block.info.start, block.info.end - block.info.start);
            const auto fence = zarnu_markdown::fence_language_from_label(zarnu_markdown::fence_label(info));
            if (!fence) continue;
            const auto target = zarnu_engine::markdown_dispatch::fence_target(*fence);
            std::string code = zarnu_markdown::fence_code_for_hook(*fence, zarnu_markdown::code_text(tree, block, document));
            const zarnu_core::SourceFile source(std::string(target.path), code);
            auto result = registry().analyzer_for(target.language)->analyze(source, zarnu_core::AnalysisOptions{});
            ASSERT_TRUE(result.ok());
            const LanguageAnalysis& a = result.value();
            // A block with an error counts nothing in the document.
            if (has_failing_diagnostic(a)) continue;
            measured.insert(target.language);
            const auto violations = invariant_violations(a.root, invariant_options(*row_for(target.language)));
            EXPECT_TRUE(violations.empty()) << target.path << ":\n" << code << lines(violations);
        }
    }
    EXPECT_EQ(measured.size(), zarnu_markdown::kFenceLanguageCount);
}

TEST(ConformanceRows, EachRowIsForARegisteredLanguageAndOnlyOne) {
    std::set<Language> seen;
    for (const Row& row : rows()) {
        EXPECT_TRUE(seen.insert(row.language).second) << "two rows for " << zarnu_core::to_debug(row.language);
        EXPECT_NE(registry().analyzer_for(row.language), nullptr)
            << "a row for " << zarnu_core::to_debug(row.language) << ", which has no analyzer in the registry";
    }
}

}  // namespace
}  // namespace zarnu_conformance
