#include "languages/ruby/reader.hpp"

#include <cstring>

namespace zarnu_ruby::prism {

std::optional<std::string_view> Tree::constant(NodeRef n, std::uint8_t f) const noexcept {
    const std::uint32_t index = fields_[nodes_[n].fields + f].a;
    if (index == kNoNode) return std::nullopt;
    const Constant& c = constants_[index];
    return std::string_view(c.data, c.size);
}

namespace {

// A malformed result (which a sound module never writes) ends the read.
struct Malformed {};

class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t byte() {
        if (at_ >= bytes_.size()) throw Malformed{};
        return bytes_[at_++];
    }
    std::uint8_t peek() const {
        if (at_ >= bytes_.size()) throw Malformed{};
        return bytes_[at_];
    }
    std::uint32_t varint() {
        std::uint32_t result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = byte();
            result |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return result;
        }
        throw Malformed{};
    }
    std::uint32_t u32() {
        if (bytes_.size() - at_ < 4 || at_ > bytes_.size()) throw Malformed{};
        std::uint32_t v = static_cast<std::uint32_t>(bytes_[at_]) | static_cast<std::uint32_t>(bytes_[at_ + 1]) << 8 |
                          static_cast<std::uint32_t>(bytes_[at_ + 2]) << 16 |
                          static_cast<std::uint32_t>(bytes_[at_ + 3]) << 24;
        at_ += 4;
        return v;
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (n > bytes_.size() - at_) throw Malformed{};
        auto out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }
    void skip(std::size_t n) { take(n); }
    Location location() {
        const std::uint32_t start = varint();
        return Location{start, varint()};
    }
    std::optional<Location> optional_location() {
        if (byte() == 0) return std::nullopt;
        return location();
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

class Reader {
public:
    Reader(std::string_view source, std::span<const std::uint8_t> bytes) : source_(source), bytes_(bytes), in_(bytes) {}

    ParseResult read() {
        ParseResult out;
        auto magic = in_.take(5);
        if (std::memcmp(magic.data(), "PRISM", 5) != 0) throw Malformed{};
        for (std::uint8_t part : kVersion) {
            if (in_.byte() != part) throw Malformed{};
        }
        if (in_.byte() != 0) throw Malformed{};  // locations are always included
        in_.skip(in_.varint());                  // encoding name
        in_.varint();                            // start line
        for (std::uint32_t n = in_.varint(); n > 0; --n) in_.varint();  // line offsets
        const std::uint32_t comments = in_.varint();
        for (std::uint32_t i = 0; i < comments; ++i) {
            in_.varint();  // inline or embedded document
            out.comments.push_back(in_.location());
        }
        for (std::uint32_t n = in_.varint(); n > 0; --n) {  // magic comments
            in_.location();
            in_.location();
        }
        in_.optional_location();  // __END__ data
        const std::uint32_t errors = in_.varint();
        for (std::uint32_t i = 0; i < errors; ++i) {
            in_.varint();  // type
            auto message = in_.take(in_.varint());
            out.errors.emplace_back(reinterpret_cast<const char*>(message.data()), message.size());
            if (out.errors.back() == kNestingTooDeep) {
                out.nesting_too_deep = true;
                return out;
            }
            in_.location();
            in_.byte();  // level
        }
        for (std::uint32_t n = in_.varint(); n > 0; --n) {  // warnings
            in_.varint();
            in_.skip(in_.varint());
            in_.location();
            in_.byte();
        }
        const std::uint32_t pool = in_.u32();
        read_constants(pool, in_.varint(), out.tree);
        read_nodes(out.tree);
        return out;
    }

private:
    void read_constants(std::uint32_t offset, std::uint32_t count, Tree& tree) {
        if (offset > bytes_.size() || (bytes_.size() - offset) / 8 < count) throw Malformed{};
        tree.constants_.reserve(count);
        Cursor pool(bytes_.subspan(offset));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t start = pool.u32();
            const std::uint32_t length = pool.u32();
            if ((start & 0x80000000u) != 0) {  // owned by the result
                start &= 0x7FFFFFFFu;
                if (start > bytes_.size() || bytes_.size() - start < length) throw Malformed{};
                tree.constants_.push_back({reinterpret_cast<const char*>(bytes_.data()) + start, length});
            } else {
                if (start > source_.size() || source_.size() - start < length) throw Malformed{};
                tree.constants_.push_back({source_.data() + start, length});
            }
        }
    }

    std::uint32_t constant_index(std::uint32_t id, std::size_t count) {
        if (id == 0 || id > count) throw Malformed{};
        return id - 1;
    }

    // Reads one node's header and makes room for its fields.
    NodeRef begin_node(Tree& tree) {
        const std::uint8_t type = in_.byte();
        if (type == 0 || type >= kNodeTypeCount) throw Malformed{};
        in_.varint();  // node id
        const Location where = in_.location();
        const NodeLayout& layout = kNodeLayouts[type];
        in_.skip(layout.skipped);
        in_.varint();  // flags
        const auto ref = static_cast<NodeRef>(tree.nodes_.size());
        tree.nodes_.push_back({where.start, where.length, static_cast<std::uint32_t>(tree.fields_.size()),
                               static_cast<NodeType>(type)});
        tree.fields_.resize(tree.fields_.size() + layout.field_count, Tree::Field{kNoNode, 0});
        return ref;
    }

    // Pre-order with an explicit stack: a frame is a node whose fields are
    // being read; a node field or list entry pushes the child's frame.
    void read_nodes(Tree& tree) {
        struct Frame {
            NodeRef node;
            std::uint8_t next_field;
            std::uint32_t list_slot;       // next entry of the list being read
            std::uint32_t list_remaining;  // entries still to read in it
        };
        const std::size_t constants = tree.constants_.size();
        // A node takes about 16 serialized bytes and has about 3 fields:
        // room for more than that is reserved once (pages never written
        // cost nothing) instead of growing the lists by copies.
        tree.nodes_.reserve(bytes_.size() / 8);
        tree.fields_.reserve(bytes_.size() / 2);
        tree.lists_.reserve(bytes_.size() / 8);
        std::vector<Frame> stack;
        stack.push_back({begin_node(tree), 0, 0, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.list_remaining > 0) {
                const std::uint32_t slot = top.list_slot++;
                --top.list_remaining;
                const NodeRef child = begin_node(tree);
                tree.lists_[slot] = child;
                stack.push_back({child, 0, 0, 0});
                continue;
            }
            const NodeLayout& layout = kNodeLayouts[static_cast<std::uint8_t>(tree.nodes_[top.node].type)];
            if (top.next_field == layout.field_count) {
                stack.pop_back();
                continue;
            }
            const std::uint8_t f = top.next_field++;
            const std::size_t at = tree.nodes_[top.node].fields + f;
            switch (layout.fields[f]) {
                case FieldKind::Node:
                case FieldKind::OptionalNode: {
                    if (layout.fields[f] == FieldKind::OptionalNode && in_.peek() == 0) {
                        in_.byte();
                        break;
                    }
                    const NodeRef child = begin_node(tree);
                    tree.fields_[at].a = child;
                    stack.push_back({child, 0, 0, 0});
                    break;
                }
                case FieldKind::NodeList: {
                    const std::uint32_t count = in_.varint();
                    const auto first = static_cast<std::uint32_t>(tree.lists_.size());
                    if (count > bytes_.size()) throw Malformed{};
                    tree.lists_.resize(tree.lists_.size() + count, kNoNode);
                    tree.fields_[at] = {first, count};
                    top.list_slot = first;
                    top.list_remaining = count;
                    break;
                }
                case FieldKind::Constant: tree.fields_[at].a = constant_index(in_.varint(), constants); break;
                case FieldKind::OptionalConstant: {
                    const std::uint32_t id = in_.varint();
                    if (id != 0) tree.fields_[at].a = constant_index(id, constants);
                    break;
                }
                case FieldKind::ConstantList:
                    for (std::uint32_t n = in_.varint(); n > 0; --n) constant_index(in_.varint(), constants);
                    break;
                case FieldKind::Location: {
                    const Location l = in_.location();
                    tree.fields_[at] = {l.start, l.length};
                    break;
                }
                case FieldKind::OptionalLocation:
                    if (auto l = in_.optional_location()) tree.fields_[at] = {l->start, l->length};
                    break;
                case FieldKind::String:
                    if (in_.byte() == 1) {
                        in_.varint();
                        in_.varint();
                    } else {
                        in_.skip(in_.varint());
                    }
                    break;
                case FieldKind::Integer: {
                    in_.byte();  // sign
                    const std::uint32_t words = in_.varint();
                    in_.varint();
                    for (std::uint32_t i = 1; i < words; ++i) in_.varint();
                    break;
                }
                case FieldKind::Double: in_.skip(8); break;
                case FieldKind::UInt32: tree.fields_[at].a = in_.varint(); break;
                case FieldKind::UInt8: tree.fields_[at].a = in_.byte(); break;
            }
        }
    }

    std::string_view source_;
    std::span<const std::uint8_t> bytes_;
    Cursor in_;
};

std::optional<ParseResult> read_serialized(std::string_view source, std::span<const std::uint8_t> bytes) {
    try {
        return Reader(source, bytes).read();
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

}  // namespace zarnu_ruby::prism
