#include "languages/markdown/prose/english/readability.hpp"

#include <algorithm>
#include <cmath>

#include "core/ascii.hpp"
#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/measures.hpp"
#include "languages/markdown/prose/word_list.hpp"

namespace zarnu_markdown::prose::english::readability {

namespace {

constexpr std::uint64_t kMinWords = 100;
constexpr std::uint64_t kMinSentences = 5;
constexpr std::uint64_t kSmogSentences = 30;
constexpr std::uint64_t kForcastWords = 150;

}  // namespace

const std::unordered_set<std::string>& ngsl_set() {
    static const std::unordered_set<std::string> set = [] {
        std::unordered_set<std::string> s;
        for_each_list_line(embedded::en_ngsl_headwords_text(),
                           [&](std::string_view line) { s.insert(zarnu_core::ascii_lowercase(line)); });
        return s;
    }();
    return set;
}

bool is_familiar(const std::string& word) {
    const std::unordered_set<std::string>& set = ngsl_set();
    const std::string w = zarnu_core::ascii_lowercase(word);
    if (set.count(w) != 0) return true;
    for (const std::string_view suffix : {"es", "ed", "ing", "ly", "s"}) {
        if (std::string_view(w).ends_with(suffix) && set.count(w.substr(0, w.size() - suffix.size())) != 0) return true;
    }
    std::string letters;
    for_each_char(w, [&](char32_t c, std::size_t at, std::size_t length) {
        if (text_chars::is_alphabetic(c)) letters.append(w, at, length);
    });
    return letters != w && set.count(letters) != 0;
}

bool is_short(const TextCounts& c) { return c.words < kMinWords || c.sentences < kMinSentences; }

EnglishReadability compute(const TextCounts& c, const std::vector<const std::string*>& words) {
    EnglishReadability r;
    r.dale_chall_list = "ngsl-1.2";
    if (is_short(c) || c.words == 0 || c.sentences == 0) return r;

    const double w = static_cast<double>(c.words);
    const double s = static_cast<double>(c.sentences);
    const double words_per_sentence = w / s;
    const double syllables_per_word = static_cast<double>(c.syllables) / w;
    const double letters = static_cast<double>(c.letters);
    const double long_words = static_cast<double>(c.long_words);

    const double fk = 11.8 * syllables_per_word + 0.39 * words_per_sentence - 15.59;
    const double fog = 0.4 * (100.0 * (static_cast<double>(c.complex_words) / w) + words_per_sentence);
    const double ari = 4.71 * (letters / w) + 0.5 * words_per_sentence - 21.43;
    const double cli = -0.296 * ((100.0 * s) / w) + 0.0588 * ((100.0 * letters) / w) - 15.8;

    std::uint64_t difficult = 0;
    for (const std::string* word : words) {
        if (!is_familiar(*word)) ++difficult;
    }
    const double pct = (100.0 * static_cast<double>(difficult)) / w;
    double dale_chall = 0.0496 * words_per_sentence + 0.1579 * pct;
    if (pct > 5.0) dale_chall += 3.6365;

    r.flesch_reading_ease = round3(-1.015 * words_per_sentence + 206.835 - 84.6 * syllables_per_word);
    r.flesch_kincaid_grade = round3(fk);
    r.gunning_fog = round3(fog);
    if (c.sentences >= kSmogSentences) {
        r.smog = round3(1.043 * std::sqrt(static_cast<double>(c.polysyllables) * 30.0 / s) + 3.1291);
    }
    r.ari = round3(ari);
    r.coleman_liau = round3(cli);
    r.dale_chall_new = round3(dale_chall);
    if (c.words >= kForcastWords) r.forcast = round3(20.0 - static_cast<double>(c.monosyllables_150) / 10.0);
    r.lix = round3(words_per_sentence + 100.0 * (long_words / w));
    r.rix = round3(long_words / s);
    r.ensemble_grade_band = {round3(std::min({fk, fog, ari, cli})), round3(std::max({fk, fog, ari, cli}))};
    return r;
}

}  // namespace zarnu_markdown::prose::english::readability
