#pragma once
// The bound on the recovering parse's full-context work, checked alike for
// each ANTLR front-end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "languages/antlr/driver.hpp"
#include "languages/antlr/parse_budget.hpp"

namespace zarnu_test {

// What the unbounded recovering parse of a broken text gave: its reports
// and error count as `parse` writes them, and its full-context work.
struct UnboundedRecovery {
    std::string reports;
    std::uint64_t work = 0;
};

// `parse(text, limits, spent)` gives a parse's reports and error count as
// text. Without a bound (`unbounded`), `broken` reaches the full-context
// stage, spends some work there and reports `first` first and one error in
// all; with a bound of half that work the parse reads on with the first
// attempt's predictions and reports the same; `valid` never reaches the
// recovering parse, even with a bound of one unit.
template <class Parse>
UnboundedRecovery expect_bounded_recovery(const Parse& parse, const std::string& broken, const std::string& valid,
                                          const zarnu_antlr::ParseLimits& unbounded, std::string_view first) {
    zarnu_antlr::ParseBudget spent;
    UnboundedRecovery whole{parse(broken, unbounded, &spent), 0};
    EXPECT_TRUE(spent.full_context_stage);
    EXPECT_FALSE(spent.context_free_recovery);
    EXPECT_GT(spent.recovery_work, 1'000u);
    whole.work = spent.recovery_work;
    EXPECT_EQ(whole.reports.rfind(first, 0), 0u) << whole.reports;
    EXPECT_TRUE(whole.reports.ends_with("\n1 errors")) << whole.reports;

    zarnu_antlr::ParseLimits tight = unbounded;
    tight.recovery_work_absolute = whole.work / 2;
    EXPECT_EQ(parse(broken, tight, &spent), whole.reports);
    EXPECT_TRUE(spent.context_free_recovery);
    tight.recovery_work_absolute = 1;
    EXPECT_EQ(parse(valid, tight, &spent), "0 errors");
    EXPECT_FALSE(spent.full_context_stage);
    EXPECT_EQ(spent.recovery_work, 0u);
    return whole;
}

}  // namespace zarnu_test
