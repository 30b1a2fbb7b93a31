// The English analysis: sentences, words and syllables, the readability
// gate and formulas, lexical measures, wording and inclusive language.
#include "languages/markdown/prose/english/english.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "languages/markdown/prose/english/inclusive.hpp"
#include "languages/markdown/prose/english/lexical.hpp"
#include "languages/markdown/prose/english/readability.hpp"
#include "languages/markdown/prose/english/sentences.hpp"
#include "languages/markdown/prose/english/wording.hpp"

namespace {

using namespace zarnu_markdown::prose;
using namespace zarnu_markdown::prose::english;

std::vector<std::string> sentences_of(const std::string& text) {
    Segmenter segmenter;
    return sentences::split_sentences(text, segmenter);
}

std::vector<std::string> words_of(const std::string& sentence) {
    Segmenter segmenter;
    return split_words(sentence, segmenter);
}

// n sentences of `per` words each ("Cat cat ... cat."); the capital keeps
// the sentence boundaries where they are.
std::string sentences_of_words(int n, int per, const std::string& word = "cat") {
    std::string first = word;
    first[0] = static_cast<char>(first[0] - 'a' + 'A');
    std::string out;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < per; ++k) out += k == 0 ? first : " " + word;
        out += ". ";
    }
    return out;
}

TEST(EnglishSentences, Splitting) {
    const struct {
        std::string text;
        std::vector<std::string> sentences;
    } cases[] = {
        {"Dr. Smith arrived. He left.", {"Dr. Smith arrived.", "He left."}},
        {"VS. Code is an editor. It is free.", {"VS. Code is an editor.", "It is free."}},
        {"MR. Smith arrived.", {"MR.", "Smith arrived."}},
        {"J. R. Tolkien wrote it.", {"J. R. Tolkien wrote it."}},
        {"A. Next sentence.", {"A. Next sentence."}},
        {"Use e.g. this one. Then stop.", {"Use e.g. this one.", "Then stop."}},
        // A question or exclamation mark closes even after an abbreviation.
        {"Is it Dr.? Yes.", {"Is it Dr.?", "Yes."}},
        // A closing quotation mark keeps the sentence open.
        {"He said \"Stop.\" Then he left.", {"He said \"Stop.\" Then he left."}},
        {"See Mr.\n\nSmith here.", {"See Mr.", "Smith here."}},
        {"no period here\nacross two lines", {"no period here\nacross two lines"}},
        {"  \n\n ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sentences_of(c.text), c.sentences) << c.text;
}

TEST(EnglishSentences, AbbreviationsTheTextNames) {
    const auto& set = sentences::abbreviations();
    for (const char* a : {"Mr", "Ms", "Dr", "Prof", "Jr", "Sr", "Capt", "Lt", "Pres", "St", "Blvd", "Rd", "Co", "Corp",
                          "Dept", "Univ", "e.g", "i.e", "Ph.D", "R.S.V.P", "w.r.t", "No", "Vol", "pp", "p", "Eq", "vs",
                          "v", "cf", "etc", "approx", "ibid", "al", "Jan", "Sept", "Dec", "Tues", "Thur", "Thurs", "Sun",
                          "oz", "lb", "ft", "cm", "mm", "kg", "mg", "hr", "min", "sec"}) {
        EXPECT_TRUE(set.count(a)) << a;
    }
    EXPECT_FALSE(set.count("MR"));
    EXPECT_FALSE(set.count("mr"));
}

TEST(EnglishWords, Segments) {
    const struct {
        std::string sentence;
        std::vector<std::string> words;
    } cases[] = {
        {"Don't stop, it's 3.14 now!", {"Don't", "stop", "it's", "3.14", "now"}},
        {"- item", {"item"}},
        {"1. step", {"1", "step"}},
        {"* -- ! ?", {}},
        {"Café naïve", {"Café", "naïve"}},
    };
    for (const auto& c : cases) EXPECT_EQ(words_of(c.sentence), c.words) << c.sentence;
}

TEST(EnglishWords, Syllables) {
    const struct {
        const char* word;
        std::uint64_t syllables;
    } cases[] = {
        {"", 0},       {"123", 0},  {"the", 1},   {"cake", 1},   {"jumped", 1}, {"played", 1},
        {"yes", 1},    {"table", 2}, {"wanted", 2}, {"needed", 2}, {"café", 1},   {"queue", 1},
        {"rhythm", 1}, {"Don't", 1}, {"beautiful", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(count_syllables(c.word), c.syllables) << c.word;
}

TEST(EnglishWords, ComplexWordsAndCounts) {
    EXPECT_TRUE(is_complex_word("beautiful", false));
    EXPECT_FALSE(is_complex_word("Beautiful", false));  // capitalised inside a sentence
    EXPECT_TRUE(is_complex_word("Beautiful", true));
    EXPECT_FALSE(is_complex_word("created", false));     // "creat" after "-ed" goes: 1
    EXPECT_FALSE(is_complex_word("2024", true));

    const std::string forty(40, 'a');
    const TextCounts c = count_text({{forty, "cat"}, {}, {"?"}});
    EXPECT_EQ(c.words, 3u);
    EXPECT_EQ(c.sentences, 3u);
    EXPECT_EQ(c.sentences_with_words, 2u);
    EXPECT_EQ(c.letters, 20u + 3u + 0u);
    EXPECT_EQ(c.long_words, 1u);
}

TEST(EnglishReadability, GateAndValues) {
    const EnglishReport enough = analyze(sentences_of_words(5, 20));
    EXPECT_FALSE(enough.short_doc_warning);
    EXPECT_EQ(enough.lexical.words_total, 100u);
    const EnglishReadability& r = enough.readability;
    // 100 words of one syllable and three letters in 5 sentences.
    EXPECT_EQ(r.flesch_reading_ease, 101.935);
    EXPECT_EQ(r.flesch_kincaid_grade, 4.01);
    EXPECT_EQ(r.gunning_fog, 8.0);
    EXPECT_EQ(r.lix, 20.0);
    EXPECT_EQ(r.rix, 0.0);
    EXPECT_FALSE(r.smog.has_value());
    EXPECT_FALSE(r.forcast.has_value());
    ASSERT_TRUE(r.ensemble_grade_band[0].has_value());
    EXPECT_LE(*r.ensemble_grade_band[0], *r.ensemble_grade_band[1]);
    EXPECT_EQ(r.dale_chall_list, "ngsl-1.2");

    const EnglishReport few = analyze(sentences_of_words(5, 20) + "Cat");  // 101 words: still enough
    EXPECT_FALSE(few.short_doc_warning);
    for (const std::string& text : {sentences_of_words(3, 33) , sentences_of_words(4, 30)}) {
        const EnglishReport shorter = analyze(text);  // 99 words, or 4 sentences
        EXPECT_TRUE(shorter.short_doc_warning) << text;
        EXPECT_FALSE(shorter.readability.flesch_reading_ease.has_value());
        EXPECT_FALSE(shorter.readability.ensemble_grade_band[0].has_value());
        EXPECT_EQ(shorter.readability.dale_chall_list, "ngsl-1.2");
    }
    const EnglishReport forcast = analyze(sentences_of_words(30, 10));
    EXPECT_EQ(forcast.readability.forcast, 20.0 - 15.0);
    EXPECT_TRUE(forcast.readability.smog.has_value());
}

TEST(EnglishReadability, FamiliarWords) {
    for (const char* w : {"Watches", "played", "going", "things", "clearly", "use", "the"}) {
        EXPECT_TRUE(readability::is_familiar(w)) << w;
    }
    for (const char* w : {"2024", "zyzzyva"}) EXPECT_FALSE(readability::is_familiar(w)) << w;
}

TEST(EnglishLexical, Measures) {
    std::vector<std::vector<std::string>> words = {
        {"a1", "b1", "c1"}, {"d1", "e1", "f1", "g1", "h1"}, {"i1", "j1", "k1", "l1", "m1", "n1", "o1", "p1", "q1", "r1"}};
    const EnglishLexical l = lexical::compute(words);
    EXPECT_EQ(l.avg_sentence_words, 6.0);
    EXPECT_EQ(l.p90_sentence_words, 10u);
    EXPECT_EQ(l.max_sentence_words, 10u);
    EXPECT_EQ(l.stddev_sentence_words, 2.944);
    EXPECT_EQ(l.sentence_count, 3u);
    EXPECT_EQ(l.mattr_50, 1.0);
    EXPECT_EQ(l.hapax_ratio, 1.0);
    EXPECT_EQ(l.lexical_density, 1.0);

    std::vector<std::string> fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back("w" + std::to_string(i % 25));
    const EnglishLexical twice = lexical::compute({fifty});
    EXPECT_EQ(twice.mattr_50, 0.5);
    EXPECT_EQ(twice.hapax_ratio, 0.0);
    EXPECT_EQ(twice.dis_ratio, 1.0);

    EXPECT_EQ(lexical::compute({{"The", "the", "É", "é"}}).mattr_50, 0.75);
    EXPECT_EQ(lexical::compute({{"the", "and", "don't"}}).lexical_density, 0.0);
    EXPECT_EQ(lexical::compute({{"don\u2019t"}}).lexical_density, 1.0);
    const EnglishLexical empty = lexical::compute({});
    EXPECT_EQ(empty.words_total, 0u);
    EXPECT_EQ(empty.mattr_50, 0.0);
    EXPECT_EQ(lexical::percentile_u64({}), 0u);
    EXPECT_EQ(lexical::percentile_u64({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 10u);
}

EnglishWording wording_of(const std::string& text) {
    Segmenter segmenter;
    const std::vector<std::string> sentences = sentences::split_sentences(text, segmenter);
    std::vector<std::vector<std::string>> words;
    for (const std::string& s : sentences) words.push_back(split_words(s, segmenter));
    return wording::analyze(sentences, words);
}

TEST(EnglishWording, Measures) {
    EXPECT_EQ(wording_of("The report was written yesterday.").passive_ratio, 1.0);
    EXPECT_EQ(wording_of("The file is being used.").passive_ratio, 0.0);
    const EnglishWording finished = wording_of("It is finished.");
    EXPECT_EQ(finished.passive_ratio, 1.0);
    EXPECT_EQ(finished.expletive_count, 1u);
    const EnglishWording reasons = wording_of("There are many reasons.");
    EXPECT_EQ(reasons.expletive_count, 1u);
    EXPECT_EQ(reasons.weasel_density, 0.25);
    EXPECT_EQ(wording_of("It is kind of slow.").hedge_density, 0.2);
    EXPECT_EQ(wording_of("A kind man.").hedge_density, 0.0);
    EXPECT_EQ(wording_of("It is a lot of work.").weasel_density, 0.333);
    EXPECT_EQ(wording_of("Many \xEF\xBF\xBC items.").weasel_density, 0.0);
    EXPECT_EQ(wording_of("It went quickly and only family can fly.").adverb_density, 0.125);
    EXPECT_EQ(wording_of("The nation and the city.").nominalization_density, 0.2);
    EXPECT_EQ(wording_of("The the cat sat very very very still. 1 1 cat.").lexical_illusions, 3u);
    EXPECT_EQ(wording_of("The case was unsaid as per usual.").wordy_density, 0.286);
    EXPECT_EQ(wording_of(sentences_of_words(1, 31)).long_sentence_count, 1u);
    EXPECT_EQ(wording_of(sentences_of_words(1, 30)).long_sentence_count, 0u);

    // One cliché in 200 words: density 1 and the full 0.07 off.
    const EnglishWording cliche = wording_of("It was a piece of cake. " + sentences_of_words(39, 5, "dog"));
    EXPECT_EQ(cliche.cliche_density, 1.0);
    // One lexical illusion and one non-word and nothing else: 0.9.
    EXPECT_EQ(wording_of("The the alot.").wording_quality_score, 0.9);
    EXPECT_EQ(wording_of("").wording_quality_score, 0.0);
    EXPECT_EQ(wording_of("? !").wording_quality_score, 0.0);
}

TEST(EnglishInclusive, Flags) {
    const InclusiveLanguageReport guys = inclusive::check("Hey you guys");
    ASSERT_EQ(guys.flags.size(), 2u);
    EXPECT_EQ(guys.flags[0].surface, "you guys");
    EXPECT_EQ(guys.flags[1].surface, "guys");
    EXPECT_EQ(guys.flag_count, 2u);
    EXPECT_EQ(guys.inclusive_language_score, 0.9);

    const InclusiveLanguageReport master = inclusive::check("Push to the master branch.");
    ASSERT_EQ(master.flags.size(), 1u);
    EXPECT_EQ(master.flags[0].category, "tech-exclusion");
    EXPECT_EQ(master.flags[0].preferred, "primary, main, leader, controller");
    EXPECT_EQ(master.inclusive_language_score, 0.95);

    const struct {
        const char* text;
        std::uint64_t flags;
    } cases[] = {
        {"Nothing to see.", 0},
        {"OCD's effect, ocd too", 2},
        {"waitreß", 0},
        {"WAITRESS", 1},
        {"mastery, blacklisting, justify", 0},
        {"man-hours and man-hour", 2},
        {"dummy value", 2},
        {"sanity  check", 0},
        {"Just \xEF\xBF\xBC just", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(inclusive::check(c.text).flag_count, c.flags) << c.text;
    std::string many;
    for (int i = 0; i < 25; ++i) many += "crazy ";
    EXPECT_EQ(inclusive::check(many).inclusive_language_score, 0.0);
    // Flags in list order: gendered before ableist.
    const InclusiveLanguageReport order = inclusive::check("crazy chairman");
    ASSERT_EQ(order.flags.size(), 2u);
    EXPECT_EQ(order.flags[0].category, "gendered");
}

TEST(EnglishAnalysis, SameResultOnManyThreads) {
    const std::string text = sentences_of_words(40, 8, "reasonably");
    std::vector<EnglishReport> results(4);
    std::vector<std::thread> threads;
    for (EnglishReport& r : results) threads.emplace_back([&r, &text] { r = analyze(text); });
    for (std::thread& t : threads) t.join();
    for (const EnglishReport& r : results) {
        EXPECT_EQ(r.readability.flesch_reading_ease, results[0].readability.flesch_reading_ease);
        EXPECT_EQ(r.wording.adverb_density, 1.0);
    }
}

}  // namespace
