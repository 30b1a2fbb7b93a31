#include "languages/antlr/full_context_memo.hpp"

#include <algorithm>
#include <tuple>

#include "languages/antlr/dfa_snapshot.hpp"

namespace zarnu_antlr {

namespace {

void put(std::string& out, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(w >> (8 * i)));
}
void put_wide(std::string& out, std::uint64_t w) {
    put(out, static_cast<std::uint32_t>(w));
    put(out, static_cast<std::uint32_t>(w >> 32));
}

constexpr std::uint32_t kClosed = 1, kJump = 2, kSelf = 4;

std::mutex trained_mutex;
std::vector<std::string_view> trained_bundles;

}  // namespace

std::string FullContextMemo::save(std::uint64_t fingerprint) const {
    const std::shared_lock lock(mutex_);
    // The keys as words, each start with the offset of its key.
    struct Start {
        std::uint64_t hash;
        std::vector<std::uint32_t> key;
        std::uint32_t node;
        std::uint64_t closures;
        std::int32_t height;
    };
    std::vector<Start> starts;
    starts.reserve(starts_.size());
    for (const auto& [key, start] : starts_) {
        std::vector<std::uint32_t> words = {static_cast<std::uint32_t>(key.decision),
                                            static_cast<std::uint32_t>(key.precedence),
                                            static_cast<std::uint32_t>(key.max_rule_depth),
                                            static_cast<std::uint32_t>(std::uint64_t{key.max_rule_depth} >> 32),
                                            (key.pass_runs ? 1u : 0u) | (key.jump_brackets ? 2u : 0u) |
                                                (key.whole ? 4u : 0u),
                                            static_cast<std::uint32_t>(key.stack.size())};
        words.insert(words.end(), key.stack.begin(), key.stack.end());
        starts.push_back({key_hash(key), std::move(words), start.node, start.closures, start.height});
    }
    // The same bytes for the same paths, whatever the maps' order.
    std::sort(starts.begin(), starts.end(),
              [](const Start& a, const Start& b) { return std::tie(a.hash, a.key) < std::tie(b.hash, b.key); });
    struct Kept {
        std::uint32_t node;
        Step step;
    };
    std::vector<Kept> steps;
    steps.reserve(steps_.size());
    for (const auto& [key, step] : steps_) steps.push_back({static_cast<std::uint32_t>(key.first), step});
    std::sort(steps.begin(), steps.end(), [](const Kept& a, const Kept& b) {
        return std::tie(a.node, a.step.token, a.step.closed) < std::tie(b.node, b.step.token, b.step.closed);
    });

    std::string out;
    out.append(Trained::kMagic, sizeof Trained::kMagic);
    put_wide(out, fingerprint);
    std::size_t key_words = 0;
    for (const Start& s : starts) key_words += s.key.size();
    put(out, static_cast<std::uint32_t>(starts.size()));
    put(out, static_cast<std::uint32_t>(alts_.size()));
    put(out, static_cast<std::uint32_t>(steps.size()));
    put(out, static_cast<std::uint32_t>(key_words));
    std::uint32_t offset = 0;
    for (const Start& s : starts) {
        put_wide(out, s.hash);
        put(out, offset);
        put(out, s.node);
        put_wide(out, s.closures);
        put(out, static_cast<std::uint32_t>(s.height));
        offset += static_cast<std::uint32_t>(s.key.size());
    }
    for (const Start& s : starts) {
        for (const std::uint32_t w : s.key) put(out, w);
    }
    // Each node's first step, and one past the last node's last.
    std::size_t at = 0;
    for (std::size_t node = 0; node <= alts_.size(); ++node) {
        while (at < steps.size() && steps[at].node < node) ++at;
        put(out, static_cast<std::uint32_t>(at));
    }
    for (const std::size_t alt : alts_) put(out, static_cast<std::uint32_t>(alt));
    for (const Kept& k : steps) {
        const Step& s = k.step;
        put_wide(out, s.token);
        put(out, (s.closed ? kClosed : 0) | (s.jump ? kJump : 0) | (s.self ? kSelf : 0));
        put(out, s.to);
        put_wide(out, s.configs);
        put_wide(out, s.closures);
        put(out, static_cast<std::uint32_t>(s.height));
    }
    return out;
}

bool FullContextMemo::start_from(std::string_view trained, std::uint64_t fingerprint) {
    const std::unique_lock lock(mutex_);
    starts_.clear();
    steps_.clear();
    alts_.clear();
    own_lengths_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    if (trained_.read(trained, fingerprint)) return true;
    trained_.clear();
    return false;
}

bool FullContextMemo::Trained::read(std::string_view bytes, std::uint64_t fingerprint) {
    clear();
    constexpr std::size_t header = 4 * kHeaderWords;
    if (bytes.size() < header || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    bytes_ = bytes.data();
    if (wide(8) != fingerprint) return false;
    starts_ = word(16);
    nodes_ = word(20);
    steps_ = word(24);
    key_words_ = word(28);
    starts_at_ = header;
    keys_at_ = starts_at_ + 4 * kStartWords * starts_;
    firsts_at_ = keys_at_ + 4 * key_words_;
    alts_at_ = firsts_at_ + 4 * (nodes_ + 1);
    steps_at_ = alts_at_ + 4 * nodes_;
    // Every table within the bytes; each look-up checks what it reads
    // against these counts.
    if (steps_at_ + 4 * kStepWords * steps_ != bytes.size() || word(firsts_at_ + 4 * nodes_) != steps_) return false;
    for (std::size_t i = 0; i < starts_; ++i) {
        const std::size_t offset = word(starts_at_ + 4 * kStartWords * i + 8);
        if (offset + 6 > key_words_) return false;
        lengths_ |= length_bit(word(keys_at_ + 4 * offset + 20));
    }
    return true;
}

bool FullContextMemo::Trained::key_at(std::size_t offset, const Key& key) const {
    if (offset + 6 > key_words_) return false;
    const std::size_t at = keys_at_ + 4 * offset;
    const std::size_t depth = word(at + 8) | std::size_t{word(at + 12)} << 32;
    const std::uint32_t flags = word(at + 16);
    const std::size_t size = word(at + 20);
    if (word(at) != key.decision || static_cast<int>(word(at + 4)) != key.precedence || depth != key.max_rule_depth ||
        (flags & 1) != (key.pass_runs ? 1u : 0u) || (flags & 2) != (key.jump_brackets ? 2u : 0u) ||
        (flags & 4) != (key.whole ? 4u : 0u) ||
        size != key.stack.size() || offset + 6 + size > key_words_) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (word(at + 24 + 4 * i) != key.stack[i]) return false;
    }
    return true;
}

bool FullContextMemo::Trained::start(const Key& key, std::uint32_t& node, std::uint64_t& closures,
                                     std::int32_t& height) const {
    const std::uint64_t hash = key_hash(key);
    std::size_t lo = 0, hi = starts_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (wide(starts_at_ + 4 * kStartWords * mid) < hash) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    for (; lo < starts_; ++lo) {
        const std::size_t at = starts_at_ + 4 * kStartWords * lo;
        if (wide(at) != hash) return false;
        if (!key_at(word(at + 8), key)) continue;
        node = word(at + 12);
        closures = wide(at + 16);
        height = static_cast<std::int32_t>(word(at + 24));
        return node < nodes_;
    }
    return false;
}

bool FullContextMemo::Trained::step(std::uint32_t node, std::size_t token, bool closed, Step& out) const {
    std::size_t lo = word(firsts_at_ + 4 * std::size_t{node});
    const std::size_t end = word(firsts_at_ + 4 * (std::size_t{node} + 1));
    if (lo > end || end > steps_) return false;
    std::size_t hi = end;
    const auto key_of = [&](std::size_t i) {
        const std::size_t at = steps_at_ + 4 * kStepWords * i;
        return std::make_pair(wide(at), (word(at + 8) & kClosed) != 0);
    };
    const std::pair<std::uint64_t, bool> wanted{token, closed};
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (key_of(mid) < wanted) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == end || key_of(lo) != wanted) return false;
    const std::size_t at = steps_at_ + 4 * kStepWords * lo;
    const std::uint32_t flags = word(at + 8);
    out.token = token;
    out.closed = closed;
    out.jump = (flags & kJump) != 0;
    out.self = (flags & kSelf) != 0;
    out.to = word(at + 12);
    out.configs = wide(at + 16);
    out.closures = wide(at + 24);
    out.height = static_cast<std::int32_t>(word(at + 32));
    return out.to < nodes_;
}

FullContextMemo& full_context_memo(const antlr4::atn::ATN& atn) {
    // A few grammars at most. Never destroyed: a worker thread may still
    // parse while the process exits.
    static std::mutex* const mutex = new std::mutex;
    static auto* const memos = new std::vector<std::pair<const void*, FullContextMemo*>>;
    const std::lock_guard lock(*mutex);
    for (const auto& [key, memo] : *memos) {
        if (key == &atn) return *memo;
    }
    memos->reserve(memos->size() + 1);
    auto* memo = new FullContextMemo;
    memos->emplace_back(&atn, memo);
    std::vector<std::string_view> bundles;
    {
        const std::lock_guard trained_lock(trained_mutex);
        bundles = trained_bundles;
    }
    if (!bundles.empty()) {
        const std::uint64_t fingerprint = atn_fingerprint(atn);
        for (const std::string_view bytes : bundles) {
            if (memo->start_from(bytes, fingerprint)) break;
        }
    }
    return *memo;
}

void add_trained_full_context(std::string_view bundle) {
    const std::lock_guard lock(trained_mutex);
    while (bundle.size() >= 8) {
        std::uint64_t size = 0;
        for (int i = 0; i < 8; ++i) size |= std::uint64_t{static_cast<unsigned char>(bundle[i])} << (8 * i);
        bundle.remove_prefix(8);
        if (size > bundle.size()) break;
        trained_bundles.push_back(bundle.substr(0, size));
        bundle.remove_prefix(size);
    }
}

}  // namespace zarnu_antlr
