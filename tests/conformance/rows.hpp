#pragma once
// The per-language rows of the conformance suite: what one front-end
// supplies so that the suite's generic checks can run on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostic.hpp"
#include "core/language.hpp"
#include "metrics/state.hpp"

namespace zarnu_conformance {

// Nesting depth every front-end must survive.
inline constexpr std::size_t kNestingDepth = 100000;

using RootMetrics = std::vector<std::pair<std::string, std::int64_t>>;

// A text that must still end with a report, and what the report shows.
struct Hostile {
    std::string name;
    std::function<std::string()> text;
    bool errors = false;                  // diagnostics expected (never more than 16)
    std::optional<std::size_t> depth{};     // spaces on the chain of first children below the root
    std::optional<std::size_t> closures{};  // Closure spaces in the whole tree
    RootMetrics root_metrics{};             // integer keys of the root
};

// A file with a syntax error: its diagnostics, exactly and in order, and the
// root's children that are measured in spite of the error. A language
// without syntax errors (Markdown) names a file of broken markup and no
// diagnostics: it must give a full report with status 0.
struct SyntaxError {
    std::string file;  // under tests/fixtures
    std::vector<zarnu_core::ParseDiagnostic> diagnostics;
    std::vector<std::string> spaces;
};

// The rules a language's space trees obey (invariants.hpp).
enum class Invariants : std::uint8_t {
    CodeSpaces,    // the code metric families over a tree of spaces
    DocumentRoot,  // the "markdown." keys on a root without children
    SqlStatements, // "sql." keys on the root, one "sql.statement" space per statement
};

struct Row {
    zarnu_core::Language language;
    std::string backend;  // label of the analysis backend
    // A small valid file under tests/fixtures, with functions, comments and
    // decisions (and classes and closures where the language has them); it
    // must give no diagnostic. `sample_spaces` names its root's children
    // ("" for an unnamed one).
    std::string sample;
    std::vector<std::string> sample_spaces;
    // Folder under tests/fixtures: every file in it is checked for the
    // invariants, line ends, byte-order mark and determinism.
    std::string fixtures;
    SyntaxError syntax_error;
    // A valid text kNestingDepth levels deep, with a construct that costs
    // little per level (it runs under the sanitizers too); no diagnostics.
    Hostile nesting;
    // Further deep or broken texts the front-end must survive.
    std::vector<Hostile> hostile{};
    // The front-end routes comments and code lines to spaces after its walk
    // (see InvariantOptions).
    bool lines_routed_after_walk = false;
    // WMC as the front-end attributes it (see InvariantOptions).
    zarnu_metrics::WmcRule wmc = zarnu_metrics::WmcRule::ClassesAndInterfaces;
    bool uncounted_methods = false;
    // Closures open Function spaces (see InvariantOptions).
    bool closures_in_function_spaces = false;
    // A parse that fails as a whole gives a fatal diagnostic and a root
    // without metrics or children instead of a measured tree.
    bool failed_parse_bare_root = false;
    // Fixtures whose CRLF copy does not measure like the original, with the
    // reason; a listed file that does is a failure (the entry is stale).
    std::map<std::string, std::string> crlf_known_faults{};
    // Why a leading byte-order mark is a syntax error of the language rather
    // than no code, when it is; empty when files measure alike with one.
    std::string byte_order_mark_fault{};
    // Integer keys of the root of an empty file and of one holding only a
    // byte-order mark.
    RootMetrics empty_root_metrics = {{"cyclomatic", 1}, {"nom", 0}, {"loc.sloc", 0}};
    Invariants invariants = Invariants::CodeSpaces;
    // What diagnostic codes begin with, before the point, when it is not the
    // language's own name (languages that share a front-end share its codes).
    std::string code_prefix{};
};

// Every row, one per language.
const std::vector<Row>& rows();

}  // namespace zarnu_conformance
