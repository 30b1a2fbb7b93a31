#pragma once

#include <cstddef>
#include <memory>

#include "JavaLexer.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/source_token.hpp"

namespace zarnu_java {

// The generated Java lexer, emitting compact tokens, with one change: an
// opening "/*" that no "*/" follows is a DIV token at once. The generated
// lexer finds the same token, but only after running the comment to the end
// of the input, so a file of unclosed openers took time quadratic in its
// length.
class JavaLexer final : public zarnu_antlr::SourceTokenLexer<generated::java_lexer::JavaLexer> {
public:
    explicit JavaLexer(zarnu_antlr::SourceCharStream* input);

    std::unique_ptr<antlr4::Token> nextToken() override;

private:
    // Index of the '*' of the last "*/" in the input, if there is one.
    std::size_t last_close_ = 0;
    bool has_close_ = false;
};

}  // namespace zarnu_java
