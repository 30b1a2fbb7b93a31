#pragma once
// Everything one parse of a generated grammar builds, in construction order;
// members are destroyed in reverse, the parser (and with it the tree) first.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonTokenStream.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"

namespace zarnu_antlr {

// The bundle's token stream. Once the parse and the line counting are done,
// the tokens off the parser's channel (white space, comments), which no
// tree holds, can go: they are most of a file's tokens.
class ParseTokens final : public antlr4::CommonTokenStream {
public:
    using antlr4::CommonTokenStream::CommonTokenStream;

    // Frees the tokens off the channel. The stream then only owns the
    // tree's tokens: its positions no longer match their indexes, and it is
    // not read again.
    void release_hidden() {
        std::erase_if(_tokens, [&](const std::unique_ptr<antlr4::Token>& t) { return t->getChannel() != channel; });
        _tokens.shrink_to_fit();
    }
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
