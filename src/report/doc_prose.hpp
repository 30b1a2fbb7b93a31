#pragma once
// The prose figures the documentation section reads from one Markdown
// metrics record, gathered in one place: the English and Japanese reports
// with the values the cells and callouts compare. A report that the analysis
// did not produce is absent, and its values then count as 0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/prose.hpp"

namespace zarnu_report::docs {

struct EnglishFigures {
    // Readability formulas; absent when the text is too short for them.
    std::optional<double> flesch_kincaid_grade;
    std::optional<double> gunning_fog;
    std::optional<double> smog;
    std::optional<double> ari;
    std::optional<double> coleman_liau;
    double mattr_50 = 0.0;
    double hapax_ratio = 0.0;
    double passive_ratio = 0.0;
    double hedge_density = 0.0;
    double nominalization_density = 0.0;
    double wording_quality_score = 0.0;
    std::uint64_t lexical_illusions = 0;
    std::uint64_t nonword_count = 0;
    std::uint64_t long_sentence_count = 0;
    std::uint64_t inclusive_flag_count = 0;
    // The `surface` of each inclusive-language flag, in report order.
    std::vector<std::string_view> flag_surfaces;
    bool short_doc_warning = false;
};

struct JapaneseFigures {
    std::optional<double> tateishi_rs;
    double kanji_ratio = 0.0;
    double hiragana_ratio = 0.0;
    double katakana_ratio = 0.0;
    double avg_sentence_chars = 0.0;
    double comma_period_ratio = 0.0;
    std::string_view politeness_dominant;
    std::uint64_t doubled_joshi_count = 0;
    std::uint64_t long_kanji_run_count = 0;
    bool short_doc_warning = false;
};

struct ProseFigures {
    std::optional<EnglishFigures> english;
    std::optional<JapaneseFigures> japanese;
};

// The figures of one prose report; they point into it, so it must outlive
// them.
ProseFigures prose_figures(const zarnu_markdown::prose::ProseReport& report);

}  // namespace zarnu_report::docs
