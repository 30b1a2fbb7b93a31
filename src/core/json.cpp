#include "core/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/utf8.hpp"

namespace zarnu_core::json {

// ---------------------------------------------------------------- Object

Value& Object::insert(std::string key, Value value) {
    for (Member& m : members_) {
        if (m.key == key) {
            m.value = std::move(value);
            return m.value;
        }
    }
    members_.push_back(Member{std::move(key), std::move(value)});
    return members_.back().value;
}

Value& Object::push_back(std::string key, Value value) {
    members_.push_back(Member{std::move(key), std::move(value)});
    return members_.back().value;
}

const Value* Object::find(std::string_view key) const noexcept {
    for (const Member& m : members_) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

Value* Object::find(std::string_view key) noexcept {
    for (Member& m : members_) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

// ---------------------------------------------------------------- Value

namespace {

bool is_nonempty_container(const Value& v) noexcept {
    if (v.is_array()) return !v.as_array().empty();
    if (v.is_object()) return !v.as_object().empty();
    return false;
}

// A copy of v in which containers are empty but have room for v's items.
Value shallow_copy(const Value& v) {
    if (v.is_array()) {
        Array a;
        a.reserve(v.as_array().size());
        return Value(std::move(a));
    }
    if (v.is_object()) {
        Object o;
        o.reserve(v.as_object().size());
        return Value(std::move(o));
    }
    switch (v.type()) {
        case Value::Type::Null: return Value();
        case Value::Type::Bool: return Value(v.as_bool());
        case Value::Type::Int: return Value(v.as_int());
        case Value::Type::UInt: return Value(v.as_uint());
        case Value::Type::Float: return Value(v.as_float());
        case Value::Type::String: return Value(v.as_string());
        default: return Value();
    }
}

bool has_nested_container(const Value& v) noexcept {
    if (v.is_array()) {
        for (const Value& child : v.as_array()) {
            if (is_nonempty_container(child)) return true;
        }
    } else if (v.is_object()) {
        for (const Member& m : v.as_object()) {
            if (is_nonempty_container(m.value)) return true;
        }
    }
    return false;
}

// The slots of a container being taken apart: the elements of an array, the
// member values of an object.
std::size_t slot_count(Value& v) noexcept { return v.is_array() ? v.as_array().size() : v.as_object().size(); }
Value& slot(Value& v, std::size_t i) noexcept { return v.is_array() ? v.as_array()[i] : v.as_object()[i].value; }
void pop_slot(Value& v) noexcept {
    if (v.is_array()) {
        v.as_array().pop_back();
    } else {
        v.as_object().pop_back();
    }
}

}  // namespace

// Takes the nest apart from the back, one container at a time, without
// recursion and without allocating (a destructor must not fail for want of
// memory): the container being emptied is parked in the first slot of the
// nested container taken up next, whose first value takes the parked slot.
void Value::release_nested() noexcept {
    if (!has_nested_container(*this)) return;
    Value work(std::move(*this));
    while (slot_count(work) > 0) {
        Value& last = slot(work, slot_count(work) - 1);
        if (!is_nonempty_container(last)) {
            pop_slot(work);
            continue;
        }
        if (slot_count(work) == 1) {
            // Only the nested container is left: it becomes the work.
            Value inner(std::move(last));
            work = std::move(inner);
            continue;
        }
        Value inner(std::move(last));
        last = std::move(slot(inner, 0));
        slot(inner, 0) = std::move(work);
        work = std::move(inner);
    }
}

Value::~Value() { release_nested(); }

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // other may live inside this value: detach it before dismantling.
        Value incoming(std::move(other));
        release_nested();
        data_ = std::move(incoming.data_);
        incoming.data_ = nullptr;
    }
    return *this;
}

Value::Value(const Value& other) : Value(shallow_copy(other)) {
    // Pairs of (source, copy); every copied container was reserved to its
    // final size, so pointers to its items stay valid while it is filled.
    std::vector<std::pair<const Value*, Value*>> work{{&other, this}};
    while (!work.empty()) {
        auto [src, dst] = work.back();
        work.pop_back();
        if (src->is_array()) {
            Array& out = dst->as_array();
            for (const Value& child : src->as_array()) {
                out.push_back(shallow_copy(child));
                if (is_nonempty_container(child)) work.emplace_back(&child, &out.back());
            }
        } else if (src->is_object()) {
            Object& out = dst->as_object();
            for (const Member& m : src->as_object()) {
                out.members_.push_back(Member{m.key, shallow_copy(m.value)});
                if (is_nonempty_container(m.value)) work.emplace_back(&m.value, &out.members_.back().value);
            }
        }
    }
}

Value& Value::operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
}

// ---------------------------------------------------------------- writers

namespace {

constexpr char kHex[] = "0123456789abcdef";

void write_int(std::int64_t v, std::string& out) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void write_uint(std::uint64_t v, std::string& out) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// "\\u" and four lower-case hexadecimal digits, for a code point below U+10000.
std::string fmt_unicode_escape(char32_t code) {
    std::string out = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
    return out;
}

void newline_indent(std::string& out, std::size_t depth) {
    out += '\n';
    out.append(depth * 2, ' ');
}

}  // namespace

void write_string(std::string_view text, std::string& out) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the longest run that needs no attention in one go.
        std::size_t run = i;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c == '#' || c >= 0x7F) break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '#') {
            // The same value without "##[", which a CI runner reading the
            // output would take for a command.
            const bool command = i > 0 && text[i - 1] == '#' && i + 1 < text.size() && text[i + 1] == '[';
            out += command ? "\\u0023" : "#";
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (std::size_t len = utf8::sequence_length(text, i)) {
                const char32_t code = utf8::decode(text, i, len);
                // C1 controls (a terminal's control sequences), marks that
                // reorder the text shown around them, and line separators,
                // as escapes of the same value.
                if (code <= 0x9F || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
                    code == 0x2028 || code == 0x2029) {
                    out += fmt_unicode_escape(code);
                } else {
                    out.append(text.data() + i, len);
                }
                i += len;
            } else {
                out += utf8::kReplacement;
                i += utf8::ill_formed_length(text, i);
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
                break;
        }
        ++i;
    }
    out += '"';
}

void write_float(double value, std::string& out) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Shortest round-trip digits in scientific form: "-d.ddde+XX".
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    if (!sci.empty() && sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t e_pos = sci.find('e');
    char digit_buf[24];
    std::size_t digit_count = 0;
    for (char ch : sci.substr(0, e_pos)) {
        if (ch != '.') digit_buf[digit_count++] = ch;
    }
    const std::string_view digits(digit_buf, digit_count);
    int exponent = 0;
    std::string_view exp_text = sci.substr(e_pos + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    if (exponent >= -5 && exponent <= 15) {
        if (exponent >= 0) {
            const auto int_len = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= int_len) {
                out += digits;
                out.append(int_len - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, int_len);
                out += '.';
                out += digits.substr(int_len);
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "e-" : "e+";
    write_int(exponent < 0 ? -static_cast<std::int64_t>(exponent) : exponent, out);
}

// ---------------------------------------------------------------- Writer

void Writer::open(char bracket, bool is_array) {
    before_value();
    out_ += bracket;
    levels_.push_back(Level{is_array, false});
}

void Writer::end() {
    const Level level = levels_.back();
    levels_.pop_back();
    if (level.has_items && pretty_) newline_indent(out_, levels_.size());
    out_ += level.is_array ? ']' : '}';
}

void Writer::next_item() {
    if (spill_ && out_.size() >= spill_bytes_) {
        spill_(out_);
        out_.clear();
    }
    Level& level = levels_.back();
    if (level.has_items) out_ += ',';
    level.has_items = true;
    if (pretty_) newline_indent(out_, levels_.size());
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
    } else if (!levels_.empty()) {
        next_item();
    }
}

void Writer::key(std::string_view name) {
    next_item();
    write_string(name, out_);
    out_ += pretty_ ? ": " : ":";
    after_key_ = true;
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void Writer::integer(std::int64_t v) {
    before_value();
    write_int(v, out_);
}

void Writer::unsigned_integer(std::uint64_t v) {
    before_value();
    write_uint(v, out_);
}

void Writer::floating(double v) {
    before_value();
    write_float(v, out_);
}

void Writer::string(std::string_view text) {
    before_value();
    write_string(text, out_);
}

void Writer::value(const Value& v) {
    // One frame per open container: the container and its next item.
    struct Frame {
        const Value* container;
        std::size_t next;
    };
    std::vector<Frame> stack;
    const auto start = [&](const Value& item) {
        switch (item.type()) {
            case Value::Type::Null: null(); break;
            case Value::Type::Bool: boolean(item.as_bool()); break;
            case Value::Type::Int: integer(item.as_int()); break;
            case Value::Type::UInt: unsigned_integer(item.as_uint()); break;
            case Value::Type::Float: floating(item.as_float()); break;
            case Value::Type::String: string(item.as_string()); break;
            case Value::Type::Array:
                begin_array();
                stack.push_back(Frame{&item, 0});
                break;
            case Value::Type::Object:
                begin_object();
                stack.push_back(Frame{&item, 0});
                break;
        }
    };
    start(v);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Value& container = *top.container;
        const std::size_t count = container.is_array() ? container.as_array().size() : container.as_object().size();
        if (top.next == count) {
            stack.pop_back();
            end();
            continue;
        }
        const std::size_t at = top.next++;
        if (container.is_array()) {
            start(container.as_array()[at]);  // may invalidate top
        } else {
            const Member& m = container.as_object()[at];
            key(m.key);
            start(m.value);
        }
    }
}

// ---------------------------------------------------------------- ValueBuilder

void ValueBuilder::floating(double v) { place(std::isfinite(v) ? Value(v) : Value()); }

Value& ValueBuilder::place(Value v) {
    if (open_.empty()) {
        root_ = std::move(v);
        return root_;
    }
    Value& container = *open_.back();
    if (container.is_array()) {
        container.as_array().push_back(std::move(v));
        return container.as_array().back();
    }
    return container.as_object().push_back(std::move(key_), std::move(v));
}

void write(const Value& value, std::string& out, bool pretty) {
    Writer writer(out, pretty);
    writer.value(value);
}

std::string to_string(const Value& value) {
    std::string out;
    write(value, out, false);
    return out;
}

std::string to_string_pretty(const Value& value) {
    std::string out;
    write(value, out, true);
    return out;
}

}  // namespace zarnu_core::json
