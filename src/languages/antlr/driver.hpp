#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "BufferedTokenStream.h"
#include "Lexer.h"
#include "languages/antlr/parser_base.hpp"

namespace zarnu_antlr {

struct ParseLimits {
    // Rule nesting the parse stack holds safely.
    std::size_t max_rule_depth = 4000;
    // Work one adaptive prediction may do: a fixed part plus a part per token
    // it looks ahead.
    std::uint64_t work_absolute = 0;
    std::uint64_t work_per_token = 0;
    // A thread's DFA cache for one grammar is emptied before a parse once it
    // holds more states than this.
    std::size_t max_cached_states = 0;
    // Stack reserved for the parsing thread.
    std::size_t stack_bytes = std::size_t{256} << 20;
};

// Runs `entry` (which enters the parser's entry rule) for one file:
// - the lexer and the parser use the calling thread's DFA caches, emptied
//   first when they have grown past the limit, and after a stopped parse
//   (whose failed predictions must not stay cached);
// - the parse runs on a helper thread with a large stack while the caller
//   waits, within the rule-depth and prediction-work limits.
// Returns why the parse failed: EntryRuleFailure, a spent budget, or any
// other exception; nothing when `entry` returned normally.
std::optional<std::string> run_parse(antlr4::Lexer& lexer, antlr4::BufferedTokenStream& tokens, ParserBase& parser,
                                     const ParseLimits& limits, const std::function<void()>& entry);

}  // namespace zarnu_antlr
