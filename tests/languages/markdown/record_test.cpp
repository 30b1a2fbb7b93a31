// The record's JSON form (keys in their fixed order, null where a value is
// absent or not finite) and the "markdown." keys of the root space.
#include "languages/markdown/metrics_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "languages/markdown/analyzer.hpp"

namespace {

using namespace zarnu_markdown;
namespace json = zarnu_core::json;

std::vector<std::string> keys_of(const json::Value& v) {
    std::vector<std::string> out;
    for (const auto& member : v.as_object()) out.push_back(member.key);
    return out;
}

// The record's keys in their order: the scalars by group, each list after
// its group, the prose report last.
const std::vector<std::string> kRecordKeys = {
    "loc.dloc", "loc.ploc", "loc.cloc", "loc.tloc", "loc.mloc", "loc.bloc", "loc.aloc",
    "loc_ratios.artifact_line_ratio", "loc_ratios.code_line_ratio", "loc_ratios.table_line_ratio",
    "loc_ratios.math_line_ratio", "loc_ratios.blank_line_ratio",
    "size.words", "size.effective_content_units", "size.sections", "size.headings", "sections",
    "complexity.reading_path_complexity", "complexity.reading_path_complexity_raw", "complexity.cognitive_complexity",
    "halstead.operators_distinct", "halstead.operators_total", "halstead.operands_distinct",
    "halstead.operands_total", "halstead.vocabulary", "halstead.length", "halstead.volume", "halstead.difficulty",
    "halstead.effort", "halstead.embedded_volume", "halstead.total_volume",
    "links.total", "links.broken", "links.link_debt_score", "links.information_scent_score", "links.review_burden",
    "link_records",
    "visuals.images", "visuals.diagrams", "visuals.diagram_parse_error_count", "visuals.visual_net_effect",
    "tables.count", "tables.max_cells", "tables.table_burden_score", "tables.hard_warnings", "artifacts",
    "maintainability.documentation_maintainability_index", "maintainability.section_balance_score",
    "maintainability.good_scaffold_score", "maintainability.artifact_debt_score",
    "grounding.repository_grounding_score", "grounding.evidence_coverage_score",
    "ai_era.filler_lazy_structure_risk", "ai_era.labels", "ai_era.top_contributors",
    "review.review_criticality_index", "prose",
};

TEST(Record, JsonKeysInTheirOrder) {
    const MarkdownMetrics m = analyzer::analyze_markdown("doc.md", "# A\n\n[x](#a) ![](y.png)\n\n```go\nx\n```\n");
    const json::Value v = to_json(m);
    EXPECT_EQ(keys_of(v), kRecordKeys);
    const json::Object& o = v.as_object();
    EXPECT_EQ(keys_of(o.find("sections")->as_array().at(0)),
              (std::vector<std::string>{"heading_level", "start_line", "end_line", "word_count"}));
    EXPECT_EQ(keys_of(o.find("link_records")->as_array().at(0)),
              (std::vector<std::string>{"line", "class", "destination", "resolved"}));
    EXPECT_EQ(keys_of(o.find("artifacts")->as_array().at(0)),
              (std::vector<std::string>{"kind", "start_line", "language_tag", "size", "has_explanation", "has_label",
                                        "oversized", "destination"}));
    EXPECT_EQ(keys_of(*o.find("prose")), (std::vector<std::string>{"language_detection", "english", "japanese", "meta"}));
}

TEST(Record, JsonValues) {
    MarkdownMetrics m;
    m.loc.dloc = 3;
    m.halstead.volume = std::nan("");
    m.links.link_debt_score = std::numeric_limits<double>::infinity();
    m.sections = {{std::nullopt, 1, 2, 5}, {2, 3, 3, 0}};
    m.link_records = {{4, LinkClass::UnresolvedReferenceUse, "x|y", false},
                      {5, LinkClass::ExternalVendor, "https://docs.rs", std::nullopt}};
    m.artifacts = {{ArtifactKind::Image, 7, std::nullopt, 1, false, false, false, "a b.png"}};
    m.ai_era.labels = {"placeholder-heavy"};
    m.ai_era.top_contributors = {{"placeholder-heavy", 0.1}, {"hollow-references", std::nan("")}};
    const std::string text = json::to_string(to_json(m));
    for (const char* piece : {
             "\"loc.dloc\":3,",
             "\"halstead.volume\":null,",
             "\"links.link_debt_score\":null,",
             "\"sections\":[{\"heading_level\":null,\"start_line\":1,\"end_line\":2,\"word_count\":5},"
             "{\"heading_level\":2,\"start_line\":3,\"end_line\":3,\"word_count\":0}]",
             "\"link_records\":[{\"line\":4,\"class\":\"unresolved_reference_use\",\"destination\":\"x|y\","
             "\"resolved\":false},{\"line\":5,\"class\":\"external_vendor\",\"destination\":\"https://docs.rs\","
             "\"resolved\":null}]",
             "\"artifacts\":[{\"kind\":\"image\",\"start_line\":7,\"language_tag\":null,\"size\":1,"
             "\"has_explanation\":false,\"has_label\":false,\"oversized\":false,\"destination\":\"a b.png\"}]",
             "\"ai_era.labels\":[\"placeholder-heavy\"],"
             "\"ai_era.top_contributors\":[[\"placeholder-heavy\",0.1],[\"hollow-references\",null]]",
             "\"prose\":{\"language_detection\":{\"dominant_language\":\"other\",\"blocks\":[]},\"english\":null,"
             "\"japanese\":null,\"meta\":{\"short_doc_warning\":true,\"words_counted\":0,\"sentences_counted\":0,"
             "\"blocks_stripped\":[]}}}",
         }) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin " << text;
    }
    EXPECT_TRUE(to_json(std::optional<MarkdownMetrics>{}).is_null());
    EXPECT_EQ(json::to_string(to_json(std::optional<MarkdownMetrics>{m})), text);
}

TEST(Record, LinkClassesAndArtifactKindsAsText) {
    const std::pair<LinkClass, const char*> classes[] = {
        {LinkClass::Internal, "internal"},
        {LinkClass::Relative, "relative"},
        {LinkClass::AbsoluteSameRepo, "absolute_same_repo"},
        {LinkClass::External, "external"},
        {LinkClass::ExternalVendor, "external_vendor"},
        {LinkClass::Scholarly, "scholarly"},
        {LinkClass::IssuePr, "issue_pr"},
        {LinkClass::Footnote, "footnote"},
        {LinkClass::UnresolvedReferenceUse, "unresolved_reference_use"},
        {LinkClass::ReferenceDefinition, "reference_definition"},
    };
    for (const auto& [c, text] : classes) EXPECT_EQ(to_text(c), text);
    EXPECT_LT(LinkClass::Internal, LinkClass::ReferenceDefinition);
    const std::pair<ArtifactKind, const char*> kinds[] = {
        {ArtifactKind::Code, "code"},   {ArtifactKind::Table, "table"}, {ArtifactKind::Diagram, "diagram"},
        {ArtifactKind::Image, "image"}, {ArtifactKind::Math, "math"},   {ArtifactKind::Html, "html"},
    };
    for (const auto& [k, text] : kinds) EXPECT_EQ(to_text(k), text);
}

TEST(Record, MetricKeysOfTheRootSpace) {
    MarkdownMetrics m;
    m.size.words = 12;
    m.links.broken = std::numeric_limits<std::uint64_t>::max();
    m.maintainability.documentation_maintainability_index = 71.5;
    zarnu_core::MetricSet set;
    publish_metric_keys(m, set);
    ASSERT_EQ(set.size(), 51u);
    // Every key is the record's path with "markdown." before it, and keeps
    // the field's nature: counts as integers, the rest as floats.
    const json::Value record = to_json(m);
    for (const auto& member : record.as_object()) {
        const auto value = set.get("markdown." + member.key);
        if (member.value.type() == json::Value::Type::UInt) {
            ASSERT_TRUE(value && value->is_int()) << member.key;
        } else if (member.value.type() == json::Value::Type::Float) {
            ASSERT_TRUE(value && value->is_float()) << member.key;
        } else {
            EXPECT_FALSE(value) << member.key;
        }
    }
    EXPECT_EQ(set.get("markdown.size.words")->as_int(), 12);
    EXPECT_EQ(set.get("markdown.links.broken")->as_int(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(set.get("markdown.maintainability.documentation_maintainability_index")->as_float(), 71.5);
}

}  // namespace
