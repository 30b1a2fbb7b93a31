#pragma once
// The mark after a value measured from a parse with syntax errors, and the
// note under a table that holds one, in the `diff` comment and the
// `top-offenders` table alike.
#include <string_view>

namespace zarnu_report {

inline constexpr std::string_view kSyntaxErrorMark = " ¹";
inline constexpr std::string_view kSyntaxErrorNote = "> ¹ Measured from a parse with syntax errors.\n";

}  // namespace zarnu_report
