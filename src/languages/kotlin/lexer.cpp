#include "languages/kotlin/lexer.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "atn/ATNConfigSet.h"
#include "atn/ATNState.h"
#include "atn/OrderedATNConfigSet.h"
#include "atn/PredictionContext.h"
#include "atn/RuleTransition.h"
#include "misc/Interval.h"
#include "languages/antlr/thread_caches.hpp"

namespace zarnu_kotlin {

namespace {

// Measured over Kotlin sources (bench/kotlin_corpus.sh): no character
// after a token's first leads to a state of more than 52 configurations.
// The limit leaves ten times that; a block comment nested about 45 deep
// reaches it.
const zarnu_antlr::LexerWorkLimit kLimit = [] {
    zarnu_antlr::LexerWorkLimit limit;
    limit.configs_per_char = 520;
    return limit;
}();

// AT_PRE_WS and AT_BOTH_WS begin with one hidden element, which may be a
// block comment, and then "@". Run as written, the comment in them is any
// text from "/*" to a "*/" right before an "@": its loop is non-greedy, but
// the rule does not end where the comment does, so the loop runs on past the
// comment's own end, to the next "*/@" or to the end of the input. A token
// then swallows the code between a comment and a later "*/@", and every
// block comment costs time in the length of the rest of the file.
//
// The filter ends such a comment where DelimitedComment, matched at the same
// place, ends: once no configuration of another rule is inside a comment,
// those of the two rules still inside one are dropped. Which configurations
// those are follows from their return states, so the result depends on the
// reached set alone.
class EmbeddedCommentFilter final : public zarnu_antlr::LexerReachFilter {
public:
    explicit EmbeddedCommentFilter(const antlr4::atn::ATN& atn) {
        // The return states in AT_PRE_WS and AT_BOTH_WS after a call of
        // Hidden that "@" follows.
        for (const antlr4::atn::ATNState* state : atn.states) {
            if (state == nullptr || (state->ruleIndex != kAtPreWs && state->ruleIndex != kAtBothWs)) continue;
            for (const antlr4::atn::Transition* t : state->transitions) {
                if (t->getSerializationType() != antlr4::atn::Transition::RULE) continue;
                const auto* call = static_cast<const antlr4::atn::RuleTransition*>(t);
                if (call->target->ruleIndex == kHidden && at_follows(call->followState)) {
                    before_at_.insert(call->followState->stateNumber);
                }
            }
        }
    }

    std::unique_ptr<antlr4::atn::ATNConfigSet> filter(const antlr4::atn::ATNConfigSet& reach) const override {
        bool standalone = false;
        std::vector<bool> drop(reach.configs.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < reach.configs.size(); ++i) {
            const auto& c = reach.configs[i];
            if (c->state->ruleIndex != kComment) continue;
            if (returns_before_at(c->context.get())) {
                drop[i] = any = true;
            } else {
                standalone = true;
            }
        }
        if (!any || standalone) return nullptr;
        auto kept = std::make_unique<antlr4::atn::OrderedATNConfigSet>();
        for (std::size_t i = 0; i < reach.configs.size(); ++i) {
            if (!drop[i]) kept->add(reach.configs[i]);
        }
        return kept;
    }

private:
    static constexpr std::size_t kComment = 1;  // DelimitedComment
    static constexpr std::size_t kHidden = 5;
    static constexpr std::size_t kAtPreWs = 43;
    static constexpr std::size_t kAtBothWs = 44;

    // Whether "@" is the next character matched after `state`.
    static bool at_follows(const antlr4::atn::ATNState* state) {
        std::vector<const antlr4::atn::ATNState*> todo{state};
        std::unordered_set<const antlr4::atn::ATNState*> seen{state};
        while (!todo.empty()) {
            const antlr4::atn::ATNState* s = todo.back();
            todo.pop_back();
            for (const antlr4::atn::Transition* t : s->transitions) {
                if (!t->isEpsilon()) {
                    if (t->label().contains(static_cast<std::size_t>('@'))) return true;
                    continue;
                }
                if (seen.insert(t->target).second) todo.push_back(t->target);
            }
        }
        return false;
    }

    // Whether a configuration with this context returns to a state that "@"
    // follows: its comment is the hidden element of one of the two rules.
    bool returns_before_at(const antlr4::atn::PredictionContext* context) const {
        std::vector<const antlr4::atn::PredictionContext*> todo{context};
        std::unordered_set<const antlr4::atn::PredictionContext*> seen{context};
        while (!todo.empty()) {
            const antlr4::atn::PredictionContext* c = todo.back();
            todo.pop_back();
            for (std::size_t i = 0; c != nullptr && i < c->size(); ++i) {
                const std::size_t state = c->getReturnState(i);
                if (state == antlr4::atn::PredictionContext::EMPTY_RETURN_STATE) continue;
                if (before_at_.count(state) != 0) return true;
                const antlr4::atn::PredictionContext* parent = c->getParent(i).get();
                if (seen.insert(parent).second) todo.push_back(parent);
            }
        }
        return false;
    }

    std::unordered_set<std::size_t> before_at_;
};

}  // namespace

KotlinLexer::KotlinLexer(zarnu_antlr::SourceCharStream* input, const zarnu_antlr::LexerWorkLimit& limit)
    : zarnu_antlr::SourceTokenLexer<generated::kotlin_lexer::KotlinLexer>(input) {
    // setInterpreter deletes the generated lexer's own simulator.
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(getATN());
    static const EmbeddedCommentFilter filter(getATN());
    setInterpreter(new zarnu_antlr::ThreadLexerSimulator(this, getATN(), cache.decisions(), cache.contexts(), limit,
                                                         &filter));
}

void KotlinLexer::reset() {
    prefixes_.clear();
    plain_dollars_end_ = 0;
    SourceTokenLexer::reset();
}

namespace {

bool prefixed_string(std::size_t mode) {
    return mode == KotlinLexer::DollarLineString || mode == KotlinLexer::DollarMultiLineString;
}

}  // namespace

std::unique_ptr<antlr4::Token> KotlinLexer::nextToken() {
    if (!hitEOF && (mode == DEFAULT_MODE || mode == Inside) && _input->LA(1) == '$') {
        if (prefixed_opener()) return std::move(token);
    }
    return SourceTokenLexer::nextToken();
}

bool KotlinLexer::prefixed_opener() {
    // A run of dollars that no quote follows is no opener from any of its
    // dollars: each is looked at once, however long the run.
    const std::size_t at = _input->index();
    if (at < plain_dollars_end_) return false;
    std::size_t dollars = 0;
    while (_input->LA(static_cast<ssize_t>(dollars) + 1) == '$') ++dollars;
    if (dollars < 2 || _input->LA(static_cast<ssize_t>(dollars) + 1) != '"') {
        plain_dollars_end_ = at + dollars;
        return false;
    }
    const auto quote = [&](std::size_t i) { return _input->LA(static_cast<ssize_t>(dollars + i)) == '"'; };
    const bool raw = quote(2) && quote(3);
    emit_by_hand(dollars + (raw ? 3 : 1), raw ? TRIPLE_QUOTE_OPEN : QUOTE_OPEN);
    prefixes_.push_back(dollars);
    SourceTokenLexer::pushMode(raw ? DollarMultiLineString : DollarLineString);
    if (_input->LA(1) == antlr4::Token::EOF) hitEOF = true;
    return true;
}

std::size_t KotlinLexer::popMode() {
    if (modeStack.empty()) return mode;
    if (prefixed_string(mode) && !prefixes_.empty()) prefixes_.pop_back();
    return SourceTokenLexer::popMode();
}

antlr4::Token* KotlinLexer::emit() {
    const bool reference = type == LineStrRef || type == MultiLineStrRef;
    const bool template_start = type == LineStrExprStart || type == MultiLineStrExprStart;
    if (!prefixed_string(mode) || prefixes_.empty() || !(reference || template_start)) return SourceTokenLexer::emit();
    // A run of dollars, then a name or "{": the dollars are as many code
    // points as bytes, on the token's line.
    const std::size_t start = tokenStartCharIndex;
    const std::string matched = _input->getText(antlr4::misc::Interval(start, getCharIndex() - 1));
    const std::size_t dollars = std::min(matched.find_first_not_of('$'), matched.size());
    const std::size_t prefix = prefixes_.back();
    const std::size_t text = mode == DollarLineString ? LineStrText : MultiLineStrText;
    if (dollars < prefix) {
        type = text;
    } else if (dollars > prefix) {
        // The extra dollars alone; the run of the prefix's length is lexed
        // next.
        const std::size_t extra = dollars - prefix;
        _input->seek(start + extra);
        getInterpreter<antlr4::atn::LexerATNSimulator>()->setCharPositionInLine(tokenStartCharPositionInLine + extra);
        hitEOF = false;
        type = text;
    } else if (template_start) {
        SourceTokenLexer::pushMode(DEFAULT_MODE);
    }
    return SourceTokenLexer::emit();
}

const zarnu_antlr::LexerWork& KotlinLexer::work() const {
    return getInterpreter<zarnu_antlr::ThreadLexerSimulator>()->work();
}

const zarnu_antlr::LexerWorkLimit& kotlin_lexer_work_limit() { return kLimit; }

}  // namespace zarnu_kotlin
