#pragma once
// The data files of the prose analysis, compiled into the program (see the
// folder data/; the build turns each file into one of these functions).
#include <string_view>

namespace zarnu_markdown::prose::embedded {

std::string_view kanji_grades_text() noexcept;
std::string_view ja_weak_phrases_text() noexcept;
std::string_view ja_redundant_expressions_text() noexcept;
std::string_view en_abbreviations_text() noexcept;
std::string_view en_ngsl_headwords_text() noexcept;
std::string_view en_stopwords_text() noexcept;
std::string_view en_hedges_text() noexcept;
std::string_view en_weasel_words_text() noexcept;
std::string_view en_wordy_phrases_text() noexcept;
std::string_view en_cliches_text() noexcept;
std::string_view en_nonwords_text() noexcept;
std::string_view en_irregular_past_participles_text() noexcept;
std::string_view en_adverb_exceptions_text() noexcept;
std::string_view en_inclusive_terms_text() noexcept;

}  // namespace zarnu_markdown::prose::embedded
