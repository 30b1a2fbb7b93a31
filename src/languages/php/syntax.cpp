#include "languages/php/syntax.hpp"

#include <array>
#include <string_view>

namespace zarnu_php {

namespace {

struct Named {
    std::string_view name;
    Kind kind;
    ClassLike class_like = ClassLike::None;
};

constexpr auto kNamed = std::to_array<Named>({
    {"comment", Kind::Skip},
    {"text", Kind::Skip},
    {"php_end_tag", Kind::Skip},
    {"string", Kind::Skip},
    {"string_content", Kind::Skip},
    {"integer", Kind::Skip},
    {"float", Kind::Skip},
    {"boolean", Kind::Skip},
    {"null", Kind::Skip},
    {"named_type", Kind::Skip},
    {"optional_type", Kind::Skip},
    {"primitive_type", Kind::Skip},
    {"union_type", Kind::Skip},
    {"intersection_type", Kind::Skip},
    {"disjunctive_normal_form_type", Kind::Skip},
    {"bottom_type", Kind::Skip},
    {"type_list", Kind::Skip},
    {"base_clause", Kind::Skip},
    {"class_interface_clause", Kind::Skip},
    {"namespace_name", Kind::Skip},
    {"qualified_name", Kind::Skip},
    {"relative_name", Kind::Skip},
    {"nowdoc", Kind::Skip},
    {"php_tag", Kind::PhpTag},
    {"name", Kind::Name},
    {"compound_statement", Kind::CompoundStatement},
    {"expression_statement", Kind::ExpressionStatement},
    {"namespace_definition", Kind::LogicalLine},
    {"namespace_use_declaration", Kind::LogicalLine},
    {"const_declaration", Kind::LogicalLine},
    {"declare_statement", Kind::LogicalLine},
    {"goto_statement", Kind::LogicalLine},
    {"named_label_statement", Kind::LogicalLine},
    {"continue_statement", Kind::LogicalLine},
    {"break_statement", Kind::LogicalLine},
    {"global_declaration", Kind::LogicalLine},
    {"function_static_declaration", Kind::LogicalLine},
    {"unset_statement", Kind::LogicalLine},
    {"echo_statement", Kind::EchoStatement},
    {"return_statement", Kind::ReturnStatement},
    {"exit_statement", Kind::ExitStatement},
    {"class_declaration", Kind::ClassLike, ClassLike::Class},
    {"interface_declaration", Kind::ClassLike, ClassLike::Interface},
    {"trait_declaration", Kind::ClassLike, ClassLike::Trait},
    {"enum_declaration", Kind::ClassLike, ClassLike::Enum},
    {"function_definition", Kind::FunctionDefinition},
    {"method_declaration", Kind::MethodDeclaration},
    {"property_declaration", Kind::PropertyDeclaration},
    {"property_element", Kind::PropertyElement},
    {"property_hook_list", Kind::PropertyHookList},
    {"enum_case", Kind::EnumCase},
    {"if_statement", Kind::IfStatement},
    {"else_if_clause", Kind::ElseIfClause},
    {"else_clause", Kind::ElseClause},
    {"switch_statement", Kind::SwitchStatement},
    {"case_statement", Kind::CaseStatement},
    {"default_statement", Kind::DefaultStatement},
    {"while_statement", Kind::Loop},
    {"do_statement", Kind::Loop},
    {"for_statement", Kind::Loop},
    {"foreach_statement", Kind::Loop},
    {"try_statement", Kind::TryStatement},
    {"catch_clause", Kind::CatchClause},
    {"binary_expression", Kind::BinaryExpression},
    {"unary_op_expression", Kind::UnaryOpExpression},
    {"assignment_expression", Kind::Assignment},
    {"reference_assignment_expression", Kind::Assignment},
    {"augmented_assignment_expression", Kind::Assignment},
    {"update_expression", Kind::UpdateExpression},
    {"conditional_expression", Kind::ConditionalExpression},
    {"match_expression", Kind::MatchExpression},
    {"match_conditional_expression", Kind::MatchConditional},
    {"match_default_expression", Kind::MatchDefault},
    {"function_call_expression", Kind::FunctionCall},
    {"member_call_expression", Kind::MethodCall},
    {"nullsafe_member_call_expression", Kind::MethodCall},
    {"scoped_call_expression", Kind::MethodCall},
    {"object_creation_expression", Kind::ObjectCreation},
    {"anonymous_class", Kind::AnonymousClass},
    {"anonymous_function", Kind::AnonymousFunction},
    {"arrow_function", Kind::ArrowFunction},
    {"yield_expression", Kind::Branch},
    {"include_expression", Kind::Branch},
    {"include_once_expression", Kind::Branch},
    {"require_expression", Kind::Branch},
    {"require_once_expression", Kind::Branch},
    {"throw_expression", Kind::ThrowExpression},
    {"formal_parameters", Kind::FormalParameters},
    {"simple_parameter", Kind::Parameter},
    {"variadic_parameter", Kind::Parameter},
    {"property_promotion_parameter", Kind::PromotedParameter},
    {"arguments", Kind::Arguments},
    {"variadic_placeholder", Kind::VariadicPlaceholder},
    {"visibility_modifier", Kind::VisibilityModifier},
    {"parenthesized_expression", Kind::ExpressionHolder},
    {"argument", Kind::ExpressionHolder},
    {"sequence_expression", Kind::ExpressionHolder},
});

}  // namespace

SymbolTable::SymbolTable()
    : infos_(tree_sitter_php(), [](std::string_view name, TSSymbolType type) {
          SymbolInfo info;
          if (type != TSSymbolTypeRegular) return info;
          for (const Named& named : kNamed) {
              if (named.name == name) info = SymbolInfo{named.kind, named.class_like};
          }
          return info;
      }) {
    const TSLanguage* language = tree_sitter_php();
    name = zarnu_tree_sitter::field_id(language, "name");
    body = zarnu_tree_sitter::field_id(language, "body");
    operator_ = zarnu_tree_sitter::field_id(language, "operator");
    function = zarnu_tree_sitter::field_id(language, "function");
    arguments = zarnu_tree_sitter::field_id(language, "arguments");
    parameters = zarnu_tree_sitter::field_id(language, "parameters");
}

const SymbolTable& symbols() {
    static const SymbolTable table;
    return table;
}

}  // namespace zarnu_php
