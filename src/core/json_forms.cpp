#include "core/json_forms.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace zarnu_core {

json::Value serialize(const SourceSpan& span) {
    json::Object o;
    o.reserve(4);
    o.insert("start_byte", span.start_byte);
    o.insert("end_byte", span.end_byte);
    o.insert("start_line", span.start_line);
    o.insert("end_line", span.end_line);
    return json::Value(std::move(o));
}

void add_span_member(json::Object& object, const SourceSpan& span) { object.insert("span", serialize(span)); }

json::Value metric_set_to_value(const MetricSet& metrics) {
    json::Object o;
    o.reserve(metrics.size());
    for (const auto& [key, value] : metrics) {
        json::Value v;
        if (value.is_int()) {
            v = json::Value(value.as_int());
        } else if (std::isfinite(value.as_float())) {
            v = json::Value(value.as_float());
        }
        o.push_back(key.str(), std::move(v));  // keys of a set are distinct
    }
    return json::Value(std::move(o));
}

namespace {

json::Value kind_value(const SpaceKind& kind) {
    if (kind.is(SpaceKind::Tag::Custom)) {
        json::Object custom;
        custom.insert("custom", std::string(kind.custom_name().view()));
        return json::Value(std::move(custom));
    }
    return json::Value(kind.text());
}

// The object of one space with an empty "spaces" array that has room for
// every child.
json::Value space_shell(const MetricSpace& space) {
    json::Object o;
    o.reserve(6);
    o.insert("id", space.id);
    o.insert("kind", kind_value(space.kind));
    o.insert("name", space.name ? json::Value(*space.name) : json::Value());
    add_span_member(o, space.span);
    o.insert("metrics", metric_set_to_value(space.metrics));
    json::Array children;
    children.reserve(space.spaces.size());
    o.insert("spaces", json::Value(std::move(children)));
    return json::Value(std::move(o));
}

json::Array& spaces_of(json::Value& shell) { return shell.as_object().find("spaces")->as_array(); }

}  // namespace

json::Value serialize(const MetricSpace& space) {
    json::Value root = space_shell(space);
    // Pairs of (space, its "spaces" array); each array was reserved to its
    // final size, so the pointers into it stay valid while it is filled.
    std::vector<std::pair<const MetricSpace*, json::Array*>> work{{&space, &spaces_of(root)}};
    while (!work.empty()) {
        auto [src, out] = work.back();
        work.pop_back();
        for (const MetricSpace& child : src->spaces) {
            out->push_back(space_shell(child));
            if (!child.spaces.empty()) work.emplace_back(&child, &spaces_of(out->back()));
        }
    }
    return root;
}

}  // namespace zarnu_core
