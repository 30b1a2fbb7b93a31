#pragma once
// A token under a third the size of the runtime's, and the lexer that makes
// them. A file holds about one token per two bytes (white space included),
// those the parser reads alive until its tree has been walked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Lexer.h"
#include "LexerNoViableAltException.h"
#include "WritableToken.h"
#include "atn/LexerATNSimulator.h"
#include "languages/antlr/char_stream.hpp"

namespace zarnu_antlr {

// A token whose text is read from the input on demand, like the runtime's
// CommonToken without a text of its own; its getters return what that token
// would. It lives in a slot of its origin's TokenSlots, which also tell its
// origin. Positions are kept in 32 bits, the type in 16 and the channel in
// 8: make() refuses a token whose values do not fit, and the setters, which
// nothing calls on a lexed token, saturate.
class SourceToken final : public antlr4::WritableToken {
public:
    // Null when a value does not fit (the caller then makes the runtime's
    // token). `stop` is start - 1 for an empty token.
    static std::unique_ptr<SourceToken> make(TokenOrigin* origin, std::size_t type, std::size_t channel,
                                             std::size_t start, std::size_t stop, std::size_t line,
                                             std::size_t column);
    ~SourceToken() override;

    std::string getText() const override;
    std::size_t getType() const override;
    std::size_t getLine() const override { return line_; }
    std::size_t getCharPositionInLine() const override { return column_; }
    std::size_t getChannel() const override { return channel_; }
    std::size_t getTokenIndex() const override;
    std::size_t getStartIndex() const override { return start_; }
    std::size_t getStopIndex() const override { return static_cast<std::size_t>(end_) - 1; }
    antlr4::TokenSource* getTokenSource() const override { return origin()->source; }
    antlr4::CharStream* getInputStream() const override { return origin()->input; }
    std::string toString() const override;

    void setText(const std::string& text) override;
    void setType(std::size_t type) override;
    void setLine(std::size_t line) override;
    void setCharPositionInLine(std::size_t column) override;
    void setChannel(std::size_t channel) override;
    void setTokenIndex(std::size_t index) override;

    // Deleting a token frees its slot.
    static void operator delete(void* slot) noexcept { TokenSlots::release(slot); }

private:
    SourceToken() = default;

    static void* operator new(std::size_t size, TokenOrigin& origin, bool default_channel);
    static void operator delete(void* slot, TokenOrigin&, bool) noexcept { TokenSlots::release(slot); }

    TokenOrigin* origin() const noexcept { return TokenSlots::origin_of(this); }

    std::int16_t type_ = 0;  // EOF is -1
    std::uint8_t channel_ = 0;
    bool has_text_ = false;
    std::uint32_t start_ = 0;
    std::uint32_t end_ = 0;  // stop + 1 (0 for the empty token at index 0)
    std::uint32_t line_ = 0;
    std::uint32_t column_ = 0;
    std::uint32_t index_ = 0;  // token index + 1; 0 while it has none
};

// A generated lexer that emits SourceTokens when it reads a SourceCharStream
// that no other lexer reads. A token whose text a lexer action set, or whose
// values do not fit, is the runtime's token as before.
template <class Generated>
class SourceTokenLexer : public Generated {
public:
    explicit SourceTokenLexer(antlr4::CharStream* input) : Generated(input) {
        auto* source = dynamic_cast<SourceCharStream*>(input);
        if (source == nullptr || source->token_origin().source != nullptr) return;
        origin_ = &source->token_origin();
        origin_->source = this;
        origin_->input = input;
    }

    using Generated::emit;

    // The runtime's nextToken, step for step, but for its three dynamic
    // casts of the simulator and the std::function that releases the mark
    // (a lexer's simulator is always a LexerATNSimulator): a third of the
    // time of lexing went there.
    std::unique_ptr<antlr4::Token> nextToken() override {
        antlr4::CharStream* const input = this->_input;
        const StreamMark mark(input);
        auto* simulator = static_cast<antlr4::atn::LexerATNSimulator*>(this->_interpreter);
        for (;;) {
            if (this->hitEOF) {
                this->emitEOF();
                return std::move(this->token);
            }
            this->token.reset();
            this->channel = antlr4::Token::DEFAULT_CHANNEL;
            this->tokenStartCharIndex = input->index();
            this->tokenStartCharPositionInLine = simulator->getCharPositionInLine();
            this->tokenStartLine = simulator->getLine();
            this->_text.clear();
            bool skipped = false;
            do {
                this->type = antlr4::Token::INVALID_TYPE;
                std::size_t matched = 0;
                try {
                    matched = simulator->match(input, this->mode);
                } catch (antlr4::LexerNoViableAltException& e) {
                    this->notifyListeners(e);
                    this->recover(e);
                    matched = antlr4::Lexer::SKIP;
                }
                if (input->LA(1) == antlr4::Token::EOF) this->hitEOF = true;
                if (this->type == antlr4::Token::INVALID_TYPE) this->type = matched;
                if (this->type == antlr4::Lexer::SKIP) {
                    skipped = true;
                    break;
                }
            } while (this->type == antlr4::Lexer::MORE);
            if (skipped) continue;
            if (this->token == nullptr) this->emit();
            return std::move(this->token);
        }
    }

    antlr4::Token* emit() override {
        if (origin_ == nullptr || !this->_text.empty() || this->_input != origin_->input) return Generated::emit();
        auto token = SourceToken::make(origin_, this->type, this->channel, this->tokenStartCharIndex,
                                       this->getCharIndex() - 1, this->tokenStartLine,
                                       this->tokenStartCharPositionInLine);
        if (!token) return Generated::emit();
        Generated::emit(std::move(token));
        return this->token.get();
    }

    // Makes the next token by hand instead of matching one: starts it at
    // the current place as the runtime's nextToken does, takes `length`
    // characters, then emits it with `type` on the default channel.
    void emit_by_hand(std::size_t length, std::size_t type) {
        auto* simulator = this->template getInterpreter<antlr4::atn::LexerATNSimulator>();
        this->token.reset();
        this->channel = antlr4::Token::DEFAULT_CHANNEL;
        this->tokenStartCharIndex = this->_input->index();
        this->tokenStartCharPositionInLine = simulator->getCharPositionInLine();
        this->tokenStartLine = simulator->getLine();
        this->_text.clear();
        for (std::size_t i = 0; i < length; ++i) simulator->consume(this->_input);
        this->type = type;
        this->emit();
    }

    antlr4::Token* emitEOF() override {
        if (origin_ == nullptr || this->_input != origin_->input) return Generated::emitEOF();
        const std::size_t at = this->_input->index();
        auto token = SourceToken::make(origin_, antlr4::Token::EOF, antlr4::Token::DEFAULT_CHANNEL, at, at - 1,
                                       this->getLine(), this->getCharPositionInLine());
        if (!token) return Generated::emitEOF();
        Generated::emit(std::move(token));
        return this->token.get();
    }

private:
    TokenOrigin* origin_ = nullptr;  // held by the stream
};

}  // namespace zarnu_antlr
