#include "languages/markdown/prose/english/inclusive.hpp"

#include <unicode/uchar.h>

#include <unordered_map>

#include "core/white_space.hpp"
#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/measures.hpp"
#include "languages/markdown/prose/word_list.hpp"

namespace zarnu_markdown::prose::english::inclusive {

namespace {

char32_t fold(char32_t c) noexcept { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

// A character of "\w": letters, marks, decimal digits, connector punctuation
// and the two joiners. A whole-word match starts and ends next to a
// character that is not one of them (or the end of the text).
bool is_word_char(char32_t c) noexcept {
    if (c < 0x80) return zarnu_core::is_ascii_alnum(static_cast<char>(c)) || c == '_';
    if (c == 0x200C || c == 0x200D) return true;
    const auto uc = static_cast<UChar32>(c);
    return u_hasBinaryProperty(uc, UCHAR_ALPHABETIC) != 0 ||
           (U_GET_GC_MASK(uc) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

std::vector<Entry> load(std::string_view text) {
    std::vector<Entry> out;
    for_each_list_line(text, [&](std::string_view line) {
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 3) return;
        const std::string_view term = zarnu_core::trim_white_space(fields[1]);
        if (term.empty()) return;
        Entry e{std::string(zarnu_core::trim_white_space(fields[0])), std::string(term),
                std::string(zarnu_core::trim_white_space(fields[2])), {}};
        for_each_char(term, [&](char32_t c, std::size_t, std::size_t) { e.folded.push_back(fold(c)); });
        out.push_back(std::move(e));
    });
    return out;
}

}  // namespace

const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = load(embedded::en_inclusive_terms_text());
    return list;
}

InclusiveLanguageReport check(std::string_view text) {
    const std::vector<Entry>& list = entries();
    std::unordered_map<char32_t, std::vector<std::size_t>> by_first;
    for (std::size_t e = 0; e < list.size(); ++e) by_first[list[e].folded.front()].push_back(e);

    std::u32string folded;
    std::vector<bool> word;
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
        folded.push_back(fold(c));
        word.push_back(is_word_char(c));
    });
    const std::size_t n = folded.size();
    const auto boundary_at = [&](std::size_t i) {  // between i - 1 and i
        const bool before = i > 0 && word[i - 1];
        const bool after = i < n && word[i];
        return before != after;
    };

    std::vector<std::uint64_t> counts(list.size(), 0);
    std::vector<std::size_t> resume(list.size(), 0);  // matches of one entry do not overlap
    for (std::size_t i = 0; i < n; ++i) {
        if (!boundary_at(i)) continue;
        const auto bucket = by_first.find(folded[i]);
        if (bucket == by_first.end()) continue;
        for (const std::size_t e : bucket->second) {
            const std::u32string& term = list[e].folded;
            if (i < resume[e] || n - i < term.size()) continue;
            if (folded.compare(i, term.size(), term) != 0 || !boundary_at(i + term.size())) continue;
            ++counts[e];
            resume[e] = i + term.size();
        }
    }

    InclusiveLanguageReport report;
    for (std::size_t e = 0; e < list.size(); ++e) {
        if (counts[e] == 0) continue;
        report.flags.push_back({list[e].category, list[e].term, list[e].alternatives, counts[e]});
        report.flag_count += counts[e];
    }
    report.inclusive_language_score =
        round3(std::min(1.0, std::max(0.0, 1.0 - 0.05 * static_cast<double>(report.flag_count))));
    return report;
}

}  // namespace zarnu_markdown::prose::english::inclusive
