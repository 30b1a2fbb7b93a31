#include "languages/markdown/prose/lang_detect.hpp"

#include <optional>

#include "languages/markdown/prose/measures.hpp"

namespace zarnu_markdown::prose {

namespace {

constexpr char32_t kObjectReplacement = 0xFFFC;
constexpr std::size_t kShortBlockChars = 15;

bool in(char32_t c, char32_t first, char32_t last) noexcept { return c >= first && c <= last; }

// Punctuation, digits and full-width forms: neither letters nor kana.
bool is_uncounted(char32_t c) noexcept {
    return in(c, 0x21, 0x40) || in(c, 0x5B, 0x60) || in(c, 0x7B, 0x7E) || in(c, 0x3000, 0x303F) ||
           in(c, 0xFF00, 0xFF20) || in(c, 0xFF3B, 0xFF40) || in(c, 0xFF5B, 0xFF65);
}

bool is_kana(char32_t c) noexcept {
    return in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF66, 0xFF9F) || in(c, 0x1B130, 0x1B16F);
}

bool is_latin_letter(char32_t c) noexcept {
    return in(c, 'A', 'Z') || in(c, 'a', 'z') || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A);
}

bool is_decided(ProseLanguage language) noexcept {
    return language == ProseLanguage::En || language == ProseLanguage::Ja;
}

bool is_short(std::string_view text) {
    std::size_t count = 0;
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
        if (!is_space(c)) ++count;
    });
    return count < kShortBlockChars;
}

}  // namespace

std::string_view language_label(ProseLanguage language) noexcept {
    switch (language) {
        case ProseLanguage::En: return "en";
        case ProseLanguage::Ja: return "ja";
        case ProseLanguage::Other: return "other";
        case ProseLanguage::Mixed: return "mixed";
        case ProseLanguage::Empty: break;
    }
    return "";
}

ProseLanguage detect_block_language(std::string_view text) {
    std::uint64_t non_blank = 0;
    std::uint64_t counted = 0;
    std::uint64_t kana = 0;
    std::uint64_t kanji = 0;
    std::uint64_t latin = 0;
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
        if (is_space(c) || c == kObjectReplacement) return;
        ++non_blank;
        if (is_uncounted(c)) return;
        ++counted;
        if (is_kana(c)) {
            ++kana;
        } else if (text_chars::is_han(c)) {
            ++kanji;
        } else if (is_latin_letter(c)) {
            ++latin;
        }
    });
    if (counted == 0) return non_blank > 0 ? ProseLanguage::Other : ProseLanguage::Empty;
    const auto n = static_cast<double>(counted);
    if (static_cast<double>(kana) / n >= 0.15) return ProseLanguage::Ja;
    if (kana == 0 && static_cast<double>(kanji + kana) / n >= 0.4) return ProseLanguage::Other;
    if (static_cast<double>(latin) / n >= 0.8) return ProseLanguage::En;
    return ProseLanguage::Other;
}

void inherit_short_blocks_from_headings(std::vector<DetectedBlock>& blocks) {
    std::optional<ProseLanguage> remembered;
    for (DetectedBlock& b : blocks) {
        if (b.block.kind == BlockKind::Heading) {
            if (is_decided(b.language)) remembered = b.language;
            continue;
        }
        if (b.language == ProseLanguage::Other && remembered && is_short(b.block.text)) b.language = *remembered;
    }
}

void settle_block_languages(std::vector<DetectedBlock>& blocks) {
    inherit_short_blocks_from_headings(blocks);
    if (blocks.empty()) return;
    // The nearest decided language after and before each block, read from a
    // snapshot so that a heading decided here serves no later one.
    const std::size_t n = blocks.size();
    std::vector<ProseLanguage> next(n + 1, ProseLanguage::Other);
    for (std::size_t i = n; i-- > 0;) {
        next[i] = is_decided(blocks[i].language) ? blocks[i].language : next[i + 1];
    }
    std::vector<ProseLanguage> previous(n + 1, ProseLanguage::Other);
    for (std::size_t i = 0; i < n; ++i) {
        previous[i + 1] = is_decided(blocks[i].language) ? blocks[i].language : previous[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        DetectedBlock& b = blocks[i];
        if (b.block.kind != BlockKind::Heading || b.language != ProseLanguage::Other) continue;
        if (is_decided(next[i + 1])) {
            b.language = next[i + 1];
        } else if (is_decided(previous[i])) {
            b.language = previous[i];
        }
    }
    inherit_short_blocks_from_headings(blocks);
}

ProseLanguage dominant_language(const std::vector<DetectedBlock>& blocks) {
    bool en = false;
    bool ja = false;
    for (const DetectedBlock& b : blocks) {
        en = en || b.language == ProseLanguage::En;
        ja = ja || b.language == ProseLanguage::Ja;
    }
    if (en && ja) return ProseLanguage::Mixed;
    if (en) return ProseLanguage::En;
    if (ja) return ProseLanguage::Ja;
    return ProseLanguage::Other;
}

std::string concat_lang_text(const std::vector<DetectedBlock>& blocks, ProseLanguage language) {
    std::string out;
    for (const DetectedBlock& b : blocks) {
        if (b.language != language) continue;
        if (!out.empty()) out += "\n\n";
        out += b.block.text;
    }
    return out;
}

}  // namespace zarnu_markdown::prose
