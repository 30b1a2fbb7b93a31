#pragma once
// The prose report of a document: the `prose` field of its Markdown metrics
// record, and the pipeline that fills it (prose blocks, their languages, the
// English and Japanese measures).
//
// A float that does not apply is absent (std::optional) and written as null;
// a float that is NaN or infinite is written as null too.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::prose {

struct BlockLangReport {
    std::uint64_t start_line = 0;
    std::uint64_t end_line = 0;
    std::string language;  // "en", "ja" or "other"
};

struct LanguageDetectionReport {
    std::string dominant_language = "other";  // "en", "ja", "other" or "mixed"
    std::vector<BlockLangReport> blocks;
};

struct EnglishReadability {
    std::optional<double> flesch_reading_ease;
    std::optional<double> flesch_kincaid_grade;
    std::optional<double> gunning_fog;
    std::optional<double> smog;
    std::optional<double> ari;
    std::optional<double> coleman_liau;
    std::optional<double> dale_chall_new;
    std::string dale_chall_list;
    std::optional<double> forcast;
    std::optional<double> lix;
    std::optional<double> rix;
    std::array<std::optional<double>, 2> ensemble_grade_band;  // low, high
};

struct EnglishLexical {
    double mattr_50 = 0;
    double hapax_ratio = 0;
    double dis_ratio = 0;
    double lexical_density = 0;
    double avg_sentence_words = 0;
    std::uint64_t p90_sentence_words = 0;
    std::uint64_t max_sentence_words = 0;
    double stddev_sentence_words = 0;
    double avg_word_chars = 0;
    std::uint64_t p90_word_chars = 0;
    std::uint64_t sentence_count = 0;
    std::uint64_t words_total = 0;
};

struct EnglishWording {
    double passive_ratio = 0;
    double hedge_density = 0;
    double weasel_density = 0;
    double wordy_density = 0;
    double adverb_density = 0;
    double nominalization_density = 0;
    std::uint64_t expletive_count = 0;
    std::uint64_t lexical_illusions = 0;
    double cliche_density = 0;
    std::uint64_t nonword_count = 0;
    std::uint64_t long_sentence_count = 0;
    double wording_quality_score = 0;
};

// One inclusive-language finding.
struct Flag {
    std::string category;
    std::string surface;    // the listed term that matched, as listed
    std::string preferred;  // the suggested alternatives
    std::uint64_t count = 0;
};

struct InclusiveLanguageReport {
    std::vector<Flag> flags;
    double inclusive_language_score = 0;
    std::uint64_t flag_count = 0;
};

struct EnglishReport {
    EnglishReadability readability;
    EnglishLexical lexical;
    EnglishWording wording;
    InclusiveLanguageReport inclusive_language;
    bool short_doc_warning = false;
};

struct ScriptComposition {
    double kanji_ratio = 0;
    double hiragana_ratio = 0;
    double katakana_ratio = 0;
    double latin_ratio = 0;
    double digit_ratio = 0;
    double script_entropy = 0;
    std::uint64_t visible_chars = 0;
};

struct JapaneseReadability {
    std::optional<double> tateishi_rs;
    std::optional<double> jouyou_grade_mean;
    double hyougai_ratio = 0;
};

struct JapaneseLexical {
    double avg_sentence_chars = 0;
    std::uint64_t p90_sentence_chars = 0;
    std::uint64_t max_sentence_chars = 0;
    double comma_period_ratio = 0;
    double jukugo_density = 0;
    std::uint64_t sentence_count = 0;
    std::uint64_t char_count = 0;
};

struct JapaneseWording {
    std::string politeness_dominant = "none";  // "keitai", "jotai", "mixed" or "none"
    std::uint64_t keitai_count = 0;
    std::uint64_t jotai_count = 0;
    std::uint64_t honorific_count = 0;
    std::uint64_t keitai_jotai_mix_count = 0;
    std::uint64_t weak_phrase_count = 0;
    std::uint64_t redundant_expression_count = 0;
    std::uint64_t doubled_joshi_count = 0;
    std::uint64_t long_kanji_run_count = 0;
    std::uint64_t max_comma_violation_count = 0;
    std::uint64_t max_ten_violation_count = 0;
    std::uint64_t long_sentence_count = 0;
    double wording_quality_score = 0;
};

// One broken style rule and how often it is broken.
struct JtfViolation {
    std::string rule;      // "rule-3-jouyou-only"
    std::string severity;  // "error", "warn" or "info"
    std::uint64_t count = 0;
};

// Style conformance of the Japanese text.
struct JtfReport {
    std::vector<JtfViolation> violations;  // rule order, counts above zero only
    std::uint64_t total_violations = 0;
    double violation_density_per_1000 = 0;
};

struct JapaneseReport {
    ScriptComposition script_composition;
    JapaneseReadability readability;
    JapaneseLexical lexical;
    JapaneseWording wording;
    JtfReport style_conformance;
    bool short_doc_warning = false;
};

struct ProseMeta {
    bool short_doc_warning = true;
    std::uint64_t words_counted = 0;
    std::uint64_t sentences_counted = 0;
    // Non-prose kinds present: a subset of "code", "frontmatter", "html",
    // "math", "table", in that order.
    std::vector<std::string> blocks_stripped;
};

struct ProseReport {
    LanguageDetectionReport language_detection;
    std::optional<EnglishReport> english;    // absent: no English text measured
    std::optional<JapaneseReport> japanese;  // absent: no Japanese text
    ProseMeta meta;
};

// The prose analysis of a parsed document.
ProseReport analyze_prose(const Tree& tree, std::string_view text);

// {"language_detection", "english", "japanese", "meta"}, every key present.
zarnu_core::json::Value to_json(const ProseReport& report);
zarnu_core::json::Value to_json(const EnglishReport& report);
zarnu_core::json::Value to_json(const JapaneseReport& report);

}  // namespace zarnu_markdown::prose
