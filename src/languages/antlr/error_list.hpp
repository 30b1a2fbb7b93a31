#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "BaseErrorListener.h"
#include "languages/antlr/diagnostics.hpp"

namespace zarnu_antlr {

// One error report of a generated lexer or parser: the runtime's message
// (escaped, see escape_controls), with the line (from 1) and column (from 0,
// in code points) it names.
struct RecognitionError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    friend bool operator==(const RecognitionError&, const RecognitionError&) = default;
};

// An error listener that keeps the reports in order instead of printing them.
// With `unique` set, a report equal in line, column and message to one
// already kept is dropped (the parser's list; the lexer's keeps every one).
class ErrorList final : public antlr4::BaseErrorListener {
public:
    explicit ErrorList(bool unique = false) : unique_(unique) {}

    void syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offending_symbol, std::size_t line,
                     std::size_t column, const std::string& message, std::exception_ptr error) override;

    const std::vector<RecognitionError>& errors() const noexcept { return errors_; }
    // Forgets the reports after the first `count` (those of a part of a
    // parse read again).
    void truncate(std::size_t count);
    // Forgets every report (those of a parse given up).
    void clear() noexcept {
        errors_.clear();
        seen_.clear();
    }

private:
    struct Hash {
        std::size_t operator()(const RecognitionError& e) const noexcept;
    };

    bool unique_;
    std::vector<RecognitionError> errors_;
    std::unordered_set<RecognitionError, Hash> seen_;
};

// Writes the lexer's and the parser's reports as "line L:C message" lines
// (L counted as ParserConsole::lines_before says), sorted by line, then
// column; at the same position lexer reports come first, and otherwise
// equal reports keep their recorded order.
void write_sorted(std::ostream& out, const std::vector<RecognitionError>& lexer_errors,
                  const std::vector<RecognitionError>& parser_errors);

// Where the lexer's and the parser's reports lie, sorted by line, then
// column.
std::vector<diagnostics::ErrorPlace> report_places(const std::vector<RecognitionError>& lexer_errors,
                                                   const std::vector<RecognitionError>& parser_errors);

}  // namespace zarnu_antlr
