#include "languages/python/node_kinds.hpp"

#include <array>
#include <utility>

namespace zarnu_python {

namespace {

struct Named {
    std::string_view name;
    Kind kind;
    bool statement;
};

// Named nodes the walker or the token pass looks at.
constexpr std::array kNamed = {
    Named{"module", Kind::Module, false},
    Named{"function_definition", Kind::FunctionDefinition, true},
    Named{"class_definition", Kind::ClassDefinition, true},
    Named{"lambda", Kind::Lambda, false},
    Named{"decorated_definition", Kind::DecoratedDefinition, false},
    Named{"decorator", Kind::Decorator, false},
    Named{"parameters", Kind::Parameters, false},
    Named{"lambda_parameters", Kind::LambdaParameters, false},
    Named{"identifier", Kind::Identifier, false},
    Named{"typed_parameter", Kind::TypedParameter, false},
    Named{"default_parameter", Kind::DefaultParameter, false},
    Named{"typed_default_parameter", Kind::TypedDefaultParameter, false},
    Named{"list_splat_pattern", Kind::ListSplatPattern, false},
    Named{"dictionary_splat_pattern", Kind::DictionarySplatPattern, false},
    Named{"tuple_pattern", Kind::TuplePattern, false},
    Named{"pattern_list", Kind::PatternList, false},
    Named{"list_pattern", Kind::ListPattern, false},
    Named{"attribute", Kind::Attribute, false},
    Named{"if_statement", Kind::IfStatement, true},
    Named{"elif_clause", Kind::ElifClause, false},
    Named{"else_clause", Kind::ElseClause, false},
    Named{"for_statement", Kind::ForStatement, true},
    Named{"while_statement", Kind::WhileStatement, true},
    Named{"except_clause", Kind::ExceptClause, false},
    Named{"match_statement", Kind::MatchStatement, true},
    Named{"case_clause", Kind::CaseClause, false},
    Named{"conditional_expression", Kind::ConditionalExpression, false},
    Named{"for_in_clause", Kind::ForInClause, false},
    Named{"if_clause", Kind::IfClause, false},
    Named{"boolean_operator", Kind::BooleanOperator, false},
    Named{"not_operator", Kind::NotOperator, false},
    Named{"comparison_operator", Kind::ComparisonOperator, false},
    Named{"return_statement", Kind::ReturnStatement, true},
    Named{"raise_statement", Kind::RaiseStatement, true},
    Named{"yield", Kind::Yield, false},
    Named{"call", Kind::Call, false},
    Named{"assignment", Kind::Assignment, false},
    Named{"augmented_assignment", Kind::AugmentedAssignment, false},
    Named{"named_expression", Kind::NamedExpression, false},
    Named{"string", Kind::String, false},
    Named{"interpolation", Kind::Interpolation, false},
    Named{"format_specifier", Kind::FormatSpecifier, false},
    Named{"comment", Kind::Comment, false},
    Named{"line_continuation", Kind::LineContinuation, false},
    // Statements with no other rule.
    Named{"expression_statement", Kind::Other, true},
    Named{"pass_statement", Kind::Other, true},
    Named{"break_statement", Kind::Other, true},
    Named{"continue_statement", Kind::Other, true},
    Named{"import_statement", Kind::Other, true},
    Named{"import_from_statement", Kind::Other, true},
    Named{"future_import_statement", Kind::Other, true},
    Named{"global_statement", Kind::Other, true},
    Named{"nonlocal_statement", Kind::Other, true},
    Named{"delete_statement", Kind::Other, true},
    Named{"assert_statement", Kind::Other, true},
    Named{"print_statement", Kind::Other, true},
    Named{"exec_statement", Kind::Other, true},
    Named{"type_alias_statement", Kind::Other, true},
    Named{"try_statement", Kind::Other, true},
    Named{"with_statement", Kind::Other, true},
};

// Named leaves that are operands, with their labels.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kOperandLeaves = {{
    {"identifier", "Identifier"},
    {"integer", "Number"},
    {"float", "Number"},
    {"true", "True"},
    {"false", "False"},
    {"none", "None"},
    {"ellipsis", "Ellipsis"},
}};

// Anonymous tokens that are no operator: closing brackets, the match
// wildcard and the line-continuation backslash. "__future__" is a name.
constexpr std::array<std::string_view, 5> kNotOperators = {")", "]", "}", "_", "\\"};

// The facts of one symbol, from its name and type.
SymbolInfo describe(std::string_view name, TSSymbolType type) {
    SymbolInfo info;
    info.text = name;
    if (type == TSSymbolTypeRegular) {
        for (const Named& n : kNamed) {
            if (n.name == info.text) {
                info.kind = n.kind;
                info.statement = n.statement;
            }
        }
        for (const auto& [leaf, label] : kOperandLeaves) {
            if (leaf == info.text) {
                info.role = TokenRole::Operand;
                info.label = label;
            }
        }
    } else if (type == TSSymbolTypeAnonymous) {
        if (info.text == "is not" || info.text == "not in") {
            info.role = TokenRole::JoinedOperator;
        } else if (info.text == "__future__") {
            info.role = TokenRole::Operand;
            info.label = "Identifier";
        } else if (!info.text.empty()) {
            info.role = TokenRole::Operator;
            for (std::string_view skip : kNotOperators) {
                if (skip == info.text) info.role = TokenRole::None;
            }
        }
    }
    return info;
}

}  // namespace

SymbolTable::SymbolTable() : infos_(tree_sitter_python(), describe) {
    using zarnu_tree_sitter::field_id;
    const TSLanguage* lang = tree_sitter_python();
    name_ = field_id(lang, "name");
    parameters_ = field_id(lang, "parameters");
    left_ = field_id(lang, "left");
    right_ = field_id(lang, "right");
    operator_ = field_id(lang, "operator");
    object_ = field_id(lang, "object");
    attribute_ = field_id(lang, "attribute");
}

const SymbolTable& symbols() {
    static const SymbolTable table;
    return table;
}

}  // namespace zarnu_python
