#include "languages/markdown/prose/english/english.hpp"

#include "languages/markdown/prose/english/inclusive.hpp"
#include "languages/markdown/prose/english/lexical.hpp"
#include "languages/markdown/prose/english/readability.hpp"
#include "languages/markdown/prose/english/sentences.hpp"
#include "languages/markdown/prose/english/wording.hpp"

namespace zarnu_markdown::prose::english {

EnglishReport analyze(std::string_view text) {
    Segmenter segmenter;
    const std::vector<std::string> sentences = sentences::split_sentences(text, segmenter);
    std::vector<std::vector<std::string>> sentence_words;
    sentence_words.reserve(sentences.size());
    for (const std::string& s : sentences) sentence_words.push_back(split_words(s, segmenter));
    std::vector<const std::string*> words;
    for (const std::vector<std::string>& list : sentence_words) {
        for (const std::string& w : list) words.push_back(&w);
    }

    const TextCounts counts = count_text(sentence_words);
    EnglishReport r;
    r.readability = readability::compute(counts, words);
    r.short_doc_warning = readability::is_short(counts);
    r.lexical = lexical::compute(sentence_words);
    r.wording = wording::analyze(sentences, sentence_words);
    r.inclusive_language = inclusive::check(text);
    return r;
}

}  // namespace zarnu_markdown::prose::english
