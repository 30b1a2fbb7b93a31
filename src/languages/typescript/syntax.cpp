#include "languages/typescript/syntax.hpp"

#include <algorithm>
#include <array>

namespace zarnu_typescript {

namespace {

struct Named {
    std::string_view name;
    Kind kind;
};

// Named nodes the walker tells apart, under the names of all three grammars.
constexpr std::array kNamed = {
    Named{"program", Kind::Program},
    Named{"hash_bang_line", Kind::HashBangLine},
    Named{"comment", Kind::Comment},
    Named{"html_comment", Kind::Comment},
    Named{"string", Kind::String},
    Named{"regex", Kind::Regex},
    Named{"template_string", Kind::TemplateString},
    Named{"template_substitution", Kind::TemplateSubstitution},
    Named{"statement_block", Kind::StatementBlock},
    Named{"empty_statement", Kind::EmptyStatement},
    Named{"expression_statement", Kind::ExpressionStatement},
    Named{"if_statement", Kind::IfStatement},
    Named{"else_clause", Kind::ElseClause},
    Named{"do_statement", Kind::DoStatement},
    Named{"while_statement", Kind::WhileStatement},
    Named{"for_statement", Kind::ForStatement},
    Named{"for_in_statement", Kind::ForInStatement},
    Named{"continue_statement", Kind::ContinueStatement},
    Named{"break_statement", Kind::BreakStatement},
    Named{"return_statement", Kind::ReturnStatement},
    Named{"with_statement", Kind::WithStatement},
    Named{"switch_statement", Kind::SwitchStatement},
    Named{"switch_case", Kind::SwitchCase},
    Named{"switch_default", Kind::SwitchCase},
    Named{"throw_statement", Kind::ThrowStatement},
    Named{"try_statement", Kind::TryStatement},
    Named{"catch_clause", Kind::CatchClause},
    Named{"debugger_statement", Kind::DebuggerStatement},
    Named{"import_statement", Kind::ImportStatement},
    Named{"import_require_clause", Kind::ImportRequireClause},
    Named{"export_statement", Kind::ExportStatement},
    Named{"ternary_expression", Kind::TernaryExpression},
    Named{"binary_expression", Kind::BinaryExpression},
    Named{"unary_expression", Kind::UnaryExpression},
    Named{"assignment_expression", Kind::Assignment},
    Named{"augmented_assignment_expression", Kind::Assignment},
    Named{"update_expression", Kind::UpdateExpression},
    Named{"variable_declarator", Kind::VariableDeclarator},
    Named{"call_expression", Kind::CallExpression},
    Named{"new_expression", Kind::NewExpression},
    Named{"member_expression", Kind::MemberExpression},
    Named{"subscript_expression", Kind::SubscriptExpression},
    Named{"non_null_expression", Kind::NonNullExpression},
    Named{"import", Kind::Import},
    Named{"function_declaration", Kind::FunctionDeclaration},
    Named{"generator_function_declaration", Kind::FunctionDeclaration},
    Named{"function_expression", Kind::FunctionExpression},
    Named{"generator_function", Kind::FunctionExpression},
    Named{"arrow_function", Kind::ArrowFunction},
    Named{"function_signature", Kind::FunctionSignature},
    Named{"method_definition", Kind::MethodDefinition},
    Named{"method_signature", Kind::MethodSignature},
    Named{"abstract_method_signature", Kind::MethodSignature},
    Named{"class_declaration", Kind::Class},
    Named{"abstract_class_declaration", Kind::Class},
    Named{"class", Kind::Class},
    Named{"class_body", Kind::ClassBody},
    Named{"class_static_block", Kind::ClassStaticBlock},
    Named{"field_definition", Kind::FieldDefinition},
    Named{"public_field_definition", Kind::FieldDefinition},
    Named{"property_signature", Kind::PropertySignature},
    Named{"interface_declaration", Kind::InterfaceDeclaration},
    Named{"type_alias_declaration", Kind::TypeAliasDeclaration},
    Named{"internal_module", Kind::InternalModule},
    Named{"module", Kind::Module},
    Named{"ambient_declaration", Kind::AmbientDeclaration},
    Named{"object", Kind::Object},
    Named{"formal_parameters", Kind::FormalParameters},
    Named{"required_parameter", Kind::RequiredParameter},
    Named{"rest_pattern", Kind::RestPattern},
    Named{"this", Kind::This},
    Named{"accessibility_modifier", Kind::AccessibilityModifier},
    Named{"private_property_identifier", Kind::PrivatePropertyIdentifier},
    Named{"type_identifier", Kind::TypeIdentifier},
    Named{"type_arguments", Kind::TypeArguments},
    Named{"type_assertion", Kind::TypeAssertion},
    Named{"jsx_opening_element", Kind::JsxTag},
    Named{"jsx_closing_element", Kind::JsxTag},
    Named{"jsx_self_closing_element", Kind::JsxTag},
};

// Type nodes: their tokens reach no Halstead set. A type identifier that
// names a class or a type alias is no type, nor are the brackets of an
// angle-bracket assertion (the walker sees to that). An `implements` clause
// is none either: its entries are, the commas between them count.
constexpr auto kTypes = std::to_array<std::string_view>({
    "type_annotation", "opting_type_annotation", "omitting_type_annotation", "adding_type_annotation",
    "asserts_annotation", "type_predicate_annotation", "literal_type", "conditional_type", "union_type",
    "intersection_type", "parenthesized_type", "readonly_type", "index_type_query", "array_type", "lookup_type",
    "tuple_type", "predefined_type", "this_type", "existential_type", "flow_maybe_type", "type_identifier",
    "generic_type", "nested_type_identifier", "type_arguments", "type_parameter", "type_parameters",
    "interface_declaration", "interface_body", "property_signature", "index_signature",
    "call_signature", "method_signature", "construct_signature", "extends_type_clause", "type_predicate", "asserts",
    "object_type", "infer_type", "type_query", "function_type", "constructor_type", "mapped_type_clause",
    "template_literal_type", "template_type",
});

struct Leaf {
    std::string_view name;
    TokenClass token;
    std::string_view key;
    bool atomic;
};

// Named leaves with a fixed class, and the named nodes that are one token.
constexpr std::array kLeaves = {
    Leaf{"private_property_identifier", TokenClass::Operand, "PrivateIdentifier", false},
    Leaf{"number", TokenClass::Operand, "Number", false},
    Leaf{"string", TokenClass::Operand, "String", true},
    Leaf{"regex", TokenClass::Operand, "RegExp", true},
    Leaf{"jsx_text", TokenClass::Operand, "JSXText", true},
    Leaf{"html_character_reference", TokenClass::Operand, "JSXText", true},
    Leaf{"this", TokenClass::Operand, "This", false},
    Leaf{"super", TokenClass::Operand, "Super", false},
    Leaf{"true", TokenClass::Operand, "True", false},
    Leaf{"false", TokenClass::Operand, "False", false},
    Leaf{"null", TokenClass::Operand, "Null", false},
    Leaf{"undefined", TokenClass::None, {}, false},
    Leaf{"import", TokenClass::Operator, "import", false},
    Leaf{"hash_bang_line", TokenClass::None, {}, true},
    Leaf{"comment", TokenClass::None, {}, true},
    Leaf{"html_comment", TokenClass::None, {}, true},
};

// Identifier-like leaves: classified by their text.
constexpr auto kWords = std::to_array<std::string_view>({
    "identifier", "property_identifier", "shorthand_property_identifier", "shorthand_property_identifier_pattern",
    "statement_identifier", "type_identifier",
});

struct Word {
    std::string_view text;
    TokenClass token;
    std::string_view key;
};

constexpr Word op(std::string_view text) { return {text, TokenClass::Operator, text}; }
constexpr Word operand(std::string_view text, std::string_view label) { return {text, TokenClass::Operand, label}; }
constexpr Word none(std::string_view text) { return {text, TokenClass::None, {}}; }

// The language's words: keywords, contextual keywords and TypeScript words.
constexpr auto kWordTable = std::to_array<Word>({
    op("await"), op("break"), op("case"), op("catch"), op("const"), op("continue"), op("default"), op("delete"),
    op("else"), op("export"), op("extends"), op("finally"), op("for"), op("function"), op("if"), op("import"),
    op("in"), op("new"), op("return"), op("switch"), op("throw"), op("try"), op("var"), op("while"), op("with"),
    op("async"), op("from"), op("of"), op("as"), op("let"), op("yield"),
    operand("instanceof", "Instanceof"), operand("super", "Super"), operand("this", "This"),
    operand("typeof", "Typeof"), operand("void", "Void"), operand("get", "Get"), operand("set", "Set"),
    operand("true", "True"), operand("false", "False"), operand("null", "Null"),
    none("class"), none("debugger"), none("do"), none("enum"), none("meta"), none("target"), none("accessor"),
    none("source"), none("defer"), none("abstract"), none("asserts"), none("assert"), none("any"), none("boolean"),
    none("declare"), none("infer"), none("intrinsic"), none("is"), none("keyof"), none("module"), none("namespace"),
    none("never"), none("out"), none("readonly"), none("require"), none("number"), none("object"),
    none("satisfies"), none("string"), none("symbol"), none("type"), none("undefined"), none("unique"),
    none("using"), none("unknown"), none("global"), none("bigint"), none("override"), none("implements"),
    none("interface"), none("package"), none("private"), none("protected"), none("public"), none("static"),
});

// Punctuators that are operators, under their own text. "&&=", "||=", "??=",
// "...", "?.", "]", "}", ")" and "=>" are none.
constexpr auto kPunctuators = std::to_array<std::string_view>({
    "&",  "&&", "&=", "!",   "^",   "^=",   ":",  ",",   ".",   "=",  "==", "===", ">=", "<",  "[",  "{",
    "(",  "<=", "-",  "--",  "-=",  "!=",   "!==", "%",  "%=",  "|",  "||", "|=",  "+",  "++", "+=", "?",
    "??", ">",  ";",  "<<",  "<<=", ">>",   ">>>", ">>>=", ">>=", "/", "/=", "*",   "**", "**=", "*=", "~",
    "@",
});

template <typename List>
bool contains(const List& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

constexpr auto kSortedWords = [] {
    auto words = kWordTable;
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.text < b.text; });
    return words;
}();

// The rows of the sorted words that start with each letter a…z.
struct WordRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

constexpr auto kWordsByLetter = [] {
    std::array<WordRange, 26> out{};
    for (std::size_t i = 0; i < kSortedWords.size(); ++i) {
        WordRange& r = out[static_cast<std::size_t>(kSortedWords[i].text.front() - 'a')];
        if (r.begin == r.end) r.begin = i;
        r.end = i + 1;
    }
    return out;
}();
static_assert([] {
    for (const Word& w : kSortedWords) {
        for (char c : w.text) {
            if (c < 'a' || c > 'z') return false;
        }
    }
    return true;
}(), "the word look-up expects lower-case ASCII words");

SymbolInfo describe(std::string_view name, TSSymbolType type) {
    SymbolInfo info;
    if (type == TSSymbolTypeRegular) {
        for (const Named& n : kNamed) {
            if (n.name == name) info.kind = n.kind;
        }
        for (const Leaf& leaf : kLeaves) {
            if (leaf.name != name) continue;
            info.token = leaf.token;
            info.key = leaf.key;
            info.atomic = leaf.atomic;
        }
        info.word = contains(kWords, name);
        info.jsx_text = name == "jsx_text";
        info.type = contains(kTypes, name);
        if (name == "string_fragment" || name == "escape_sequence") info.kind = Kind::TemplatePiece;
    } else if (type == TSSymbolTypeAnonymous) {
        if (name == "</" || name == "/>") {
            info.split = true;
            info.token = TokenClass::Operator;
        } else if (contains(kPunctuators, name)) {
            info.token = TokenClass::Operator;
            info.key = name;
        } else {
            const WordClass word = classify_word(name);
            // An anonymous leaf that is no word of the language (a quote, a
            // backtick, "${", "=>") counts as nothing.
            if (word.token != TokenClass::Operand || word.key != "Identifier") {
                info.token = word.token;
                info.key = word.key;
            }
        }
    }
    return info;
}

}  // namespace

WordClass classify_word(std::string_view word) noexcept {
    // Every word is lower-case ASCII: the rows that start with the word's
    // first letter are all that can match, and most identifiers miss them by
    // their length alone.
    if (word.empty() || word.front() < 'a' || word.front() > 'z') return {TokenClass::Operand, "Identifier"};
    const WordRange range = kWordsByLetter[static_cast<std::size_t>(word.front() - 'a')];
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const Word& w = kSortedWords[i];
        if (w.text.size() == word.size() && w.text == word) return {w.token, w.key};
    }
    return {TokenClass::Operand, "Identifier"};
}

SymbolTable::SymbolTable(const TSLanguage* language) : infos_(language, describe) {
    using zarnu_tree_sitter::field_id;
    name = field_id(language, "name");
    body = field_id(language, "body");
    parameters = field_id(language, "parameters");
    parameter = field_id(language, "parameter");
    alternative = field_id(language, "alternative");
    operator_ = field_id(language, "operator");
    value = field_id(language, "value");
    arguments = field_id(language, "arguments");
    function = field_id(language, "function");
    property = field_id(language, "property");
    pattern = field_id(language, "pattern");
}

const SymbolTable& symbols(const TSLanguage* language) {
    static const SymbolTable javascript(tree_sitter_javascript());
    static const SymbolTable typescript(tree_sitter_typescript());
    static const SymbolTable tsx(tree_sitter_tsx());
    if (language == tree_sitter_typescript()) return typescript;
    if (language == tree_sitter_tsx()) return tsx;
    return javascript;
}

}  // namespace zarnu_typescript
