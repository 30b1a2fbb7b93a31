// The grounding inputs: token counts by where the tokens stand, lookups of
// path mentions (and what they may never reach), sections by line, version
// numbers and the two percentiles.
#include "languages/markdown/grounding.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <random>

#include "languages/markdown/analyzer.hpp"
#include "languages/markdown/links.hpp"
#include "languages/markdown/section_balance.hpp"
#include "record_print.hpp"
#include "temp_tree.hpp"

namespace {

using namespace zarnu_markdown;
using grounding::GroundingTokenCounts;

GroundingTokenCounts token_counts(std::string_view text, BaseDirectory& base) {
    const Tree tree = parse(text, analyzer::parse_options());
    GroundingTokenCounts counts;
    grounding::visit_token_counts(tree, tree.root(), text, base, counts, false);
    return counts;
}

TEST(Grounding, TokensCountOnlyInProse) {
    zarnu_test::TempTree t;
    t.file("README.md");
    BaseDirectory base(t.root(), t.root());
    struct Case {
        const char* name;
        const char* text;
        GroundingTokenCounts expected;  // identifiers, paths, resolved, versions, candidates, code spans
    };
    const Case cases[] = {
        {"paragraph", "Use snake_case in README.md from v1.2 and 2024-01.\n", {1, 1, 1, 1, 2, 0}},
        {"fenced code", "```\nREADME.md snake_case v1.2\n```\n", {}},
        {"html block", "<div>\nREADME.md\n</div>\n", {}},
        {"front matter", "---\npath: README.md\n---\n", {}},
        {"table cell", "| a |\n|---|\n| README.md |\n", {0, 1, 1, 0, 0, 0}},
        {"block quote", "> README.md\n", {0, 1, 1, 0, 0, 0}},
        {"heading", "# Install v2.0.1\n", {0, 0, 0, 1, 1, 0}},
        {"link text and destination", "[see README.md](docs/x.md)\n", {0, 1, 1, 0, 0, 0}},
        {"autolink", "<https://example.com/README.md>\n", {}},
        // An inline code span counts once; nothing inside it counts.
        {"inline code", "Run `make README.md snake_case` now.\n", {0, 0, 0, 0, 0, 1}},
        {"math", "$a_b$ and\n\n$$\nREADME.md\n$$\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(token_counts(c.text, base), c.expected);
    }
}

TEST(Grounding, DottedPathsCountOutsideInlineCode) {
    const std::string text = "Edit package.json, api/v1 and config.toml, not `setup.cfg`.\n";
    const Tree tree = parse(text, analyzer::parse_options());
    std::uint64_t counter = 0;
    grounding::visit_package_api_config(tree, tree.root(), text, counter, false);
    EXPECT_EQ(counter, 2u);
}

TEST(Grounding, MentionsResolveNextToTheDocument) {
    zarnu_test::TempTree t;
    t.file("repo/.git/HEAD");
    t.file("repo/docs/README.md");
    t.file("repo/docs/guide/index.md");
    t.file("repo/top.md");
    t.file("outside.md");
    BaseDirectory base = BaseDirectory::for_document((t.root() / "repo/docs/page.md").string());
    EXPECT_EQ(base.root(), t.path("repo"));
    struct Case {
        std::string mention;
        bool resolves;
    };
    const Case cases[] = {
        {"README.md", true},
        {"README.md#usage", true},
        {"README.md?plain=1", true},
        {"./README.md", true},
        {"guide", true},
        {"guide/index.md#top", true},
        {"#usage", false},
        {"", false},
        {"?x", false},
        {"missing.md", false},
        {"https://example.com/README.md", false},
        {"http:README.md", false},
        {"mailto:README.md", false},
        {"x://README.md", false},
        // One leading slash is dropped: looked up from the base.
        {"/README.md", true},
        {"/docs/guide.md", false},
        // Inside the work tree, above the document: found.
        {"../top.md", true},
        // Out of the work tree, or absolute after the slash: never found,
        // though the files exist.
        {"../../outside.md", false},
        {"//" + t.path("outside.md").string(), false},
        {"../docs/../../outside.md", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mention);
        EXPECT_EQ(grounding::repo_resolves(base, c.mention), c.resolves);
    }
}

TEST(Grounding, BadTargetsAreUnresolvedWithoutHarm) {
    zarnu_test::TempTree t;
    t.file("README.md");
    std::filesystem::create_symlink("loop_b", t.path("loop_a"));
    std::filesystem::create_symlink("loop_a", t.path("loop_b"));
    BaseDirectory base(t.root(), t.root());
    EXPECT_FALSE(grounding::repo_resolves(base, "loop_a"));
    EXPECT_FALSE(grounding::repo_resolves(base, "loop_a/README.md"));
    EXPECT_FALSE(grounding::repo_resolves(base, std::string(10000, 'a') + ".md"));
    EXPECT_FALSE(grounding::repo_resolves(base, std::string(5000, 'a') + "/" + std::string(5000, 'b')));
    EXPECT_FALSE(grounding::repo_resolves(base, std::string("READ\0ME.md", 10)));
    EXPECT_TRUE(grounding::repo_resolves(base, "README.md"));
}

TEST(Grounding, SymbolicLinksOutOfTheTreeFindNothing) {
    zarnu_test::TempTree t;
    t.file("outside/secret.md");
    t.file("repo/.git/HEAD");
    t.file("repo/docs/in.md");
    t.file("repo/src/lib.md");
    namespace fs = std::filesystem;
    fs::create_directory_symlink("../../outside", t.path("repo/docs/out_rel_dir"));
    fs::create_directory_symlink(t.path("outside"), t.path("repo/docs/out_abs_dir"));
    fs::create_symlink("../../outside/secret.md", t.path("repo/docs/out_rel_file.md"));
    fs::create_symlink(t.path("outside/secret.md"), t.path("repo/docs/out_abs_file.md"));
    fs::create_symlink("out_rel_file.md", t.path("repo/docs/chain.md"));
    fs::create_directory_symlink("../src", t.path("repo/docs/in_dir"));
    fs::create_symlink("in.md", t.path("repo/docs/in_file.md"));
    fs::create_symlink(t.path("repo/src/lib.md"), t.path("repo/docs/in_abs_file.md"));
    fs::create_directory_symlink("repo", t.path("alias"));
    struct Case {
        std::string target;
        bool found;
    };
    const Case cases[] = {
        // Out of the tree: nothing is found, existing or not.
        {"out_rel_dir/secret.md", false},
        {"out_rel_dir/missing.md", false},
        {"out_rel_dir/", false},
        {"out_abs_dir/secret.md", false},
        {"out_rel_file.md", false},
        {"out_abs_file.md", false},
        {"chain.md", false},
        // An absolute target names a place on one machine, even the tree's
        // own place on this one.
        {"in_abs_file.md", false},
        // Links that stay inside the tree still lead somewhere.
        {"in_dir/lib.md", true},
        {"in_dir/", true},
        {"in_file.md", true},
        {"in.md", true},
    };
    // The document named through its real folder and through a link to the
    // repository: the same answers.
    for (const char* document : {"repo/docs/page.md", "alias/docs/page.md"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(document) + ": " + c.target);
            BaseDirectory base = BaseDirectory::for_document(t.path(document).string());
            EXPECT_EQ(grounding::repo_resolves(base, c.target), c.found);
            EXPECT_EQ(token_counts("See " + c.target + " now.\n", base).resolved_paths, c.found ? 1u : 0u);
            const std::string link = "[a](" + c.target + ")\n";
            const links::LinkAnalysis a = links::analyze_links(parse(link, analyzer::parse_options()), link, base);
            ASSERT_EQ(a.records.size(), 1u);
            EXPECT_EQ(a.records[0].resolved, c.found);
        }
    }
}

TEST(Grounding, UnsearchableFoldersAreUnresolved) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may search every folder";
    zarnu_test::TempTree t;
    t.file("locked/file.md");
    std::filesystem::permissions(t.path("locked"), std::filesystem::perms::none);
    BaseDirectory base(t.root(), t.root());
    EXPECT_FALSE(grounding::repo_resolves(base, "locked/file.md"));
}

TEST(Grounding, BaseDirectoryOfADocumentPath) {
    struct Case {
        const char* path;
        const char* base;
    };
    const Case cases[] = {{"README.md", ""}, {"docs/guide.md", "docs"}, {"", "."}, {"/", "."}, {"/x.md", "/"}};
    for (const auto& c : cases) EXPECT_EQ(BaseDirectory::for_document(c.path).base(), c.base) << c.path;
}

TEST(Grounding, WithoutAWorkTreeTheRootIsTheDocumentsFolder) {
    zarnu_test::TempTree t;
    t.file("docs/a.md");
    t.file("b.md");
    BaseDirectory base = BaseDirectory::for_document((t.root() / "docs/page.md").string());
    if (base.root() != t.path("docs")) GTEST_SKIP() << "the temporary folder lies inside a work tree";
    EXPECT_TRUE(grounding::repo_resolves(base, "a.md"));
    EXPECT_FALSE(grounding::repo_resolves(base, "../b.md"));
}

std::vector<Section> sections_of(std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> spans) {
    std::vector<Section> out;
    for (const auto& [start, end] : spans) out.push_back({1, start, end, 0});
    return out;
}

TEST(Grounding, LocateSectionByLine) {
    // A document section 1–20 with subsections 3–9 and 10–20, and 10–20's
    // own subsection 12–14; a twin of 3–9 listed later.
    const std::vector<Section> sections = sections_of({{1, 20}, {3, 9}, {10, 20}, {12, 14}, {3, 9}});
    struct Case {
        std::uint64_t line;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, 1}, {9, 1}, {10, 2}, {12, 3}, {14, 3}, {15, 2},
                          {20, 2}, {21, std::nullopt}, {0, std::nullopt}};
    const grounding::SectionLocator locator(sections);
    for (const auto& c : cases) {
        EXPECT_EQ(grounding::locate_section_by_line(sections, c.line), c.index) << c.line;
        EXPECT_EQ(locator.locate(c.line), c.index) << c.line;
    }
    EXPECT_EQ(grounding::locate_section_by_line({}, 1), std::nullopt);
}

TEST(Grounding, LocatorAgreesWithTheScanOnArbitraryLists) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<Section> sections;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            const std::uint64_t start = random() % 30;
            const std::uint64_t end = start + random() % 12 - (random() % 5 == 0 ? 3 : 0);
            sections.push_back({std::nullopt, start, end, 0});
        }
        const grounding::SectionLocator locator(sections);
        for (std::uint64_t line = 0; line < 45; ++line) {
            ASSERT_EQ(locator.locate(line), grounding::locate_section_by_line(sections, line))
                << "round " << round << " line " << line;
        }
    }
    const std::vector<Section> edge = {{std::nullopt, 5, std::numeric_limits<std::uint64_t>::max(), 0}};
    EXPECT_EQ(grounding::SectionLocator(edge).locate(std::numeric_limits<std::uint64_t>::max()), 0u);
}

TEST(Grounding, ResolvedMentionsCountForTheInnermostSection) {
    zarnu_test::TempTree t;
    t.file("a.md");
    BaseDirectory base(t.root(), t.root());
    const std::string text =
        "Intro a.md\n"     // 1: before any heading
        "# Top\n"          // 2
        "a.md\n"           // 3
        "## Sub\n"         // 4
        "a.md a.md b.md\n"  // 5: b.md does not resolve
        "# Next\n"         // 6
        "`a.md`\n";        // 7: inline code is not entered
    const MarkdownMetrics m = analyzer::analyze_markdown("doc.md", text, base);
    ASSERT_EQ(m.sections.size(), 4u);
    const Tree tree = parse(text, analyzer::parse_options());
    std::vector<std::uint64_t> counters(m.sections.size(), 0);
    grounding::visit_per_section_resolved_paths(tree, tree.root(), text, base, counters, m.sections, false);
    EXPECT_EQ(counters, (std::vector<std::uint64_t>{1, 1, 2, 0}));
}

TEST(Grounding, VersionLikeTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"1.2", true},   {"V2.0.1", true},  {" V10.0 ", true},     {"v0.0", true},    {"1", false},
        {"1.2.3.4", false}, {"1.2.", false}, {"1..2", false},      {"1.2.3-beta", false}, {"vv1.2", false},
        {".1.2", false}, {"", false},        {"v", false},          {"1.a", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(grounding::is_version_like(text), expected) << text;
}

TEST(Grounding, Percentiles) {
    std::vector<std::uint64_t> values = {40, 10, 30, 20};
    EXPECT_DOUBLE_EQ(section_balance::percentile_u64(values, 0.5), 25.0);
    EXPECT_EQ(values, (std::vector<std::uint64_t>{10, 20, 30, 40}));  // sorted in place
    EXPECT_DOUBLE_EQ(section_balance::percentile_u64(values, 0.95), 38.5);
    std::vector<std::uint64_t> one = {7};
    EXPECT_EQ(section_balance::percentile_u64(one, 0.95), 7.0);
    // Fractions outside [0, 1] take the nearer end.
    EXPECT_EQ(section_balance::percentile_u64(values, 1.5), 40.0);
    EXPECT_EQ(section_balance::percentile_u64(values, -1.0), 10.0);
    EXPECT_EQ(section_balance::percentile_u64(values, std::nan("")), 10.0);

    const double reals[] = {0.5, 0.25, 1.0};
    EXPECT_EQ(grounding::percentile(reals, 0.25), 0.375);
    const double single[] = {0.3};
    EXPECT_EQ(grounding::percentile(single, 0.9), 0.3);
    // NaN counts as equal to its neighbours; the sort stays stable and the
    // ends are still the smallest and the largest number.
    const double with_nan[] = {0.2, std::nan(""), 0.6, 0.4};
    EXPECT_EQ(grounding::percentile(with_nan, 0.0), 0.2);
    EXPECT_EQ(grounding::percentile(with_nan, 1.0), 0.6);
}

}  // namespace
