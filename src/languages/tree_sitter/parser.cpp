#include "languages/tree_sitter/parser.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "languages/tree_sitter/tree_helpers.hpp"

namespace zarnu_tree_sitter::parser {

using zarnu_core::DiagnosticSeverity;
using zarnu_core::ParseDiagnostic;

TreeSitterError TreeSitterError::set_language(std::uint32_t abi_version) {
    return TreeSitterError(Kind::SetLanguage, fmt::format("Incompatible language version {}. Expected minimum {}, maximum {}",
                                                          abi_version, kMinAbiVersion, kMaxAbiVersion));
}

TreeSitterError TreeSitterError::step_limit(std::uint64_t limit) {
    return TreeSitterError(Kind::StepLimit, fmt::format("the parse was stopped after {} steps", limit));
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
        case Kind::StepLimit: return message_;
        case Kind::TimeLimit: return message_;
        case Kind::OutOfMemory: return "tree-sitter ran out of memory";
    }
    return "tree-sitter returned no tree";
}

namespace {

// Texts past 4 GiB are not parsed; the clamp only keeps the sums in range.
std::uint64_t bytes_past_a_million(std::size_t bytes) noexcept {
    const std::uint64_t counted = std::min<std::size_t>(bytes, std::numeric_limits<std::uint32_t>::max());
    return counted > 1'000'000 ? counted - 1'000'000 : 0;
}

}  // namespace

std::uint64_t parse_step_limit(std::size_t bytes) noexcept {
    return kBaseSteps + bytes_past_a_million(bytes) / kBytesPerExtraStep;
}

std::chrono::microseconds parse_wall_guard(std::size_t bytes) noexcept {
    return std::chrono::microseconds(600'000'000 + 600 * static_cast<std::int64_t>(bytes_past_a_million(bytes)));
}

std::optional<TreeSitterError> check_abi_version(std::uint32_t abi_version) {
    if (abi_version < kMinAbiVersion || abi_version > kMaxAbiVersion) return TreeSitterError::set_language(abi_version);
    return std::nullopt;
}

namespace {

struct ParserDeleter {
    void operator()(TSParser* p) const noexcept { ts_parser_delete(p); }
};

// The wall-clock guard: the clock is read at every sixteenth step.
struct Deadline {
    std::chrono::steady_clock::time_point at;
    bool passed = false;
};

// Releases the grammar handle on every path out of a parse.
struct LanguageRelease {
    const TSLanguage* language;
    ~LanguageRelease() { ts_language_delete(language); }
};

constexpr std::uint64_t kStepLogBytes = 1024;

// What a parse is held to, and the steps it has taken.
struct Watch {
    std::string_view text;
    memory::ParseBudget budget;
    std::uint64_t step_limit;
    Deadline deadline;
    std::uint64_t requested_at_start = memory::requested_bytes();
    std::uint64_t reports = 0;
    std::uint64_t read = 0;  // bytes handed to the lexer
    std::uint64_t steps = 0;
    // The limit grows with the bytes the parse has passed cleanly (see
    // parse_step_limit), unless the caller fixed it.
    bool grows = false;
    std::uint64_t passed = 0;  // the furthest offset reported before an error
    // Once an error shows, the steps taken by then: from there on the parse
    // may take the floor's steps more, and no more than the limit reached.
    std::optional<std::uint64_t> steps_at_error = std::nullopt;
    // At most the steps taken before `passed` reached each multiple of
    // kStepLogBytes: a thousand numbers a megabyte.
    std::vector<std::uint64_t> steps_log = {};
    // The deepest bracket nesting of the text before each multiple of
    // kStepLogBytes (see bracket_depths); empty when the limit is fixed.
    std::vector<std::uint32_t> depth_log = {};
    std::uint64_t limit_hit = 0;  // the limit in force when the steps ran out
    bool out_of_steps = false;
};

// The steps of a parse so far: the runtime's progress reports, the
// allocations it asked for and the bytes its lexer read (see
// parse_step_limit).
std::uint64_t steps_of(const Watch& watch) noexcept {
    return watch.reports + (memory::requested_bytes() - watch.requested_at_start) / kBytesPerStep +
           watch.read / kReadBytesPerStep;
}

// For each multiple i of kStepLogBytes up to the text's end, the deepest the
// text's brackets nest before offset i * kStepLogBytes. Brackets are counted
// wherever they stand and a stray closing one takes no level below zero: the
// count only lets clean nesting take the work it needs, which is bounded by
// the text's bytes whatever it counts.
std::vector<std::uint32_t> bracket_depths(std::string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size() / kStepLogBytes + 1);
    std::uint32_t depth = 0, deepest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % kStepLogBytes == 0) out.push_back(deepest);
        switch (text[i]) {
            case '(':
            case '[':
            case '{': deepest = std::max(deepest, ++depth); break;
            case ')':
            case ']':
            case '}': depth -= depth > 0 ? 1 : 0; break;
            default: break;
        }
    }
    out.push_back(deepest);
    return out;
}

// The deepest bracket nesting before offset `passed`, at most a block of
// kStepLogBytes short.
std::uint64_t depth_before(const Watch& watch) noexcept {
    if (watch.depth_log.empty()) return 0;
    return watch.depth_log[std::min<std::size_t>(watch.passed / kStepLogBytes, watch.depth_log.size() - 1)];
}

// The steps a parse may take by now: see parse_step_limit.
std::uint64_t limit_of(const Watch& watch) noexcept {
    if (!watch.grows) return watch.step_limit;
    const std::uint64_t limit =
        std::max(watch.step_limit, watch.passed / kPassedBytesPerStep + kStepsPerBracketLevel * depth_before(watch));
    if (!watch.steps_at_error) return limit;
    const std::uint64_t after_error = *watch.steps_at_error > std::numeric_limits<std::uint64_t>::max() - watch.step_limit
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : *watch.steps_at_error + watch.step_limit;
    return std::min(limit, after_error);
}

// Counts the steps taken so far against the limit.
bool within_steps(Watch& watch) noexcept {
    watch.steps = steps_of(watch);
    const std::uint64_t limit = limit_of(watch);
    if (watch.steps > limit && !watch.out_of_steps) {
        watch.out_of_steps = true;
        watch.limit_hit = limit;
    }
    return !watch.out_of_steps;
}

// Hands the runtime the text from the requested offset on, at most
// kReadChunk bytes at a time; the runtime's offsets are 32-bit, so nothing
// past 4 GiB is offered. Every byte handed over counts, and once the parse
// is out of steps the text reads as ended, so that a lexer deep in a scan
// stops at once; the parse is then cancelled at the runtime's next progress
// report, or its tree dropped if it finishes first.
const char* read_text(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
    auto* watch = static_cast<Watch*>(payload);
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    const std::size_t size = std::min(watch->text.size(), kLimit);
    *bytes_read = 0;
    if (byte_index >= size || watch->out_of_steps) return "";
    const std::size_t chunk = std::min<std::size_t>(size - byte_index, kReadChunk);
    watch->read += chunk;
    if (!within_steps(*watch)) return "";
    *bytes_read = static_cast<std::uint32_t>(chunk);
    return watch->text.data() + byte_index;
}

// Called by the runtime at every progress report of a parse: true cancels
// it. The step count decides alone; the clock only ends a parse that hangs.
bool should_stop(TSParseState* state) {
    auto* watch = static_cast<Watch*>(state->payload);
    if (watch->budget.exceeded()) return true;
    ++watch->reports;
    if (state->has_error) {
        if (!watch->steps_at_error) watch->steps_at_error = steps_of(*watch);
    } else if (!watch->steps_at_error && state->current_byte_offset > watch->passed) {
        watch->passed = state->current_byte_offset;
        // Each multiple of kStepLogBytes passed now gets the count before
        // this report.
        if (watch->grows && watch->passed / kStepLogBytes >= watch->steps_log.size()) {
            watch->steps_log.resize(watch->passed / kStepLogBytes + 1, watch->steps);
        }
    }
    if (!within_steps(*watch)) return true;
    if (watch->reports % 16 == 0 && std::chrono::steady_clock::now() > watch->deadline.at) watch->deadline.passed = true;
    return watch->deadline.passed;
}

// Where the first ERROR or MISSING node of a tree with errors starts.
std::uint32_t first_error_offset(TSNode root) {
    std::uint32_t offset = ts_node_start_byte(root);
    walk_subtree(
        root,
        [&](TSNode node) {
            if (ts_node_is_error(node) || ts_node_is_missing(node)) {
                offset = ts_node_start_byte(node);
                return Descend::Stop;
            }
            return ts_node_has_error(node) ? Descend::Children : Descend::SkipChildren;
        },
        [] {});
    return offset;
}

// A finished parse's tree and the steps it took.
struct Parsed {
    TSTree* tree;
    std::uint64_t steps;
};

// The parse of `text`: a tree, or why there is none.
zarnu_core::Result<Parsed, TreeSitterError> parse_text(const TSLanguage* language, std::string_view text,
                                                       const ParseLimits& limits, const TSTree* edited = nullptr) {
    memory::install_allocator();
    LanguageRelease release{language};
    std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
    std::uint32_t abi = ts_language_abi_version(language);
    if (auto refused = check_abi_version(abi)) return zarnu_core::make_err(std::move(*refused));
    if (!ts_parser_set_language(parser.get(), language)) {
        return zarnu_core::make_err(TreeSitterError::set_language(abi));
    }
    // One report from the runtime checks the memory budget, the steps and
    // the wall-clock guard; every read of the text counts its bytes.
    const std::uint64_t step_limit = limits.steps.value_or(parse_step_limit(text.size()));
    const std::chrono::microseconds wall = limits.wall.value_or(parse_wall_guard(text.size()));
    Watch watch{text.substr(0, limits.read_end), memory::ParseBudget(limits.memory), step_limit,
                Deadline{std::chrono::steady_clock::now() + wall}};
    watch.grows = !limits.steps.has_value() || limits.steps_grow;
    if (watch.grows) watch.depth_log = bracket_depths(watch.text);
    TSInput input{};
    input.payload = &watch;
    input.read = read_text;
    input.encoding = TSInputEncodingUTF8;
    input.decode = nullptr;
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
    // The work after the last count decides too, so that a limit of the
    // steps a parse took lets it finish and one step fewer stops it. A tree
    // finished from a text cut short when the steps ran out is no tree. A
    // finished tree without errors has passed the whole text cleanly; one
    // with errors, only the text before its first, whatever the runtime
    // reported during the parse (it shows an error only once every version
    // of the parse is in one). Only a parse past its floor needs to know.
    if (tree != nullptr) {
        const TSNode root = ts_tree_root_node(tree);
        if (!ts_node_has_error(root)) {
            watch.passed = std::max<std::uint64_t>(watch.passed, watch.text.size());
        } else if (watch.grows && steps_of(watch) > watch.step_limit) {
            // The search's own allocations are no work of the parse.
            const std::uint64_t requested = memory::requested_bytes();
            const std::uint32_t first_error = first_error_offset(root);
            watch.requested_at_start += memory::requested_bytes() - requested;
            watch.passed = std::min<std::uint64_t>(watch.passed, first_error);
            const std::size_t logged = watch.passed / kStepLogBytes;
            const std::uint64_t before = logged < watch.steps_log.size() ? watch.steps_log[logged] : 0;
            watch.steps_at_error = std::min(watch.steps_at_error.value_or(before), before);
        }
    }
    if (tree != nullptr && !within_steps(watch)) {
        ts_tree_delete(tree);
        tree = nullptr;
    }
    if (tree == nullptr) {
        if (watch.budget.exceeded()) return zarnu_core::make_err(TreeSitterError::out_of_memory());
        if (watch.out_of_steps) return zarnu_core::make_err(TreeSitterError::step_limit(watch.limit_hit));
        if (watch.deadline.passed) return zarnu_core::make_err(TreeSitterError::time_limit(wall));
        return zarnu_core::make_err(TreeSitterError::no_tree());
    }
    return Parsed{tree, watch.steps};
}

}  // namespace

zarnu_core::Result<TreeSitterParser, TreeSitterError> TreeSitterParser::create(const TSLanguage* language,
                                                                                std::string text, ParseLimits limits) {
    auto owned = std::make_unique<std::string>(std::move(text));
    auto tree = parse_text(language, *owned, limits);
    if (!tree.ok()) return zarnu_core::make_err(std::move(tree).error());
    const std::string_view view = *owned;
    return TreeSitterParser(std::move(owned), view, tree.value().tree, tree.value().steps);
}

zarnu_core::Result<TreeSitterParser, TreeSitterError> TreeSitterParser::borrow(const TSLanguage* language,
                                                                                std::string_view text,
                                                                                ParseLimits limits,
                                                                                const TSTree* edited) {
    auto tree = parse_text(language, text, limits, edited);
    if (!tree.ok()) return zarnu_core::make_err(std::move(tree).error());
    return TreeSitterParser(nullptr, text, tree.value().tree, tree.value().steps);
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

std::size_t count_error_nodes(TSNode root, std::size_t limit) {
    std::size_t count = 0;
    if (!ts_node_has_error(root) || limit == 0) return count;
    walk_subtree(
        root,
        [&](TSNode node) {
            if ((ts_node_is_missing(node) || ts_node_is_error(node)) && ++count == limit) return Descend::Stop;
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
