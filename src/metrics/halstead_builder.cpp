#include "metrics/halstead_builder.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/saturate.hpp"

namespace zarnu_metrics {

using zarnu_core::sat_inc;

namespace {

// Multiplies and folds the halves of the product together.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t load(const char* p, std::size_t n) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// A short-text hash: eight bytes per multiply, the tail read as two
// overlapping words or three bytes, so no byte is looked at twice per word.
std::uint64_t text_hash(std::string_view text, std::uint64_t seed) noexcept {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = mix(seed ^ 0xa0761d6478bd642full, n ^ 0xe7037ed1a0b428dbull);
    for (; n > 8; n -= 8, p += 8) h = mix(h ^ load(p, 8), 0x8ebc6af09c88c6e3ull);
    std::uint64_t tail = 0;
    if (n >= 4) {
        tail = (load(p, 4) << 32) | load(p + n - 4, 4);
    } else if (n > 0) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
        tail = (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
    }
    return mix(h ^ tail, 0x589965cc75374cc3ull);
}

// Arithmetic modulo the prime 2^61 - 1, for the polynomial hash of long
// texts: a text's value is sum((byte + 1) * base^(n - 1 - i)), so that the
// value of a slice of the source follows from two prefix values.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1f35a7c2e4b9d681ull % kPrime;

std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b) noexcept {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    std::uint64_t sum = (static_cast<std::uint64_t>(product) & kPrime) + static_cast<std::uint64_t>(product >> 61);
    sum = (sum & kPrime) + (sum >> 61);
    // Every value is kept below the prime, so that equal polynomials compare
    // equal however they were reached.
    return sum >= kPrime ? sum - kPrime : sum;
}

std::uint64_t sub_mod(std::uint64_t a, std::uint64_t b) noexcept { return a >= b ? a - b : a + kPrime - b; }

// Extends the polynomial `h` by the bytes of `text`.
std::uint64_t extend(std::uint64_t h, std::string_view text) noexcept {
    for (const char c : text) {
        h = mul_mod(h, kBase) + static_cast<unsigned char>(c) + 1;
        if (h >= kPrime) h -= kPrime;
    }
    return h;
}

// The hash of one text of a key from its polynomial (long texts) or its
// bytes (short ones), after `seed`.
std::uint64_t long_text_hash(std::uint64_t polynomial, std::size_t size, std::uint64_t seed) noexcept {
    return mix(seed ^ polynomial ^ 0x2d358dccaa6c78a5ull, size ^ 0x8bb84b93962eacc9ull);
}

template <typename Polynomial>
std::uint64_t key_hash(std::string_view text, std::optional<std::string_view> detail, Polynomial&& polynomial) {
    const auto part = [&](std::string_view t, std::uint64_t seed) {
        return t.size() < HalsteadKeys::kLongText ? text_hash(t, seed) : long_text_hash(polynomial(t), t.size(), seed);
    };
    const std::uint64_t h = part(text, 0);
    return detail ? part(*detail, h) : h;
}

// A record's detail size when the key has no detail; texts are shorter.
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
// Set in a text's size when the record holds the text's offset in the
// source instead of its bytes; copied texts and the source are shorter.
constexpr std::uint32_t kInSource = 0x80000000u;

// What a record begins with.
struct RecordHead {
    std::uint32_t id;
    std::uint32_t text;    // size
    std::uint32_t detail;  // size; kAbsent: none
};

// Records start at multiples of this, so that a slot's 32 bits reach 16 GiB.
constexpr std::uint64_t kRecordAlign = 4;

}  // namespace

void HalsteadKeys::refer_to(std::string_view source) noexcept {
    // Offsets and sizes in the source are kept in 31 bits.
    if (source.size() < kInSource - 1) source_ = source;
}

std::optional<std::uint32_t> HalsteadKeys::source_offset(std::string_view text) const noexcept {
    if (text.size() < kLongText || source_.empty()) return std::nullopt;
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(source_.data());
    if (at < begin || at - begin > source_.size() || text.size() > source_.size() - (at - begin)) return std::nullopt;
    return static_cast<std::uint32_t>(at - begin);
}

std::uint64_t HalsteadKeys::prefix_polynomial(std::size_t end) const noexcept {
    const std::size_t block = end / kStride;
    return extend(source_hashes_->prefix[block], source_.substr(block * kStride, end - block * kStride));
}

std::uint64_t HalsteadKeys::polynomial(std::string_view text) {
    const auto offset = source_offset(text);
    if (!offset) return extend(0, text);
    if (!source_hashes_) {
        auto hashes = std::make_unique<SourceHashes>();
        const std::size_t blocks = source_.size() / kStride + 1;
        hashes->prefix.reserve(blocks);
        hashes->power.reserve(blocks);
        hashes->small[0] = 1;
        for (std::size_t i = 1; i < kStride; ++i) hashes->small[i] = mul_mod(hashes->small[i - 1], kBase);
        const std::uint64_t stride_power = mul_mod(hashes->small[kStride - 1], kBase);
        std::uint64_t h = 0, power = 1;
        for (std::size_t b = 0; b < blocks; ++b) {
            hashes->prefix.push_back(h);
            hashes->power.push_back(power);
            h = extend(h, source_.substr(std::min(source_.size(), b * kStride), kStride));
            power = mul_mod(power, stride_power);
        }
        source_hashes_ = std::move(hashes);
    }
    const std::size_t size = text.size();
    const std::uint64_t shift = mul_mod(source_hashes_->power[size / kStride], source_hashes_->small[size % kStride]);
    return sub_mod(prefix_polynomial(*offset + size), mul_mod(prefix_polynomial(*offset), shift));
}

HalsteadKeys::Record HalsteadKeys::read_record(std::uint64_t at) const noexcept {
    RecordHead head{};
    std::memcpy(&head, bytes_.data() + at, sizeof head);
    const char* p = bytes_.data() + at + sizeof head;
    const auto part = [&](std::uint32_t size) {
        if ((size & kInSource) == 0) {
            const std::string_view copied(p, size);
            p += size;
            return copied;
        }
        std::uint32_t offset = 0;
        std::memcpy(&offset, p, sizeof offset);
        p += sizeof offset;
        return source_.substr(offset, size & ~kInSource);
    };
    const std::string_view text = part(head.text);
    if (head.detail == kAbsent) return Record{head.id, text, std::nullopt};
    return Record{head.id, text, part(head.detail)};
}

HalsteadOperand HalsteadKeys::key(std::uint32_t id) const {
    const Record record = read_record(records_[id]);
    if (!record.detail) return HalsteadOperand{zarnu_core::CompactString(record.text), std::nullopt};
    return HalsteadOperand{zarnu_core::CompactString(record.text), zarnu_core::CompactString(*record.detail)};
}

std::uint64_t HalsteadKeys::hash(HalsteadKeyView key) noexcept {
    return key_hash(key.text, key.detail, [](std::string_view t) { return extend(0, t); });
}

std::uint64_t HalsteadKeys::hash_of(HalsteadKeyView key) {
    return key_hash(key.text, key.detail, [this](std::string_view t) { return polynomial(t); });
}

namespace {

// Equal texts; a text in the source compared with itself is not read.
bool same_text(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

bool same_detail(std::optional<std::string_view> a, std::optional<std::string_view> b) noexcept {
    return a.has_value() == b.has_value() && (!a || same_text(*a, *b));
}

}  // namespace

std::uint32_t HalsteadKeys::find_or_add(std::uint64_t hash, std::string_view text,
                                        std::optional<std::string_view> detail) {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = slots_[i];
            if (slot.record == 0) break;
            if (slot.tag != tag) continue;
            const Record found = read_record((slot.record - 1) * kRecordAlign);
            if (same_text(found.text, text) && same_detail(found.detail, detail)) return found.id;
        }
    }
    // A text is copied, or its offset in the source kept; copied texts past
    // 2 GiB do not occur: they come from one source file.
    const auto size_of = [&](std::string_view t, std::optional<std::uint32_t> offset) {
        if (offset) return static_cast<std::uint32_t>(t.size()) | kInSource;
        if (t.size() >= kInSource) throw std::length_error("Halstead key too long");
        return static_cast<std::uint32_t>(t.size());
    };
    const auto text_offset = source_offset(text);
    const auto detail_offset = detail ? source_offset(*detail) : std::nullopt;
    const std::uint32_t text_size = size_of(text, text_offset);
    const std::uint32_t detail_size = detail ? size_of(*detail, detail_offset) : kAbsent;
    if ((records_.size() + 1) * 4 > slots_.size() * 3) grow();
    bytes_.resize((bytes_.size() + kRecordAlign - 1) / kRecordAlign * kRecordAlign);
    const std::uint64_t record = bytes_.size() / kRecordAlign + 1;
    if (record > 0xFFFFFFFFu) throw std::length_error("Halstead keys too long");
    const auto id = static_cast<std::uint32_t>(records_.size());
    records_.push_back(bytes_.size());
    const RecordHead head{id, text_size, detail_size};
    bytes_.append(reinterpret_cast<const char*>(&head), sizeof head);
    const auto append = [&](std::string_view t, std::optional<std::uint32_t> offset) {
        if (offset) {
            bytes_.append(reinterpret_cast<const char*>(&*offset), sizeof *offset);
        } else {
            bytes_.append(t);
        }
    };
    append(text, text_offset);
    if (detail) append(*detail, detail_offset);
    place(Slot{tag, static_cast<std::uint32_t>(record)}, hash, slots_);
    return id;
}

void HalsteadKeys::place(Slot slot, std::uint64_t hash, std::vector<Slot>& slots) noexcept {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].record != 0) i = (i + 1) & mask;
    slots[i] = slot;
}

void HalsteadKeys::grow() {
    std::vector<Slot> slots(slots_.empty() ? 64 : slots_.size() * 2);
    // The hashes are worked out again from the records: over all doublings,
    // about twice the bytes the table ends with.
    for (const std::uint64_t at : records_) {
        const Record record = read_record(at);
        const std::uint64_t hash = hash_of(HalsteadKeyView(record.text, record.detail));
        place(Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(at / kRecordAlign + 1)}, hash,
              slots);
    }
    slots_.swap(slots);
}

HalsteadKeys& HalsteadBuilder::numbering() {
    if (!keys) keys = std::make_shared<HalsteadKeys>();
    return *keys;
}

void HalsteadBuilder::observe_operator(HalsteadKeyView key) {
    observe_operator_number(numbering().id(key));
}

void HalsteadBuilder::observe_operand(HalsteadKeyView key) {
    observe_operand_number(numbering().id(key));
}

void HalsteadBuilder::observe_operand(HalsteadKeyView key, std::uint64_t known_hash) {
    observe_operand_number(numbering().id(key, known_hash));
}

namespace {

// Inserts the keys of `from` (numbered by `from_keys`) into `into`, numbered
// by `into_keys`.
void renumber_into(HalsteadBuilder::KeySet& into, HalsteadKeys& into_keys, const HalsteadBuilder::KeySet& from,
                   const HalsteadKeys& from_keys) {
    for (std::uint32_t id : from) into.insert(into_keys.id(from_keys.key(id)));
}

// Union that keeps the larger table and inserts the smaller one into it.
void absorb(HalsteadBuilder::KeySet& into, HalsteadBuilder::KeySet& from) {
    if (from.size() > into.size()) into.swap(from);
    into.insert_all(from);
}

}  // namespace

void HalsteadBuilder::merge(const HalsteadBuilder& other) {
    if (!keys) keys = other.keys;
    if (other.keys == keys) {
        operators.insert_all(other.operators);
        operands.insert_all(other.operands);
    } else if (other.keys) {
        renumber_into(operators, *keys, other.operators, *other.keys);
        renumber_into(operands, *keys, other.operands, *other.keys);
    }
    sat_inc(total_operators, other.total_operators);
    sat_inc(total_operands, other.total_operands);
}

void HalsteadBuilder::merge(HalsteadBuilder&& other) {
    if (!keys) keys = other.keys;
    if (other.keys != keys) {
        merge(static_cast<const HalsteadBuilder&>(other));
        return;
    }
    absorb(operators, other.operators);
    absorb(operands, other.operands);
    sat_inc(total_operators, other.total_operators);
    sat_inc(total_operands, other.total_operands);
}

namespace {

// Binds `bound` to the numbering of the first builder seen; false, with the
// operator counted by its text, for a builder of another numbering (or of
// none yet).
bool same_numbering(std::shared_ptr<HalsteadKeys>& bound, HalsteadBuilder& halstead, std::string_view text) {
    if (!bound) bound = halstead.keys;
    if (bound && halstead.keys == bound) return true;
    halstead.observe_operator({text});
    return false;
}

}  // namespace

void OperatorNumbers::observe(HalsteadBuilder& halstead, std::uint32_t index, std::string_view text) {
    if (!same_numbering(keys_, halstead, text)) return;
    if (index >= ids_.size()) ids_.resize(static_cast<std::size_t>(index) + 1, kUnknown);
    std::uint32_t& id = ids_[index];
    if (id == kUnknown) id = keys_->id({text});
    halstead.observe_operator_number(id);
}

void StaticOperatorKeys::observe_new(HalsteadBuilder& halstead, std::string_view text, Slot& slot) {
    if (!same_numbering(keys_, halstead, text)) return;
    const std::uint32_t id = keys_->id({text});
    slot = Slot{text.data(), text.size(), id};
    halstead.observe_operator_number(id);
}

}  // namespace zarnu_metrics
