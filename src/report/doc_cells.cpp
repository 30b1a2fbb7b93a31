// The numbers of the documentation section: value formats, cells, bands
// and change markers.
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "core/saturate.hpp"
#include "report/github_markdown_docs.hpp"

namespace zarnu_report::docs {

namespace {

// Half away from zero, saturated, NaN as 0.
std::int64_t rounded(double value) { return zarnu_core::saturating_cast<std::int64_t>(std::round(value)); }

std::string fixed(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    return fmt::format("{:.{}f}", value, digits);
}

}  // namespace

std::string_view marker_text(Marker marker) noexcept {
    switch (marker) {
        case Marker::Improved: return "🟢";
        case Marker::Regressed: return "🔴";
        case Marker::Attention: return "⚠️";
        case Marker::New: return "🆕";
        case Marker::Unchanged: break;
    }
    return "⚪";
}

std::string format_int_thousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string format_value(double value, ValueFormat format) {
    switch (format) {
        case ValueFormat::Integer:
        case ValueFormat::Dmi: return std::to_string(rounded(value));
        case ValueFormat::Thousands: return format_int_thousands(rounded(value));
        case ValueFormat::Percent: return std::to_string(rounded(value * 100.0)) + "%";
        case ValueFormat::Grade:
        case ValueFormat::ReadingScore: return fixed(value, 1);
        case ValueFormat::Ratio:
        case ValueFormat::LinkDebt:
        case ValueFormat::Risk: break;
    }
    return fixed(value, 2);
}

std::string Cell::render(std::string_view base_label) const {
    if (current_failed || baseline_failed) {
        constexpr std::string_view kNotAnalysed = "not analysed";
        std::string now = current_failed                            ? std::string(kNotAnalysed)
                          : state == CellState::BelowThreshold ? std::string("— ²")
                          : state == CellState::ProseEmpty     ? std::string("— ³")
                                                               : format_value(current, format);
        const std::string before = baseline_failed ? std::string(kNotAnalysed) : format_value(baseline, format);
        if (is_new) return now + " 🆕";
        if (is_removed) return fmt::format("deleted (was: {})", before);
        if (current_failed && baseline_failed) return now;
        return fmt::format("{} ({}: {})", now, base_label, before);
    }
    if (state == CellState::BelowThreshold) return "— ²";
    if (state == CellState::ProseEmpty) return "— ³";
    if (is_new) return format_value(current, format) + " 🆕";
    if (is_removed) return fmt::format("0 (was: {}) 🔴", format_value(baseline, format));
    if (std::abs(current - baseline) < std::numeric_limits<double>::epsilon() && marker != Marker::Attention) {
        return format_value(current, format) + " ⚪";
    }
    return fmt::format("{} ({}: {}) {}", format_value(current, format), base_label, format_value(baseline, format),
                       marker_text(marker));
}

std::string_view dmi_band(double value) noexcept {
    if (value >= 85.0) return "Excellent";
    if (value >= 70.0) return "Good";
    if (value >= 50.0) return "Mixed";
    if (value >= 30.0) return "Fair";
    return "Poor";
}

std::string_view coverage_band(double value) noexcept {
    if (value >= 0.75) return "grounded";
    if (value >= 0.5) return "partial";
    if (value >= 0.25) return "weak";
    return "absent";
}

std::string_view filler_band(double value) noexcept {
    if (value < 0.2) return "clean";
    if (value < 0.4) return "mild";
    if (value < 0.6) return "moderate";
    if (value < 0.8) return "high";
    return "severe";
}

Marker dmi_marker(double baseline, double current) noexcept {
    const bool crossed = dmi_band(baseline) != dmi_band(current);
    if (current > baseline && crossed) return Marker::Improved;
    if (baseline > current && crossed) return Marker::Regressed;
    const double d = current - baseline;
    if (d <= -3.0) return Marker::Regressed;
    // A NaN difference marks no change.
    return d >= 3.0 ? Marker::Improved : Marker::Unchanged;
}

Marker link_debt_marker(double baseline, double current) noexcept {
    const double d = current - baseline;
    if (d >= 0.05) return Marker::Regressed;
    if (d <= -0.05) return Marker::Improved;
    return Marker::Unchanged;
}

Marker filler_marker(double baseline, double current) noexcept {
    const double d = current - baseline;
    if (current >= 0.6 && d >= 0.0) return Marker::Attention;
    if (d >= 0.05) return Marker::Regressed;
    if (d <= -0.05) return Marker::Improved;
    return Marker::Unchanged;
}

Marker readability_marker(ReadabilityLanguage language, double baseline, double current) noexcept {
    const double d = current - baseline;
    // Written so that a NaN difference marks no change.
    if (language == ReadabilityLanguage::English) {
        if (!(std::abs(d) >= 0.5)) return Marker::Unchanged;
        return d > 0.0 ? Marker::Regressed : Marker::Improved;
    }
    if (!(std::abs(d) >= 2.0)) return Marker::Unchanged;
    return d <= -2.0 ? Marker::Regressed : Marker::Improved;
}

Marker threshold_marker(double baseline, double current, double threshold, bool rise_regresses) noexcept {
    const double d = current - baseline;
    if (!(std::abs(d) >= threshold)) return Marker::Unchanged;  // NaN included
    return (d > 0.0) == rise_regresses ? Marker::Regressed : Marker::Improved;
}

std::uint8_t row_severity(Marker dmi, Marker link_debt, Marker filler, Marker readability,
                          double current_filler_risk) noexcept {
    if (readability == Marker::Regressed || link_debt == Marker::Regressed) return 4;
    if (dmi == Marker::Regressed || current_filler_risk >= 0.6 || filler == Marker::Regressed) return 3;
    if (dmi == Marker::New) return 2;
    for (Marker m : {dmi, link_debt, filler, readability}) {
        if (m == Marker::Improved) return 1;
    }
    return 0;
}

}  // namespace zarnu_report::docs
