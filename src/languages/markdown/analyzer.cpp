#include "languages/markdown/analyzer.hpp"

#include <algorithm>
#include <cmath>

#include "languages/markdown/filler.hpp"
#include "languages/markdown/grounding.hpp"
#include "languages/markdown/links.hpp"
#include "languages/markdown/prose.hpp"
#include "languages/markdown/scores.hpp"
#include "languages/markdown/structure.hpp"

namespace zarnu_markdown {

namespace analyzer {

namespace {

// Paragraphs of this many words or more without any anchor are "large
// unanchored prose".
constexpr std::uint64_t kLargeParagraphWords = 80;

double real(std::uint64_t v) { return static_cast<double>(v); }

// The inputs of the filler and grounding scores, gathered in the order the
// analysis fixes.
struct ScoreInputs {
    grounding::GroundingTokenCounts tokens;
    std::uint64_t dotted_paths = 0;
    std::vector<std::uint64_t> resolved_per_section;
    std::vector<filler::ShingleSet> shingles;  // per paragraph, by start offset
    std::uint64_t placeholders = 0;
};

ScoreInputs gather_score_inputs(const Tree& tree, std::string_view text, BaseDirectory& base,
                                const std::vector<Section>& sections) {
    ScoreInputs in;
    const NodeId root = tree.root();
    grounding::visit_token_counts(tree, root, text, base, in.tokens, false);
    grounding::visit_package_api_config(tree, root, text, in.dotted_paths, false);
    if (!sections.empty()) {
        in.resolved_per_section.assign(sections.size(), 0);
        grounding::visit_per_section_resolved_paths(tree, root, text, base, in.resolved_per_section, sections, false);
    }
    std::vector<filler::Paragraph> paragraphs;
    filler::walk_paragraphs(tree, root, text, paragraphs);
    if (paragraphs.size() >= 2) {
        std::stable_sort(paragraphs.begin(), paragraphs.end(),
                         [](const filler::Paragraph& a, const filler::Paragraph& b) { return a.start < b.start; });
        in.shingles.reserve(paragraphs.size());
        for (const filler::Paragraph& p : paragraphs) in.shingles.push_back(filler::paragraph_shingles(p.text));
    }
    filler::walk_placeholder_words(tree, root, text, in.placeholders, false);
    return in;
}

void fill_loc_and_size(const structure::StructureFacts& s, MarkdownMetrics& m) {
    m.loc = s.loc;
    const auto share = [&](std::uint64_t lines) { return m.loc.dloc == 0 ? 0.0 : real(lines) / real(m.loc.dloc); };
    m.loc_ratios.artifact_line_ratio = share(m.loc.aloc);
    m.loc_ratios.code_line_ratio = share(m.loc.cloc);
    m.loc_ratios.table_line_ratio = share(m.loc.tloc);
    m.loc_ratios.math_line_ratio = share(m.loc.mloc);
    m.loc_ratios.blank_line_ratio = share(m.loc.bloc);
    m.size.words = s.words;
    m.size.effective_content_units = scores::effective_content_units(s.words, s.content_lines, s.images);
    m.size.sections = s.sections.size();
    m.size.headings = s.headings;
    m.sections = s.sections;
}

void fill_halstead(const structure::StructureFacts& s, MarkdownMetrics& m) {
    MarkdownMetrics::Halstead& h = m.halstead;
    h.operators_distinct = s.halstead.operators_distinct;
    h.operators_total = s.halstead.operators_total;
    h.operands_distinct = s.halstead.operands_distinct;
    h.operands_total = s.halstead.operands_total;
    h.vocabulary = h.operators_distinct + h.operands_distinct;
    h.length = h.operators_total + h.operands_total;
    h.volume = h.vocabulary > 0 ? real(h.length) * std::log2(real(h.vocabulary)) : 0.0;
    h.difficulty = h.operands_distinct > 0
                       ? real(h.operators_distinct) / 2.0 * (real(h.operands_total) / real(h.operands_distinct))
                       : 0.0;
    h.effort = h.difficulty * h.volume;
    h.embedded_volume = s.embedded_volume;
    h.total_volume = h.volume + h.embedded_volume;
}

void fill_links_and_artifacts(const structure::StructureFacts& s, const links::LinkAnalysis& l, MarkdownMetrics& m) {
    m.links.total = l.total;
    m.links.broken = l.broken;
    m.links.link_debt_score = scores::link_debt(l.total, l.broken, l.weak_unbroken);
    m.links.information_scent_score = scores::information_scent(l.scent_considered, l.descriptive);
    m.links.review_burden = scores::review_burden(l.unchecked, l.broken);

    std::uint64_t images_with_alt = 0;
    std::uint64_t unexplained_diagrams = 0;
    std::uint64_t unlabelled_code = 0;
    std::uint64_t oversized = 0;
    for (const ArtifactRecord& a : s.artifacts) {
        images_with_alt += a.kind == ArtifactKind::Image && a.has_label ? 1 : 0;
        unexplained_diagrams += a.kind == ArtifactKind::Diagram && !a.has_explanation ? 1 : 0;
        unlabelled_code += a.kind == ArtifactKind::Code && !a.has_label ? 1 : 0;
        oversized += a.oversized ? 1 : 0;
    }
    m.visuals.images = s.images;
    m.visuals.diagrams = s.diagrams;
    m.visuals.diagram_parse_error_count = s.diagram_parse_errors;
    m.visuals.visual_net_effect =
        scores::visual_net_effect(images_with_alt + s.sound_diagrams,
                                  (s.images - images_with_alt) + unexplained_diagrams + s.diagram_parse_errors);
    m.tables.count = s.table_cells.size();
    m.tables.max_cells = s.table_cells.empty() ? 0 : *std::max_element(s.table_cells.begin(), s.table_cells.end());
    m.tables.table_burden_score = scores::table_burden(s.table_cells);
    m.tables.hard_warnings = oversized;
    m.artifacts = s.artifacts;
    m.maintainability.artifact_debt_score = scores::artifact_debt(
        unlabelled_code + (s.images - images_with_alt) + unexplained_diagrams + s.diagram_parse_errors + oversized,
        s.artifacts.size());
}

scores::ScaffoldInputs scaffold_inputs(const structure::StructureFacts& s, const MarkdownMetrics& m) {
    scores::ScaffoldInputs in;
    in.headings = s.headings;
    in.heading_skips = s.heading_skips;
    std::optional<std::uint8_t> first;
    std::uint8_t top = 6;
    for (const Section& section : s.sections) {
        if (!section.heading_level) continue;
        if (!first) first = section.heading_level;
        top = std::min(top, *section.heading_level);
    }
    in.first_heading_is_top = first && *first == top;
    for (const ArtifactRecord& a : s.artifacts) {
        if (a.kind == ArtifactKind::Code) {
            ++in.code_blocks;
            in.labelled_code_blocks += a.has_label ? 1 : 0;
        }
    }
    in.images = m.visuals.images;
    for (const ArtifactRecord& a : s.artifacts) in.images_with_alt += a.kind == ArtifactKind::Image && a.has_label;
    // A section is filled by words of its own, an artifact or a subsection;
    // the text before the first heading exists only when it holds something.
    in.sections = s.sections.size();
    std::vector<bool> filled(s.sections.size(), false);
    const grounding::SectionLocator locator(s.sections);
    for (const ArtifactRecord& a : s.artifacts) {
        if (const auto section = locator.locate(a.start_line)) filled[*section] = true;
    }
    for (std::size_t i = 0; i < s.sections.size(); ++i) {
        const Section& section = s.sections[i];
        const bool has_subsection = i + 1 < s.sections.size() && s.sections[i + 1].start_line <= section.end_line;
        if (filled[i] || section.word_count > 0 || has_subsection || !section.heading_level) ++in.filled_sections;
    }
    return in;
}

void fill_scores(const structure::StructureFacts& s, const links::LinkAnalysis& l, const ScoreInputs& in,
                 MarkdownMetrics& m) {
    m.maintainability.section_balance_score = scores::section_balance(m.sections);
    m.maintainability.good_scaffold_score = scores::good_scaffold(scaffold_inputs(s, m));
    m.grounding.repository_grounding_score = scores::repository_grounding(in.tokens, s.words);
    m.grounding.evidence_coverage_score = scores::evidence_coverage(in.tokens, in.resolved_per_section);

    const std::uint64_t raw = 1 + l.jumps + l.footnote_references + s.heading_skips + s.nesting_excess;
    m.complexity.reading_path_complexity_raw = raw;
    m.complexity.reading_path_complexity = scores::reading_path_complexity(raw, m.size.sections);
    m.complexity.cognitive_complexity = s.cognitive_complexity + real(s.heading_skips);

    scores::FillerInputs f;
    f.words = s.words;
    f.headings = s.headings;
    for (const structure::ParagraphFacts& p : s.paragraphs) {
        f.paragraph_words += p.words;
        if (p.words >= kLargeParagraphWords && !p.anchored) f.large_unanchored_words += p.words;
    }
    f.repository_grounding = m.grounding.repository_grounding_score;
    f.artifacts = s.artifacts.size();
    f.section_balance = m.maintainability.section_balance_score;
    for (const auto& set : in.shingles) f.shingled_paragraphs += set.empty() ? 0 : 1;
    f.near_duplicates = scores::near_duplicate_paragraphs(in.shingles);
    f.tokens = in.tokens;
    f.dotted_paths = in.dotted_paths;
    f.links = m.links.total;
    f.broken_links = m.links.broken;
    f.placeholders = in.placeholders;
    scores::FillerResult filler = scores::filler_risk(f);
    m.ai_era.filler_lazy_structure_risk = filler.risk;
    m.ai_era.labels = std::move(filler.labels);
    for (filler::Contributor& c : filler.top) m.ai_era.top_contributors.emplace_back(std::move(c.name), c.value);

    scores::ReviewInputs r;
    r.review_burden = m.links.review_burden;
    r.code_blocks = s.code_blocks;
    r.diagrams = s.diagrams;
    r.diagram_parse_errors = s.diagram_parse_errors;
    r.oversized_tables = m.tables.hard_warnings;
    r.placeholders = in.placeholders;
    r.words = s.words;
    m.review.review_criticality_index = scores::review_criticality(r);

    scores::DmiInputs d;
    d.good_scaffold = m.maintainability.good_scaffold_score;
    d.link_debt = m.links.link_debt_score;
    d.section_balance = m.maintainability.section_balance_score;
    d.artifact_debt = m.maintainability.artifact_debt_score;
    d.cognitive_complexity = m.complexity.cognitive_complexity;
    d.sections = m.size.sections;
    d.reading_path_complexity = m.complexity.reading_path_complexity;
    d.filler_risk = m.ai_era.filler_lazy_structure_risk;
    m.maintainability.documentation_maintainability_index = scores::documentation_maintainability_index(d);
}

}  // namespace

ParseOptions parse_options() {
    ParseOptions options;
    options.extensions = true;
    options.on_undefined_reference = [](const UndefinedReference& ref) {
        return ref.kind == LinkUseKind::Full || ref.kind == LinkUseKind::Collapsed || ref.kind == LinkUseKind::Footnote;
    };
    return options;
}

MarkdownMetrics analyze_markdown(std::string_view path, std::string_view text) {
    BaseDirectory base = BaseDirectory::for_document(path);
    return analyze_markdown(path, text, base);
}

MarkdownMetrics analyze_markdown(std::string_view, std::string_view text, BaseDirectory& base) {
    const Tree tree = parse(text, parse_options());
    const structure::StructureFacts s = structure::analyze_structure(tree, text);
    links::LinkAnalysis l = links::analyze_links(tree, text, base);
    const ScoreInputs in = gather_score_inputs(tree, text, base, s.sections);

    MarkdownMetrics m;
    m.prose = prose::analyze_prose(tree, text);
    fill_loc_and_size(s, m);
    fill_halstead(s, m);
    fill_links_and_artifacts(s, l, m);
    fill_scores(s, l, in, m);
    m.link_records = std::move(l.records);
    return m;
}

}  // namespace analyzer

zarnu_core::AnalysisResult MarkdownAnalyzer::analyze(const zarnu_core::SourceFile& source,
                                                     const zarnu_core::AnalysisOptions&) const {
    const MarkdownMetrics metrics = analyzer::analyze_markdown(source.path, source.text);
    zarnu_core::LanguageAnalysis analysis;
    analysis.language = zarnu_core::Language::Markdown;
    analysis.backend = backend();
    analysis.root = zarnu_core::MetricSpace(0, zarnu_core::SpaceKind::unit(), std::nullopt, source.full_span());
    publish_metric_keys(metrics, analysis.root.metrics);
    return analysis;
}

}  // namespace zarnu_markdown

ZARNU_REGISTER_ANALYZER(Markdown, zarnu_markdown::MarkdownAnalyzer)
