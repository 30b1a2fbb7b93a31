// The CommonMark 0.31.2 examples, parsed by us and by the reference
// implementation (run by node), must agree in block structure, inline
// structure and text. The examples that differ are listed below with the
// reason; a change in either list fails the test.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "languages/markdown/parser.hpp"
#include "languages/markdown/tree.hpp"
#include "support/run_zarnu.hpp"
#include "support/test_paths.hpp"

namespace {

using namespace zarnu_markdown;
using Json = nlohmann::ordered_json;

bool is_token(NodeKind k) {
    return k == NodeKind::WordPlain || k == NodeKind::WordIdentifierLike || k == NodeKind::WordVersionLike ||
           k == NodeKind::WordPathLike || k == NodeKind::Punctuation;
}

// Our tree in the shape the comparison script reads: text as written, with
// the block quote markers inside it cut out. CommonMark examples nest shallowly, so
// plain recursion serves here.
class ReferenceDump {
public:
    ReferenceDump(const Tree& tree, std::string_view text) : tree_(tree), text_(text) {
        for (std::size_t i = 0; i < tree.link_uses().size(); ++i) uses_[tree.link_uses()[i].node] = i;
        for (const CodeBlock& c : tree.code_blocks()) code_[c.node] = &c;
    }

    Json block(NodeId id) const {
        const NodeData& n = tree_[id];
        Json j;
        switch (n.kind) {
            case NodeKind::Document: j["t"] = "document"; j["c"] = mixed(id); break;
            case NodeKind::Blockquote: j["t"] = "block_quote"; j["c"] = mixed(id); break;
            case NodeKind::List: {
                j["t"] = "list";
                j["ordered"] = (n.flags & kFlagOrdered) != 0;
                j["tight"] = (n.flags & kFlagTight) != 0;
                const NodeId marker = tree_[n.first_child].first_child;
                j["start"] = std::atol(std::string(source(marker)).c_str());
                Json items = Json::array();
                for (NodeId c : tree_.children(id)) items.push_back(block(c));
                j["c"] = items;
                break;
            }
            case NodeKind::ListItem: {
                j["t"] = "item";
                j["c"] = Json::array();
                for (NodeId c : tree_.children(id)) {
                    if (tree_.kind(c) == NodeKind::ListItemBody) j["c"] = mixed(c);
                }
                break;
            }
            case NodeKind::Paragraph: j["t"] = "paragraph"; j["c"] = mixed(id); break;
            case NodeKind::Heading: {
                j["t"] = "heading";
                j["level"] = n.heading_level;
                j["c"] = Json::array();
                for (NodeId c : tree_.children(id)) {
                    if (tree_.kind(c) == NodeKind::HeadingContent) j["c"] = mixed(c);
                }
                break;
            }
            case NodeKind::FencedCode:
            case NodeKind::IndentedCode: {
                const CodeBlock& c = *code_.at(id);
                j["t"] = "code_block";
                j["literal"] = code_text(tree_, c, text_);
                j["info"] = std::string(text_.substr(c.info.start, c.info.end - c.info.start));
                break;
            }
            case NodeKind::HtmlBlock: j["t"] = "html_block"; j["raw"] = without_markers(n.start, n.end); break;
            case NodeKind::ThematicBreak: j["t"] = "thematic_break"; break;
            default: j["t"] = std::string(node_kind_name(n.kind)); j["c"] = mixed(id); break;
        }
        return j;
    }

private:
    const Tree& tree_;
    std::string_view text_;
    std::map<NodeId, std::size_t> uses_;
    std::map<NodeId, const CodeBlock*> code_;

    std::string_view source(NodeId id) const { return text_.substr(tree_[id].start, tree_[id].end - tree_[id].start); }

    void collect_markers(NodeId id, std::vector<Range>& out) const {
        if (tree_.kind(id) == NodeKind::BlockquoteMarker) out.push_back({tree_[id].start, tree_[id].end});
        for (NodeId c : tree_.children(id)) collect_markers(c, out);
    }

    std::string without_markers(std::uint32_t start, std::uint32_t end) const {
        std::vector<Range> markers;
        collect_markers(tree_.root(), markers);
        std::sort(markers.begin(), markers.end(), [](Range a, Range b) { return a.start < b.start; });
        std::string out;
        std::uint32_t cursor = start;
        for (const Range& m : markers) {
            if (m.start < start || m.end > end) continue;
            out.append(text_.substr(cursor, m.start - cursor));
            cursor = m.end;
        }
        out.append(text_.substr(cursor, end - cursor));
        return out;
    }

    // Children that mix blocks and inline content.
    Json mixed(NodeId parent) const {
        Json out = Json::array();
        std::uint32_t run_start = 0;
        std::uint32_t run_end = 0;
        bool in_run = false;
        auto flush = [&] {
            if (in_run) out.push_back({{"t", "text"}, {"raw", without_markers(run_start, run_end)}});
            in_run = false;
        };
        for (NodeId c : tree_.children(parent)) {
            const NodeData& n = tree_[c];
            if (n.kind == NodeKind::BlockquoteMarker || n.kind == NodeKind::LinkReferenceDefinition ||
                n.kind == NodeKind::ListItemMarker) {
                continue;
            }
            if (is_token(n.kind)) {
                if (!in_run) run_start = n.start;
                in_run = true;
                run_end = n.end;
                continue;
            }
            flush();
            out.push_back(inline_node(c));
        }
        flush();
        return out;
    }

    Json inline_node(NodeId id) const {
        const NodeData& n = tree_[id];
        Json j;
        switch (n.kind) {
            case NodeKind::HardBreak: j["t"] = "linebreak"; break;
            case NodeKind::CodeSpan: {
                const NodeData& content = tree_[n.first_child];
                j["t"] = "code";
                j["raw"] = without_markers(content.start, content.end);
                break;
            }
            case NodeKind::InlineHtml: j["t"] = "html_inline"; j["raw"] = without_markers(n.start, n.end); break;
            case NodeKind::Emphasis: j["t"] = "emph"; j["c"] = mixed(id); break;
            case NodeKind::Strong: j["t"] = "strong"; j["c"] = mixed(id); break;
            case NodeKind::Link:
            case NodeKind::Image: {
                j["t"] = n.kind == NodeKind::Link ? "link" : "image";
                const LinkUse& use = tree_.link_uses()[uses_.at(id)];
                Range dest = use.destination;
                Range title = use.title;
                if (use.kind != LinkUseKind::Inline) {
                    const LinkDefinition& def = tree_.definitions()[use.definition];
                    dest = def.destination;
                    title = def.title;
                }
                j["dest"] = std::string(text_.substr(dest.start, dest.end - dest.start));
                if (!title.empty()) j["title"] = without_markers(title.start, title.end);
                for (NodeId c : tree_.children(id)) {
                    if (tree_.kind(c) == NodeKind::LinkLabel) j["c"] = mixed(c);
                }
                if (!j.contains("c")) j["c"] = Json::array();
                break;
            }
            case NodeKind::Autolink: {
                const NodeId address = n.first_child;
                j["t"] = "autolink";
                j["raw"] = std::string(source(address));
                j["email"] = tree_.kind(address) == NodeKind::EmailAutolinkAddress;
                break;
            }
            default: j = block(id); break;
        }
        return j;
    }
};

// CommonMark examples whose trees differ from the reference, by mode, with why.
// CommonMark alone: none.
const std::vector<int> kCoreDifferences = {};

// With the extensions on, these examples read differently on purpose.
const std::map<int, const char*> kExtensionDifferences = {
    {96, "a document that opens with a \"---\" line closed by another is YAML front matter"},
    {98, "\"---\" then \"---\" at the start is an empty YAML front matter, not two thematic breaks"},
    {548, "\"[[foo]]\" inside \"[[[foo]]]\" is a wiki link"},
    {559, "\"[[*foo* bar]]\" is a wiki link, not a bracket around a reference link"},
    {590, "\"[[foo]]\" at the start of the would-be definition is a wiki link"},
};

TEST(CommonMarkExamples, AgreesWithReferenceImplementation) {
    const std::string node = ZARNU_NODE;
    const std::string modules = zarnu_test::env_path("ZARNU_NODE_MODULES");
    const std::string script = zarnu_test::env_path("ZARNU_REFERENCE_SCRIPT");
    ASSERT_FALSE(node.empty()) << "node was not found when the build was configured";
    ASSERT_TRUE(std::filesystem::exists(modules + "/commonmark-spec")) << "run scripts/setup.sh";

    zarnu_test::RunOptions run;
    run.exe = node;
    const auto listed = zarnu_test::run_zarnu({script, modules, "examples"}, run);
    ASSERT_EQ(listed.status, 0) << listed.err;
    const Json examples = Json::parse(listed.out);
    ASSERT_EQ(examples.size(), 652u);

    Json ours;
    for (const auto& [mode, extensions] : {std::pair{"core", false}, std::pair{"extensions", true}}) {
        Json trees = Json::object();
        ParseOptions options;
        options.extensions = extensions;
        for (const Json& ex : examples) {
            const std::string markdown = ex["markdown"];
            const Tree tree = parse(markdown, options);
            trees[std::to_string(ex["number"].get<int>())] = ReferenceDump(tree, markdown).block(tree.root());
        }
        ours[mode] = trees;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zarnu_commonmark_" + std::to_string(::getpid()) + ".json"))
                                 .string();
    {
        std::ofstream out(path, std::ios::binary);
        out << ours.dump();
    }
    const auto compared = zarnu_test::run_zarnu({script, modules, "compare", path}, run);
    std::filesystem::remove(path);
    ASSERT_EQ(compared.status, 0) << compared.err;
    const Json result = Json::parse(compared.out);

    std::vector<int> extension_expected;
    for (const auto& [number, why] : kExtensionDifferences) extension_expected.push_back(number);
    EXPECT_EQ(result["core"].get<std::vector<int>>(), kCoreDifferences) << compared.err;
    EXPECT_EQ(result["extensions"].get<std::vector<int>>(), extension_expected) << compared.err;
}

}  // namespace
