#pragma once
// Distinct and total Halstead operators and operands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/compact_string.hpp"
#include "core/saturate.hpp"
#include "metrics/u32_set.hpp"

namespace zarnu_metrics {

// Operators are (text, absent); operands are (category label, source text).
struct HalsteadOperand {
    zarnu_core::CompactString text;
    std::optional<zarnu_core::CompactString> detail = std::nullopt;

    friend bool operator==(const HalsteadOperand&, const HalsteadOperand&) = default;
};

// A key by its texts, for counting without copying them.
struct HalsteadKeyView {
    HalsteadKeyView(std::string_view t, std::optional<std::string_view> d = std::nullopt) : text(t), detail(d) {}
    HalsteadKeyView(const HalsteadOperand& key)
        : text(key.text.view()), detail(key.detail ? std::optional<std::string_view>(key.detail->view()) : std::nullopt) {}

    std::string_view text;
    std::optional<std::string_view> detail;
};

// Numbers the distinct Halstead keys of one analysis from 0, so that the key
// sets of its spaces hold small numbers instead of texts, and a key's text is
// kept once however many spaces count it. One analysis, one thread.
class HalsteadKeys {
public:
    // Texts of at least this many bytes are hashed as a polynomial of their
    // bytes, which for a text in the source (see refer_to) takes a bounded
    // number of steps whatever its size; shorter ones by a word-wise hash.
    static constexpr std::size_t kLongText = 64;

    // From now on a long text that lies in `source` is kept as where it lies
    // instead of copied, and hashed from the prefix hashes of `source`: keys
    // nested in each other (a string in an interpolation of a string in an
    // interpolation…) would otherwise cost time and memory growing with the
    // square of the source. `source` must outlive the keys; once per keys,
    // before the first.
    void refer_to(std::string_view source) noexcept;

    // The key's number; a new key gets the next one.
    std::uint32_t id(HalsteadKeyView key) { return find_or_add(hash_of(key), key.text, key.detail); }
    // The same for a key whose hash() is known.
    std::uint32_t id(HalsteadKeyView key, std::uint64_t known_hash) {
        return find_or_add(known_hash, key.text, key.detail);
    }
    // A key's hash, read from every byte of its texts.
    static std::uint64_t hash(HalsteadKeyView key) noexcept;
    // The same value, taken from the prefix hashes for long texts in the
    // source.
    std::uint64_t hash_of(HalsteadKeyView key);
    // Asks for the slot that a look-up of a key of this hash reads first, so
    // that it arrives while other work goes on. Always inlined: GCC takes a
    // function whose only effect is a prefetch for one without effects and
    // drops the calls it has not inlined first.
    [[gnu::always_inline]] void prefetch(std::uint64_t known_hash) const noexcept {
        if (!slots_.empty()) __builtin_prefetch(&slots_[known_hash & (slots_.size() - 1)]);
    }
    // The key numbered `id`.
    HalsteadOperand key(std::uint32_t id) const;
    std::size_t size() const noexcept { return records_.size(); }
    // The bytes the records of the keys take: what they cost beyond their
    // count.
    std::size_t record_bytes() const noexcept { return bytes_.size(); }

private:
    // A key is a record in bytes_: its number and its two sizes, then text
    // and detail, each copied or, for a long text in the source, its offset
    // there. A slot holds where the record starts beside part of the key's
    // hash, so that a look-up that finds its key reads one slot and one
    // record, and passes over the slots of other keys mostly unread; eight
    // slots share a cache line, and the table fills to three quarters.
    struct Slot {
        std::uint32_t tag = 0;     // the hash's upper half
        std::uint32_t record = 0;  // 1 + the record's offset in bytes_ / 4; 0: free
    };
    // A key read back from its record: its number and texts.
    struct Record {
        std::uint32_t id;
        std::string_view text;
        std::optional<std::string_view> detail;
    };
    // The polynomial hashes of the source's prefixes at every kStride-th
    // byte, and the powers of the base that join them; built at the first
    // long text found in the source.
    struct SourceHashes {
        std::vector<std::uint64_t> prefix;       // of source[0, kStride * i)
        std::vector<std::uint64_t> power;        // base^(kStride * i)
        std::array<std::uint64_t, 64> small{};   // base^i, i < kStride
    };
    static constexpr std::size_t kStride = 64;
    std::uint32_t find_or_add(std::uint64_t hash, std::string_view text, std::optional<std::string_view> detail);
    static void place(Slot slot, std::uint64_t hash, std::vector<Slot>& slots) noexcept;
    void grow();
    Record read_record(std::uint64_t at) const noexcept;
    // Where `text` starts in the source when it is long and lies there.
    std::optional<std::uint32_t> source_offset(std::string_view text) const noexcept;
    // The polynomial of a long text, from the prefix hashes when it lies in
    // the source.
    std::uint64_t polynomial(std::string_view text);
    std::uint64_t prefix_polynomial(std::size_t end) const noexcept;
    std::string_view source_;
    std::unique_ptr<SourceHashes> source_hashes_;
    std::string bytes_;
    std::vector<std::uint64_t> records_;  // per id, its record's offset
    std::vector<Slot> slots_;             // power-of-two size
};

// An append-only list of items in blocks of a fixed size: growing it never
// copies what it holds, as a vector's doubling would (a log holds an item
// per token of a file).
class ItemLog {
public:
    void push_back(std::uint64_t item) {
        if (used_ == kBlock) {
            blocks_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(kBlock));
            used_ = 0;
        }
        blocks_.back()[used_++] = item;
    }
    // fn(item) for each item in the order pushed, while it returns true;
    // false when it stopped.
    template <typename Fn>
    bool for_each(Fn&& fn) const {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t n = b + 1 == blocks_.size() ? used_ : kBlock;
            for (std::size_t i = 0; i < n; ++i) {
                if (!fn(blocks_[b][i])) return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kBlock = 8192;
    std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
    std::size_t used_ = kBlock;  // items in the last block
};

// Keys whose distinct counts are worked out after the walk, in the order
// they were observed: each item is (owner << 32) | key number.
struct KeyLog {
    ItemLog operators;
    ItemLog operands;
};

struct HalsteadBuilder {
    using KeySet = U32Set;

    KeySet operators;  // key numbers in `keys`
    KeySet operands;
    std::uint32_t total_operators = 0;  // N1
    std::uint32_t total_operands = 0;   // N2
    // The numbering of the keys; shared by the builders of one analysis so
    // that merging unites numbers. Made on the first key when absent.
    std::shared_ptr<HalsteadKeys> keys;
    // When set, keys join this log under `log_owner` instead of the sets, and
    // whoever set it counts them (a SpaceRangeTracker's entries, whose nests
    // would otherwise unite their sets level by level).
    KeyLog* log = nullptr;
    std::uint32_t log_owner = 0;

    // N1 += 1 and the key joins the operators; its texts are copied only
    // when the analysis had not seen the key yet.
    void observe_operator(HalsteadKeyView key);
    // N2 += 1 and the key joins the operands.
    void observe_operand(HalsteadKeyView key);
    // The same for a key whose HalsteadKeys::hash is known.
    void observe_operand(HalsteadKeyView key, std::uint64_t known_hash);
    // observe_operator for the key numbered `id` in `keys`, which must be set.
    void observe_operator_number(std::uint32_t id) { count(total_operators, operators, &KeyLog::operators, id); }
    // The same for an operand.
    void observe_operand_number(std::uint32_t id) { count(total_operands, operands, &KeyLog::operands, id); }
    // Set union of the keys, totals added. Neither builder may have a log.
    void merge(const HalsteadBuilder& other);
    // The same, free to take the other's storage.
    void merge(HalsteadBuilder&& other);

private:
    HalsteadKeys& numbering();
    void count(std::uint32_t& total, KeySet& set, ItemLog KeyLog::*logged, std::uint32_t id) {
        zarnu_core::sat_inc(total);
        if (log != nullptr) {
            (log->*logged).push_back((std::uint64_t{log_owner} << 32) | id);
        } else {
            set.insert(id);
        }
    }
};

// The numbers of a walk's operator keys by a small index of the front-end's
// own (a grammar symbol), each key looked up in the numbering once.
class OperatorNumbers {
public:
    // observe_operator({text}) on `halstead`, where `text` is the key of
    // operator `index`.
    void observe(HalsteadBuilder& halstead, std::uint32_t index, std::string_view text);
    // The same without the text, for an operator looked up before: false
    // (and nothing counted) when it was not, or `halstead` numbers keys
    // otherwise.
    bool observe_known(HalsteadBuilder& halstead, std::uint32_t index) {
        if (index >= ids_.size() || ids_[index] == kUnknown || halstead.keys != keys_) return false;
        halstead.observe_operator_number(ids_[index]);
        return true;
    }

private:
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
    std::shared_ptr<HalsteadKeys> keys_;  // the numbering of the ids below
    std::vector<std::uint32_t> ids_;      // per index; kUnknown until looked up
};

// The numbers of a walk's operator keys whose texts stay where they are for
// the whole walk (grammar symbol names, static tables, literals), found by the
// address of the text instead of its hash.
class StaticOperatorKeys {
public:
    // observe_operator({text}) on `halstead`.
    void observe(HalsteadBuilder& halstead, std::string_view text) {
        const auto address = reinterpret_cast<std::uintptr_t>(text.data());
        Slot& slot = slots_[static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 57)];
        if (slot.text == text.data() && slot.size == text.size() && keys_ && halstead.keys == keys_) {
            halstead.observe_operator_number(slot.id);
            return;
        }
        observe_new(halstead, text, slot);
    }

private:
    struct Slot {
        const char* text = nullptr;
        std::size_t size = 0;
        std::uint32_t id = 0;
    };
    void observe_new(HalsteadBuilder& halstead, std::string_view text, Slot& slot);
    std::shared_ptr<HalsteadKeys> keys_;  // the numbering of the ids below
    std::array<Slot, 128> slots_{};
};

}  // namespace zarnu_metrics
