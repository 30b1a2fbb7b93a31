// The documentation section: rows, their order, the tables and the text.
#include "report/github_markdown_docs.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "report/diff_report.hpp"
#include "report/doc_prose.hpp"
#include "report/markdown_text.hpp"

namespace zarnu_report::docs {

namespace {

using markdown_text::code_span;

// One value of one side; 0 without the record.
template <typename Read>
double value_of(const MarkdownMetrics* record, Read read) {
    return record != nullptr ? static_cast<double>(read(*record)) : 0.0;
}

// The cells of a file: new files mark every cell New, deleted ones
// Regressed, the others take the marker of their column's rule.
// A side not analysed gives no change to mark.
struct CellMaker {
    bool is_new;
    bool is_deleted;
    bool baseline_failed;
    bool current_failed;

    Cell operator()(double baseline, double current, ValueFormat format, Marker changed) const {
        Cell cell;
        cell.current = current;
        cell.baseline = baseline;
        cell.format = format;
        cell.marker = is_new ? Marker::New : is_deleted ? Marker::Regressed : changed;
        if (baseline_failed || current_failed) cell.marker = Marker::Unchanged;
        cell.is_new = is_new;
        cell.is_removed = is_deleted;
        cell.baseline_failed = baseline_failed;
        cell.current_failed = current_failed;
        return cell;
    }
    // A drill-down column with a threshold; no threshold: always Unchanged.
    Cell drill(double baseline, double current, ValueFormat format, double threshold, bool rise_regresses) const {
        Marker m = threshold > 0.0 ? threshold_marker(baseline, current, threshold, rise_regresses) : Marker::Unchanged;
        return (*this)(baseline, current, format, m);
    }
};

ReadabilityLanguage row_language(const zarnu_markdown::prose::LanguageDetectionReport& detection, bool& mixed) {
    mixed = false;
    if (detection.dominant_language == "ja") return ReadabilityLanguage::Japanese;
    if (detection.dominant_language != "mixed") return ReadabilityLanguage::English;
    mixed = true;
    std::size_t en = 0, ja = 0;
    for (const auto& block : detection.blocks) {
        en += block.language == "en";
        ja += block.language == "ja";
    }
    return ja > en ? ReadabilityLanguage::Japanese : ReadabilityLanguage::English;
}

// The File column: a link to the file at the head revision, else the path
// as code. The link text is escaped and the target percent-encoded.
std::string file_label(const std::string& path, const DocSectionOptions& options) {
    if (options.repository_url && options.head_revision) {
        return fmt::format("[{}]({}/blob/{}/{})", markdown_text::escape_inline(path), *options.repository_url,
                           markdown_text::percent_encode_path(*options.head_revision),
                           markdown_text::percent_encode_path(path));
    }
    return markdown_text::table_code_span(path);
}

void fill_english_cells(const CellMaker& make, const EnglishFigures* b, const EnglishFigures* c, DocRow& row) {
    const auto en = [](const EnglishFigures* f, auto read) { return f != nullptr ? read(*f) : 0.0; };
    const auto opt = [](const std::optional<double>& v) { return v.value_or(0.0); };
    row.wqs = make.drill(en(b, [](auto& f) { return f.wording_quality_score; }),
                         en(c, [](auto& f) { return f.wording_quality_score; }), ValueFormat::Ratio, 0.02, false);
    row.passive = make.drill(en(b, [](auto& f) { return f.passive_ratio; }), en(c, [](auto& f) { return f.passive_ratio; }),
                             ValueFormat::Percent, 0.02, true);
    row.hedges = make.drill(en(b, [](auto& f) { return f.hedge_density * 100.0; }),
                            en(c, [](auto& f) { return f.hedge_density * 100.0; }), ValueFormat::Grade, 0.5, true);
    row.long_sentences = make.drill(en(b, [](auto& f) { return static_cast<double>(f.long_sentence_count); }),
                                    en(c, [](auto& f) { return static_cast<double>(f.long_sentence_count); }),
                                    ValueFormat::Integer, 0.0, true);
    row.nominalizations = make.drill(en(b, [](auto& f) { return f.nominalization_density; }),
                                     en(c, [](auto& f) { return f.nominalization_density; }), ValueFormat::Percent, 0.02,
                                     true);
    row.mattr = make.drill(en(b, [](auto& f) { return f.mattr_50; }), en(c, [](auto& f) { return f.mattr_50; }),
                           ValueFormat::Ratio, 0.02, true);
    row.hapax = make.drill(en(b, [](auto& f) { return f.hapax_ratio; }), en(c, [](auto& f) { return f.hapax_ratio; }),
                           ValueFormat::Ratio, 0.02, true);
    row.fog = make.drill(en(b, [&](auto& f) { return opt(f.gunning_fog); }), en(c, [&](auto& f) { return opt(f.gunning_fog); }),
                         ValueFormat::Grade, 0.5, true);
    row.smog = make.drill(en(b, [&](auto& f) { return opt(f.smog); }), en(c, [&](auto& f) { return opt(f.smog); }),
                          ValueFormat::Grade, 0.5, true);
    row.ari = make.drill(en(b, [&](auto& f) { return opt(f.ari); }), en(c, [&](auto& f) { return opt(f.ari); }),
                         ValueFormat::Grade, 0.5, true);
    row.coleman_liau = make.drill(en(b, [&](auto& f) { return opt(f.coleman_liau); }),
                                  en(c, [&](auto& f) { return opt(f.coleman_liau); }), ValueFormat::Grade, 0.5, true);
}

void fill_japanese_cells(const CellMaker& make, const JapaneseFigures* b, const JapaneseFigures* c, DocRow& row) {
    const auto ja = [](const JapaneseFigures* f, auto read) { return f != nullptr ? read(*f) : 0.0; };
    row.kanji = make.drill(ja(b, [](auto& f) { return f.kanji_ratio; }), ja(c, [](auto& f) { return f.kanji_ratio; }),
                           ValueFormat::Percent, 0.02, true);
    row.hiragana = make.drill(ja(b, [](auto& f) { return f.hiragana_ratio; }),
                              ja(c, [](auto& f) { return f.hiragana_ratio; }), ValueFormat::Percent, 0.01, true);
    row.katakana = make.drill(ja(b, [](auto& f) { return f.katakana_ratio; }),
                              ja(c, [](auto& f) { return f.katakana_ratio; }), ValueFormat::Percent, 0.01, true);
    row.avg_sentence_chars = make.drill(ja(b, [](auto& f) { return f.avg_sentence_chars; }),
                                        ja(c, [](auto& f) { return f.avg_sentence_chars; }), ValueFormat::Grade, 0.5, true);
    row.comma_period = make.drill(ja(b, [](auto& f) { return f.comma_period_ratio; }),
                                  ja(c, [](auto& f) { return f.comma_period_ratio; }), ValueFormat::Grade, 0.5, true);
}

// The readability value of one side, absent without the report or value.
std::optional<double> readability_value(const ProseFigures& prose, ReadabilityLanguage language) {
    if (language == ReadabilityLanguage::Japanese) return prose.japanese ? prose.japanese->tateishi_rs : std::nullopt;
    return prose.english ? prose.english->flesch_kincaid_grade : std::nullopt;
}

bool short_document(const ProseFigures& prose, ReadabilityLanguage language) {
    if (language == ReadabilityLanguage::Japanese) return prose.japanese && prose.japanese->short_doc_warning;
    return prose.english && prose.english->short_doc_warning;
}

void write_blank(std::string& out) { out += '\n'; }

// A drill-down row: the path as code, then the cells.
template <typename... Cells>
std::string drill_line(const DocRow& row, std::string_view base_label, const Cells&... cells) {
    std::string line = "| ";
    line += markdown_text::table_code_span(row.path);
    line += " |";
    const auto add = [&](const Cell& cell) {
        line += ' ';
        line += cell.render(base_label);
        line += " |";
    };
    (add(cells), ...);
    line += '\n';
    return line;
}

// "name 0.30, other 0.20": the first three of `pairs`, weight descending
// (weights that do not compare as equal), then name.
std::string contributor_text(std::vector<std::pair<std::string, double>> pairs) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        if (a.second > b.second) return true;
        if (b.second > a.second) return false;
        return a.first < b.first;
    });
    std::string out;
    for (std::size_t i = 0; i < pairs.size() && i < 3; ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("{} {}", pairs[i].first, format_value(pairs[i].second, ValueFormat::Ratio));
    }
    return out;
}

}  // namespace

DocRow build_doc_row(const DocDiffFile& file, const DocSectionOptions& options) {
    const MarkdownMetrics* current = file.current ? &*file.current : nullptr;
    const MarkdownMetrics* baseline = file.baseline ? &*file.baseline : nullptr;
    // Without either record (both sides not analysed) there is nothing to
    // read: an empty record stands in, and every cell says not analysed.
    static const MarkdownMetrics kNoRecord{};
    const MarkdownMetrics& primary = current != nullptr ? *current : baseline != nullptr ? *baseline : kNoRecord;
    const ProseFigures cur_prose = current != nullptr ? prose_figures(current->prose) : ProseFigures{};
    const ProseFigures base_prose = baseline != nullptr ? prose_figures(baseline->prose) : ProseFigures{};
    const CellMaker make{file.is_new, file.is_deleted, file.baseline_failed, file.current_failed};

    DocRow row;
    row.raw_path = file.path;
    // Escaped where written: names that differ in bytes that are not UTF-8
    // stay apart.
    row.path = file.path;
    row.label = file_label(row.path, options);
    row.readability_language = row_language(primary.prose.language_detection, row.mixed_language);
    row.has_english = cur_prose.english.has_value() || base_prose.english.has_value();
    row.has_japanese = cur_prose.japanese.has_value() || base_prose.japanese.has_value();
    if (cur_prose.japanese) row.politeness = std::string(cur_prose.japanese->politeness_dominant);

    // Readability: the row language's measure, its state and marker.
    const ReadabilityLanguage lang = row.readability_language;
    const std::optional<double> cur_read = readability_value(cur_prose, lang);
    const std::optional<double> base_read = readability_value(base_prose, lang);
    const double b_read = base_read.value_or(0.0), c_read = cur_read.value_or(0.0);
    row.readability = make(b_read, c_read,
                           lang == ReadabilityLanguage::Japanese ? ValueFormat::ReadingScore : ValueFormat::Grade,
                           readability_marker(lang, b_read, c_read));
    if (primary.size.words == 0 && primary.prose.meta.words_counted == 0) {
        row.readability.state = CellState::ProseEmpty;
    } else if ((!cur_read || short_document(cur_prose, lang)) && !(file.is_deleted && base_read)) {
        row.readability.state = CellState::BelowThreshold;
    }
    // The thresholds speak of the text shown, which was not read.
    if (file.current_failed || (file.is_deleted && file.baseline_failed)) row.readability.state = CellState::Value;
    row.below_threshold = row.readability.state == CellState::BelowThreshold;
    row.prose_empty = row.readability.state == CellState::ProseEmpty;

    const auto both = [&](auto read) { return std::pair{value_of(baseline, read), value_of(current, read)}; };
    auto [b_dmi, c_dmi] = both([](const MarkdownMetrics& m) { return m.maintainability.documentation_maintainability_index; });
    row.dmi = make(b_dmi, c_dmi, ValueFormat::Dmi, dmi_marker(b_dmi, c_dmi));
    auto [b_words, c_words] = both([](const MarkdownMetrics& m) { return m.size.words; });
    row.words = make(b_words, c_words, ValueFormat::Thousands, Marker::Unchanged);
    auto [b_debt, c_debt] = both([](const MarkdownMetrics& m) { return m.links.link_debt_score; });
    row.link_debt = make(b_debt, c_debt, ValueFormat::LinkDebt, link_debt_marker(b_debt, c_debt));
    auto [b_risk, c_risk] = both([](const MarkdownMetrics& m) { return m.ai_era.filler_lazy_structure_risk; });
    row.filler_risk = make(b_risk, c_risk, ValueFormat::Risk, filler_marker(b_risk, c_risk));

    auto [b_rci, c_rci] = both([](const MarkdownMetrics& m) { return m.review.review_criticality_index; });
    row.rci = make.drill(b_rci, c_rci, ValueFormat::Integer, 0.0, true);
    auto [b_mcc, c_mcc] = both([](const MarkdownMetrics& m) { return m.complexity.cognitive_complexity; });
    row.mcc = make.drill(b_mcc, c_mcc, ValueFormat::Integer, 0.0, true);
    auto [b_mrpc, c_mrpc] = both([](const MarkdownMetrics& m) { return m.complexity.reading_path_complexity; });
    row.mrpc = make.drill(b_mrpc, c_mrpc, ValueFormat::Integer, 0.0, true);
    auto [b_ev, c_ev] = both([](const MarkdownMetrics& m) { return m.grounding.evidence_coverage_score; });
    row.evidence = make.drill(b_ev, c_ev, ValueFormat::Ratio, 0.02, false);
    auto [b_gr, c_gr] = both([](const MarkdownMetrics& m) { return m.grounding.repository_grounding_score; });
    row.grounding = make.drill(b_gr, c_gr, ValueFormat::Ratio, 0.02, false);

    fill_english_cells(make, base_prose.english ? &*base_prose.english : nullptr,
                       cur_prose.english ? &*cur_prose.english : nullptr, row);
    fill_japanese_cells(make, base_prose.japanese ? &*base_prose.japanese : nullptr,
                        cur_prose.japanese ? &*cur_prose.japanese : nullptr, row);

    row.filler_risk_current = c_risk;
    row.sentences_counted = primary.prose.meta.sentences_counted;
    row.severity = row_severity(row.dmi.marker, row.link_debt.marker, row.filler_risk.marker, row.readability.marker,
                                row.filler_risk.current);
    return row;
}

void write_headline_table(std::string& out, const std::vector<const DocRow*>& rows, std::string_view base_label) {
    const bool japanese = !rows.empty() && rows.front()->readability_language == ReadabilityLanguage::Japanese;
    out += fmt::format("| File | DMI | Words | {} | Link Debt | Filler Risk |\n", japanese ? "Tateishi RS" : "FKGL");
    out += "|---|---:|---:|---:|---:|---:|\n";
    for (const DocRow* row : rows) {
        out += fmt::format("| {}{} | {} | {} | {} | {} | {} |\n", row->label, row->mixed_language ? " 🌏" : "",
                           row->dmi.render(base_label), row->words.render(base_label),
                           row->readability.render(base_label), row->link_debt.render(base_label),
                           row->filler_risk.render(base_label));
    }
}

std::string render_drill_structural(const std::vector<const DocRow*>& rows, std::string_view base_label) {
    std::string out = "| File | RCI | MCC | MRPC | Evidence | Grounding |\n|---|---:|---:|---:|---:|---:|\n";
    for (const DocRow* r : rows) out += drill_line(*r, base_label, r->rci, r->mcc, r->mrpc, r->evidence, r->grounding);
    return out;
}

std::string render_drill_en_wording(const std::vector<const DocRow*>& rows, std::string_view base_label) {
    std::string out =
        "| File | WQS | Passive % | Hedges /100w | Long sent. | Nominalizations |\n|---|---:|---:|---:|---:|---:|\n";
    for (const DocRow* r : rows) {
        if (!r->has_english) continue;
        out += drill_line(*r, base_label, r->wqs, r->passive, r->hedges, r->long_sentences, r->nominalizations);
    }
    return out;
}

std::string render_drill_en_lexical(const std::vector<const DocRow*>& rows, std::string_view base_label) {
    std::string out =
        "| File | MATTR₅₀ | Hapax | Fog | SMOG | ARI | Coleman-Liau |\n|---|---:|---:|---:|---:|---:|---:|\n";
    for (const DocRow* r : rows) {
        if (!r->has_english) continue;
        std::string smog = r->sentences_counted < 30 ? "—" : r->smog.render(base_label);
        out += fmt::format("| {} | {} | {} | {} | {} | {} | {} |\n", markdown_text::table_code_span(r->path), r->mattr.render(base_label),
                           r->hapax.render(base_label), r->fog.render(base_label), smog, r->ari.render(base_label),
                           r->coleman_liau.render(base_label));
    }
    return out;
}

std::string render_drill_ja(const std::vector<const DocRow*>& rows, std::string_view base_label) {
    std::string out = "| File | Kanji % | Hiragana % | Katakana % | Avg sent chars | Comma/period | Politeness |\n"
                      "|---|---:|---:|---:|---:|---:|---:|\n";
    for (const DocRow* r : rows) {
        if (!r->has_japanese) continue;
        std::string line = drill_line(*r, base_label, r->kanji, r->hiragana, r->katakana, r->avg_sentence_chars,
                                      r->comma_period);
        line.pop_back();
        out += line + " `" + r->politeness.value_or("—") + "` |\n";
    }
    return out;
}

std::optional<std::string> render_doc_section(const std::vector<DocDiffFile>& files,
                                              const DocSectionOptions& options) {
    std::vector<DocRow> rows;
    std::vector<const DocDiffFile*> row_files;
    rows.reserve(files.size());
    row_files.reserve(files.size());
    for (const DocDiffFile& file : files) {
        if (!file.current && !file.baseline && !file.baseline_failed && !file.current_failed) continue;
        rows.push_back(build_doc_row(file, options));
        row_files.push_back(&file);
    }
    if (rows.empty()) return std::nullopt;

    std::vector<Callout> callouts;
    for (std::size_t i = 0; i < rows.size(); ++i) emit_callouts_for_file(rows[i], *row_files[i], options, callouts);
    sort_callouts(callouts);

    std::vector<const DocRow*> order;
    order.reserve(rows.size());
    for (const DocRow& row : rows) order.push_back(&row);
    std::stable_sort(order.begin(), order.end(), [](const DocRow* a, const DocRow* b) {
        if (a->severity != b->severity) return a->severity > b->severity;
        return a->path < b->path;
    });

    const std::string label = markdown_text::escape_inline(options.base_label);
    const std::size_t n = order.size();
    constexpr std::size_t kVisibleRows = 10, kVisibleCallouts = 8;
    std::string out = "<!-- zarnu-docs -->\n";
    out += fmt::format("## 📝 Documentation Metrics (this PR vs {})\n\n", code_span(options.base_label));
    if (n >= 26) out += fmt::format("{} Markdown files changed (top 10 by severity shown).\n\n", n);
    const std::vector<const DocRow*> shown(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(std::min(n, kVisibleRows)));
    write_headline_table(out, shown, label);
    if (n > kVisibleRows) {
        const std::vector<const DocRow*> folded(order.begin() + kVisibleRows, order.end());
        out += fmt::format("\n<details><summary>{} more file(s)</summary>\n\n", n - kVisibleRows);
        write_headline_table(out, folded, label);
        out += "\n</details>\n";
    }

    const bool any_below = std::any_of(rows.begin(), rows.end(), [](const DocRow& r) { return r.below_threshold; });
    const bool any_empty = std::any_of(rows.begin(), rows.end(), [](const DocRow& r) { return r.prose_empty; });
    if (any_below || any_empty) write_blank(out);
    if (any_below) out += "> ² Below grade-scoring threshold (< 100 words or < 5 sentences).\n";
    if (any_empty) out += "> ³ Prose-empty after structural stripping.\n";

    if (!callouts.empty()) {
        out += "\n**Callouts**\n\n";
        const std::size_t visible = std::min(callouts.size(), kVisibleCallouts);
        for (std::size_t i = 0; i < visible; ++i) out += "- " + callouts[i].text + "\n";
        if (callouts.size() > kVisibleCallouts) {
            out += fmt::format("\n<details><summary>{} more callouts</summary>\n\n", callouts.size() - kVisibleCallouts);
            for (std::size_t i = kVisibleCallouts; i < callouts.size(); ++i) out += "- " + callouts[i].text + "\n";
            out += "\n</details>\n";
        }
    }

    out += "\n<details>\n<summary>Full metric breakdown (structural · wording · lexical · readability)</summary>\n\n";
    out += "### Structural / review\n\n" + render_drill_structural(order, label) + "\n";
    if (std::any_of(rows.begin(), rows.end(), [](const DocRow& r) { return r.has_english; })) {
        out += "### English wording quality\n\n" + render_drill_en_wording(order, label) + "\n";
        out += "### English lexical & readability ensemble\n\n" + render_drill_en_lexical(order, label) + "\n";
    }
    if (std::any_of(rows.begin(), rows.end(), [](const DocRow& r) { return r.has_japanese; })) {
        out += "### Japanese composition & register\n\n" + render_drill_ja(order, label) + "\n";
    }
    std::string contributors;
    for (const DocRow* row : order) {
        const DocDiffFile& file = *row_files[static_cast<std::size_t>(row - rows.data())];
        if (!file.current || !(row->filler_risk_current > 0.40)) continue;
        contributors += fmt::format("- **{} ({})** — {}\n", code_span(row->path),
                                    format_value(row->filler_risk_current, ValueFormat::Ratio),
                                    contributor_text(file.current->ai_era.top_contributors));
    }
    if (!contributors.empty()) out += "### Filler risk contributors (files with risk > 0.40)\n\n" + contributors + "\n";
    out += "</details>\n";

    out += "\n> Legend: 🟢 improvement · 🔴 regression · ⚠️ attention · 🆕 new file · ⚪ no material change\n\n";
    out += fmt::format("> Generated by [zarnu]({}) — the code quality watcher.\n", diff::kProjectUrl);
    return out;
}

}  // namespace zarnu_report::docs
