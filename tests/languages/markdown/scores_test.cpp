// The scores: each stays in its range and moves the obvious way when one of
// its inputs grows; and the scores of small documents counted by hand.
#include "languages/markdown/scores.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>

#include "languages/markdown/analyzer.hpp"
#include "temp_tree.hpp"

namespace {

using namespace zarnu_markdown;
using grounding::GroundingTokenCounts;

std::mt19937_64& rng() {
    static std::mt19937_64 r(15);
    return r;
}
std::uint64_t pick(std::uint64_t top) { return rng()() % (top + 1); }
double pick_real() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng()); }

GroundingTokenCounts random_tokens() {
    GroundingTokenCounts t;
    t.identifier_tokens = pick(50);
    t.path_mentions = pick(50);
    t.resolved_paths = pick(t.path_mentions);
    t.version_candidates = pick(20);
    t.version_mentions = pick(t.version_candidates);
    t.inline_code_spans = pick(50);
    return t;
}

scores::FillerInputs random_filler() {
    scores::FillerInputs in;
    in.words = pick(3000);
    in.headings = pick(40);
    in.paragraph_words = pick(in.words);
    in.large_unanchored_words = pick(in.paragraph_words);
    in.repository_grounding = pick_real();
    in.artifacts = pick(30);
    in.section_balance = pick_real();
    in.shingled_paragraphs = pick(100);
    in.near_duplicates = pick(in.shingled_paragraphs);
    in.tokens = random_tokens();
    in.dotted_paths = pick(in.tokens.path_mentions);
    in.links = pick(60);
    in.broken_links = pick(in.links);
    in.placeholders = pick(20);
    return in;
}

scores::DmiInputs random_dmi() {
    scores::DmiInputs in;
    in.good_scaffold = pick_real();
    in.link_debt = pick_real();
    in.section_balance = pick_real();
    in.artifact_debt = 2.0 * pick_real();
    in.cognitive_complexity = static_cast<double>(pick(200));
    in.sections = pick(40);
    in.reading_path_complexity = 30.0 * pick_real();
    in.filler_risk = pick_real();
    return in;
}

constexpr int kRounds = 2000;

TEST(Scores, StayInTheirRanges) {
    for (int i = 0; i < kRounds; ++i) {
        const std::uint64_t considered = pick(50);
        const double scent = scores::information_scent(considered, pick(considered));
        ASSERT_TRUE(scent >= 0.0 && scent <= 1.0);
        const std::uint64_t total = pick(60);
        const std::uint64_t broken = pick(total);
        const double debt = scores::link_debt(total, broken, pick(total - broken));
        ASSERT_TRUE(debt >= 0.0 && debt <= 1.0);
        const double visual = scores::visual_net_effect(pick(10), pick(10));
        ASSERT_TRUE(visual >= 0.0 && visual <= 1.0);
        std::vector<Section> sections(pick(12));
        for (Section& s : sections) s.word_count = pick(500);
        const double balance = scores::section_balance(sections);
        ASSERT_TRUE(balance >= 0.0 && balance <= 1.0);
        const GroundingTokenCounts tokens = random_tokens();
        const double repo = scores::repository_grounding(tokens, pick(2000));
        ASSERT_TRUE(repo >= 0.0 && repo < 1.0);
        std::vector<std::uint64_t> per_section(pick(10));
        for (auto& r : per_section) r = pick(5);
        const double evidence = scores::evidence_coverage(tokens, per_section);
        ASSERT_TRUE(evidence >= 0.0 && evidence < 1.0);
        const scores::FillerInputs filler = random_filler();
        for (const auto& c : scores::filler_contributors(filler)) ASSERT_TRUE(c.value >= 0.0 && c.value <= 1.0) << c.name;
        const double risk = scores::filler_risk(filler).risk;
        ASSERT_TRUE(risk >= 0.0 && risk <= 1.0);
        const double dmi = scores::documentation_maintainability_index(random_dmi());
        ASSERT_TRUE(dmi >= 0.0 && dmi <= 100.0);
    }
    const auto weights = scores::filler_weights();
    EXPECT_DOUBLE_EQ(std::accumulate(weights.begin(), weights.end(), 0.0), 1.0);
    // The ends of the index: everything right, everything wrong.
    scores::DmiInputs best;
    EXPECT_DOUBLE_EQ(scores::documentation_maintainability_index(best), 100.0);
    scores::DmiInputs worst{0.0, 1.0, 0.0, 2.0, 1e9, 1, 1e9, 1.0};
    EXPECT_NEAR(scores::documentation_maintainability_index(worst), 0.0, 1e-6);
}

// One input grown: the score must not move the other way, and for the
// growth named it must move at all.
struct Move {
    const char* name;
    std::function<std::pair<double, double>()> before_after;
    int direction;  // +1: grows, -1: falls
};

TEST(Scores, MoveTheObviousWay) {
    const Move moves[] = {
        {"scent rises with descriptive links",
         [] { return std::pair{scores::information_scent(10, 3), scores::information_scent(10, 4)}; }, +1},
        {"debt rises with broken links", [] { return std::pair{scores::link_debt(10, 2, 1), scores::link_debt(10, 3, 1)}; },
         +1},
        {"debt rises with weak links", [] { return std::pair{scores::link_debt(10, 2, 1), scores::link_debt(10, 2, 2)}; },
         +1},
        {"visuals rise with good ones",
         [] { return std::pair{scores::visual_net_effect(2, 2), scores::visual_net_effect(3, 2)}; }, +1},
        {"visuals fall with bad ones",
         [] { return std::pair{scores::visual_net_effect(2, 2), scores::visual_net_effect(2, 3)}; }, -1},
        {"table burden rises with cells",
         [] {
             const std::uint64_t a[] = {60, 10};
             const std::uint64_t b[] = {61, 10};
             return std::pair{scores::table_burden(a), scores::table_burden(b)};
         },
         +1},
        {"balance falls when one section grows",
         [] {
             std::vector<Section> s(5);
             for (auto& x : s) x.word_count = 100;
             const double even = scores::section_balance(s);
             s[4].word_count = 400;
             return std::pair{even, scores::section_balance(s)};
         },
         -1},
        {"scaffold rises with labelled fences",
         [] {
             scores::ScaffoldInputs in{3, true, 0, 4, 1, 0, 0, 3, 3};
             const double a = scores::good_scaffold(in);
             in.labelled_code_blocks = 2;
             return std::pair{a, scores::good_scaffold(in)};
         },
         +1},
        {"scaffold falls with heading skips",
         [] {
             scores::ScaffoldInputs in{3, true, 0, 0, 0, 0, 0, 3, 3};
             const double a = scores::good_scaffold(in);
             in.heading_skips = 1;
             return std::pair{a, scores::good_scaffold(in)};
         },
         -1},
        {"grounding rises with identifiers",
         [] {
             GroundingTokenCounts t{2, 3, 1, 0, 0, 0};
             const double a = scores::repository_grounding(t, 200);
             t.identifier_tokens = 3;
             return std::pair{a, scores::repository_grounding(t, 200)};
         },
         +1},
        {"grounding rises with resolved mentions",
         [] {
             GroundingTokenCounts t{2, 3, 1, 0, 0, 0};
             const double a = scores::repository_grounding(t, 200);
             t.resolved_paths = 2;
             return std::pair{a, scores::repository_grounding(t, 200)};
         },
         +1},
        {"grounding falls with unresolved mentions",
         [] {
             GroundingTokenCounts t{2, 3, 1, 0, 0, 0};
             const double a = scores::repository_grounding(t, 200);
             t.path_mentions = 4;
             return std::pair{a, scores::repository_grounding(t, 200)};
         },
         -1},
        {"grounding falls with more words",
         [] {
             const GroundingTokenCounts t{2, 3, 1, 1, 1, 2};
             return std::pair{scores::repository_grounding(t, 200), scores::repository_grounding(t, 201)};
         },
         -1},
        {"evidence rises with a section's resolved mentions",
         [] {
             const GroundingTokenCounts t{0, 4, 2, 0, 0, 0};
             const std::uint64_t a[] = {0, 1, 1, 0};
             const std::uint64_t b[] = {1, 1, 1, 0};
             return std::pair{scores::evidence_coverage(t, a), scores::evidence_coverage(t, b)};
         },
         +1},
        {"evidence rises with inline code",
         [] {
             const std::uint64_t r[] = {1, 0};
             return std::pair{scores::evidence_coverage({0, 1, 1, 0, 0, 1}, r),
                              scores::evidence_coverage({0, 1, 1, 0, 0, 2}, r)};
         },
         +1},
        {"filler rises with placeholders",
         [] {
             scores::FillerInputs in;
             in.words = 300;
             in.placeholders = 1;
             const double a = scores::filler_risk(in).risk;
             in.placeholders = 2;
             return std::pair{a, scores::filler_risk(in).risk};
         },
         +1},
        {"filler rises with near duplicates",
         [] {
             scores::FillerInputs in;
             in.words = 300;
             in.shingled_paragraphs = 10;
             in.near_duplicates = 1;
             const double a = scores::filler_risk(in).risk;
             in.near_duplicates = 2;
             return std::pair{a, scores::filler_risk(in).risk};
         },
         +1},
        {"filler falls with artifacts",
         [] {
             scores::FillerInputs in;
             in.words = 900;
             in.artifacts = 1;
             const double a = scores::filler_risk(in).risk;
             in.artifacts = 2;
             return std::pair{a, scores::filler_risk(in).risk};
         },
         -1},
        {"filler falls with grounding",
         [] {
             scores::FillerInputs in;
             in.words = 900;
             in.repository_grounding = 0.2;
             const double a = scores::filler_risk(in).risk;
             in.repository_grounding = 0.4;
             return std::pair{a, scores::filler_risk(in).risk};
         },
         -1},
        {"reading paths rise with branches",
         [] { return std::pair{scores::reading_path_complexity(6, 3), scores::reading_path_complexity(7, 3)}; }, +1},
        {"review criticality rises with placeholders",
         [] {
             scores::ReviewInputs in{2, 1, 0, 0, 0, 0, 500};
             const double a = scores::review_criticality(in);
             in.placeholders = 1;
             return std::pair{a, scores::review_criticality(in)};
         },
         +1},
    };
    for (const Move& m : moves) {
        const auto [before, after] = m.before_after();
        if (m.direction > 0) {
            EXPECT_GT(after, before) << m.name;
        } else {
            EXPECT_LT(after, before) << m.name;
        }
    }
}

TEST(Scores, TheIndexFallsWithEachProblemAndRisesWithEachStrength) {
    const std::pair<const char*, std::function<void(scores::DmiInputs&)>> worse[] = {
        {"scaffold", [](auto& in) { in.good_scaffold -= 0.1; }},
        {"link debt", [](auto& in) { in.link_debt += 0.1; }},
        {"balance", [](auto& in) { in.section_balance -= 0.1; }},
        {"artifact debt", [](auto& in) { in.artifact_debt += 0.1; }},
        {"cognitive", [](auto& in) { in.cognitive_complexity += 5.0; }},
        {"reading paths", [](auto& in) { in.reading_path_complexity += 1.0; }},
        {"filler", [](auto& in) { in.filler_risk += 0.1; }},
    };
    for (int i = 0; i < kRounds; ++i) {
        scores::DmiInputs base = random_dmi();
        base.good_scaffold = 0.2 + 0.8 * base.good_scaffold;
        base.section_balance = 0.2 + 0.8 * base.section_balance;
        base.link_debt *= 0.8;
        base.artifact_debt *= 0.4;
        base.filler_risk *= 0.8;
        const double index = scores::documentation_maintainability_index(base);
        for (const auto& [name, change] : worse) {
            scores::DmiInputs changed = base;
            change(changed);
            ASSERT_LT(scores::documentation_maintainability_index(changed), index) << name;
        }
    }
}

TEST(Scores, NearDuplicateParagraphs) {
    auto shingles_of = [](std::initializer_list<const char*> texts) {
        std::vector<filler::ShingleSet> out;
        for (const char* t : texts) out.push_back(filler::paragraph_shingles(t));
        return out;
    };
    EXPECT_EQ(scores::near_duplicate_paragraphs({}), 0u);
    EXPECT_EQ(scores::near_duplicate_paragraphs(shingles_of({"a b c d e f g", "a b c d e f g"})), 1u);
    EXPECT_EQ(scores::near_duplicate_paragraphs(shingles_of({"a b c d e f g", "h i j k l m n"})), 0u);
    // Six shingles each, four shared: 4 / 8 = 0.5 is near; three shared
    // (3 / 9) is not.
    EXPECT_EQ(scores::near_duplicate_paragraphs(shingles_of({"a b c d e f g h i j", "a b c d e f g h x y"})), 1u);
    EXPECT_EQ(scores::near_duplicate_paragraphs(shingles_of({"a b c d e f g h i j", "a b c d e f g x y z"})), 0u);
    // Short paragraphs have no shingles and are never duplicates.
    EXPECT_EQ(scores::near_duplicate_paragraphs(shingles_of({"a b", "a b", "a b c d e", "a b c d e"})), 1u);
    // A later copy of the first paragraph is found across others.
    EXPECT_EQ(scores::near_duplicate_paragraphs(
                  shingles_of({"one two three four five six", "q r s t u v", "x y z w v u", "one two three four five six"})),
              1u);
}

TEST(Scores, NearDuplicatesAmongManySimilarParagraphs) {
    // Copies of one paragraph, then paragraphs that share its frequent
    // shingles (3 of 11) but are near nothing; the index meets long lists of
    // the same shingle and must still find every copy.
    const auto base = filler::paragraph_shingles("the same words in the same order every time here");
    std::vector<filler::ShingleSet> sets(5000, base);
    for (int i = 0; i < 5000; ++i) {
        sets.push_back(filler::paragraph_shingles("the same words in the same order but " + std::to_string(i) +
                                                  " then quite different text follows " + std::to_string(i)));
    }
    EXPECT_EQ(scores::near_duplicate_paragraphs(sets), 4999u);
}

// A document counted by hand:
//   words 15 (Guide, Run, in, src/app.c, with, v1.2, Links, See, the, guide,
//   and, gone, TODO, fill, in); sections "# Guide" (own words 5) and
//   "## Links" (8); one resolving path mention (src/app.c, in the first
//   section), one valid version, one inline code span, one dotted path; two
//   links, one broken; one placeholder.
TEST(Scores, OfADocumentCountedByHand) {
    zarnu_test::TempTree t;
    t.file("guide.md");
    t.file("src/app.c");
    BaseDirectory base(t.root(), t.root());
    const std::string text =
        "# Guide\n\nRun `make` in src/app.c with v1.2.\n\n## Links\n\nSee [the guide](guide.md) and "
        "[gone](gone.md).\n\nTODO fill in.\n";
    const MarkdownMetrics m = analyzer::analyze_markdown("doc.md", text, base);
    ASSERT_EQ(m.size.words, 15u);
    ASSERT_EQ(m.sections, (std::vector<Section>{{1, 1, 9, 5}, {2, 5, 9, 8}}));

    // p50 and p95 of {5, 8}: 6.5 and 8 × 0.95 + 0.05 × 5.
    const double balance = 6.5 / (8.0 * 0.95 + 0.05 * 5.0);
    EXPECT_DOUBLE_EQ(m.maintainability.section_balance_score, balance);
    EXPECT_DOUBLE_EQ(m.maintainability.good_scaffold_score, 1.0);
    // (resolved 1 + version 1 + code 1) per 100 words = 20; resolved 1 of 1.
    const double grounding = 0.6 * (20.0 / 22.0) + 0.4 * (1.0 / 2.0);
    EXPECT_DOUBLE_EQ(m.grounding.repository_grounding_score, grounding);
    // p25 of {1/2, 0} is 0.125; evidence 3 over 2 sections.
    EXPECT_DOUBLE_EQ(m.grounding.evidence_coverage_score, 0.5 * 0.125 + 0.5 * (3.0 / 5.0));
    EXPECT_DOUBLE_EQ(m.links.link_debt_score, 0.5);
    EXPECT_EQ(m.links.information_scent_score, 1.0);
    EXPECT_EQ(m.links.review_burden, 1u);
    EXPECT_EQ(m.complexity.reading_path_complexity_raw, 3u);
    EXPECT_DOUBLE_EQ(m.complexity.reading_path_complexity, 1.5);
    EXPECT_EQ(m.complexity.cognitive_complexity, 0.0);

    // Contributors: ramp 15 / 150; no artifacts; one broken link of 2 and no
    // unresolved mention of 1; one placeholder in 15 words.
    const double ramp = 0.1;
    const double weighted[] = {
        0.0,                                  // large-unanchored-prose
        0.15 * ramp * (1.0 - grounding),      // low-repository-grounding
        0.10 * ramp,                          // low-artifact-density
        0.10 * ramp * (1.0 - balance),        // lazy-sectioning
        0.0,                                  // near-duplicate-paragraphs
        0.0,                                  // specificity-scarcity: 4 specific in 15 words
        0.10 * (1.0 / 3.0),                   // hollow-references
        0.10,                                 // placeholder-heavy
    };
    const double risk = std::accumulate(std::begin(weighted), std::end(weighted), 0.0);
    EXPECT_NEAR(m.ai_era.filler_lazy_structure_risk, risk, 1e-12);
    EXPECT_EQ(m.ai_era.labels, std::vector<std::string>{"placeholder-heavy"});
    ASSERT_EQ(m.ai_era.top_contributors.size(), 3u);
    EXPECT_EQ(m.ai_era.top_contributors[0].first, "placeholder-heavy");
    EXPECT_DOUBLE_EQ(m.ai_era.top_contributors[0].second, 0.10);
    EXPECT_EQ(m.ai_era.top_contributors[1].first, "hollow-references");
    EXPECT_EQ(m.ai_era.top_contributors[2].first, "low-artifact-density");

    EXPECT_DOUBLE_EQ(m.review.review_criticality_index, 1.0 + 1.0 + 15.0 / 1000.0);
    const double dmi = 100.0 * (0.25 * 1.0 + 0.20 * 0.5 + 0.15 * balance + 0.15 * 1.0 + 0.15 * (10.0 / 11.5) +
                                0.10 * (1.0 - risk));
    EXPECT_NEAR(m.maintainability.documentation_maintainability_index, dmi, 1e-9);
}

TEST(Scores, OfAnEmptyDocument) {
    BaseDirectory base(std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path());
    const MarkdownMetrics m = analyzer::analyze_markdown("empty.md", "", base);
    // No title; every other check has nothing to fault.
    EXPECT_DOUBLE_EQ(m.maintainability.good_scaffold_score, 0.8);
    EXPECT_EQ(m.maintainability.section_balance_score, 1.0);
    EXPECT_EQ(m.links.information_scent_score, 1.0);
    EXPECT_EQ(m.grounding.repository_grounding_score, 0.0);
    EXPECT_EQ(m.grounding.evidence_coverage_score, 0.0);
    EXPECT_EQ(m.ai_era.filler_lazy_structure_risk, 0.0);
    EXPECT_TRUE(m.ai_era.labels.empty());
    EXPECT_EQ(m.complexity.reading_path_complexity_raw, 1u);
    EXPECT_DOUBLE_EQ(m.maintainability.documentation_maintainability_index,
                     100.0 * (0.25 * 0.8 + 0.20 + 0.15 + 0.15 + 0.15 * (10.0 / 11.0) + 0.10));
}

}  // namespace
