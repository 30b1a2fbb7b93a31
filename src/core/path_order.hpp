#pragma once
// Paths as sequences of components, for the orders and path tests of the
// commands that work on many files.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarnu_core {

enum class ComponentKind : std::uint8_t { Root, CurDir, ParentDir, Normal };

struct PathComponent {
    ComponentKind kind;
    std::string_view name;  // Normal components only
};

// Splits like a Unix path parser: repeated and trailing separators make no
// component and "." counts only at the very start.
std::vector<PathComponent> path_components(std::string_view path);

// Component by component: kinds in the order root, ".", "..", name; names
// byte-wise; a path whose components lead another's comes first.
int compare_paths(std::string_view a, std::string_view b);
// The same on paths split once, for sorting many.
int compare_components(const std::vector<PathComponent>& a, const std::vector<PathComponent>& b);

}  // namespace zarnu_core
