// A JSON value tree: null, boolean, integer, float, text, array, or object
// whose keys are kept sorted by their bytes (each key once).
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace record {

class Reader;
class Writer;

class Value {
  public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Float, String, Array, Object };

    struct Member;
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;  // sorted by key bytes

    Value() = default;
    Value(std::nullptr_t);
    Value(bool v);
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char8_t> &&
             !std::same_as<I, char16_t> && !std::same_as<I, char32_t> && !std::same_as<I, wchar_t>)
        Value(I v) {
        if constexpr (std::is_signed_v<I>) {
            if (v < 0) {
                set_int(static_cast<std::int64_t>(v));
                return;
            }
        }
        set_uint(static_cast<std::uint64_t>(v));
    }
    // A value that is not finite is null.
    Value(double v);
    Value(std::string v);
    Value(std::string_view v);
    Value(const char* v);
    Value(Array v);
    // Sorts the members; of a key given twice, the later member stays.
    Value(Object v);

    Kind kind() const;
    bool is_null() const;

    // The value when it has that kind; a number reads as an integer only when
    // it is a JSON integer in range, and any number reads as a double.
    std::optional<bool> as_bool() const;
    std::optional<std::int64_t> as_i64() const;
    std::optional<std::uint64_t> as_u64() const;
    std::optional<double> as_f64() const;
    const std::string* as_string() const;
    const Array* as_array() const;
    Array* as_array();
    const Object* as_object() const;

    // An object's member by key, or null when absent or not an object.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Adds or replaces an object's member; panics unless this is an object.
    void set(std::string_view key, Value v);

    bool operator==(const Value& other) const;

  private:
    void set_int(std::int64_t v);
    void set_uint(std::uint64_t v);

    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array,
                 Object>
        v_;
};

struct Value::Member {
    std::string key;
    Value value;

    bool operator==(const Member&) const = default;
};

// Writes the tree as JSON text.
void write_value(Writer& out, const Value& v);
// Reads any JSON value into a tree.
bool read_value(Reader& in, Value& out);

}  // namespace record
