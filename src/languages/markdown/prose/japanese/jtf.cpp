#include "languages/markdown/prose/japanese/jtf.hpp"

#include <algorithm>
#include <array>

#include "languages/markdown/prose/japanese/text.hpp"
#include "languages/markdown/prose/measures.hpp"

namespace zarnu_markdown::prose::japanese::jtf {

namespace {

bool in_range(char32_t c, char32_t first, char32_t last) noexcept { return c >= first && c <= last; }

constexpr std::array<std::u32string_view, 7> kPolite = {U"です", U"ます",   U"でした", U"ました",
                                                       U"ません", U"ですか", U"ますか"};
constexpr std::array<std::u32string_view, 3> kPlain = {U"だ", U"である", U"だった"};
constexpr std::size_t kLongestEnding = 3;

// Rule 1: min(polite, plain) when the text mixes both endings.
std::uint64_t mixed_endings(const std::vector<std::string_view>& sentences) {
    std::uint64_t polite = 0;
    std::uint64_t plain = 0;
    const auto ends_in = [](const std::u32string& ending, const auto& suffixes) {
        return std::any_of(suffixes.begin(), suffixes.end(), [&](std::u32string_view s) { return ends_with(ending, s); });
    };
    for (std::string_view sentence : sentences) {
        const std::u32string ending = normalised_ending(sentence, kLongestEnding);
        if (ends_in(ending, kPolite)) {
            ++polite;
        } else if (ends_in(ending, kPlain)) {
            ++plain;
        }
    }
    return polite > 0 && plain > 0 ? std::min(polite, plain) : 0;
}

// Rule 5: katakana words of three or more characters ending in a sound that
// takes a long-vowel mark.
bool wants_long_vowel_mark(char32_t c) noexcept {
    constexpr std::u32string_view kEndings = U"サザタダバラリルレロ";
    return kEndings.find(c) != std::u32string_view::npos;
}

struct CharRules {
    std::uint64_t katakana_words = 0;  // rule 5
    std::uint64_t halfwidth_kana = 0;  // rule 7
    std::uint64_t fullwidth_alnum = 0;  // rule 8
    std::uint64_t fullwidth_punct = 0;  // rule 11
};

CharRules count_char_rules(std::string_view text) {
    CharRules r;
    std::uint64_t run = 0;
    char32_t last = 0;
    const auto end_run = [&] {
        if (run >= 3 && wants_long_vowel_mark(last)) ++r.katakana_words;
        run = 0;
    };
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
        if (in_range(c, 0x30A0, 0x30FF)) {
            ++run;
            last = c;
        } else {
            end_run();
        }
        if (in_range(c, 0xFF66, 0xFF9F)) ++r.halfwidth_kana;
        if (in_range(c, 0xFF10, 0xFF19) || in_range(c, 0xFF21, 0xFF3A) || in_range(c, 0xFF41, 0xFF5A)) {
            ++r.fullwidth_alnum;
        }
        if (c == 0x3000 || c == 0xFF0E || c == 0xFF0C) ++r.fullwidth_punct;
    });
    end_run();
    return r;
}

}  // namespace

JtfReport analyze(const Inputs& in) {
    const CharRules chars = count_char_rules(in.text);
    const std::uint64_t mixed = in.sentences.empty() ? 0 : mixed_endings(in.sentences);
    const struct {
        const char* rule;
        const char* severity;
        std::uint64_t count;
    } rules[] = {
        {"rule-1-keitai-jotai-consistency", "warn", mixed},
        {"rule-3-jouyou-only", "warn", in.hyougai_count},
        {"rule-5-trailing-chouonpu", "warn", chars.katakana_words},
        {"rule-7-fullwidth-kana", "error", chars.halfwidth_kana},
        {"rule-8-halfwidth-digits-latin", "warn", chars.fullwidth_alnum},
        {"rule-11-halfwidth-punct", "info", chars.fullwidth_punct},
    };
    JtfReport report;
    for (const auto& r : rules) {
        if (r.count == 0) continue;
        report.violations.push_back({r.rule, r.severity, r.count});
        report.total_violations += r.count;
    }
    report.violation_density_per_1000 =
        in.visible_chars == 0
            ? 0.0
            : round3(static_cast<double>(report.total_violations) * 1000.0 / static_cast<double>(in.visible_chars));
    return report;
}

}  // namespace zarnu_markdown::prose::japanese::jtf
