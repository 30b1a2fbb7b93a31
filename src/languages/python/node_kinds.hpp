#pragma once
// What the Python front-end knows about each symbol of the tree-sitter-python
// grammar, looked up by the node's public symbol id.
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>

#include "languages/tree_sitter/symbol_table.hpp"

extern "C" const TSLanguage* tree_sitter_python(void);

namespace zarnu_python {

// Node kinds the walker and the token pass react to; everything else is Other.
enum class Kind : std::uint8_t {
    Other,
    Module,
    FunctionDefinition,
    ClassDefinition,
    Lambda,
    DecoratedDefinition,
    Decorator,
    Parameters,
    LambdaParameters,
    Identifier,
    TypedParameter,
    DefaultParameter,
    TypedDefaultParameter,
    ListSplatPattern,
    DictionarySplatPattern,
    TuplePattern,
    PatternList,
    ListPattern,
    Attribute,
    IfStatement,
    ElifClause,
    ElseClause,
    ForStatement,
    WhileStatement,
    ExceptClause,
    MatchStatement,
    CaseClause,
    ConditionalExpression,
    ForInClause,
    IfClause,
    BooleanOperator,
    NotOperator,
    ComparisonOperator,
    ReturnStatement,
    RaiseStatement,
    Yield,
    Call,
    Assignment,
    AugmentedAssignment,
    NamedExpression,
    String,
    Interpolation,
    FormatSpecifier,
    Comment,
    LineContinuation,
};

// How the token pass treats a node.
enum class TokenRole : std::uint8_t {
    None,            // no Halstead entry (a leaf still marks a code line)
    Operator,        // a leaf counted as the operator named by its text
    JoinedOperator,  // "is not" / "not in": one operator, children skipped
    Operand,         // a leaf counted as an operand with `label`
};

struct SymbolInfo {
    Kind kind = Kind::Other;
    TokenRole role = TokenRole::None;
    bool statement = false;   // counts one logical line
    std::string_view text;    // the grammar's name of the symbol
    std::string_view label;   // operand label
};

class SymbolTable {
public:
    const SymbolInfo& operator[](TSSymbol symbol) const noexcept { return infos_[symbol]; }
    TSFieldId field_name() const noexcept { return name_; }
    TSFieldId field_parameters() const noexcept { return parameters_; }
    TSFieldId field_left() const noexcept { return left_; }
    TSFieldId field_right() const noexcept { return right_; }
    TSFieldId field_operator() const noexcept { return operator_; }
    TSFieldId field_object() const noexcept { return object_; }
    TSFieldId field_attribute() const noexcept { return attribute_; }

private:
    friend const SymbolTable& symbols();
    SymbolTable();
    zarnu_tree_sitter::SymbolTable<SymbolInfo> infos_;
    TSFieldId name_ = 0, parameters_ = 0, left_ = 0, right_ = 0, operator_ = 0, object_ = 0, attribute_ = 0;
};

// Built once, on first use; read-only afterwards.
const SymbolTable& symbols();

}  // namespace zarnu_python
