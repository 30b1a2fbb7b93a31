#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarnu_antlr {

// The bounds one parse runs within. Both are counts, so every machine and
// every job count stops a parse at the same place.
struct ParseBudget {
    // Rule functions nested on the stack.
    std::size_t max_rule_depth = std::numeric_limits<std::size_t>::max();
    // Work one adaptive prediction may do: a fixed part plus a part per
    // token it looks ahead.
    std::uint64_t prediction_work_absolute = std::numeric_limits<std::uint64_t>::max() / 2;
    std::uint64_t prediction_work_per_token = 0;
    // Work all full-context look-aheads of the recovering (second) parse may
    // do together: a fixed part plus a part per token of the file. Such a
    // look-ahead is cached nowhere, so on a file with an error it is
    // computed anew at every statement that reads on to the error.
    std::uint64_t recovery_work_absolute = std::numeric_limits<std::uint64_t>::max() / 2;
    std::uint64_t recovery_work_per_token = 0;

    // Why the parse stopped; empty while it goes on.
    std::string stop_reason;

    // What the parse used, for calibrating the limits.
    std::uint64_t prediction_work = 0;     // over the whole parse
    std::uint64_t largest_prediction = 0;  // work of the most expensive prediction
    std::uint64_t largest_per_token = 0;   // most work per look-ahead token of a prediction
    std::size_t deepest_rule = 0;
    std::size_t tokens = 0;  // of the file, hidden ones included
    // Full-context look-ahead work of the recovering parse so far (with
    // what earlier parses of the file spent).
    std::uint64_t recovery_work = 0;
    // The most such work the file may take.
    std::uint64_t recovery_bound() const noexcept {
        return recovery_work_absolute + recovery_work_per_token * tokens;
    }
    // Predictions of the context-free attempt made with full context, and
    // how many of them the thread's memo of earlier ones answered.
    std::size_t full_context_predictions = 0;
    std::size_t kept_full_context_predictions = 0;
    // The first attempt, with context-free prediction, met a syntax error and
    // the parse ran again with full-context prediction. While the parse
    // runs: it reads with full-context prediction and recovery now.
    bool full_context_stage = false;
    // The recovering parse went over its limit on full-context work and
    // ran again predicting as the first attempt does.
    bool context_free_recovery = false;
    // Decisions where full-context prediction chose another alternative than
    // the context-free one would have, in ascending order.
    std::vector<std::size_t> context_sensitive;
};

// Why a parse stopped at the rule-depth limit.
std::string rule_depth_reason(std::size_t max_rule_depth);

// Thrown at the next rule entry once the budget is spent. Not a
// RecognitionException: no rule recovers from it, the parse ends.
class ParseStopped final : public std::runtime_error {
public:
    explicit ParseStopped(const std::string& reason) : std::runtime_error(reason) {}
};

// What one parse may take of memory, counted on the threads it runs on (the
// lexer's and the parser's) by the allocator's per-thread totals: past the
// limit `check` throws std::bad_alloc, as an allocation the system refuses
// does, so that a file too large for its budget ends as out of memory
// before it exhausts the process. Where the allocator keeps no totals
// nothing is counted.
class MemoryWatch {
public:
    // Counts from what the calling thread holds now, with `already` taken
    // on other threads.
    explicit MemoryWatch(std::size_t limit, std::int64_t already = 0) noexcept;
    // What the parse took so far (on this thread since the start, and
    // `already`).
    std::int64_t used() const noexcept;
    void check() const {
        if (used() > limit_) throw std::bad_alloc();
    }

private:
    std::int64_t limit_;
    std::int64_t already_;
    std::int64_t start_ = 0;
};

}  // namespace zarnu_antlr
