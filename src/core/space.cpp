#include "core/space.hpp"

#include <utility>

namespace zarnu_core {

std::string_view SpaceKind::text() const noexcept {
    switch (tag_) {
        case Tag::Unit: return "unit";
        case Tag::Function: return "function";
        case Tag::Closure: return "closure";
        case Tag::Class: return "class";
        case Tag::Interface: return "interface";
        case Tag::Trait: return "trait";
        case Tag::Impl: return "impl";
        case Tag::Enum: return "enum";
        case Tag::Custom: return custom_name_.view();
    }
    return "unit";
}

namespace {

// Moves every descendant into a flat list so that they are destroyed one by one.
void dismantle(std::vector<MetricSpace>& children) {
    std::vector<MetricSpace> pending;
    pending.reserve(children.size());
    for (auto& c : children) pending.push_back(std::move(c));
    children.clear();
    while (!pending.empty()) {
        MetricSpace last = std::move(pending.back());
        pending.pop_back();
        for (auto& c : last.spaces) pending.push_back(std::move(c));
        last.spaces.clear();
    }
}

}  // namespace

MetricSpace::~MetricSpace() {
    if (!spaces.empty()) dismantle(spaces);
}

MetricSpace& MetricSpace::operator=(MetricSpace&& other) noexcept {
    if (this != &other) {
        // Take the source out first: it may live inside this node's subtree.
        MetricSpace taken(std::move(other));
        if (!spaces.empty()) dismantle(spaces);
        id = taken.id;
        kind = std::move(taken.kind);
        name = std::move(taken.name);
        span = taken.span;
        metrics = std::move(taken.metrics);
        spaces = std::move(taken.spaces);
    }
    return *this;
}

MetricSpace MetricSpace::clone() const {
    auto shallow = [](const MetricSpace& s) {
        MetricSpace c(s.id, s.kind, s.name, s.span);
        c.metrics = s.metrics;
        c.spaces.reserve(s.spaces.size());
        return c;
    };
    MetricSpace root = shallow(*this);
    // Pairs of (source, copy): children are appended before being descended
    // into, and vectors are reserved up front so the copy pointers stay valid.
    std::vector<std::pair<const MetricSpace*, MetricSpace*>> work{{this, &root}};
    while (!work.empty()) {
        auto [src, dst] = work.back();
        work.pop_back();
        for (const MetricSpace& child : src->spaces) dst->spaces.push_back(shallow(child));
        for (std::size_t i = 0; i < src->spaces.size(); ++i) work.emplace_back(&src->spaces[i], &dst->spaces[i]);
    }
    return root;
}

}  // namespace zarnu_core
