#include "core/analysis.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zarnu_core {

bool operator==(const MetricValue& a, const MetricValue& b) noexcept {
    if (a.is_int_ != b.is_int_) return false;
    if (a.is_int_) return a.i_ == b.i_;
    return std::bit_cast<std::uint64_t>(a.f_) == std::bit_cast<std::uint64_t>(b.f_);
}

namespace {

// Maps a double to an integer whose signed order is the IEEE 754 total order.
std::int64_t total_order_key(double d) noexcept {
    auto bits = std::bit_cast<std::int64_t>(d);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

}  // namespace

std::vector<MetricContribution> ContributionCollector::finish() && {
    std::vector<MetricContribution> out = std::move(items_);
    if (out.size() < 2) return out;
    std::stable_sort(out.begin(), out.end(), [](const MetricContribution& a, const MetricContribution& b) {
        if (a.span.start_byte != b.span.start_byte) return a.span.start_byte < b.span.start_byte;
        if (a.span.end_byte != b.span.end_byte) return a.span.end_byte < b.span.end_byte;
        if (int c = a.metric.view().compare(b.metric.view())) return c < 0;
        if (int c = std::string_view(a.reason).compare(b.reason)) return c < 0;
        return total_order_key(a.amount) < total_order_key(b.amount);
    });
    return out;
}

std::string_view AnalysisBackend::label() const noexcept {
    switch (kind_) {
        case Kind::TreeSitter: return "tree-sitter";
        case Kind::PythonParser: return "python-parser";
        case Kind::ScriptParser: return "script-parser";
        case Kind::PhpParser: return "php-parser";
        case Kind::Prism: return "prism";
        case Kind::RustParser: return "rust-parser";
        case Kind::MarkdownParser: return "commonmark";
        case Kind::SqlParser: return "sql-parser";
        case Kind::Antlr: return "antlr";
        case Kind::Other: return other_;
    }
    return other_;
}

std::string AnalysisError::to_string() const {
    switch (kind_) {
        case Kind::UnsupportedLanguage: return "unsupported language: " + std::string(to_debug(language_));
        case Kind::NoRegisteredAnalyzer:
            return "language `" + std::string(to_debug(language_)) + "` has no registered analyzer in this build";
        case Kind::InternalInvariant: return "internal invariant: " + text_;
        case Kind::Io: return "io error: " + text_;
    }
    return text_;
}

}  // namespace zarnu_core
