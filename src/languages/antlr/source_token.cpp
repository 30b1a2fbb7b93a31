#include "languages/antlr/source_token.hpp"

#include <cstdint>
#include <limits>
#include <new>

#include "misc/Interval.h"

namespace zarnu_antlr {

namespace {

constexpr std::size_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxType = std::numeric_limits<std::int16_t>::max();
constexpr std::size_t kMaxChannel = std::numeric_limits<std::uint8_t>::max();

std::uint32_t saturated(std::size_t value) { return static_cast<std::uint32_t>(value < kMax32 ? value : kMax32); }

// Types are small, and EOF (the largest size_t) is -1.
std::int16_t type_value(std::size_t type) {
    if (type == antlr4::Token::EOF) return -1;
    return static_cast<std::int16_t>(type < kMaxType ? type : kMaxType);
}

// 512 slots: a little over a page of tokens per kilobyte of a parse's input.
constexpr std::size_t kBlockBytes = 16 * 1024;
constexpr std::size_t kSlotsPerBlock = kBlockBytes / TokenSlots::kSlotBytes;

void escape_into(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
}

}  // namespace

// The header in a block's first slot.
struct TokenSlots::Block {
    TokenOrigin* origin;
    std::uint32_t used;  // slots handed out, this one included
    std::uint32_t live;  // tokens not deleted yet
    bool filling;        // slots are still taken from it
};

static_assert(sizeof(SourceToken) == TokenSlots::kSlotBytes);
static_assert(alignof(SourceToken) <= TokenSlots::kSlotBytes);

TokenSlots::~TokenSlots() {
    for (Block* block : filling_) {
        if (block != nullptr) retire(block);
    }
}

void* TokenSlots::allocate(TokenOrigin* origin, bool default_channel) {
    static_assert(sizeof(Block) <= kSlotBytes);
    Block*& block = filling_[default_channel ? 1 : 0];
    // Tokens dropped as they are read leave their block empty: it fills
    // again from the start.
    if (block != nullptr && block->live == 0) block->used = 1;
    if (block == nullptr || block->used == kSlotsPerBlock) {
        void* memory = ::operator new(kBlockBytes, std::align_val_t{kBlockBytes});
        Block* fresh = new (memory) Block{origin, 1, 0, true};
        if (block != nullptr) retire(block);
        block = fresh;
    }
    void* slot = reinterpret_cast<unsigned char*>(block) + block->used * kSlotBytes;
    ++block->used;
    ++block->live;
    return slot;
}

void TokenSlots::retire(Block* block) noexcept {
    block->filling = false;
    if (block->live == 0) ::operator delete(block, std::align_val_t{kBlockBytes});
}

void TokenSlots::release(void* slot) noexcept {
    if (slot == nullptr) return;
    Block* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockBytes - 1));
    if (--block->live == 0 && !block->filling) ::operator delete(block, std::align_val_t{kBlockBytes});
}

TokenOrigin* TokenSlots::origin_of(const void* slot) noexcept {
    return reinterpret_cast<const Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockBytes - 1))->origin;
}

void* SourceToken::operator new(std::size_t size, TokenOrigin& origin, bool default_channel) {
    (void)size;  // one slot: static_assert above
    return origin.slots.allocate(&origin, default_channel);
}

std::unique_ptr<SourceToken> SourceToken::make(TokenOrigin* origin, std::size_t type, std::size_t channel,
                                               std::size_t start, std::size_t stop, std::size_t line,
                                               std::size_t column) {
    const std::size_t end = stop + 1;  // 0 for the empty token at index 0
    const bool eof = type == antlr4::Token::EOF;
    if ((!eof && type > kMaxType) || channel > kMaxChannel || start > kMax32 || end > kMax32 || line > kMax32 ||
        column > kMax32) {
        return nullptr;
    }
    std::unique_ptr<SourceToken> token(new (*origin, channel == antlr4::Token::DEFAULT_CHANNEL) SourceToken);
    token->type_ = type_value(type);
    token->channel_ = static_cast<std::uint8_t>(channel);
    token->start_ = static_cast<std::uint32_t>(start);
    token->end_ = static_cast<std::uint32_t>(end);
    token->line_ = static_cast<std::uint32_t>(line);
    token->column_ = static_cast<std::uint32_t>(column);
    return token;
}

SourceToken::~SourceToken() {
    if (has_text_) origin()->texts.erase(this);
}

std::string SourceToken::getText() const {
    if (has_text_) {
        const auto it = origin()->texts.find(this);
        if (it != origin()->texts.end() && !it->second.empty()) return it->second;
    }
    antlr4::CharStream* input = origin()->input;
    if (input == nullptr) return "";
    const std::size_t n = input->size();
    const std::size_t stop = getStopIndex();
    if (start_ < n && stop < n) return input->getText(antlr4::misc::Interval(start_, stop));
    return "<EOF>";
}

std::size_t SourceToken::getType() const { return static_cast<std::size_t>(static_cast<std::int64_t>(type_)); }

std::size_t SourceToken::getTokenIndex() const {
    return index_ == 0 ? INVALID_INDEX : static_cast<std::size_t>(index_) - 1;
}

std::string SourceToken::toString() const {
    std::string text = getText();
    std::string out = "[@" + std::to_string(static_cast<std::int64_t>(getTokenIndex())) + "," +
                      std::to_string(start_) + ":" + std::to_string(static_cast<std::int64_t>(getStopIndex())) + "='";
    if (text.empty()) {
        out += "<no text>";
    } else {
        escape_into(out, text);
    }
    out += "',<" + std::to_string(type_) + ">";
    if (channel_ > 0) out += ",channel=" + std::to_string(channel_);
    out += "," + std::to_string(line_) + ":" + std::to_string(column_) + "]";
    return out;
}

void SourceToken::setText(const std::string& text) {
    origin()->texts[this] = text;
    has_text_ = true;
}

void SourceToken::setType(std::size_t type) { type_ = type_value(type); }

void SourceToken::setLine(std::size_t line) { line_ = saturated(line); }

void SourceToken::setCharPositionInLine(std::size_t column) { column_ = saturated(column); }

void SourceToken::setChannel(std::size_t channel) {
    channel_ = static_cast<std::uint8_t>(channel < kMaxChannel ? channel : kMaxChannel);
}

void SourceToken::setTokenIndex(std::size_t index) {
    // INVALID_INDEX + 1 wraps to 0, "no index".
    index_ = saturated(index + 1);
}

}  // namespace zarnu_antlr
