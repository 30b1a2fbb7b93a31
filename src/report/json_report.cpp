#include "report/json_report.hpp"

#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "core/json.hpp"
#include "core/json_forms.hpp"
#include "report/metrics_json.hpp"

namespace zarnu_report::json {

namespace js = zarnu_core::json;
using zarnu_core::AnalysisBackend;
using zarnu_core::Language;

namespace {

js::Value backend_value(const AnalysisBackend& backend) {
    if (backend.kind() == AnalysisBackend::Kind::Other) {
        js::Object o;
        o.insert("other", backend.label());
        return js::Value(std::move(o));
    }
    return js::Value(backend.label());
}

js::Value diagnostics_value(const std::vector<zarnu_core::ParseDiagnostic>& diagnostics) {
    js::Array out;
    out.reserve(diagnostics.size());
    for (const auto& d : diagnostics) {
        js::Object o;
        o.reserve(4);
        o.insert("severity", zarnu_core::to_text(d.severity));
        o.insert("code", d.code);
        o.insert("message", d.message);
        if (d.span) {
            zarnu_core::add_span_member(o, *d.span);
        } else {
            o.insert("span", js::Value());
        }
        out.push_back(js::Value(std::move(o)));
    }
    return js::Value(std::move(out));
}

js::Value contributions_value(const std::vector<zarnu_core::MetricContribution>& contributions) {
    js::Array out;
    out.reserve(contributions.size());
    for (const auto& c : contributions) {
        js::Object o;
        o.reserve(4);
        o.insert("metric", c.metric.view());
        zarnu_core::add_span_member(o, c.span);
        o.insert("amount", std::isfinite(c.amount) ? js::Value(c.amount) : js::Value());
        o.insert("reason", c.reason);
        out.push_back(js::Value(std::move(o)));
    }
    return js::Value(std::move(out));
}

js::Value report_value(const zarnu_core::MetricsReport& report) {
    const auto& analysis = report.analysis;
    js::Object doc;
    doc.reserve(9);
    doc.insert("schema_version", report.schema_version);
    doc.insert("tool", report.tool);
    doc.insert("path", report.path);
    doc.insert("language", zarnu_core::to_text(analysis.language));
    doc.insert("analysis_backend", backend_value(analysis.backend));
    doc.insert("diagnostics", diagnostics_value(analysis.diagnostics));
    doc.insert("root", zarnu_core::serialize(analysis.root));
    if (!analysis.contributions.empty()) doc.insert("contributions", contributions_value(analysis.contributions));
    const bool flat = analysis.language == Language::Markdown || analysis.language == Language::Sql;
    doc.insert("metrics", flat ? zarnu_core::metric_set_to_value(analysis.root.metrics)
                               : metrics_json::MetricsFamilies::from_metrics(analysis.root.metrics).to_value());
    return js::Value(std::move(doc));
}

}  // namespace

zarnu_core::Result<std::string, std::string> render_metrics_json(const zarnu_core::MetricsReport& report,
                                                                  bool pretty) {
    try {
        std::string out;
        js::write(report_value(report), out, pretty);
        return out;
    } catch (const std::bad_alloc&) {
        throw;  // the caller reports running out of memory
    } catch (const std::exception& e) {
        return zarnu_core::make_err(std::string(e.what()));
    }
}

}  // namespace zarnu_report::json
