#include "languages/antlr/config_equality.hpp"

#include <typeinfo>

#include "atn/ATNConfig.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/SemanticContext.h"
#include "atn/SingletonPredictionContext.h"

namespace zarnu_antlr {

namespace {

enum class StackKind { Singleton, Array, Other };

// By exact type, the addresses of the type_info objects first (see
// is_array in prediction_contexts.cpp). The empty stack, a singleton to
// the runtime, equals only itself, and is left to the runtime.
StackKind kind_of(const antlr4::atn::PredictionContext& c) {
    const std::type_info& type = typeid(c);
    if (&type == &typeid(antlr4::atn::SingletonPredictionContext)) return StackKind::Singleton;
    if (&type == &typeid(antlr4::atn::ArrayPredictionContext)) return StackKind::Array;
    if (type == typeid(antlr4::atn::SingletonPredictionContext)) return StackKind::Singleton;
    if (type == typeid(antlr4::atn::ArrayPredictionContext)) return StackKind::Array;
    return StackKind::Other;
}

AddressKey pair_key(const antlr4::atn::PredictionContext* a, const antlr4::atn::PredictionContext* b) {
    return {reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b)};
}

// Past this many remembered pairs the table starts again.
constexpr std::size_t kMaxPairs = 1 << 14;

}  // namespace

bool ConfigSetEquality::equal(antlr4::atn::ATNConfigSet& a, antlr4::atn::ATNConfigSet& b) {
    // The runtime's comparison, field by field, then the configurations in
    // order.
    if (&a == &b) return true;
    if (a.configs.size() != b.configs.size()) return false;
    if (a.fullCtx != b.fullCtx || a.uniqueAlt != b.uniqueAlt || a.conflictingAlts != b.conflictingAlts ||
        a.hasSemanticContext != b.hasSemanticContext || a.dipsIntoOuterContext != b.dipsIntoOuterContext) {
        return false;
    }
    if (same_.size() > kMaxPairs) same_ = {};
    ++comparison_;
    for (std::size_t i = 0; i < a.configs.size(); ++i) {
        const Ref<antlr4::atn::ATNConfig>& x = a.configs[i];
        const Ref<antlr4::atn::ATNConfig>& y = b.configs[i];
        if (x == nullptr && y == nullptr) continue;
        if (x == nullptr || y == nullptr) return false;
        if (x == y) continue;
        if (!equal(*x, *y)) return false;
    }
    return true;
}

bool ConfigSetEquality::equal(const antlr4::atn::ATNConfig& a, const antlr4::atn::ATNConfig& b) {
    return a.state->stateNumber == b.state->stateNumber && a.alt == b.alt &&
           (a.context == b.context || stacks_equal(*a.context, *b.context)) &&
           *a.semanticContext == *b.semanticContext &&
           a.isPrecedenceFilterSuppressed() == b.isPrecedenceFilterSuppressed();
}

bool ConfigSetEquality::equal(const antlr4::atn::PredictionContext& a, const antlr4::atn::PredictionContext& b) {
    if (same_.size() > kMaxPairs) same_ = {};
    ++comparison_;
    return stacks_equal(a, b);
}

bool ConfigSetEquality::stacks_equal(const antlr4::atn::PredictionContext& a,
                                     const antlr4::atn::PredictionContext& b) {
    // The pairs still to compare; two stacks are equal when every pair
    // their comparison reaches is. Equal stacks hash alike, so a hash that
    // differs settles a pair at once.
    todo_.clear();
    seen_.clear();
    todo_.emplace_back(&a, &b);
    while (!todo_.empty()) {
        const auto [x, y] = todo_.back();
        todo_.pop_back();
        if (x == y) continue;
        const AddressKey key = pair_key(x, y);
        if (const std::uint64_t* found = same_.find(key); found != nullptr && *found == comparison_) continue;
        const StackKind kind = kind_of(*x);
        if (kind == StackKind::Other || kind != kind_of(*y)) {
            if (!(*x == *y)) return false;
            continue;
        }
        if (x->hashCode() != y->hashCode()) return false;
        if (kind == StackKind::Singleton) {
            const auto& s = static_cast<const antlr4::atn::SingletonPredictionContext&>(*x);
            const auto& t = static_cast<const antlr4::atn::SingletonPredictionContext&>(*y);
            if (s.returnState != t.returnState) return false;
            if (s.parent == nullptr && t.parent == nullptr) {
                seen_.push_back(key);
                continue;
            }
            if (s.parent == nullptr || t.parent == nullptr) return false;
            todo_.emplace_back(s.parent.get(), t.parent.get());
        } else {
            const auto& s = static_cast<const antlr4::atn::ArrayPredictionContext&>(*x);
            const auto& t = static_cast<const antlr4::atn::ArrayPredictionContext&>(*y);
            if (s.returnStates != t.returnStates || s.parents.size() != t.parents.size()) return false;
            for (std::size_t i = 0; i < s.parents.size(); ++i) {
                const auto* p = s.parents[i].get();
                const auto* q = t.parents[i].get();
                if (p == nullptr && q == nullptr) continue;
                if (p == nullptr || q == nullptr) return false;
                todo_.emplace_back(p, q);
            }
        }
        seen_.push_back(key);
    }
    for (const AddressKey& key : seen_) *same_.insert(key).first = comparison_;
    return true;
}

bool same_configs(const antlr4::atn::ATNConfigSet& a, const antlr4::atn::ATNConfigSet& b) {
    if (a.configs.size() != b.configs.size()) return false;
    for (std::size_t i = 0; i < a.configs.size(); ++i) {
        const antlr4::atn::ATNConfig& x = *a.configs[i];
        const antlr4::atn::ATNConfig& y = *b.configs[i];
        if (x.state != y.state || x.alt != y.alt || x.context.get() != y.context.get() ||
            x.reachesIntoOuterContext != y.reachesIntoOuterContext ||
            x.isPrecedenceFilterSuppressed() != y.isPrecedenceFilterSuppressed()) {
            return false;
        }
        if (x.semanticContext != y.semanticContext && !(*x.semanticContext == *y.semanticContext)) return false;
    }
    return true;
}

}  // namespace zarnu_antlr
