// Timing and robustness tool for the Markdown parser.
//
//   markdown_parse time [--repeat N] FILE...   parse every file, best of N rounds
//   markdown_parse check FILE...               parse each file, check its tree
//   markdown_parse write NAME N FILE           write pathological input NAME of size N
//   markdown_parse names                       list the pathological inputs
//
// `time` loads the files first and times parsing only (the tree is built and
// dropped), printing bytes, milliseconds, MB/s and the node count; freed
// memory stays in the process, so the best round shows the parser's own
// time, not the cost of fresh pages. `check`
// verifies that every node range lies inside the text and inside its parent,
// and prints one line per file.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/parser.hpp"

namespace {

using namespace zarnu_markdown;

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out.append(piece);
    return out;
}

// The inputs the reference implementations' pathological tests use, and a
// few of our own extensions.
const std::vector<std::pair<const char*, std::function<std::string(std::size_t)>>>& pathological() {
    static const std::vector<std::pair<const char*, std::function<std::string(std::size_t)>>> cases = {
        {"nested_strong_emph", [](std::size_t n) { return repeat("*a **a ", n) + "b" + repeat(" a** a*", n); }},
        {"emph_closers", [](std::size_t n) { return repeat("a_ ", n); }},
        {"emph_openers", [](std::size_t n) { return repeat("_a ", n); }},
        {"mismatched_openers_closers", [](std::size_t n) { return repeat("*a_ ", n); }},
        {"openers_closers_multiple_of_3", [](std::size_t n) { return std::string("a**b").append(repeat("c* ", n)); }},
        {"link_closers", [](std::size_t n) { return repeat("a]", n); }},
        {"link_openers", [](std::size_t n) { return repeat("[a", n); }},
        {"link_openers_emph_closers", [](std::size_t n) { return repeat("[ a_", n); }},
        {"bracket_paren", [](std::size_t n) { return repeat("[ (](", n); }},
        {"nested_brackets", [](std::size_t n) { return repeat("[", n) + "a" + repeat("]", n); }},
        {"nested_block_quotes", [](std::size_t n) { return repeat("> ", n) + "a\n"; }},
        {"deeply_nested_lists", [](std::size_t n) {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) s += repeat("  ", std::min<std::size_t>(i, 200)) + "* a\n";
             return s;
         }},
        {"backticks", [](std::size_t n) {
             std::string s;
             for (std::size_t i = 1; i < n && s.size() < n * 8; ++i) s.append(1, 'e').append(i % 2000, '`');
             return s;
         }},
        {"unclosed_links_pointy", [](std::size_t n) { return repeat("[a](<b", n); }},
        {"unclosed_links", [](std::size_t n) { return repeat("[a](b", n); }},
        {"unclosed_comments", [](std::size_t n) { return std::string("</").append(repeat("<!--", n)); }},
        {"less_than", [](std::size_t n) { return repeat("<", n); }},
        {"open_tags", [](std::size_t n) { return repeat("<a b=\"", n); }},
        {"declarations", [](std::size_t n) { return repeat("<!A ", n); }},
        {"unclosed_titles", [](std::size_t n) { return repeat("[a](b (c", n); }},
        {"many_reference_definitions", [](std::size_t n) {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) s.append(1, '[').append(std::to_string(i)).append("]: u\n");
             return s + repeat("[0] ", n);
         }},
        {"links_and_emphasis", [](std::size_t n) { return repeat("word *em* `code` [l](u) ", n); }},
        {"image_openers_then_links", [](std::size_t n) { return repeat("![", n) + repeat("[a](b)", n); }},
        {"table_rows", [](std::size_t n) { return std::string("| a | b |\n|---|---|\n").append(repeat("| x | y |\n", n)); }},
        {"wide_table", [](std::size_t n) { return repeat("|a", n) + "|\n" + repeat("|-", n) + "|\n" + repeat("x\n", n); }},
        {"dollars", [](std::size_t n) { return repeat("$a ", n); }},
        {"wiki_openers", [](std::size_t n) { return repeat("[[a", n); }},
    };
    return cases;
}

struct Count {
    std::size_t nodes = 0;
    bool sound = true;
};

Count inspect(const Tree& tree, std::string_view text) {
    Count c;
    c.nodes = tree.size();
    std::vector<NodeId> stack{tree.root()};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const NodeData& n = tree[id];
        if (n.start > n.end || n.end > text.size()) c.sound = false;
        for (NodeId child : tree.children(id)) {
            if (tree[child].start < n.start || tree[child].end > n.end) c.sound = false;
            stack.push_back(child);
        }
    }
    return c;
}

int usage() {
    std::fprintf(stderr,
                 "usage: markdown_parse time [--repeat N] FILE...\n"
                 "       markdown_parse check FILE...\n"
                 "       markdown_parse write NAME N FILE\n"
                 "       markdown_parse names\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "names") {
        for (const auto& [name, make] : pathological()) std::printf("%s\n", name);
        return 0;
    }
    if (command == "write") {
        if (argc != 5) return usage();
        for (const auto& [name, make] : pathological()) {
            if (name != std::string_view(argv[2])) continue;
            const std::string text = make(std::strtoull(argv[3], nullptr, 10));
            std::ofstream out(argv[4], std::ios::binary);
            out << text;
            return out ? 0 : 1;
        }
        std::fprintf(stderr, "no input named %s\n", argv[2]);
        return 2;
    }
    if (command == "check") {
        int bad = 0;
        for (int i = 2; i < argc; ++i) {
            const std::string text = read_file(argv[i]);
            const auto start = std::chrono::steady_clock::now();
            const Tree tree = parse(text);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const Count c = inspect(tree, text);
            bad += c.sound ? 0 : 1;
            std::printf("%s\t%zu bytes\t%zu nodes\t%.1f ms\t%s\n", argv[i], text.size(), c.nodes, ms,
                        c.sound ? "ok" : "BROKEN");
        }
        return bad == 0 ? 0 : 1;
    }
    if (command == "time") {
        // Keep freed memory in the process: on machines where touching fresh
        // pages is slow, every round after the first then times the parser
        // rather than the page faults.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, -1);
        int i = 2;
        int repeat_count = 5;
        if (i + 1 < argc && std::string_view(argv[i]) == "--repeat") {
            repeat_count = std::max(1, std::atoi(argv[i + 1]));
            i += 2;
        }
        std::vector<std::string> texts;
        std::size_t bytes = 0;
        for (; i < argc; ++i) {
            texts.push_back(read_file(argv[i]));
            bytes += texts.back().size();
        }
        double best = 1e300;
        std::size_t nodes = 0;
        for (int round = 0; round < repeat_count; ++round) {
            nodes = 0;
            const auto start = std::chrono::steady_clock::now();
            for (const auto& t : texts) nodes += parse(t).size();
            best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("files %zu\tbytes %zu\tbest %.1f ms\t%.1f MB/s\tnodes %zu\n", texts.size(), bytes, best,
                    static_cast<double>(bytes) / 1e6 / (best / 1000.0), nodes);
        return 0;
    }
    return usage();
}
