// Callouts: the findings of one changed Markdown file, found by comparing
// its baseline and current records, each kind at most once per file.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/path_order.hpp"
#include "core/saturate.hpp"
#include "report/doc_prose.hpp"
#include "report/github_markdown_docs.hpp"
#include "report/markdown_text.hpp"

namespace zarnu_report::docs {

namespace {

using zarnu_markdown::ArtifactKind;
using zarnu_markdown::LinkClass;
using zarnu_markdown::LinkRecord;
using LinkKey = std::pair<LinkClass, std::string_view>;
using LinkList = std::vector<std::pair<std::uint64_t, std::string>>;

constexpr double kFillerHigh = 0.6;

// The path in bold, as every callout starts.
std::string bold_path(const DocRow& row) { return markdown_text::strong(row.path); }

void append(const DocRow& row, std::string_view kind, CalloutSeverity severity, double magnitude, std::uint64_t line,
            std::string text, std::vector<Callout>& callouts) {
    callouts.push_back(Callout{row.raw_path, kind, severity, magnitude, line, std::move(text)});
}

std::string two(double v) { return format_value(v, ValueFormat::Ratio); }
std::string one(double v) { return format_value(v, ValueFormat::Grade); }
std::string upper(std::string_view band) {
    std::string out(band);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

bool unresolved(const LinkRecord& link) { return link.resolved.has_value() && !*link.resolved; }

// Sides of one file: records (either may be absent) and their prose.
struct Sides {
    const MarkdownMetrics* current;
    const MarkdownMetrics* baseline;
    ProseFigures current_prose;
    ProseFigures baseline_prose;
};

// Kinds 1 to 3: unresolved links beyond the baseline's count of the same
// class and destination; the lowest lines count as the ones already there.
void emit_added_links(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    std::map<LinkKey, std::uint64_t> before;
    if (s.baseline != nullptr) {
        for (const LinkRecord& link : s.baseline->link_records) {
            if (unresolved(link)) ++before[{link.link_class, link.destination}];
        }
    }
    std::map<LinkKey, std::vector<std::uint64_t>> now;
    for (const LinkRecord& link : s.current->link_records) {
        if (unresolved(link)) now[{link.link_class, link.destination}].push_back(link.line);
    }
    LinkList relative, anchors, external;
    for (auto& [key, lines] : now) {
        LinkList* list = nullptr;
        switch (key.first) {
            case LinkClass::Relative: list = &relative; break;
            case LinkClass::Internal: list = &anchors; break;
            case LinkClass::AbsoluteSameRepo:
            case LinkClass::External:
            case LinkClass::ExternalVendor:
            case LinkClass::Scholarly:
            case LinkClass::IssuePr: list = &external; break;
            default: break;
        }
        if (list == nullptr) continue;
        std::sort(lines.begin(), lines.end());
        auto known = before.find(key);
        const std::uint64_t skip = known == before.end() ? 0 : known->second;
        for (std::size_t i = skip < lines.size() ? skip : lines.size(); i < lines.size(); ++i) {
            list->emplace_back(lines[i], std::string(key.second));
        }
    }
    struct Group {
        LinkList* list;
        std::string_view kind;
        std::string_view what;
    };
    for (const Group& g : {Group{&relative, "broken_relative_link_added", "unresolved relative link(s) added"},
                           Group{&anchors, "broken_anchor_added", "unresolved internal anchor(s) added"},
                           Group{&external, "broken_external_link_added",
                                 "broken external link(s) added (link-check enabled)"}}) {
        if (g.list->empty()) continue;
        std::sort(g.list->begin(), g.list->end());
        append(row, g.kind, CalloutSeverity::Breakage, static_cast<double>(g.list->size()), g.list->front().first,
               fmt::format("🔴 {} — {} {}: {}", bold_path(row), g.list->size(), g.what, format_link_list(*g.list)),
               callouts);
    }
}

// Kind 21: baseline unresolved targets (any class) that are no longer
// unresolved.
void emit_links_resolved(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    std::set<LinkKey> now;
    for (const LinkRecord& link : s.current->link_records) {
        if (unresolved(link)) now.insert({link.link_class, link.destination});
    }
    std::set<LinkKey> before;
    for (const LinkRecord& link : s.baseline->link_records) {
        if (unresolved(link)) before.insert({link.link_class, link.destination});
    }
    std::uint64_t n = 0;
    for (const LinkKey& key : before) n += now.count(key) == 0;
    if (n == 0) return;
    append(row, "broken_links_resolved", CalloutSeverity::Improvement, static_cast<double>(n), 0,
           fmt::format("🟢 {} — {} previously broken link(s) resolved", bold_path(row), n), callouts);
}

std::string tag_or_diagram(const ArtifactRecord& a) {
    return a.language_tag ? *a.language_tag : std::string("diagram");
}

std::vector<std::pair<std::uint64_t, std::string>> diagram_lines(const std::vector<ArtifactRecord>& artifacts,
                                                                 bool missing_caption_only) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const ArtifactRecord& a : artifacts) {
        if (a.kind == ArtifactKind::Diagram && (!missing_caption_only || !a.has_explanation)) {
            out.emplace_back(a.start_line, tag_or_diagram(a));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Kind 4: the count rose; the record does not say which diagram failed, so
// the first diagram by line is named.
void emit_diagram_errors(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    const std::uint64_t c = s.current->visuals.diagram_parse_error_count;
    const std::uint64_t b = s.baseline != nullptr ? s.baseline->visuals.diagram_parse_error_count : 0;
    if (c <= b) return;
    const auto diagrams = diagram_lines(s.current->artifacts, false);
    if (diagrams.empty()) return;
    const auto& [line, tag] = diagrams.front();
    append(row, "diagram_parse_error_added", CalloutSeverity::Breakage, static_cast<double>(c - b), line,
           fmt::format("🔴 {} — {} diagram parse error at L{}", bold_path(row), markdown_text::escape_inline(tag), line),
           callouts);
}

struct HeadingSkip {
    std::uint64_t line;
    std::uint8_t from_level;
    std::uint8_t to_level;
};

std::vector<HeadingSkip> heading_skips(const MarkdownMetrics& record) {
    std::vector<HeadingSkip> out;
    std::uint8_t previous = 0;
    for (const zarnu_markdown::Section& section : record.sections) {
        if (!section.heading_level) continue;
        const std::uint8_t level = *section.heading_level;
        if (previous != 0 && level > previous + 1) out.push_back({section.start_line, previous, level});
        previous = level;
    }
    return out;
}

// Kind 8: the first skip beyond the baseline's number of skips.
void emit_heading_skip(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    const std::vector<HeadingSkip> now = heading_skips(*s.current);
    const std::size_t b = s.baseline != nullptr ? heading_skips(*s.baseline).size() : 0;
    if (now.size() <= b) return;
    const HeadingSkip& skip = now[b];
    append(row, "heading_skip_added", CalloutSeverity::Breakage, 1.0, skip.line,
           fmt::format("🔴 {} — heading skip {} → {} at L{}", bold_path(row), skip.from_level, skip.to_level, skip.line),
           callouts);
}

// Kind 14: the first oversized table of the current record.
void emit_table_burden(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    for (const ArtifactRecord& a : s.current->artifacts) {
        if (a.kind != ArtifactKind::Table || !a.oversized) continue;
        append(row, "table_burden_hard", CalloutSeverity::Regression, static_cast<double>(a.size), a.start_line,
               fmt::format("⚠️ {} — table at L{} has {} cells / 0 columns / 0 rows (hard warning; §13.2)",
                           bold_path(row), a.start_line, a.size),
               callouts);
        return;
    }
}

// Kinds 17 to 19: one more entry than the baseline names the entry at the
// baseline's count.
void emit_advisories(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    static const std::vector<ArtifactRecord> kNone;
    const std::vector<ArtifactRecord>& before = s.baseline != nullptr ? s.baseline->artifacts : kNone;
    const std::vector<ArtifactRecord>& now = s.current->artifacts;

    const auto fences = unlabeled_fence_lines(now);
    if (const std::size_t b = unlabeled_fence_lines(before).size(); fences.size() > b) {
        append(row, "code_fence_unlabeled_added", CalloutSeverity::Advisory, 1.0, fences[b],
               fmt::format("⚠️ {} — unlabelled code fence at L{}", bold_path(row), fences[b]), callouts);
    }
    const auto diagrams = missing_caption_diagrams(now);
    if (const std::size_t b = missing_caption_diagrams(before).size(); diagrams.size() > b) {
        const auto& [line, tag] = diagrams[b];
        append(row, "diagram_missing_caption_added", CalloutSeverity::Advisory, 1.0, line,
               fmt::format("⚠️ {} — {} diagram at L{} has no caption or nearby explanation", bold_path(row),
                           markdown_text::escape_inline(tag), line),
               callouts);
    }
    const auto images = missing_alt_images(now);
    if (const std::size_t b = missing_alt_images(before).size(); images.size() > b) {
        const auto& [line, name] = images[b];
        append(row, "image_missing_alt_added", CalloutSeverity::Advisory, 1.0, line,
               fmt::format("⚠️ {} — image {} at L{} has no alt text", bold_path(row), markdown_text::code_span(name),
                           line),
               callouts);
    }
}

void emit_new_file_summary(const DocRow& row, const MarkdownMetrics& current, std::vector<Callout>& callouts) {
    std::uint64_t code = 0, diagrams = 0, tables = 0;
    for (const ArtifactRecord& a : current.artifacts) {
        code += a.kind == ArtifactKind::Code;
        diagrams += a.kind == ArtifactKind::Diagram;
        tables += a.kind == ArtifactKind::Table;
    }
    const double risk = current.ai_era.filler_lazy_structure_risk;
    append(row, "new_file_summary", CalloutSeverity::NewFile, 0.0, 0,
           fmt::format("🆕 {} — {} words, {} headings, {} code fence(s), {} diagram(s), {} table(s); DMI {}, filler "
                       "risk {} ({})",
                       bold_path(row),
                       format_int_thousands(zarnu_core::saturating_cast<std::int64_t>(
                           static_cast<double>(current.size.words))),
                       current.size.headings, code, diagrams, tables,
                       format_value(current.maintainability.documentation_maintainability_index, ValueFormat::Dmi),
                       two(risk), upper(filler_band(risk))),
           callouts);
}

// A count kind: appended when the current count exceeds the baseline's.
void emit_count(const DocRow& row, std::string_view kind, CalloutSeverity severity, std::uint64_t b, std::uint64_t c,
                std::string_view what, std::vector<Callout>& callouts) {
    if (c <= b) return;
    append(row, kind, severity, static_cast<double>(c - b), 0,
           fmt::format("🔴 {} — {} {} occurrence(s) added (see drill-down)", bold_path(row), c - b, what), callouts);
}

template <typename Figures, typename Read>
std::uint64_t count_of(const std::optional<Figures>& figures, Read read) {
    return figures ? read(*figures) : 0;
}

void emit_inclusive_flags(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    const auto flags = [](const EnglishFigures& f) { return f.inclusive_flag_count; };
    const std::uint64_t c = count_of(s.current_prose.english, flags), b = count_of(s.baseline_prose.english, flags);
    if (c <= b) return;
    const std::uint64_t d = c - b;
    std::vector<std::string_view> surfaces;
    if (s.current_prose.english) surfaces = s.current_prose.english->flag_surfaces;
    std::sort(surfaces.begin(), surfaces.end());
    std::string list;
    for (std::size_t i = 0; i < surfaces.size() && i < d; ++i) {
        if (i > 0) list += ", ";
        list += fmt::format("`{}` (L0)", surfaces[i]);
    }
    append(row, "inclusive_language_flag_added", CalloutSeverity::Breakage, static_cast<double>(d), 0,
           fmt::format("🔴 {} — {} inclusive-language flag(s) added: {}", bold_path(row), d, list), callouts);
}

void emit_filler_high(const DocRow& row, const Sides& s, std::vector<Callout>& callouts) {
    const double r = s.current->ai_era.filler_lazy_structure_risk;
    if (!(r >= kFillerHigh) && !std::isnan(r)) return;
    const auto& pairs = s.current->ai_era.top_contributors;
    std::string list;
    for (std::size_t i = 0; i < pairs.size() && i < 3; ++i) {
        if (i > 0) list += ", ";
        list += fmt::format("{} {}", pairs[i].first, two(pairs[i].second));
    }
    append(row, "filler_risk_high", CalloutSeverity::BandDrop, r, 0,
           fmt::format("⚠️ {} — filler/lazy risk {} ({}); top contributors: {}", bold_path(row), two(r),
                       upper(filler_band(r)), list),
           callouts);
}

void emit_long_sentences_added(const DocRow& row, const Sides& s, const DocSectionOptions& options,
                               std::vector<Callout>& callouts) {
    const auto longs = [](const EnglishFigures& f) { return f.long_sentence_count; };
    const std::uint64_t c = count_of(s.current_prose.english, longs), b = count_of(s.baseline_prose.english, longs);
    if (c <= b) return;
    std::string list;
    for (std::uint64_t i = 0; i < c - b; ++i) list += i > 0 ? ", L0" : "L0";
    append(row, "long_sentences_added", CalloutSeverity::Regression, static_cast<double>(c - b), 0,
           fmt::format("🔴 {} — {} sentence(s) exceed {} words (new): {}", bold_path(row), c - b,
                       options.long_sentence_words, list),
           callouts);
}

void emit_passive_breach(const DocRow& row, const Sides& s, const DocSectionOptions& options,
                         std::vector<Callout>& callouts) {
    const double c = s.current_prose.english ? s.current_prose.english->passive_ratio : 0.0;
    const double b = s.baseline_prose.english ? s.baseline_prose.english->passive_ratio : 0.0;
    if (!(c > options.passive_ratio_max && c > b)) return;
    append(row, "passive_ratio_breach", CalloutSeverity::Regression, c - b, 0,
           fmt::format("🔴 {} — passive ratio {} → {}, above {} max {} (§33.1)", bold_path(row), two(b), two(c),
                       options.profile, two(options.passive_ratio_max)),
           callouts);
}

// Both FKGL values, when both records have them.
std::optional<std::pair<double, double>> both_fkgl(const Sides& s) {
    if (s.baseline == nullptr || !s.baseline_prose.english || !s.current_prose.english) return std::nullopt;
    const auto& b = s.baseline_prose.english->flesch_kincaid_grade;
    const auto& c = s.current_prose.english->flesch_kincaid_grade;
    if (!b || !c) return std::nullopt;
    return std::pair{*b, *c};
}

void emit_readability_check(const DocRow& row, const Sides& s, const DocSectionOptions& options,
                            std::vector<Callout>& callouts) {
    if (row.readability.marker == Marker::Regressed && row.readability_language != ReadabilityLanguage::Japanese) {
        const auto fkgl = both_fkgl(s);
        if (!fkgl || !(fkgl->second > options.grade_target)) return;
        const auto [b, c] = *fkgl;
        append(row, "readability_target_breach", CalloutSeverity::Regression, c - b, 0,
               fmt::format("🔴 {} — FKGL {} → {}, above {} target {} (§31.13)", bold_path(row), one(b), one(c),
                           options.profile, one(options.grade_target)),
               callouts);
        return;
    }
    if (row.readability_language != ReadabilityLanguage::Japanese) return;
    if (s.baseline == nullptr || !s.baseline_prose.japanese || !s.current_prose.japanese) return;
    const auto& b = s.baseline_prose.japanese->tateishi_rs;
    const auto& c = s.current_prose.japanese->tateishi_rs;
    if (!b || !c || !(*b - *c >= 2.0)) return;
    append(row, "tateishi_band_drop", CalloutSeverity::Regression, *b - *c, 0,
           fmt::format("🔴 {} — Tateishi RS {} → {} (harder; §35.1)", bold_path(row), one(*b), one(*c)), callouts);
}

void emit_long_sentences_resolved(const DocRow& row, const Sides& s, const DocSectionOptions& options,
                                  std::vector<Callout>& callouts) {
    if (s.baseline == nullptr || !s.baseline_prose.english) return;
    const std::uint64_t b = s.baseline_prose.english->long_sentence_count;
    const std::uint64_t c = s.current_prose.english ? s.current_prose.english->long_sentence_count : 0;
    if (b <= c) return;
    append(row, "long_sentences_resolved", CalloutSeverity::Improvement, static_cast<double>(b - c), 0,
           fmt::format("🟢 {} — {} sentence(s) previously over {} words now under", bold_path(row), b - c,
                       options.long_sentence_words),
           callouts);
}

void emit_readability_recovered(const DocRow& row, const Sides& s, const DocSectionOptions& options,
                                std::vector<Callout>& callouts) {
    if (row.readability.marker != Marker::Improved || row.readability_language == ReadabilityLanguage::Japanese) return;
    const auto fkgl = both_fkgl(s);
    if (!fkgl) return;
    const auto [b, c] = *fkgl;
    if (!(b > options.grade_target && c <= options.grade_target)) return;
    append(row, "readability_target_recovered", CalloutSeverity::Improvement, b - c, 0,
           fmt::format("🟢 {} — FKGL {} → {}, now within {} target {}", bold_path(row), one(b), one(c), options.profile,
                       one(options.grade_target)),
           callouts);
}

// A band emitter: the cell's marker must be `needs` and the two values'
// bands must differ.
void emit_band(const DocRow& row, const Cell& cell, Marker needs, std::string_view (*band)(double) noexcept,
               std::string_view kind, CalloutSeverity severity, std::string_view text_form,
               std::vector<Callout>& callouts) {
    const double b = cell.baseline, c = cell.current;
    if (cell.marker != needs || band(b) == band(c)) return;
    const bool integers = cell.format == ValueFormat::Dmi;
    const std::string bt = integers ? format_value(b, ValueFormat::Dmi) : two(b);
    const std::string ct = integers ? format_value(c, ValueFormat::Dmi) : two(c);
    append(row, kind, severity, std::abs(b - c), 0,
           fmt::format(fmt::runtime(text_form), bold_path(row), bt, ct, band(b), band(c)), callouts);
}

}  // namespace

void emit_dmi_band_drop(const DocRow& row, std::vector<Callout>& callouts) {
    emit_band(row, row.dmi, Marker::Regressed, dmi_band, "dmi_band_drop", CalloutSeverity::BandDrop,
              "🔴 {} — DMI {} → {}, crossed {} → {} (§10.4)", callouts);
}

void emit_evidence_band_drop(const DocRow& row, std::vector<Callout>& callouts) {
    emit_band(row, row.evidence, Marker::Regressed, coverage_band, "evidence_band_drop", CalloutSeverity::BandDrop,
              "🔴 {} — evidence coverage {} → {}, crossed {} → {} (§16.4)", callouts);
}

void emit_grounding_band_drop(const DocRow& row, std::vector<Callout>& callouts) {
    emit_band(row, row.grounding, Marker::Regressed, coverage_band, "repo_grounding_band_drop",
              CalloutSeverity::BandDrop, "🔴 {} — repository grounding {} → {}, crossed {} → {} (§15.3)", callouts);
}

void emit_dmi_band_improve(const DocRow& row, std::vector<Callout>& callouts) {
    emit_band(row, row.dmi, Marker::Improved, dmi_band, "dmi_band_improve", CalloutSeverity::Improvement,
              "🟢 {} — DMI {} → {}, crossed {} → {} (§10.4)", callouts);
}

void emit_filler_band_improve(const DocRow& row, std::vector<Callout>& callouts) {
    emit_band(row, row.filler_risk, Marker::Improved, filler_band, "filler_risk_band_improve",
              CalloutSeverity::Improvement, "🟢 {} — filler/lazy risk {} → {}, crossed {} → {} (§17.10)", callouts);
}

std::vector<std::uint64_t> unlabeled_fence_lines(const std::vector<ArtifactRecord>& artifacts) {
    std::vector<std::uint64_t> out;
    for (const ArtifactRecord& a : artifacts) {
        if (a.kind == ArtifactKind::Code && !a.has_label) out.push_back(a.start_line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::pair<std::uint64_t, std::string>> missing_caption_diagrams(
    const std::vector<ArtifactRecord>& artifacts) {
    return diagram_lines(artifacts, true);
}

std::vector<std::pair<std::uint64_t, std::string>> missing_alt_images(const std::vector<ArtifactRecord>& artifacts) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const ArtifactRecord& a : artifacts) {
        if (a.kind == ArtifactKind::Image && !a.has_label) out.emplace_back(a.start_line, a.destination.value_or(""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string format_link_list(const std::vector<std::pair<std::uint64_t, std::string>>& links) {
    std::string out;
    for (const auto& [line, target] : links) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{} (L{})", markdown_text::code_span(target), line);
    }
    return out;
}

void emit_callouts_for_file(const DocRow& row, const DocDiffFile& file, const DocSectionOptions& options,
                            std::vector<Callout>& callouts) {
    // Against a side not analysed every finding would be new or resolved.
    if (file.baseline_failed || file.current_failed) return;
    if (file.is_new) {
        if (file.current) emit_new_file_summary(row, *file.current, callouts);
        return;
    }
    if (!file.current) {
        emit_dmi_band_drop(row, callouts);
        emit_evidence_band_drop(row, callouts);
        emit_grounding_band_drop(row, callouts);
        emit_dmi_band_improve(row, callouts);
        emit_filler_band_improve(row, callouts);
        return;
    }
    Sides s{&*file.current, file.baseline ? &*file.baseline : nullptr, prose_figures(file.current->prose),
            file.baseline ? prose_figures(file.baseline->prose) : ProseFigures{}};
    const auto& ce = s.current_prose.english;
    const auto& be = s.baseline_prose.english;
    const auto& cj = s.current_prose.japanese;
    const auto& bj = s.baseline_prose.japanese;

    emit_added_links(row, s, callouts);
    emit_diagram_errors(row, s, callouts);
    emit_inclusive_flags(row, s, callouts);
    const auto illusions = [](const EnglishFigures& f) { return f.lexical_illusions; };
    emit_count(row, "lexical_illusion_added", CalloutSeverity::Breakage, count_of(be, illusions),
               count_of(ce, illusions), "doubled-word", callouts);
    const auto nonwords = [](const EnglishFigures& f) { return f.nonword_count; };
    emit_count(row, "nonword_added", CalloutSeverity::Breakage, count_of(be, nonwords), count_of(ce, nonwords),
               "non-word", callouts);
    emit_heading_skip(row, s, callouts);
    emit_filler_high(row, s, callouts);
    emit_dmi_band_drop(row, callouts);
    emit_evidence_band_drop(row, callouts);
    emit_grounding_band_drop(row, callouts);
    emit_long_sentences_added(row, s, options, callouts);
    emit_passive_breach(row, s, options, callouts);
    emit_readability_check(row, s, options, callouts);
    emit_table_burden(row, s, callouts);
    const auto joshi = [](const JapaneseFigures& f) { return f.doubled_joshi_count; };
    emit_count(row, "doubled_joshi_added", CalloutSeverity::Regression, count_of(bj, joshi), count_of(cj, joshi),
               "repeated-particle", callouts);
    const auto kanji = [](const JapaneseFigures& f) { return f.long_kanji_run_count; };
    emit_count(row, "kanji_run_too_long_added", CalloutSeverity::Regression, count_of(bj, kanji), count_of(cj, kanji),
               "long-kanji-run", callouts);
    emit_advisories(row, s, callouts);
    emit_dmi_band_improve(row, callouts);
    emit_filler_band_improve(row, callouts);
    if (s.baseline != nullptr) {
        emit_links_resolved(row, s, callouts);
        emit_long_sentences_resolved(row, s, options, callouts);
        emit_readability_recovered(row, s, options, callouts);
    }
}

void sort_callouts(std::vector<Callout>& callouts) {
    // Each path split once; the callouts are sorted through their indices.
    std::vector<std::vector<zarnu_core::PathComponent>> parts;
    parts.reserve(callouts.size());
    for (const Callout& c : callouts) parts.push_back(zarnu_core::path_components(c.path));
    std::vector<std::size_t> order(callouts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        const Callout& a = callouts[i];
        const Callout& b = callouts[j];
        if (a.severity != b.severity) return a.severity < b.severity;
        if (a.magnitude > b.magnitude) return true;  // NaN compares as equal
        if (b.magnitude > a.magnitude) return false;
        if (a.path != b.path) {
            if (int c = zarnu_core::compare_components(parts[i], parts[j]); c != 0) return c < 0;
        }
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.line < b.line;
    });
    std::vector<Callout> sorted;
    sorted.reserve(callouts.size());
    for (std::size_t i : order) sorted.push_back(std::move(callouts[i]));
    callouts = std::move(sorted);
}

}  // namespace zarnu_report::docs
