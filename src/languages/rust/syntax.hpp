#pragma once
// The tree-sitter-rust tree as the Rust front-end reads it: what each symbol
// of the grammar is to the walker, and the file's lexical tokens. The
// grammar's leaves are not the tokens one for one: a literal, a lifetime, a
// label or a comment is several leaves (and the leaves of a raw string leave
// its `r#"` and `"#` out), so this layer makes one token of each.
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>

#include "languages/tree_sitter/symbol_table.hpp"

extern "C" const TSLanguage* tree_sitter_rust(void);

namespace zarnu_rust {

// Node kinds the walker, the token view and the validation look at;
// everything else is Other.
enum class Kind : std::uint8_t {
    Other,
    Block,
    DeclarationList,
    ForExpression,
    WhileExpression,
    LoopExpression,
    IfExpression,
    ElseClause,
    MatchExpression,
    MatchArm,
    TryExpression,
    ReturnExpression,
    BreakExpression,
    ContinueExpression,
    Label,
    BinaryExpression,
    AssignmentExpression,
    CompoundAssignmentExpr,
    UnaryExpression,
    LetChain,
    CallExpression,
    MacroInvocation,
    MacroDefinition,
    LetDeclaration,
    ExpressionStatement,
    StructItem,
    UnionItem,
    FieldDeclaration,
    OrderedFieldDeclarationList,
    FunctionItem,
    FunctionSignatureItem,
    FunctionType,
    ClosureExpression,
    ClosureParameters,
    ImplItem,
    TraitItem,
    Parameters,
    SelfParameter,
    VisibilityModifier,
    AttributeItem,
    LineComment,
    BlockComment,
    SourceFile,
};

// What a token counts as in Halstead.
enum class TokenClass : std::uint8_t {
    None,      // no Halstead entry; the token still marks a code line
    Operator,  // an operator under `text`
    Operand,   // an operand with `label` and the token's source text
    Word,      // an identifier-like leaf, classified by its text (classify_word)
    Comment,   // a comment: line counts only
};

struct SymbolInfo {
    Kind kind = Kind::Other;
    TokenClass token = TokenClass::None;
    bool atomic = false;      // one token over the node's whole range
    bool expression = false;  // an expression of the grammar
    std::string_view text;    // the grammar's name; an operator's text
    std::string_view label;   // an operand's label
};

class SymbolTable {
public:
    const SymbolInfo& operator[](TSSymbol symbol) const noexcept { return infos_[symbol]; }
    TSFieldId field_name() const noexcept { return name_; }
    TSFieldId field_parameters() const noexcept { return parameters_; }
    TSFieldId field_body() const noexcept { return body_; }
    TSFieldId field_type() const noexcept { return type_; }
    TSFieldId field_trait() const noexcept { return trait_; }
    TSFieldId field_alternative() const noexcept { return alternative_; }
    TSFieldId field_operator() const noexcept { return operator_; }
    TSFieldId field_value() const noexcept { return value_; }

private:
    friend const SymbolTable& symbols();
    SymbolTable();
    zarnu_tree_sitter::SymbolTable<SymbolInfo> infos_;
    TSFieldId name_ = 0, parameters_ = 0, body_ = 0, type_ = 0, trait_ = 0, alternative_ = 0, operator_ = 0,
              value_ = 0;
};

// Built once, on first use; read-only afterwards.
const SymbolTable& symbols();

// Whether a child of a parameter list is a parameter: a declared one, `self`,
// `...`, a bare type or `_`; not an attribute, a comment or an error.
bool is_parameter(TSNode child, const SymbolInfo& info) noexcept;

// An identifier-like word by its text: `Self` and the keywords (which the
// grammar leaves as identifiers where it does not know them) are operators,
// the reserved words none, everything else an "Identifier" operand.
struct WordClass {
    TokenClass token;
    std::string_view text;  // the operator's text, or the operand's label
};
WordClass classify_word(std::string_view word) noexcept;

// One lexical token: whitespace is none, and a token of zero width (a node
// the parser inserted) is none either.
struct Token {
    std::uint32_t start = 0;  // byte range [start, end)
    std::uint32_t end = 0;
    std::uint32_t first_row = 0;  // zero-based lines of its ends
    std::uint32_t last_row = 0;
    TokenClass token = TokenClass::None;  // never Word: words are classified
    std::string_view key;                 // the operator's text or the operand's label
};

// The end of the line comment over bytes [start, end): before the line feed
// that the grammar gives a doc comment and the carriage return it gives a
// plain one at a CR LF.
std::uint32_t line_comment_end(std::string_view text, std::uint32_t start, std::uint32_t end) noexcept;

// What the token view does at a node met in a pre-order walk: go down to its
// children, or make it one token, or pass over it (a node of zero width,
// which the parser inserted, is no token). In document order, the tokens so
// made are the file's tokens.
enum class TokenStep : std::uint8_t { Descend, Token, Skip };
TokenStep token_step(TSNode node, const SymbolInfo& info, std::string_view text, Token& out) noexcept;

}  // namespace zarnu_rust
