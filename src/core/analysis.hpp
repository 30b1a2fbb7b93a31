#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/diagnostic.hpp"
#include "core/language.hpp"
#include "core/space.hpp"
#include "core/span.hpp"

namespace zarnu_core {

// A located contribution to one metric.
struct MetricContribution {
    MetricKey metric;
    SourceSpan span;
    double amount = 0.0;
    std::string reason;
};

class ContributionCollector {
public:
    // A collector switched off keeps nothing that is added to it.
    explicit ContributionCollector(bool enabled = true) : enabled_(enabled) {}
    void add(MetricContribution c) {
        if (enabled_) items_.push_back(std::move(c));
    }
    // Stably sorted by start byte, end byte, metric, reason, then amount in
    // IEEE total order.
    std::vector<MetricContribution> finish() &&;

private:
    bool enabled_ = true;
    std::vector<MetricContribution> items_;
};

// The parser family of an analysis.
class AnalysisBackend {
public:
    enum class Kind : std::uint8_t {
        TreeSitter,
        PythonParser,
        ScriptParser,
        PhpParser,
        Prism,
        RustParser,
        MarkdownParser,
        SqlParser,
        Antlr,
        Other,
    };
    constexpr AnalysisBackend(Kind kind = Kind::TreeSitter) : kind_(kind) {}
    static AnalysisBackend other(std::string label) {
        AnalysisBackend b(Kind::Other);
        b.other_ = std::move(label);
        return b;
    }
    Kind kind() const noexcept { return kind_; }
    // The short lower-case label; the carried text for Other.
    std::string_view label() const noexcept;

    friend bool operator==(const AnalysisBackend& a, const AnalysisBackend& b) noexcept {
        return a.kind_ == b.kind_ && a.other_ == b.other_;
    }

private:
    Kind kind_;
    std::string other_;
};

struct LanguageAnalysis {
    Language language = Language::Python;
    AnalysisBackend backend;
    std::vector<ParseDiagnostic> diagnostics;
    MetricSpace root;
    std::vector<MetricContribution> contributions;
};

class AnalysisError {
public:
    enum class Kind : std::uint8_t { UnsupportedLanguage, NoRegisteredAnalyzer, InternalInvariant, Io };

    static AnalysisError unsupported_language(Language l) { return AnalysisError(Kind::UnsupportedLanguage, l, {}); }
    static AnalysisError no_registered_analyzer(Language l) { return AnalysisError(Kind::NoRegisteredAnalyzer, l, {}); }
    static AnalysisError internal_invariant(std::string t) { return AnalysisError(Kind::InternalInvariant, {}, std::move(t)); }
    static AnalysisError io(std::string t) { return AnalysisError(Kind::Io, {}, std::move(t)); }

    Kind kind() const noexcept { return kind_; }
    Language language() const noexcept { return language_; }
    const std::string& text() const noexcept { return text_; }
    // "language `Sql` has no registered analyzer in this build" and the like.
    std::string to_string() const;

private:
    AnalysisError(Kind k, Language l, std::string t) : kind_(k), language_(l), text_(std::move(t)) {}
    Kind kind_;
    Language language_;
    std::string text_;
};

// Options of one analysis. Only the SQL analyzer reads collect_contributions;
// the two settings after it are carried for callers and read by no analyzer.
struct AnalysisOptions {
    bool collect_contributions = false;
    std::uint8_t setting_two = 4;
    std::uint8_t setting_three = 0;
};

}  // namespace zarnu_core
