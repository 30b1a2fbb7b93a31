#pragma once
// Everything one parse of a generated grammar builds, in construction order;
// members are destroyed in reverse, the parser (and with it the tree) first.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "CommonTokenStream.h"
#include "WritableToken.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/antlr/source_token.hpp"

namespace zarnu_antlr {

// The bundle's token stream. It may drop the tokens off the parser's
// channel (white space, comments) as it reads them: the parser skips them
// and no tree holds them, and they are a third to a half of a file's tokens.
class ParseTokens final : public antlr4::CommonTokenStream {
public:
    using antlr4::CommonTokenStream::CommonTokenStream;

    // From the next token read on, `observe` sees every token, and those
    // off the channel go at once: the parser reads the same tokens as
    // without, numbered by their positions among those kept. The text of
    // the dropped ones stays, for the text of a stretch of tokens, which
    // error messages quote. Called before the stream reads its first token.
    void drop_hidden(std::function<void(const antlr4::Token&)> observe) {
        observe_ = std::move(observe);
        dropping_ = true;
    }

    // The tokens read, the dropped ones included.
    std::size_t read_count() const noexcept { return dropping_ ? read_ : _tokens.size(); }

    // The runtime's text of the tokens from interval.a to interval.b, the
    // dropped ones between them included.
    std::string getText(const antlr4::misc::Interval& interval) override {
        if (gap_ends_.empty()) return antlr4::CommonTokenStream::getText(interval);
        const auto start = static_cast<std::size_t>(interval.a);
        auto stop = static_cast<std::size_t>(interval.b);
        if (start == INVALID_INDEX || stop == INVALID_INDEX) return "";
        if (stop >= _tokens.size()) stop = _tokens.size() - 1;
        std::string text;
        for (std::size_t i = start; i <= stop; ++i) {
            if (i > start) text.append(hidden_text_, gap_ends_[i - 1], gap_ends_[i] - gap_ends_[i - 1]);
            if (_tokens[i]->getType() == antlr4::Token::EOF) break;
            text += _tokens[i]->getText();
        }
        return text;
    }
    using antlr4::CommonTokenStream::getText;

    // Puts `token` (which the caller keeps) before the token at `index`, the
    // current one or, where the stream drops the hidden tokens, one ahead:
    // the parser reads it there as if the input held it, a look-ahead passes
    // over it, and once the parser has consumed it the stream is as before.
    // A reset of the parse takes it away (clear_inserted). One at a time:
    // false, and nothing put in, while one waits.
    bool insert_before(std::size_t index, antlr4::Token* token) {
        if (inserted_ != nullptr || index < _p || (index != _p && !dropping_)) return false;
        inserted_ = token;
        inserted_at_ = index;
        inserted_passed_ = false;
        return true;
    }
    bool holds_inserted() const noexcept { return inserted_ != nullptr; }

    // Puts each token of `put` (ascending by index, which is that of the
    // token it goes before among those read) into the stream for good, for
    // every later reader; the tokens after it move up. Called once every
    // token is read and before the parse.
    void put_before(std::vector<std::pair<std::size_t, std::unique_ptr<antlr4::Token>>> put) {
        if (put.empty()) return;
        std::vector<std::unique_ptr<antlr4::Token>> tokens;
        std::vector<std::uint32_t> gap_ends;
        tokens.reserve(_tokens.size() + put.size());
        gap_ends.reserve(gap_ends_.empty() ? 0 : _tokens.size() + put.size());
        auto next = put.begin();
        for (std::size_t i = 0; i < _tokens.size(); ++i) {
            for (; next != put.end() && next->first == i; ++next) {
                // The text between the token before and this one is that
                // before the token it goes before; none follows it.
                if (!gap_ends_.empty()) gap_ends.push_back(gap_ends_[i]);
                tokens.push_back(std::move(next->second));
            }
            if (!gap_ends_.empty()) gap_ends.push_back(gap_ends_[i]);
            tokens.push_back(std::move(_tokens[i]));
        }
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (antlr4::WritableToken* token = writable(*tokens[i])) token->setTokenIndex(i);
        }
        _tokens = std::move(tokens);
        gap_ends_ = std::move(gap_ends);
    }
    void clear_inserted() { inserted_ = nullptr; }

    antlr4::Token* LT(ssize_t k) override {
        if (k >= 1 && inserted_ != nullptr && !inserted_passed_ && _p <= inserted_at_) {
            // Every token kept is on the channel (or the token waits at the
            // current one): the inserted one is that many tokens ahead.
            const auto ahead = static_cast<ssize_t>(inserted_at_ - _p) + 1;
            if (k == ahead) return inserted_;
            if (k > ahead) return filled_LT(k - 1);
        }
        return filled_LT(k);
    }
    std::size_t LA(ssize_t i) override { return LT(i)->getType(); }
    void consume() override {
        if (showing_inserted()) {
            // A look-ahead passes over it; the parser takes it for good.
            if (marks_ > 0) {
                inserted_passed_ = true;
            } else {
                inserted_ = nullptr;
            }
            return;
        }
        // The runtime's consume once every token is read, without its
        // virtual calls: on to the next token on the channel, never past
        // the end of input.
        if (filled() && _p + 1 < _tokens.size()) {
            _p = next_on_channel(_p + 1);
            return;
        }
        antlr4::CommonTokenStream::consume();
    }
    void seek(std::size_t index) override {
        antlr4::CommonTokenStream::seek(index);
        if (inserted_ != nullptr && _p <= inserted_at_) inserted_passed_ = false;
    }
    ssize_t mark() override {
        ++marks_;
        return antlr4::CommonTokenStream::mark();
    }
    void release(ssize_t marker) override {
        if (marks_ > 0) --marks_;
        antlr4::CommonTokenStream::release(marker);
    }

protected:
    void setup() override {
        antlr4::CommonTokenStream::setup();
        set_up_ = true;
    }

    // The runtime's fetch, but for the dropped tokens: `n` tokens more (fewer
    // at the end of the input) on the channel.
    std::size_t fetch(std::size_t n) override {
        if (!dropping_) return antlr4::CommonTokenStream::fetch(n);
        if (_fetchedEOF) return 0;
        std::size_t i = 0;
        while (i < n) {
            std::unique_ptr<antlr4::Token> t = _tokenSource->nextToken();
            ++read_;
            if (observe_) observe_(*t);
            const bool eof = t->getType() == antlr4::Token::EOF;
            if (t->getChannel() != channel) {
                hidden_text_ += t->getText();
                // Never so for a text read from a file: valid UTF-8 of less
                // than 4 GiB.
                if (hidden_text_.size() > std::numeric_limits<std::uint32_t>::max()) {
                    throw std::length_error("the text between tokens reaches 4 GiB");
                }
            } else {
                if (antlr4::WritableToken* token = writable(*t)) token->setTokenIndex(_tokens.size());
                gap_ends_.push_back(static_cast<std::uint32_t>(hidden_text_.size()));
                _tokens.push_back(std::move(t));
                ++i;
            }
            if (eof) {
                // Held through the parse and the walk: sized exactly. The
                // observer, which has seen every token, may go before them.
                _fetchedEOF = true;
                observe_ = nullptr;
                _tokens.shrink_to_fit();
                gap_ends_.shrink_to_fit();
                hidden_text_.shrink_to_fit();
                break;
            }
        }
        return i;
    }

private:
    // The token as a writable one, if it is; the lexers' own tokens without
    // a dynamic cast.
    static antlr4::WritableToken* writable(antlr4::Token& token) {
        if (typeid(token) == typeid(SourceToken)) return static_cast<SourceToken*>(&token);
        return dynamic_cast<antlr4::WritableToken*>(&token);
    }

    // Set up, and every token read (the driver reads them all before the
    // parse): the runtime's look-ups then fetch nothing, and the ones below
    // find what they find with no virtual call.
    bool filled() const noexcept { return set_up_ && _fetchedEOF; }
    // The runtime's nextTokenOnChannel from `i` (below the size): the end
    // of input is on every channel.
    std::size_t next_on_channel(std::size_t i) const {
        for (;;) {
            const antlr4::Token* t = _tokens[i].get();
            if (t->getChannel() == channel || t->getType() == antlr4::Token::EOF) return i;
            ++i;
        }
    }
    // The runtime's LT, as CommonTokenStream::LT and LB have it, for a token
    // ahead or the one before.
    antlr4::Token* filled_LT(ssize_t k) {
        if (!filled() || k == 0) return antlr4::CommonTokenStream::LT(k);
        if (k > 0) {
            std::size_t i = _p;
            for (ssize_t n = 1; n < k; ++n) {
                if (i + 1 < _tokens.size()) i = next_on_channel(i + 1);
            }
            return _tokens[i].get();
        }
        // The token before, the one the parser asks for as a rule ends.
        if (k != -1) return antlr4::CommonTokenStream::LT(k);
        if (_p == 0) return nullptr;
        // previousTokenOnChannel from the one before: none when no token
        // before is on the channel.
        for (std::size_t i = _p; i-- > 0;) {
            antlr4::Token* t = _tokens[i].get();
            if (t->getType() == antlr4::Token::EOF || t->getChannel() == channel) return t;
        }
        return nullptr;
    }

    bool set_up_ = false;

    bool showing_inserted() const { return inserted_ != nullptr && _p == inserted_at_ && !inserted_passed_; }

    antlr4::Token* inserted_ = nullptr;
    std::size_t inserted_at_ = 0;
    bool inserted_passed_ = false;  // a look-ahead has read past it
    std::size_t marks_ = 0;         // look-aheads under way
    std::function<void(const antlr4::Token&)> observe_;
    bool dropping_ = false;
    std::size_t read_ = 0;
    // The text of the dropped tokens, in order, and for each token kept
    // where the text of those before it ends.
    std::string hidden_text_;
    std::vector<std::uint32_t> gap_ends_;
};

inline constexpr std::size_t kByteOrderMark = 0xFEFF;

template <class Lexer, class Parser>
struct ParseBundle {
    ErrorList lexer_errors;
    ErrorList parser_errors{true};
    SourceCharStream chars;
    Lexer lexer;
    ParseTokens tokens;
    Parser parser;

    // A failed sync at a decision of one of `entry_rules` fails the parse.
    ParseBundle(std::string_view text, std::vector<std::size_t> entry_rules)
        : chars(std::make_shared<const std::string>(text), "<unknown>"), lexer(&chars), tokens(&lexer), parser(&tokens) {
        // A byte-order mark before the text marks its encoding and is no
        // part of it, as for every other front-end: lexing starts after it.
        if (chars.LA(1) == kByteOrderMark) chars.seek(1);
        lexer.removeErrorListeners();
        lexer.addErrorListener(&lexer_errors);
        parser.removeErrorListeners();
        parser.addErrorListener(&parser_errors);
        parser.setBuildParseTree(true);
        parser.setErrorHandler(std::make_shared<ErrorStrategy>(std::move(entry_rules)));
    }
};

}  // namespace zarnu_antlr
