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

std::uint64_t key_hash(std::string_view text, std::optional<std::string_view> detail) noexcept {
    const std::uint64_t h = text_hash(text, 0);
    return detail ? text_hash(*detail, h) : h;
}

// A record's detail size when the key has no detail; texts are shorter.
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// What a record begins with.
struct RecordHead {
    std::uint32_t id;
    std::uint32_t text;    // size
    std::uint32_t detail;  // size; kAbsent: none
};

// A record read back: the key's number and texts.
struct Record {
    std::uint32_t id;
    std::string_view text;
    std::optional<std::string_view> detail;
};

Record read_record(const std::string& bytes, std::uint64_t at) noexcept {
    RecordHead head{};
    std::memcpy(&head, bytes.data() + at, sizeof head);
    const std::string_view text(bytes.data() + at + sizeof head, head.text);
    if (head.detail == kAbsent) return Record{head.id, text, std::nullopt};
    return Record{head.id, text, std::string_view(text.data() + head.text, head.detail)};
}

// Records start at multiples of this, so that a slot's 32 bits reach 16 GiB.
constexpr std::uint64_t kRecordAlign = 4;

}  // namespace

HalsteadOperand HalsteadKeys::key(std::uint32_t id) const {
    const Record record = read_record(bytes_, records_[id]);
    if (!record.detail) return HalsteadOperand{zarnu_core::CompactString(record.text), std::nullopt};
    return HalsteadOperand{zarnu_core::CompactString(record.text), zarnu_core::CompactString(*record.detail)};
}

std::uint64_t HalsteadKeys::hash(HalsteadKeyView key) noexcept { return key_hash(key.text, key.detail); }

std::uint32_t HalsteadKeys::find_or_add(std::uint64_t hash, std::string_view text,
                                        std::optional<std::string_view> detail) {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    // Texts past 4 GiB do not occur: they come from one source file.
    if (text.size() >= kAbsent || (detail && detail->size() >= kAbsent)) throw std::length_error("Halstead key too long");
    const auto text_size = static_cast<std::uint32_t>(text.size());
    const std::uint32_t detail_size = detail ? static_cast<std::uint32_t>(detail->size()) : kAbsent;
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = slots_[i];
            if (slot.record == 0) break;
            if (slot.tag != tag) continue;
            const Record found = read_record(bytes_, (slot.record - 1) * kRecordAlign);
            if (found.text == text && found.detail == detail) return found.id;
        }
    }
    if ((records_.size() + 1) * 4 > slots_.size() * 3) grow();
    bytes_.resize((bytes_.size() + kRecordAlign - 1) / kRecordAlign * kRecordAlign);
    const std::uint64_t record = bytes_.size() / kRecordAlign + 1;
    if (record > 0xFFFFFFFFu) throw std::length_error("Halstead keys too long");
    const auto id = static_cast<std::uint32_t>(records_.size());
    records_.push_back(bytes_.size());
    const RecordHead head{id, text_size, detail_size};
    bytes_.append(reinterpret_cast<const char*>(&head), sizeof head);
    bytes_.append(text);
    if (detail) bytes_.append(*detail);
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
        const Record record = read_record(bytes_, at);
        const std::uint64_t hash = key_hash(record.text, record.detail);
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
