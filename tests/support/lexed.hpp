#pragma once
// Every token a generated lexer makes of a text, for the lexer tests.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Token.h"
#include "Vocabulary.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"

namespace zarnu_test {

struct Lexed {
    std::unique_ptr<zarnu_antlr::SourceCharStream> chars;  // token texts are read from it
    std::vector<std::unique_ptr<antlr4::Token>> tokens;   // EOF last
    std::vector<zarnu_antlr::RecognitionError> errors;
    const antlr4::dfa::Vocabulary* vocabulary = nullptr;  // static data of the lexer class
};

// Lexes `text`, read as the file `name`, to its end with a `Lexer` over our
// character stream; `after` sees the lexer once it is done.
template <class Lexer, class After>
Lexed lex_all(std::string text, const std::string& name, After&& after) {
    Lexed out;
    out.chars = std::make_unique<zarnu_antlr::SourceCharStream>(std::make_shared<const std::string>(std::move(text)),
                                                                name);
    Lexer lexer(out.chars.get());
    zarnu_antlr::ErrorList errors;
    lexer.removeErrorListeners();
    lexer.addErrorListener(&errors);
    do {
        out.tokens.push_back(lexer.nextToken());
    } while (out.tokens.back()->getType() != antlr4::Token::EOF);
    out.errors = errors.errors();
    out.vocabulary = &lexer.getVocabulary();
    after(static_cast<const Lexer&>(lexer));
    return out;
}

template <class Lexer>
Lexed lex_all(std::string text, const std::string& name) {
    return lex_all<Lexer>(std::move(text), name, [](const Lexer&) {});
}

}  // namespace zarnu_test
