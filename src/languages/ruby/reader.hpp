#pragma once
// Reads prism's serialized parse result: the header, the comments, the
// errors, the constant pool and the node tree. The layout of every node
// comes from the package's own deserializer (prism_nodes.hpp, generated).
// The tree is read with an explicit stack, so any nesting depth reads.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "languages/ruby/prism_nodes.hpp"

namespace zarnu_ruby::prism {

// A node's position in the tree's node list.
using NodeRef = std::uint32_t;
inline constexpr NodeRef kNoNode = 0xFFFFFFFFu;

struct Location {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t end() const noexcept { return start + length; }
};

class Tree {
public:
    NodeType type(NodeRef n) const noexcept { return nodes_[n].type; }
    Location location(NodeRef n) const noexcept { return {nodes_[n].start, nodes_[n].length}; }

    // The node in field `f` of `n`, kNoNode when the optional field is empty.
    NodeRef child(NodeRef n, std::uint8_t f) const noexcept { return fields_[nodes_[n].fields + f].a; }
    // The nodes of a list field.
    std::span<const NodeRef> list(NodeRef n, std::uint8_t f) const noexcept {
        const Field& field = fields_[nodes_[n].fields + f];
        return {lists_.data() + field.a, field.b};
    }
    // A location field; none when the optional field is empty.
    std::optional<Location> location(NodeRef n, std::uint8_t f) const noexcept {
        const Field& field = fields_[nodes_[n].fields + f];
        if (field.a == kNoNode) return std::nullopt;
        return Location{field.a, field.b};
    }
    // The bytes of the constant in field `f`; none when the optional field is empty.
    std::optional<std::string_view> constant(NodeRef n, std::uint8_t f) const noexcept;
    // A number field.
    std::uint32_t number(NodeRef n, std::uint8_t f) const noexcept { return fields_[nodes_[n].fields + f].a; }

    NodeRef root() const noexcept { return 0; }
    std::size_t size() const noexcept { return nodes_.size(); }

private:
    friend class Reader;
    struct Node {
        std::uint32_t start;
        std::uint32_t length;
        std::uint32_t fields;  // first field in fields_
        NodeType type;
    };
    // Node fields: the node (a), a list (a: first entry of lists_, b: count),
    // a constant (a: pool index, kNoNode when absent), a location (a: start,
    // b: length; a = kNoNode when absent) or a number (a).
    struct Field {
        std::uint32_t a;
        std::uint32_t b;
    };
    struct Constant {
        const char* data;
        std::uint32_t size;
    };
    std::vector<Node> nodes_;
    std::vector<Field> fields_;
    std::vector<NodeRef> lists_;
    std::vector<Constant> constants_;
};

// prism's message when the code nests deeper than it parses: it goes on
// over a tree that is no longer the file's, with another such error at
// every level below.
inline constexpr std::string_view kNestingTooDeep = "nesting too deep";

struct ParseResult {
    Tree tree;
    std::vector<Location> comments;   // in source order
    std::vector<std::string> errors;  // messages, in prism's order
    // Set at the first kNestingTooDeep error, where the read stops: the
    // tree is then empty and the errors end with that one.
    bool nesting_too_deep = false;
};

// Reads `bytes` (a serialized result of parsing `source`); both must outlive
// the result, whose constants point into them. Nullopt when the bytes are
// not a well-formed result of this prism version.
std::optional<ParseResult> read_serialized(std::string_view source, std::span<const std::uint8_t> bytes);

}  // namespace zarnu_ruby::prism
