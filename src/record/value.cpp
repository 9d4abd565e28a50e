/*
 * A JSON tree held in one variant, with its conversions to and from JSON text. Non-negative
 * integers sit in the unsigned alternative and negative ones in the signed, and object members
 * stay sorted with unique keys, so comparing two variants compares two trees and lookup is a
 * binary search. read_value builds a tree from a Reader by recursion; write_value walks one into a
 * Writer the same way.
 */
#include "record/value.h"

#include "base/panic.h"
#include "record/reader.h"
#include "record/writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace record {
namespace {

// Orders a member against a bare key for std::lower_bound. It must agree with the sort in the
// Object constructor, or find and set would miss members that are there.
bool key_less(const Value::Member& m, std::string_view key) {
    return m.key < key;
}

}  // namespace

Value::Value(std::nullptr_t) {}
Value::Value(bool v) : v_(v) {}
Value::Value(std::string_view v) : v_(std::string(v)) {}
// Without this overload a string literal would pick the bool constructor, since pointer to bool is
// a built-in conversion. The pointer must not be null.
Value::Value(const char* v) : v_(std::string(v)) {}
Value::Value(std::string v) : v_(std::move(v)) {}
Value::Value(Array v) : v_(std::move(v)) {}
void Value::set_int(std::int64_t v) {
    v_ = v;
}
void Value::set_uint(std::uint64_t v) {
    v_ = v;
}
bool Value::is_null() const {
    return v_.index() == 0;
}
const std::string* Value::as_string() const {
    return std::get_if<std::string>(&v_);
}
const Value::Array* Value::as_array() const {
    return std::get_if<Array>(&v_);
}
Value::Array* Value::as_array() {
    return std::get_if<Array>(&v_);
}
const Value::Object* Value::as_object() const {
    return std::get_if<Object>(&v_);
}
// Alternatives must match before contents are compared, so the integer 1 and the float 1.0 are
// different values.
bool Value::operator==(const Value& other) const {
    return v_ == other.v_;
}

Value::Value(double v) {
    if (std::isfinite(v)) v_ = v;
}

Value::Value(Object v) {
    // Stability keeps members of one key in the order given, so the last of a run is the latest:
    // b=1, a=2, b=3 sorts to a=2, b=1, b=3 and ends as a=2, b=3.
    std::stable_sort(v.begin(), v.end(),
                     [](const Member& a, const Member& b) { return a.key < b.key; });
    // Of equal keys keep the last.
    Object unique;
    unique.reserve(v.size());
    for (auto& m : v) {
        if (!unique.empty() && unique.back().key == m.key) {
            unique.back() = std::move(m);
        } else {
            unique.push_back(std::move(m));
        }
    }
    v_ = std::move(unique);
}

Value::Kind Value::kind() const {
    // The cases follow the order of the variant's alternatives in the header; both integer
    // alternatives, 2 and 3, are Int.
    switch (v_.index()) {
        case 0:
            return Kind::Null;
        case 1:
            return Kind::Bool;
        case 2:
        case 3:
            return Kind::Int;
        case 4:
            return Kind::Float;
        case 5:
            return Kind::String;
        case 6:
            return Kind::Array;
        default:
            return Kind::Object;
    }
}

std::optional<bool> Value::as_bool() const {
    if (const bool* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (const auto* u = std::get_if<std::uint64_t>(&v_)) {
        // 9223372036854775807 still fits; one more gives no value instead of wrapping to a
        // negative.
        if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(*u);
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const {
    if (const auto* u = std::get_if<std::uint64_t>(&v_)) return *u;
    return std::nullopt;
}

std::optional<double> Value::as_f64() const {
    if (const auto* d = std::get_if<double>(&v_)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
    return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
    const auto* obj = std::get_if<Object>(&v_);
    if (obj == nullptr) return nullptr;
    const auto it = std::lower_bound(obj->begin(), obj->end(), key, key_less);
    return it != obj->end() && it->key == key ? &it->value : nullptr;
}

Value* Value::find(std::string_view key) {
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

void Value::set(std::string_view key, Value v) {
    auto* obj = std::get_if<Object>(&v_);
    if (obj == nullptr) base::panic("record::Value::set on a value that is not an object");
    // Inserting at the lower bound keeps the keys sorted. It can move other members, so pointers
    // from find do not survive it.
    const auto it = std::lower_bound(obj->begin(), obj->end(), key, key_less);
    if (it != obj->end() && it->key == key) {
        it->value = std::move(v);
    } else {
        obj->insert(it, Member{std::string(key), std::move(v)});
    }
}

void write_value(Writer& out, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            out.write_null();
            return;
        case Value::Kind::Bool:
            out.write_bool(*v.as_bool());
            return;
        case Value::Kind::Int:
            // Unsigned first: it covers zero and up, past the signed maximum too. What is left is
            // negative, so as_i64 has a value.
            if (const auto u = v.as_u64()) {
                out.write_u64(*u);
            } else {
                out.write_i64(*v.as_i64());
            }
            return;
        case Value::Kind::Float:
            out.write_f64(*v.as_f64());
            return;
        case Value::Kind::String:
            out.write_string(*v.as_string());
            return;
        case Value::Kind::Array:
            out.begin_array();
            for (const auto& e : *v.as_array()) write_value(out, e);
            out.end_array();
            return;
        case Value::Kind::Object:
            out.begin_object();
            for (const auto& m : *v.as_object()) {
                out.key(m.key);
                write_value(out, m.value);
            }
            out.end_object();
            return;
    }
}

// Peeks at the kind of the next value and builds that kind, calling itself for nested values. On
// failure inside a bool, string, array or object, out keeps its old value, because it is assigned
// last.
bool read_value(Reader& in, Value& out) {
    switch (in.peek()) {
        case Reader::Kind::Null:
            out = Value();
            return in.read_null();
        case Reader::Kind::Bool: {
            bool b = false;
            if (!in.read_bool(b)) return false;
            out = Value(b);
            return true;
        }
        case Reader::Kind::Number:
            return in.read_number(out);
        case Reader::Kind::String: {
            std::string s;
            if (!in.read_string(s)) return false;
            out = Value(std::move(s));
            return true;
        }
        case Reader::Kind::Array: {
            Value::Array items;
            if (!in.begin_array("any valid JSON value")) return false;
            while (in.next_element()) {
                items.emplace_back();
                if (!read_value(in, items.back())) return false;
            }
            // A false from next_element is not proof of a proper end, so the reader is asked
            // before the items are kept.
            if (!in.ok()) return false;
            out = Value(std::move(items));
            return true;
        }
        case Reader::Kind::Object: {
            Value::Object members;
            if (!in.begin_object("any valid JSON value")) return false;
            std::string_view key;
            while (in.next_key(key)) {
                // The key is copied because the tree must own its text; sorting and dropping
                // repeated keys waits for the Value constructor below.
                members.push_back(Value::Member{std::string(key), Value()});
                if (!read_value(in, members.back().value)) return false;
            }
            if (!in.ok()) return false;
            out = Value(std::move(members));
            return true;
        }
        case Reader::Kind::None:
            break;
    }
    return in.invalid_type("any valid JSON value");
}

}  // namespace record
