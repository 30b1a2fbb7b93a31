#include "languages/kotlin/parse.hpp"

#include <cstdlib>
#include <iostream>

#include "CommonTokenStream.h"
#include "KotlinParser.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "languages/kotlin/lexer.hpp"

namespace zarnu_kotlin {

using generated::kotlin_parser::KotlinParser;

namespace {

// Limits of one Kotlin parse. Prediction cost grows fast with nesting (a
// lambda inside a call inside a lambda...), so the depth and work limits
// stop pathological nesting within seconds. Deep brackets are stopped
// before the parse; nested ifs, which open no bracket, only by the work
// limit: at 300,000 + 1,000 per token 10,000 of them already take seconds,
// and at 1,000,000 + 2,000 more than a minute. The rule depth of the sample
// corpus (bench/kotlin_corpus.sh) reaches 233. Its predictions need up to
// 572,000 work and 21,600 per token; within 100,000 + 1,000 per token 996 of
// its 1,000 files parse (each long look-ahead, as a statement that reads a
// whole `when` to see whether an assignment follows, costs about 1,000 per
// token).
//
// The work a prediction does depends on what the thread's DFA cache already
// holds, so a file near the work limit could pass or stop depending on which
// files the same thread parsed before, and top-offenders would answer
// differently with another job count. Every parse therefore starts from an
// empty cache (max_cached_states 0): the same outcome on any thread, for
// about a tenth more parse time on the sample corpus.
//
// The first, context-free attempt keeps full-context prediction at the
// decisions where valid code needs it: the loop over a user type's dotted
// parts (253) and the branches of an if (465: an if before an else). The end
// of a property declaration (166: a local property followed by another
// statement) is among those predicted with full context from the start.
const zarnu_antlr::ParseLimits kLimits = [] {
    zarnu_antlr::ParseLimits limits;
    limits.max_rule_depth = 300;
    limits.work_absolute = 100'000;
    limits.work_per_token = 1'000;
    limits.max_cached_states = 0;
    limits.full_context_decisions = {253, 465};
    // Where context-free prediction cannot tell the alternatives apart
    // until far ahead, because a declaration's optional tail, or the line
    // breaks it may take, could as well begin what follows it somewhere else
    // in the grammar: a class's parenthesized constructor (35) and body (43),
    // a function's body (135), the line breaks before a property's accessors
    // (166), an object's body (219), a user type's type arguments (255), the
    // line breaks after an annotation (532) and an annotation's arguments
    // (539). Context-free prediction of `class A {` then reads the whole body
    // as if it were a lambda after the declaration; the rule stack settles it
    // at once. The choice is the one full-context prediction makes anyway.
    limits.full_context_from_start = {35, 43, 135, 166, 219, 255, 532, 539};
    return limits;
}();

using Bundle = zarnu_antlr::ParseBundle<KotlinLexer, KotlinParser>;

// Parentheses, brackets, braces and the "${" of a string template, which a
// "}" closes, and the fewest rule levels between nested ones, read from the
// grammar: one, from a parenthesized user type inside another, as in
// ((A)) & B. Most nesting costs far more: about seventeen levels per
// parenthesized expression, from expression down to primaryExpression.
const zarnu_antlr::Brackets& brackets(const antlr4::atn::ATN& atn) {
    static const zarnu_antlr::Brackets kBrackets = zarnu_antlr::grammar_brackets(
        atn,
        {KotlinParser::LPAREN, KotlinParser::LSQUARE, KotlinParser::LCURL, KotlinParser::LineStrExprStart,
         KotlinParser::MultiLineStrExprStart},
        {KotlinParser::RPAREN, KotlinParser::RSQUARE, KotlinParser::RCURL});
    return kBrackets;
}

}  // namespace

const zarnu_antlr::ParseLimits& kotlin_parse_limits() { return kLimits; }

ParseResult KotlinAnalyzer::parse_entry(std::string_view text, bool script) {
    return parse_kotlin(text, script, std::cerr, kLimits);
}

ParseResult KotlinAnalyzer::parse_entry(std::string_view text, bool script, std::ostream& errors) {
    return parse_kotlin(text, script, errors, kLimits);
}

ParseResult parse_kotlin(std::string_view text, bool script, std::ostream& errors,
                         const zarnu_antlr::ParseLimits& limits, zarnu_antlr::ParseBudget* spent) {
    // The generated-only switch chooses between a rule's generated function
    // and interpreting the ATN where a parser leaves a rule to the
    // interpreter; a second switch would pick the interpreter for more
    // rules. This parser is generated whole, every rule with its function,
    // so both are read once per parse and neither changes anything.
    const bool generated_only = std::getenv("ZARNU_ANTLR_GENERATED_ONLY") != nullptr;
    (void)generated_only;

    auto bundle = std::make_shared<Bundle>(
        text, std::vector<std::size_t>{KotlinParser::RuleKotlinFile, KotlinParser::RuleScript});
    antlr4::tree::ParseTree* root = nullptr;
    const auto failure = zarnu_antlr::run_parse(
        bundle->lexer, bundle->tokens, bundle->parser, limits,
        [&] {
            root = script ? static_cast<antlr4::tree::ParseTree*>(bundle->parser.script())
                          : static_cast<antlr4::tree::ParseTree*>(bundle->parser.kotlinFile());
        },
        brackets(bundle->parser.getATN()));
    if (spent != nullptr) *spent = bundle->parser.budget();
    if (failure) return zarnu_core::make_err(ParseFailure{*failure});

    // One group of reports, written once, sorted, after the entry rule
    // succeeded.
    zarnu_antlr::write_sorted(errors, bundle->lexer_errors.errors(), bundle->parser_errors.errors());

    ParsedKotlin parsed;
    parsed.syntax_errors = bundle->parser.getNumberOfSyntaxErrors();
    // The parser may stop before the end of the text; the line tokens cover
    // all of it.
    bundle->tokens.fill();
    parsed.loc_tokens = zarnu_antlr::comments::loc_tokens(
        bundle->tokens.getTokens(),
        {KotlinParser::LineComment, KotlinParser::DelimitedComment, KotlinParser::Inside_Comment},
        {KotlinParser::WS, KotlinParser::NL, KotlinParser::Inside_WS, KotlinParser::Inside_NL},
        {KotlinParser::EXCL_WS, KotlinParser::NOT_IS, KotlinParser::NOT_IN, KotlinParser::QUEST_WS,
         KotlinParser::AS_SAFE, KotlinParser::AT_POST_WS, KotlinParser::AT_PRE_WS, KotlinParser::AT_BOTH_WS});
    parsed.root = root;
    parsed.owner = std::move(bundle);
    return parsed;
}

}  // namespace zarnu_kotlin
