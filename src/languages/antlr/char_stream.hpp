#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CharStream.h"
#include "TokenSource.h"

namespace zarnu_antlr {

// Byte offsets of a token's text in the UTF-8 source, end exclusive.
struct ByteRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

class SourceToken;
struct TokenOrigin;

// A mark of a character stream, taken at once and released as it goes: the
// runtime's lexer keeps the release in a std::function on every token.
class StreamMark {
public:
    explicit StreamMark(antlr4::CharStream* input) : input_(input), marker_(input->mark()) {}
    ~StreamMark() { input_->release(marker_); }
    StreamMark(const StreamMark&) = delete;
    StreamMark& operator=(const StreamMark&) = delete;

private:
    antlr4::CharStream* input_;
    ssize_t marker_;
};

// The memory of the compact tokens (source_token.hpp) read from one stream:
// aligned blocks of equal slots, the first of which holds the block's
// header, so a token finds the origin it shares with the others from its
// own address, in no more than its 32 bytes. Tokens off the default channel
// take blocks of their own: a parse frees them early, and their blocks go
// back whole. A block goes once it is no longer filled and its last token is
// deleted, also after the slots are gone.
class TokenSlots {
public:
    TokenSlots() = default;
    TokenSlots(const TokenSlots&) = delete;
    TokenSlots& operator=(const TokenSlots&) = delete;
    ~TokenSlots();

    static constexpr std::size_t kSlotBytes = 32;

    // A slot in the block being filled for the channel (bad_alloc when a new
    // block cannot be had).
    void* allocate(TokenOrigin* origin, bool default_channel);
    static void release(void* slot) noexcept;
    static TokenOrigin* origin_of(const void* slot) noexcept;

private:
    struct Block;
    static void retire(Block* block) noexcept;

    Block* filling_[2] = {nullptr, nullptr};  // off the default channel, on it
};

// What every compact token read from one stream shares: the lexer that made
// them, the stream, the texts set on tokens with setText (none in our
// grammars; kept for the interface's sake), and the tokens' memory. The
// stream holds it, so tokens stay readable as long as the stream lives, as
// the runtime's tokens do.
struct TokenOrigin {
    antlr4::TokenSource* source = nullptr;
    antlr4::CharStream* input = nullptr;
    std::unordered_map<const SourceToken*, std::string> texts;
    TokenSlots slots;
};

// The input of a generated lexer: the code points of a UTF-8 text.
//
// Unlike the runtime's own stream it never fails: a byte-order mark stays the
// first code point, and each maximal ill-formed byte sequence reads as one
// U+FFFD. Indices count code points; byte_offset() maps them back to the
// source bytes, so a token knows where its text lies in the file.
class SourceCharStream final : public antlr4::CharStream {
public:
    SourceCharStream(std::shared_ptr<const std::string> text, std::string source_name);

    // antlr4::IntStream
    void consume() override;
    std::size_t LA(ssize_t i) override;
    ssize_t mark() override { return -1; }
    void release(ssize_t) override {}
    std::size_t index() override { return pos_; }
    void seek(std::size_t index) override;
    std::size_t size() override { return size_; }
    std::string getSourceName() const override { return name_; }

    // antlr4::CharStream. The text of code points a..b (inclusive), taken from
    // the source bytes; ill-formed bytes in it come out as U+FFFD.
    std::string getText(const antlr4::misc::Interval& interval) override;
    std::string toString() const override;

    // Byte offset of code point `index` in the source; size() gives the
    // length of the source in bytes.
    std::size_t byte_offset(std::size_t index) const noexcept;

    // Byte range of the code points start..stop (inclusive; stop = start - 1
    // for an empty token), when both ends fit in 32 bits.
    std::optional<ByteRange> byte_range(std::size_t start, std::size_t stop) const noexcept;

    const std::string& text() const noexcept { return *text_; }
    TokenOrigin& token_origin() noexcept { return origin_; }
    std::u32string_view code_points() const noexcept { return code_points_; }

    // Frees the code points once the lexer is done with them (a parse holds
    // its tokens long after): from then on every code point reads as EOF,
    // while the size, the text of a range and the byte offsets stay.
    void release_code_points() noexcept;

private:
    // From code point `index` on, each code point lies `extra` bytes further
    // into the source than its index (until the next entry). Only code
    // points of more than one byte add entries, so ASCII text needs none.
    struct Shift {
        std::size_t index;
        std::size_t extra;
    };

    std::shared_ptr<const std::string> text_;
    std::string name_;
    std::u32string code_points_;
    std::size_t size_ = 0;  // code points, also after they are released
    std::vector<Shift> shifts_;
    std::size_t pos_ = 0;
    TokenOrigin origin_;
};

}  // namespace zarnu_antlr
