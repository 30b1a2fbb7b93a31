#include "report/json_report.hpp"

#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

js::Value diagnostic_value(const zarnu_core::ParseDiagnostic& d) {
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
    return js::Value(std::move(o));
}

js::Value contribution_value(const zarnu_core::MetricContribution& c) {
    js::Object o;
    o.reserve(4);
    o.insert("metric", c.metric.view());
    zarnu_core::add_span_member(o, c.span);
    o.insert("amount", std::isfinite(c.amount) ? js::Value(c.amount) : js::Value());
    o.insert("reason", c.reason);
    return js::Value(std::move(o));
}

// An array of the items' values, one item's value alive at a time.
template <typename Item, typename ToValue>
void write_array(const std::vector<Item>& items, ToValue to_value, js::Writer& out) {
    out.begin_array();
    for (const Item& item : items) out.value(to_value(item));
    out.end();
}

// Written as it goes: the space tree of a large file would make a value
// tree many times the size of the analysis.
void write_report(const zarnu_core::MetricsReport& report, js::Writer& out) {
    const auto& analysis = report.analysis;
    out.begin_object();
    out.key("schema_version");
    out.string(report.schema_version);
    out.key("tool");
    out.string(report.tool);
    out.key("path");
    out.string(report.path);
    out.key("language");
    out.string(zarnu_core::to_text(analysis.language));
    out.key("analysis_backend");
    out.value(backend_value(analysis.backend));
    out.key("diagnostics");
    write_array(analysis.diagnostics, diagnostic_value, out);
    out.key("root");
    zarnu_core::write(analysis.root, out);
    if (!analysis.contributions.empty()) {
        out.key("contributions");
        write_array(analysis.contributions, contribution_value, out);
    }
    out.key("metrics");
    const bool flat = analysis.language == Language::Markdown || analysis.language == Language::Sql;
    if (flat) {
        zarnu_core::write(analysis.root.metrics, out);
    } else {
        out.value(metrics_json::MetricsFamilies::from_metrics(analysis.root.metrics).to_value());
    }
    out.end();
}

}  // namespace

zarnu_core::Result<std::string, std::string> render_metrics_json(const zarnu_core::MetricsReport& report,
                                                                  bool pretty) {
    std::string out;
    if (auto error = write_metrics_json(report, pretty, [&out](std::string_view piece) { out += piece; })) {
        return zarnu_core::make_err(std::move(*error));
    }
    return out;
}

std::optional<std::string> write_metrics_json(const zarnu_core::MetricsReport& report, bool pretty,
                                              const std::function<void(std::string_view)>& write) {
    try {
        std::string out;
        js::Writer writer(out, pretty);
        writer.spill_to(write, std::size_t{1} << 20);
        write_report(report, writer);
        write(out);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        throw;  // the caller reports running out of memory
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

}  // namespace zarnu_report::json
