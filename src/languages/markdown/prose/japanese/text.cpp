#include "languages/markdown/prose/japanese/text.hpp"

#include <algorithm>

#include "core/white_space.hpp"
#include "languages/markdown/prose/measures.hpp"

namespace zarnu_markdown::prose::japanese {

namespace {

bool in(char32_t c, char32_t first, char32_t last) noexcept { return c >= first && c <= last; }

bool is_sentence_mark(char32_t c) noexcept {
    return c == '.' || c == '!' || c == '?' || c == U'。' || c == U'！' || c == U'？';
}

bool opens_bracket(char32_t c) noexcept {
    return c == '(' || c == '[' || c == U'（' || c == U'〈' || c == U'《' || c == U'「' || c == U'『' || c == U'【';
}

bool closes_bracket(char32_t c) noexcept {
    return c == ')' || c == ']' || c == U'）' || c == U'〉' || c == U'》' || c == U'」' || c == U'』' || c == U'】';
}

// A "." ends a sentence only after kana or a CJK ideograph.
bool point_ends_after(char32_t previous) noexcept {
    return in(previous, 0x3040, 0x30FF) || in(previous, 0x4E00, 0x9FFF) || in(previous, 0x3400, 0x4DBF);
}

void add_trimmed(std::string_view sentence, std::vector<std::string_view>& out) {
    sentence = zarnu_core::trim_white_space(sentence);
    if (!sentence.empty()) out.push_back(sentence);
}

void split_piece(std::string_view piece, std::vector<std::string_view>& out) {
    std::size_t depth = 0;
    std::size_t sentence_start = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < piece.size();) {
        const text_chars::Decoded d = text_chars::decode_at(piece, i);
        const char32_t c = d.code;
        std::size_t next = i + d.length;
        bool terminates = false;
        if (opens_bracket(c)) {
            ++depth;
        } else if (closes_bracket(c)) {
            if (depth > 0) --depth;
        } else if (c == U'。' || c == U'！' || c == U'？' || c == '!' || c == '?') {
            terminates = true;
        } else if (c == '.') {
            if (piece.substr(i, 3) == "...") {
                next = i + 3;
            } else {
                // At the start of a piece the point is compared with itself.
                terminates = point_ends_after(i == 0 ? c : previous);
            }
        }
        previous = c;
        if (terminates && depth == 0) {
            add_trimmed(piece.substr(sentence_start, next - sentence_start), out);
            sentence_start = next;
        }
        i = next;
    }
    if (sentence_start < piece.size()) add_trimmed(piece.substr(sentence_start), out);
}

}  // namespace

CharClass classify(char32_t c) noexcept {
    if (c < 0x80) {
        if (in(c, 'A', 'Z') || in(c, 'a', 'z')) return CharClass::Latin;
        if (in(c, '0', '9')) return CharClass::Digit;
        return CharClass::None;
    }
    if (in(c, 0x3000, 0x303F) || in(c, 0xFF00, 0xFF0F) || is_space(c)) return CharClass::None;
    if (in(c, 0x3040, 0x309F) || in(c, 0x1B130, 0x1B16F)) return CharClass::Hiragana;
    if (in(c, 0x30A0, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF65, 0xFF9F)) return CharClass::Katakana;
    if (text_chars::is_han(c)) return CharClass::Kanji;
    if (in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A)) return CharClass::Latin;
    if (in(c, 0xFF10, 0xFF19)) return CharClass::Digit;
    return CharClass::None;
}

double ScriptCounts::mean_run(CharClass c) const {
    const auto i = static_cast<std::size_t>(c);
    return runs[i] == 0 ? 0.0 : static_cast<double>(run_chars[i]) / static_cast<double>(runs[i]);
}

ScriptCounts count_scripts(std::string_view text) {
    ScriptCounts counts;
    CharClass run_class = CharClass::None;
    std::uint64_t run_length = 0;
    const auto end_run = [&] {
        if (run_class == CharClass::None) return;
        const auto i = static_cast<std::size_t>(run_class);
        ++counts.runs[i];
        counts.run_chars[i] += run_length;
        if (run_class == CharClass::Kanji) {
            if (run_length >= 2) ++counts.kanji_runs_of_2;
            if (run_length >= 7) ++counts.kanji_runs_of_7;
        }
        run_class = CharClass::None;
        run_length = 0;
    };
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
        const CharClass cls = classify(c);
        if (cls != run_class) end_run();
        if (cls == CharClass::None) return;
        ++counts.chars[static_cast<std::size_t>(cls)];
        ++counts.visible_chars;
        run_class = cls;
        ++run_length;
    });
    end_run();
    return counts;
}

std::vector<std::string_view> split_sentences(std::string_view text) {
    std::vector<std::string_view> out;
    for_each_paragraph(text, [&](std::string_view piece) { split_piece(piece, out); });
    return out;
}

std::uint64_t sentence_length(std::string_view sentence) {
    std::uint64_t n = 0;
    for_each_char(sentence, [&](char32_t c, std::size_t, std::size_t) {
        if (!is_space(c) && !is_sentence_mark(c)) ++n;
    });
    return n;
}

std::u32string normalised_ending(std::string_view sentence, std::size_t keep) {
    std::u32string reversed;
    bool in_marks = true;
    for (std::size_t i = sentence.size(); i > 0 && reversed.size() < keep;) {
        const text_chars::Decoded d = text_chars::decode_before(sentence, i);
        i -= d.length;
        if (is_space(d.code)) continue;
        if (in_marks && is_sentence_mark(d.code)) continue;
        in_marks = false;
        reversed.push_back(d.code);
    }
    return {reversed.rbegin(), reversed.rend()};
}

bool ends_with(const std::u32string& text, std::u32string_view suffix) noexcept {
    return std::u32string_view(text).ends_with(suffix);
}

std::uint64_t count_char(std::string_view text, char32_t c) {
    std::uint64_t n = 0;
    for_each_char(text, [&](char32_t x, std::size_t, std::size_t) {
        if (x == c) ++n;
    });
    return n;
}

}  // namespace zarnu_markdown::prose::japanese
