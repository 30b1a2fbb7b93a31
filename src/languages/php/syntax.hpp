#pragma once
// The tree-sitter-php tree (its `php` grammar, with inline HTML) as the
// walker reads it: what each symbol is to the walk, and the fields it reads.
#include <tree_sitter/api.h>

#include <cstdint>

#include "languages/tree_sitter/symbol_table.hpp"

extern "C" const TSLanguage* tree_sitter_php(void);

namespace zarnu_php {

// Node kinds the walker tells apart; everything else is Other and only has
// its children walked.
enum class Kind : std::uint8_t {
    Other,
    Skip,  // nothing below it counts: comments, text, types, names of things
    PhpTag,
    Name,
    CompoundStatement,
    ExpressionStatement,
    LogicalLine,  // a statement that counts one logical line and nothing else of its own
    ReturnStatement,
    ExitStatement,
    EchoStatement,
    ClassLike,  // class, interface, trait, enum declaration
    FunctionDefinition,
    MethodDeclaration,
    PropertyDeclaration,
    PropertyElement,
    PropertyHookList,
    EnumCase,
    IfStatement,
    ElseIfClause,
    ElseClause,
    SwitchStatement,
    CaseStatement,
    DefaultStatement,
    Loop,
    TryStatement,
    CatchClause,
    BinaryExpression,
    UnaryOpExpression,
    Assignment,
    UpdateExpression,
    ConditionalExpression,
    MatchExpression,
    MatchConditional,
    MatchDefault,
    FunctionCall,
    MethodCall,  // member, nullsafe member and scoped calls
    ObjectCreation,
    AnonymousClass,
    AnonymousFunction,
    ArrowFunction,
    Branch,  // yield and the four include forms: one B
    ThrowExpression,
    FormalParameters,
    Parameter,
    PromotedParameter,
    Arguments,
    VariadicPlaceholder,
    VisibilityModifier,
    // Parents under which a bare `die` or `exit` is an expression.
    ExpressionHolder,
};

// The space a class-like declaration opens.
enum class ClassLike : std::uint8_t { None, Class, Interface, Trait, Enum };

struct SymbolInfo {
    Kind kind = Kind::Other;
    ClassLike class_like = ClassLike::None;
};

class SymbolTable {
public:
    SymbolTable();

    const SymbolInfo& operator[](TSSymbol symbol) const noexcept { return infos_[symbol]; }
    Kind kind(TSNode node) const noexcept { return infos_[ts_node_symbol(node)].kind; }

    TSFieldId name = 0, body = 0, operator_ = 0, function = 0, arguments = 0, parameters = 0;

private:
    zarnu_tree_sitter::SymbolTable<SymbolInfo> infos_;
};

// Built once, on first use; read-only afterwards.
const SymbolTable& symbols();

}  // namespace zarnu_php
