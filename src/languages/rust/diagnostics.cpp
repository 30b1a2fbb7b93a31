#include "languages/rust/diagnostics.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <utility>

#include "core/utf8.hpp"
#include "languages/rust/syntax.hpp"
#include "languages/tree_sitter/parser.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_rust {

namespace {

using zarnu_tree_sitter::parser::kMaxSyntaxDiagnostics;

// How a message names a token: a keyword or punctuation by its text, a
// named token by its kind, bytes the grammar has no token for by their first
// character.
std::string describe(TSNode leaf, std::string_view text) {
    if (ts_node_is_error(leaf)) {
        const std::string_view bytes =
            zarnu_tree_sitter::byte_slice(text, ts_node_start_byte(leaf), ts_node_end_byte(leaf));
        if (bytes.empty()) return "end of file";
        const std::size_t length = zarnu_core::utf8::sequence_length(bytes, 0);
        if (length == 0) return "byte";
        return fmt::format("character U+{:04X}",
                           static_cast<std::uint32_t>(zarnu_core::utf8::decode(bytes, 0, length)));
    }
    if (!ts_node_is_named(leaf)) return fmt::format("`{}`", ts_node_type(leaf));
    std::string kind = ts_node_type(leaf);
    for (char& c : kind) {
        if (c == '_') c = ' ';
    }
    return kind;
}

// The first token of an ERROR node: the one the parser could not take.
TSNode first_token(TSNode node) {
    const SymbolTable& table = symbols();
    while (!table[ts_node_symbol(node)].atomic && ts_node_child_count(node) != 0) node = ts_node_child(node, 0);
    return node;
}

std::uint32_t line_of(TSNode node) { return ts_node_start_point(node).row + 1; }

}  // namespace

void SyntaxErrors::parse_error(TSNode node, std::string_view text) {
    if (parse_.size() >= kMaxSyntaxDiagnostics) return;
    if (ts_node_is_missing(node)) {
        parse_.push_back(fmt::format("missing {} at line {}", describe(node, text), line_of(node)));
    } else {
        parse_.push_back(fmt::format("unexpected {} at line {}", describe(first_token(node), text), line_of(node)));
    }
}

void SyntaxErrors::invalid(std::string message) {
    if (invalid_.size() < kMaxSyntaxDiagnostics) invalid_.push_back(std::move(message));
}

void SyntaxErrors::self_not_first(TSNode parameter) {
    invalid(fmt::format("`self` parameter not first at line {}", line_of(parameter)));
}

void SyntaxErrors::self_outside_impl_or_trait(TSNode parameter) {
    invalid(fmt::format("`self` parameter outside an `impl` or trait at line {}", line_of(parameter)));
}

void SyntaxErrors::visibility_in_trait(TSNode visibility) {
    invalid(fmt::format("visibility qualifier on a trait item at line {}", line_of(visibility)));
}

void SyntaxErrors::visibility_in_trait_impl(TSNode visibility) {
    invalid(fmt::format("visibility qualifier on an item of a trait impl at line {}", line_of(visibility)));
}

std::vector<zarnu_core::ParseDiagnostic> SyntaxErrors::take(std::string_view code_prefix) && {
    std::vector<zarnu_core::ParseDiagnostic> out;
    const std::string code = fmt::format("{}.syntax_error", code_prefix);
    for (std::vector<std::string>* list : {&parse_, &invalid_}) {
        for (std::string& message : *list) {
            if (out.size() >= kMaxSyntaxDiagnostics) return out;
            out.push_back({zarnu_core::DiagnosticSeverity::Error, code, std::move(message), std::nullopt});
        }
    }
    return out;
}

}  // namespace zarnu_rust
