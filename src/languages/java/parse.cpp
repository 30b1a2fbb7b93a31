#include "languages/java/parse.hpp"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>

#include "CommonTokenStream.h"
#include "JavaParser.h"
#include "atn/ATN.h"
#include "atn/RuleStartState.h"
#include "core/parser_console.hpp"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/driver.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "languages/java/lexer.hpp"

namespace zarnu_java {

using generated::java_parser::JavaParser;

namespace {

// Limits of one Java parse, measured over the JDK's java.base module
// (bench/java_parse.sh): its files nest at most 77 rules deep, and every one
// of them parses within 100,000 + 1,000 work per token looked ahead. The
// limit per token leaves two and a half times that: the chained lambdas
// x -> x -> ... make predictions of the same kind that are only a few times
// denser, and a wider margin would let them run for many seconds before
// stopping. The rule depth is what ends an else-if chain, whose predictions
// each climb out of every enclosing if; at 1,000 it ends within a second
// and stays far inside the parsing thread's stack.
//
// A prediction step found in the thread's DFA cache is charged what
// computing it cost, so a file's work, and whether it passes, do not depend
// on the files the thread parsed before: free cached steps let a chain of
// lambdas pass after a shorter one and stop when parsed alone.
//
// The first, context-free attempt keeps full-context prediction at the
// decisions where valid code needs it (java.base): an annotation's field
// value (93), the expression loop (177) and the type or pattern after
// `instanceof` (182), where a context-free look-ahead takes the type of
// `x instanceof Entry<K, V> e` for the whole operand. Valid code that needs
// the full-context parse is read again from its start, and a large file
// read so goes over the bound of that reading (recovery_work below), which
// then reports the pattern's name as a syntax error.
//
// A name after a class type ends the type (a dot stands between the type's
// names), so the token after the type settles whether the type goes on.
const zarnu_antlr::ParseLimits kLimits = [] {
    zarnu_antlr::ParseLimits limits;
    limits.max_rule_depth = 1000;
    limits.work_absolute = 100'000;
    limits.work_per_token = 2'500;
    limits.max_cached_states = 200'000;
    limits.charge_cached_steps = true;
    limits.full_context_decisions = {93, 177, 182};
    // What a file with a syntax error may spend on full-context look-aheads
    // of its recovering parse before it reads on predicting as the first
    // attempt does (see run_parse): they read on to the error from every
    // statement before it, a few times a valid parse's time in a large class.
    limits.recovery_work_absolute = 100'000;
    limits.recovery_work_per_token = 10;
    return limits;
}();

using Bundle = zarnu_antlr::ParseBundle<JavaLexer, JavaParser>;

// Parentheses, brackets and braces, and the fewest rule levels between
// nested ones, read from the grammar: one. In a[b[c]] each index is an
// expression called from the one before it, and a cast's type, as in
// (T[]) x, is one call inside the cast's parentheses. Most nesting costs
// more: two levels per parenthesized expression, three per block.
const zarnu_antlr::Brackets& brackets(const antlr4::atn::ATN& atn) {
    static const zarnu_antlr::Brackets kBrackets =
        zarnu_antlr::grammar_brackets(atn, {JavaParser::LPAREN, JavaParser::LBRACK, JavaParser::LBRACE},
                                      {JavaParser::RPAREN, JavaParser::RBRACK, JavaParser::RBRACE});
    return kBrackets;
}

// Whether a token type is a name: an identifier or a word that is a keyword
// only in some places.
bool is_name(std::size_t type) {
    switch (type) {
        case JavaParser::IDENTIFIER:
        case JavaParser::EXPORTS:
        case JavaParser::MODULE:
        case JavaParser::OPEN:
        case JavaParser::OPENS:
        case JavaParser::PERMITS:
        case JavaParser::PROVIDES:
        case JavaParser::RECORD:
        case JavaParser::REQUIRES:
        case JavaParser::SEALED:
        case JavaParser::TO:
        case JavaParser::TRANSITIVE:
        case JavaParser::USES:
        case JavaParser::VAR:
        case JavaParser::WHEN:
        case JavaParser::WITH:
        case JavaParser::YIELD: return true;
        default: return false;
    }
}

bool is_primitive(std::size_t type) {
    switch (type) {
        case JavaParser::BOOLEAN:
        case JavaParser::BYTE:
        case JavaParser::CHAR:
        case JavaParser::SHORT:
        case JavaParser::INT:
        case JavaParser::LONG:
        case JavaParser::FLOAT:
        case JavaParser::DOUBLE: return true;
        default: return false;
    }
}

// Whether the tokens ahead begin a member of a type body that no block of
// statements may hold, the sign of a block whose closing brace is missing:
// a declaration with `public`, `protected` or `private`, or a method header
// (annotations and modifiers, type parameters, a result type or `void`, a
// name and its parameters, then `{`, `throws` or `default`). `record R(` declares a local record and `yield f(x)` yields
// a call, so neither word stands as a result type. Looks a bounded number
// of tokens ahead.
bool member_ahead(antlr4::TokenStream& tokens) {
    constexpr std::size_t kReach = 64;
    std::size_t i = 1;
    const auto la = [&tokens](std::size_t k) { return tokens.LA(static_cast<ssize_t>(k)); };
    // Past a bracketed stretch opened at i; false when it runs too far.
    const auto skip_brackets = [&](std::size_t open, std::size_t close) {
        std::size_t depth = 0;
        for (; i <= kReach; ++i) {
            const std::size_t t = la(i);
            if (t == antlr4::Token::EOF) return false;
            if (t == open) ++depth;
            if (t == close && --depth == 0) {
                ++i;
                return true;
            }
        }
        return false;
    };
    // Annotations and modifiers.
    for (;;) {
        if (i > kReach) return false;
        const std::size_t t = la(i);
        if (t == JavaParser::PUBLIC || t == JavaParser::PROTECTED || t == JavaParser::PRIVATE) return true;
        if (t == JavaParser::AT && is_name(la(i + 1))) {
            i += 2;
            while (la(i) == JavaParser::DOT && is_name(la(i + 1))) i += 2;
            if (la(i) == JavaParser::LPAREN && !skip_brackets(JavaParser::LPAREN, JavaParser::RPAREN)) return false;
            continue;
        }
        if (t == JavaParser::STATIC || t == JavaParser::FINAL || t == JavaParser::ABSTRACT ||
            t == JavaParser::STRICTFP || t == JavaParser::NATIVE || t == JavaParser::TRANSIENT ||
            t == JavaParser::VOLATILE || (t == JavaParser::SYNCHRONIZED && la(i + 1) != JavaParser::LPAREN)) {
            ++i;
            continue;
        }
        break;
    }
    if (la(i) == JavaParser::LT && !skip_brackets(JavaParser::LT, JavaParser::GT)) return false;
    if (la(i) == JavaParser::VOID || is_primitive(la(i))) {
        ++i;
    } else if (is_name(la(i)) && la(i) != JavaParser::RECORD && la(i) != JavaParser::YIELD) {
        ++i;
        for (;;) {
            if (i > kReach) return false;
            if (la(i) == JavaParser::LT && !skip_brackets(JavaParser::LT, JavaParser::GT)) return false;
            if (la(i) != JavaParser::DOT || !is_name(la(i + 1))) break;
            i += 2;
        }
    } else {
        return false;
    }
    while (la(i) == JavaParser::LBRACK && la(i + 1) == JavaParser::RBRACK) i += 2;
    if (!is_name(la(i)) || la(i + 1) != JavaParser::LPAREN) return false;
    // A method's parameters are followed by its body or `throws`; a call
    // ends its statement: `m g(s, p);` is a statement that lacks its `=`.
    // A list too long to look over is taken for parameters.
    ++i;
    if (!skip_brackets(JavaParser::LPAREN, JavaParser::RPAREN)) return true;
    while (la(i) == JavaParser::LBRACK && la(i + 1) == JavaParser::RBRACK) i += 2;
    return la(i) == JavaParser::LBRACE || la(i) == JavaParser::THROWS || la(i) == JavaParser::DEFAULT;
}

// Where a parameter list lacks its `)`, as in `void a(int n {` or
// `void a(int n throws E {`: the index of the `{` or `throws` it stops at,
// the first one among its tokens from `from` on that no bracket opened in
// the list holds, when a parameter's name comes before it (or a comma after
// one, the place then); 0 where a `)` closes the list first, or nothing
// stops it. No valid list holds either word outside brackets, so a valid
// file never reaches that point.
std::size_t parameters_end(const zarnu_antlr::TokenView& tokens, std::size_t from) {
    std::size_t depth = 0;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const std::size_t type = tokens[i]->getType();
        switch (type) {
            case JavaParser::LPAREN:
            case JavaParser::LBRACK: ++depth; break;
            case JavaParser::RPAREN:
            case JavaParser::RBRACK:
                if (depth == 0) return 0;
                --depth;
                break;
            case JavaParser::LBRACE:
            case JavaParser::THROWS: {
                if (depth != 0) break;
                // After a parameter's name, or a comma after one, which
                // then stands outside the list.
                std::size_t end = i;
                if (end - 1 > from && tokens[end - 1]->getType() == JavaParser::COMMA) --end;
                return end > from && is_name(tokens[end - 1]->getType()) ? end : 0;
            }
            case antlr4::Token::EOF: return 0;
            default: break;
        }
    }
    return 0;
}

}  // namespace

const zarnu_antlr::ParseLimits& java_parse_limits() { return kLimits; }

ParseResult JavaAnalyzer::parse(std::string_view text, zarnu_antlr::RootChildSink* sink) {
    std::ostringstream reports;
    ParseResult result = parse_java(text, reports, kLimits, nullptr, sink);
    zarnu_core::ParserConsole::write(reports.view());
    return result;
}

ParseResult JavaAnalyzer::parse(std::string_view text, std::ostream& errors) {
    return parse_java(text, errors, kLimits);
}

ParseResult parse_java(std::string_view text, std::ostream& errors, const zarnu_antlr::ParseLimits& limits,
                       zarnu_antlr::ParseBudget* spent, zarnu_antlr::RootChildSink* sink) {
    // The generated-only switch chooses between a rule's generated function
    // and interpreting the ATN where a grammar leaves a rule without
    // generated code. Every Java rule has its function, so the switch is
    // read and changes nothing.
    const bool generated_only = std::getenv("ZARNU_ANTLR_GENERATED_ONLY") != nullptr;
    (void)generated_only;

    auto bundle = std::make_shared<Bundle>(text, std::vector<std::size_t>{JavaParser::RuleCompilationUnit});
    // A package or import line with its keyword misspelt reads as names,
    // dots, `static`, `*` (and a bracket typed into the keyword) up to a
    // semicolon.
    if (auto strategy = std::dynamic_pointer_cast<zarnu_antlr::ErrorStrategy>(bundle->parser.getErrorHandler())) {
        const antlr4::atn::ATN& atn = bundle->parser.getATN();
        antlr4::misc::IntervalSet words = atn.nextTokens(atn.ruleToStartState[JavaParser::RuleIdentifier]);
        words.addItems(JavaParser::DOT, JavaParser::MUL, JavaParser::STATIC, JavaParser::LPAREN, JavaParser::RPAREN,
                       JavaParser::LBRACE, JavaParser::RBRACE, JavaParser::LBRACK, JavaParser::RBRACK);
        strategy->set_entry_line(std::move(words), JavaParser::SEMI);
        // A method header or condition missing its `)` is closed at its `{`.
        strategy->set_close_before_open(true);
        // A parameter list missing its `)` before the header's `{` or
        // `throws` is closed there.
        strategy->set_list_end(JavaParser::RuleFormalParameters, JavaParser::RPAREN, parameters_end);
        // A method or type header missing its `{` opens its body there.
        strategy->set_missing_open(JavaParser::LBRACE, JavaParser::RBRACE);
        // A method whose closing brace is missing ends at the next member.
        strategy->set_block_end(JavaParser::RuleBlock, JavaParser::RBRACE, member_ahead);
    }
    antlr4::tree::ParseTree* tree = nullptr;
    ParsedJava parsed;
    zarnu_antlr::comments::Collector comments({JavaParser::COMMENT, JavaParser::LINE_COMMENT}, {});
    bundle->tokens.drop_hidden([&comments](const antlr4::Token& token) { comments.add(token); });
    bundle->parser.set_root_sink(sink);
    const auto failure = zarnu_antlr::run_parse(bundle->lexer, bundle->tokens, bundle->parser, limits,
                                                [&] { tree = bundle->parser.compilationUnit(); },
                                                brackets(bundle->parser.getATN()), &bundle->parser_errors);
    bundle->parser.set_root_sink(nullptr);
    if (spent != nullptr) *spent = bundle->parser.budget();
    if (failure) return zarnu_core::make_err(ParseFailure{*failure, !bundle->parser.budget().stop_reason.empty()});

    zarnu_antlr::write_sorted(errors, bundle->lexer_errors.errors(), bundle->parser_errors.errors());
    parsed.reports.places = zarnu_antlr::report_places(bundle->lexer_errors.errors(), bundle->parser_errors.errors());

    parsed.comments = std::move(comments).take();
    parsed.tree = tree;
    parsed.owner = std::move(bundle);
    return parsed;
}

}  // namespace zarnu_java
