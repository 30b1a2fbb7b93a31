#include "languages/antlr/error_list.hpp"

namespace zarnu_antlr {

void ErrorList::syntaxError(antlr4::Recognizer*, antlr4::Token*, std::size_t line, std::size_t column,
                            const std::string& message, std::exception_ptr) {
    errors_.push_back({message, line, column});
}

}  // namespace zarnu_antlr
