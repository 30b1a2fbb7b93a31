#pragma once
// The language of each prose block and of the document.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "languages/markdown/prose/blocks.hpp"

namespace zarnu_markdown::prose {

// Mixed only for a document; Empty for a block without a countable character.
enum class ProseLanguage : std::uint8_t { En, Ja, Other, Mixed, Empty };

// "en", "ja", "other", "mixed"; "" for Empty.
std::string_view language_label(ProseLanguage language) noexcept;

struct DetectedBlock {
    ProseBlock block;
    ProseLanguage language = ProseLanguage::Other;
};

// English when at least 80 % of the counted characters are Latin letters,
// Japanese when at least 15 % are kana; otherwise Other (Empty without a
// counted or a non-blank character). Punctuation, digits and full-width forms
// are not counted.
ProseLanguage detect_block_language(std::string_view text);

// Gives short Other blocks (fewer than 15 characters besides white space) the
// language of the last English or Japanese heading before them.
void inherit_short_blocks_from_headings(std::vector<DetectedBlock>& blocks);

// The texts of the blocks in `language`, in order, joined by "\n\n".
std::string concat_lang_text(const std::vector<DetectedBlock>& blocks, ProseLanguage language);

// The blocks' languages settled: short blocks inherit, undecided headings
// take the nearest decided block after them (else before them), short blocks
// inherit again.
void settle_block_languages(std::vector<DetectedBlock>& blocks);

// Neither English nor Japanese blocks: Other; both: Mixed.
ProseLanguage dominant_language(const std::vector<DetectedBlock>& blocks);

}  // namespace zarnu_markdown::prose
