#include "report/top_offenders_report.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "core/debug_form.hpp"
#include "core/json.hpp"
#include "core/saturate.hpp"
#include "report/markdown_text.hpp"
#include "report/syntax_error_mark.hpp"

namespace zarnu_report::top_offenders {

using zarnu_core::CliMetricValue;
using zarnu_core::FileOffender;
using zarnu_core::MetricSelector;

std::string format_cell(double value) {
    if (std::isnan(value)) return "NaN";
    if (value == std::trunc(value) && std::fabs(value) < 1e18) {
        return fmt::format("{}", zarnu_core::saturating_cast<std::int64_t>(value));
    }
    return fmt::format("{:.2f}", value);
}

std::string render_markdown(const zarnu_core::TopOffendersReport& report) {
    if (report.offenders.empty()) return "## Top Offenders\n\nNo matching files found.\n";
    std::string out = "## Top Offenders (by ";
    for (std::size_t i = 0; i < report.metrics.size(); ++i) {
        if (i > 0) out += ", ";
        out += report.metrics[i].name;
    }
    out += ")\n\n| File |";
    for (const MetricSelector& s : report.metrics) out += fmt::format(" {} |", s.label);
    out += "\n|---|";
    for (std::size_t i = 0; i < report.metrics.size(); ++i) out += "---:|";
    out += "\n";
    bool syntax_errors = false;
    for (const FileOffender& f : report.offenders) {
        // A path is repository text: it shows as itself, in its one cell,
        // and commands neither a CI runner nor the Markdown.
        out += fmt::format("| {} |", markdown_text::escape_inline(f.path));
        for (const CliMetricValue& v : f.metrics) {
            if (!f.measured) {
                out += fmt::format(" {} |", kNotMeasured);
            } else {
                out += fmt::format(" {}{} |", format_cell(v.value), f.syntax_errors ? kSyntaxErrorMark : "");
            }
        }
        out += "\n";
        syntax_errors = syntax_errors || (f.measured && f.syntax_errors);
    }
    if (syntax_errors) {
        out += '\n';
        out += kSyntaxErrorNote;
    }
    return out;
}

std::string render_json(const zarnu_core::TopOffendersReport& report) {
    namespace json = zarnu_core::json;
    json::Array list;
    list.reserve(report.offenders.size());
    for (const FileOffender& f : report.offenders) {
        json::Array metrics;
        metrics.reserve(f.metrics.size());
        for (const CliMetricValue& v : f.metrics) {
            json::Object m;
            m.insert("name", v.name);
            m.insert("label", v.label);
            // The writer prints null when not finite; a file not measured has
            // no value.
            if (f.measured) {
                m.insert("value", v.value);
            } else {
                m.insert("value", json::Value(nullptr));
            }
            metrics.emplace_back(std::move(m));
        }
        json::Object record;
        record.insert("path", zarnu_core::escape_name_bytes(f.path));
        record.insert("metrics", std::move(metrics));
        if (f.measured && f.syntax_errors) record.insert("syntax_errors", true);
        list.emplace_back(std::move(record));
    }
    std::string out = json::to_string_pretty(json::Value(std::move(list)));
    out += "\n";
    return out;
}

}  // namespace zarnu_report::top_offenders
