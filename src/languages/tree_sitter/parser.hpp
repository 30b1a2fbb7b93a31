#pragma once
// Thin layer over the tree-sitter runtime: one parse of one text with one
// compiled-in grammar, and the scan that turns ERROR and MISSING nodes into
// syntax-error diagnostics.
#include <tree_sitter/api.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diagnostic.hpp"
#include "core/result.hpp"
#include "languages/tree_sitter/memory.hpp"

namespace zarnu_tree_sitter::parser {

// Grammar ABI versions the runtime accepts.
inline constexpr std::uint32_t kMinAbiVersion = 13;
inline constexpr std::uint32_t kMaxAbiVersion = 15;
// A file gets at most this many syntax-error diagnostics.
inline constexpr std::size_t kMaxSyntaxDiagnostics = 16;

// How much work a parse of `bytes` bytes may do, in steps. A step is one of
// the runtime's progress reports (one every hundred parse operations), a KiB
// the runtime asks to allocate, or a KiB its lexer reads. Allocations count
// the error recovery, whose operations grow dear on some input (a string
// continued with a backslash after a stray one, line after line, scans every
// token of the grammar at each line); reads count a lexer that scans the rest
// of the text again at every start of a token that never ends (an unclosed
// block comment or regular-expression class, repeated). Neither shows in the
// count of operations. The limit is 200,000 steps, and one more for every 5
// bytes past the first million, some ten seconds of the dearest such work;
// the densest valid code takes some 110 steps a kilobyte, and no real file
// seen uses more than 35 % of its limit. Counting work rather than time
// gives a file the same result on any machine, however busy.
//
// When more, a parse may also take one step for every 2 bytes it has passed
// cleanly, and 2 more for every level of brackets opened in those bytes (the
// deepest the text reaches in them, counting every round, square and curly
// bracket, in strings and comments too): the furthest offset of its progress
// reports before the runtime reports an error, and once its tree is finished,
// the whole text if the tree has no error, else no more than the start of its
// first. Valid flat data (array literals, long operator chains) takes a step
// for every 2.5 to 5 bytes, so it is measured at any size, and stays measured
// with an error late in it. Valid nesting takes more, up to some 2.3 steps a
// level in 2 bytes (PowerShell script blocks in one another; Go calls 2.6 in
// 3 bytes), so it is measured at any depth; allowing every byte as much would
// let broken code whose error shows late (a Rust string continued after a
// backslash, line after line) work four times as long before it is stopped.
// From the first error on, a parse may take no more than the limit above
// past the steps it had taken before it: broken code is held to
// that limit as if it did not grow, however cheap its steps (a Python string
// continued after a backslash, line after line, takes some 0.3 steps a byte,
// at 20 µs a step, and its error shows only in the finished tree).
inline constexpr std::uint64_t kBytesPerStep = 1024;
inline constexpr std::uint64_t kReadBytesPerStep = 1024;
inline constexpr std::uint64_t kBaseSteps = 200'000;
inline constexpr std::uint64_t kBytesPerExtraStep = 5;
inline constexpr std::uint64_t kPassedBytesPerStep = 2;
inline constexpr std::uint64_t kStepsPerBracketLevel = 2;
// The lexer is handed the text this many bytes at a time, so that whatever
// it reads, again and again included, passes through the count.
inline constexpr std::uint32_t kReadChunk = 1024;
std::uint64_t parse_step_limit(std::size_t bytes) noexcept;

// The last resort against a parse that hangs without progress: wall-clock
// time, 600 s and 600 µs for each byte past the first million, far above
// what the step limit takes on a busy machine.
std::chrono::microseconds parse_wall_guard(std::size_t bytes) noexcept;

// What one parse may spend: steps (by default the text's parse_step_limit,
// or one for every kPassedBytesPerStep bytes passed cleanly and
// kStepsPerBracketLevel for every level of brackets in them when that is
// more; a number given here is the limit whatever the bytes passed),
// wall-clock time (by default its parse_wall_guard) and bytes the runtime
// allocates.
struct ParseLimits {
    std::optional<std::uint64_t> steps = std::nullopt;
    // A number of steps given above grows too with the bytes passed cleanly.
    bool steps_grow = false;
    std::optional<std::chrono::microseconds> wall = std::nullopt;
    std::size_t memory = memory::default_parse_budget();
    // The parser reads the text up to this many bytes: a language whose
    // files may end in data (not code) parses only the code before it.
    std::size_t read_end = std::numeric_limits<std::size_t>::max();
};

// Why a parse produced no tree.
class TreeSitterError {
public:
    enum class Kind : std::uint8_t { SetLanguage, NoTree, StepLimit, TimeLimit, OutOfMemory };

    // The grammar's ABI version is outside 13..15.
    static TreeSitterError set_language(std::uint32_t abi_version);
    static TreeSitterError no_tree() { return TreeSitterError(Kind::NoTree, {}); }
    // The parse needed more steps than its limit.
    static TreeSitterError step_limit(std::uint64_t limit);
    // The parse ran past its wall-clock guard.
    static TreeSitterError time_limit(std::chrono::microseconds limit);
    // The parse took more memory than its budget and was cancelled.
    static TreeSitterError out_of_memory() { return TreeSitterError(Kind::OutOfMemory, {}); }

    Kind kind() const noexcept { return kind_; }
    // "Incompatible language version …" for SetLanguage, "the parse was
    // stopped after {} steps" for StepLimit, "the parse was stopped after
    // {} s" for TimeLimit, empty otherwise.
    const std::string& message() const noexcept { return message_; }
    // "set_language failed: …", "tree-sitter returned no tree", the
    // StepLimit or TimeLimit message or "tree-sitter ran out of memory".
    std::string to_string() const;

private:
    TreeSitterError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind_;
    std::string message_;
};

// Nothing when the runtime accepts grammars of this ABI version, else the
// SetLanguage error that `TreeSitterParser::create` returns for it.
std::optional<TreeSitterError> check_abi_version(std::uint32_t abi_version);

// A finished parse: the syntax tree and the text under it, kept together
// because the tree's nodes refer to the text's byte offsets.
class TreeSitterParser {
public:
    // Parses `text` as UTF-8 with `language` within `limits`, keeping the
    // text. The runtime's parser object lives only for this call. A parse
    // past its step limit, wall-clock guard or memory budget is cancelled
    // (StepLimit, TimeLimit, OutOfMemory); an allocation the system refuses
    // throws std::bad_alloc.
    static zarnu_core::Result<TreeSitterParser, TreeSitterError> create(const TSLanguage* language, std::string text,
                                                                          ParseLimits limits = {});
    // The same over a text that the caller keeps alive as long as the parse.
    // With `edited`, a tree of an earlier text edited (ts_tree_edit) into
    // this one, the parse reuses what the edits left untouched.
    static zarnu_core::Result<TreeSitterParser, TreeSitterError> borrow(const TSLanguage* language,
                                                                          std::string_view text,
                                                                          ParseLimits limits = {},
                                                                          const TSTree* edited = nullptr);

    TreeSitterParser(TreeSitterParser&&) noexcept = default;
    TreeSitterParser& operator=(TreeSitterParser&&) noexcept = default;
    TreeSitterParser(const TreeSitterParser&) = delete;
    TreeSitterParser& operator=(const TreeSitterParser&) = delete;
    ~TreeSitterParser() = default;

    // Nodes read their text from `text` from now on: the file whose blanked
    // copy (same length, same bytes in every token) was parsed. The caller
    // keeps `text` alive as long as the parse.
    void read_from(std::string_view text) noexcept { text_ = text; }
    // Rows (ascending) where the copy parsed blanked code of the text: they
    // hold code, though no node of the tree starts there.
    void set_blanked_code_rows(std::vector<std::uint32_t> rows) { blanked_code_rows_ = std::move(rows); }
    const std::vector<std::uint32_t>& blanked_code_rows() const noexcept { return blanked_code_rows_; }
    // Tokens of the text (offset, symbol; ascending) that the copy blanked
    // and the walk counts all the same.
    void set_restored_tokens(std::vector<std::pair<std::uint32_t, TSSymbol>> tokens) {
        restored_tokens_ = std::move(tokens);
    }
    const std::vector<std::pair<std::uint32_t, TSSymbol>>& restored_tokens() const noexcept { return restored_tokens_; }

    const TSTree* tree() const noexcept { return tree_.get(); }
    TSNode root() const noexcept { return ts_tree_root_node(tree_.get()); }
    std::string_view text() const noexcept { return text_; }
    // The steps the parse took (see parse_step_limit): a limit of one step
    // fewer stops it.
    std::uint64_t steps() const noexcept { return steps_; }

private:
    struct TreeDeleter {
        void operator()(TSTree* t) const noexcept { ts_tree_delete(t); }
    };
    TreeSitterParser(std::unique_ptr<std::string> owned, std::string_view text, TSTree* tree, std::uint64_t steps)
        : owned_(std::move(owned)), text_(text), tree_(tree), steps_(steps) {}
    // Heap-held so that moving the parser never moves the bytes; empty for
    // a borrowed text.
    std::unique_ptr<std::string> owned_;
    std::string_view text_;
    std::unique_ptr<TSTree, TreeDeleter> tree_;
    std::uint64_t steps_ = 0;
    std::vector<std::uint32_t> blanked_code_rows_;
    std::vector<std::pair<std::uint32_t, TSSymbol>> restored_tokens_;
};

// Pre-order scan from the cursor's node for ERROR and MISSING nodes; each
// becomes an error diagnostic "tree-sitter {error|missing} node at line {}"
// with the given code and no span. Stops once `out` holds 16 entries (those
// already there count). The cursor is back on its starting node afterwards.
// Iterative: the depth of the tree does not reach the call stack.
void walk_for_errors(TSTreeCursor* cursor, std::string_view code, std::vector<zarnu_core::ParseDiagnostic>& out);

// The diagnostics of a finished parse: empty when the root reports no error,
// otherwise the result of `walk_for_errors` from the root.
std::vector<zarnu_core::ParseDiagnostic> syntax_diagnostics(const TreeSitterParser& parsed, std::string_view code);

// How many ERROR and MISSING nodes the tree under `root` holds, counted up
// to `limit`: the walk stops when it has found that many.
std::size_t count_error_nodes(TSNode root, std::size_t limit = static_cast<std::size_t>(-1));

// Whether the analysis walk may free the tree as it passes (walk_subtree's
// `release_passed`): after it, only `syntax_diagnostics` reads the tree, and
// of a tree without errors only its root.
inline bool walk_may_free(const TreeSitterParser& parsed) { return !ts_node_has_error(parsed.root()); }

}  // namespace zarnu_tree_sitter::parser
