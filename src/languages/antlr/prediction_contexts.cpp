#include "languages/antlr/counting_simulator.hpp"

#include <algorithm>
#include <span>
#include <typeinfo>

#include "ParserRuleContext.h"
#include "atn/ArrayPredictionContext.h"
#include "atn/EmptyPredictionContext.h"
#include "atn/SingletonPredictionContext.h"

namespace zarnu_antlr {

// The runtime's conversion of the rule stack, without recursion, onto
// this simulator's empty stack.
Ref<antlr4::atn::PredictionContext> CountingSimulator::initial_context(antlr4::RuleContext* ctx) {
    std::vector<const antlr4::RuleContext*> stack;
    for (const antlr4::RuleContext* c = ctx; c != nullptr && c != &antlr4::ParserRuleContext::EMPTY;
         c = static_cast<const antlr4::RuleContext*>(c->parent)) {
        if (c->parent == nullptr) break;
        stack.push_back(c);
    }
    Ref<antlr4::atn::PredictionContext> context = empty_;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const auto* call = static_cast<const antlr4::atn::RuleTransition*>(atn.states[(*it)->invokingState]->transitions[0]);
        context = push(context, call->followState->stateNumber).context;
    }
    return context;
}

// One context per parent and return state: every alternative and
// look-ahead step that calls the same rule from the same stack, and every
// full-context prediction from the same rule stack, would otherwise build
// its own copy, and merges compare the copies structurally where one
// pointer comparison settles it.
const CountingSimulator::Pushed& CountingSimulator::push(const Ref<antlr4::atn::PredictionContext>& parent,
                                                         std::size_t return_state,
                                                         const Ref<antlr4::atn::PredictionContext>* made) {
    Pushed& pushed = *pushes_.insert({reinterpret_cast<std::uintptr_t>(parent.get()), return_state}).first;
    if (pushed.context == nullptr) {
        pushed.depth = depth(parent.get()) + 1;
        pushed.context =
            made != nullptr ? *made : antlr4::atn::SingletonPredictionContext::create(parent, return_state);
        depths_.insert(pushed.context.get()).first->depth = static_cast<std::uint32_t>(pushed.depth);
    }
    return pushed;
}

bool CountingSimulator::ArrayEqual::operator()(const antlr4::atn::PredictionContext* a,
                                               const antlr4::atn::PredictionContext* b) const {
    const auto& x = static_cast<const antlr4::atn::ArrayPredictionContext&>(*a);
    const auto& y = static_cast<const antlr4::atn::ArrayPredictionContext&>(*b);
    if (x.returnStates != y.returnStates) return false;
    for (std::size_t i = 0; i < x.parents.size(); ++i) {
        if (x.parents[i].get() != y.parents[i].get()) return false;
    }
    return true;
}

bool CountingSimulator::ArrayEqual::operator()(const ArrayProbe& a, const antlr4::atn::PredictionContext* b) const {
    const auto& y = static_cast<const antlr4::atn::ArrayPredictionContext&>(*b);
    if (a.hash != y.hashCode() || a.return_states != y.returnStates) return false;
    for (std::size_t i = 0; i < a.parents.size(); ++i) {
        if (a.parents[i]->get() != y.parents[i].get()) return false;
    }
    return true;
}

namespace {

// A stack is an array of parents and return states or a singleton (the
// empty stack among them): the runtime has no other kind.
bool is_array(const antlr4::atn::PredictionContext& c) {
    // Comparing type_info objects compares their names, by strcmp where
    // the two differ, which is most of the time; the objects themselves
    // are one per type within the program, so their addresses settle it
    // first.
    const std::type_info& type = typeid(c);
    if (&type == &typeid(antlr4::atn::ArrayPredictionContext)) return true;
    if (&type == &typeid(antlr4::atn::SingletonPredictionContext) ||
        &type == &typeid(antlr4::atn::EmptyPredictionContext)) {
        return false;
    }
    return type == typeid(antlr4::atn::ArrayPredictionContext);
}

// A stack's parents, in place: an array's, or a singleton's one.
std::span<const Ref<antlr4::atn::PredictionContext>> parents_of(const antlr4::atn::PredictionContext& c,
                                                                 bool& array) {
    array = is_array(c);
    if (array) return static_cast<const antlr4::atn::ArrayPredictionContext&>(c).parents;
    return {&static_cast<const antlr4::atn::SingletonPredictionContext&>(c).parent, 1};
}

}  // namespace

Ref<antlr4::atn::PredictionContext> CountingSimulator::shared(const Ref<antlr4::atn::PredictionContext>& context) {
    if (is_shared(context.get())) return context;
    // Post-order over the stacks not yet shared (a merge builds a few, over
    // shared parents), on an explicit stack. Stacks never change, and the
    // one given holds the rest, so the walk goes by address.
    using Context = antlr4::atn::PredictionContext;
    auto& stack = shared_stack_;
    auto& done = shared_done_;
    const auto resolved = [&](const Ref<Context>& c) -> const Ref<Context>* {
        if (is_shared(c.get())) return &c;
        for (const auto& [from, to] : done) {
            if (from == c.get()) return &to;
        }
        return nullptr;
    };
    const auto enter = [&](const Ref<Context>& c) {
        SharedWalk walk{&c, nullptr, 0, 0, false};
        const auto parents = parents_of(*c, walk.array);
        walk.parents = parents.data();
        walk.count = parents.size();
        stack.push_back(walk);
    };
    enter(context);
    while (!stack.empty()) {
        SharedWalk& walk = stack.back();
        if (walk.next < walk.count) {
            const Ref<Context>& parent = walk.parents[walk.next++];
            if (resolved(parent) == nullptr) enter(parent);
            continue;
        }
        const SharedWalk node = walk;
        stack.pop_back();
        Ref<Context> copy;
        if (node.array) {
            const auto& array = static_cast<const antlr4::atn::ArrayPredictionContext&>(**node.context);
            auto& parents = shared_parents_;
            parents.clear();
            bool same = true;
            for (const Ref<Context>& p : std::span(node.parents, node.count)) {
                parents.push_back(resolved(p));
                same = same && parents.back()->get() == p.get();
            }
            // Equal stacks hash alike, so the copy has the node's hash.
            auto it = arrays_.find(ArrayProbe{array.hashCode(), parents, array.returnStates});
            if (it == arrays_.end()) {
                Ref<Context> made = *node.context;
                if (!same) {
                    std::vector<Ref<Context>> copies;
                    copies.reserve(parents.size());
                    for (const Ref<Context>* p : parents) copies.push_back(*p);
                    made = std::make_shared<antlr4::atn::ArrayPredictionContext>(copies, array.returnStates);
                }
                std::size_t deepest = 0;
                for (const Ref<Context>* p : parents) deepest = std::max(deepest, depth(p->get()));
                depths_.insert(made.get()).first->depth = static_cast<std::uint32_t>(deepest + 1);
                const Context* key = made.get();
                it = arrays_.emplace(key, std::move(made)).first;
            }
            copy = it->second;
        } else {
            const Ref<Context>* parent = resolved(*node.parents);
            const std::size_t return_state =
                static_cast<const antlr4::atn::SingletonPredictionContext&>(**node.context).returnState;
            // The node itself is the shared copy when its parent is shared.
            const bool same = parent->get() == node.parents->get();
            copy = push(*parent, return_state, same ? node.context : nullptr).context;
        }
        done.emplace_back(node.context->get(), std::move(copy));
    }
    Ref<Context> result = std::move(done.back().second);
    done.clear();
    return result;
}

namespace {

// The runtime's hash of a stack, for one not built yet.
struct ContextHash : antlr4::atn::PredictionContext {
    using antlr4::atn::PredictionContext::calculateHashCode;
};

// A stack's name in the merge cache: its address, with the low bit set for
// a singleton taken as an array of one (the runtime's cache tells the two
// apart by their shape).
std::uintptr_t merge_key(const antlr4::atn::PredictionContext* c, bool as_array = false) {
    return reinterpret_cast<std::uintptr_t>(c) | (as_array ? 1 : 0);
}

// The merge table's key of two stacks, the same either way round: a merge
// is looked up both ways, and only one way is ever kept, as a merge is kept
// once none was found either way, and no merge within it meets the same
// two stacks again (their parents lie below them).
AddressKey merge_pair(std::uintptr_t a, std::uintptr_t b) { return a < b ? AddressKey{a, b} : AddressKey{b, a}; }

}  // namespace

CountingSimulator::ContextRef CountingSimulator::singleton(const ContextRef& parent, std::size_t return_state) {
    if (parent == nullptr && return_state == antlr4::atn::PredictionContext::EMPTY_RETURN_STATE) return empty_;
    return push(parent, return_state).context;
}

CountingSimulator::ContextRef CountingSimulator::array(const std::vector<ContextRef>& parents,
                                                       const std::vector<std::size_t>& return_states) {
    // Looked up before it is built: a merge mostly gives one there is
    // already. Equal stacks hash alike, so the probe has the array's hash.
    auto& probe = shared_parents_;
    probe.clear();
    for (const ContextRef& p : parents) probe.push_back(&p);
    const auto it = arrays_.find(ArrayProbe{ContextHash::calculateHashCode(parents, return_states), probe, return_states});
    if (it != arrays_.end()) return it->second;
    return shared(std::make_shared<antlr4::atn::ArrayPredictionContext>(parents, return_states));
}

CountingSimulator::ContextRef CountingSimulator::own(const ContextRef& context) {
    using Context = antlr4::atn::PredictionContext;
    // Another simulator's empty stack is the runtime's, counted elsewhere.
    const auto resolved = [this](const ContextRef& c) -> const ContextRef* {
        if (c == nullptr) return &c;
        if (c.get() == empty_.get()) return &empty_;
        if (depths_.find(c.get()) != nullptr) return &c;
        if (Foreign* known = foreign_.find(c.get())) return &known->mine;
        return nullptr;
    };
    if (const ContextRef* known = resolved(context)) return *known;
    // Post-order over the stacks not met yet, on an explicit stack; each
    // copy is made of its parents' copies, in the push and array tables.
    auto& stack = own_stack_;
    stack.push_back({&context, 0});
    while (!stack.empty()) {
        OwnWalk& walk = stack.back();
        bool array = false;
        const auto parents = parents_of(**walk.context, array);
        if (walk.next < parents.size()) {
            const ContextRef& parent = parents[walk.next++];
            if (resolved(parent) == nullptr) stack.push_back({&parent, 0});
            continue;
        }
        const ContextRef& node = *walk.context;
        stack.pop_back();
        if (resolved(node) != nullptr) continue;  // met twice in a graph
        ContextRef mine;
        if (array) {
            std::vector<ContextRef> copies;
            copies.reserve(parents.size());
            for (const ContextRef& p : parents) copies.push_back(*resolved(p));
            mine = this->array(copies, static_cast<const antlr4::atn::ArrayPredictionContext&>(*node).returnStates);
        } else {
            mine = singleton(*resolved(parents[0]), static_cast<const Context&>(*node).getReturnState(0));
        }
        *foreign_.insert(node.get()).first = {node, std::move(mine)};
    }
    return *resolved(context);
}

CountingSimulator::ContextRef CountingSimulator::merge(const ContextRef& a, const ContextRef& b, bool root_is_wildcard,
                                                       antlr4::atn::PredictionContextMergeCache* cache) {
    // One shared stack merged with itself is itself (merge_shared's first
    // test), found with one look-up instead of two.
    if (a == b && is_shared(a.get())) return a;
    if (is_shared(a.get()) && is_shared(b.get())) return merge_shared(a, b, root_is_wildcard, cache);
    return merge_shared(shared(a), shared(b), root_is_wildcard, cache);
}

CountingSimulator::ContextRef CountingSimulator::merge_shared(const ContextRef& a, const ContextRef& b,
                                                              bool root_is_wildcard,
                                                              antlr4::atn::PredictionContextMergeCache* cache) {
    // Shared stacks are equal only when they are one.
    if (a == b) return a;
    note_read(a.get());
    note_read(b.get());
    const bool a_singleton = !is_array(*a);
    const bool b_singleton = !is_array(*b);
    if (a_singleton && b_singleton) {
        return merge_singletons(a, b, root_is_wildcard, cache);
    }
    if (root_is_wildcard) {
        if (a == empty_) return a;
        if (b == empty_) return b;
    }
    return merge_arrays(a, a_singleton, b, b_singleton, root_is_wildcard, cache);
}

CountingSimulator::ContextRef CountingSimulator::merged_before(const ContextRef& a, std::uintptr_t a_key,
                                                               const ContextRef& b, std::uintptr_t b_key,
                                                               antlr4::atn::PredictionContextMergeCache* cache) {
    if (cache == nullptr) return nullptr;
    if (runtime_merge_cache_) {
        if (ContextRef existing = cache->get(a, b)) return shared(existing);
        if (ContextRef existing = cache->get(b, a)) return shared(existing);
        return nullptr;
    }
    // Either way round: the table knows a pair by its keys in order.
    if (const ContextRef* existing = merges_.find(merge_pair(a_key, b_key))) return *existing;
    return nullptr;
}

void CountingSimulator::remember_merge(const ContextRef& a, std::uintptr_t a_key, const ContextRef& b,
                                       std::uintptr_t b_key, const ContextRef& merged,
                                       antlr4::atn::PredictionContextMergeCache* cache) {
    if (cache == nullptr) return;
    if (runtime_merge_cache_) {
        cache->put(a, b, merged);
    } else {
        *merges_.insert(merge_pair(a_key, b_key)).first = merged;
    }
}

CountingSimulator::ContextRef CountingSimulator::merge_singletons(const ContextRef& a_stack, const ContextRef& b_stack,
                                                                  bool root_is_wildcard,
                                                                  antlr4::atn::PredictionContextMergeCache* cache) {
    // Read through references: copies of the pointers would write their
    // counts on every level of every merge.
    const auto& a = static_cast<const antlr4::atn::SingletonPredictionContext&>(*a_stack);
    const auto& b = static_cast<const antlr4::atn::SingletonPredictionContext&>(*b_stack);
    const std::uintptr_t a_key = merge_key(&a);
    const std::uintptr_t b_key = merge_key(&b);
    if (ContextRef existing = merged_before(a_stack, a_key, b_stack, b_key, cache)) return existing;
    if (ContextRef root = merge_root(a_stack, b_stack, root_is_wildcard)) {
        remember_merge(a_stack, a_key, b_stack, b_key, root, cache);
        return root;
    }
    ContextRef merged;
    if (a.returnState == b.returnState) {
        // ax + bx: the merged parents under one return state.
        const ContextRef parent = merge_shared(a.parent, b.parent, root_is_wildcard, cache);
        if (parent == a.parent) return a_stack;
        if (parent == b.parent) return b_stack;
        merged = singleton(parent, a.returnState);
    } else {
        // ax + by = [ax, by], sorted by return state.
        const bool a_first = a.returnState <= b.returnState;
        const auto& first = a_first ? a : b;
        const auto& second = a_first ? b : a;
        merged = array({first.parent, second.parent}, {first.returnState, second.returnState});
    }
    remember_merge(a_stack, a_key, b_stack, b_key, merged, cache);
    return merged;
}

CountingSimulator::ContextRef CountingSimulator::merge_root(const ContextRef& a_stack, const ContextRef& b_stack,
                                                            bool root_is_wildcard) {
    const bool a_empty = a_stack == empty_;
    const bool b_empty = b_stack == empty_;
    if (root_is_wildcard) {
        // * + b = *, a + * = *
        if (a_empty || b_empty) return empty_;
        return nullptr;
    }
    if (a_empty && b_empty) return empty_;
    const auto& a = static_cast<const antlr4::atn::SingletonPredictionContext&>(*a_stack);
    const auto& b = static_cast<const antlr4::atn::SingletonPredictionContext&>(*b_stack);
    // $ + x = [x, $] ($ sorts last)
    if (a_empty) return array({b.parent, nullptr}, {b.returnState, antlr4::atn::PredictionContext::EMPTY_RETURN_STATE});
    if (b_empty) return array({a.parent, nullptr}, {a.returnState, antlr4::atn::PredictionContext::EMPTY_RETURN_STATE});
    return nullptr;
}

namespace {

// A stack's parents and return states, in place: an array's, or a
// singleton's one of each.
struct StackEntries {
    std::span<const Ref<antlr4::atn::PredictionContext>> parents;
    std::span<const std::size_t> return_states;
};

StackEntries entries_of(const antlr4::atn::PredictionContext& c, bool single) {
    if (single) {
        const auto& s = static_cast<const antlr4::atn::SingletonPredictionContext&>(c);
        return {{&s.parent, 1}, {&s.returnState, 1}};
    }
    const auto& a = static_cast<const antlr4::atn::ArrayPredictionContext&>(c);
    return {a.parents, a.returnStates};
}

}  // namespace

CountingSimulator::ContextRef CountingSimulator::merge_arrays(const ContextRef& a_stack, bool a_single,
                                                              const ContextRef& b_stack, bool b_single,
                                                              bool root_is_wildcard,
                                                              antlr4::atn::PredictionContextMergeCache* cache) {
    const std::uintptr_t a_key = merge_key(a_stack.get(), a_single);
    const std::uintptr_t b_key = merge_key(b_stack.get(), b_single);
    // The runtime's merge cache knows a singleton taken as an array by that
    // shape: an array of one is made for it there (not shared, as the
    // runtime's). This prediction's own table knows it by its key.
    ContextRef a_known = a_stack;
    ContextRef b_known = b_stack;
    if (runtime_merge_cache_ && cache != nullptr) {
        const auto as_array = [](const ContextRef& c) -> ContextRef {
            return std::make_shared<antlr4::atn::ArrayPredictionContext>(
                std::static_pointer_cast<antlr4::atn::SingletonPredictionContext>(c));
        };
        if (a_single) a_known = as_array(a_stack);
        if (b_single) b_known = as_array(b_stack);
    }
    if (ContextRef existing = merged_before(a_known, a_key, b_known, b_key, cache)) return existing;
    const StackEntries a = entries_of(*a_stack, a_single);
    const StackEntries b = entries_of(*b_stack, b_single);
    // Merge the two lists, sorted by return state; equal return states
    // merge their parents.
    std::vector<ContextRef> parents;
    std::vector<std::size_t> return_states;
    parents.reserve(a.return_states.size() + b.return_states.size());
    return_states.reserve(parents.capacity());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.return_states.size() && j < b.return_states.size()) {
        const ContextRef& a_parent = a.parents[i];
        const ContextRef& b_parent = b.parents[j];
        if (a.return_states[i] == b.return_states[j]) {
            const std::size_t payload = a.return_states[i];
            // $ + $ = $, ax + ax = ax, ax + ay = a'[x, y]
            const bool both_empty =
                payload == antlr4::atn::PredictionContext::EMPTY_RETURN_STATE && a_parent == nullptr && b_parent == nullptr;
            const bool same = a_parent != nullptr && a_parent == b_parent;
            parents.push_back(both_empty || same ? a_parent : merge_shared(a_parent, b_parent, root_is_wildcard, cache));
            return_states.push_back(payload);
            ++i;
            ++j;
        } else if (a.return_states[i] < b.return_states[j]) {
            parents.push_back(a_parent);
            return_states.push_back(a.return_states[i++]);
        } else {
            parents.push_back(b_parent);
            return_states.push_back(b.return_states[j++]);
        }
    }
    for (; i < a.return_states.size(); ++i) {
        parents.push_back(a.parents[i]);
        return_states.push_back(a.return_states[i]);
    }
    for (; j < b.return_states.size(); ++j) {
        parents.push_back(b.parents[j]);
        return_states.push_back(b.return_states[j]);
    }
    // Where that is a or b again, the shared copy is that one.
    ContextRef merged =
        parents.size() == 1 ? singleton(parents[0], return_states[0]) : array(parents, return_states);
    remember_merge(a_known, a_key, b_known, b_key, merged, cache);
    return merged;
}

void CountingSimulator::forget_unused_contexts() {
    using Context = antlr4::atn::PredictionContext;
    // The copies of other simulators' stacks go with the rest unless in use:
    // met again, they are copied again.
    foreign_ = {};
    // The parents of a shared stack are shared (in the depth table).
    const auto for_parents = [this](const Context& c, auto&& f) {
        bool array = false;
        for (const Ref<Context>& p : parents_of(c, array)) {
            Depth* d = p != nullptr ? depths_.find(p.get()) : nullptr;
            if (d != nullptr) f(p.get(), *d);
        }
    };
    // A shared stack is in use when something outside the tables holds it
    // (the push or array table holds each once, and each of its children
    // once per place: counted in its mark), or when it is the parent of one
    // in use (marked `in_use`).
    depths_.for_each([&](const Context* c, Depth&) { for_parents(*c, [](const Context*, Depth& p) { ++p.mark; }); });
    constexpr std::uint32_t in_use = std::numeric_limits<std::uint32_t>::max();
    std::vector<const Context*> stack;
    const auto seed = [&](const Ref<Context>& c) {
        if (static_cast<std::size_t>(c.use_count()) > 1 + depths_.find(c.get())->mark) stack.push_back(c.get());
    };
    pushes_.for_each([&](const AddressKey&, Pushed& p) { seed(p.context); });
    for (const auto& [key, context] : arrays_) seed(context);
    std::size_t used = 0;
    while (!stack.empty()) {
        const Context* c = stack.back();
        stack.pop_back();
        Depth& d = *depths_.find(c);
        if (d.mark == in_use) continue;
        d.mark = in_use;
        ++used;
        for_parents(*c, [&](const Context* p, const Depth& pd) {
            if (pd.mark != in_use) stack.push_back(p);
        });
    }
    const auto in_use_now = [&](const Context* c) { return depths_.find(c)->mark == in_use; };
    decltype(depths_) depths;
    decltype(pushes_) pushes;
    decltype(arrays_) arrays;
    depths.reserve(used);
    pushes.reserve(used);
    pushes_.for_each([&](const AddressKey& key, Pushed& p) {
        if (in_use_now(p.context.get())) *pushes.insert(key).first = std::move(p);
    });
    for (auto& [key, context] : arrays_) {
        if (in_use_now(key)) arrays.emplace(key, std::move(context));
    }
    depths_.for_each([&](const Context* c, Depth& d) {
        if (d.mark == in_use) depths.insert(c).first->depth = d.depth;
    });
    depths_ = std::move(depths);
    pushes_ = std::move(pushes);
    arrays_ = std::move(arrays);
    // Sweeping again only once as many new ones have come keeps the cost
    // of sweeps in proportion to what is built.
    forget_above_ = std::max<std::size_t>(10'000, 2 * depths_.size());
}

}  // namespace zarnu_antlr
