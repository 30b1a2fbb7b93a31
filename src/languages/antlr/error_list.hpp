#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "BaseErrorListener.h"

namespace zarnu_antlr {

// One error report of a generated lexer or parser: the runtime's message,
// with the line (from 1) and column (from 0, in code points) it names.
struct RecognitionError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    friend bool operator==(const RecognitionError&, const RecognitionError&) = default;
};

// An error listener that keeps the reports in order instead of printing them.
class ErrorList final : public antlr4::BaseErrorListener {
public:
    void syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offending_symbol, std::size_t line,
                     std::size_t column, const std::string& message, std::exception_ptr error) override;

    const std::vector<RecognitionError>& errors() const noexcept { return errors_; }

private:
    std::vector<RecognitionError> errors_;
};

}  // namespace zarnu_antlr
