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

// Destroys the spaces from the back, one at a time, without recursion and
// without allocating (a destructor must not fail for want of memory): the
// list being emptied is parked as the children of the first space of the
// list taken up next, whose own children go to the parked list's last space.
void dismantle(std::vector<MetricSpace>& children) noexcept {
    std::vector<MetricSpace> work(std::move(children));
    while (!work.empty()) {
        MetricSpace& last = work.back();
        if (last.spaces.empty()) {
            work.pop_back();
            continue;
        }
        std::vector<MetricSpace> inner(std::move(last.spaces));
        if (work.size() == 1) {
            // Only that space is left: its children become the work.
            work = std::move(inner);
            continue;
        }
        last.spaces = std::move(inner.front().spaces);
        inner.front().spaces = std::move(work);
        work = std::move(inner);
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
