#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis_values.hpp"
#include "core/compact_string.hpp"
#include "core/span.hpp"

namespace zarnu_core {

using SpaceId = std::uint32_t;

class SpaceKind {
public:
    enum class Tag : std::uint8_t { Unit, Function, Closure, Class, Interface, Trait, Impl, Enum, Custom };

    SpaceKind(Tag tag = Tag::Unit) : tag_(tag) {}
    static SpaceKind custom(CompactString name) {
        SpaceKind k(Tag::Custom);
        k.custom_name_ = std::move(name);
        return k;
    }
    static SpaceKind unit() { return Tag::Unit; }
    static SpaceKind function() { return Tag::Function; }
    static SpaceKind closure() { return Tag::Closure; }
    static SpaceKind class_() { return Tag::Class; }
    static SpaceKind interface() { return Tag::Interface; }
    static SpaceKind trait() { return Tag::Trait; }
    static SpaceKind impl() { return Tag::Impl; }
    static SpaceKind enum_() { return Tag::Enum; }

    Tag tag() const noexcept { return tag_; }
    bool is(Tag t) const noexcept { return tag_ == t; }
    // Empty for the fixed kinds.
    const CompactString& custom_name() const noexcept { return custom_name_; }
    // "unit" … "enum" for the fixed kinds; the custom name for Custom.
    std::string_view text() const noexcept;

    friend bool operator==(const SpaceKind& a, const SpaceKind& b) noexcept {
        return a.tag_ == b.tag_ && (a.tag_ != Tag::Custom || a.custom_name_ == b.custom_name_);
    }
    friend bool operator==(const SpaceKind& a, Tag b) noexcept { return a.tag_ == b; }

private:
    Tag tag_;
    CompactString custom_name_;
};

// One node of the space tree. Move-only; destruction is iterative so that
// very deep trees do not exhaust the stack.
struct MetricSpace {
    SpaceId id = 0;
    SpaceKind kind;
    std::optional<std::string> name;
    SourceSpan span;
    MetricSet metrics;
    std::vector<MetricSpace> spaces;

    MetricSpace() = default;
    MetricSpace(SpaceId id_, SpaceKind kind_, std::optional<std::string> name_, SourceSpan span_)
        : id(id_), kind(std::move(kind_)), name(std::move(name_)), span(span_) {}
    MetricSpace(MetricSpace&&) noexcept = default;
    MetricSpace& operator=(MetricSpace&& other) noexcept;
    MetricSpace(const MetricSpace&) = delete;
    MetricSpace& operator=(const MetricSpace&) = delete;
    ~MetricSpace();

    // Deep copy without recursion.
    MetricSpace clone() const;
};

}  // namespace zarnu_core
