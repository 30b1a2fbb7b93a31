#include "report/markdown_report.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/debug_form.hpp"
#include "core/saturate.hpp"
#include "report/markdown_text.hpp"
#include "report/metrics_json.hpp"

namespace zarnu_report::markdown {

using zarnu_core::Language;
using zarnu_core::MetricSet;
using zarnu_core::MetricSpace;
using zarnu_core::SpaceKind;
using metrics_json::MetricsFamilies;

std::string fmt_metric(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    std::to_chars_result r;
    if (value == std::trunc(value)) {
        r = std::to_chars(buf, buf + sizeof buf, zarnu_core::saturating_cast<std::int64_t>(value));
    } else {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    }
    return std::string(buf, r.ptr);
}

namespace {

// One column of a group table: its label and the metric key it shows.
struct GroupRow {
    std::string_view title;
    std::string_view label;
    std::string_view key;
};

const std::initializer_list<GroupRow> kMarkdownGroups = {
    {"LOC", "dloc", "markdown.loc.dloc"},
    {"LOC", "ploc", "markdown.loc.ploc"},
    {"LOC", "cloc", "markdown.loc.cloc"},
    {"LOC", "tloc", "markdown.loc.tloc"},
    {"LOC", "mloc", "markdown.loc.mloc"},
    {"LOC", "bloc", "markdown.loc.bloc"},
    {"LOC", "aloc", "markdown.loc.aloc"},
    {"LOC ratios", "artifact_line_ratio", "markdown.loc_ratios.artifact_line_ratio"},
    {"LOC ratios", "code_line_ratio", "markdown.loc_ratios.code_line_ratio"},
    {"LOC ratios", "table_line_ratio", "markdown.loc_ratios.table_line_ratio"},
    {"LOC ratios", "math_line_ratio", "markdown.loc_ratios.math_line_ratio"},
    {"LOC ratios", "blank_line_ratio", "markdown.loc_ratios.blank_line_ratio"},
    {"Size", "words", "markdown.size.words"},
    {"Size", "effective_content_units", "markdown.size.effective_content_units"},
    {"Size", "sections", "markdown.size.sections"},
    {"Size", "headings", "markdown.size.headings"},
    {"Complexity", "reading_path_complexity", "markdown.complexity.reading_path_complexity"},
    {"Complexity", "reading_path_complexity_raw", "markdown.complexity.reading_path_complexity_raw"},
    {"Complexity", "cognitive_complexity", "markdown.complexity.cognitive_complexity"},
    {"Halstead", "operators_distinct", "markdown.halstead.operators_distinct"},
    {"Halstead", "operators_total", "markdown.halstead.operators_total"},
    {"Halstead", "operands_distinct", "markdown.halstead.operands_distinct"},
    {"Halstead", "operands_total", "markdown.halstead.operands_total"},
    {"Halstead", "vocabulary", "markdown.halstead.vocabulary"},
    {"Halstead", "length", "markdown.halstead.length"},
    {"Halstead", "volume", "markdown.halstead.volume"},
    {"Halstead", "difficulty", "markdown.halstead.difficulty"},
    {"Halstead", "effort", "markdown.halstead.effort"},
    {"Halstead", "embedded_volume", "markdown.halstead.embedded_volume"},
    {"Halstead", "total_volume", "markdown.halstead.total_volume"},
    {"Links", "total", "markdown.links.total"},
    {"Links", "broken", "markdown.links.broken"},
    {"Links", "link_debt_score", "markdown.links.link_debt_score"},
    {"Links", "information_scent_score", "markdown.links.information_scent_score"},
    {"Links", "review_burden", "markdown.links.review_burden"},
    {"Visuals", "images", "markdown.visuals.images"},
    {"Visuals", "diagrams", "markdown.visuals.diagrams"},
    {"Visuals", "diagram_parse_error_count", "markdown.visuals.diagram_parse_error_count"},
    {"Visuals", "visual_net_effect", "markdown.visuals.visual_net_effect"},
    {"Tables", "count", "markdown.tables.count"},
    {"Tables", "max_cells", "markdown.tables.max_cells"},
    {"Tables", "table_burden_score", "markdown.tables.table_burden_score"},
    {"Tables", "hard_warnings", "markdown.tables.hard_warnings"},
    {"Maintainability", "documentation_maintainability_index",
     "markdown.maintainability.documentation_maintainability_index"},
    {"Maintainability", "section_balance_score", "markdown.maintainability.section_balance_score"},
    {"Maintainability", "good_scaffold_score", "markdown.maintainability.good_scaffold_score"},
    {"Maintainability", "artifact_debt_score", "markdown.maintainability.artifact_debt_score"},
    {"Grounding", "repository_grounding_score", "markdown.grounding.repository_grounding_score"},
    {"Grounding", "evidence_coverage_score", "markdown.grounding.evidence_coverage_score"},
    {"AI era", "filler_lazy_structure_risk", "markdown.ai_era.filler_lazy_structure_risk"},
    {"Review", "review_criticality_index", "markdown.review.review_criticality_index"},
};

const std::initializer_list<GroupRow> kSqlGroups = {
    {"LOC", "physical", "sql.loc.physical"},
    {"LOC", "code", "sql.loc.code"},
    {"LOC", "comment", "sql.loc.comment"},
    {"LOC", "blank", "sql.loc.blank"},
    {"LOC", "logical", "sql.loc.logical"},
    {"LOC", "comment_density", "sql.loc.comment_density"},
    {"Statements", "count", "sql.statement.count"},
    {"Statements", "kind_distinct", "sql.statement.kind_distinct"},
    {"Statements", "kind_entropy", "sql.statement.kind_entropy"},
    {"Statements", "unparsed_count", "sql.statement.unparsed_count"},
    {"Query structure", "query_block.count", "sql.query_block.count"},
    {"Query structure", "query_block.max_depth", "sql.query_block.max_depth"},
    {"Query structure", "cte.count", "sql.cte.count"},
    {"Query structure", "cte.max_dependency_depth", "sql.cte.max_dependency_depth"},
    {"Query structure", "cte.unused_count", "sql.cte.unused_count"},
    {"Query structure", "join.count", "sql.join.count"},
    {"Query structure", "subquery.correlated_count", "sql.subquery.correlated_count"},
    {"Expression complexity", "predicate.boolean_operator_count", "sql.predicate.boolean_operator_count"},
    {"Expression complexity", "case.count", "sql.case.count"},
    {"Expression complexity", "case.max_depth", "sql.case.max_depth"},
    {"Expression complexity", "window.function_count", "sql.window.function_count"},
    {"Expression complexity", "set_op.count", "sql.set_op.count"},
    {"Expression complexity", "expression.max_depth", "sql.expression.max_depth"},
    {"Object touch / risk", "object.write_count", "sql.object.write_count"},
    {"Object touch / risk", "ddl.drop_count", "sql.ddl.drop_count"},
    {"Object touch / risk", "ddl.truncate_count", "sql.ddl.truncate_count"},
    {"Object touch / risk", "dml.update_without_where_count", "sql.dml.update_without_where_count"},
    {"Object touch / risk", "dml.delete_without_where_count", "sql.dml.delete_without_where_count"},
    {"Halstead", "vocabulary", "sql.halstead.vocabulary"},
    {"Halstead", "length", "sql.halstead.length"},
    {"Halstead", "volume", "sql.halstead.volume"},
    {"Halstead", "difficulty", "sql.halstead.difficulty"},
    {"Halstead", "effort", "sql.halstead.effort"},
    {"Composite scores", "structural_complexity", "sql.structural_complexity"},
    {"Composite scores", "cognitive_complexity", "sql.cognitive_complexity"},
    {"Composite scores", "change_risk_score", "sql.change_risk_score"},
    {"Composite scores", "review_burden_index", "sql.review_burden_index"},
    {"Composite scores", "maintainability_index", "sql.maintainability_index"},
    {"Composite scores", "modularity_health", "sql.modularity_health"},
    {"Parser health", "diagnostic_count", "sql.parser.diagnostic_count"},
    {"Parser health", "unparsable_ratio", "sql.parser.unparsable_ratio"},
    {"Parser health", "dialect.confidence", "sql.dialect.confidence"},
};

struct Cell {
    std::string_view label;
    double value;
};

// An empty line, "### title", an empty line, the header, separator and value
// rows, every column right-aligned.
void write_table(std::string& out, std::string_view title, const Cell* cells, std::size_t count) {
    out += "\n### ";
    out += title;
    out += "\n\n";
    for (std::size_t i = 0; i < count; ++i) {
        out += "| ";
        out += cells[i].label;
        out += ' ';
    }
    out += "|\n";
    for (std::size_t i = 0; i < count; ++i) out += "|---:";
    out += "|\n";
    for (std::size_t i = 0; i < count; ++i) {
        out += "| ";
        out += fmt_metric(cells[i].value);
        out += ' ';
    }
    out += "|\n";
}

void write_table(std::string& out, std::string_view title, std::initializer_list<Cell> cells) {
    write_table(out, title, cells.begin(), cells.size());
}

// One table per run of rows that share a title.
void write_groups(std::string& out, const std::initializer_list<GroupRow>& rows, const MetricSet& metrics) {
    std::vector<Cell> cells;
    for (auto it = rows.begin(); it != rows.end();) {
        const std::string_view title = it->title;
        cells.clear();
        for (; it != rows.end() && it->title == title; ++it) {
            cells.push_back(Cell{it->label, zarnu_core::read_metric_value(metrics, it->key)});
        }
        write_table(out, title, cells.data(), cells.size());
    }
}

void write_summary(std::string& out, std::string_view title, const metrics_json::SummaryStats& s) {
    write_table(out, title, {{"sum", s.sum}, {"average", s.average}, {"min", s.min}, {"max", s.max}});
}

void write_loc(std::string& out, const metrics_json::Loc& l) {
    write_table(out, "LOC",
                {{"sloc", l.sloc}, {"ploc", l.ploc}, {"lloc", l.lloc}, {"cloc", l.cloc}, {"blank", l.blank}});
}

void write_families(std::string& out, const MetricsFamilies& f) {
    write_summary(out, "Cyclomatic", f.cyclomatic);
    write_summary(out, "Cognitive", f.cognitive);
    write_loc(out, f.loc);
    const auto& h = f.halstead;
    write_table(out, "Halstead",
                {{"n1", h.n1},
                 {"N1", h.N1},
                 {"n2", h.n2},
                 {"N2", h.N2},
                 {"volume", h.volume},
                 {"difficulty", h.difficulty},
                 {"effort", h.effort}});
    const auto& a = f.abc;
    write_table(out, "ABC",
                {{"assignments", a.assignments},
                 {"branches", a.branches},
                 {"conditions", a.conditions},
                 {"magnitude", a.magnitude}});
    const auto& na = f.nargs;
    write_table(out, "NArgs",
                {{"total_functions", na.total_functions},
                 {"total_closures", na.total_closures},
                 {"average", na.average},
                 {"total", na.total}});
    write_table(out, "NOM", {{"functions", f.nom.functions}, {"closures", f.nom.closures}, {"total", f.nom.total}});
    write_summary(out, "NExits", f.nexits);
    const auto& pa = f.npa;
    write_table(out, "NPA",
                {{"classes", pa.classes},
                 {"interfaces", pa.interfaces},
                 {"class_attributes", pa.class_attributes},
                 {"interface_attributes", pa.interface_attributes},
                 {"total", pa.total}});
    const auto& pm = f.npm;
    write_table(out, "NPM",
                {{"classes", pm.classes},
                 {"interfaces", pm.interfaces},
                 {"class_methods", pm.class_methods},
                 {"interface_methods", pm.interface_methods},
                 {"total", pm.total}});
    write_table(out, "WMC", {{"classes", f.wmc.classes}, {"interfaces", f.wmc.interfaces}, {"total", f.wmc.total}});
}

std::string backend_label(const zarnu_core::AnalysisBackend& backend) {
    if (backend.kind() == zarnu_core::AnalysisBackend::Kind::RustParser) {
        return "rust-" + std::string(backend.label());
    }
    return std::string(backend.label());
}

// Table cell text: a vertical bar escaped, a line feed as a space.
std::string cell_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|') {
            out += "\\|";
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    // Quoted source text stays on its line and commands no CI runner.
    return zarnu_core::escape_controls(out);
}

std::string u64_text(std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void write_space_heading(std::string& out, const MetricSpace& space, std::size_t depth) {
    out += '\n';
    out.append(depth + 3, '#');
    out += ' ';
    if (space.kind.is(SpaceKind::Tag::Unit)) {
        out += "unit";
    } else {
        out += space.kind.is(SpaceKind::Tag::Custom) ? std::string_view("custom") : space.kind.text();
        if (space.name) {
            out += " `";
            out += zarnu_core::escape_controls(*space.name);
            out += '`';
        } else {
            out += " (anonymous)";
        }
    }
    out += '\n';
}

// Headings and tables of every nested space, depth first in list order; an
// explicit stack keeps deep trees off the call stack.
void write_nested_spaces(std::string& out, const std::vector<MetricSpace>& spaces, Language language) {
    if (spaces.empty()) return;
    out += "\n## Spaces\n";
    std::vector<std::pair<const MetricSpace*, std::size_t>> stack;
    for (auto it = spaces.rbegin(); it != spaces.rend(); ++it) stack.emplace_back(&*it, 0);
    while (!stack.empty()) {
        auto [space, depth] = stack.back();
        stack.pop_back();
        write_space_heading(out, *space, depth);
        if (language == Language::Sql) {
            const double lines = zarnu_core::read_metric_value(space->metrics, "sql.statement.lines");
            if (lines > 0) {
                out += "\n- Lines: ";
                out += std::to_string(zarnu_core::saturating_cast<std::int64_t>(lines));
                out += '\n';
            }
        } else if (language != Language::Markdown) {
            const MetricsFamilies f = MetricsFamilies::from_metrics(space->metrics);
            write_summary(out, "Cyclomatic", f.cyclomatic);
            write_summary(out, "Cognitive", f.cognitive);
            write_loc(out, f.loc);
        }
        for (auto it = space->spaces.rbegin(); it != space->spaces.rend(); ++it) stack.emplace_back(&*it, depth + 1);
    }
}

}  // namespace

std::string render_metrics_markdown(const zarnu_core::MetricsReport& report) {
    const auto& analysis = report.analysis;
    std::string out;
    out += "# ";
    // A file name shows as itself: no control character reaches the
    // terminal or a CI log raw, and no Markdown in it takes effect.
    out += markdown_text::escape_inline(report.path);
    out += "\n\n- language: `";
    out += zarnu_core::to_text(analysis.language);
    out += "`\n- backend: `";
    out += backend_label(analysis.backend);
    out += "`\n- schema: `";
    out += report.schema_version;
    out += "`\n";

    if (!analysis.diagnostics.empty()) {
        out += "\n## Diagnostics\n\n| severity | code | message |\n|---|---|---|\n";
        for (const auto& d : analysis.diagnostics) {
            out += "| ";
            out += zarnu_core::to_text(d.severity);
            out += " | `";
            out += d.code;
            out += "` | ";
            out += cell_text(d.message);
            out += " |\n";
        }
    }

    if (!analysis.contributions.empty()) {
        out += "\n## Contributions\n\n| metric | amount | reason | lines |\n|---|---:|---|---:|\n";
        for (const auto& c : analysis.contributions) {
            out += "| `";
            out += c.metric.view();
            out += "` | ";
            out += std::signbit(c.amount) ? '-' : '+';
            out += fmt_metric(std::fabs(c.amount));
            out += " | `";
            out += c.reason;
            out += "` | L";
            out += u64_text(c.span.start_line);
            if (c.span.end_line != c.span.start_line) {
                out += "\xE2\x80\x93L";  // en dash
                out += u64_text(c.span.end_line);
            }
            out += " |\n";
        }
    }

    out += "\n## Metrics\n";
    const MetricSet& metrics = analysis.root.metrics;
    if (analysis.language == Language::Markdown) {
        write_groups(out, kMarkdownGroups, metrics);
    } else if (analysis.language == Language::Sql) {
        write_groups(out, kSqlGroups, metrics);
    } else {
        write_families(out, MetricsFamilies::from_metrics(metrics));
    }
    write_nested_spaces(out, analysis.root.spaces, analysis.language);
    return out;
}

}  // namespace zarnu_report::markdown
