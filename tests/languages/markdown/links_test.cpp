// The link analysis: classes of destinations, anchors and their slugs, and
// the records of a document with what was looked up.
#include "languages/markdown/links.hpp"

#include <gtest/gtest.h>

#include "languages/markdown/analyzer.hpp"
#include "record_print.hpp"
#include "temp_tree.hpp"

namespace {

using namespace zarnu_markdown;

TEST(Links, ClassesOfDestinations) {
    const std::pair<const char*, LinkClass> cases[] = {
        {"#usage", LinkClass::Internal},
        {"#", LinkClass::Internal},
        {"guide.md", LinkClass::Relative},
        {"../docs/guide.md#install", LinkClass::Relative},
        {"", LinkClass::Relative},
        {"C:/x.md", LinkClass::Relative},
        {"/docs/guide.md", LinkClass::AbsoluteSameRepo},
        {"https://example.com/a", LinkClass::External},
        {"HTTP://Example.com", LinkClass::External},
        {"//cdn.example.com/x.js", LinkClass::External},
        {"mailto:a@b.c", LinkClass::External},
        {"ftp://files.example.com", LinkClass::External},
        {"https://learn.microsoft.com/en-us/dotnet/", LinkClass::ExternalVendor},
        {"https://docs.python.org/3/library/re.html", LinkClass::ExternalVendor},
        {"https://notdocs.python.org.evil.com/", LinkClass::External},
        {"https://doi.org/10.1000/182", LinkClass::Scholarly},
        {"https://dx.doi.org/10.1000/182", LinkClass::Scholarly},
        {"https://arxiv.org/abs/1706.03762", LinkClass::Scholarly},
        {"doi:10.1000/182", LinkClass::Scholarly},
        {"arXiv:1706.03762", LinkClass::Scholarly},
        {"https://github.com/o/r/issues/12", LinkClass::IssuePr},
        {"https://github.com/o/r/pull/7#discussion", LinkClass::IssuePr},
        {"https://user@github.com:443/o/r/pull/7/", LinkClass::IssuePr},
        {"https://github.com/o/r/issues", LinkClass::External},
        {"https://github.com/o/r/issues/new", LinkClass::External},
        {"https://gitlab.com/group/sub/proj/-/merge_requests/3", LinkClass::IssuePr},
        {"https://gitlab.com/-/issues/3", LinkClass::External},
        {"https://bitbucket.org/o/r/pull-requests/9", LinkClass::IssuePr},
    };
    for (const auto& [destination, expected] : cases) {
        EXPECT_EQ(links::classify_destination(destination), expected) << destination;
    }
}

TEST(Links, HeadingSlugs) {
    const std::pair<const char*, const char*> cases[] = {
        {"Install steps", "install-steps"},
        {"What's new in v2.0?", "whats-new-in-v20"},
        {"C++ & Rust", "c--rust"},
        {"snake_case -- dashes", "snake_case----dashes"},
        {"Ünïcode Überschrift", "ünïcode-überschrift"},
        {"日本語 見出し", "日本語-見出し"},
        {"", ""},
    };
    for (const auto& [heading, slug] : cases) EXPECT_EQ(links::heading_slug(heading), slug) << heading;
}

TEST(Links, AnchorsOfADocument) {
    const std::string text =
        "# Usage\n\n## Usage\n\n### Usage\n\n# Usage-1\n\n## The `run` *command* [here](x.md)\n\n"
        "<a id=\"custom\"></a> <span name='other'>x</span>\n\n<div ID=Plain>\n</div>\n";
    const Tree tree = parse(text, analyzer::parse_options());
    const links::AnchorSet anchors(tree, text);
    for (const char* fragment : {"usage", "usage-1", "usage-2", "usage-1-1", "the-run-command-here", "custom", "other",
                                 "Plain", "Usage", "USAGE-2", "Custom", "the%2Drun-command-here", ""}) {
        EXPECT_TRUE(anchors.has(fragment)) << fragment;
    }
    // A fragment is compared as written, then lower-cased: an anchor with
    // capitals is found only as written.
    for (const char* fragment : {"usage-3", "run", "plain", "x"}) EXPECT_FALSE(anchors.has(fragment)) << fragment;
}

TEST(Links, RecordsOfADocument) {
    zarnu_test::TempTree t;
    t.file("guide.md");
    t.file("wiki/Home.md");
    t.file("img/logo.png");
    BaseDirectory base(t.root(), t.root());
    const std::string text =
        "# Start\n"                                                    // 1
        "[guide](guide.md) [gone](gone.md) [top](#start) [nowhere](#nope)\n"  // 2
        "![logo](img/logo.png) ![](img/none.png)\n"                   // 3
        "[example site](https://example.com) <https://doi.org/10.1/x> <me@example.com>\n"  // 4
        "[[wiki/Home]] [[Missing Page|text]]\n"                       // 5
        "[used][def] [lost][undefined] [shortcut text] note[^1] gap[^2]\n"  // 6
        "\n"                                                           // 7
        "[def]: /abs/path.md\n"                                        // 8
        "[^1]: The note.\n";                                           // 9
    const links::LinkAnalysis a = links::analyze_links(parse(text, analyzer::parse_options()), text, base);
    const std::vector<LinkRecord> expected = {
        {2, LinkClass::Relative, "guide.md", true},
        {2, LinkClass::Relative, "gone.md", false},
        {2, LinkClass::Internal, "#start", true},
        {2, LinkClass::Internal, "#nope", false},
        {3, LinkClass::Relative, "img/logo.png", true},
        {3, LinkClass::Relative, "img/none.png", false},
        {4, LinkClass::External, "https://example.com", std::nullopt},
        {4, LinkClass::Scholarly, "https://doi.org/10.1/x", std::nullopt},
        {4, LinkClass::External, "me@example.com", std::nullopt},
        {5, LinkClass::Relative, "wiki/Home", true},
        {5, LinkClass::Relative, "Missing Page", false},
        {6, LinkClass::AbsoluteSameRepo, "/abs/path.md", std::nullopt},
        {6, LinkClass::UnresolvedReferenceUse, "undefined", false},
        {6, LinkClass::Footnote, "1", true},
        {6, LinkClass::Footnote, "2", false},
        {8, LinkClass::ReferenceDefinition, "/abs/path.md", std::nullopt},
    };
    EXPECT_EQ(a.records, expected);
    EXPECT_EQ(a.total, 15u);
    EXPECT_EQ(a.broken, 6u);
    EXPECT_EQ(a.unchecked, 4u);
    EXPECT_EQ(a.footnote_references, 2u);
    EXPECT_EQ(a.jumps, 11u);  // not the two images and two footnotes
    // Text of their own: guide, gone, top, nowhere, example site, both wiki
    // links, used, lost; and the two autolinks, which say nothing.
    EXPECT_EQ(a.scent_considered, 11u);
    EXPECT_EQ(a.descriptive, 9u);
    EXPECT_EQ(a.weak_unbroken, 2u);
}

TEST(Links, WeakLinkTexts) {
    zarnu_test::TempTree t;
    BaseDirectory base(t.root(), t.root());
    const std::pair<const char*, bool> cases[] = {
        {"[click here](https://x.org)", false},
        {"[this link](https://x.org)", false},
        {"[https://x.org](https://x.org)", false},
        {"[`code`](https://x.org)", false},
        {"[the install guide](https://x.org)", true},
        {"[x.org](https://x.org)", true},
    };
    for (const auto& [text, descriptive] : cases) {
        const links::LinkAnalysis a = links::analyze_links(parse(text, analyzer::parse_options()), text, base);
        EXPECT_EQ(a.descriptive, descriptive ? 1u : 0u) << text;
        EXPECT_EQ(a.weak_unbroken, descriptive ? 0u : 1u) << text;
    }
}

TEST(Links, LookupsStayInsideTheRoot) {
    zarnu_test::TempTree t;
    t.file("outside.md");
    t.file("repo/.git/HEAD");
    t.file("repo/docs/page.md");
    t.file("repo/a%b.md");
    t.file("repo/my file.md");
    std::filesystem::create_symlink("loop", t.path("repo/loop"));
    BaseDirectory base = BaseDirectory::for_document((t.root() / "repo/docs/page.md").string());
    const std::string long_path = std::string(10000, 'x');
    const std::string text = "[a](../../outside.md) [b](../a%25b.md) [c](../my%20file.md) [d](<../my file.md>) "
                             "[e](../loop) [f](" + long_path + ") [g](./page.md?raw=1#top) [h](../docs/)\n";
    const links::LinkAnalysis a = links::analyze_links(parse(text, analyzer::parse_options()), text, base);
    ASSERT_EQ(a.records.size(), 8u);
    const bool expected[] = {false, true, true, true, false, false, true, true};
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].resolved, expected[i]) << a.records[i].destination.substr(0, 40);
    }
}

// A route that leaves the root finds nothing, whether or not the place it
// passes outside exists, so the answer tells nothing about the machine;
// links that stay inside resolve, through symbolic links too.
TEST(Links, RoutesThatLeaveTheRootFindNothing) {
    zarnu_test::TempTree t;
    t.file("probe_exists/x");
    t.file("repo/.git/HEAD");
    t.file("repo/src/a.c");
    t.file("repo/docs/page.md");
    const std::string outside = t.root().string();
    const std::pair<const char*, std::string> links[] = {
        {"repo/docs/p1", "../../probe_exists/../repo/src"},
        {"repo/docs/p2", "../../probe_missing/../repo/src"},
        {"repo/docs/p3", outside + "/probe_exists/../repo/src"},
        {"repo/docs/p4", outside + "/probe_missing/../repo/src"},
        {"repo/docs/p5", "../src"},
        {"repo/docs/chain", "p5/../../docs/p5"},
        {"repo/docs/loop", "loop"},
        {"repo/leaving_docs", "../../probe_exists/../repo/docs"},
        {"repo/linked_docs", "docs"},
    };
    for (const auto& [link, target] : links) std::filesystem::create_symlink(target, t.path(link));

    BaseDirectory base = BaseDirectory::for_document(t.path("repo/docs/page.md").string());
    struct Case {
        const char* target;
        bool found;
    };
    const Case cases[] = {
        {"p1/a.c", false},
        {"p2/a.c", false},
        {"p3/a.c", false},
        {"p4/a.c", false},
        {"../../probe_exists/../repo/src/a.c", false},
        {"../../probe_missing/../repo/src/a.c", false},
        {"../../probe_exists/x", false},
        {"p5/a.c", true},
        {"chain/a.c", true},
        {"loop", false},
        {"../.git/HEAD", false},
        {"../src/", true},
        {"../src/a.c/", false},
        {"absent/../../src/a.c", true},
    };
    for (const Case& c : cases) EXPECT_EQ(base.exists(c.target), c.found) << c.target;

    // A document reached through a link of the work tree: the same rule for
    // the way to its folder.
    BaseDirectory leaving(t.path("repo/leaving_docs"), t.path("repo"));
    EXPECT_FALSE(leaving.exists("page.md"));
    EXPECT_FALSE(leaving.exists("../src/a.c"));
    BaseDirectory linked(t.path("repo/linked_docs"), t.path("repo"));
    EXPECT_TRUE(linked.exists("page.md"));
    EXPECT_TRUE(linked.exists("../src/a.c"));

    BaseDirectory nowhere = BaseDirectory::nowhere();
    EXPECT_FALSE(nowhere.exists("a.c"));
}

}  // namespace
