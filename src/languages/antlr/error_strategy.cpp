#include "languages/antlr/error_strategy.hpp"

#include <algorithm>
#include <unordered_set>

#include "CommonToken.h"
#include "CommonTokenStream.h"
#include "FailedPredicateException.h"
#include "NoViableAltException.h"
#include "Parser.h"
#include "ParserRuleContext.h"
#include "Token.h"
#include "TokenFactory.h"
#include "atn/ATN.h"
#include "atn/ATNState.h"
#include "atn/RuleTransition.h"
#include "atn/Transition.h"
#include "languages/antlr/next_tokens.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "tree/ErrorNode.h"
#include "tree/TerminalNode.h"
#include "Vocabulary.h"

namespace zarnu_antlr {

using antlr4::Token;
using antlr4::atn::ATNState;
using antlr4::misc::IntervalSet;

namespace {

bool outermost(antlr4::Parser* parser) {
    const auto* ctx = parser->getContext();
    return ctx == nullptr || ctx->parent == nullptr;
}

// Whether `test` holds for a token match that the decision at `state`
// reaches without a token: passing over the end of its rule to what may
// follow it there, or else (`into_rules`) into the rules it calls but never
// out of them.
template <class Test>
bool any_match_ahead(ATNState* state, bool into_rules, Test test) {
    std::vector<ATNState*> todo{state};
    std::unordered_set<const ATNState*> seen;
    while (!todo.empty()) {
        ATNState* s = todo.back();
        todo.pop_back();
        if (!seen.insert(s).second) continue;
        // The end of a rule leads to every place that calls it.
        if (into_rules && s->getStateType() == ATNState::RULE_STOP) continue;
        for (const antlr4::atn::Transition* t : s->transitions) {
            if (t->isEpsilon()) {
                if (into_rules || t->getSerializationType() != antlr4::atn::Transition::RULE) todo.push_back(t->target);
                continue;
            }
            if (test(*t)) return true;
        }
    }
    return false;
}

// Whether some token that the alternatives of the decision at `state` match
// directly (not inside a rule they call) may be followed by the end of
// input: the token the input lacks at its end, which the match that meets
// the end conjures.
bool one_token_before_end(antlr4::Parser* parser, ATNState* state) {
    const antlr4::atn::ATN& atn = parser->getATN();
    return any_match_ahead(state, false, [&](const antlr4::atn::Transition& t) {
        return atn.nextTokens(t.target, parser->getContext()).contains(Token::EOF);
    });
}

// The separator a list lacks before the current token `la`, as the comma in
// `implements A B {`, where `state` tests whether the list goes on: every
// item after the first begins with that one token, and `la` may follow it.
// 0 where there is none.
std::size_t missing_separator(const antlr4::atn::ATN& atn, ATNState* state, std::size_t la) {
    if (state->getStateType() != ATNState::STAR_LOOP_ENTRY || state->transitions.empty()) return 0;
    std::size_t separator = 0;
    bool follows = false;
    const bool other = any_match_ahead(state->transitions[0]->target, false, [&](const antlr4::atn::Transition& t) {
        const IntervalSet label = t.label();
        if (label.size() != 1) return true;
        const auto type = static_cast<std::size_t>(label.getSingleElement());
        if (separator != 0 && type != separator) return true;
        separator = type;
        follows = follows || next_tokens(atn, t.target).contains(la);
        return false;
    });
    return !other && follows ? separator : 0;
}

// Whether `word` is `keyword` with one slip of the fingers: two adjacent
// letters swapped; in a keyword of four letters or more one letter left
// out or one added; in one of five or more one letter wrong. Short
// keywords have too many such neighbours among names.
bool one_slip(const std::string& word, const std::string& keyword) {
    const std::size_t n = keyword.size();
    if (word == keyword || n < 3) return false;
    if (word.size() == n) {
        std::vector<std::size_t> differ;
        for (std::size_t i = 0; i < n; ++i) {
            if (word[i] != keyword[i]) differ.push_back(i);
        }
        if (differ.size() == 2 && differ[1] == differ[0] + 1 && word[differ[0]] == keyword[differ[1]] &&
            word[differ[1]] == keyword[differ[0]]) {
            return true;
        }
        return differ.size() == 1 && n >= 5;
    }
    if (n < 4) return false;
    const std::string& longer = word.size() > n ? word : keyword;
    const std::string& shorter = word.size() > n ? keyword : word;
    if (longer.size() != shorter.size() + 1) return false;
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i]) ++i;
    return shorter.compare(i, std::string::npos, longer, i + 1, std::string::npos) == 0;
}

bool is_word(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Whether `la` is what a caller expects after its call, walking outward
// while the callers may end, as ATN::getExpectedTokens does, but without
// building the union of their sets: that union costs time at every level of
// a deep rule stack, at each loop's exit in valid code, and is built only
// for the error.
bool expected_by_callers(const antlr4::atn::ATN& atn, const antlr4::RuleContext* ctx, std::size_t la) {
    for (; ctx != nullptr && ctx->invokingState != ATNState::INVALID_STATE_NUMBER;
         ctx = static_cast<const antlr4::RuleContext*>(ctx->parent)) {
        const ATNState* invoking = atn.states.at(ctx->invokingState);
        const auto* call = static_cast<const antlr4::atn::RuleTransition*>(invoking->transitions[0]);
        const IntervalSet& following = next_tokens(atn, call->followState);
        if (following.contains(la)) return true;
        if (!following.contains(Token::EPSILON)) return false;
    }
    return false;
}

}  // namespace

std::string quoted_token(const antlr4::Token* token) {
    if (token == nullptr || token->getType() == Token::EOF) return "'<EOF>'";
    return "'" + token->getText() + "'";
}

std::string expected_set_text(const IntervalSet& set, const antlr4::dfa::Vocabulary& vocabulary) {
    std::vector<std::string> names;
    for (const auto& interval : set.getIntervals()) {
        for (ssize_t t = interval.a; t <= interval.b; ++t) {
            if (t == -1) {
                names.emplace_back("<EOF>");
            } else if (t < 0) {
                names.push_back(std::to_string(t));
            } else {
                names.push_back(vocabulary.getDisplayName(static_cast<std::size_t>(t)));
            }
        }
    }
    if (names.size() == 1) return names.front();
    std::string out = "{";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) out += ", ";
        out += names[i];
    }
    return out + "}";
}

void ErrorStrategy::reset(antlr4::Parser* parser) {
    expectation_.reset();
    for (auto it = respelt_.rbegin(); it != respelt_.rend(); ++it) it->first->setType(it->second);
    respelt_.clear();
    opens_put_ = 0;
    list_checked_at_ = INVALID_INDEX;
    list_closer_ = nullptr;
    if (auto* stream = dynamic_cast<ParseTokens*>(parser->getTokenStream())) stream->clear_inserted();
    DefaultErrorStrategy::reset(parser);
}

void ErrorStrategy::reportMatch(antlr4::Parser* parser) {
    expectation_.reset();
    // The closing bracket put in for a list is matched as what recovery
    // conjured, an error node, like one conjured at its match.
    if (list_closer_ != nullptr && parser->getCurrentToken() == list_closer_) {
        list_closer_ = nullptr;
        beginErrorCondition(parser);
        return;
    }
    endErrorCondition(parser);
}

void ErrorStrategy::report(antlr4::Parser* parser, Token* at, const std::string& message) {
    parser->notifyErrorListeners(at, message, nullptr);
}

bool ErrorStrategy::is_entry_rule(std::size_t rule) const {
    return std::find(entry_rules_.begin(), entry_rules_.end(), rule) != entry_rules_.end();
}

void ErrorStrategy::reportError(antlr4::Parser* parser, const antlr4::RecognitionException& e) {
    beginErrorCondition(parser);
    const auto& vocabulary = parser->getVocabulary();
    if (const auto* m = dynamic_cast<const MissingClose*>(&e)) {
        IntervalSet close;
        close.add(static_cast<ssize_t>(m->close()));
        report(parser, e.getOffendingToken(),
               "missing " + expected_set_text(close, vocabulary) + " at " + quoted_token(e.getOffendingToken()));
    } else if (const auto* m = dynamic_cast<const ExpectedMismatch*>(&e)) {
        report(parser, e.getOffendingToken(),
               "mismatched input " + quoted_token(e.getOffendingToken()) + " expecting " +
                   expected_set_text(m->expected(), vocabulary));
    } else if (const auto* nva = dynamic_cast<const antlr4::NoViableAltException*>(&e)) {
        reportNoViableAlternative(parser, *nva);
    } else if (const auto* im = dynamic_cast<const antlr4::InputMismatchException*>(&e)) {
        report(parser, e.getOffendingToken(),
               "mismatched input " + quoted_token(e.getOffendingToken()) + " expecting " +
                   expected_set_text(im->getExpectedTokens(), vocabulary));
    } else if (const auto* fp = dynamic_cast<const antlr4::FailedPredicateException*>(&e)) {
        report(parser, e.getOffendingToken(), "rule failed predicate: " + const_cast<antlr4::FailedPredicateException*>(fp)->getPredicate());
    } else {
        report(parser, e.getOffendingToken(), e.what());
    }
}

void ErrorStrategy::recover(antlr4::Parser* parser, std::exception_ptr e) {
    expectation_.reset();
    // The block ends where it stands; what follows is read by the rules
    // around it.
    try {
        std::rethrow_exception(e);
    } catch (const MissingClose&) {
        return;
    } catch (...) {
    }
    DefaultErrorStrategy::recover(parser, e);
}

void ErrorStrategy::sync(antlr4::Parser* parser) {
    expectation_.reset();
    const antlr4::atn::ATN& atn = parser->getATN();
    ATNState* state = atn.states[parser->getState()];
    bool loop_back = false;
    switch (state->getStateType()) {
        case ATNState::BLOCK_START:
        case ATNState::STAR_BLOCK_START:
        case ATNState::PLUS_BLOCK_START:
        case ATNState::STAR_LOOP_ENTRY:
            break;
        case ATNState::PLUS_LOOP_BACK:
        case ATNState::STAR_LOOP_BACK:
            loop_back = true;
            break;
        default:
            return;
    }

    antlr4::TokenStream* tokens = parser->getTokenStream();
    if (list_end_ && parser->getContext() != nullptr && parser->getContext()->getRuleIndex() == list_rule_ &&
        parser->getContext()->children.size() == 1 && tokens->index() != list_checked_at_) {
        list_checked_at_ = tokens->index();
        close_list(parser);
    }
    if (block_foreign_ && parser->getContext() != nullptr && parser->getContext()->getRuleIndex() == block_rule_ &&
        tokens->LA(1) != Token::EOF && block_foreign_(*tokens)) {
        throw MissingClose(parser, block_close_);
    }
    const std::size_t la = tokens->LA(1);
    const IntervalSet& next = next_tokens(atn, state);
    if (next.contains(la)) return;
    const bool can_end = next.contains(Token::EPSILON);
    // When the decision may leave the rule, what the callers expect next
    // counts too, walking outward while a caller may end after its call (the
    // end of input when the walk leaves the outermost rule).
    IntervalSet expected = next;
    if (can_end) {
        if (expected_by_callers(atn, parser->getContext(), la)) return;
        expected = atn.getExpectedTokens(state->stateNumber, parser->getContext());
        if (expected.contains(la)) return;
    }
    expected.remove(Token::EPSILON);

    if (const std::size_t keyword = misspelt_keyword(parser, expected)) {
        auto* token = dynamic_cast<antlr4::WritableToken*>(tokens->LT(1));
        if (token != nullptr) {
            IntervalSet one;
            one.add(static_cast<ssize_t>(keyword));
            report(parser, token,
                   "mismatched input " + quoted_token(token) + " expecting " +
                       expected_set_text(one, parser->getVocabulary()));
            respelt_.emplace_back(token, token->getType());
            token->setType(keyword);
            return;
        }
    }

    const bool nothing_produced = parser->getContext() == nullptr || parser->getContext()->children.empty();
    const bool try_delete = la != Token::EOF && (!(can_end && nothing_produced) || outermost(parser));
    // A missing closing bracket before an opening one: the match of the
    // closing one conjures it.
    if (try_delete && close_before_open_ && opening_.contains(la) &&
        closes_before(parser, state, open_brackets(parser))) {
        if (can_end) expectation_ = std::move(expected);
        return;
    }
    if (try_delete) {
        // Look past the current token, and at a loop's later tests past any
        // run of tokens, for one the decision expects. Walking the stream
        // itself keeps a long run linear. A run ends before a bracket that
        // closes one opened before it: deleting that would end the body
        // around the error (a block, an argument list) and read what
        // follows into the wrong place. One that closes none of them is
        // stray.
        const IntervalSet open = open_brackets(parser);
        const std::size_t start = tokens->index();
        // A look-ahead: a token put in ahead stays (see ParseTokens).
        const ssize_t marker = tokens->mark();
        std::size_t skipped = 0;
        std::size_t depth = 0;
        bool found = false;
        for (;;) {
            const std::size_t type = tokens->LA(1);
            if (opening_.contains(type)) {
                ++depth;
            } else if (closing_.contains(type) && skipped != 0) {
                if (depth == 0 && open.contains(type)) break;
                if (depth != 0) --depth;
            }
            tokens->consume();
            ++skipped;
            const std::size_t t = tokens->LA(1);
            if (expected.contains(t) || (t == Token::EOF && next.contains(Token::EOF))) {
                found = true;
                break;
            }
            if (!loop_back || t == Token::EOF) break;
        }
        tokens->seek(start);
        tokens->release(marker);
        if (found) {
            delete_tokens(parser, skipped, expected);
            return;
        }
    }
    if (auto* stream = dynamic_cast<ParseTokens*>(tokens);
        stream != nullptr && !stream->holds_inserted() && la != Token::EOF) {
        if (const std::size_t separator = missing_separator(atn, state, la)) {
            Token* current = tokens->LT(1);
            IntervalSet one;
            one.add(static_cast<ssize_t>(separator));
            report(parser, current,
                   "missing " + expected_set_text(one, parser->getVocabulary()) + " at " + quoted_token(current));
            stream->insert_before(tokens->index(), conjure(parser, separator, current));
            return;
        }
    }
    if (la != Token::EOF && open_missing(parser, state, expected)) {
        auto* stream = dynamic_cast<ParseTokens*>(tokens);
        Token* current = tokens->LT(1);
        const Token* before = tokens->LT(-1);
        const Token* at = before != nullptr ? before : current;
        IntervalSet one;
        one.add(static_cast<ssize_t>(missing_open_));
        report(parser, current, "missing " + expected_set_text(one, parser->getVocabulary()) + " at " + quoted_token(current));
        // Empty, right after the token before it.
        const std::size_t start = before != nullptr ? before->getStopIndex() + 1 : current->getStartIndex();
        auto token = parser->getTokenFactory()->create(
            {current->getTokenSource(), current->getInputStream()}, missing_open_,
            "<missing " + expected_set_text(one, parser->getVocabulary()) + ">", Token::DEFAULT_CHANNEL, start,
            start - 1, at->getLine(), before != nullptr ? before->getCharPositionInLine() : current->getCharPositionInLine());
        conjured_.push_back(std::move(token));
        stream->insert_before(tokens->index(), conjured_.back().get());
        ++opens_put_;
        return;
    }
    if (can_end) {
        expectation_ = std::move(expected);
        return;
    }
    // At the end of input, where one missing token would let the input end
    // (the closing brace of a class), the decision goes on to the match of
    // that token, which conjures it.
    if (la == Token::EOF && one_token_before_end(parser, state)) return;
    if (outermost(parser) && is_entry_rule(parser->getContext()->getRuleIndex())) {
        std::size_t line = entry_line_length(tokens, expected, next.contains(Token::EOF));
        if (line == 0) line = entry_words_length(tokens, expected);
        if (line == 0) throw EntryRuleFailure();
        delete_tokens(parser, line, expected);
        return;
    }
    throw ExpectedMismatch(parser, std::move(expected));
}

bool ErrorStrategy::open_missing(antlr4::Parser* parser, ATNState* state, const IntervalSet& expected) {
    if (missing_open_ == 0 || !expected.contains(missing_open_)) return false;
    antlr4::TokenStream* tokens = parser->getTokenStream();
    const auto* stream = dynamic_cast<ParseTokens*>(tokens);
    if (stream == nullptr || stream->holds_inserted()) return false;
    if (!open_lacking_) {
        std::ptrdiff_t lacking = 0;
        for (std::size_t i = 0; i < tokens->size(); ++i) {
            const std::size_t type = tokens->get(i)->getType();
            lacking += type == missing_open_close_ ? 1 : type == missing_open_ ? -1 : 0;
        }
        open_lacking_ = lacking;
    }
    if (*open_lacking_ <= static_cast<std::ptrdiff_t>(opens_put_)) return false;
    // The bracket's matches reachable from the decision, in its rule or in
    // the rules it calls first, and whether the current token may follow.
    const antlr4::atn::ATN& atn = parser->getATN();
    const std::size_t la = tokens->LA(1);
    return any_match_ahead(state, true, [&](const antlr4::atn::Transition& t) {
        return t.label().contains(missing_open_) && next_tokens(atn, t.target).contains(la);
    });
}

void ErrorStrategy::close_list(antlr4::Parser* parser) {
    auto* stream = dynamic_cast<ParseTokens*>(parser->getTokenStream());
    if (stream == nullptr || stream->holds_inserted()) return;
    const std::size_t from = stream->index();
    const TokenView view = TokenView::of(*stream);
    const std::size_t at = list_end_(view, from);
    // At the current token the match of the closing bracket conjures it.
    if (at <= from || at >= view.size()) return;
    Token* current = stream->get(at);
    IntervalSet one;
    one.add(static_cast<ssize_t>(list_close_));
    report(parser, current, "missing " + expected_set_text(one, parser->getVocabulary()) + " at " + quoted_token(current));
    list_closer_ = conjure(parser, list_close_, current);
    stream->insert_before(at, list_closer_);
}

std::size_t ErrorStrategy::misspelt_keyword(antlr4::Parser* parser, const IntervalSet& expected) const {
    antlr4::TokenStream* tokens = parser->getTokenStream();
    const auto& vocabulary = parser->getVocabulary();
    const Token* word = tokens->LT(1);
    const Token* name = tokens->LT(2);
    if (word->getType() == Token::EOF || name->getType() == Token::EOF) return 0;
    // Both are names to the lexer: types without a literal spelling.
    if (!vocabulary.getLiteralName(word->getType()).empty() || !vocabulary.getLiteralName(name->getType()).empty()) {
        return 0;
    }
    const std::string text = word->getText();
    if (!is_word(text) || !is_word(name->getText().substr(0, 1))) return 0;
    std::size_t found = 0;
    for (const auto& interval : expected.getIntervals()) {
        for (ssize_t t = std::max<ssize_t>(interval.a, 1); t <= interval.b; ++t) {
            const std::string literal = vocabulary.getLiteralName(static_cast<std::size_t>(t));
            // 'class': a keyword is a word between quotes.
            if (literal.size() < 3 || !is_word(literal.substr(1, literal.size() - 2))) continue;
            if (!one_slip(text, literal.substr(1, literal.size() - 2))) continue;
            if (found != 0) return 0;
            found = static_cast<std::size_t>(t);
        }
    }
    return found;
}

bool ErrorStrategy::closes_before(antlr4::Parser* parser, ATNState* state, const IntervalSet& open) const {
    const antlr4::atn::ATN& atn = parser->getATN();
    const std::size_t la = parser->getTokenStream()->LA(1);
    return any_match_ahead(state, false, [&](const antlr4::atn::Transition& t) {
        return !t.label().And(open).isEmpty() && atn.nextTokens(t.target, parser->getContext()).contains(la);
    });
}

IntervalSet ErrorStrategy::open_brackets(antlr4::Parser* parser) const {
    // A bracket is closed by the rule that opened it (a block, a class body,
    // an argument list): an enclosing rule's context that holds more of one
    // kind opening than closing is inside such a bracket.
    IntervalSet closers;
    std::vector<std::ptrdiff_t> depths(bracket_pairs_.size());
    for (antlr4::RuleContext* ctx = parser->getContext(); ctx != nullptr;
         ctx = dynamic_cast<antlr4::RuleContext*>(ctx->parent)) {
        std::fill(depths.begin(), depths.end(), 0);
        for (antlr4::tree::ParseTree* child : ctx->children) {
            auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*>(child);
            if (terminal == nullptr || dynamic_cast<antlr4::tree::ErrorNode*>(child) != nullptr) continue;
            const std::size_t type = terminal->getSymbol()->getType();
            for (std::size_t i = 0; i < bracket_pairs_.size(); ++i) {
                depths[i] += type == bracket_pairs_[i].first ? 1 : type == bracket_pairs_[i].second ? -1 : 0;
            }
        }
        for (std::size_t i = 0; i < bracket_pairs_.size(); ++i) {
            if (depths[i] > 0) closers.add(static_cast<ssize_t>(bracket_pairs_[i].second));
        }
    }
    return closers;
}

void ErrorStrategy::delete_tokens(antlr4::Parser* parser, std::size_t count, const IntervalSet& expected) {
    Token* first = parser->getCurrentToken();
    report(parser, first,
           "extraneous input " + quoted_token(first) + " expecting " + expected_set_text(expected, parser->getVocabulary()));
    beginErrorCondition(parser);
    for (std::size_t i = 0; i < count; ++i) parser->consume();
    endErrorCondition(parser);
}

std::size_t ErrorStrategy::entry_line_length(antlr4::TokenStream* tokens, const IntervalSet& expected,
                                             bool end_ok) const {
    if (line_end_ == 0 || !line_words_.contains(tokens->LA(1))) return 0;
    const std::size_t line = tokens->LT(1)->getLine();
    std::size_t length = 1;
    for (;;) {
        const Token* t = tokens->LT(static_cast<ssize_t>(length) + 1);
        if (t->getLine() != line) return 0;
        ++length;
        if (t->getType() == line_end_) break;
        if (!line_words_.contains(t->getType())) return 0;
    }
    const std::size_t after = tokens->LA(static_cast<ssize_t>(length) + 1);
    return expected.contains(after) || (after == Token::EOF && end_ok) ? length : 0;
}

std::size_t ErrorStrategy::entry_words_length(antlr4::TokenStream* tokens, const IntervalSet& expected) const {
    if (line_end_ == 0) return 0;
    const std::size_t line = tokens->LT(1)->getLine();
    for (std::size_t length = 0;; ++length) {
        const Token* t = tokens->LT(static_cast<ssize_t>(length) + 1);
        if (t->getType() == Token::EOF || t->getLine() != line) return 0;
        if (expected.contains(t->getType())) return length;
        if (!line_words_.contains(t->getType())) return 0;
    }
}

Token* ErrorStrategy::recoverInline(antlr4::Parser* parser) {
    const antlr4::atn::ATN& atn = parser->getATN();
    ATNState* state = atn.states[parser->getState()];
    // The token or token set this match wants.
    const IntervalSet wanted = next_tokens(atn, state);
    antlr4::TokenStream* tokens = parser->getTokenStream();
    Token* current = parser->getCurrentToken();
    const std::size_t la = current->getType();
    const auto& vocabulary = parser->getVocabulary();

    // Single-token deletion: the next token is the one wanted.
    if (la != Token::EOF && wanted.contains(tokens->LA(2))) {
        report(parser, current,
               "extraneous input " + quoted_token(current) + " expecting " + expected_set_text(wanted, vocabulary));
        beginErrorCondition(parser);
        parser->consume();
        Token* matched = parser->getCurrentToken();
        reportMatch(parser);
        parser->consume();
        return matched;
    }

    // Single-token insertion: the current token may follow the wanted one.
    const antlr4::atn::Transition* transition = state->transitions.empty() ? nullptr : state->transitions[0];
    if (transition != nullptr) {
        ATNState* after = transition->target;
        const bool eof_refused = la == Token::EOF && outermost(parser) && !next_tokens(atn, after).contains(Token::EOF);
        if (!eof_refused && atn.nextTokens(after, parser->getContext()).contains(la)) {
            const auto type = static_cast<std::size_t>(wanted.getMinElement());
            report(parser, current,
                   "missing " + expected_set_text(wanted, vocabulary) + " at " + quoted_token(current));
            expectation_.reset();
            Token* conjured = conjure(parser, type, current);
            // A single-token match adds the conjured token itself; the
            // generated code of a set match drops it.
            const auto kind = transition->getSerializationType();
            if ((kind == antlr4::atn::Transition::SET || kind == antlr4::atn::Transition::NOT_SET) &&
                parser->getBuildParseTree() && parser->getContext() != nullptr) {
                parser->getContext()->addChild(parser->createErrorNode(conjured));
            }
            return conjured;
        }
    }

    IntervalSet expected = expectation_ ? std::move(*expectation_) : wanted;
    expectation_.reset();
    throw ExpectedMismatch(parser, std::move(expected));
}

Token* ErrorStrategy::conjure(antlr4::Parser* parser, std::size_t type, Token* current) {
    IntervalSet one;
    one.add(static_cast<ssize_t>(type));
    const std::string text = "<missing " + expected_set_text(one, parser->getVocabulary()) + ">";
    auto token = parser->getTokenFactory()->create(
        {current->getTokenSource(), current->getTokenSource() ? current->getTokenSource()->getInputStream() : nullptr},
        type, text, Token::DEFAULT_CHANNEL, INVALID_INDEX, INVALID_INDEX, current->getLine(),
        current->getCharPositionInLine());
    conjured_.push_back(std::move(token));
    return conjured_.back().get();
}

}  // namespace zarnu_antlr
