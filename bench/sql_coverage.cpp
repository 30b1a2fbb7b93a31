// What the SQL front-end makes of each file's text (bench/sql_coverage.sh):
// the code bytes that no statement, unparsable segment or client input
// covers, the written and read objects that are keywords or names of called
// functions, and the statements and unparsable segments.
//
//   sql_coverage [--show] [--tree] FILE…
//
// One line per file: dialect, statements, unparsable segments, uncovered
// code bytes, false objects. --show also prints each statement's kind and
// lines, each object, each uncovered run, each unparsable segment, the
// risks and join and CTE flags; --tree prints the segment tree.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "languages/sql/dialect.hpp"
#include "languages/sql/facts.hpp"
#include "languages/sql/parser.hpp"
#include "languages/sql/parser_internal.hpp"
#include "outline.hpp"  // the tree printer of the SQL tests

namespace {

using zarnu_sql::SegmentId;
using K = zarnu_sql::SegmentKind;

// Words that are no table names wherever they stand as one: the parser's
// keywords and the further words that have been taken for objects.
bool keyword_name(std::string_view name) {
    static const std::set<std::string, std::less<>> kMore = {
        "ADD",        "BODY",     "CHECK",   "CLUSTERED", "COLUMN",   "COLUMNS",       "CONSTRAINT", "CREDENTIAL",
        "DATABASE",   "DEFAULT",  "EXISTS",  "FOREIGN",   "FUNCTION", "IF",            "INCLUDE",    "INDEX",
        "INT",        "INTEGER",  "KEY",     "NUMBER",    "OPTIONS",  "PERCENT",       "PRIMARY",    "REFERENCES",
        "SCHEMA",     "SCOPED",   "TABLE",   "TBLPROPERTIES", "TIMESTAMP", "TO",       "TOP",        "TRIGGER",
        "UNIQUE",     "VARCHAR",  "VARCHAR2", "VIEW",
    };
    std::string up;
    for (char c : name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (up.size() < 24 && zarnu_sql::parsing::is_reserved_upper(up)) return true;
    return kMore.contains(up);
}

struct Totals {
    std::size_t statements = 0, unparsable = 0, uncovered = 0, false_objects = 0;
};

Totals measure(const std::string& path, const std::string& text, bool show, bool tree_dump) {
    Totals t;
    const zarnu_sql::SqlDialectChoice choice = zarnu_sql::choose_dialect(text);
    auto parsed = zarnu_sql::parse_sql(text, choice.chosen);
    std::printf("%s\t%s", path.c_str(), std::string(zarnu_sql::dialect_label(choice.chosen)).c_str());
    if (!parsed.tree) {
        std::printf("\tno tree\n");
        t.uncovered = text.size();
        return t;
    }
    const zarnu_sql::SegmentTree& tree = *parsed.tree;
    const zarnu_core::LineIndex lines(text);
    const zarnu_sql::SqlFileFacts f = zarnu_sql::facts::extract(tree, lines, true);
    t.statements = f.statements.size();
    t.unparsable = f.unparsable_segment_count;

    // Covered: what the file's own segments hold (statements, unparsable
    // text, terminators, batch separators, comments, client input).
    std::vector<bool> covered(text.size(), false);
    for (SegmentId child : tree.children(tree.root())) {
        const auto& s = tree[child];
        if (s.kind == K::None) continue;
        for (std::uint32_t b = s.start; b < s.end && b < covered.size(); ++b) covered[b] = true;
    }
    std::string runs;
    for (std::size_t b = 0; b < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[b]);
        if (covered[b] || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++b;
            continue;
        }
        std::size_t e = b;
        while (e < text.size() && !covered[e]) ++e;
        t.uncovered += e - b;
        runs += "  uncovered line " + std::to_string(lines.line_for_offset(static_cast<std::uint32_t>(b))) + ": " +
                text.substr(b, std::min<std::size_t>(e - b, 80)) + "\n";
        b = e;
    }

    // Names of functions called in expressions (select lists, conditions,
    // SET and VALUES lists).
    std::set<std::string> called;
    std::vector<SegmentId> calls;
    for (SegmentId e : zarnu_sql::search(tree, tree.root(),
                                         {K::SelectClauseElement, K::WhereClause, K::SetClause, K::ValuesClause},
                                         {.descend_into_matches = false})) {
        for (SegmentId fn : zarnu_sql::search(tree, e, {K::Function})) calls.push_back(fn);
    }
    for (SegmentId fn : calls) {
        for (SegmentId n : zarnu_sql::search(tree, fn, {K::FunctionName}, {.descend_into_matches = false})) {
            std::string up;
            for (char c : tree.raw(n)) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            called.insert(up);
            break;
        }
    }
    std::string objects;
    for (const auto& item : f.change_risk_items) {
        if (item.kind != zarnu_sql::ChangeRiskKind::WriteObject && item.kind != zarnu_sql::ChangeRiskKind::ReadObject) {
            continue;
        }
        const std::string name = text.substr(item.start_byte, item.end_byte - item.start_byte);
        std::string up;
        for (char c : name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        // A keyword standing alone as a name, or the name of a called
        // function that is not the object of DROP FUNCTION.
        bool dropped_function = false;
        for (SegmentId d : zarnu_sql::search(tree, tree.root(), {K::DropFunctionStatement})) {
            for (SegmentId n : zarnu_sql::search(tree, d, {K::FunctionName})) {
                dropped_function = dropped_function || (tree[n].start == item.start_byte && tree[n].end == item.end_byte);
            }
        }
        bool function_segment = false;
        for (SegmentId n : zarnu_sql::search(tree, tree.root(), {K::FunctionName})) {
            function_segment = function_segment || (tree[n].start == item.start_byte && tree[n].end == item.end_byte);
        }
        const bool qualified = name.find('.') != std::string::npos;
        const bool bad = (!qualified && keyword_name(name)) ||
                         ((called.contains(up) || function_segment) && !dropped_function);
        if (bad) ++t.false_objects;
        objects += std::string("  ") + (item.kind == zarnu_sql::ChangeRiskKind::WriteObject ? "write " : "read ") + name +
                   " (line " + std::to_string(item.start_line) + ")" +
                   (bad ? "   <-- keyword or function" : "") + "\n";
    }
    std::printf("\t%zu statements\t%zu unparsable\t%zu uncovered\t%zu false objects\n", t.statements, t.unparsable,
                t.uncovered, t.false_objects);
    if (show) {
        for (const auto& s : f.statements) {
            std::printf("  %u-%u %s: %s\n", s.start_line, s.end_line,
                        std::string(zarnu_sql::statement_kind_label(s.kind)).c_str(),
                        text.substr(s.start_byte, std::min<std::size_t>(s.end_byte - s.start_byte, 60)).c_str());
        }
        std::printf("%s%s", objects.c_str(), runs.c_str());
        for (SegmentId u : zarnu_sql::search(tree, tree.root(), {K::Unparsable}, {.descend_into_matches = false})) {
            std::string raw(tree.raw(u).substr(0, 80));
            for (char& c : raw) c = c == '\n' ? ' ' : c;
            std::printf("  unparsable line %u: %s\n", lines.line_for_offset(tree[u].start), raw.c_str());
        }
        std::printf("  joins %u, non-equi %u, without condition %u, lateral %u; unused CTEs %u\n", f.join_count,
                    f.join_non_equi_count, f.join_missing_condition_count, f.join_lateral_count, f.cte_unused_count);
        for (const auto& item : f.change_risk_items) {
            if (item.kind == zarnu_sql::ChangeRiskKind::WriteObject || item.kind == zarnu_sql::ChangeRiskKind::ReadObject) {
                continue;
            }
            std::printf("  risk %s line %u\n", std::string(zarnu_sql::change_risk_kind_label(item.kind)).c_str(),
                        item.start_line);
        }
    }
    if (tree_dump) std::printf("%s\n", zarnu_sql_test::outline(tree, tree.root()).c_str());
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    bool show = false, tree_dump = false;
    Totals all;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--show" || arg == "--tree") {
            (arg == "--show" ? show : tree_dump) = true;
            continue;
        }
        std::ifstream in(arg, std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << arg << "\n";
            return 2;
        }
        std::stringstream buf;
        buf << in.rdbuf();
        const Totals t = measure(arg, buf.str(), show, tree_dump);
        all.statements += t.statements;
        all.unparsable += t.unparsable;
        all.uncovered += t.uncovered;
        all.false_objects += t.false_objects;
    }
    std::printf("total\t%zu statements\t%zu unparsable\t%zu uncovered\t%zu false objects\n", all.statements,
                all.unparsable, all.uncovered, all.false_objects);
    return 0;
}
