// Corpus tool for the generated Java lexer and parser and the Kotlin lexer.
//
//   antlr_corpus tokens FILE   one line per token: position, type, channel,
//                              byte range and text; then the lexer errors
//                              (Kotlin for .kt and .kts files, else Java)
//   antlr_corpus tree FILE     the Java parse driver's tree (the Kotlin
//                              parse's for .kt and .kts files) as one
//                              LISP-style line, then its error lines
//   antlr_corpus parse [--other-entry] FILE
//                              the Java or Kotlin parse on one file: its
//                              error lines, then "ok" (Kotlin: with the
//                              syntax-error count) or "failed: REASON"; a
//                              .kt file parses as a file and a .kts file as
//                              a script, --other-entry swaps the two
//   antlr_corpus compare [--jobs N] [--no-work-limit] [--cold] DIR...
//                              every .java, .kt and .kts file below DIR
//                              parsed twice, with the runtime's
//                              full-context prediction alone and with the
//                              driver's context-free first attempt: the files whose error lines,
//                              outcome or tree (with rule names) differ,
//                              how many needed the full-context stage,
//                              and the time of each way (the second parse
//                              of a file finds the first's predictions
//                              cached unless --cold; exit status 1 when any
//                              file differs)
//   antlr_corpus scan [--jobs N] [--no-work-limit] [--work ABS PER] [--cold] [--full-context-only] [--lex-only] DIR...
//                              every .java file below DIR through the parse
//                              driver, every .kt and .kts file through the
//                              Kotlin parse (--lex-only: only its lexer),
//                              on N threads (default 1):
//                              throughput per core, the ten slowest files,
//                              the deepest rule nesting, most prediction
//                              work and most lexer work of a file, then
//                              every file's outcome and error lines in path
//                              order (the same for any N); --no-work-limit
//                              lifts the prediction and lexer work limits,
//                              to measure what the files need; --work sets
//                              other prediction work limits; --cold
//                              empties the prediction caches before every
//                              file, so the work measured is the most a file
//                              can need (a cached step costs nothing);
//                              --full-context-only parses without the
//                              context-free first attempt
//   antlr_corpus warm [--jobs N] [--no-work-limit] [--work ABS PER] [--seed S] DIR...
//                              with cached prediction steps charged what
//                              computing them cost (caches of up to 200,000
//                              states): every file parsed first with an empty
//                              prediction cache, then again on N threads
//                              with warm caches, the files in an order
//                              shuffled with seed S (default 1): the files
//                              whose prediction work (total, dearest
//                              prediction, most per token), outcome or tree
//                              differ between the two (exit status 1 when
//                              any does)
//
// Java parsing goes through the Java parse driver. The exit status is 1 when any file had a lexer or parser
// error or failed, 2 on a usage error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "CommonTokenStream.h"
#include "JavaParser.h"
#include "KotlinParser.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/java/lexer.hpp"
#include "languages/java/parse.hpp"
#include "languages/kotlin/parse.hpp"
#include "languages/kotlin/lexer.hpp"
#include "tree/Trees.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zarnu_java::generated::java_parser::JavaParser;

namespace {

std::shared_ptr<const std::string> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Control characters and line breaks written as escapes.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Each line of `text` escaped, the line breaks kept.
std::string escaped_lines(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out += escaped(line) + "\n";
    return out;
}

void print_errors(const std::vector<zarnu_antlr::RecognitionError>& errors) {
    for (const auto& e : errors) std::printf("line %zu:%zu %s\n", e.line, e.column, escaped(e.message).c_str());
}

bool is_kotlin(const fs::path& file) { return file.extension() == ".kt" || file.extension() == ".kts"; }

// Streams the tokens straight from the lexer, so memory stays flat however
// long the file is.
template <class Lexer>
int tokens(const fs::path& file) {
    zarnu_antlr::SourceCharStream chars(read(file), file.string());
    Lexer lexer(&chars);
    zarnu_antlr::ErrorList errors;
    lexer.removeErrorListeners();
    lexer.addErrorListener(&errors);
    const auto& vocabulary = lexer.getVocabulary();
    for (;;) {
        const std::unique_ptr<antlr4::Token> t = lexer.nextToken();
        const bool eof = t->getType() == antlr4::Token::EOF;
        const auto range = chars.byte_range(t->getStartIndex(), t->getStopIndex());
        const std::string type = eof ? "EOF" : vocabulary.getSymbolicName(t->getType());
        std::printf("%zu:%zu %s ch%zu ", t->getLine(), t->getCharPositionInLine(), type.c_str(), t->getChannel());
        if (range) {
            std::printf("[%u,%u) ", range->start, range->end);
        } else {
            std::printf("[-] ");
        }
        std::printf("'%s'\n", escaped(t->getText()).c_str());
        if (eof) break;
    }
    print_errors(errors.errors());
    return errors.errors().empty() ? 0 : 1;
}

// Rule names from a parser over no input.
template <class Lexer, class Parser>
const std::vector<std::string>& rule_names() {
    static const std::vector<std::string> names = [] {
        zarnu_antlr::SourceCharStream none(std::make_shared<const std::string>(), "");
        Lexer lexer(&none);
        antlr4::CommonTokenStream tokens(&lexer);
        Parser parser(&tokens);
        return parser.getRuleNames();
    }();
    return names;
}

int tree(const fs::path& file) {
    const auto text = read(file);
    std::ostringstream errors;
    if (is_kotlin(file)) {
        using zarnu_kotlin::generated::kotlin_parser::KotlinParser;
        const auto parsed = zarnu_kotlin::parse_kotlin(*text, file.extension() == ".kts", errors,
                                                       zarnu_kotlin::kotlin_parse_limits());
        if (!parsed) {
            std::printf("failed: %s\n", parsed.error().reason.c_str());
            return 1;
        }
        const auto& names = rule_names<zarnu_kotlin::KotlinLexer, KotlinParser>();
        std::printf("%s\n", escaped(antlr4::tree::Trees::toStringTree(parsed->root, names)).c_str());
        std::printf("%s", errors.str().c_str());
        return errors.str().empty() ? 0 : 1;
    }
    const auto& names = rule_names<zarnu_java::JavaLexer, JavaParser>();
    const auto result = zarnu_java::JavaAnalyzer::parse(*text, errors);
    if (!result) {
        std::printf("failed: %s\n", result.error().reason.c_str());
        return 1;
    }
    std::printf("%s\n", escaped(antlr4::tree::Trees::toStringTree(result->tree, names)).c_str());
    std::printf("%s", errors.str().c_str());
    return errors.str().empty() ? 0 : 1;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A .kts file is a script; `other_entry` swaps the entry rule.
bool kotlin_script(const fs::path& file, bool other_entry) { return (file.extension() == ".kts") != other_entry; }

int parse_kotlin_file(const fs::path& file, bool other_entry) {
    const auto text = read(file);
    std::ostringstream errors;
    const auto result = zarnu_kotlin::KotlinAnalyzer::parse_entry(*text, kotlin_script(file, other_entry), errors);
    std::printf("%s", escaped_lines(errors.str()).c_str());
    if (!result) {
        std::printf("failed: %s\n", result.error().reason.c_str());
        return 1;
    }
    std::printf("ok, %zu syntax errors\n", result->syntax_errors);
    return result->syntax_errors == 0 && errors.str().empty() ? 0 : 1;
}

int parse(const fs::path& file) {
    if (is_kotlin(file)) return parse_kotlin_file(file, false);
    const auto text = read(file);
    std::ostringstream errors;
    const auto result = zarnu_java::JavaAnalyzer::parse(*text, errors);
    std::printf("%s", errors.str().c_str());
    if (!result) {
        std::printf("failed: %s\n", result.error().reason.c_str());
        return 1;
    }
    std::printf("ok\n");
    return errors.str().empty() ? 0 : 1;
}

struct FileResult {
    double seconds = 0;
    std::size_t tokens = 0;
    zarnu_antlr::ParseBudget spent;
    zarnu_antlr::LexerWork lexer_work;
    std::string outcome;  // error lines, then "ok" or "failed: ..."
    bool clean = false;
};

// Every token of a Kotlin file: "ok" or "failed: REASON" after the lexer's
// error lines.
void lex_kotlin(const std::string& text, const zarnu_antlr::LexerWorkLimit& limit, FileResult& r) {
    zarnu_antlr::SourceCharStream chars(std::make_shared<const std::string>(text), "");
    zarnu_kotlin::KotlinLexer lexer(&chars, limit);
    zarnu_antlr::ErrorList errors;
    lexer.removeErrorListeners();
    lexer.addErrorListener(&errors);
    std::string failure;
    try {
        while (lexer.nextToken()->getType() != antlr4::Token::EOF) ++r.tokens;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    r.lexer_work = lexer.work();
    for (const auto& e : errors.errors()) {
        r.outcome += "line " + std::to_string(e.line) + ":" + std::to_string(e.column) + " " + escaped(e.message) + "\n";
    }
    r.clean = failure.empty() && r.outcome.empty();
    r.outcome += failure.empty() ? std::string("ok") : "failed: " + failure;
}

// A Kotlin file through the Kotlin parse: its error lines, then "ok" with
// the syntax-error count or "failed: REASON".
void parse_kotlin_text(const fs::path& file, const std::string& text, const zarnu_antlr::ParseLimits& limits,
                       FileResult& r) {
    std::ostringstream errors;
    const auto parsed = zarnu_kotlin::parse_kotlin(text, kotlin_script(file, false), errors, limits, &r.spent);
    r.outcome = escaped_lines(errors.str());
    r.clean = parsed.ok() && parsed->syntax_errors == 0 && r.outcome.empty();
    r.outcome += parsed ? "ok, " + std::to_string(parsed->syntax_errors) + " syntax errors"
                        : "failed: " + parsed.error().reason;
}

// The .java, .kt and .kts files below some folders, in path order, and
// their texts.
struct Corpus {
    std::vector<fs::path> files;
    std::vector<std::shared_ptr<const std::string>> texts;
    double mb = 0;
};

Corpus load(const std::vector<std::string>& roots) {
    Corpus corpus;
    for (const auto& root : roots) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file(ec) && (it->path().extension() == ".java" || is_kotlin(it->path()))) {
                corpus.files.push_back(it->path());
            }
        }
    }
    std::sort(corpus.files.begin(), corpus.files.end());
    std::size_t bytes = 0;
    for (const auto& f : corpus.files) {
        corpus.texts.push_back(read(f));
        bytes += corpus.texts.back()->size();
    }
    corpus.mb = static_cast<double>(bytes) / 1e6;
    return corpus;
}

// Calls `task` for 0 to count - 1 on `jobs` threads, each index once.
template <class Task>
void on_threads(std::size_t jobs, std::size_t count, const Task& task) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) task(i);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "antlr_corpus: %s\n", e.what());
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t j = 1; j < jobs; ++j) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
}

// How a scan or comparison runs.
struct Options {
    std::size_t jobs = 1;
    bool work_limit = true;
    // Work limits other than the language's, when not 0.
    std::uint64_t work_absolute = 0, work_per_token = 0;
    bool cold = false;
    bool full_context_only = false;
    bool lex_only = false;
    unsigned seed = 1;
};

// The limits of both languages as `options` set them.
std::pair<zarnu_antlr::ParseLimits, zarnu_antlr::ParseLimits> corpus_limits(const Options& options) {
    zarnu_antlr::ParseLimits java = zarnu_java::java_parse_limits();
    zarnu_antlr::ParseLimits kotlin = zarnu_kotlin::kotlin_parse_limits();
    for (auto* limits : {&java, &kotlin}) {
        if (!options.work_limit) {
            limits->work_absolute = std::numeric_limits<std::uint64_t>::max() / 2;
            limits->work_per_token = 0;
        }
        if (options.work_absolute != 0) {
            limits->work_absolute = options.work_absolute;
            limits->work_per_token = options.work_per_token;
        }
        if (options.cold) limits->max_cached_states = 0;
        if (options.full_context_only) limits->sll_first = false;
    }
    return {java, kotlin};
}

// One file's whole result as text: the error lines, then the syntax-error
// count and the tree with rule names, or the failure.
std::string parse_to_text(const fs::path& file, const std::string& text, const zarnu_antlr::ParseLimits& java,
                          const zarnu_antlr::ParseLimits& kotlin, zarnu_antlr::ParseBudget& spent) {
    std::ostringstream errors;
    std::string out;
    if (is_kotlin(file)) {
        const auto parsed = zarnu_kotlin::parse_kotlin(text, kotlin_script(file, false), errors, kotlin, &spent);
        out = errors.str();
        if (!parsed) return out + "failed: " + parsed.error().reason;
        using zarnu_kotlin::generated::kotlin_parser::KotlinParser;
        return out + std::to_string(parsed->syntax_errors) + " syntax errors\n" +
               antlr4::tree::Trees::toStringTree(parsed->root, rule_names<zarnu_kotlin::KotlinLexer, KotlinParser>());
    }
    const auto parsed = zarnu_java::parse_java(text, errors, java, &spent);
    out = errors.str();
    if (!parsed) return out + "failed: " + parsed.error().reason;
    return out + antlr4::tree::Trees::toStringTree(parsed->tree, rule_names<zarnu_java::JavaLexer, JavaParser>());
}

int compare(const Options& options, const std::vector<std::string>& roots) {
    const std::size_t jobs = options.jobs;
    const auto both = corpus_limits(options);
    const auto& java = both.first;
    const auto& kotlin = both.second;
    auto java_ll = java, kotlin_ll = kotlin;
    java_ll.sll_first = false;
    kotlin_ll.sll_first = false;
    // The runtime's own prediction throughout, as the reference.
    java_ll.full_context_from_start.clear();
    kotlin_ll.full_context_from_start.clear();
    // Both rule-name tables before the threads start.
    rule_names<zarnu_java::JavaLexer, JavaParser>();
    rule_names<zarnu_kotlin::KotlinLexer, zarnu_kotlin::generated::kotlin_parser::KotlinParser>();

    const Corpus corpus = load(roots);
    std::printf("files %zu, %.1f MB, %zu jobs\n", corpus.files.size(), corpus.mb, jobs);
    struct Outcome {
        bool same = false;
        bool full_context_stage = false;
        bool failed = false;
        bool clean = false;  // no error line, not failed
        double seconds_ll = 0, seconds_two_stage = 0;
        std::string first_difference;
    };
    std::vector<Outcome> outcomes(corpus.files.size());
    on_threads(jobs, corpus.files.size(), [&](std::size_t i) {
        Outcome& o = outcomes[i];
        zarnu_antlr::ParseBudget spent;
        auto start = Clock::now();
        const std::string ll = parse_to_text(corpus.files[i], *corpus.texts[i], java_ll, kotlin_ll, spent);
        o.seconds_ll = seconds_since(start);
        start = Clock::now();
        const std::string two = parse_to_text(corpus.files[i], *corpus.texts[i], java, kotlin, spent);
        o.seconds_two_stage = seconds_since(start);
        o.full_context_stage = spent.full_context_stage;
        o.failed = two.find("failed: ") != std::string::npos && !spent.stop_reason.empty();
        o.same = ll == two;
        o.clean = two.find("failed: ") == std::string::npos && two.rfind("line ", 0) != 0 &&
                  (!is_kotlin(corpus.files[i]) || two.rfind("0 syntax errors\n", 0) == 0);
        if (!o.same) {
            std::size_t at = 0;
            while (at < ll.size() && at < two.size() && ll[at] == two[at]) ++at;
            const std::size_t from = at < 60 ? 0 : at - 60;
            o.first_difference = "full-context: " + escaped(ll.substr(from, 160)) + "\n  two-stage:    " +
                                 escaped(two.substr(from, 160));
        }
    });
    std::size_t same = 0, full = 0, stopped = 0;
    double ll_seconds = 0, two_seconds = 0;
    for (const auto& o : outcomes) {
        same += o.same;
        full += o.full_context_stage;
        stopped += o.failed;
        ll_seconds += o.seconds_ll;
        two_seconds += o.seconds_two_stage;
    }
    std::printf("identical %zu, different %zu; full-context stage needed by %zu; stopped by a limit %zu\n", same,
                corpus.files.size() - same, full, stopped);
    std::printf("full-context only %.2f s (%.3f MB/s per core), two-stage %.2f s (%.3f MB/s per core)\n", ll_seconds,
                corpus.mb / ll_seconds, two_seconds, corpus.mb / two_seconds);
    std::printf("valid files that needed the full-context stage:\n");
    for (std::size_t i = 0, shown = 0; i < outcomes.size() && shown < 20; ++i) {
        if (!outcomes[i].full_context_stage || !outcomes[i].clean) continue;
        std::printf("  %s\n", corpus.files[i].string().c_str());
        ++shown;
    }
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].same) continue;
        std::printf("== %s\n  %s\n", corpus.files[i].string().c_str(), outcomes[i].first_difference.c_str());
    }
    return same == corpus.files.size() ? 0 : 1;
}

// The work and outcome of each file with an empty cache against those after
// other files on a thread with a warm cache: they must be equal.
int warm(const Options& options, const std::vector<std::string>& roots) {
    auto both = corpus_limits(options);
    for (auto* limits : {&both.first, &both.second}) {
        limits->charge_cached_steps = true;
        limits->max_cached_states = 200'000;
    }
    const auto& java = both.first;
    const auto& kotlin = both.second;
    auto java_cold = java, kotlin_cold = kotlin;
    java_cold.max_cached_states = 0;
    kotlin_cold.max_cached_states = 0;
    rule_names<zarnu_java::JavaLexer, JavaParser>();
    rule_names<zarnu_kotlin::KotlinLexer, zarnu_kotlin::generated::kotlin_parser::KotlinParser>();

    const Corpus corpus = load(roots);
    const std::size_t n = corpus.files.size();
    std::printf("files %zu, %.1f MB, %zu jobs, seed %u\n", n, corpus.mb, options.jobs, options.seed);
    struct Run {
        zarnu_antlr::ParseBudget spent;
        std::string text;
        double seconds = 0;
    };
    std::vector<Run> cold(n), warm(n);
    on_threads(options.jobs, n, [&](std::size_t i) {
        const auto start = Clock::now();
        cold[i].text = parse_to_text(corpus.files[i], *corpus.texts[i], java_cold, kotlin_cold, cold[i].spent);
        cold[i].seconds = seconds_since(start);
    });
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::mt19937 random(options.seed);
    std::shuffle(order.begin(), order.end(), random);
    on_threads(options.jobs, n, [&](std::size_t k) {
        const std::size_t i = order[k];
        const auto start = Clock::now();
        warm[i].text = parse_to_text(corpus.files[i], *corpus.texts[i], java, kotlin, warm[i].spent);
        warm[i].seconds = seconds_since(start);
    });
    std::size_t differ = 0, stopped = 0;
    double cold_seconds = 0, warm_seconds = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = cold[i].spent;
        const auto& w = warm[i].spent;
        cold_seconds += cold[i].seconds;
        warm_seconds += warm[i].seconds;
        stopped += !c.stop_reason.empty();
        if (c.prediction_work == w.prediction_work && c.largest_prediction == w.largest_prediction &&
            c.largest_per_token == w.largest_per_token && c.stop_reason == w.stop_reason &&
            cold[i].text == warm[i].text) {
            continue;
        }
        ++differ;
        std::printf("== %s\n  cold: work %llu, dearest %llu, per token %llu, %s\n  warm: work %llu, dearest %llu, "
                    "per token %llu, %s\n  trees %s\n",
                    corpus.files[i].string().c_str(), static_cast<unsigned long long>(c.prediction_work),
                    static_cast<unsigned long long>(c.largest_prediction),
                    static_cast<unsigned long long>(c.largest_per_token),
                    c.stop_reason.empty() ? "passed" : c.stop_reason.c_str(),
                    static_cast<unsigned long long>(w.prediction_work),
                    static_cast<unsigned long long>(w.largest_prediction),
                    static_cast<unsigned long long>(w.largest_per_token),
                    w.stop_reason.empty() ? "passed" : w.stop_reason.c_str(),
                    cold[i].text == warm[i].text ? "equal" : "differ");
    }
    std::printf("equal %zu, different %zu; stopped by a limit %zu\n", n - differ, differ, stopped);
    std::printf("cold %.2f s (%.3f MB/s per core), warm %.2f s (%.3f MB/s per core)\n", cold_seconds,
                corpus.mb / cold_seconds, warm_seconds, corpus.mb / warm_seconds);
    return differ == 0 ? 0 : 1;
}

int scan(const Options& options, const std::vector<std::string>& roots) {
    const std::size_t jobs = options.jobs;
    const bool lex_only = options.lex_only;
    const auto both = corpus_limits(options);
    const auto& limits = both.first;
    const auto& kotlin_limits = both.second;
    zarnu_antlr::LexerWorkLimit lexer_limit = zarnu_kotlin::kotlin_lexer_work_limit();
    if (!options.work_limit) lexer_limit = zarnu_antlr::LexerWorkLimit{};
    const Corpus corpus = load(roots);
    const auto& files = corpus.files;
    const auto& texts = corpus.texts;
    const double mb = corpus.mb;
    std::printf("files %zu, %.1f MB, %zu jobs\n", files.size(), mb, jobs);

    std::vector<FileResult> results(files.size());
    const auto start = Clock::now();
    on_threads(jobs, files.size(), [&](std::size_t i) {
        FileResult& r = results[i];
        if (is_kotlin(files[i])) {
            const auto begin = Clock::now();
            if (lex_only) {
                lex_kotlin(*texts[i], lexer_limit, r);
            } else {
                parse_kotlin_text(files[i], *texts[i], kotlin_limits, r);
            }
            r.seconds = seconds_since(begin);
            return;
        }
        std::ostringstream errors;
        const auto begin = Clock::now();
        const auto parsed = zarnu_java::parse_java(*texts[i], errors, limits, &r.spent);
        r.seconds = seconds_since(begin);
        r.outcome = errors.str();
        r.clean = parsed.ok() && r.outcome.empty();
        r.outcome += parsed ? std::string("ok") : "failed: " + parsed.error().reason;
    });
    const double wall = seconds_since(start);

    double busy = 0;
    for (const auto& r : results) busy += r.seconds;
    std::printf("wall %.2f s, %.2f MB/s, %.3f MB/s per core\n", wall, mb / wall, mb / busy);

    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return results[a].seconds > results[b].seconds; });
    std::printf("slowest:\n");
    for (std::size_t k = 0; k < std::min<std::size_t>(10, order.size()); ++k) {
        const auto& r = results[order[k]];
        std::printf("  %.3f s  %zu bytes  %s\n", r.seconds, texts[order[k]]->size(), files[order[k]].string().c_str());
    }
    // The file that most nearly reached each limit.
    const auto report = [&](const char* what, auto value) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < files.size(); ++i) {
            if (value(results[i].spent) > value(results[best].spent)) best = i;
        }
        if (!files.empty()) {
            std::printf("%s %llu (%s)\n", what, static_cast<unsigned long long>(value(results[best].spent)),
                        files[best].string().c_str());
        }
    };
    std::size_t full_context = 0;
    for (const auto& r : results) full_context += r.spent.full_context_stage;
    std::printf("files parsed again with full-context prediction %zu\n", full_context);
    // Decisions where full-context prediction chose otherwise than the
    // context-free one would have, with the number of files.
    std::map<std::size_t, std::size_t> sensitive;
    for (const auto& r : results) {
        for (const std::size_t d : r.spent.context_sensitive) ++sensitive[d];
    }
    std::printf("context-sensitive decisions (files):");
    for (const auto& [decision, count] : sensitive) std::printf(" %zu (%zu)", decision, count);
    std::printf("\n");
    report("deepest rule nesting", [](const zarnu_antlr::ParseBudget& b) -> std::uint64_t { return b.deepest_rule; });
    report("most work of one prediction",
           [](const zarnu_antlr::ParseBudget& b) -> std::uint64_t { return b.largest_prediction; });
    report("most work per look-ahead token of one prediction",
           [](const zarnu_antlr::ParseBudget& b) -> std::uint64_t { return b.largest_per_token; });
    report("most prediction work of a file",
           [](const zarnu_antlr::ParseBudget& b) -> std::uint64_t { return b.prediction_work; });
    const auto report_lexer = [&](const char* what, auto value) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < files.size(); ++i) {
            if (value(results[i].lexer_work) > value(results[best].lexer_work)) best = i;
        }
        if (!files.empty() && value(results[best].lexer_work) != 0) {
            std::printf("%s %llu (%s)\n", what, static_cast<unsigned long long>(value(results[best].lexer_work)),
                        files[best].string().c_str());
        }
    };
    report_lexer("most lexer configurations per character",
                 [](const zarnu_antlr::LexerWork& w) -> std::uint64_t { return w.most_configs; });

    int status = 0;
    std::printf("outcomes:\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (results[i].clean) continue;
        status = 1;
        std::printf("== %s\n%s\n", files[i].string().c_str(), results[i].outcome.c_str());
    }
    return status;
}

int usage() {
    std::fprintf(stderr, "usage: antlr_corpus tokens FILE | tree FILE | parse [--other-entry] FILE | scan [--jobs N] [--no-work-limit] [--work ABS PER] [--cold] [--full-context-only] [--lex-only] DIR... | compare [--jobs N] [--no-work-limit] [--cold] DIR... | warm [--jobs N] [--no-work-limit] [--work ABS PER] [--seed S] DIR...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string_view command = argv[1];
    try {
        if (command == "tokens" && argc == 3) {
            return is_kotlin(argv[2]) ? tokens<zarnu_kotlin::KotlinLexer>(argv[2]) : tokens<zarnu_java::JavaLexer>(argv[2]);
        }
        if (command == "tree" && argc == 3) return tree(argv[2]);
        if (command == "parse" && argc == 3) return parse(argv[2]);
        if (command == "parse" && argc == 4 && std::string_view(argv[2]) == "--other-entry" && is_kotlin(argv[3])) {
            return parse_kotlin_file(argv[3], true);
        }
        if (command == "scan" || command == "compare" || command == "warm") {
            std::vector<std::string> roots(argv + 2, argv + argc);
            Options options;
            while (!roots.empty() && roots[0].rfind("--", 0) == 0) {
                if (roots[0] == "--jobs" && roots.size() >= 2) {
                    options.jobs = static_cast<std::size_t>(std::max(1, std::atoi(roots[1].c_str())));
                    roots.erase(roots.begin(), roots.begin() + 2);
                    continue;
                }
                if (roots[0] == "--seed" && roots.size() >= 2) {
                    options.seed = static_cast<unsigned>(std::strtoul(roots[1].c_str(), nullptr, 10));
                    roots.erase(roots.begin(), roots.begin() + 2);
                    continue;
                }
                if (roots[0] == "--work" && roots.size() >= 3) {
                    options.work_absolute = std::strtoull(roots[1].c_str(), nullptr, 10);
                    options.work_per_token = std::strtoull(roots[2].c_str(), nullptr, 10);
                    roots.erase(roots.begin(), roots.begin() + 3);
                    continue;
                }
                if (roots[0] == "--lex-only") {
                    options.lex_only = true;
                } else if (roots[0] == "--no-work-limit") {
                    options.work_limit = false;
                } else if (roots[0] == "--cold") {
                    options.cold = true;
                } else if (roots[0] == "--full-context-only") {
                    options.full_context_only = true;
                } else {
                    return usage();
                }
                roots.erase(roots.begin());
            }
            const bool compare_mode = command != "scan";
            if (roots.empty() || (compare_mode && (options.lex_only || options.full_context_only))) return usage();
            if (command == "warm") return options.cold ? usage() : warm(options, roots);
            if (compare_mode) return compare(options, roots);
            return scan(options, roots);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "antlr_corpus: %s\n", e.what());
        return 3;
    }
    return usage();
}
