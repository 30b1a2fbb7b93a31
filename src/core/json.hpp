#pragma once
// A small JSON value tree whose objects keep their members in insertion
// order, with the compact and pretty writers used by every JSON output.
//
// Copying, destroying and writing never recurse per nesting level, so values
// nested hundreds of thousands of levels deep are safe.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarnu_core::json {

class Value;
struct Member;

using Array = std::vector<Value>;

// Members in insertion order; a key occurs at most once.
class Object {
public:
    using Members = std::vector<Member>;

    // Appends the member, or replaces the value of an existing key in place.
    // Returns the stored value.
    Value& insert(std::string key, Value value);
    // Appends without looking for the key: for builders whose keys are
    // distinct by construction (a metric set, say); a repeated key would be
    // written twice.
    Value& push_back(std::string key, Value value);
    const Value* find(std::string_view key) const noexcept;
    Value* find(std::string_view key) noexcept;

    std::size_t size() const noexcept { return members_.size(); }
    bool empty() const noexcept { return members_.empty(); }
    void reserve(std::size_t n) { members_.reserve(n); }
    Members::const_iterator begin() const noexcept { return members_.begin(); }
    Members::const_iterator end() const noexcept { return members_.end(); }
    Members::iterator begin() noexcept { return members_.begin(); }
    Members::iterator end() noexcept { return members_.end(); }
    const Member& operator[](std::size_t i) const noexcept { return members_[i]; }
    Member& operator[](std::size_t i) noexcept { return members_[i]; }
    // Drops the last member.
    void pop_back() noexcept { members_.pop_back(); }

private:
    friend class Value;
    Members members_;
};

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };

    Value() noexcept : data_(nullptr) {}
    Value(std::nullptr_t) noexcept : data_(nullptr) {}
    Value(bool b) noexcept : data_(b) {}
    template <std::signed_integral T>
        requires(!std::same_as<T, bool>)
    Value(T v) noexcept : data_(static_cast<std::int64_t>(v)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    Value(T v) noexcept : data_(static_cast<std::uint64_t>(v)) {}
    Value(double v) noexcept : data_(v) {}
    Value(std::string s) noexcept : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(json::Array a) noexcept : data_(std::move(a)) {}
    Value(json::Object o) noexcept : data_(std::move(o)) {}

    Value(const Value& other);
    Value(Value&& other) noexcept : data_(std::move(other.data_)) { other.data_ = nullptr; }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    static Value array() { return Value(json::Array{}); }
    static Value object() { return Value(json::Object{}); }

    Type type() const noexcept { return static_cast<Type>(data_.index()); }
    bool is_null() const noexcept { return type() == Type::Null; }
    bool is_array() const noexcept { return type() == Type::Array; }
    bool is_object() const noexcept { return type() == Type::Object; }

    // Accessors; calling the wrong one throws std::bad_variant_access.
    bool as_bool() const { return std::get<bool>(data_); }
    std::int64_t as_int() const { return std::get<std::int64_t>(data_); }
    std::uint64_t as_uint() const { return std::get<std::uint64_t>(data_); }
    double as_float() const { return std::get<double>(data_); }
    const std::string& as_string() const { return std::get<std::string>(data_); }
    const json::Array& as_array() const { return std::get<json::Array>(data_); }
    json::Array& as_array() { return std::get<json::Array>(data_); }
    const json::Object& as_object() const { return std::get<json::Object>(data_); }
    json::Object& as_object() { return std::get<json::Object>(data_); }

private:
    // Hands nested containers to an explicit work list so that destruction
    // does not recurse.
    void release_nested() noexcept;

    // The alternatives follow the order of Type.
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, json::Array, json::Object>
        data_;
};

struct Member {
    std::string key;
    Value value;
};

// Writes JSON text one token at a time, in the forms of `write` below, so a
// large document needs no value tree first. Inside an object every value
// follows its key(); the caller keeps the nesting balanced.
class Writer {
public:
    Writer(std::string& out, bool pretty) noexcept : out_(out), pretty_(pretty) {}

    void begin_object() { open('{', false); }
    void begin_array() { open('[', true); }
    // Closes the innermost open container: {} or [] when it stayed empty.
    void end();
    void key(std::string_view name);

    void null();
    void boolean(bool b);
    void integer(std::int64_t v);
    void unsigned_integer(std::uint64_t v);
    // Not finite: null.
    void floating(double v);
    void string(std::string_view text);
    // A whole value tree; its depth costs no call stack.
    void value(const Value& v);

    // The text written so far; a caller may hand it on and clear it between
    // tokens.
    std::string& buffer() noexcept { return out_; }
    // From now on, before an item once the text holds at least `bytes`, the
    // text goes to `spill` and is cleared: a large document is never held
    // whole.
    void spill_to(std::function<void(std::string_view)> spill, std::size_t bytes) {
        spill_ = std::move(spill);
        spill_bytes_ = bytes;
    }

private:
    struct Level {
        bool is_array;
        bool has_items;
    };
    void open(char bracket, bool is_array);
    // The separator and indentation before an item of the innermost container.
    void next_item();
    void before_value();

    std::string& out_;
    bool pretty_;
    bool after_key_ = false;
    std::vector<Level> levels_;
    std::function<void(std::string_view)> spill_;
    std::size_t spill_bytes_ = 0;
};

// The events of Writer, building a value tree instead of text: for code
// that serves both forms from one description.
class ValueBuilder {
public:
    void begin_object() { open(Value::object()); }
    void begin_array() { open(Value::array()); }
    void end() { open_.pop_back(); }
    void key(std::string_view name) { key_.assign(name); }

    void null() { place(Value()); }
    void boolean(bool b) { place(Value(b)); }
    void integer(std::int64_t v) { place(Value(v)); }
    void unsigned_integer(std::uint64_t v) { place(Value(v)); }
    void floating(double v);
    void string(std::string_view text) { place(Value(text)); }
    void value(const Value& v) { place(Value(v)); }

    // The finished value; the builder is spent.
    Value take() && { return std::move(root_); }

private:
    Value& place(Value v);
    void open(Value container) { open_.push_back(&place(std::move(container))); }

    Value root_;
    // The open containers, outermost first. Only the innermost grows, so
    // the pointers to the others stay valid.
    std::vector<Value*> open_;
    std::string key_;
};

// Compact text: no white space between tokens.
std::string to_string(const Value& value);
// Pretty text: two spaces per level, one member per line, ": " after keys,
// [] and {} for empty containers; no trailing line break.
std::string to_string_pretty(const Value& value);
// Appends the compact or pretty text of value to out.
void write(const Value& value, std::string& out, bool pretty);

// The value forms the writers use, for callers that print single values.
// A string in quotes: quotation mark, backslash and control characters are
// escaped, and so are DEL, the C1 controls, the marks that reorder text, the
// line and paragraph separators and the second "#" of "##[" (as \u escapes
// of the same value); bytes that are not valid UTF-8 are written as U+FFFD.
void write_string(std::string_view text, std::string& out);
// The shortest decimal that reads back as the same double: plain notation
// with a fraction when the decimal exponent lies in [-5, 15], otherwise
// mantissa, "e", sign and exponent (1e+16, 1.5e-7); null when not finite.
void write_float(double value, std::string& out);

}  // namespace zarnu_core::json
