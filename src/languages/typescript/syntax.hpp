#pragma once
// The tree-sitter JavaScript, TypeScript and TSX trees as the front-end reads
// them: what each symbol of a grammar is to the walker, and the file's tokens.
//
// The three grammars share their node names, except that the TypeScript
// grammars carry an older copy of the JavaScript rules (`public_field_definition`
// where the JavaScript grammar has `field_definition`; no `using`
// declarations), so one description serves all three, each with a symbol
// table of its own.
//
// Tokens: the grammar's leaves, except that a comment is none, a string and
// a regular expression (slash, pattern, slash, flags) are one token each, a
// template is rebuilt into head, middles and tail around its substitutions
// (one token when it has none), `</` and `/>` are two tokens each, and a
// zero-width leaf (one the parser inserted) is none. An identifier spelled
// like one of the language's words (`get`, `of`, `type`…) counts as that word.
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>

#include "languages/tree_sitter/symbol_table.hpp"

extern "C" const TSLanguage* tree_sitter_javascript(void);
extern "C" const TSLanguage* tree_sitter_typescript(void);
extern "C" const TSLanguage* tree_sitter_tsx(void);

namespace zarnu_typescript {

// Node kinds the walker looks at; everything else is Other.
enum class Kind : std::uint8_t {
    Other,
    Program,
    HashBangLine,
    Comment,
    String,
    Regex,
    TemplateString,
    TemplateSubstitution,
    TemplatePiece,  // a fragment or escape sequence of a template
    StatementBlock,
    EmptyStatement,
    ExpressionStatement,
    IfStatement,
    ElseClause,
    DoStatement,
    WhileStatement,
    ForStatement,
    ForInStatement,  // for … in and for … of
    ContinueStatement,
    BreakStatement,
    ReturnStatement,
    WithStatement,
    SwitchStatement,
    SwitchCase,  // a case or the default clause
    ThrowStatement,
    TryStatement,
    CatchClause,
    DebuggerStatement,
    ImportStatement,
    ImportRequireClause,  // `x = require("m")` of `import x = require("m");`
    ExportStatement,
    TernaryExpression,
    BinaryExpression,
    UnaryExpression,
    Assignment,  // plain and compound assignment
    UpdateExpression,
    VariableDeclarator,
    CallExpression,
    NewExpression,
    MemberExpression,
    SubscriptExpression,
    NonNullExpression,  // TypeScript's `a!`
    Import,  // the `import` of `import()` and `import.meta`
    FunctionDeclaration,
    FunctionExpression,
    ArrowFunction,
    FunctionSignature,
    MethodDefinition,
    MethodSignature,  // also an abstract one
    Class,            // declaration or expression, abstract or not
    ClassBody,
    ClassStaticBlock,
    FieldDefinition,
    PropertySignature,
    InterfaceDeclaration,
    TypeAliasDeclaration,
    InternalModule,  // namespace N { … }
    Module,          // module 'm' { … }
    AmbientDeclaration,
    Object,
    FormalParameters,
    RequiredParameter,
    RestPattern,
    This,
    AccessibilityModifier,
    PrivatePropertyIdentifier,
    TypeIdentifier,
    TypeArguments,
    TypeAssertion,  // `<T>x`
    JsxTag,  // opening, closing or self-closing element
};

// What a token counts as in Halstead.
enum class TokenClass : std::uint8_t {
    None,      // no Halstead entry
    Operator,  // an operator under `key`
    Operand,   // an operand with label `key` and the token's source text
};

struct SymbolInfo {
    Kind kind = Kind::Other;
    TokenClass token = TokenClass::None;
    bool word = false;       // an identifier-like leaf, classified by its text
    bool atomic = false;     // one token over the node's whole range
    bool type = false;       // a type node: its tokens count in no Halstead set
    bool split = false;      // `</` or `/>`: two operators, "<" "/" or "/" ">"
    bool jsx_text = false;   // JSX text
    std::string_view key;    // the operator's text or the operand's label
};

// The facts of a grammar's symbols and the fields the walker reads.
class SymbolTable {
public:
    explicit SymbolTable(const TSLanguage* language);

    const SymbolInfo& operator[](TSSymbol symbol) const noexcept { return infos_[symbol]; }

    TSFieldId name = 0, body = 0, parameters = 0, parameter = 0, alternative = 0, operator_ = 0, value = 0,
              arguments = 0, function = 0, property = 0, pattern = 0;

private:
    zarnu_tree_sitter::SymbolTable<SymbolInfo> infos_;
};

// Built once per grammar, on first use; read-only afterwards.
const SymbolTable& symbols(const TSLanguage* language);

// The class of an identifier-like word: one of the language's words takes
// that word's class, anything else is an "Identifier" operand.
struct WordClass {
    TokenClass token;
    std::string_view key;
};
WordClass classify_word(std::string_view word) noexcept;

}  // namespace zarnu_typescript
