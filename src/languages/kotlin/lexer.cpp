#include "languages/kotlin/lexer.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "WritableToken.h"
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
    levels_.clear();
    fates_.clear();
    string_start_ = 0;
    indent_line_ = 0;
    line_indent_ = 0;
    ended_.clear();
    line_end_ = {};
    plain_dollars_end_ = 0;
    SourceTokenLexer::reset();
}

namespace {

bool prefixed_string(std::size_t mode) {
    return mode == KotlinLexer::DollarLineString || mode == KotlinLexer::DollarMultiLineString;
}

bool line_break(std::size_t c) { return c == '\n' || c == '\r'; }

}  // namespace

std::unique_ptr<antlr4::Token> KotlinLexer::nextToken() {
    if (!hitEOF && (mode == DEFAULT_MODE || mode == Inside) && _input->LA(1) == '$') {
        if (prefixed_opener()) return std::move(token);
    }
    if (!hitEOF && mode == Inside && _input->LA(1) == '{' && stray_brace()) {
        std::unique_ptr<antlr4::Token> brace = SourceTokenLexer::nextToken();
        popMode();
        if (auto* writable = dynamic_cast<antlr4::WritableToken*>(brace.get())) {
            writable->setChannel(antlr4::Token::HIDDEN_CHANNEL);
        }
        if (!looking_ahead_) {
            getErrorListenerDispatch().syntaxError(this, nullptr, brace->getLine(), brace->getCharPositionInLine(),
                                                   "extraneous input '{'", nullptr);
        }
        return brace;
    }
    if (!hitEOF && !looking_ahead_ && mode == DEFAULT_MODE && (_input->LA(1) == '(' || _input->LA(1) == '[')) {
        const std::size_t line_before = indent_line_;
        std::unique_ptr<antlr4::Token> opener = SourceTokenLexer::nextToken();
        if (stray_opener(opener->getLine() != line_before)) {
            popMode();
            if (auto* writable = dynamic_cast<antlr4::WritableToken*>(opener.get())) {
                writable->setChannel(antlr4::Token::HIDDEN_CHANNEL);
            }
            getErrorListenerDispatch().syntaxError(this, nullptr, opener->getLine(), opener->getCharPositionInLine(),
                                                   std::string("extraneous input '") +
                                                       (opener->getType() == LPAREN ? "(" : "[") + "'",
                                                   nullptr);
        }
        return opener;
    }
    if (!hitEOF && !looking_ahead_ && mode != DEFAULT_MODE) {
        const std::size_t c = _input->LA(1);
        std::optional<std::size_t> level;
        if (line_break(c)) {
            level = bracket_ending_at_line_break();
        } else if (c == '{' && mode == Inside) {
            level = bracket_ending_at_block();
        } else if (c == '}' && mode == Inside) {
            level = bracket_ending_at_brace();
        }
        if (level) {
            const std::size_t closer = levels_[*level].closer;
            // In a line string left open the line break ends the string
            // first, then the bracket.
            const bool in_string = mode != Inside;
            if (!in_string) popMode();
            std::unique_ptr<antlr4::Token> after = SourceTokenLexer::nextToken();
            if (in_string) popMode();
            ended_.push_back({after->getStartIndex(), closer});
            return after;
        }
    }
    return SourceTokenLexer::nextToken();
}

std::optional<std::size_t> KotlinLexer::innermost_bracket() const {
    const std::size_t depth = modeStack.size();
    if (levels_.size() != depth) return std::nullopt;
    std::size_t level = 0;
    if (mode == Inside && depth >= 1 && modeStack[depth - 1] == DEFAULT_MODE) {
        level = depth - 1;
    } else if ((mode == LineString || mode == DollarLineString) && depth >= 2 && modeStack[depth - 1] == Inside &&
               modeStack[depth - 2] == DEFAULT_MODE) {
        level = depth - 2;
    } else {
        return std::nullopt;
    }
    // In a string template the line breaks after it would be the string's.
    if (level >= 1 && levels_[level - 1].string_template) return std::nullopt;
    return level;
}

bool KotlinLexer::left_open(std::size_t level) {
    if (levels_[level].fate == Level::Fate::Unknown) {
        levels_[level].fate = closed_as_written(level) ? Level::Fate::Closed : Level::Fate::Open;
    }
    return levels_[level].fate == Level::Fate::Open;
}

std::optional<std::size_t> KotlinLexer::bracket_ending_at_line_break() {
    const std::optional<std::size_t> level = innermost_bracket();
    if (!level || levels_[*level].fate == Level::Fate::Closed) return std::nullopt;
    // Only the first line break after a line with tokens: the blank lines
    // after it are passed over here, once.
    auto* simulator = getInterpreter<antlr4::atn::LexerATNSimulator>();
    if (indent_line_ != simulator->getLine()) return std::nullopt;
    if (!next_line_cannot_go_on(*level) && !(mode != Inside && string_took_closer(*level))) return std::nullopt;
    return left_open(*level) ? level : std::nullopt;
}

bool KotlinLexer::next_line_cannot_go_on(std::size_t level) {
    // The next line's first token: blanks, line breaks and comments
    // (whole comment lines above a declaration) are passed over.
    std::size_t column = 0;
    std::size_t c = 0;
    std::size_t comment_depth = 0;  // of nested block comments
    for (ssize_t i = 1;; ++i) {
        c = _input->LA(i);
        if (c == antlr4::IntStream::EOF) break;
        if (line_break(c)) {
            column = 0;
            continue;
        }
        ++column;
        if (comment_depth > 0) {
            if (c == '*' && _input->LA(i + 1) == '/') {
                --comment_depth;
                ++i;
                ++column;
            } else if (c == '/' && _input->LA(i + 1) == '*') {
                ++comment_depth;
                ++i;
                ++column;
            }
        } else if (c == '/' && _input->LA(i + 1) == '*') {
            comment_depth = 1;
            ++i;
            ++column;
        } else if (c == '/' && _input->LA(i + 1) == '/') {
            while (!line_break(_input->LA(i + 1)) && _input->LA(i + 1) != antlr4::IntStream::EOF) ++i;
        } else if (c != ' ' && c != '\t' && c != '\f') {
            --column;
            break;
        }
    }
    const bool name = c == '_' || c == '`' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= 0x80 && c != antlr4::IntStream::EOF);
    return column <= levels_[level].indent && (name || c == '@' || c == '}');
}

bool KotlinLexer::string_took_closer(std::size_t level) {
    const std::size_t closer = levels_[level].closer == RSQUARE ? ']' : ')';
    for (std::size_t i = string_start_; i < _input->index(); ++i) {
        if (_input->LA(static_cast<ssize_t>(i) - static_cast<ssize_t>(_input->index())) == closer) return true;
    }
    return false;
}

std::optional<std::size_t> KotlinLexer::bracket_ending_at_brace() const {
    // The `}` ends the bracket as written too, but closes the brace below it
    // only once the bracket has ended: where that brace opened on the same
    // line, as a one-line lambda's does. A `}` typed into brackets on a
    // later line closes nothing it was meant to.
    const std::optional<std::size_t> level = innermost_bracket();
    if (!level || *level == 0) return std::nullopt;
    auto* simulator = getInterpreter<antlr4::atn::LexerATNSimulator>();
    return levels_[*level - 1].line == simulator->getLine() ? level : std::nullopt;
}

std::optional<std::size_t> KotlinLexer::bracket_ending_at_block() {
    const std::optional<std::size_t> level = innermost_bracket();
    // A bracket typed in before a block's brace, as in `if[ (a) {`, reads
    // better left to the parser.
    if (!level || levels_[*level].fate == Level::Fate::Closed || levels_[*level].closer != RPAREN) {
        return std::nullopt;
    }
    // A brace that ends the line the bracket opened on.
    auto* simulator = getInterpreter<antlr4::atn::LexerATNSimulator>();
    if (levels_[*level].line != simulator->getLine()) return std::nullopt;
    std::size_t c = 0;
    ssize_t i = 2;
    while ((c = _input->LA(i)) == ' ' || c == '\t' || c == '\f') ++i;
    if (!line_break(c) && c != antlr4::IntStream::EOF && !(c == '/' && _input->LA(i + 1) == '/')) return std::nullopt;
    return left_open(*level) ? level : std::nullopt;
}

template <class Done>
bool KotlinLexer::look_ahead(Done done) {
    auto* simulator = getInterpreter<antlr4::atn::LexerATNSimulator>();
    const std::size_t index = _input->index();
    const std::size_t line = simulator->getLine();
    const std::size_t column = simulator->getCharPositionInLine();
    const std::size_t saved_mode = mode;
    const std::vector<std::size_t> saved_stack = modeStack;
    const std::vector<Level> saved_levels = levels_;
    const std::vector<std::size_t> saved_prefixes = prefixes_;
    const std::size_t saved_dollars = plain_dollars_end_;
    const std::size_t saved_indent_line = indent_line_;
    const std::size_t saved_indent = line_indent_;
    const std::size_t saved_string = string_start_;
    looking_ahead_ = true;
    bool answer = false;
    for (;;) {
        const std::size_t depth = levels_.size();
        const std::size_t closer = depth > 0 && mode == Inside ? levels_.back().closer : 0;
        const std::unique_ptr<antlr4::Token> t = nextToken();
        // A `)` or `]` directly in a brace opened in brackets (one that
        // closed nothing) makes that brace stray. Where a `]` closed a `(`
        // or a `)` a `[`, the brace may as well have lost its `}` to that
        // edit: the braces open are left as written.
        const std::size_t type = t->getType();
        if ((type == RPAREN || type == RSQUARE) && levels_.size() == depth && mode == DEFAULT_MODE &&
            !levels_.empty() && levels_.back().brace_in_brackets) {
            fates_.try_emplace(levels_.back().opener, Level::Fate::Open);
        } else if ((type == RPAREN || type == RSQUARE) && levels_.size() < depth && closer != 0 && closer != type) {
            for (const Level& open : levels_) {
                if (open.brace_in_brackets) fates_.try_emplace(open.opener, Level::Fate::Closed);
            }
        }
        if (const std::optional<bool> found = done(*t)) {
            answer = *found;
            break;
        }
        if (type == antlr4::Token::EOF) break;
    }
    looking_ahead_ = false;
    _input->seek(index);
    simulator->setLine(line);
    simulator->setCharPositionInLine(column);
    hitEOF = false;
    mode = saved_mode;
    modeStack = saved_stack;
    levels_ = saved_levels;
    prefixes_ = saved_prefixes;
    plain_dollars_end_ = saved_dollars;
    indent_line_ = saved_indent_line;
    line_indent_ = saved_indent;
    string_start_ = saved_string;
    token.reset();
    return answer;
}

bool KotlinLexer::closed_as_written(std::size_t level) {
    return look_ahead([&](const antlr4::Token& t) -> std::optional<bool> {
        if (levels_.size() <= level) return t.getType() == RPAREN || t.getType() == RSQUARE;
        if (t.getType() == antlr4::Token::EOF) {
            for (std::size_t k = level + 1; k < levels_.size(); ++k) {
                if (!levels_[k].brace_in_brackets) fates_[levels_[k].opener] = Level::Fate::Open;
            }
        }
        return std::nullopt;
    });
}

bool KotlinLexer::stray_opener(bool first_on_line) {
    // The line's last character other than blanks and a line comment, the
    // opener's included, read once per line (a long line may hold many
    // openers).
    const std::size_t line = getInterpreter<antlr4::atn::LexerATNSimulator>()->getLine();
    const std::size_t opener = _input->index() - 1;
    if (line != line_end_.line) {
        line_end_ = {line, opener, _input->LA(-1)};
        for (ssize_t i = 1;; ++i) {
            const std::size_t c = _input->LA(i);
            if (c == antlr4::IntStream::EOF || line_break(c) || (c == '/' && _input->LA(i + 1) == '/')) break;
            if (c != ' ' && c != '\t' && c != '\f') {
                line_end_.at = opener + static_cast<std::size_t>(i);
                line_end_.last = c;
            }
        }
    }
    const std::size_t level = levels_.size() - 1;
    const bool before_statement = first_on_line && line_end_.last == '{';
    const bool last_on_line = line_end_.at == opener && next_line_cannot_go_on(level);
    return (before_statement || last_on_line) && left_open(level);
}

bool KotlinLexer::stray_brace() {
    const std::size_t opener = _input->index();
    if (const auto known = fates_.find(opener); known != fates_.end()) return known->second == Level::Fate::Open;
    // A look ahead reads a brace it has not settled as written.
    if (looking_ahead_) return false;
    const bool stray = look_ahead([&](const antlr4::Token&) -> std::optional<bool> {
        if (const auto found = fates_.find(opener); found != fates_.end()) return found->second == Level::Fate::Open;
        return std::nullopt;
    });
    fates_[opener] = stray ? Level::Fate::Open : Level::Fate::Closed;
    return stray;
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
    pushMode(raw ? DollarMultiLineString : DollarLineString);
    if (_input->LA(1) == antlr4::Token::EOF) hitEOF = true;
    return true;
}

void KotlinLexer::pushMode(std::size_t m) {
    // Pushed as the token that pushes it is matched, before it is emitted:
    // when it is its line's first, its own column is the indentation.
    const std::size_t indent = indent_line_ == tokenStartLine ? line_indent_ : tokenStartCharPositionInLine;
    const bool string_template = m == DEFAULT_MODE && mode != DEFAULT_MODE && mode != Inside;
    levels_.push_back({indent, tokenStartLine, _input->LA(-1) == '[' ? std::size_t{RSQUARE} : std::size_t{RPAREN},
                       string_template, tokenStartCharIndex, m == DEFAULT_MODE && mode == Inside});
    if (const auto known = fates_.find(tokenStartCharIndex); m == Inside && known != fates_.end()) {
        levels_.back().fate = known->second;
    }
    SourceTokenLexer::pushMode(m);
}

std::size_t KotlinLexer::popMode() {
    if (modeStack.empty()) return mode;
    if (prefixed_string(mode) && !prefixes_.empty()) prefixes_.pop_back();
    if (!levels_.empty()) {
        // A look ahead notes how each bracket it passes ends, so that none
        // is looked ahead from again (nested ones would be, each to its end).
        if (looking_ahead_ && mode == Inside) {
            const std::size_t c = _input->LA(-1);
            fates_[levels_.back().opener] = c == ')' || c == ']' ? Level::Fate::Closed : Level::Fate::Open;
        } else if (looking_ahead_ && levels_.back().brace_in_brackets) {
            fates_.try_emplace(levels_.back().opener, Level::Fate::Closed);
        }
        levels_.pop_back();
    }
    return SourceTokenLexer::popMode();
}

void KotlinLexer::notifyListeners(const antlr4::LexerNoViableAltException& e) {
    // A look ahead reports nothing: the error is reported when it is lexed.
    if (!looking_ahead_) SourceTokenLexer::notifyListeners(e);
}

antlr4::Token* KotlinLexer::emit() {
    if (type != WS && type != NL && type != Inside_WS && type != Inside_NL) {
        std::size_t line = tokenStartLine;
        std::size_t column = tokenStartCharPositionInLine;
        if (type == AT_PRE_WS || type == AT_BOTH_WS) {
            // The annotation's line and column are those of its "@", after
            // the blank or line break the token begins with.
            const std::size_t first =
                _input->LA(static_cast<ssize_t>(tokenStartCharIndex) - static_cast<ssize_t>(_input->index()));
            if (line_break(first)) {
                ++line;
                column = 0;
            } else if (first == ' ' || first == '\t' || first == '\f') {
                ++column;
            }
        }
        if (line != indent_line_) {
            indent_line_ = line;
            line_indent_ = column;
        }
    }
    if (type == QUOTE_OPEN) string_start_ = tokenStartCharIndex;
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
        pushMode(DEFAULT_MODE);
    }
    return SourceTokenLexer::emit();
}

const zarnu_antlr::LexerWork& KotlinLexer::work() const {
    return getInterpreter<zarnu_antlr::ThreadLexerSimulator>()->work();
}

const zarnu_antlr::LexerWorkLimit& kotlin_lexer_work_limit() { return kLimit; }

}  // namespace zarnu_kotlin
