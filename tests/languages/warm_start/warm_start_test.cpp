// Prediction caches that start from a snapshot: the snapshot reads back
// whole, a damaged one is refused, and a warm cache changes nothing a parse
// gives (tree, work charged, limits) against an empty one.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "languages/antlr/dfa_snapshot.hpp"
#include "languages/antlr/full_context_memo.hpp"
#include "languages/antlr/thread_caches.hpp"
#include "languages/java/parse.hpp"
#include "languages/kotlin/parse.hpp"
#include "languages/warm_start/warm_start.hpp"
#include "atn/ATNType.h"

namespace {

using zarnu_antlr::DfaCache;

const char* const kKotlinTraining = R"(package a.b
import x.y.Z
class Box<T>(private val value: T) {
    fun get(): T = value
    fun map(f: (T) -> T): Box<T> = Box(f(value))
}
fun total(items: List<Int>): Int {
    var sum = 0
    for (i in items) { if (i > 0) sum += i else continue }
    return when { sum > 10 -> sum; else -> -sum }
}
)";

const char* const kJavaTraining = R"(package a.b;
import java.util.List;
class Box<T> {
    private final T value;
    Box(T value) { this.value = value; }
    T get() { return value; }
    static int total(List<Integer> items) {
        int sum = 0;
        for (int i : items) { if (i > 0) sum += i; else continue; }
        return sum > 10 ? sum : -sum;
    }
}
)";

// What a parse gave: its outcome, its tree and the work it was charged.
struct Outcome {
    bool ok = false;
    std::string failure;
    std::string tree;
    std::uint64_t work = 0;
    std::uint64_t largest = 0;
    std::string reports;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "ok=" << o.ok << " failure=" << o.failure << " work=" << o.work << " largest=" << o.largest
               << " reports=" << o.reports;
}

enum class Lang { kotlin, java };

antlr4::tree::ParseTree* root_of(const zarnu_kotlin::ParsedKotlin& parsed) { return parsed.root; }
antlr4::tree::ParseTree* root_of(const zarnu_java::ParsedJava& parsed) { return parsed.tree; }

template <class Result>
Outcome outcome_of(const Result& result, const zarnu_antlr::ParseBudget& spent, const std::ostringstream& reports) {
    Outcome o;
    o.ok = result.ok();
    if (o.ok) {
        o.tree = root_of(result.value())->toStringTree();
    } else {
        o.failure = result.error().reason;
    }
    o.work = spent.prediction_work;
    o.largest = spent.largest_prediction;
    o.reports = reports.str();
    return o;
}

Outcome parse(Lang lang, const std::string& text, const zarnu_antlr::ParseLimits& limits) {
    std::ostringstream reports;
    zarnu_antlr::ParseBudget spent;
    if (lang == Lang::kotlin) {
        return outcome_of(zarnu_kotlin::parse_kotlin(text, false, reports, limits, &spent), spent, reports);
    }
    return outcome_of(zarnu_java::parse_java(text, reports, limits, &spent), spent, reports);
}

const zarnu_antlr::ParseLimits& default_limits(Lang lang) {
    return lang == Lang::kotlin ? zarnu_kotlin::kotlin_parse_limits() : zarnu_java::java_parse_limits();
}

// Runs `f` on a thread of its own, whose caches start as the process's
// seeds say (the parsers' caches, which threads share, start again).
template <class F>
void on_fresh_thread(F&& f) {
    zarnu_antlr::renew_shared_caches();
    std::thread thread(std::forward<F>(f));
    thread.join();
}

// Runs `f` on a thread of its own, with the parsers' caches as they are.
template <class F>
void on_fresh_thread_keeping_caches(F&& f) {
    std::thread thread(std::forward<F>(f));
    thread.join();
}

// The snapshots of the calling thread's caches, as the build writes them.
std::string bundle_of_this_thread() {
    std::string bundle;
    zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, DfaCache& cache) {
        const std::string bytes = zarnu_antlr::save_dfa_cache(cache, atn);
        for (int i = 0; i < 8; ++i) bundle.push_back(static_cast<char>(static_cast<std::uint64_t>(bytes.size()) >> (8 * i)));
        bundle += bytes;
    });
    return bundle;
}

// Every cache of a fresh thread after parsing both training texts: its ATN
// and its snapshot.
struct Snapshot {
    const antlr4::atn::ATN* atn;
    std::string bytes;
};
std::vector<Snapshot> trained_snapshots() {
    std::vector<Snapshot> snapshots;
    on_fresh_thread([&] {
        parse(Lang::kotlin, kKotlinTraining, default_limits(Lang::kotlin));
        parse(Lang::java, kJavaTraining, default_limits(Lang::java));
        zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, DfaCache& cache) {
            snapshots.push_back({&atn, zarnu_antlr::save_dfa_cache(cache, atn)});
        });
    });
    return snapshots;
}

// Reads every section of `bytes` into an empty cache of `atn`.
bool load_all(DfaCache& cache, const antlr4::atn::ATN& atn, std::string_view bytes) {
    std::vector<std::string_view> sections;
    if (!zarnu_antlr::read_snapshot_sections(bytes, atn, sections)) return false;
    for (std::size_t d = 0; d < sections.size(); ++d) {
        if (!sections[d].empty() && !zarnu_antlr::load_dfa_decision(cache, atn, d, sections[d])) return false;
    }
    return true;
}

TEST(DfaSnapshot, ReadsBackToTheSameBytes) {
    const auto snapshots = trained_snapshots();
    // Both lexers and both parsers.
    ASSERT_EQ(snapshots.size(), 4u);
    for (const auto& [atn, bytes] : snapshots) {
        DfaCache cache(*atn);
        ASSERT_EQ(cache.state_count(), 0u);
        ASSERT_TRUE(load_all(cache, *atn, bytes));
        EXPECT_GT(cache.state_count(), 0u);
        // A parser's states read their configurations on first use, a
        // lexer's at once.
        const bool parser = atn->grammarType == antlr4::atn::ATNType::PARSER;
        std::vector<std::pair<antlr4::dfa::DFAState*, std::size_t>> counts;
        for (auto& dfa : cache.decisions()) {
            for (antlr4::dfa::DFAState* state : dfa.states) {
                EXPECT_EQ(zarnu_antlr::configs_pending(state), parser);
                counts.emplace_back(state, zarnu_antlr::config_count(state));
            }
        }
        // Every state, edge, stack, predicate, action and cost came back.
        const std::string again = zarnu_antlr::save_dfa_cache(cache, *atn);
        // Read now, as many as the state said, and hashed as it said.
        for (const auto& [state, count] : counts) {
            EXPECT_FALSE(zarnu_antlr::configs_pending(state));
            EXPECT_EQ(state->configs->size(), count);
            EXPECT_EQ(state->hashCode(), state->antlr4::dfa::DFAState::hashCode());
        }
        EXPECT_EQ(again.size(), bytes.size());
        const auto differ = std::mismatch(again.begin(), again.end(), bytes.begin(), bytes.end());
        EXPECT_TRUE(differ.first == again.end()) << "first difference at byte " << (differ.first - again.begin());
    }
}

TEST(DfaSnapshot, RefusesDamagedOrForeignBytes) {
    const auto snapshots = trained_snapshots();
    ASSERT_EQ(snapshots.size(), 4u);
    const Snapshot* parser = nullptr;
    const Snapshot* other = nullptr;
    for (const auto& s : snapshots) {
        if (s.atn->grammarType != antlr4::atn::ATNType::PARSER) continue;
        (parser == nullptr ? parser : other) = &s;
    }
    ASSERT_NE(parser, nullptr);
    ASSERT_NE(other, nullptr);
    std::vector<std::string_view> sections;
    // Another grammar's snapshot, a cut one and one with another head.
    EXPECT_FALSE(zarnu_antlr::read_snapshot_sections(other->bytes, *parser->atn, sections));
    EXPECT_FALSE(zarnu_antlr::read_snapshot_sections(std::string_view(parser->bytes).substr(0, parser->bytes.size() - 1),
                                                     *parser->atn, sections));
    std::string renamed = parser->bytes;
    renamed[0] ^= 1;
    EXPECT_FALSE(zarnu_antlr::read_snapshot_sections(renamed, *parser->atn, sections));

    ASSERT_TRUE(zarnu_antlr::read_snapshot_sections(parser->bytes, *parser->atn, sections));
    std::size_t decision = 0;
    while (decision < sections.size() && sections[decision].size() < 16) ++decision;
    ASSERT_LT(decision, sections.size());
    const std::string_view section = sections[decision];
    // A section cut anywhere, or with bytes added, leaves its decision empty.
    for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, section.size() / 2, section.size() - 1}) {
        DfaCache cache(*parser->atn);
        EXPECT_FALSE(zarnu_antlr::load_dfa_decision(cache, *parser->atn, decision, section.substr(0, keep))) << keep;
        EXPECT_EQ(cache.state_count(), 0u) << keep;
    }
    // So does one changed byte anywhere: the section's check, its first
    // byte after that, the middle (among states and configurations read
    // only on first use) and its last byte.
    for (const std::size_t at : {std::size_t{0}, std::size_t{8}, section.size() / 2, section.size() - 1}) {
        std::string changed(section);
        changed[at] ^= 0x10;
        DfaCache cache(*parser->atn);
        EXPECT_FALSE(zarnu_antlr::load_dfa_decision(cache, *parser->atn, decision, changed)) << at;
        EXPECT_EQ(cache.state_count(), 0u) << at;
    }
    DfaCache cache(*parser->atn);
    EXPECT_FALSE(zarnu_antlr::load_dfa_decision(cache, *parser->atn, decision, std::string(section) + '\0'));
    EXPECT_EQ(cache.state_count(), 0u);
    // A decision already holding states is not read into.
    ASSERT_TRUE(zarnu_antlr::load_dfa_decision(cache, *parser->atn, decision, section));
    const std::size_t states = cache.state_count();
    EXPECT_FALSE(zarnu_antlr::load_dfa_decision(cache, *parser->atn, decision, section));
    EXPECT_EQ(cache.state_count(), states);
}

TEST(WarmStart, TheBuildEmbedsBothGrammars) {
    // Fingerprints of the caches a Kotlin and a Java parse make.
    std::vector<const antlr4::atn::ATN*> atns;
    on_fresh_thread([&] {
        parse(Lang::kotlin, "fun f() = 1\n", default_limits(Lang::kotlin));
        parse(Lang::java, "class A {}\n", default_limits(Lang::java));
        zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, DfaCache&) { atns.push_back(&atn); });
    });
    ASSERT_EQ(atns.size(), 4u);
    std::string_view bundle = zarnu_warm_start::embedded_seeds();
    std::vector<std::string_view> snapshots;
    while (bundle.size() >= 8) {
        std::uint64_t size = 0;
        for (int i = 0; i < 8; ++i) size |= static_cast<std::uint64_t>(static_cast<unsigned char>(bundle[i])) << (8 * i);
        ASSERT_LE(size, bundle.size() - 8);
        snapshots.push_back(bundle.substr(8, size));
        bundle.remove_prefix(8 + size);
    }
    // The full-context predictions are the Kotlin parser's, for this very
    // grammar (a stale build's would be refused).
    std::string_view memos = zarnu_warm_start::embedded_full_context();
    std::size_t trained = 0;
    for (const antlr4::atn::ATN* atn : atns) {
        if (atn->grammarType != antlr4::atn::ATNType::PARSER) continue;
        zarnu_antlr::FullContextMemo memo;
        while (memos.size() >= 8) {
            std::uint64_t size = 0;
            for (int i = 0; i < 8; ++i) size |= static_cast<std::uint64_t>(static_cast<unsigned char>(memos[i])) << (8 * i);
            ASSERT_LE(size, memos.size() - 8);
            if (memo.start_from(memos.substr(8, size), zarnu_antlr::atn_fingerprint(*atn))) ++trained;
            memos.remove_prefix(8 + size);
        }
        memos = zarnu_warm_start::embedded_full_context();
    }
    EXPECT_EQ(trained, 1u);
    for (const antlr4::atn::ATN* atn : atns) {
        std::size_t states = 0;
        for (const std::string_view snapshot : snapshots) {
            std::vector<std::string_view> sections;
            if (!zarnu_antlr::read_snapshot_sections(snapshot, *atn, sections)) continue;
            DfaCache cache(*atn);
            ASSERT_TRUE(load_all(cache, *atn, snapshot));
            states = cache.state_count();
        }
        EXPECT_GT(states, 100u) << "no trained states for an ATN of " << atn->states.size() << " states";
    }
}

// What a Kotlin parse gave, with how many of its full-context predictions
// it made and took from the memo.
struct MemoOutcome {
    Outcome outcome;
    std::size_t full_context = 0;
    std::size_t kept = 0;
};

MemoOutcome parse_kotlin_counting(const std::string& text, const zarnu_antlr::ParseLimits& limits) {
    std::ostringstream reports;
    zarnu_antlr::ParseBudget spent;
    const auto result = zarnu_kotlin::parse_kotlin(text, false, reports, limits, &spent);
    MemoOutcome o{outcome_of(result, spent, reports), spent.full_context_predictions,
                  spent.kept_full_context_predictions};
    o.outcome.reports += " per token " + std::to_string(spent.largest_per_token);
    return o;
}

// The Kotlin parser's ATN, as the parse caches know it.
const antlr4::atn::ATN& kotlin_parser_atn() {
    const antlr4::atn::ATN* found = nullptr;
    on_fresh_thread_keeping_caches([&] {
        parse(Lang::kotlin, "val a = 1\n", default_limits(Lang::kotlin));
        zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, DfaCache&) {
            if (atn.grammarType == antlr4::atn::ATNType::PARSER) found = &atn;
        });
    });
    return *found;
}

// Texts whose parses predict with full context: accessors after properties,
// braceless ifs that assign, annotations with arguments.
const char* const kFullContextTexts[] = {
    "class A {\n    val a: Int = 1\n        get() = field\n    var b = listOf<String>()\n        private set\n\n"
    "    fun f(x: Map<String, List<Int>>) {\n        val y = x\n\n        val z: Int\n        set(y)\n    }\n}\n",
    "fun h(c: Boolean, m: MutableMap<Int, Int>) {\n    if (c) a.b = v else m[k] = listOf(1, 2).size\n"
    "    if (c) path += name\n}\n",
    "@Suppress(\"x\")\nclass B(val p: Int) : C() {\n    @Inject(1) lateinit var q: String\n    @field:Named(\"n\")\n"
    "    val r = 2\n}\n",
};

// A process whose memo starts from paths another one kept (as the build's
// training keeps them) takes every full-context prediction of a text seen
// there from them, and gets the tree, the work, the dearest prediction and
// the stop at a tight limit that computing them gives; with another
// rule-depth limit it takes none.
TEST(WarmStart, TrainedFullContextPredictionsChargeWhatComputingDoes) {
    const antlr4::atn::ATN& atn = kotlin_parser_atn();
    const std::uint64_t fingerprint = zarnu_antlr::atn_fingerprint(atn);
    zarnu_antlr::FullContextMemo& memo = zarnu_antlr::full_context_memo(atn);
    const zarnu_antlr::ParseLimits& limits = default_limits(Lang::kotlin);
    zarnu_antlr::ParseLimits computing = limits;
    computing.keep_full_context_predictions = false;
    struct Expected {
        MemoOutcome plain, stopped;
        zarnu_antlr::ParseLimits tight;
    };
    std::vector<Expected> expected;
    // Only the texts' own paths are kept.
    memo.start_from({}, fingerprint);
    for (const char* text : kFullContextTexts) {
        Expected e;
        e.plain = parse_kotlin_counting(text, computing);
        EXPECT_GT(e.plain.full_context, 0u);
        e.tight = computing;
        e.tight.work_per_token = 0;
        e.tight.work_absolute = e.plain.outcome.largest - 1;
        e.stopped = parse_kotlin_counting(text, e.tight);
        EXPECT_EQ(e.stopped.outcome.failure.rfind("prediction work above", 0), 0u) << e.stopped.outcome;
        e.tight.keep_full_context_predictions = true;
        EXPECT_EQ(parse_kotlin_counting(text, limits).outcome, e.plain.outcome);
        expected.push_back(e);
    }
    // Outlives the memo's reads.
    static std::string trained;
    trained = memo.save(fingerprint);
    ASSERT_TRUE(memo.start_from(trained, fingerprint));
    ASSERT_EQ(memo.size(), 0u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(kFullContextTexts[i]);
        const std::size_t own = memo.size();  // what the parses below kept
        const MemoOutcome plain = parse_kotlin_counting(kFullContextTexts[i], limits);
        EXPECT_EQ(plain.outcome, expected[i].plain.outcome);
        EXPECT_EQ(plain.full_context, expected[i].plain.full_context);
        EXPECT_EQ(plain.kept, plain.full_context);
        EXPECT_EQ(memo.size(), own);  // nothing computed, so nothing new kept
        EXPECT_EQ(parse_kotlin_counting(kFullContextTexts[i], expected[i].tight).outcome, expected[i].stopped.outcome);
        zarnu_antlr::ParseLimits deeper = limits;
        deeper.max_rule_depth += 1;
        const MemoOutcome other = parse_kotlin_counting(kFullContextTexts[i], deeper);
        EXPECT_LT(other.kept, other.full_context);
        EXPECT_EQ(other.outcome, expected[i].plain.outcome);
    }
    memo.start_from({}, fingerprint);
}

// A kept path serves every stack that begins with the rules it read: paths
// kept for a class's properties serve the same class nested in others, with
// the tree, work and dearest prediction of computing them. Where the deeper
// stack would take a look-ahead past the rule-depth limit, the path is not
// taken and the prediction stops as computing it does, at every limit
// around the depth the parse reaches.
TEST(WarmStart, KeptPathsServeDeeperStacksAsComputingDoes) {
    const antlr4::atn::ATN& atn = kotlin_parser_atn();
    const std::uint64_t fingerprint = zarnu_antlr::atn_fingerprint(atn);
    zarnu_antlr::FullContextMemo& memo = zarnu_antlr::full_context_memo(atn);
    const std::string inner =
        "class A {\n    val a: Int = 1\n        get() = field\n    var b = listOf<String>()\n        private set\n"
        "    val c = mapOf(1 to 2)\n\n    fun f() = c\n}\n";
    const std::string nested = "class O {\n    class P {\n        object Q {\n" + inner + "        }\n    }\n}\n";
    zarnu_antlr::ParseLimits limits = default_limits(Lang::kotlin);
    limits.keep_full_context_predictions = false;
    std::ostringstream reports;
    zarnu_antlr::ParseBudget spent;
    ASSERT_TRUE(zarnu_kotlin::parse_kotlin(nested, false, reports, limits, &spent).ok());
    std::size_t taken = 0, stopped = 0;
    static std::string trained;  // outlives the memo's reads
    for (std::size_t limit = spent.deepest_rule - 4; limit <= spent.deepest_rule + 12; ++limit) {
        SCOPED_TRACE(limit);
        limits.max_rule_depth = limit;
        limits.keep_full_context_predictions = false;
        const MemoOutcome computed = parse_kotlin_counting(nested, limits);
        limits.keep_full_context_predictions = true;
        memo.start_from({}, fingerprint);
        parse_kotlin_counting(inner, limits);
        trained = memo.save(fingerprint);
        ASSERT_TRUE(memo.start_from(trained, fingerprint));
        const MemoOutcome kept = parse_kotlin_counting(nested, limits);
        EXPECT_EQ(kept.outcome, computed.outcome);
        EXPECT_EQ(kept.full_context, computed.full_context);
        taken += kept.kept;
        stopped += computed.outcome.ok ? 0 : 1;
    }
    // Both sides met: paths taken, and limits that stop the parse.
    EXPECT_GT(taken, 0u);
    EXPECT_GT(stopped, 0u);
    memo.start_from({}, fingerprint);
}

// Trained paths that are damaged or written for another grammar are
// refused whole: the memo is left empty and a parse computes every
// prediction.
TEST(WarmStart, RefusesDamagedTrainedPredictions) {
    const antlr4::atn::ATN& atn = kotlin_parser_atn();
    const std::uint64_t fingerprint = zarnu_antlr::atn_fingerprint(atn);
    zarnu_antlr::FullContextMemo& memo = zarnu_antlr::full_context_memo(atn);
    memo.start_from({}, fingerprint);
    // What a parse takes from a memo with nothing trained: repeats within
    // the text.
    const std::size_t own = parse_kotlin_counting(kFullContextTexts[0], default_limits(Lang::kotlin)).kept;
    for (const char* text : kFullContextTexts) parse_kotlin_counting(text, default_limits(Lang::kotlin));
    const std::string good = memo.save(fingerprint);
    ASSERT_GT(good.size(), 64u);
    const auto word = [&](std::size_t at) {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(static_cast<unsigned char>(good[at + i])) << (8 * i);
        return w;
    };
    const auto with_word = [&](std::size_t at, std::uint32_t w) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(w >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Header: magic (8 bytes), fingerprint (8), then the counts of starts,
    // nodes, steps and key words (4 each).
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 32)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + '\0'},
        {"other magic", "x" + good.substr(1)},
        {"other grammar", with_word(8, static_cast<std::uint32_t>(fingerprint) ^ 1)},
        {"more starts", with_word(16, word(16) + 1)},
        {"more nodes", with_word(20, word(20) + 1)},
        {"fewer steps", with_word(24, word(24) - 1)},
    };
    static std::string bytes;  // outlives the memo's reads
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes = c.bytes;
        EXPECT_FALSE(memo.start_from(bytes, fingerprint));
        EXPECT_EQ(memo.size(), 0u);
        const MemoOutcome o = parse_kotlin_counting(kFullContextTexts[0], default_limits(Lang::kotlin));
        EXPECT_GT(o.full_context, own);
        EXPECT_EQ(o.kept, own);
        memo.start_from({}, fingerprint);
    }
    bytes = good;
    EXPECT_TRUE(memo.start_from(bytes, fingerprint));
    const MemoOutcome trained = parse_kotlin_counting(kFullContextTexts[0], default_limits(Lang::kotlin));
    EXPECT_EQ(trained.kept, trained.full_context);
    memo.start_from({}, fingerprint);
}

// Texts met warm that the training did and did not see, each also under a
// work limit so tight that it stops the parse: cold or warm, the same tree,
// the same work charged and the same stop.
TEST(WarmStart, ParsesAsAnEmptyCacheDoes) {
    struct Case {
        Lang lang;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Lang::kotlin, kKotlinTraining},
        {Lang::kotlin, "class Box<T>(val v: T) { fun get(): T = v }\nfun g(x: Int) = if (x > 1) x else -x\n"},
        {Lang::kotlin, "fun h(m: MutableMap<String, Int>) { m[\"a\"] = 1; m.getOrPut(\"b\") { 2 }; val (k, v) = 1 to 2 }\n"},
        {Lang::kotlin, "fun broken( = 1\n"},
        {Lang::java, kJavaTraining},
        {Lang::java, "class C { int f(int x) { return x > 1 ? x : -x; } }\n"},
        {Lang::java, "record R(int a) { R { if (a < 0) throw new IllegalArgumentException(); } }\n"},
        {Lang::java, "class D { void g( { }\n"},
    };
    struct Run {
        Outcome plain;
        Outcome tight;
    };
    const auto tight_limits = [](Lang lang) {
        zarnu_antlr::ParseLimits limits = default_limits(lang);
        limits.work_absolute = 40;
        limits.work_per_token = 0;
        return limits;
    };
    const auto run_all = [&] {
        std::vector<Run> runs;
        for (const auto& c : cases) {
            runs.push_back({parse(c.lang, c.text, default_limits(c.lang)), parse(c.lang, c.text, tight_limits(c.lang))});
        }
        return runs;
    };

    std::vector<Run> cold;
    on_fresh_thread([&] { cold = run_all(); });
    // The limit stops some of the texts, and lets others through.
    std::size_t stopped = 0;
    for (const Run& r : cold) stopped += r.tight.ok ? 0 : 1;
    EXPECT_GT(stopped, 0u);

    // The seeds outlive every cache.
    static std::string bundle;
    std::vector<std::pair<const antlr4::atn::ATN*, std::size_t>> trained;
    on_fresh_thread([&] {
        parse(Lang::kotlin, kKotlinTraining, default_limits(Lang::kotlin));
        parse(Lang::java, kJavaTraining, default_limits(Lang::java));
        bundle = bundle_of_this_thread();
        zarnu_antlr::this_thread_caches().each(
            [&](const antlr4::atn::ATN& atn, DfaCache& cache) { trained.emplace_back(&atn, cache.state_count()); });
    });
    zarnu_antlr::add_dfa_seeds(bundle);

    std::vector<Run> warm;
    on_fresh_thread([&] {
        // A new thread's caches start with every trained state.
        for (const auto& [atn, states] : trained) {
            DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(*atn);
            for (std::size_t d = 0; d < cache.decisions().size(); ++d) cache.prepare(d);
            EXPECT_EQ(cache.state_count(), states);
        }
        warm = run_all();
    });
    ASSERT_EQ(warm.size(), cold.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(warm[i].plain, cold[i].plain) << cases[i].text;
        EXPECT_EQ(warm[i].tight, cold[i].tight) << cases[i].text;
    }

    // Threads that fill and read one cache at once, the stopped parses
    // among them, each in another order: still the same.
    zarnu_antlr::renew_shared_caches();
    std::vector<std::vector<Run>> shared(4);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < shared.size(); ++k) {
        threads.emplace_back([&, k] {
            for (std::size_t j = 0; j < cases.size(); ++j) {
                const Case& c = cases[(j + 3 * k) % cases.size()];
                shared[k].push_back({parse(c.lang, c.text, default_limits(c.lang)), parse(c.lang, c.text, tight_limits(c.lang))});
            }
        });
    }
    for (auto& t : threads) t.join();
    for (std::size_t k = 0; k < shared.size(); ++k) {
        for (std::size_t j = 0; j < cases.size(); ++j) {
            const std::size_t i = (j + 3 * k) % cases.size();
            EXPECT_EQ(shared[k][j].plain, cold[i].plain) << "thread " << k << ": " << cases[i].text;
            EXPECT_EQ(shared[k][j].tight, cold[i].tight) << "thread " << k << ": " << cases[i].text;
        }
    }
}

// A parser's cache is the process's: a thread finds what another computed,
// and one grown past its limit is replaced by a new one, which every
// thread gets from then on.
TEST(WarmStart, ThreadsShareTheParserCache) {
    const std::string text = "fun f(a: Int) = if (a > 1) listOf(a).map { it * 2 } else emptyList()\n";
    zarnu_antlr::renew_shared_caches();
    const antlr4::atn::ATN* atn = nullptr;
    std::size_t states = 0;
    DfaCache* first = nullptr;
    on_fresh_thread_keeping_caches([&] {
        EXPECT_TRUE(parse(Lang::kotlin, text, default_limits(Lang::kotlin)).ok);
        zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& a, DfaCache& cache) {
            if (a.grammarType != antlr4::atn::ATNType::PARSER) return;
            atn = &a;
            first = &cache;
            states = cache.state_count();
        });
    });
    ASSERT_NE(atn, nullptr);
    ASSERT_GT(states, 0u);
    on_fresh_thread_keeping_caches([&] {
        // Within its limit: the same cache, and the same text adds nothing.
        DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(*atn, states);
        EXPECT_EQ(&cache, first);
        EXPECT_TRUE(parse(Lang::kotlin, text, default_limits(Lang::kotlin)).ok);
        EXPECT_EQ(cache.state_count(), states);
        // Past it: a new one.
        DfaCache& fresh = zarnu_antlr::this_thread_caches().for_atn(*atn, states - 1);
        EXPECT_NE(&fresh, first);
        EXPECT_LT(fresh.state_count(), states);
        EXPECT_EQ(&zarnu_antlr::this_thread_caches().for_atn(*atn), &fresh);
    });
}

// A thread looks up again, without the cache's locks, what it found in the
// shared parser cache; once that cache is emptied or replaced, nothing it
// found there is used (those states are gone). Cold, warm, after an emptied
// and after a replaced cache, with a work limit that stops the parse or
// not: the same tree, the same work charged, the same stop.
TEST(WarmStart, AThreadsLookUpsFollowTheSharedCache) {
    struct Case {
        Lang lang;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Lang::kotlin, "fun f(a: Int) = if (a > 1) listOf(a).map { it * 2 } else emptyList()\nclass C { val x = run { g(1) } }\n"},
        {Lang::kotlin, "fun broken( = 1\n"},
        {Lang::java, "class C { int f(int x) { return x > 1 ? g(x, y -> y + 1) : -x; } }\n"},
        {Lang::java, "class D { void g( { }\n"},
    };
    const auto tight_limits = [](Lang lang) {
        zarnu_antlr::ParseLimits limits = default_limits(lang);
        limits.work_absolute = 40;
        limits.work_per_token = 0;
        return limits;
    };
    struct Run {
        Outcome plain;
        Outcome tight;
        bool operator==(const Run&) const = default;
    };
    const auto run = [&](const Case& c) {
        return Run{parse(c.lang, c.text, default_limits(c.lang)), parse(c.lang, c.text, tight_limits(c.lang))};
    };
    std::vector<Run> cold;
    for (const Case& c : cases) on_fresh_thread([&] { cold.push_back(run(c)); });
    std::size_t stopped = 0;
    for (const Run& r : cold) stopped += r.tight.ok ? 0 : 1;
    EXPECT_GT(stopped, 0u);

    on_fresh_thread([&] {
        const auto parser_atns = [] {
            std::vector<const antlr4::atn::ATN*> atns;
            zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, DfaCache&) {
                if (atn.grammarType == antlr4::atn::ATNType::PARSER) atns.push_back(&atn);
            });
            return atns;
        };
        const char* const stages[] = {"first", "again", "emptied", "replaced"};
        for (const char* stage : stages) {
            if (std::string(stage) == "emptied") {
                for (const antlr4::atn::ATN* atn : parser_atns()) {
                    DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(*atn);
                    const std::uint64_t before = cache.generation();
                    cache.reset();
                    EXPECT_NE(cache.generation(), before);
                }
            } else if (std::string(stage) == "replaced") {
                for (const antlr4::atn::ATN* atn : parser_atns()) {
                    const DfaCache* old = &zarnu_antlr::this_thread_caches().for_atn(*atn);
                    EXPECT_NE(&zarnu_antlr::this_thread_caches().for_atn(*atn, 0), old);
                }
            }
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const Run warm = run(cases[i]);
                EXPECT_EQ(warm.plain, cold[i].plain) << stage << ": " << cases[i].text;
                EXPECT_EQ(warm.tight, cold[i].tight) << stage << ": " << cases[i].text;
            }
        }
    });
}

}  // namespace
