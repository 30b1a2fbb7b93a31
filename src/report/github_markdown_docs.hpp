#pragma once
// The documentation section of the pull-request comment: for the changed
// Markdown files of one `diff` run, a headline table ordered by severity,
// callouts found by comparing each file's baseline and current records, a
// folded metric breakdown, a legend and a footer.
//
// Repository text (paths, link targets, fence labels, the baseline label)
// is escaped wherever it lands, so that it shows as itself; ordinary values
// come out unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/metrics_record.hpp"

namespace zarnu_report::docs {

using zarnu_markdown::ArtifactRecord;
using zarnu_markdown::MarkdownMetrics;

// One changed Markdown file, as `diff` hands it over.
struct DocDiffFile {
    // At the head revision; absent when the file is not there or could not
    // be read.
    std::optional<MarkdownMetrics> current;
    std::optional<MarkdownMetrics> baseline;  // at the base revision, likewise
    std::string path;                         // repository-relative bytes, not necessarily UTF-8
    bool is_new = false;                      // added, without a baseline record
    bool is_deleted = false;
    // A side the file has at its revision that could not be analysed (not
    // UTF-8, say): it has no record, and shows as not analysed.
    bool baseline_failed = false;
    bool current_failed = false;
};

struct DocSectionOptions {
    std::string base_label;                      // heading and every changed cell
    std::string profile = "default";             // quoted in callouts
    std::optional<std::string> repository_url;   // with head_revision: links in the File column
    std::optional<std::string> head_revision;
    std::size_t long_sentence_words = 30;
    double grade_target = 12.0;
    double passive_ratio_max = 0.25;
};

enum class Marker : std::uint8_t { Improved = 0, Regressed = 1, Attention = 2, New = 3, Unchanged = 4 };
// 🟢 🔴 ⚠️ 🆕 ⚪
std::string_view marker_text(Marker marker) noexcept;

enum class CellState : std::uint8_t { BelowThreshold = 0, ProseEmpty = 1, Value = 2 };

enum class ValueFormat : std::uint8_t {
    Integer = 0,    // rounded
    Thousands = 1,  // rounded, "," every three digits
    Ratio = 2,      // two decimals
    Percent = 3,    // × 100, rounded, "%"
    Grade = 4,      // one decimal
    ReadingScore = 5,
    Dmi = 6,  // rounded
    LinkDebt = 7,
    Risk = 8,
};

// One number of the section: both values (0 for an absent side), how they
// are written and the change marker.
struct Cell {
    double current = 0.0;
    double baseline = 0.0;
    ValueFormat format = ValueFormat::Integer;
    Marker marker = Marker::Unchanged;
    CellState state = CellState::Value;
    bool is_new = false;
    bool is_removed = false;
    // The side was not analysed: "not analysed" in place of its value, and
    // no marker.
    bool baseline_failed = false;
    bool current_failed = false;

    // "— ²", "— ³", "{} 🆕", "0 (was: {}) 🔴", "{} ⚪" for equal values, else
    // "{current} ({label}: {baseline}) {marker}"; with a side not analysed,
    // "not analysed" stands for its value and the marker is left out.
    // `base_label` is placed as given: the caller escapes it.
    std::string render(std::string_view base_label) const;
};

// Integers round half away from zero and saturate (NaN gives 0); the
// decimal forms write NaN as "NaN".
std::string format_value(double value, ValueFormat format);
std::string format_int_thousands(std::int64_t value);

// A value's band by lower bound; a value below the first bound, and NaN,
// falls into the first band.
std::string_view dmi_band(double value) noexcept;       // Poor, Fair, Mixed, Good, Excellent
std::string_view coverage_band(double value) noexcept;  // absent, weak, partial, grounded
std::string_view filler_band(double value) noexcept;    // clean, mild, moderate, high, severe (NaN)

enum class ReadabilityLanguage : std::uint8_t { English = 0, Japanese = 1 };

// Markers of a file that is neither new nor deleted.
Marker dmi_marker(double baseline, double current) noexcept;
Marker link_debt_marker(double baseline, double current) noexcept;
Marker filler_marker(double baseline, double current) noexcept;
// FKGL: a rise of 0.5 or more regresses; Tateishi RS: a fall of 2 or more.
Marker readability_marker(ReadabilityLanguage language, double baseline, double current) noexcept;
// |d| below the threshold is unchanged; else a rise regresses when
// `rise_regresses`, a fall otherwise.
Marker threshold_marker(double baseline, double current, double threshold, bool rise_regresses) noexcept;
// 4 to 0 from the four headline markers and the current filler risk.
std::uint8_t row_severity(Marker dmi, Marker link_debt, Marker filler, Marker readability,
                          double current_filler_risk) noexcept;

// One file prepared for the section.
struct DocRow {
    std::string raw_path;
    std::string path;   // raw_path; escaped wherever it is written
    std::string label;  // File column: a link to the file, or the path as code
    std::optional<std::string> politeness;
    Cell dmi, words, readability, link_debt, filler_risk;
    Cell rci, mcc, mrpc, evidence, grounding;
    Cell wqs, passive, hedges, long_sentences, nominalizations;
    Cell mattr, hapax, fog, smog, ari, coleman_liau;
    Cell kanji, hiragana, katakana, avg_sentence_chars, comma_period;
    double filler_risk_current = 0.0;
    std::uint64_t sentences_counted = 0;
    bool mixed_language = false;
    bool below_threshold = false;
    bool prose_empty = false;
    bool has_english = false;
    bool has_japanese = false;
    ReadabilityLanguage readability_language = ReadabilityLanguage::English;
    std::uint8_t severity = 0;
};

// The row of a file that has at least one record or a side not analysed.
DocRow build_doc_row(const DocDiffFile& file, const DocSectionOptions& options);

enum class CalloutSeverity : std::uint8_t {
    Breakage = 1,
    BandDrop = 2,
    Regression = 3,
    Advisory = 4,
    Improvement = 5,
    NewFile = 6,
};

struct Callout {
    std::string path;       // the row's raw path
    std::string_view kind;  // "broken_relative_link_added", ...
    CalloutSeverity severity = CalloutSeverity::Breakage;
    double magnitude = 0.0;
    std::uint64_t line = 0;  // 0: the finding has no line
    std::string text;        // the list item after "- "
};

// Appends the callouts of one file, each kind at most once; none for a file
// with a side not analysed, which nothing can be compared with.
void emit_callouts_for_file(const DocRow& row, const DocDiffFile& file, const DocSectionOptions& options,
                            std::vector<Callout>& callouts);

// Rank, then magnitude (largest first), path by components, kind, line.
void sort_callouts(std::vector<Callout>& callouts);

// The band emitters, which read only the row's cells and paths.
void emit_dmi_band_drop(const DocRow& row, std::vector<Callout>& callouts);
void emit_evidence_band_drop(const DocRow& row, std::vector<Callout>& callouts);
void emit_grounding_band_drop(const DocRow& row, std::vector<Callout>& callouts);
void emit_dmi_band_improve(const DocRow& row, std::vector<Callout>& callouts);
void emit_filler_band_improve(const DocRow& row, std::vector<Callout>& callouts);

// Artifact lists of one record, sorted by line (then text).
std::vector<std::uint64_t> unlabeled_fence_lines(const std::vector<ArtifactRecord>& artifacts);
std::vector<std::pair<std::uint64_t, std::string>> missing_caption_diagrams(
    const std::vector<ArtifactRecord>& artifacts);
// The text of each entry is the image's destination.
std::vector<std::pair<std::uint64_t, std::string>> missing_alt_images(const std::vector<ArtifactRecord>& artifacts);

// "`target` (L3), `other` (L9)"; targets are shown as code.
std::string format_link_list(const std::vector<std::pair<std::uint64_t, std::string>>& links);

// The tables of the section; `base_label` escaped by the caller.
void write_headline_table(std::string& out, const std::vector<const DocRow*>& rows, std::string_view base_label);
std::string render_drill_structural(const std::vector<const DocRow*>& rows, std::string_view base_label);
std::string render_drill_en_wording(const std::vector<const DocRow*>& rows, std::string_view base_label);
std::string render_drill_en_lexical(const std::vector<const DocRow*>& rows, std::string_view base_label);
std::string render_drill_ja(const std::vector<const DocRow*>& rows, std::string_view base_label);

// The whole section, or nothing when no file has a record.
std::optional<std::string> render_doc_section(const std::vector<DocDiffFile>& files,
                                              const DocSectionOptions& options);

}  // namespace zarnu_report::docs
