#include "languages/rust/syntax.hpp"

#include <algorithm>
#include <array>

#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_rust {

namespace {

using zarnu_tree_sitter::byte_slice;

struct Named {
    std::string_view name;
    Kind kind;
};

// Named nodes the front-end tells apart.
constexpr std::array kNamed = {
    Named{"source_file", Kind::SourceFile},
    Named{"block", Kind::Block},
    Named{"declaration_list", Kind::DeclarationList},
    Named{"for_expression", Kind::ForExpression},
    Named{"while_expression", Kind::WhileExpression},
    Named{"loop_expression", Kind::LoopExpression},
    Named{"if_expression", Kind::IfExpression},
    Named{"else_clause", Kind::ElseClause},
    Named{"match_expression", Kind::MatchExpression},
    Named{"match_arm", Kind::MatchArm},
    Named{"try_expression", Kind::TryExpression},
    Named{"return_expression", Kind::ReturnExpression},
    Named{"break_expression", Kind::BreakExpression},
    Named{"continue_expression", Kind::ContinueExpression},
    Named{"label", Kind::Label},
    Named{"binary_expression", Kind::BinaryExpression},
    Named{"assignment_expression", Kind::AssignmentExpression},
    Named{"compound_assignment_expr", Kind::CompoundAssignmentExpr},
    Named{"unary_expression", Kind::UnaryExpression},
    Named{"let_chain", Kind::LetChain},
    Named{"call_expression", Kind::CallExpression},
    Named{"macro_invocation", Kind::MacroInvocation},
    Named{"macro_definition", Kind::MacroDefinition},
    Named{"let_declaration", Kind::LetDeclaration},
    Named{"expression_statement", Kind::ExpressionStatement},
    Named{"struct_item", Kind::StructItem},
    Named{"union_item", Kind::UnionItem},
    Named{"field_declaration", Kind::FieldDeclaration},
    Named{"ordered_field_declaration_list", Kind::OrderedFieldDeclarationList},
    Named{"function_item", Kind::FunctionItem},
    Named{"function_signature_item", Kind::FunctionSignatureItem},
    Named{"function_type", Kind::FunctionType},
    Named{"closure_expression", Kind::ClosureExpression},
    Named{"closure_parameters", Kind::ClosureParameters},
    Named{"impl_item", Kind::ImplItem},
    Named{"trait_item", Kind::TraitItem},
    Named{"parameters", Kind::Parameters},
    Named{"self_parameter", Kind::SelfParameter},
    Named{"visibility_modifier", Kind::VisibilityModifier},
    Named{"attribute_item", Kind::AttributeItem},
    Named{"line_comment", Kind::LineComment},
    Named{"block_comment", Kind::BlockComment},
};

// The expressions of the grammar (its `_expression` and `_literal` sets).
constexpr auto kExpressions = std::to_array<std::string_view>({
    "array_expression", "assignment_expression", "async_block", "await_expression", "binary_expression", "block",
    "break_expression", "call_expression", "closure_expression", "compound_assignment_expr", "const_block",
    "continue_expression", "field_expression", "for_expression", "gen_block", "generic_function", "identifier",
    "if_expression", "index_expression", "loop_expression", "macro_invocation", "match_expression", "metavariable",
    "parenthesized_expression", "range_expression", "reference_expression", "return_expression", "scoped_identifier",
    "self", "struct_expression", "try_block", "try_expression", "tuple_expression", "type_cast_expression",
    "unary_expression", "unit_expression", "unsafe_block", "while_expression", "yield_expression", "boolean_literal",
    "char_literal", "float_literal", "integer_literal", "raw_string_literal", "string_literal",
});

struct Leaf {
    std::string_view name;
    TokenClass token;
    std::string_view key;  // operator text or operand label
    bool atomic;
};

// Named leaves, and the named nodes that are one token.
constexpr std::array kLeaves = {
    Leaf{"identifier", TokenClass::Word, {}, false},
    Leaf{"type_identifier", TokenClass::Word, {}, false},
    Leaf{"field_identifier", TokenClass::Word, {}, false},
    Leaf{"shorthand_field_identifier", TokenClass::Word, {}, false},
    Leaf{"primitive_type", TokenClass::Word, {}, false},
    Leaf{"metavariable", TokenClass::Word, {}, false},
    Leaf{"self", TokenClass::Operator, "self", false},
    Leaf{"super", TokenClass::Operator, "super", false},
    Leaf{"crate", TokenClass::Operator, "crate", false},
    Leaf{"mutable_specifier", TokenClass::Operator, "mut", false},
    Leaf{"integer_literal", TokenClass::Operand, "Number", false},
    Leaf{"float_literal", TokenClass::Operand, "Number", false},
    Leaf{"char_literal", TokenClass::Operand, "Char", true},
    Leaf{"string_literal", TokenClass::Operand, "String", true},
    Leaf{"raw_string_literal", TokenClass::Operand, "String", true},
    Leaf{"lifetime", TokenClass::Operand, "Lifetime", true},
    Leaf{"label", TokenClass::Operand, "Lifetime", true},
    Leaf{"line_comment", TokenClass::Comment, {}, true},
    Leaf{"block_comment", TokenClass::Comment, {}, true},
};

// The keywords that are operators, under their own text.
constexpr auto kKeywordOperators = std::to_array<std::string_view>({
    "Self", "as",  "async", "await", "break", "const", "continue", "crate",  "dyn",    "else",
    "enum", "extern", "fn", "for",   "if",    "impl",  "in",       "let",    "loop",   "match",
    "mod",  "move", "mut",  "pub",   "ref",   "return", "self",    "static", "struct", "super",
    "trait", "type", "unsafe", "use", "where", "while", "yield",
});

// Punctuation that is an operator, under its own text. `)`, `]`, `}`, `#`,
// `_`, `...` and `$` are none.
constexpr auto kPunctuationOperators = std::to_array<std::string_view>({
    ";", ",", "(",  "{",  "[",  "<",  ">",  "@",  "~",  "?",  "&",  "|",  "+",  "*",   "/",  "^",
    "%", ".", "..", "..=", ":", "::", "=",  "==", "=>", "!",  "!=", "-",  "->", "<=",  ">=", "+=",
    "-=", "|=", "&=", "^=", "/=", "*=", "%=", "&&", "||", "<<", ">>", "<<=", ">>=",
});

// Reserved words: a token that is neither operator nor operand.
constexpr auto kReserved = std::to_array<std::string_view>({
    "abstract", "become", "box", "do", "final", "macro", "override", "priv", "typeof", "unsized", "virtual",
});

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

template <std::size_t N>
constexpr std::array<std::string_view, N> sorted(std::array<std::string_view, N> list) {
    std::sort(list.begin(), list.end());
    return list;
}

constexpr auto kSortedKeywords = sorted(kKeywordOperators);
constexpr auto kSortedReserved = sorted(kReserved);

// The entry of `list` (sorted) equal to `word`, or an empty view.
template <std::size_t N>
std::string_view find_sorted(const std::array<std::string_view, N>& list, std::string_view word) noexcept {
    auto it = std::lower_bound(list.begin(), list.end(), word);
    return it != list.end() && *it == word ? *it : std::string_view();
}

// The facts of one symbol, from its name and type.
SymbolInfo describe(std::string_view name, TSSymbolType type) {
    SymbolInfo info;
    info.text = name;
    if (type == TSSymbolTypeRegular) {
        for (const Named& n : kNamed) {
            if (n.name == info.text) info.kind = n.kind;
        }
        info.expression = contains(kExpressions, info.text);
        for (const Leaf& leaf : kLeaves) {
            if (leaf.name != info.text) continue;
            info.token = leaf.token;
            info.atomic = leaf.atomic;
            if (leaf.token == TokenClass::Operator) info.text = leaf.key;
            if (leaf.token == TokenClass::Operand) info.label = leaf.key;
        }
    } else if (type == TSSymbolTypeAnonymous) {
        if (info.text == "true" || info.text == "false") {
            info.token = TokenClass::Operand;
            info.label = info.text == "true" ? "True" : "False";
        } else if (contains(kKeywordOperators, info.text) || contains(kPunctuationOperators, info.text)) {
            info.token = TokenClass::Operator;
        }
    }
    return info;
}

}  // namespace

SymbolTable::SymbolTable() : infos_(tree_sitter_rust(), describe) {
    using zarnu_tree_sitter::field_id;
    const TSLanguage* lang = tree_sitter_rust();
    name_ = field_id(lang, "name");
    parameters_ = field_id(lang, "parameters");
    body_ = field_id(lang, "body");
    type_ = field_id(lang, "type");
    trait_ = field_id(lang, "trait");
    alternative_ = field_id(lang, "alternative");
    operator_ = field_id(lang, "operator");
    value_ = field_id(lang, "value");
}

const SymbolTable& symbols() {
    static const SymbolTable table;
    return table;
}

WordClass classify_word(std::string_view word) noexcept {
    // Every keyword is 2 to 8 bytes long.
    if (word.size() >= 2 && word.size() <= 8) {
        if (std::string_view k = find_sorted(kSortedKeywords, word); !k.empty()) return {TokenClass::Operator, k};
        if (!find_sorted(kSortedReserved, word).empty()) return {TokenClass::None, {}};
    }
    if (word == "true") return {TokenClass::Operand, "True"};
    if (word == "false") return {TokenClass::Operand, "False"};
    return {TokenClass::Operand, "Identifier"};
}

bool is_parameter(TSNode child, const SymbolInfo& info) noexcept {
    if (!ts_node_is_named(child)) return info.text == "_";
    if (ts_node_is_error(child) || ts_node_is_missing(child)) return false;
    return info.kind != Kind::AttributeItem && info.kind != Kind::LineComment && info.kind != Kind::BlockComment;
}

std::uint32_t line_comment_end(std::string_view text, std::uint32_t start, std::uint32_t end) noexcept {
    end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(text.size()));
    if (end > start && text[end - 1] == '\n') --end;
    if (end > start && text[end - 1] == '\r') --end;
    return end;
}

TokenStep token_step(TSNode node, const SymbolInfo& info, std::string_view text, Token& out) noexcept {
    std::uint32_t s = ts_node_start_byte(node);
    std::uint32_t e = std::min<std::uint32_t>(ts_node_end_byte(node), static_cast<std::uint32_t>(text.size()));
    out.start = s;
    out.first_row = ts_node_start_point(node).row;
    // An empty closure parameter list `||` is one token, not its two bars.
    if (info.kind == Kind::ClosureParameters) {
        if (byte_slice(text, s, e) != "||") return TokenStep::Descend;
        out.end = e;
        out.last_row = out.first_row;
        out.token = TokenClass::Operator;
        out.key = "||";
        return TokenStep::Token;
    }
    if (!info.atomic && ts_node_child_count(node) != 0) return TokenStep::Descend;
    if (e <= s) return TokenStep::Skip;
    out.token = info.token;
    out.key = info.token == TokenClass::Operator ? info.text : info.label;
    out.last_row = ts_node_end_point(node).row;
    if (info.kind == Kind::LineComment) {
        e = line_comment_end(text, s, e);
        out.last_row = out.first_row;
    } else if (info.token == TokenClass::Word) {
        const WordClass word = classify_word(byte_slice(text, s, e));
        out.token = word.token;
        out.key = word.text;
    }
    out.end = e;
    return TokenStep::Token;
}

}  // namespace zarnu_rust
