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

// How long a parse of `bytes` bytes may run, in processor time of its
// thread: 8 s, and 5 µs for each byte past the first million (some twenty
// times what a parse of ordinary code takes), so that a megabyte is given up
// within 10 s while deep nesting still parses in a sanitizer build. The
// runtime's error recovery takes time that grows faster than the text on
// some garbage (a string continued with a backslash after a stray one, line
// after line); the limit keeps such a parse linear.
std::chrono::microseconds parse_time_limit(std::size_t bytes) noexcept;

// What one parse may spend: processor time of its thread (by default the
// text's parse_time_limit) and bytes the runtime allocates.
struct ParseLimits {
    std::optional<std::chrono::microseconds> time = std::nullopt;
    std::size_t memory = memory::default_parse_budget();
    // The parser reads the text up to this many bytes: a language whose
    // files may end in data (not code) parses only the code before it.
    std::size_t read_end = std::numeric_limits<std::size_t>::max();
};

// Why a parse produced no tree.
class TreeSitterError {
public:
    enum class Kind : std::uint8_t { SetLanguage, NoTree, TimeLimit, OutOfMemory };

    // The grammar's ABI version is outside 13..15.
    static TreeSitterError set_language(std::uint32_t abi_version);
    static TreeSitterError no_tree() { return TreeSitterError(Kind::NoTree, {}); }
    // The parse ran past its time limit.
    static TreeSitterError time_limit(std::chrono::microseconds limit);
    // The parse took more memory than its budget and was cancelled.
    static TreeSitterError out_of_memory() { return TreeSitterError(Kind::OutOfMemory, {}); }

    Kind kind() const noexcept { return kind_; }
    // "Incompatible language version …" for SetLanguage, "the parse was
    // stopped after {} s" for TimeLimit, empty otherwise.
    const std::string& message() const noexcept { return message_; }
    // "set_language failed: …", "tree-sitter returned no tree", the
    // TimeLimit message or "tree-sitter ran out of memory".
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
    // past its time limit or memory budget is cancelled (TimeLimit,
    // OutOfMemory); an allocation the system refuses throws std::bad_alloc.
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

    const TSTree* tree() const noexcept { return tree_.get(); }
    TSNode root() const noexcept { return ts_tree_root_node(tree_.get()); }
    std::string_view text() const noexcept { return text_; }

private:
    struct TreeDeleter {
        void operator()(TSTree* t) const noexcept { ts_tree_delete(t); }
    };
    TreeSitterParser(std::unique_ptr<std::string> owned, std::string_view text, TSTree* tree)
        : owned_(std::move(owned)), text_(text), tree_(tree) {}
    // Heap-held so that moving the parser never moves the bytes; empty for
    // a borrowed text.
    std::unique_ptr<std::string> owned_;
    std::string_view text_;
    std::unique_ptr<TSTree, TreeDeleter> tree_;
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

// How many ERROR and MISSING nodes the tree under `root` holds.
std::size_t count_error_nodes(TSNode root);

// Whether the analysis walk may free the tree as it passes (walk_subtree's
// `release_passed`): after it, only `syntax_diagnostics` reads the tree, and
// of a tree without errors only its root.
inline bool walk_may_free(const TreeSitterParser& parsed) { return !ts_node_has_error(parsed.root()); }

}  // namespace zarnu_tree_sitter::parser
