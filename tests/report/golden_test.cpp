// Whole reports compared byte for byte with the files in tests/fixtures/report.
//
// To regenerate after an intended change, run the test binary with
// ZARNU_UPDATE_GOLDENS=1 (e.g. `ZARNU_UPDATE_GOLDENS=1 ./zarnu_report_tests
// --gtest_filter='Golden*'`), then review the diff of the fixture files.
// Rewritten files are reported as skipped tests, never as passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "metrics/halstead_routing.hpp"
#include "metrics/state.hpp"
#include "metrics/tree_builder.hpp"
#include "report/json_report.hpp"
#include "report/markdown_report.hpp"
#include "report_samples.hpp"
#include "support/golden.hpp"
#include "support/test_paths.hpp"

using namespace zarnu_core;
using zarnu_report::testing::strip_layout;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_golden(const std::string& name, const std::string& actual) {
    zarnu_test::expect_golden(zarnu_test::env_path("ZARNU_REPORT_FIXTURES"), name, actual);
}

void expect_goldens(const std::string& stem, const MetricsReport& report) {
    const auto compact = zarnu_report::json::render_metrics_json(report, false);
    const auto pretty = zarnu_report::json::render_metrics_json(report, true);
    ASSERT_TRUE(compact.ok() && pretty.ok());
    EXPECT_EQ(strip_layout(pretty.value()), compact.value());
    expect_golden(stem + ".json", compact.value());
    expect_golden(stem + ".pretty.json", pretty.value());
    expect_golden(stem + ".md", zarnu_report::markdown::render_metrics_markdown(report));
}

// Every key that metric publication writes for a class-bearing space, with
// whether it is a float.
const std::pair<const char*, bool> kCodeKeys[] = {
    {"cyclomatic", false}, {"cyclomatic.sum", false}, {"cyclomatic.min", false}, {"cyclomatic.max", false},
    {"cyclomatic.avg", true}, {"loc.lloc", false}, {"loc.sloc", false}, {"loc.ploc", false}, {"loc.cloc", false},
    {"loc.blank", false}, {"loc", false}, {"loc.sloc.min", false}, {"loc.sloc.max", false}, {"loc.sloc.avg", true},
    {"loc.ploc.min", false}, {"loc.ploc.max", false}, {"loc.ploc.avg", true}, {"loc.lloc.min", false},
    {"loc.lloc.max", false}, {"loc.lloc.avg", true}, {"loc.cloc.min", false}, {"loc.cloc.max", false},
    {"loc.cloc.avg", true}, {"loc.blank.min", false}, {"loc.blank.max", false}, {"loc.blank.avg", true},
    {"nom", false}, {"nom.functions", false}, {"nom.closures", false}, {"nom.functions_average", true},
    {"nom.closures_average", true}, {"nom.average", true}, {"nom.functions_min", false},
    {"nom.functions_max", false}, {"nom.closures_min", false}, {"nom.closures_max", false}, {"nargs", false},
    {"nargs.total_functions", false}, {"nargs.total_closures", false}, {"nargs.average_functions", true},
    {"nargs.average_closures", true}, {"nargs.average", true}, {"nargs.functions_min", false},
    {"nargs.functions_max", false}, {"nargs.closures_min", false}, {"nargs.closures_max", false},
    {"nexit", false}, {"nexit.sum", false}, {"nexit.average", true}, {"nexit.min", false}, {"nexit.max", false},
    {"cognitive", false}, {"cognitive.sum", false}, {"cognitive.average", true}, {"cognitive.min", false},
    {"cognitive.max", false}, {"halstead.n1", false}, {"halstead.N1", false}, {"halstead.n2", false},
    {"halstead.N2", false}, {"halstead.vocabulary", true}, {"halstead.length", true}, {"halstead.volume", true},
    {"halstead.difficulty", true}, {"halstead.effort", true}, {"halstead.level", true}, {"halstead.time", true},
    {"halstead.bugs", true}, {"halstead.estimated_program_length", true}, {"halstead.purity_ratio", true},
    {"mi.original", true}, {"mi.sei", true}, {"mi.visual_studio", true}, {"abc", true},
    {"abc.assignments", false}, {"abc.branches", false}, {"abc.conditions", false},
    {"abc.assignments_average", true}, {"abc.branches_average", true}, {"abc.conditions_average", true},
    {"abc.assignments_min", false}, {"abc.assignments_max", false}, {"abc.branches_min", false},
    {"abc.branches_max", false}, {"abc.conditions_min", false}, {"abc.conditions_max", false}, {"npa", false},
    {"npa.classes", false}, {"npa.interfaces", false}, {"npa.class_attributes", false},
    {"npa.interface_attributes", false}, {"npa.classes_average", true}, {"npa.interfaces_average", true},
    {"npa.total_attributes", false}, {"npa.average", true}, {"npm", false}, {"npm.classes", false},
    {"npm.interfaces", false}, {"npm.class_methods", false}, {"npm.interface_methods", false},
    {"npm.classes_average", true}, {"npm.interfaces_average", true}, {"npm.total_methods", false},
    {"npm.average", true}, {"wmc", false}, {"wmc.classes", false}, {"wmc.interfaces", false},
};

// Distinct values, so that a member reading the wrong key shows up.
MetricSet numbered_code_metrics() {
    MetricSet m;
    std::int64_t n = 1;
    for (const auto& [key, is_float] : kCodeKeys) {
        if (is_float) {
            m.set_float(key, static_cast<double>(n) + 0.25);
        } else {
            m.set_int(key, n);
        }
        ++n;
    }
    m.set_float("npa.interfaces_average", kNaN);
    m.set_float("halstead.effort", 1.25e16);
    m.set_float("halstead.bugs", 1.5e-7);
    m.set_float("mi.sei", -12.125);
    return m;
}

MetricsReport code_report_by_hand() {
    MetricsReport r;
    r.path = "src/shape.c";
    auto& a = r.analysis;
    a.language = Language::C;
    a.backend = AnalysisBackend::Kind::TreeSitter;
    a.diagnostics.push_back(
        ParseDiagnostic{DiagnosticSeverity::Error, "c.syntax_error", "tree-sitter error node at line 7", std::nullopt});
    a.diagnostics.push_back(ParseDiagnostic{DiagnosticSeverity::Warning, "c.note", "odd | \"text\"\nhere",
                                            SourceSpan{12, 20, 2, 3}});
    a.root = MetricSpace(0, SpaceKind::unit(), std::nullopt, SourceSpan{0, 300, 1, 20});
    a.root.metrics = numbered_code_metrics();
    MetricSpace area(1, SpaceKind::function(), std::string("area"), SourceSpan{10, 120, 2, 9});
    area.metrics.set_int("cyclomatic.sum", 3);
    area.metrics.set_float("cyclomatic.avg", 1.5);
    area.metrics.set_int("loc.sloc", 8);
    area.metrics.set_float("cognitive.average", 0.3333333333333333);
    MetricSpace lambda(2, SpaceKind::closure(), std::nullopt, SourceSpan{40, 60, 4, 4});
    lambda.metrics.set_int("cyclomatic.sum", 1);
    lambda.metrics.set_int("loc.sloc", 1);
    area.spaces.push_back(std::move(lambda));
    MetricSpace shape(3, SpaceKind::class_(), std::string("Shape"), SourceSpan{130, 290, 11, 19});
    shape.spaces.emplace_back(4, SpaceKind::function(), std::string("perimeter"), SourceSpan{150, 280, 12, 18});
    a.root.spaces.push_back(std::move(area));
    a.root.spaces.push_back(std::move(shape));
    return r;
}

MetricsReport sql_report_by_hand() {
    MetricsReport r;
    r.path = "migrations/001 init.sql";
    auto& a = r.analysis;
    a.language = Language::Sql;
    a.backend = AnalysisBackend::Kind::SqlParser;
    a.diagnostics.push_back(ParseDiagnostic{DiagnosticSeverity::Warning, "sql.unparsable",
                                            "unparsable segment: `a|b`\nnear line 9", SourceSpan{200, 230, 9, 10}});
    a.root = MetricSpace(0, SpaceKind::unit(), std::nullopt, SourceSpan{0, 240, 1, 11});
    MetricSet& m = a.root.metrics;
    m.set_int("sql.loc.physical", 11);
    m.set_int("sql.loc.code", 8);
    m.set_int("sql.loc.comment", 2);
    m.set_int("sql.loc.blank", 1);
    m.set_int("sql.loc.logical", 3);
    m.set_float("sql.loc.comment_density", 0.2);
    m.set_int("sql.statement.count", 3);
    m.set_int("sql.statement.kind_distinct", 3);
    m.set_float("sql.statement.kind_entropy", 1.584962500721156);
    m.set_int("sql.statement.unparsed_count", 1);
    m.set_int("sql.query_block.count", 2);
    m.set_int("sql.join.count", 1);
    m.set_int("sql.ddl.drop_count", 1);
    m.set_int("sql.dml.delete_without_where_count", 1);
    m.set_float("sql.halstead.volume", 48.43204266092217);
    m.set_float("sql.change_risk_score", 13.0);
    m.set_float("sql.maintainability_index", 101.5);
    m.set_float("sql.modularity_health", kNaN);
    m.set_float("sql.parser.unparsable_ratio", 0.3333333333333333);
    m.set_float("sql.dialect.confidence", 0.75);
    m.set_int("sql.review_burden_index", -4);
    const SourceSpan spans[] = {{0, 40, 1, 2}, {41, 90, 3, 3}, {91, 240, 4, 11}};
    const double lines[] = {2.0, 0.0, 8.0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        MetricSpace s(i + 1, SpaceKind::custom("sql.statement"), std::nullopt, spans[i]);
        s.metrics.set_float("sql.statement.lines", lines[i]);
        s.metrics.set_int("sql.statement.kind_code", static_cast<std::int64_t>(i));
        a.root.spaces.push_back(std::move(s));
    }
    a.contributions.push_back(MetricContribution{MetricKey("sql.change_risk_score"), spans[1], 8.0,
                                                 "sql.change_risk.drop"});
    a.contributions.push_back(MetricContribution{MetricKey("sql.change_risk_score"), spans[2], 5.0,
                                                 "sql.change_risk.delete_without_where"});
    return r;
}

MetricsReport markdown_report_by_hand() {
    MetricsReport r;
    r.path = "docs/Guide – \xe6\x97\xa5\xe6\x9c\xac.md";
    auto& a = r.analysis;
    a.language = Language::Markdown;
    a.backend = AnalysisBackend::Kind::MarkdownParser;
    a.root = MetricSpace(0, SpaceKind::unit(), std::nullopt, SourceSpan{0, 512, 1, 40});
    MetricSet& m = a.root.metrics;
    m.set_int("markdown.loc.dloc", 30);
    m.set_int("markdown.loc.cloc", 6);
    m.set_int("markdown.loc.bloc", 10);
    m.set_float("markdown.loc_ratios.code_line_ratio", 0.15);
    m.set_float("markdown.loc_ratios.blank_line_ratio", 0.25);
    m.set_int("markdown.size.words", 412);
    m.set_int("markdown.size.sections", 5);
    m.set_int("markdown.size.headings", 6);
    m.set_float("markdown.complexity.reading_path_complexity", 7.5);
    m.set_float("markdown.halstead.volume", 1234.5678);
    m.set_float("markdown.halstead.embedded_volume", 3.2);
    m.set_int("markdown.links.total", 9);
    m.set_int("markdown.links.broken", 1);
    m.set_float("markdown.links.information_scent_score", 0.8888888888888888);
    m.set_float("markdown.maintainability.documentation_maintainability_index", 72.0);
    m.set_float("markdown.grounding.evidence_coverage_score", kNaN);
    m.set_float("markdown.review.review_criticality_index", 1e20);
    m.set_int("markdown.fence.rust", 2);  // shown in JSON only
    return r;
}

// Drives the metric state machine as a front-end does: parallel stacks of
// States and kinds beside the tree builder.
class Feed {
public:
    explicit Feed(SourceSpan root) : builder_(root) {
        states_.push_back(zarnu_metrics::State::for_opened_space(SpaceKind::unit()));
        states_.back().set_line_span(root.start_line, root.end_line, false);
    }
    zarnu_metrics::State& top() { return states_.back(); }
    void open(SpaceKind kind, std::optional<std::string> name, SourceSpan span) {
        builder_.open(kind, std::move(name), span);
        states_.push_back(zarnu_metrics::State::for_opened_space(kind));
        states_.back().set_line_span(span.start_line, span.end_line, false);
        kinds_.push_back(std::move(kind));
    }
    void close() { zarnu_metrics::close_space(states_, kinds_, builder_, tracker_); }
    MetricSpace finish() {
        zarnu_metrics::State& root = states_.front();
        zarnu_metrics::finalize_state(root);
        MetricSpace tree = builder_.finish();
        zarnu_metrics::apply_state_to(root, tree.metrics);
        return tree;
    }
    void code_lines(std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t l = first; l <= last; ++l) top().loc.observe_code_line(l);
    }
    void ops(std::initializer_list<const char*> operators, std::initializer_list<const char*> operands) {
        for (const char* o : operators) top().halstead.observe_operator({o});
        for (const char* o : operands) top().halstead.observe_operand({"Operand", o});
    }

private:
    zarnu_metrics::MetricTreeBuilder builder_;
    zarnu_metrics::StateStack states_;
    std::vector<SpaceKind> kinds_;
    zarnu_metrics::SpaceRangeTracker tracker_;
};

// A Python-like file of 14 lines:
//   1 class Stack:
//   2     size = 0
//   3     def push(self, item):
//   4         if item is None and self.strict:
//   5             raise ValueError("item")
//   6         self.items.append(item)
//   7         return True
//   8
//   9 def main(argv):
//  10     # entry point
//  11     f = lambda x: x + 1
//  12     return f(len(argv))
//  13
MetricsReport state_machine_report() {
    using zarnu_metrics::Container;
    Feed f(SourceSpan{0, 260, 1, 14});
    f.open(SpaceKind::class_(), "Stack", SourceSpan{0, 150, 1, 7});
    f.code_lines(1, 2);
    f.top().observe_logical_line(2);
    f.top().observe_attribute(Container::Class, true);
    f.top().observe_assignment();
    f.top().observe_method(Container::Class, true);
    f.ops({"class", "="}, {"Stack", "size", "0"});
    {
        f.open(SpaceKind::function(), "push", SourceSpan{30, 150, 3, 7});
        f.top().set_function_arguments(2);
        f.code_lines(3, 7);
        f.top().observe_logical_line(5);
        f.top().observe_decision();
        f.top().add_cognitive(1);
        f.top().cognitive.observe_boolean("and");
        f.top().observe_condition(2);
        f.top().observe_branch(2);
        f.top().observe_exit(2);
        f.ops({"def", "if", "is", "and", ".", "raise", "()", ".", ".", "()", "return"},
              {"push", "self", "item", "item", "None", "self", "strict", "ValueError", "\"item\"", "self", "items",
               "append", "item", "True"});
        f.close();
    }
    f.close();
    f.open(SpaceKind::function(), "main", SourceSpan{152, 259, 9, 12});
    f.top().set_function_arguments(1);
    f.code_lines(9, 9);
    f.code_lines(11, 12);
    f.top().loc.observe_comment(10, 10);
    f.top().observe_logical_line(3);
    f.top().observe_assignment();
    f.top().observe_branch(2);
    f.top().observe_exit();
    f.ops({"def", "=", "return", "()", "()"}, {"main", "argv", "f", "f", "len", "argv"});
    {
        f.open(SpaceKind::closure(), std::nullopt, SourceSpan{190, 208, 11, 11});
        f.top().set_closure_arguments(1);
        f.code_lines(11, 11);
        f.top().observe_exit();
        f.ops({"lambda", "+"}, {"x", "x", "1"});
        f.close();
    }
    f.close();

    MetricsReport r;
    r.path = "pkg/stack.py";
    r.analysis.language = Language::Python;
    r.analysis.backend = AnalysisBackend::Kind::PythonParser;
    r.analysis.root = f.finish();
    return r;
}

}  // namespace

TEST(Golden, CodeReportFilledByHandWithoutContributions) { expect_goldens("code_by_hand", code_report_by_hand()); }

TEST(Golden, SqlReportWithStatementSpacesAndContributions) { expect_goldens("sql_by_hand", sql_report_by_hand()); }

TEST(Golden, MarkdownDocumentReport) { expect_goldens("markdown_by_hand", markdown_report_by_hand()); }

TEST(Golden, ReportBuiltThroughTheStateMachine) { expect_goldens("state_machine", state_machine_report()); }
