#include "languages/antlr/diagnostics.hpp"

#include <algorithm>
#include <unordered_set>

#include "ParserRuleContext.h"
#include "Token.h"
#include "languages/antlr/tree_nodes.hpp"

namespace zarnu_antlr::diagnostics {

namespace {

// Calls `visit` with the token of each error node of `tree` in pre-order
// while `go_on` holds.
template <class GoOn, class Visit>
void for_each_error_node(antlr4::tree::ParseTree* tree, GoOn go_on, Visit visit) {
    // Children are pushed in reverse, so they come off the stack in order.
    std::vector<antlr4::tree::ParseTree*> stack;
    if (tree != nullptr) stack.push_back(tree);
    while (!stack.empty() && go_on()) {
        antlr4::tree::ParseTree* node = stack.back();
        stack.pop_back();
        // By exact type (see classify): two dynamic casts a node took
        // about 2% of a run over Kotlin sources.
        const ClassifiedNode c = classify(node);
        if (c.kind == NodeKind::Error) {
            visit(c.token);
            continue;
        }
        if (c.kind != NodeKind::Rule) continue;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
    }
}

zarnu_core::ParseDiagnostic error_diagnostic(const std::string& code, std::string message) {
    return {zarnu_core::DiagnosticSeverity::Error, code, std::move(message), std::nullopt};
}

}  // namespace

void collect_into(antlr4::tree::ParseTree* tree, const std::string& code,
                  std::vector<zarnu_core::ParseDiagnostic>& out) {
    for_each_error_node(
        tree, [&out] { return out.size() < kMaxDiagnostics; },
        [&](const antlr4::Token* token) {
            const std::size_t line = token != nullptr ? token->getLine() : 0;
            out.push_back(error_diagnostic(code, "ANTLR error node at line " + std::to_string(line)));
        });
}

void collect_error_places(antlr4::tree::ParseTree* tree, std::vector<ErrorPlace>& out) {
    for_each_error_node(
        tree, [] { return true; },
        [&out](const antlr4::Token* token) {
            if (token == nullptr) {
                out.push_back({});
            } else {
                out.push_back({token->getLine(), token->getCharPositionInLine()});
            }
        });
}

std::vector<zarnu_core::ParseDiagnostic> syntax_diagnostics(const std::string& code,
                                                            const std::vector<ErrorPlace>& error_nodes,
                                                            const ErrorReports& reports) {
    struct Entry {
        std::size_t line;
        bool error_node;
    };
    std::vector<Entry> entries;
    std::unordered_set<std::size_t> lines;
    for (const ErrorPlace& place : error_nodes) {
        const std::size_t line = reports.line_of(place);
        entries.push_back({line, true});
        lines.insert(line);
    }
    // A report whose line has an error node is told by that node.
    for (const ErrorPlace& place : reports.places) {
        const std::size_t line = reports.line_of(place);
        if (lines.insert(line).second) entries.push_back({line, false});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.line < b.line; });
    if (entries.size() > kMaxDiagnostics) entries.resize(kMaxDiagnostics);

    std::vector<zarnu_core::ParseDiagnostic> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) {
        out.push_back(error_diagnostic(code, (e.error_node ? "ANTLR error node at line " : "ANTLR syntax error at line ") +
                                                 std::to_string(e.line)));
    }
    return out;
}

}  // namespace zarnu_antlr::diagnostics
