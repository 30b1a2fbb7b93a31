#pragma once
// Everything one parse of a generated grammar builds, in construction order;
// members are destroyed in reverse, the parser (and with it the tree) first.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonTokenStream.h"
#include "WritableToken.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"

namespace zarnu_antlr {

// The bundle's token stream. Once every token is read and the line counting
// has what it needs of them, the tokens off the parser's channel (white
// space, comments), which the parser skips and no tree holds, can go: they
// are a third to a half of a file's tokens.
class ParseTokens final : public antlr4::CommonTokenStream {
public:
    using antlr4::CommonTokenStream::CommonTokenStream;

    // Frees the tokens off the channel, before the parse reads any, and
    // numbers the rest by their new positions: the parser reads the same
    // tokens as before. Their text stays, for the text of a stretch of
    // tokens, which error messages quote. What stays is sized exactly: it is
    // held through the parse and the walk.
    void drop_hidden() {
        std::size_t kept = 0;
        for (const std::unique_ptr<antlr4::Token>& t : _tokens) kept += t->getChannel() == channel ? 1 : 0;
        std::string hidden_text;
        std::vector<std::uint32_t> gap_ends;
        gap_ends.reserve(kept);
        for (const std::unique_ptr<antlr4::Token>& t : _tokens) {
            if (t->getChannel() != channel) {
                hidden_text += t->getText();
            } else if (hidden_text.size() > std::numeric_limits<std::uint32_t>::max()) {
                return;  // keeps every token; never so for a text read from a file (less than 4 GiB)
            } else {
                gap_ends.push_back(static_cast<std::uint32_t>(hidden_text.size()));
            }
        }
        hidden_text_ = std::move(hidden_text);
        hidden_text_.shrink_to_fit();
        gap_ends_ = std::move(gap_ends);
        // In place: a hidden token goes when a kept one takes its place, or
        // with the tail.
        std::size_t next = 0;
        for (std::size_t i = 0; i < _tokens.size(); ++i) {
            if (_tokens[i]->getChannel() != channel) continue;
            if (i != next) _tokens[next] = std::move(_tokens[i]);
            ++next;
        }
        _tokens.resize(next);
        _tokens.shrink_to_fit();
        for (std::size_t i = 0; i < _tokens.size(); ++i) {
            if (auto* token = dynamic_cast<antlr4::WritableToken*>(_tokens[i].get())) token->setTokenIndex(i);
        }
        _p = 0;
    }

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

private:
    // The text of the dropped tokens, in order, and for each token kept
    // where the text of those before it ends.
    std::string hidden_text_;
    std::vector<std::uint32_t> gap_ends_;
};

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
        lexer.removeErrorListeners();
        lexer.addErrorListener(&lexer_errors);
        parser.removeErrorListeners();
        parser.addErrorListener(&parser_errors);
        parser.setBuildParseTree(true);
        parser.setErrorHandler(std::make_shared<ErrorStrategy>(std::move(entry_rules)));
    }
};

}  // namespace zarnu_antlr
