// The Java parser: the trees that the rule numbering and the tree walker rely
// on, for inputs whose shape the grammar's alternative order decides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommonTokenStream.h"
#include "JavaParser.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/java/lexer.hpp"
#include "support/rule_contexts.hpp"

namespace {

using zarnu_java::generated::java_parser::JavaParser;

struct Parsed {
    zarnu_antlr::SourceCharStream chars;
    zarnu_java::JavaLexer lexer;
    antlr4::CommonTokenStream tokens;
    JavaParser parser;
    zarnu_antlr::ErrorList errors;
    antlr4::ParserRuleContext* unit = nullptr;

    explicit Parsed(std::string text)
        : chars(std::make_shared<const std::string>(std::move(text)), "t.java"),
          lexer(&chars),
          tokens(&lexer),
          parser(&tokens) {
        lexer.removeErrorListeners();
        lexer.addErrorListener(&errors);
        parser.removeErrorListeners();
        parser.addErrorListener(&errors);
        unit = parser.compilationUnit();
    }

    // Every context of `rule`, in source order.
    std::vector<antlr4::ParserRuleContext*> all(std::size_t rule) const { return zarnu_test::rule_contexts(unit, rule); }

    // The first context of `rule` as a LISP-style tree, or "" when there is none.
    std::string first(std::size_t rule) {
        const auto found = all(rule);
        return found.empty() ? std::string() : found.front()->toStringTree(&parser);
    }
};

// A statement S is parsed as "class A { void f() { S } }".
std::string in_method(const std::string& statement) { return "class A { void f() { " + statement + " } }"; }

TEST(JavaParser, TreeTable) {
    struct Case {
        std::string text;
        std::size_t rule;  // the first context of this rule is compared
        std::string tree;
    };
    const Case cases[] = {
        // Imports and declarations
        {"import static a.b.*;", JavaParser::RuleCompilationUnit,
         "(compilationUnit (importDeclaration import static (qualifiedName (identifier a) . (identifier b)) . * ;) <EOF>)"},
        {"class permits permits X {}", JavaParser::RuleClassDeclaration,
         "(classDeclaration class (identifier permits) permits (typeList (typeType (classOrInterfaceType (classType "
         "(typeIdentifier X))))) (classBody { }))"},
        {"enum E { A, B, }", JavaParser::RuleEnumDeclaration,
         "(enumDeclaration enum (identifier E) { (enumConstants (enumConstant (identifier A)) , (enumConstant "
         "(identifier B))) , })"},
        {"class A { void f(int a, int b, int c) {} }", JavaParser::RuleFormalParameters,
         "(formalParameters ( (formalParameter (typeType (primitiveType int)) (variableDeclaratorId (identifier a))) , "
         "(formalParameterList (formalParameter (typeType (primitiveType int)) (variableDeclaratorId (identifier b))) , "
         "(formalParameter (typeType (primitiveType int)) (variableDeclaratorId (identifier c)))) ))"},
        {"class A { @Override public int f() { return 1; } }", JavaParser::RuleClassBodyDeclaration,
         "(classBodyDeclaration (modifier (classOrInterfaceModifier (annotation @ (qualifiedName (identifier "
         "Override))))) (modifier (classOrInterfaceModifier public)) (memberDeclaration (methodDeclaration "
         "(typeTypeOrVoid (typeType (primitiveType int))) (identifier f) (formalParameters ( )) (methodBody (block { "
         "(blockStatement (statement return (expression (primary (literal (integerLiteral 1)))) ;)) })))))"},
        {"interface I { default void f() {} }", JavaParser::RuleInterfaceBodyDeclaration,
         "(interfaceBodyDeclaration (interfaceMemberDeclaration (interfaceMethodDeclaration (interfaceMethodModifier "
         "default) (interfaceCommonBodyDeclaration (typeTypeOrVoid void) (identifier f) (formalParameters ( )) "
         "(methodBody (block { }))))))"},
        {"record R(int x) { R { } }", JavaParser::RuleRecordBody,
         "(recordBody { (compactConstructorDeclaration (identifier R) (block { })) })"},
        {"open module m { requires static transitive a.b; exports p to q, r; }", JavaParser::RuleCompilationUnit,
         "(compilationUnit (modularCompulationUnit (moduleDeclaration open module (qualifiedName (identifier m)) { "
         "(moduleDirective requires (requiresModifier static) (requiresModifier transitive) (qualifiedName (identifier "
         "a) . (identifier b)) ;) (moduleDirective exports (qualifiedName (identifier p)) to (qualifiedName "
         "(identifier q)) , (qualifiedName (identifier r)) ;) })) <EOF>)"},
        // Annotations: name = value with an expression value is one assignment
        {"@A(x = 1) class C {}", JavaParser::RuleAnnotationFieldValues,
         "(annotationFieldValues ( (annotationFieldValue (annotationValue (expression (expression (primary (identifier "
         "x))) = (expression (primary (literal (integerLiteral 1))))))) ))"},
        {"@A(x = {1, 2}) class C {}", JavaParser::RuleAnnotationFieldValues,
         "(annotationFieldValues ( (annotationFieldValue (identifier x) = (annotationValue { (annotationValue "
         "(expression (primary (literal (integerLiteral 1))))) , (annotationValue (expression (primary (literal "
         "(integerLiteral 2))))) })) ))"},
        // Types
        {"class A { List<List<String>> x; }", JavaParser::RuleTypeType,
         "(typeType (classOrInterfaceType (classType (typeIdentifier List) (typeArguments < (typeArgument (typeType "
         "(classOrInterfaceType (classType (typeIdentifier List) (typeArguments < (typeArgument (typeType "
         "(classOrInterfaceType (classType (typeIdentifier String))))) >))))) >))))"},
        {"class A { a.b.C<T>.D x; }", JavaParser::RuleClassType,
         "(classType (packageName (identifier a) . (identifier b)) . (typeIdentifier C) (typeArguments < (typeArgument "
         "(typeType (classOrInterfaceType (classType (typeIdentifier T))))) >) . (typeIdentifier D))"},
        {"class A { Foo.Bar baz; }", JavaParser::RuleClassType,
         "(classType (packageName (identifier Foo)) . (typeIdentifier Bar))"},
        {"class A { record.Foo x; }", JavaParser::RuleClassType,
         "(classType (packageName (identifier record)) . (typeIdentifier Foo))"},
        // Statements
        {in_method("if (a) if (b) x(); else y();"), JavaParser::RuleStatement,
         "(statement if ( (expression (primary (identifier a))) ) (statement if ( (expression (primary (identifier b))) "
         ") (statement (expression (methodCall (identifier x) (arguments ( )))) ;) else (statement (expression "
         "(methodCall (identifier y) (arguments ( )))) ;)))"},
        {in_method("switch (k) { case 1: a(); break; default: b(); }"), JavaParser::RuleStatement,
         "(statement switch ( (expression (primary (identifier k))) ) { (switchBlockStatementGroup (switchLabel case "
         "(expression (primary (literal (integerLiteral 1))))) : (blockStatement (statement (expression (methodCall "
         "(identifier a) (arguments ( )))) ;)) (blockStatement (statement break ;))) (switchBlockStatementGroup "
         "(switchLabel default) : (blockStatement (statement (expression (methodCall (identifier b) (arguments ( )))) "
         ";))) })"},
        // The last label has a ':' but no statement: a switch expression.
        {in_method("switch (k) { case 1: a(); default: }"), JavaParser::RuleStatement,
         "(statement (switchExpression switch ( (expression (primary (identifier k))) ) { (switchLabeledRule case "
         "(expressionList (expression (primary (literal (integerLiteral 1))))) : (switchRuleOutcome (blockStatement "
         "(statement (expression (methodCall (identifier a) (arguments ( )))) ;)))) (switchLabeledRule default : "
         "switchRuleOutcome) }))"},
        {in_method("yield (x);"), JavaParser::RuleStatement,
         "(statement yield (expression (primary ( (expression (primary (identifier x))) ))) ;)"},
        {in_method("record: x();"), JavaParser::RuleStatement,
         "(statement (identifier record) : (statement (expression (methodCall (identifier x) (arguments ( )))) ;))"},
        {in_method("switch (c) { case RED: x(); }"), JavaParser::RuleSwitchLabel,
         "(switchLabel case (expression (primary (identifier RED))))"},
        {in_method("try (var r = open(); x) { } catch (A | B e) { }"), JavaParser::RuleStatement,
         "(statement try (tryResources ( (resources (resource var (identifier r) = (expression (methodCall "
         "(identifier open) (arguments ( ))))) ; (resource (qualifiedName (identifier x)))) )) (block { }) "
         "(catchClause catch ( (catchType (qualifiedName (identifier A)) | (qualifiedName (identifier B))) (identifier "
         "e) ) (block { })))"},
        // Expressions: precedence and associativity
        {in_method("a ? b : c = d;"), JavaParser::RuleExpression,
         "(expression (expression (expression (primary (identifier a))) ? (expression (primary (identifier b))) : "
         "(expression (primary (identifier c)))) = (expression (primary (identifier d))))"},
        {in_method("(a) + b;"), JavaParser::RuleExpression,
         "(expression (expression (primary ( (expression (primary (identifier a))) ))) + (expression (primary "
         "(identifier b))))"},
        {in_method("a = b += c;"), JavaParser::RuleExpression,
         "(expression (expression (primary (identifier a))) = (expression (expression (primary (identifier b))) += "
         "(expression (primary (identifier c)))))"},
        {in_method("a >> 2 < b << 1;"), JavaParser::RuleExpression,
         "(expression (expression (expression (primary (identifier a))) > > (expression (primary (literal "
         "(integerLiteral 2))))) < (expression (expression (primary (identifier b))) < < (expression (primary (literal "
         "(integerLiteral 1))))))"},
        {in_method("!a instanceof B;"), JavaParser::RuleExpression,
         "(expression (expression ! (expression (primary (identifier a)))) instanceof (typeType (classOrInterfaceType "
         "(classType (typeIdentifier B)))))"},
        {in_method("(int) x + y;"), JavaParser::RuleExpression,
         "(expression (expression ( (typeType (primitiveType int)) ) (expression (primary (identifier x)))) + "
         "(expression (primary (identifier y))))"},
        {in_method("String::valueOf;"), JavaParser::RuleExpression,
         "(expression (expression (primary (identifier String))) :: (identifier valueOf))"},
        {in_method("r = x -> x + 1;"), JavaParser::RuleLambdaExpression,
         "(lambdaExpression (lambdaParameters (identifier x)) -> (lambdaBody (expression (expression (primary "
         "(identifier x))) + (expression (primary (literal (integerLiteral 1)))))))"},
        {in_method("o = switch (k) { case null, default -> 0; case String s when s.isEmpty() -> 1; };"),
         JavaParser::RuleSwitchExpression,
         "(switchExpression switch ( (expression (primary (identifier k))) ) { (switchLabeledRule case null , default "
         "-> (switchRuleOutcome (blockStatement (statement (expression (primary (literal (integerLiteral 0)))) ;)))) "
         "(switchLabeledRule case (casePattern (pattern (typeType (classOrInterfaceType (classType (typeIdentifier "
         "String)))) (variableDeclarators (variableDeclarator (variableDeclaratorId (identifier s)))))) (guard when "
         "(expression (expression (primary (identifier s))) . (methodCall (identifier isEmpty) (arguments ( ))))) -> "
         "(switchRuleOutcome (blockStatement (statement (expression (primary (literal (integerLiteral 1)))) ;)))) })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p(c.text);
        EXPECT_EQ(p.first(c.rule), c.tree);
        EXPECT_TRUE(p.errors.errors().empty());
    }
}

// The invoking state of a context is the ATN state its caller left from.
TEST(JavaParser, InvokingStatesInRealTrees) {
    struct Case {
        std::string text;
        std::size_t rule;
        ssize_t invoking_state;
    };
    const Case cases[] = {
        {"package a; class A {}", JavaParser::RulePackageDeclaration, 258},
        {"package a; class A {}", JavaParser::RuleTypeDeclaration, 268},
        {"@A(1) class C {}", JavaParser::RuleAnnotationFieldValues, 852},
        {"module m { requires static a; }", JavaParser::RuleModuleDirective, 993},
        {"module m { requires static a; }", JavaParser::RuleRequiresModifier, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p(c.text);
        const auto found = p.all(c.rule);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->invokingState, c.invoking_state);
    }
}

// The byte-order mark is the first letter of the first name, as the Java
// compiler also takes it: "package" is then no keyword.
TEST(JavaParser, MarkedFileGetsSyntaxErrorsNotACrash) {
    Parsed p("\xEF\xBB\xBFpackage a;\nclass A {}\n");
    ASSERT_NE(p.unit, nullptr);
    EXPECT_EQ(p.unit->getRuleIndex(), JavaParser::RuleCompilationUnit);
    ASSERT_FALSE(p.errors.errors().empty());
    EXPECT_EQ(p.errors.errors().front().line, 1u);
    EXPECT_EQ(p.errors.errors().front().column, 0u);
    EXPECT_EQ(p.errors.errors().front().message.rfind("mismatched input '\xEF\xBB\xBFpackage' expecting {<EOF>, ", 0), 0u);
}

// Each thread keeps its own prediction cache over the one shared ATN.
TEST(JavaParser, ThreadsParseSideBySide) {
    const std::string text = in_method("for (int i = 0; i < n; i++) { s += a[i] * (b ? c : d); }");
    const std::string expected = Parsed(text).first(JavaParser::RuleStatement);
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) results[i] = Parsed(text).first(JavaParser::RuleStatement);
        });
    }
    for (auto& t : threads) t.join();
    for (const std::string& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
