#include "languages/antlr/dfa_snapshot.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "atn/ATNConfigSet.h"
#include "atn/ATNSimulator.h"
#include "atn/ATNState.h"
#include "atn/ATNType.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/DecisionState.h"
#include "atn/LexerATNConfig.h"
#include "atn/LexerActionExecutor.h"
#include "atn/LexerIndexedCustomAction.h"
#include "atn/PredictionContext.h"
#include "atn/SemanticContext.h"
#include "atn/SingletonPredictionContext.h"
#include "atn/Transition.h"
#include "dfa/DFA.h"
#include "dfa/DFAState.h"

namespace zarnu_antlr {

namespace {

using antlr4::atn::ATN;
using antlr4::atn::ATNConfig;
using antlr4::atn::ATNConfigSet;
using antlr4::atn::LexerATNConfig;
using antlr4::atn::LexerActionExecutor;
using antlr4::atn::PredictionContext;
using antlr4::atn::SemanticContext;
using antlr4::dfa::DFAState;

constexpr std::string_view kMagic = "zarnu-dfa-5";

// Semantic context kinds.
enum : std::uint8_t { kNone, kPredicate, kPrecedence, kAnd, kOr };
// Prediction context kinds.
enum : std::uint8_t { kEmpty, kSingleton, kArray };
// State flags.
enum : std::uint8_t {
    kAccept = 1,
    kFullContext = 2,
    kConfigsFullCtx = 4,
    kHasSemantic = 8,
    kDipsOuter = 16,
    kLexerConfigs = 32,
};

// Stands for "none" where an index is optional, and for the runtime's error
// state as an edge's target.
constexpr std::size_t kNoIndex = 0;

class Writer {
public:
    void u(std::uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<char>(v));
    }
    // Signed values zig-zagged.
    void s(std::int64_t v) { u((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void bytes(std::string_view b) { out_.append(b); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

struct Damaged {};

class Reader {
public:
    explicit Reader(std::string_view in, std::size_t at = 0) : in_(in), at_(at) {}
    std::uint64_t u() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= in_.size()) throw Damaged{};
            const auto byte = static_cast<unsigned char>(in_[at_++]);
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return v;
        }
        throw Damaged{};
    }
    std::int64_t s() {
        const std::uint64_t v = u();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    // A count of items that each take at least one more byte.
    std::size_t count() {
        const std::uint64_t n = u();
        if (n > in_.size() - at_) throw Damaged{};
        return static_cast<std::size_t>(n);
    }
    // An index below `n`.
    std::size_t below(std::size_t n) {
        const std::uint64_t v = u();
        if (v >= n) throw Damaged{};
        return static_cast<std::size_t>(v);
    }
    // Passes over `n` bytes.
    void skip(std::size_t n) {
        if (n > in_.size() - at_) throw Damaged{};
        at_ += n;
    }
    bool starts_with(std::string_view b) {
        if (in_.substr(at_, b.size()) != b) return false;
        at_ += b.size();
        return true;
    }
    bool done() const { return at_ == in_.size(); }
    std::size_t at() const { return at_; }
    std::size_t remaining() const { return in_.size() - at_; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// Mixes in a whole word at a time: every run fingerprints both grammars.
std::uint64_t mix_word(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

std::uint64_t compute_fingerprint(const ATN& atn) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    h = mix_word(h, static_cast<std::uint64_t>(atn.grammarType));
    h = mix_word(h, atn.maxTokenType);
    h = mix_word(h, atn.states.size());
    h = mix_word(h, atn.getNumberOfDecisions());
    h = mix_word(h, atn.lexerActions.size());
    for (antlr4::atn::ATNState* state : atn.states) {
        if (state == nullptr) {
            h = mix_word(h, ~0ull);
            continue;
        }
        h = mix_word(h, state->getStateType());
        h = mix_word(h, state->ruleIndex);
        h = mix_word(h, state->transitions.size());
        for (const antlr4::atn::Transition* t : state->transitions) {
            h = mix_word(h, t->getSerializationType());
            h = mix_word(h, t->target != nullptr ? t->target->stateNumber : ~0ull);
            if (!t->isEpsilon()) h = mix_word(h, t->label().hashCode());
        }
    }
    return h;
}

// Indices of shared objects, in the order they are written (parts first).
template <class T>
class Table {
public:
    // 1-based; 0 for none.
    std::size_t find(const T* p) const {
        const auto it = index_.find(p);
        return it == index_.end() ? kNoIndex : it->second;
    }
    std::size_t add(const T* p) {
        order_.push_back(p);
        return index_[p] = order_.size();
    }
    const std::vector<const T*>& order() const { return order_; }

private:
    std::unordered_map<const T*, std::size_t> index_;
    std::vector<const T*> order_;
};

// A section is checked whole as it is loaded (see section_check): its
// states then read their configurations later without checking each.
constexpr std::size_t kCheckBytes = 8;

// A check of a section's bytes, its length included, that any cut, added or
// changed bytes are all but sure to change. Word by word, in the machine's
// byte order (the build that writes a snapshot embeds it): it runs over
// every section a run loads. Four independent lanes keep the multiplier
// busy.
std::uint64_t section_check(std::string_view bytes) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ull ^ bytes.size(), 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                              0x082EFA98EC4E6C89ull};
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 32; p += 32, left -= 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, p + 8 * k, 8);
            lanes[k] = (lanes[k] ^ word) * kOdd;
            lanes[k] ^= lanes[k] >> 29;
        }
    }
    char tail[32] = {};
    std::memcpy(tail, p, left);
    std::uint64_t h = 0;
    for (int k = 0; k < 4; ++k) {
        std::uint64_t word;
        std::memcpy(&word, tail + 8 * k, 8);
        h = (h ^ ((lanes[k] ^ word) * kOdd)) * kOdd;
        h ^= h >> 32;
    }
    return h;
}

class Saver {
public:
    explicit Saver(const ATN& atn) : atn_(atn) {}

    // The header (magic, fingerprint, decision count, each section's size)
    // and one self-contained section per decision, so that a decision can
    // be read on its first use.
    std::string save(DfaCache& cache) {
        auto& decisions = cache.decisions();
        for (auto& dfa : decisions) {
            for (DFAState* state : dfa.states) read_configs(state);
        }
        // Each recorded step under the state it starts from.
        std::unordered_map<const DFAState*, std::vector<std::pair<std::size_t, std::uint64_t>>> steps;
        std::unordered_map<std::size_t, std::vector<std::pair<int, std::uint64_t>>> starts;
        for (std::size_t d = 0; d < decisions.size(); ++d) {
            cache.costs(d).each_step([&](const void* from, std::size_t token, std::uint64_t closures) {
                steps[static_cast<const DFAState*>(from)].emplace_back(token, closures);
            });
            cache.costs(d).each_start([&](std::size_t decision, int precedence, std::uint64_t closures) {
                starts[decision].emplace_back(precedence, closures);
            });
        }
        std::vector<std::string> sections;
        for (std::size_t d = 0; d < decisions.size(); ++d) sections.push_back(save_decision(decisions[d], steps, starts[d]));
        Writer w;
        w.bytes(kMagic);
        w.u(atn_fingerprint(atn_));
        w.u(sections.size());
        for (const std::string& section : sections) w.u(section.size());
        for (const std::string& section : sections) w.bytes(section);
        return w.take();
    }

private:
    std::string save_decision(
        antlr4::dfa::DFA& dfa,
        const std::unordered_map<const DFAState*, std::vector<std::pair<std::size_t, std::uint64_t>>>& all_steps,
        std::vector<std::pair<int, std::uint64_t>>& starts) {
        const std::vector<DFAState*> states = sorted_states(dfa);
        const bool precedence = dfa.isPrecedenceDfa() && dfa.s0 != nullptr;
        // A decision never met has nothing to read back.
        if (states.empty() && (!precedence || dfa.s0->edges.empty()) && starts.empty()) return {};
        semantics_ = {};
        stacks_ = {};
        executors_ = {};
        // Every shared object first, so that each table reads in one pass.
        for (DFAState* state : states) collect_state(*state);
        if (precedence) collect_state(*dfa.s0);
        Writer w;
        w.u(semantics_.order().size());
        for (const SemanticContext* c : semantics_.order()) write_semantic(w, *c);
        w.u(stacks_.order().size());
        for (const PredictionContext* c : stacks_.order()) write_stack(w, *c);
        w.u(executors_.order().size());
        for (const LexerActionExecutor* e : executors_.order()) write_executor(w, *e);

        std::unordered_map<const DFAState*, std::size_t> local;
        w.u(states.size());
        for (DFAState* state : states) {
            local[state] = local.size() + 1;
            write_state(w, *state);
        }
        const auto target = [&](const DFAState* to) -> std::uint64_t {
            if (to == antlr4::atn::ATNSimulator::ERROR.get()) return kNoIndex;
            const auto it = local.find(to);
            return it == local.end() ? ~0ull : it->second;
        };
        const auto write_edges = [&](const DFAState& from) {
            std::vector<std::pair<std::size_t, std::uint64_t>> edges;
            for (const auto& [key, to] : from.edges) {
                // An edge to a state the DFA does not hold: left out, to be
                // computed again.
                if (const std::uint64_t index = target(to); index != ~0ull) edges.emplace_back(key, index);
            }
            std::sort(edges.begin(), edges.end());
            w.u(edges.size());
            for (const auto& [key, index] : edges) {
                w.u(key);
                w.u(index);
            }
        };
        for (DFAState* state : states) write_edges(*state);
        if (dfa.isPrecedenceDfa()) {
            if (dfa.s0 == nullptr) throw std::logic_error("precedence DFA without a start state");
            // Its configurations are the start closure before the
            // precedence filter, kept as the runtime keeps them.
            write_state(w, *dfa.s0);
            write_edges(*dfa.s0);
        } else {
            const auto it = local.find(dfa.s0);
            w.u(it == local.end() ? kNoIndex : it->second);
        }

        std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> steps;
        for (DFAState* state : states) {
            const auto it = all_steps.find(state);
            if (it == all_steps.end()) continue;
            for (const auto& [token, closures] : it->second) steps.emplace_back(local[state], token, closures);
        }
        std::sort(steps.begin(), steps.end());
        w.u(steps.size());
        for (const auto& [state, token, closures] : steps) {
            w.u(state);
            w.u(token);
            w.u(closures);
        }
        std::sort(starts.begin(), starts.end());
        w.u(starts.size());
        for (const auto& [precedence_level, closures] : starts) {
            w.s(precedence_level);
            w.u(closures);
        }
        const std::string payload = w.take();
        std::string section(kCheckBytes, '\0');
        const std::uint64_t check = section_check(payload);
        for (std::size_t k = 0; k < kCheckBytes; ++k) section[k] = static_cast<char>(check >> (8 * k));
        return section + payload;
    }

    static std::vector<DFAState*> sorted_states(antlr4::dfa::DFA& dfa) {
        std::vector<DFAState*> states(dfa.states.begin(), dfa.states.end());
        std::sort(states.begin(), states.end(),
                  [](const DFAState* a, const DFAState* b) { return a->stateNumber < b->stateNumber; });
        return states;
    }

    void collect_state(const DFAState& state) {
        for (const auto& config : state.configs->configs) {
            collect_stack(config->context.get());
            collect_semantic(config->semanticContext.get());
            if (const auto* lexer = dynamic_cast<const LexerATNConfig*>(config.get())) {
                collect_executor(lexer->getLexerActionExecutor().get());
            }
        }
        for (const auto* prediction : state.predicates) collect_semantic(prediction->pred.get());
        collect_executor(state.lexerActionExecutor.get());
    }

    // Parents before the stacks that hold them, without recursion.
    void collect_stack(const PredictionContext* root) {
        if (root == nullptr || stacks_.find(root) != kNoIndex) return;
        std::vector<std::pair<const PredictionContext*, std::size_t>> todo{{root, 0}};
        while (!todo.empty()) {
            auto& [context, next] = todo.back();
            if (context != PredictionContext::EMPTY.get() && next < context->size()) {
                const PredictionContext* parent = context->getParent(next++).get();
                if (parent != nullptr && stacks_.find(parent) == kNoIndex) todo.emplace_back(parent, 0);
                continue;
            }
            if (stacks_.find(context) == kNoIndex) stacks_.add(context);
            todo.pop_back();
        }
    }

    void collect_semantic(const SemanticContext* root) {
        if (root == nullptr || semantics_.find(root) != kNoIndex) return;
        std::vector<std::pair<const SemanticContext*, std::size_t>> todo{{root, 0}};
        while (!todo.empty()) {
            auto& [context, next] = todo.back();
            const std::vector<Ref<SemanticContext>>* operands = nullptr;
            if (const auto* a = dynamic_cast<const SemanticContext::AND*>(context)) operands = &a->opnds;
            if (const auto* o = dynamic_cast<const SemanticContext::OR*>(context)) operands = &o->opnds;
            if (operands != nullptr && next < operands->size()) {
                const SemanticContext* operand = (*operands)[next++].get();
                if (semantics_.find(operand) == kNoIndex) todo.emplace_back(operand, 0);
                continue;
            }
            if (semantics_.find(context) == kNoIndex) semantics_.add(context);
            todo.pop_back();
        }
    }

    void collect_executor(const LexerActionExecutor* executor) {
        if (executor != nullptr && executors_.find(executor) == kNoIndex) executors_.add(executor);
    }

    void write_semantic(Writer& w, const SemanticContext& c) {
        if (&c == SemanticContext::NONE.get()) {
            w.u(kNone);
        } else if (const auto* p = dynamic_cast<const SemanticContext::PrecedencePredicate*>(&c)) {
            w.u(kPrecedence);
            w.s(p->precedence);
        } else if (const auto* q = dynamic_cast<const SemanticContext::Predicate*>(&c)) {
            w.u(kPredicate);
            w.u(q->ruleIndex);
            w.u(q->predIndex);
            w.u(q->isCtxDependent ? 1 : 0);
        } else {
            const auto* a = dynamic_cast<const SemanticContext::AND*>(&c);
            const auto* o = dynamic_cast<const SemanticContext::OR*>(&c);
            if (a == nullptr && o == nullptr) throw std::logic_error("unknown semantic context");
            const auto& operands = a != nullptr ? a->opnds : o->opnds;
            w.u(a != nullptr ? kAnd : kOr);
            w.u(operands.size());
            for (const auto& operand : operands) w.u(semantics_.find(operand.get()));
        }
    }

    void write_stack(Writer& w, const PredictionContext& c) {
        if (&c == PredictionContext::EMPTY.get()) {
            w.u(kEmpty);
            return;
        }
        const bool array = dynamic_cast<const antlr4::atn::ArrayPredictionContext*>(&c) != nullptr;
        if (!array && dynamic_cast<const antlr4::atn::SingletonPredictionContext*>(&c) == nullptr) {
            throw std::logic_error("unknown prediction context");
        }
        w.u(array ? kArray : kSingleton);
        if (array) w.u(c.size());
        for (std::size_t i = 0; i < c.size(); ++i) {
            w.u(stacks_.find(c.getParent(i).get()));
            const std::size_t state = c.getReturnState(i);
            w.u(state == PredictionContext::EMPTY_RETURN_STATE ? 0 : state + 1);
        }
    }

    void write_executor(Writer& w, const LexerActionExecutor& e) {
        const auto actions = e.getLexerActions();
        w.u(actions.size());
        for (const auto& action : actions) {
            if (const auto* indexed = dynamic_cast<const antlr4::atn::LexerIndexedCustomAction*>(action.get())) {
                w.u(1);
                w.s(indexed->getOffset());
                w.u(action_index(indexed->getAction().get()));
            } else {
                w.u(0);
                w.u(action_index(action.get()));
            }
        }
    }

    std::size_t action_index(const antlr4::atn::LexerAction* action) const {
        for (std::size_t i = 0; i < atn_.lexerActions.size(); ++i) {
            if (atn_.lexerActions[i].get() == action || *atn_.lexerActions[i] == *action) return i;
        }
        throw std::logic_error("lexer action not in the ATN");
    }

    void write_state(Writer& w, const DFAState& state) {
        const ATNConfigSet& configs = *state.configs;
        const bool lexer = !configs.configs.empty() &&
                           dynamic_cast<const LexerATNConfig*>(configs.configs.front().get()) != nullptr;
        std::uint8_t flags = 0;
        if (state.isAcceptState) flags |= kAccept;
        if (state.requiresFullContext) flags |= kFullContext;
        if (configs.fullCtx) flags |= kConfigsFullCtx;
        if (configs.hasSemanticContext) flags |= kHasSemantic;
        if (configs.dipsIntoOuterContext) flags |= kDipsOuter;
        if (lexer) flags |= kLexerConfigs;
        w.u(flags);
        w.s(state.stateNumber);
        w.u(state.prediction);
        w.u(executors_.find(state.lexerActionExecutor.get()));
        w.u(state.predicates.size());
        for (const auto* prediction : state.predicates) {
            w.u(semantics_.find(prediction->pred.get()));
            w.s(prediction->alt);
        }
        w.u(configs.uniqueAlt);
        std::vector<std::size_t> conflicting;
        for (std::size_t i = 0; i < configs.conflictingAlts.size(); ++i) {
            if (configs.conflictingAlts.test(i)) conflicting.push_back(i);
        }
        w.u(conflicting.size());
        for (const std::size_t alt : conflicting) w.u(alt);
        // The state's hash, with which a cache holds it before it reads
        // its configurations.
        w.u(state.hashCode());
        w.u(configs.configs.size());
        // A parser state's configurations follow their length in bytes, so
        // that a state read later passes over them.
        Writer block;
        for (const auto& config : configs.configs) {
            block.u(config->state->stateNumber);
            block.u(config->alt);
            block.u(stacks_.find(config->context.get()));
            block.u(semantics_.find(config->semanticContext.get()));
            block.u(config->reachesIntoOuterContext);
            if (lexer) {
                auto* l = dynamic_cast<LexerATNConfig*>(config.get());
                if (l == nullptr) throw std::logic_error("mixed configurations");
                block.u(executors_.find(l->getLexerActionExecutor().get()));
                block.u(l->hasPassedThroughNonGreedyDecision() ? 1 : 0);
            }
        }
        const std::string bytes = block.take();
        if (!lexer) w.u(bytes.size());
        w.bytes(bytes);
    }

    const ATN& atn_;
    Table<SemanticContext> semantics_;
    Table<PredictionContext> stacks_;
    Table<LexerActionExecutor> executors_;
};

// What the states of one decision's section read their configurations
// with: the section and its tables.
struct SectionTables {
    const ATN* atn = nullptr;
    std::string_view section;
    // The runtime's empty semantic context and empty stack, counted in a
    // block of the section's own: the runtime's counts are process-wide, and
    // threads loading and freeing at once would all write them.
    const Ref<SemanticContext> none{std::make_shared<char>(), SemanticContext::NONE.get()};
    const Ref<PredictionContext> empty{std::make_shared<char>(), PredictionContext::EMPTY.get()};
    std::vector<Ref<SemanticContext>> semantics;
    // Where each stack is written, and the stack once made: on first use,
    // as a state reads its configurations (under the decision's lock).
    std::vector<std::size_t> stack_at;
    mutable std::vector<Ref<PredictionContext>> stacks;

    // The stack at 0-based `index`, made with its parents where not yet.
    const Ref<PredictionContext>& stack(std::size_t index) const {
        if (stacks[index] != nullptr) return stacks[index];
        // Most often its parents are made (a lexer's stacks are made in
        // order): a single-entry stack then needs no lists.
        {
            Reader in(section, stack_at[index]);
            const std::uint64_t kind = in.u();
            if (kind == kEmpty) return stacks[index] = empty;
            if (kind == kSingleton) {
                const std::size_t parent = in.below(index + 1);
                const std::uint64_t state = in.u();
                if (parent == kNoIndex || stacks[parent - 1] != nullptr) {
                    return stacks[index] = std::make_shared<antlr4::atn::SingletonPredictionContext>(
                               parent == kNoIndex ? nullptr : stacks[parent - 1],
                               state == 0 ? PredictionContext::EMPTY_RETURN_STATE : static_cast<std::size_t>(state - 1));
                }
            }
        }
        // Parents are written first, so each refers only to earlier ones;
        // an explicit stack, as a stack may be deep.
        std::vector<std::size_t> todo{index};
        std::vector<Ref<PredictionContext>> parents;
        std::vector<std::size_t> states;
        while (!todo.empty()) {
            const std::size_t i = todo.back();
            if (stacks[i] != nullptr) {
                todo.pop_back();
                continue;
            }
            Reader in(section, stack_at[i]);
            const std::uint64_t kind = in.u();
            if (kind == kEmpty) {
                stacks[i] = empty;
                todo.pop_back();
                continue;
            }
            const std::size_t size = kind == kArray ? in.count() : 1;
            parents.assign(size, nullptr);
            states.assign(size, 0);
            bool ready = true;
            for (std::size_t k = 0; k < size; ++k) {
                const std::size_t parent = in.below(i + 1);
                const std::uint64_t state = in.u();
                states[k] = state == 0 ? PredictionContext::EMPTY_RETURN_STATE : static_cast<std::size_t>(state - 1);
                if (parent == kNoIndex) continue;
                if (stacks[parent - 1] == nullptr) {
                    todo.push_back(parent - 1);
                    ready = false;
                } else {
                    parents[k] = stacks[parent - 1];
                }
            }
            if (!ready) continue;
            if (kind == kArray) {
                stacks[i] = std::make_shared<antlr4::atn::ArrayPredictionContext>(parents, states);
            } else {
                stacks[i] = std::make_shared<antlr4::atn::SingletonPredictionContext>(parents[0], states[0]);
            }
            todo.pop_back();
        }
        return stacks[index];
    }
};

// 1-based index into `table`, 0 for none where `optional`.
template <class T>
const Ref<T>& pick(Reader& in, const std::vector<Ref<T>>& table, bool optional) {
    static const Ref<T> none;
    const std::size_t i = in.below(table.size() + 1);
    if (i == kNoIndex) {
        if (!optional) throw Damaged{};
        return none;
    }
    return table[i - 1];
}

antlr4::atn::ATNState* atn_state(Reader& in, const ATN& atn) {
    antlr4::atn::ATNState* state = atn.states[in.below(atn.states.size())];
    if (state == nullptr) throw Damaged{};
    return state;
}

// Reads `count` parser configurations into `configs`; without, only
// checks them.
void read_parser_configs(Reader& in, const SectionTables& tables, std::size_t count, ATNConfigSet* configs) {
    // A state's configurations share one allocation: loading is mostly
    // allocation otherwise. Each holds the block alive.
    configs->configs.reserve(count);
    auto block = std::make_shared<std::vector<ATNConfig>>();
    block->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        antlr4::atn::ATNState* state = atn_state(in, *tables.atn);
        const auto alt = static_cast<std::size_t>(in.u());
        static const Ref<PredictionContext> none;
        const std::size_t stack = in.below(tables.stack_at.size() + 1);
        const Ref<PredictionContext>& context = stack == kNoIndex ? none : tables.stack(stack - 1);
        const Ref<SemanticContext>& semantic = pick(in, tables.semantics, false);
        const auto outer = static_cast<std::size_t>(in.u());
        Ref<ATNConfig> config(block, &block->emplace_back(state, alt, context, semantic));
        config->reachesIntoOuterContext = outer;
        configs->configs.push_back(std::move(config));
    }
}

// A parser state whose configurations are read on its first use
// (read_configs), as most of a snapshot's are never needed in one run:
// until then it holds an empty set with the real one's flags, and the real
// one's hash, so the DFA can hold it.
class SeededState final : public DFAState {
public:
    SeededState(std::unique_ptr<ATNConfigSet> flags, std::shared_ptr<const SectionTables> tables, std::size_t at,
                std::size_t count, std::size_t hash)
        : DFAState(std::move(flags)), tables_(std::move(tables)), at_(at), count_(count), hash_(hash) {}

    std::size_t hashCode() const override { return hash_; }
    bool pending() const noexcept { return !read_.load(std::memory_order_acquire); }
    std::size_t count() const noexcept { return count_; }

    void read() {
        auto configs = std::make_unique<ATNConfigSet>(this->configs->fullCtx);
        configs->uniqueAlt = this->configs->uniqueAlt;
        configs->conflictingAlts = this->configs->conflictingAlts;
        Reader in(tables_->section, at_);
        // The section was checked whole when it was loaded.
        read_parser_configs(in, *tables_, count_, configs.get());
        configs->hasSemanticContext = this->configs->hasSemanticContext;
        configs->dipsIntoOuterContext = this->configs->dipsIntoOuterContext;
        configs->setReadonly(true);
        this->configs = std::move(configs);
        tables_ = nullptr;
        read_.store(true, std::memory_order_release);
    }

private:
    std::shared_ptr<const SectionTables> tables_;
    std::size_t at_;
    std::size_t count_;
    std::size_t hash_;
    std::atomic<bool> read_{false};
};

const SeededState* seeded(const DFAState* state) {
    // One type_info object per type within the program: the addresses
    // settle it (see is_array in the simulator).
    if (state == nullptr || &typeid(*state) != &typeid(SeededState)) return nullptr;
    return static_cast<const SeededState*>(state);
}

class Loader {
public:
    Loader(const ATN& atn, std::string_view bytes) : atn_(atn), in_(bytes, kCheckBytes) {
        if (bytes.size() < kCheckBytes) throw Damaged{};
        std::uint64_t check = 0;
        for (std::size_t k = 0; k < kCheckBytes; ++k) check |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
        if (check != section_check(bytes.substr(kCheckBytes))) throw Damaged{};
        tables_->atn = &atn;
        tables_->section = bytes;
    }

    // Reads the whole section before it changes the cache, so a damaged one
    // changes nothing.
    void load(DfaCache& cache, std::size_t decision) {
        auto& dfa = cache.decisions()[decision];
        if (!dfa.states.empty() || (dfa.isPrecedenceDfa() && dfa.s0 != nullptr && !dfa.s0->edges.empty())) {
            throw Damaged{};  // only an untouched decision is read into
        }
        read_semantics();
        read_stacks();
        read_executors();
        const std::size_t count = in_.count();
        std::vector<std::unique_ptr<DFAState>> states;
        states.reserve(count);
        for (std::size_t i = 0; i < count; ++i) states.push_back(read_state(true));
        using Edges = std::vector<std::pair<std::size_t, DFAState*>>;
        const auto read_edges = [&] {
            Edges edges(in_.count());
            for (auto& [key, to] : edges) {
                key = static_cast<std::size_t>(in_.u());
                const std::size_t index = in_.below(states.size() + 1);
                to = index == kNoIndex ? antlr4::atn::ATNSimulator::ERROR.get() : states[index - 1].get();
            }
            return edges;
        };
        std::vector<Edges> edges;
        edges.reserve(count);
        for (std::size_t i = 0; i < count; ++i) edges.push_back(read_edges());
        Edges start_edges;
        std::unique_ptr<DFAState> start;
        DFAState* s0 = nullptr;
        if (dfa.isPrecedenceDfa()) {
            if (dfa.s0 == nullptr) throw Damaged{};
            start = read_state(false);
            start_edges = read_edges();
        } else {
            const std::size_t index = in_.below(states.size() + 1);
            if (index != kNoIndex) s0 = states[index - 1].get();
        }
        std::vector<std::tuple<DFAState*, std::size_t, std::uint64_t>> steps(in_.count());
        for (auto& [from, token, closures] : steps) {
            const std::size_t index = in_.below(states.size() + 1);
            if (index == kNoIndex) throw Damaged{};
            from = states[index - 1].get();
            token = static_cast<std::size_t>(in_.u());
            closures = in_.u();
        }
        std::vector<std::pair<int, std::uint64_t>> starts(in_.count());
        for (auto& [precedence, closures] : starts) {
            precedence = static_cast<int>(in_.s());
            closures = in_.u();
        }
        if (!in_.done()) throw Damaged{};
        // Equal states would make one of them unreachable by look-up.
        std::unordered_set<DFAState*, DFAState::Hasher, DFAState::Comparer> unique;
        unique.reserve(states.size());
        for (const auto& state : states) {
            if (!unique.insert(state.get()).second) throw Damaged{};
        }

        // Edges go in while the states are still ours alone: memory running
        // out here frees them with nothing else pointing at them.
        for (std::size_t i = 0; i < count; ++i) {
            for (const auto& [key, to] : edges[i]) states[i]->edges[key] = to;
        }
        // Nothing below reads the bytes. From here the DFA owns the states.
        dfa.states = std::move(unique);
        for (auto& state : states) state.release();
        if (dfa.isPrecedenceDfa()) {
            dfa.s0->configs = std::move(start->configs);
            dfa.s0->isAcceptState = start->isAcceptState;
            dfa.s0->requiresFullContext = start->requiresFullContext;
            dfa.s0->prediction = start->prediction;
            for (const auto& [key, to] : start_edges) dfa.s0->edges[key] = to;
        } else {
            dfa.s0 = s0;
        }
        PredictionCosts& costs = cache.costs(decision);
        for (const auto& [from, token, closures] : steps) costs.record_step(from, token, closures);
        for (const auto& [precedence, closures] : starts) costs.record_start(decision, precedence, closures);
    }

private:
    template <class T>
    const Ref<T>& pick(const std::vector<Ref<T>>& table, bool optional) {
        return zarnu_antlr::pick(in_, table, optional);
    }

    void read_semantics() {
        const std::size_t count = in_.count();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t kind = in_.u();
            switch (kind) {
                case kNone:
                    semantics_.push_back(none_);
                    break;
                case kPredicate: {
                    const auto rule = static_cast<std::size_t>(in_.u());
                    const auto predicate = static_cast<std::size_t>(in_.u());
                    semantics_.push_back(std::make_shared<SemanticContext::Predicate>(rule, predicate, in_.u() != 0));
                    break;
                }
                case kPrecedence:
                    semantics_.push_back(std::make_shared<SemanticContext::PrecedencePredicate>(static_cast<int>(in_.s())));
                    break;
                case kAnd:
                case kOr: {
                    const bool is_and = kind == kAnd;
                    // Read back as written: the constructors would simplify.
                    std::vector<Ref<SemanticContext>> operands(in_.count());
                    if (operands.empty()) throw Damaged{};
                    for (auto& operand : operands) operand = pick(semantics_, false);
                    semantics_.push_back(make_operator(is_and, std::move(operands)));
                    break;
                }
                default:
                    throw Damaged{};
            }
        }
    }

    static Ref<SemanticContext> make_operator(bool is_and, std::vector<Ref<SemanticContext>> operands) {
        // The runtime builds these only from two operands; the list is then
        // replaced by the one written.
        const Ref<SemanticContext> first = operands.front();
        if (is_and) {
            auto made = std::make_shared<SemanticContext::AND>(first, first);
            made->opnds = std::move(operands);
            return made;
        }
        auto made = std::make_shared<SemanticContext::OR>(first, first);
        made->opnds = std::move(operands);
        return made;
    }

    // Checks the stacks and notes where each is; they are made on first
    // use (SectionTables::stack), a lexer's at once.
    void read_stacks() {
        const std::size_t count = in_.count();
        auto& at = tables_->stack_at;
        at.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            at.push_back(in_.at());
            const std::uint64_t kind = in_.u();
            if (kind == kEmpty) continue;
            if (kind != kSingleton && kind != kArray) throw Damaged{};
            const std::size_t size = kind == kArray ? in_.count() : 1;
            if (size == 0) throw Damaged{};
            for (std::size_t k = 0; k < size; ++k) {
                in_.below(i + 1);
                const std::uint64_t state = in_.u();
                if (state != 0 && state - 1 >= atn_.states.size()) throw Damaged{};
            }
        }
        stacks_.resize(count);
        if (atn_.grammarType == antlr4::atn::ATNType::LEXER) {
            for (std::size_t i = 0; i < count; ++i) tables_->stack(i);
        }
    }

    void read_executors() {
        const std::size_t count = in_.count();
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<Ref<antlr4::atn::LexerAction>> actions(in_.count());
            for (auto& action : actions) {
                const std::uint64_t kind = in_.u();
                if (kind == 1) {
                    const int offset = static_cast<int>(in_.s());
                    action = std::make_shared<antlr4::atn::LexerIndexedCustomAction>(
                        offset, atn_.lexerActions[in_.below(atn_.lexerActions.size())]);
                } else if (kind == 0) {
                    action = atn_.lexerActions[in_.below(atn_.lexerActions.size())];
                } else {
                    throw Damaged{};
                }
            }
            executors_.push_back(std::make_shared<LexerActionExecutor>(actions));
        }
    }

    antlr4::atn::ATNState* atn_state() { return zarnu_antlr::atn_state(in_, atn_); }

    // A decision state of the ATN that passes through a non-greedy loop,
    // for building lexer configurations that did.
    antlr4::atn::ATNState* non_greedy_state() {
        if (non_greedy_ == nullptr) {
            for (antlr4::atn::ATNState* state : atn_.states) {
                const auto* decision = dynamic_cast<const antlr4::atn::DecisionState*>(state);
                if (decision != nullptr && decision->nonGreedy) {
                    non_greedy_ = state;
                    break;
                }
            }
            if (non_greedy_ == nullptr) throw Damaged{};
        }
        return non_greedy_;
    }

    // With `lazy`, a parser state's configurations are read on its first
    // use (SeededState).
    std::unique_ptr<DFAState> read_state(bool lazy) {
        const std::uint64_t flags = in_.u();
        const int number = static_cast<int>(in_.s());
        const auto prediction = static_cast<std::size_t>(in_.u());
        const Ref<LexerActionExecutor>& executor = pick(executors_, true);
        std::vector<std::pair<Ref<SemanticContext>, int>> predicates(in_.count());
        for (auto& [pred, alt] : predicates) {
            pred = pick(semantics_, false);
            alt = static_cast<int>(in_.s());
        }
        auto configs = std::make_unique<ATNConfigSet>((flags & kConfigsFullCtx) != 0);
        configs->uniqueAlt = static_cast<std::size_t>(in_.u());
        const std::size_t conflicting = in_.count();
        for (std::size_t i = 0; i < conflicting; ++i) configs->conflictingAlts.set(in_.below(configs->conflictingAlts.size()));
        const auto hash = static_cast<std::size_t>(in_.u());
        const std::size_t count = in_.count();
        const bool lexer = (flags & kLexerConfigs) != 0;
        const std::size_t bytes = lexer ? 0 : in_.count();
        const std::size_t at = in_.at();
        if (!lexer) {
            if (lazy) {
                in_.skip(bytes);
            } else {
                read_parser_configs(in_, *tables_, count, configs.get());
                if (in_.at() != at + bytes) throw Damaged{};
            }
        }
        for (std::size_t i = 0; lexer && i < count; ++i) {
            antlr4::atn::ATNState* state = atn_state();
            const auto alt = static_cast<std::size_t>(in_.u());
            const Ref<PredictionContext>& context = pick(stacks_, true);
            pick(semantics_, false);
            const auto outer = static_cast<std::size_t>(in_.u());
            const Ref<LexerActionExecutor>& actions = pick(executors_, true);
            const bool non_greedy = in_.u() != 0;
            auto made = std::make_shared<LexerATNConfig>(state, static_cast<int>(alt), context, actions);
            if (non_greedy) {
                // The flag is set only by passing a non-greedy decision.
                auto passed = std::make_shared<LexerATNConfig>(made, non_greedy_state());
                made = std::make_shared<LexerATNConfig>(passed, state);
            }
            made->reachesIntoOuterContext = outer;
            configs->configs.push_back(std::move(made));
        }
        configs->hasSemanticContext = (flags & kHasSemantic) != 0;
        configs->dipsIntoOuterContext = (flags & kDipsOuter) != 0;
        configs->setReadonly(true);
        auto state = lazy && !lexer ? std::make_unique<SeededState>(std::move(configs), tables_, at, count, hash)
                                    : std::make_unique<DFAState>(std::move(configs));
        state->stateNumber = number;
        state->isAcceptState = (flags & kAccept) != 0;
        state->requiresFullContext = (flags & kFullContext) != 0;
        state->prediction = prediction;
        state->lexerActionExecutor = executor;
        for (auto& [pred, alt] : predicates) state->predicates.push_back(new DFAState::PredPrediction(pred, alt));
        return state;
    }

    const ATN& atn_;
    Reader in_;
    // Kept by the states that read their configurations later.
    const std::shared_ptr<SectionTables> tables_ = std::make_shared<SectionTables>();
    const Ref<SemanticContext>& none_ = tables_->none;
    const Ref<PredictionContext>& empty_ = tables_->empty;
    std::vector<Ref<SemanticContext>>& semantics_ = tables_->semantics;
    std::vector<Ref<PredictionContext>>& stacks_ = tables_->stacks;
    std::vector<Ref<LexerActionExecutor>> executors_;
    antlr4::atn::ATNState* non_greedy_ = nullptr;
};

}  // namespace

std::uint64_t atn_fingerprint(const ATN& atn) {
    // Computed once per ATN: the grammars' ATNs live as long as the process.
    static std::mutex mutex;
    static std::unordered_map<const ATN*, std::uint64_t> known;
    const std::lock_guard lock(mutex);
    const auto [it, fresh] = known.try_emplace(&atn, 0);
    if (fresh) it->second = compute_fingerprint(atn);
    return it->second;
}

std::string save_dfa_cache(DfaCache& cache, const ATN& atn) { return Saver(atn).save(cache); }

bool configs_pending(const DFAState* state) {
    const SeededState* s = seeded(state);
    return s != nullptr && s->pending();
}

std::size_t config_count(const DFAState* state) {
    const SeededState* s = seeded(state);
    return s != nullptr && s->pending() ? s->count() : state->configs->size();
}

void read_configs(DFAState* state) {
    if (configs_pending(state)) const_cast<SeededState*>(seeded(state))->read();
}

std::uint64_t snapshot_fingerprint(std::string_view bytes) {
    Reader in(bytes);
    try {
        return in.starts_with(kMagic) ? in.u() : 0;
    } catch (const Damaged&) {
        return 0;
    }
}

bool read_snapshot_sections(std::string_view bytes, const ATN& atn, std::vector<std::string_view>& sections) {
    sections.clear();
    Reader in(bytes);
    try {
        if (!in.starts_with(kMagic) || in.u() != atn_fingerprint(atn) || in.u() != atn.getNumberOfDecisions()) {
            return false;
        }
        std::vector<std::uint64_t> sizes(atn.getNumberOfDecisions());
        for (auto& size : sizes) size = in.u();
        std::size_t at = bytes.size() - in.remaining();
        for (const std::uint64_t size : sizes) {
            if (size > bytes.size() - at) return false;
            sections.push_back(bytes.substr(at, size));
            at += size;
        }
        if (at != bytes.size()) {
            sections.clear();
            return false;
        }
        return true;
    } catch (const Damaged&) {
        sections.clear();
        return false;
    }
}

bool load_dfa_decision(DfaCache& cache, const ATN& atn, std::size_t decision, std::string_view section) {
    if (decision >= cache.decisions().size()) return false;
    try {
        Loader(atn, section).load(cache, decision);
        return true;
    } catch (const Damaged&) {
        return false;
    }
}

}  // namespace zarnu_antlr
