#include "core/json_forms.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnu_core {

namespace {

// Each form is written once, as events for either a json::Writer (text) or a
// json::ValueBuilder (a value tree).

template <typename Out>
void emit(const SourceSpan& span, Out& out) {
    const std::pair<std::string_view, std::uint32_t> members[] = {
        {"start_byte", span.start_byte},
        {"end_byte", span.end_byte},
        {"start_line", span.start_line},
        {"end_line", span.end_line},
    };
    out.begin_object();
    for (const auto& [name, value] : members) {
        out.key(name);
        out.unsigned_integer(value);
    }
    out.end();
}

template <typename Out>
void emit(const MetricSet& metrics, Out& out) {
    out.begin_object();
    for (const auto& [key, value] : metrics) {
        out.key(key.view());
        if (value.is_int()) {
            out.integer(value.as_int());
        } else {
            out.floating(value.as_float());  // null when not finite
        }
    }
    out.end();
}

template <typename Out>
void emit_kind(const SpaceKind& kind, Out& out) {
    if (kind.is(SpaceKind::Tag::Custom)) {
        out.begin_object();
        out.key("custom");
        out.string(kind.custom_name().view());
        out.end();
    } else {
        out.string(kind.text());
    }
}

// A space's members up to its "spaces" array, left open.
template <typename Out>
void emit_open_space(const MetricSpace& space, Out& out) {
    out.begin_object();
    out.key("id");
    out.unsigned_integer(space.id);
    out.key("kind");
    emit_kind(space.kind, out);
    out.key("name");
    if (space.name) {
        out.string(*space.name);
    } else {
        out.null();
    }
    out.key("span");
    emit(space.span, out);
    out.key("metrics");
    emit(space.metrics, out);
    out.key("spaces");
    out.begin_array();
}

// The space and its subtree, depth first with an explicit stack, so depth is
// not bounded by the call stack.
template <typename Out>
void emit(const MetricSpace& root, Out& out) {
    // Per open space: the space and the index of its next child.
    std::vector<std::pair<const MetricSpace*, std::size_t>> stack;
    emit_open_space(root, out);
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        auto& [space, next] = stack.back();
        if (next == space->spaces.size()) {
            out.end();  // "spaces"
            out.end();
            stack.pop_back();
            continue;
        }
        const MetricSpace& child = space->spaces[next++];
        emit_open_space(child, out);
        stack.emplace_back(&child, 0);  // invalidates space and next
    }
}

template <typename Form>
json::Value build(const Form& form) {
    json::ValueBuilder builder;
    emit(form, builder);
    return std::move(builder).take();
}

}  // namespace

json::Value serialize(const SourceSpan& span) { return build(span); }

void add_span_member(json::Object& object, const SourceSpan& span) { object.insert("span", serialize(span)); }

json::Value metric_set_to_value(const MetricSet& metrics) { return build(metrics); }

json::Value serialize(const MetricSpace& space) { return build(space); }

void write(const SourceSpan& span, json::Writer& out) { emit(span, out); }

void write(const MetricSet& metrics, json::Writer& out) { emit(metrics, out); }

void write(const MetricSpace& space, json::Writer& out) { emit(space, out); }

}  // namespace zarnu_core
