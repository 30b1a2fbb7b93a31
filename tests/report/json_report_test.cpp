#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "report/json_report.hpp"
#include "report_samples.hpp"

using namespace zarnu_core;
using zarnu_report::json::render_metrics_json;
using zarnu_report::testing::bare_report;
using zarnu_report::testing::contribution;
using zarnu_report::testing::strip_layout;

namespace {

std::string render(const MetricsReport& r, bool pretty = false) {
    auto out = render_metrics_json(r, pretty);
    EXPECT_TRUE(out.ok());
    return out.ok() ? out.value() : std::string();
}

std::string top_level_keys(const std::string& text) {
    std::string keys;
    const auto doc = nlohmann::ordered_json::parse(text);
    for (const auto& [k, v] : doc.items()) keys += k + ",";
    return keys;
}

}  // namespace

TEST(JsonReport, ContributionsMemberOnlyWhenPresent) {
    MetricsReport r = bare_report(Language::Sql, AnalysisBackend::Kind::SqlParser);
    const std::string without = render(r);
    EXPECT_EQ(top_level_keys(without), "schema_version,tool,path,language,analysis_backend,diagnostics,root,metrics,");
    EXPECT_NE(without.find(R"("diagnostics":[])"), std::string::npos);
    EXPECT_NE(render(r, true).find("\"diagnostics\": [],\n"), std::string::npos);

    r.analysis.contributions.push_back(contribution(2.5, 3, 4));
    r.analysis.contributions.push_back(contribution(std::numeric_limits<double>::quiet_NaN(), 1, 1));
    r.analysis.contributions.push_back(contribution(-std::numeric_limits<double>::infinity(), 1, 1));
    const std::string with = render(r);
    EXPECT_EQ(top_level_keys(with),
              "schema_version,tool,path,language,analysis_backend,diagnostics,root,contributions,metrics,");
    EXPECT_NE(with.find(R"("contributions":[{"metric":"sql.change_risk_score",)"
                        R"("span":{"start_byte":0,"end_byte":5,"start_line":3,"end_line":4},)"
                        R"("amount":2.5,"reason":"sql.change_risk.drop"},)"
                        R"({"metric":"sql.change_risk_score","span":{"start_byte":0,"end_byte":5,"start_line":1,)"
                        R"("end_line":1},"amount":null,"reason":"sql.change_risk.drop"},)"),
              std::string::npos)
        << with;
    EXPECT_NE(with.find(R"("amount":null,"reason":"sql.change_risk.drop"}],"metrics")"), std::string::npos);
}

TEST(JsonReport, DiagnosticsAndBackendForms) {
    MetricsReport r = bare_report(Language::C, AnalysisBackend::other("my parser"));
    r.analysis.diagnostics.push_back(
        ParseDiagnostic{DiagnosticSeverity::Error, "c.syntax_error", "tree-sitter error node at line 3", std::nullopt});
    r.analysis.diagnostics.push_back(
        ParseDiagnostic{DiagnosticSeverity::Warning, "c.odd", "a \"quoted\"\tword", SourceSpan{1, 2, 3, 4}});
    const std::string text = render(r);
    EXPECT_NE(text.find(R"("language":"c","analysis_backend":{"other":"my parser"},)"
                        R"("diagnostics":[{"severity":"error","code":"c.syntax_error",)"
                        R"("message":"tree-sitter error node at line 3","span":null},)"
                        R"({"severity":"warning","code":"c.odd","message":"a \"quoted\"\tword",)"
                        R"("span":{"start_byte":1,"end_byte":2,"start_line":3,"end_line":4}}])"),
              std::string::npos)
        << text;
    r.analysis.backend = AnalysisBackend::Kind::TreeSitter;
    EXPECT_NE(render(r).find(R"("analysis_backend":"tree-sitter",)"), std::string::npos);
}

TEST(JsonReport, FlatMetricsForMarkdownAndSqlFamiliesOtherwise) {
    for (Language lang : {Language::Markdown, Language::Sql}) {
        MetricsReport r = bare_report(lang, AnalysisBackend::Kind::MarkdownParser);
        r.analysis.root.metrics.set_int("markdown.links.total", 3);
        r.analysis.root.metrics.set_float("markdown.size.words", 120.0);
        r.analysis.root.metrics.set_float("sql.dialect.confidence", std::numeric_limits<double>::quiet_NaN());
        const auto doc = nlohmann::ordered_json::parse(render(r));
        EXPECT_EQ(doc["metrics"], doc["root"]["metrics"]);
        const std::string text = render(r);
        EXPECT_NE(text.find(R"("metrics":{"markdown.links.total":3,"markdown.size.words":120.0,)"
                            R"("sql.dialect.confidence":null}})"),
                  std::string::npos);
    }
    MetricsReport code = bare_report(Language::Go, AnalysisBackend::Kind::TreeSitter);
    code.analysis.root.metrics.set_int("nom.functions", 3);
    const auto doc = nlohmann::ordered_json::parse(render(code));
    std::string families;
    for (const auto& [k, v] : doc["metrics"].items()) families += k + ",";
    EXPECT_EQ(families, "cyclomatic,cognitive,nexits,nom,nargs,npa,npm,wmc,abc,halstead,loc,");
    EXPECT_NE(render(code).find(R"("nom":{"functions":3.0,)"), std::string::npos);
}

TEST(JsonReport, LayoutsDifferOnlyInWhiteSpace) {
    MetricsReport r = bare_report(Language::Python, AnalysisBackend::Kind::PythonParser);
    r.path = "dir with space/tab\there.py";
    r.analysis.root.name = "ignored name";
    r.analysis.root.metrics.set_float("halstead.volume", 12.5);
    r.analysis.root.spaces.emplace_back(1, SpaceKind::function(), std::string("f g"), SourceSpan{0, 4, 1, 1});
    r.analysis.diagnostics.push_back(ParseDiagnostic{DiagnosticSeverity::Fatal, "python.parse_error", "x\ny", {}});
    const std::string compact = render(r);
    const std::string pretty = render(r, true);
    EXPECT_EQ(strip_layout(compact), compact);
    EXPECT_EQ(strip_layout(pretty), compact);
    EXPECT_NE(pretty, compact);
    EXPECT_TRUE(pretty.starts_with("{\n  \"schema_version\": \"1.0\",\n  \"tool\": \"zarnu\",\n"));
    for (const std::string& text : {compact, pretty}) {
        EXPECT_TRUE(nlohmann::json::accept(text));
        EXPECT_EQ(text.back(), '}');
    }
}
