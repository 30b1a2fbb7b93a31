#pragma once
// Test helpers: find spaces of an analysis by name and read their metrics.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/space.hpp"

namespace zarnu_test {

// The root for "", else the first space in pre-order with that name; "<closure N>"
// picks the N-th unnamed Closure (from 0).
inline const zarnu_core::MetricSpace* find_space(const zarnu_core::MetricSpace& root, std::string_view name) {
    if (name.empty()) return &root;
    int closure_index = -1;
    if (name.rfind("<closure ", 0) == 0) closure_index = std::stoi(std::string(name.substr(9)));
    std::vector<const zarnu_core::MetricSpace*> stack{&root};
    int seen = 0;
    while (!stack.empty()) {
        const zarnu_core::MetricSpace* s = stack.back();
        stack.pop_back();
        if (closure_index >= 0) {
            if (s->kind == zarnu_core::SpaceKind::Tag::Closure && !s->name && seen++ == closure_index) return s;
        } else if (s->name && *s->name == name) {
            return s;
        }
        for (auto it = s->spaces.rbegin(); it != s->spaces.rend(); ++it) stack.push_back(&*it);
    }
    return nullptr;
}

inline std::size_t count_spaces(const zarnu_core::MetricSpace& root, zarnu_core::SpaceKind::Tag tag) {
    std::size_t n = 0;
    std::vector<const zarnu_core::MetricSpace*> stack{&root};
    while (!stack.empty()) {
        const zarnu_core::MetricSpace* s = stack.back();
        stack.pop_back();
        if (s->kind == tag) ++n;
        for (const auto& c : s->spaces) stack.push_back(&c);
    }
    return n;
}

// An integer metric, or nullopt when absent or a float.
inline std::optional<std::int64_t> int_metric(const zarnu_core::MetricSpace& space, std::string_view key) {
    auto v = space.metrics.get(key);
    if (!v || !v->is_int()) return std::nullopt;
    return v->as_int();
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One expected integer metric of one space of one fixture.
struct MetricCase {
    const char* fixture;
    const char* space;  // "" is the root
    const char* key;
    std::int64_t value;
};

}  // namespace zarnu_test
