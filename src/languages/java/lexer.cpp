#include "languages/java/lexer.hpp"

#include "atn/LexerATNSimulator.h"

namespace zarnu_java {

JavaLexer::JavaLexer(zarnu_antlr::SourceCharStream* input)
    : zarnu_antlr::SourceTokenLexer<generated::java_lexer::JavaLexer>(input) {
    const std::u32string_view text = input->code_points();
    for (std::size_t i = text.size(); i >= 2; --i) {
        if (text[i - 2] == U'*' && text[i - 1] == U'/') {
            last_close_ = i - 2;
            has_close_ = true;
            break;
        }
    }
}

std::unique_ptr<antlr4::Token> JavaLexer::nextToken() {
    const std::size_t at = _input->index();
    const bool unclosed_comment = !hitEOF && _input->LA(1) == U'/' && _input->LA(2) == U'*' &&
                                  !(has_close_ && last_close_ >= at + 2);
    if (!unclosed_comment) return generated::java_lexer::JavaLexer::nextToken();

    // What the generated lexer does once the comment has failed: the longest
    // token that matched on the way is '/' alone.
    emit_by_hand(1, DIV);
    return std::move(token);
}

}  // namespace zarnu_java
