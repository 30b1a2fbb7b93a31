#include "languages/powershell/rules.hpp"

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/saturate.hpp"
#include "languages/tree_sitter/languages.hpp"
#include "languages/tree_sitter/symbol_table.hpp"
#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_powershell {

using zarnu_tree_sitter::for_each_child;
using zarnu_tree_sitter::SymbolSet;
using zarnu_tree_sitter::rule_walker::CognitiveFact;
using zarnu_tree_sitter::rule_walker::LineFact;
using zarnu_tree_sitter::rule_walker::NodeFacts;
using zarnu_tree_sitter::rule_walker::SpaceOpening;

namespace {

// Node types whose facts depend on their children as well.
enum class Special : std::uint8_t { None, FlowControl };

struct Rule {
    NodeFacts facts;
    Special special = Special::None;
};

using RuleTable = std::unordered_map<std::string_view, Rule>;

RuleTable build_rules() {
    RuleTable table;
    auto set = [&](std::initializer_list<const char*> types, Rule rule) {
        for (const char* type : types) table[type] = rule;
    };
    auto facts = [](CognitiveFact cognitive, LineFact line) {
        NodeFacts f;
        f.cognitive = std::move(cognitive);
        f.line = line;
        return f;
    };

    // Structure and control flow.
    {
        NodeFacts f = facts(CognitiveFact::nesting_increment(), LineFact::Logical);
        f.decision = true;
        f.abc_condition = true;
        set({"if_statement", "foreach_statement", "for_statement", "while_statement", "do_statement"}, {f});
    }
    set({"switch_statement"}, {facts(CognitiveFact::nesting_increment(), LineFact::Logical)});
    {
        NodeFacts f = facts(CognitiveFact::none(), LineFact::Code);
        f.decision = true;
        f.abc_condition = true;
        set({"switch_clause"}, {f});
    }
    {
        NodeFacts f = facts(CognitiveFact::flat_increment(), LineFact::Code);
        f.decision = true;
        f.abc_condition = true;
        set({"elseif_clause"}, {f});
    }
    set({"else_clause", "finally_clause"}, {facts(CognitiveFact::flat_increment(), LineFact::Code)});
    {
        NodeFacts f = facts(CognitiveFact::flat_increment(), LineFact::Logical);
        f.decision = true;
        f.abc_condition = true;
        set({"trap_statement"}, {f});
    }
    {
        NodeFacts f = facts(CognitiveFact::nesting_increment(), LineFact::Code);
        f.decision = true;
        f.abc_condition = true;
        set({"catch_clause", "ternary_expression", "ternary_argument_expression", "null_coalesce_expression",
             "null_coalesce_argument_expression"},
            {f});
    }
    {
        NodeFacts f = facts(CognitiveFact::enter_function(), LineFact::Logical);
        f.opens_space = true;
        set({"function_statement"}, {f});
        f.class_member = true;
        set({"class_method_definition"}, {f});
    }
    {
        NodeFacts f = facts(CognitiveFact::enter_closure(), LineFact::Code);
        f.opens_space = true;
        set({"script_block_expression"}, {f});
    }
    set({"try_statement", "data_statement", "enum_statement"}, {facts(CognitiveFact::none(), LineFact::Logical)});
    {
        NodeFacts f = facts(CognitiveFact::none(), LineFact::Logical);
        f.opens_space = true;
        set({"class_statement"}, {f});
    }
    {
        NodeFacts f = facts(CognitiveFact::none(), LineFact::Logical);
        f.class_member = true;
        set({"class_property_definition"}, {f});
    }
    set({"flow_control_statement"}, {facts(CognitiveFact::none(), LineFact::Logical), Special::FlowControl});
    {
        NodeFacts f;
        f.abc_condition = true;
        set({"comparison_expression", "comparison_argument_expression"}, {f});
    }
    {
        NodeFacts f;
        f.abc_branch = true;
        set({"command", "invocation_expression"}, {f});
    }
    {
        NodeFacts f = facts(CognitiveFact::reset_booleans(), LineFact::Code);
        f.abc_assignment = true;
        set({"assignment_expression"}, {f});
    }
    {
        NodeFacts f;
        f.abc_assignment = true;
        set({"pre_increment_expression", "pre_decrement_expression", "post_increment_expression",
             "post_decrement_expression"},
            {f});
    }

    // Boolean sequences.
    set({"pipeline"}, {facts(CognitiveFact::reset_then_booleans(), LineFact::Logical)});
    {
        NodeFacts f;
        f.cognitive = CognitiveFact::booleans();
        set({"logical_expression", "logical_argument_expression"}, {f});
    }

    // Tokens.
    {
        NodeFacts f;
        f.decision = true;
        f.abc_condition = true;
        f.is_operator = true;
        set({"&&", "||", "-and", "-or"}, {f});
    }
    {
        NodeFacts f;
        f.abc_condition = true;
        f.is_operator = true;
        set({"-xor"}, {f});
    }
    {
        NodeFacts f;
        f.is_operator = true;
        f.cognitive = CognitiveFact::not_operator();
        set({"-not", "!", "-bnot"}, {f});
        f.cognitive = CognitiveFact::none();
        set({"end",   ".",     "+",      "[",     "=",     "+=",    "*=",     "/=",    "%=",     "-=",
             "?\?=",  ">",     ">>",     "2>",    "2>>",   "3>",    "3>>",    "4>",    "4>>",    "5>",
             "5>>",   "6>",    "6>>",    "*>",    "*>>",   "<",     "*>&1",   "2>&1",  "3>&1",   "4>&1",
             "5>&1",  "6>&1",  "*>&2",   "1>&2",  "3>&2",  "4>&2",  "5>&2",   "6>&2",  "-as",    "-ccontains",
             "-ceq",  "-cge",  "-cgt",   "-cle",  "-clike", "-clt", "-cmatch", "-cne", "-cnotcontains",
             "-cnotlike", "-cnotmatch", "-contains", "-creplace", "-csplit", "-eq", "-ge", "-gt", "-icontains",
             "-ieq",  "-ige",  "-igt",   "-ile",  "-ilike", "-ilt", "-imatch", "-in", "-ine", "-inotcontains",
             "-inotlike", "-inotmatch", "-ireplace", "-is", "-isnot", "-isplit", "-join", "-le", "-like", "-lt",
             "-match", "-ne", "-notcontains", "-notin", "-notlike", "-notmatch", "-replace", "-shl", "-shr",
             "-split", "-f",   ";",      "param", "(",     ",",     "dynamicparam", "begin", "process",
             "clean", "{",     "if",     "elseif", "else", "switch", "foreach", "in",   "for",    "while",
             "do",    "until", "function", "filter", "workflow", "break", "continue", "throw", "return", "exit",
             "trap",  "try",   "catch",  "finally", "data", "inlinescript", "parallel", "sequence", "using",
             "namespace", "module", "assembly", "static", "|", "&",  ":",      "$(",    "base",   "this",
             "?",     "?\?",   "-band",  "-bor",  "-bxor", "-",     "/",      "\\",    "%",      "*",
             "..",    "++",    "--",     "@(",    "@{",    "::"},
            {f});
    }
    {
        NodeFacts f;
        f.is_operand = true;
        set({"decimal_integer_literal", "hexadecimal_integer_literal", "real_literal", "verbatim_string_characters",
             "verbatim_here_string_characters", "simple_name", "type_identifier", "braced_variable", "generic_token",
             "command_parameter", "path_command_name_token", "expandable_string_literal",
             "expandable_here_string_literal", "variable", "function_name", "command_name"},
            {f});
    }

    // Lines.
    set({"comment"}, {facts(CognitiveFact::none(), LineFact::Comment)});
    set({"program", "script_block", "param_block", "script_block_body", "named_block_list", "named_block",
         "statement_block", "statement_list", "elseif_clauses", "switch_body", "switch_clauses", "catch_clauses"},
        {facts(CognitiveFact::none(), LineFact::None)});
    return table;
}

// The rules by the grammar's symbol ids, so that a node needs no look-up by
// name: a node's symbol has the node's type name. Null where no rule is.
const std::vector<const Rule*>& rules_by_symbol() {
    static const RuleTable by_name = build_rules();
    static const std::vector<const Rule*> table = [] {
        const TSLanguage* language = tree_sitter_powershell();
        std::vector<const Rule*> out(ts_language_symbol_count(language), nullptr);
        for (std::size_t s = 0; s < out.size(); ++s) {
            auto it = by_name.find(ts_language_symbol_name(language, static_cast<TSSymbol>(s)));
            if (it != by_name.end()) out[s] = &it->second;
        }
        return out;
    }();
    return table;
}

// The kinds the rules compare nodes against, by symbol.
struct PsSymbols {
    SymbolSet opens_space, class_statement, function_like, function_statement, script_block_expression, exit_keyword,
        param_like, parameter_list, script_parameter, class_method_definition, class_method_parameter_list,
        class_method_parameter, class_property_definition, pipeline, pipeline_chain_tail, chain_operator, logical_operator,
        function_name, simple_name;
    TSFieldId name;

    PsSymbols() {
        const TSLanguage* ps = tree_sitter_powershell();
        opens_space = {ps, {"class_statement", "function_statement", "class_method_definition", "script_block_expression"}};
        class_statement = {ps, {"class_statement"}};
        function_like = {ps, {"function_statement", "class_method_definition"}};
        function_statement = {ps, {"function_statement"}};
        script_block_expression = {ps, {"script_block_expression"}};
        exit_keyword = {ps, {"return", "exit", "throw"}};
        param_like = {ps, {"param_block", "function_parameter_declaration"}};
        parameter_list = {ps, {"parameter_list"}};
        script_parameter = {ps, {"script_parameter"}};
        class_method_definition = {ps, {"class_method_definition"}};
        class_method_parameter_list = {ps, {"class_method_parameter_list"}};
        class_method_parameter = {ps, {"class_method_parameter"}};
        class_property_definition = {ps, {"class_property_definition"}};
        pipeline = {ps, {"pipeline"}};
        pipeline_chain_tail = {ps, {"pipeline_chain_tail"}};
        chain_operator = {ps, {"&&", "||"}};
        logical_operator = {ps, {"-and", "-or", "-xor"}};
        function_name = {ps, {"function_name"}};
        simple_name = {ps, {"simple_name"}};
        static constexpr char kName[] = "name";
        name = ts_language_field_id_for_name(ps, kName, sizeof(kName) - 1);
    }
};

const PsSymbols& ids() {
    static const PsSymbols symbols;
    return symbols;
}

// The text of the first direct child in `kind`; absent when there is none.
std::optional<std::string> child_text(TSNode node, const SymbolSet& kind, std::string_view source) {
    std::optional<std::string> found;
    for_each_child(node, [&](TSNode child) {
        if (!found && kind.contains(child)) found = std::string(zarnu_tree_sitter::node_text(source, child));
    });
    return found;
}

std::optional<std::string> space_name(TSNode node, std::string_view source) {
    const PsSymbols& k = ids();
    TSNode named = k.name == 0 ? TSNode{} : ts_node_child_by_field_id(node, k.name);
    if (!ts_node_is_null(named)) return std::string(zarnu_tree_sitter::node_text(source, named));
    // The grammar has no "name" field; the name is the declaration's own
    // name token.
    if (k.function_statement.contains(node)) return child_text(node, k.function_name, source);
    return child_text(node, k.simple_name, source);
}

}  // namespace

std::uint32_t powershell_count_args(TSNode node) {
    const PsSymbols& k = ids();
    const bool is_method = k.class_method_definition.contains(node);
    std::uint32_t total = 0;
    for_each_child(node, [&](TSNode child) {
        std::uint32_t count = 0;
        if (k.param_like.contains(child)) {
            count = powershell_count_args(child);
        } else if (!is_method && k.parameter_list.contains(child)) {
            for_each_child(child, [&](TSNode p) { count += k.script_parameter.contains(p) ? 1 : 0; });
        } else if (is_method && k.class_method_parameter_list.contains(child)) {
            for_each_child(child, [&](TSNode p) { count += k.class_method_parameter.contains(p) ? 1 : 0; });
        }
        zarnu_core::sat_inc(total, count);
    });
    return total;
}

NodeFacts PowerShellRules::classify(TSNode node) const {
    const auto& table = rules_by_symbol();
    const TSSymbol symbol = ts_node_symbol(node);
    if (symbol >= table.size() || table[symbol] == nullptr) return NodeFacts{};
    const Rule& rule = *table[symbol];
    NodeFacts facts = rule.facts;
    if (rule.special == Special::FlowControl) facts.exit = ids().exit_keyword.contains(ts_node_child(node, 0));
    return facts;
}

void PowerShellRules::boolean_operators(TSNode node, const std::function<void(std::string_view)>& observe) const {
    const PsSymbols& k = ids();
    if (k.pipeline.contains(node)) {
        // A pipeline's chain operators follow its first chain.
        const std::uint32_t count = ts_node_child_count(node);
        if (count == 0 || (count == 1 && !k.pipeline_chain_tail.contains(ts_node_child(node, 0)))) return;
        for_each_child(node, [&](TSNode child) {
            if (!k.pipeline_chain_tail.contains(child)) return;
            TSNode first = ts_node_child(child, 0);
            if (k.chain_operator.contains(first)) observe(ts_node_type(first));
        });
        return;
    }
    for_each_child(node, [&](TSNode child) {
        if (k.logical_operator.contains(child)) observe(ts_node_type(child));
    });
}

std::optional<SpaceOpening> PowerShellRules::space_for(TSNode node, std::string_view source) const {
    const PsSymbols& k = ids();
    const TSSymbol symbol = ts_node_symbol(node);
    if (!k.opens_space.contains(symbol)) return std::nullopt;
    zarnu_core::SpaceKind kind;
    if (k.class_statement.contains(symbol)) {
        kind = zarnu_core::SpaceKind::class_();
    } else if (k.function_like.contains(symbol)) {
        kind = zarnu_core::SpaceKind::function();
    } else if (k.script_block_expression.contains(symbol)) {
        return SpaceOpening{zarnu_core::SpaceKind::closure(), std::nullopt};
    } else {
        return std::nullopt;
    }
    return SpaceOpening{std::move(kind), space_name(node, source)};
}

bool PowerShellRules::is_class_attribute(TSNode node) const {
    return ids().class_property_definition.contains(node) && ids().class_statement.contains(ts_node_parent(node));
}

bool PowerShellRules::is_class_method(TSNode node) const {
    return ids().class_method_definition.contains(node) && ids().class_statement.contains(ts_node_parent(node));
}

}  // namespace zarnu_powershell
