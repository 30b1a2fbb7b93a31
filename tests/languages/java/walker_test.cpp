#include "languages/java/walker.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "JavaParser.h"
#include "ParserRuleContext.h"
#include "languages/java/parse.hpp"

namespace {

using antlr4::ParserRuleContext;
using zarnu_java::generated::java_parser::JavaParser;
using zarnu_java::walker::Tri;

struct Parsed {
    zarnu_java::ParsedJava java;

    explicit Parsed(const std::string& text) {
        std::ostringstream errors;
        auto result = zarnu_java::JavaAnalyzer::parse(text, errors);
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(errors.str(), "");
        if (result.ok()) java = std::move(result).value();
    }

    // The first context of `rule` in pre-order.
    ParserRuleContext* first(std::size_t rule) const {
        std::vector<antlr4::tree::ParseTree*> stack{java.tree};
        while (!stack.empty()) {
            auto* ctx = dynamic_cast<ParserRuleContext*>(stack.back());
            stack.pop_back();
            if (ctx == nullptr) continue;
            if (ctx->getRuleIndex() == rule) return ctx;
            for (auto it = ctx->children.rbegin(); it != ctx->children.rend(); ++it) stack.push_back(*it);
        }
        return nullptr;
    }
};

TEST(JavaWalker, VisibilityFromModifiers) {
    struct Case {
        const char* member;
        Tri expected;
    } cases[] = {
        {"public int x;", Tri::Yes},
        {"private int x;", Tri::No},
        {"protected int x;", Tri::No},
        {"int x;", Tri::Unspecified},
        {"static final int x = 1;", Tri::Unspecified},
        {"@Deprecated static public void f() {}", Tri::Yes},
        {"final private int x;", Tri::No},
        {"public private int x;", Tri::Yes},
        {"private public int x;", Tri::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Parsed parsed(std::string("class A { ") + c.member + " }");
        ParserRuleContext* member = parsed.first(JavaParser::RuleClassBodyDeclaration);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(zarnu_java::walker::visibility_from_modifiers(*member), c.expected);
    }
    // Type declarations hold their modifiers directly.
    Parsed top("public final class A {}\nabstract class B {}\n");
    ParserRuleContext* first = top.first(JavaParser::RuleTypeDeclaration);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(zarnu_java::walker::visibility_from_modifiers(*first), Tri::Yes);
    auto* second = dynamic_cast<ParserRuleContext*>(top.java.tree->children.at(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(zarnu_java::walker::visibility_from_modifiers(*second), Tri::Unspecified);
}

TEST(JavaWalker, FindDescendantTakesChildrenBeforeDeeperNodes) {
    Parsed parsed("class A { void f(int a) { Object o = new Object() { void g(long b) {} }; } void h() {} }");
    auto* root = dynamic_cast<ParserRuleContext*>(parsed.java.tree);
    ASSERT_NE(root, nullptr);
    ParserRuleContext* found = zarnu_java::walker::find_descendant(root);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getText(), "(inta)");
    ParserRuleContext* method = parsed.first(JavaParser::RuleMethodDeclaration);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(zarnu_java::walker::find_descendant(method), found);

    Parsed element("@interface B { int v() default 1; }");
    ParserRuleContext* rest = element.first(JavaParser::RuleAnnotationMethodRest);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(zarnu_java::walker::find_descendant(rest), nullptr);
}

TEST(JavaWalker, LabelWrapper) {
    struct Case {
        const char* body;
        bool labeled;
    } cases[] = {
        {"a: x++;", true},
        {"a: { }", true},
        {"x++;", false},
        {"if (b) x++;", false},
        {"{ }", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Parsed parsed(std::string("class A { void f() { ") + c.body + " } }");
        ParserRuleContext* statement = parsed.first(JavaParser::RuleStatement);
        ASSERT_NE(statement, nullptr);
        EXPECT_EQ(zarnu_java::walker::ctx_is_label_wrapper(*statement), c.labeled);
    }
}

}  // namespace
