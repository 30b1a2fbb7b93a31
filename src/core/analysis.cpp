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

void MetricSet::normalize(std::size_t sorted_prefix) {
    const std::size_t size = entries_.size();
    if (sorted_prefix >= size) return;
    // A tail written in key order after a prefix it follows needs nothing.
    const auto key_before = [](const Entry& a, const Entry& b) { return a.first.view() < b.first.view(); };
    const auto tail = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_prefix);
    const bool ordered = std::adjacent_find(tail, entries_.end(), [&](const Entry& a, const Entry& b) {
                             return !key_before(a, b);
                         }) == entries_.end();
    if (ordered && (sorted_prefix == 0 || key_before(entries_[sorted_prefix - 1], *tail))) return;
    // The tail is ordered through indices (an index moves more cheaply than
    // an entry), equal keys by position so that the last write comes last.
    std::vector<std::uint32_t> order(size - sorted_prefix);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(sorted_prefix + i);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        const int c = entries_[a].first.view().compare(entries_[b].first.view());
        return c != 0 ? c < 0 : a < b;
    });
    // Merge the sorted prefix with the tail; the tail's last write of a key
    // wins over earlier ones and over the prefix.
    Storage merged;
    merged.reserve(size);
    std::size_t a = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Entry& next = entries_[order[k]];
        if (k + 1 < order.size() && entries_[order[k + 1]].first.view() == next.first.view()) continue;
        while (a < sorted_prefix && entries_[a].first.view() < next.first.view()) merged.push_back(std::move(entries_[a++]));
        if (a < sorted_prefix && entries_[a].first.view() == next.first.view()) ++a;
        merged.push_back(std::move(next));
    }
    while (a < sorted_prefix) merged.push_back(std::move(entries_[a++]));
    entries_ = std::move(merged);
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
