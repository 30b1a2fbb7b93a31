// The next tokens of every state of the Kotlin and Java parsers: the sets
// computed from each rule's first tokens are the runtime's own, which the
// error recovery read before.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommonTokenStream.h"
#include "JavaLexer.h"
#include "JavaParser.h"
#include "KotlinLexer.h"
#include "KotlinParser.h"
#include "atn/ATN.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/next_tokens.hpp"

namespace {

template <class Lexer, class Parser>
void expect_the_runtimes_sets() {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(), "empty");
    Lexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    Parser parser(&tokens);
    const antlr4::atn::ATN& atn = parser.getATN();
    std::size_t differ = 0;
    for (antlr4::atn::ATNState* state : atn.states) {
        if (state == nullptr) continue;
        const antlr4::misc::IntervalSet& ours = zarnu_antlr::next_tokens(atn, state);
        const antlr4::misc::IntervalSet& runtimes = atn.nextTokens(state);
        if (ours == runtimes) continue;
        // The first few states that differ, by number and rule.
        if (++differ <= 5) {
            ADD_FAILURE() << "state " << state->stateNumber << " of rule " << parser.getRuleNames()[state->ruleIndex]
                          << ": " << ours.toString() << " instead of " << runtimes.toString();
        }
    }
    EXPECT_EQ(differ, 0u);
}

TEST(NextTokens, AreTheRuntimesForEveryState) {
    {
        SCOPED_TRACE("Kotlin");
        expect_the_runtimes_sets<zarnu_kotlin::generated::kotlin_lexer::KotlinLexer,
                                 zarnu_kotlin::generated::kotlin_parser::KotlinParser>();
    }
    {
        SCOPED_TRACE("Java");
        expect_the_runtimes_sets<zarnu_java::generated::java_lexer::JavaLexer,
                                 zarnu_java::generated::java_parser::JavaParser>();
    }
}

}  // namespace
