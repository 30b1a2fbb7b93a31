#include "languages/tree_sitter/parser.hpp"

#include <fmt/format.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_tree_sitter::parser {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::ParseDiagnostic;

TreeSitterError TreeSitterError::set_language(std::uint32_t abi_version) {
    return TreeSitterError(Kind::SetLanguage, fmt::format("Incompatible language version {}. Expected minimum {}, maximum {}",
                                                          abi_version, kMinAbiVersion, kMaxAbiVersion));
}

TreeSitterError TreeSitterError::time_limit(std::chrono::microseconds limit) {
    return TreeSitterError(Kind::TimeLimit,
                           fmt::format("the parse was stopped after {:.1f} s",
                                       std::chrono::duration<double>(limit).count()));
}

std::string TreeSitterError::to_string() const {
    switch (kind_) {
        case Kind::SetLanguage: return "set_language failed: " + message_;
        case Kind::NoTree: return "tree-sitter returned no tree";
        case Kind::TimeLimit: return message_;
        case Kind::OutOfMemory: return "tree-sitter ran out of memory";
    }
    return "tree-sitter returned no tree";
}

std::chrono::microseconds parse_time_limit(std::size_t bytes) noexcept {
    // Texts past 4 GiB are not parsed; the clamp only keeps the sum in range.
    const auto counted = static_cast<std::int64_t>(std::min<std::size_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
    return std::chrono::microseconds(8'000'000 + 5 * std::max<std::int64_t>(counted - 1'000'000, 0));
}

std::optional<TreeSitterError> check_abi_version(std::uint32_t abi_version) {
    if (abi_version < kMinAbiVersion || abi_version > kMaxAbiVersion) return TreeSitterError::set_language(abi_version);
    return std::nullopt;
}

namespace {

struct ParserDeleter {
    void operator()(TSParser* p) const noexcept { ts_parser_delete(p); }
};

struct ReadState {
    std::string_view text;
};

// The processor time of the calling thread: what the parse spends, however
// busy the machine is.
std::chrono::nanoseconds thread_time() noexcept {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The runtime asks every hundred parse operations whether to stop; the clock
// is read at every sixteenth question.
struct Deadline {
    std::chrono::nanoseconds at;
    std::uint32_t asked = 0;
    bool passed = false;
};

bool past(Deadline& deadline) noexcept {
    if (deadline.asked++ % 16 == 0 && !deadline.passed) deadline.passed = thread_time() > deadline.at;
    return deadline.passed;
}

// Hands the runtime everything from the requested offset to the end of the
// text; the runtime's offsets are 32-bit, so nothing past 4 GiB is offered.
const char* read_text(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
    const std::string_view text = static_cast<ReadState*>(payload)->text;
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    std::size_t size = text.size() < kLimit ? text.size() : kLimit;
    if (byte_index >= size) {
        *bytes_read = 0;
        return "";
    }
    *bytes_read = static_cast<std::uint32_t>(size - byte_index);
    return text.data() + byte_index;
}

// Releases the grammar handle on every path out of a parse.
struct LanguageRelease {
    const TSLanguage* language;
    ~LanguageRelease() { ts_language_delete(language); }
};

// What a parse is held to.
struct Watch {
    memory::ParseBudget budget;
    Deadline deadline;
};

// Asked by the runtime every hundred steps of a parse: true cancels it.
bool should_stop(TSParseState* state) {
    auto* watch = static_cast<Watch*>(state->payload);
    return watch->budget.exceeded() || past(watch->deadline);
}

// The parse of `text`: a tree, or why there is none.
zarnu_core::Result<TSTree*, TreeSitterError> parse_text(const TSLanguage* language, std::string_view text,
                                                        const ParseLimits& limits, const TSTree* edited = nullptr) {
    memory::install_allocator();
    LanguageRelease release{language};
    std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
    std::uint32_t abi = ts_language_abi_version(language);
    if (auto refused = check_abi_version(abi)) return zarnu_core::make_err(std::move(*refused));
    if (!ts_parser_set_language(parser.get(), language)) {
        return zarnu_core::make_err(TreeSitterError::set_language(abi));
    }
    ReadState state{text.substr(0, limits.read_end)};
    TSInput input{};
    input.payload = &state;
    input.read = read_text;
    input.encoding = TSInputEncodingUTF8;
    input.decode = nullptr;
    // One question from the runtime checks both the memory budget and the
    // time limit.
    const std::chrono::microseconds time_limit = limits.time.value_or(parse_time_limit(text.size()));
    Watch watch{memory::ParseBudget(limits.memory), Deadline{thread_time() + time_limit}};
    TSParseOptions options{};
    options.payload = &watch;
    options.progress_callback = should_stop;
    TSTree* tree = nullptr;
    try {
        tree = ts_parser_parse_with_options(parser.get(), edited, input, options);
    } catch (...) {
        // The system refused memory in the middle of a step: what the parser
        // holds is not known to be whole, so it is left as it is, not freed.
        (void)parser.release();
        throw;
    }
    if (tree == nullptr) {
        if (watch.budget.exceeded()) return zarnu_core::make_err(TreeSitterError::out_of_memory());
        if (watch.deadline.passed) return zarnu_core::make_err(TreeSitterError::time_limit(time_limit));
        return zarnu_core::make_err(TreeSitterError::no_tree());
    }
    return tree;
}

}  // namespace

zarnu_core::Result<TreeSitterParser, TreeSitterError> TreeSitterParser::create(const TSLanguage* language,
                                                                                std::string text, ParseLimits limits) {
    auto owned = std::make_unique<std::string>(std::move(text));
    auto tree = parse_text(language, *owned, limits);
    if (!tree.ok()) return zarnu_core::make_err(std::move(tree).error());
    const std::string_view view = *owned;
    return TreeSitterParser(std::move(owned), view, tree.value());
}

zarnu_core::Result<TreeSitterParser, TreeSitterError> TreeSitterParser::borrow(const TSLanguage* language,
                                                                                std::string_view text,
                                                                                ParseLimits limits,
                                                                                const TSTree* edited) {
    auto tree = parse_text(language, text, limits, edited);
    if (!tree.ok()) return zarnu_core::make_err(std::move(tree).error());
    return TreeSitterParser(nullptr, text, tree.value());
}

void walk_for_errors(TSTreeCursor* cursor, std::string_view code, std::vector<ParseDiagnostic>& out) {
    if (out.size() >= kMaxSyntaxDiagnostics) return;
    walk_subtree(
        cursor,
        [&](TSNode node) {
            const bool missing = ts_node_is_missing(node);
            if (missing || ts_node_is_error(node)) {
                const std::uint32_t line = ts_node_start_point(node).row + 1;
                out.push_back(ParseDiagnostic{
                    DiagnosticSeverity::Error, std::string(code),
                    fmt::format("tree-sitter {} node at line {}", missing ? "missing" : "error", line), std::nullopt});
                if (out.size() >= kMaxSyntaxDiagnostics) return Descend::Stop;
            }
            // A subtree whose root reports no error holds no ERROR or MISSING
            // node, so it is skipped without changing the findings.
            return ts_node_has_error(node) ? Descend::Children : Descend::SkipChildren;
        },
        [] {});
}

std::size_t count_error_nodes(TSNode root) {
    std::size_t count = 0;
    if (!ts_node_has_error(root)) return count;
    Cursor cursor(root);
    walk_subtree(
        cursor.get(),
        [&](TSNode node) {
            if (ts_node_is_missing(node) || ts_node_is_error(node)) ++count;
            return ts_node_has_error(node) ? Descend::Children : Descend::SkipChildren;
        },
        [] {});
    return count;
}

std::vector<ParseDiagnostic> syntax_diagnostics(const TreeSitterParser& parsed, std::string_view code) {
    std::vector<ParseDiagnostic> out;
    TSNode root = parsed.root();
    if (!ts_node_has_error(root)) return out;
    Cursor cursor(root);
    walk_for_errors(cursor.get(), code, out);
    return out;
}

}  // namespace zarnu_tree_sitter::parser
