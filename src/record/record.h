// The record codec: strict JSON for every saved record.
//
// A record declares its keys once, in a table, and both the reader and the
// writer are driven from it. Include this header in .cpp files only; headers
// declare the two codec functions with record/fwd.h (and enum names with
// record/names.h).
//
//     // cheats.h
//     #include "record/fwd.h"
//     struct CheatState {
//         bool used = false;
//         bool god = false;
//         std::uint32_t speed = 0;
//         bool noclip = false;
//         std::optional<std::string> note;
//         bool operator==(const CheatState&) const = default;
//     };
//     void to_json(record::Writer& out, const CheatState& v);
//     bool from_json(record::Reader& in, CheatState& v);
//
//     // cheats.cpp
//     #include "record/record.h"
//     namespace {
//     constexpr auto CHEAT_STATE = record::table<CheatState>(
//         "CheatState",
//         record::key("used", &CheatState::used),
//         record::key("god", &CheatState::god),
//         record::key("speed", &CheatState::speed),
//         record::key("noclip", &CheatState::noclip).or_default(),
//         record::key("note", &CheatState::note).omit_empty());
//     }
//     void to_json(record::Writer& out, const CheatState& v) { CHEAT_STATE.write(out, v); }
//     bool from_json(record::Reader& in, CheatState& v) { return CHEAT_STATE.read(in, v); }
//
//     // anywhere
//     std::string text = record::to_text(state);  // {"used":false,"god":false,...}
//     base::Result<CheatState, record::Error> back = record::from_text<CheatState>(text);
//     if (!back) diag::log("cheats: " + record::message(back.error()));
//
// Writing: record::to_text (compact, or {.pretty = true}); record::append_text
// into a reused buffer; record::to_value for the value tree (keys sorted by
// bytes, 32-bit floats widened), which record::to_text writes compactly too.
// WriteOptions::hashing carries the caller's hashing mode to every nested
// writer: record::to_text(game, {.hashing = STATE_HASH}) with keys declared
//     record::key("run_mark", &Game::run_mark)
//         .omit_if([](const std::optional<RunMark>&, const record::WriteOptions& o) {
//             return o.hashing == STATE_HASH;
//         })
// State hashes are record::fnv1a64 over the compact text (record/hash.h).
//
// Reading: record::from_text (the whole text is one value), record::from_value
// (errors without a position), record::parse (any JSON as a tree). A nested
// reader's error passes through unchanged. Errors read like
// "missing field `speed` at line 1 column 25" (for {"used":true,"god":false});
// record::message gives that text.
//
// Keys, in the table's order (which is the written order and the order of
// the array form):
//   required        the default; a missing key fails with "missing field `k`".
//                   A std::optional member is the exception: a missing key is
//                   none in the object form (the array form still needs it).
//   .or_default()   a missing key (or array element) leaves the member as a
//                   default-constructed record has it: put the default in the
//                   member's initializer.
//   .omit_empty()   left out when written while empty (an optional without a
//                   value, an empty container or text); otherwise an empty
//                   optional is written as null.
//   .omit_if(f)     left out when f(member, options) is true: f sees the
//                   writer's options, so keys can be left out in a hashing mode.
//   .read_only()    read but never written (legacy keys).
//   .with(r, w)     custom conversion: bool r(Reader&, M&) and
//                   void w(Writer&, const M&) replace the member type's own.
//
// Reading a record accepts an object (keys in any order; unknown keys skipped,
// even repeated; a known key given twice fails with "duplicate field `k`";
// required keys checked at the end in table order) or an array of the values
// in table order (too short fails with "invalid length n, expected struct X
// with N elements", too long with "trailing characters"). Any other value is
// "invalid type: ..., expected struct X". Reading replaces the whole value.
// Table::read_strict also refuses an unknown key given twice.
//
// Types with a codec out of the box: bool; every fixed-width integer (range
// checked, no floats accepted); float and double (any JSON number; floats are
// written in their shortest form, non-finite as null); std::string (UTF-8);
// std::optional (null); std::vector, std::set (repeats collapse),
// std::array (exact length), std::pair and std::tuple (arrays);
// std::map with text or integer keys (an object; of a key given twice the
// later value stays); record::Value; enums with names (record/names.h), as the
// variant's name; std::variant with names, externally tagged: an alternative
// that is std::monostate or an empty type without a codec is written "Name",
// any other {"Name": payload}. Any other type needs to_json/from_json found by
// argument-dependent lookup, like the record above (a newtype is two one-line
// functions that write and read its one member).
//
// Custom hooks and whole codecs are written against Reader and Writer
// (record/reader.h, record/writer.h): read with the Reader's building blocks,
// return false on the first failure and report errors through the Reader
// (a hook that fails without one gets "invalid value"). Keys of a table are
// printable ASCII without quotation marks or backslashes, each given once;
// a table that breaks this does not compile.
#pragma once

#include "base/panic.h"
#include "base/result.h"
#include "record/hash.h"
#include "record/names.h"
#include "record/reader.h"
#include "record/value.h"
#include "record/writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace record {

// --- Whole texts and trees ---

// Appends the JSON text of `v` to `out` (a buffer that can be reused).
template <class T>
void append_text(std::string& out, const T& v, const WriteOptions& options = {});

template <class T>
std::string to_text(const T& v, const WriteOptions& options = {});

// Reads one value; nothing but white space may follow it.
template <class T>
base::Result<T, Error> from_text(std::string_view text);

// The value-tree form: objects with their keys sorted by bytes, 32-bit floats
// widened to 64 bits.
template <class T>
Value to_value(const T& v, const WriteOptions& options = {});

// Reads a value from a tree; errors carry no position.
template <class T>
base::Result<T, Error> from_value(const Value& v);

// Any JSON text as a tree.
base::Result<Value, Error> parse(std::string_view text);

// --- Implementation ---

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsTuple : std::false_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... A>
struct IsVariant<std::variant<A...>> : std::true_type {};

template <class T>
concept CharType = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, char32_t>;

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !CharType<T>;

template <class T>
concept WriteHook = requires(Writer& w, const T& v) {
    to_json(w, v);
};

template <class T>
concept ReadHook = requires(Reader& r, T& v) {
    { from_json(r, v) } -> std::same_as<bool>;
};

// An alternative written as its bare name.
template <class T>
concept UnitAlternative = std::same_as<T, std::monostate> ||
    (std::is_empty_v<T> && !WriteHook<T> && !ReadHook<T>);

template <class T>
concept Emptiable = IsOptional<T>::value || requires(const T& v) {
    { v.empty() } -> std::convertible_to<bool>;
};

template <class T>
bool is_empty(const T& v) {
    if constexpr (IsOptional<T>::value) {
        return !v.has_value();
    } else {
        return v.empty();
    }
}

template <class>
inline constexpr bool NO_CODEC = false;

template <Integer I>
constexpr std::string_view int_name() {
    constexpr std::string_view S[] = {"i8", "i16", "i32", "i64"};
    constexpr std::string_view U[] = {"u8", "u16", "u32", "u64"};
    constexpr std::size_t k = sizeof(I) == 1 ? 0 : sizeof(I) == 2 ? 1 : sizeof(I) == 4 ? 2 : 3;
    return std::is_signed_v<I> ? S[k] : U[k];
}

// "an array of length 4", "a tuple of size 2", "struct Fog with 4 elements".
std::string length_text(std::string_view before, std::size_t n, std::string_view after);
std::string struct_text(std::string_view name);
// What a value of an enumeration was expected to be: "variant identifier".
std::string enum_text();
std::string duplicate_field(std::string_view key);
std::string missing_field(std::string_view key);
// The index of `key` among `names` (by bytes; `sorted` orders the indexes by
// name), trying `hint` first; names.size() when absent.
std::size_t find_key(std::span<const std::string_view> names, std::span<const std::uint16_t> sorted,
                     std::string_view key, std::size_t hint);
[[noreturn]] void bad_enum(std::string_view type);
// A hook's result: a hook that fails without saying why still leaves an error.
bool hook_result(Reader& r, bool ok);

template <class T>
void write_any(Writer& w, const T& v);
template <class T>
bool read_any(Reader& r, T& v);

template <class K>
void write_map_key(Writer& w, const K& k) {
    if constexpr (std::same_as<K, std::string>) {
        w.key(k);
    } else if constexpr (Integer<K>) {
        char buf[24];
        w.key(std::string_view(buf, std::to_chars(buf, buf + sizeof buf, k).ptr));
    } else {
        static_assert(NO_CODEC<K>, "map keys must be std::string or integers");
    }
}

template <class K>
bool read_map_key(Reader& r, std::string_view text, K& k) {
    if constexpr (std::same_as<K, std::string>) {
        k.assign(text);
        return true;
    } else if constexpr (Integer<K>) {
        const char* end = text.data() + text.size();
        const auto res = std::from_chars(text.data(), end, k);
        if (res.ec == std::errc::result_out_of_range && res.ptr == end) {
            return r.fail_at_key("invalid value: integer `" + std::string(text) + "`, expected " +
                                 std::string(int_name<K>()));
        }
        if (res.ec != std::errc{} || res.ptr != end || text.empty()) {
            return r.fail_at_key("invalid value: expected key to be a number in quotes");
        }
        return true;
    } else {
        static_assert(NO_CODEC<K>, "map keys must be std::string or integers");
    }
}

// Tuples, pairs and std::array: exactly N elements.
template <std::size_t N, class F>
bool read_fixed(Reader& r, std::string_view what, std::string_view unit, F&& element) {
    if (r.peek() != Reader::Kind::Array) {
        return r.invalid_type(length_text(what, N, unit));
    }
    if (!r.begin_array({})) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!r.next_element()) {
            return r.ok() && r.invalid_length(i, length_text(what, N, unit));
        }
        if (!element(i)) return false;
    }
    return r.end_array();
}

template <class V>
void write_variant(Writer& w, const V& v) {
    constexpr auto& names = NAMES<V>;
    if (v.valueless_by_exception()) base::panic("record: writing a valueless variant");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((v.index() == I ? [&] {
             using A = std::variant_alternative_t<I, V>;
             if constexpr (UnitAlternative<A>) {
                 w.write_string(names.items[I]);
             } else {
                 w.begin_object();
                 w.key(names.items[I]);
                 write_any(w, std::get<I>(v));
                 w.end_object();
             }
         }()
                          : void()),
         ...);
    }
    (std::make_index_sequence<std::variant_size_v<V>>{});
}

template <class V, std::size_t I>
bool read_alternative(Reader& r, V& v, bool bare) {
    using A = std::variant_alternative_t<I, V>;
    if constexpr (UnitAlternative<A>) {
        v.template emplace<I>();
        return bare || r.read_null();
    } else {
        if (bare) return r.fail("invalid type: unit variant, expected newtype variant");
        return read_any(r, v.template emplace<I>());
    }
}

template <class V>
bool read_variant(Reader& r, V& v) {
    constexpr auto& names = NAMES<V>;
    constexpr std::size_t N = std::variant_size_v<V>;
    static constexpr auto ALTERNATIVES = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<bool (*)(Reader&, V&, bool), N>{&read_alternative<V, I>...};
    }
    (std::make_index_sequence<N>{});
    std::string_view name;
    switch (r.peek()) {
        case Reader::Kind::String: {
            if (!r.read_string_view(name)) return false;
            const std::size_t i = names.find(name);
            if (i == N) return r.unknown_variant(name, names.items);
            return ALTERNATIVES[i](r, v, true);
        }
        case Reader::Kind::Object: {
            if (!r.begin_object({})) return false;
            if (!r.next_key(name)) {
                return r.ok() && r.fail("invalid value: map, expected map with a single key");
            }
            const std::size_t i = names.find(name);
            if (i == N) return r.fail_at_key(unknown_variant_text(name, names.items));
            if (!ALTERNATIVES[i](r, v, false)) return false;
            if (r.next_key(name)) {
                return r.fail_at_key("invalid value: map, expected map with a single key");
            }
            return r.ok();
        }
        default:
            return r.invalid_type(enum_text());
    }
}

template <class E>
bool read_enum(Reader& r, E& e) {
    using A = Accepted<E>;
    std::string_view name;
    switch (r.peek()) {
        case Reader::Kind::String: {
            if (!r.read_string_view(name)) return false;
            const auto found = A::find(name);
            if (!found) return r.unknown_variant(name, A::NAMES_ALL);
            e = *found;
            return true;
        }
        case Reader::Kind::Object: {
            // {"Name": null}, the one-key form of a variant without data.
            if (!r.begin_object({})) return false;
            if (!r.next_key(name)) {
                return r.ok() && r.fail("invalid value: map, expected map with a single key");
            }
            const auto found = A::find(name);
            if (!found) return r.fail_at_key(unknown_variant_text(name, A::NAMES_ALL));
            if (!r.read_null()) return false;
            e = *found;
            if (r.next_key(name)) {
                return r.fail_at_key("invalid value: map, expected map with a single key");
            }
            return r.ok();
        }
        default:
            return r.invalid_type(enum_text());
    }
}

template <class T>
void write_any(Writer& w, const T& v) {
    if constexpr (std::same_as<T, bool>) {
        w.write_bool(v);
    } else if constexpr (Integer<T>) {
        if constexpr (std::is_signed_v<T>) {
            w.write_i64(v);
        } else {
            w.write_u64(v);
        }
    } else if constexpr (std::same_as<T, float>) {
        w.write_f32(v);
    } else if constexpr (std::same_as<T, double>) {
        w.write_f64(v);
    } else if constexpr (std::same_as<T, std::string>) {
        w.write_string(v);
    } else if constexpr (std::same_as<T, Value>) {
        write_value(w, v);
    } else if constexpr (IsOptional<T>::value) {
        if (v) {
            write_any(w, *v);
        } else {
            w.write_null();
        }
    } else if constexpr (IsVector<T>::value || IsSet<T>::value || IsStdArray<T>::value) {
        w.begin_array();
        for (const auto& e : v) write_any(w, static_cast<const typename T::value_type&>(e));
        w.end_array();
    } else if constexpr (IsTuple<T>::value) {
        w.begin_array();
        std::apply([&](const auto&... e) { (write_any(w, e), ...); }, v);
        w.end_array();
    } else if constexpr (IsMap<T>::value) {
        w.begin_object();
        for (const auto& [k, e] : v) {
            write_map_key(w, k);
            write_any(w, e);
        }
        w.end_object();
    } else if constexpr (NamedEnum<T>) {
        const std::string_view name = to_string(v);
        if (name.empty()) bad_enum(NAMES<T>.type);
        w.write_string(name);
    } else if constexpr (IsVariant<T>::value) {
        static_assert(Named<T>,
                      "declare record_names(const V*) for this std::variant in the "
                      "namespace of one of its alternatives");
        static_assert(NAMES<T>.items.size() == std::variant_size_v<T>,
                      "a std::variant needs one name per alternative");
        write_variant(w, v);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(NO_CODEC<T>, "declare record_names(const E*) for this enum");
    } else if constexpr (WriteHook<T>) {
        to_json(w, v);
    } else {
        static_assert(NO_CODEC<T>, "no JSON codec: declare to_json(record::Writer&, const T&)");
    }
}

template <class T>
bool read_any(Reader& r, T& v) {
    if constexpr (std::same_as<T, bool>) {
        return r.read_bool(v);
    } else if constexpr (Integer<T>) {
        if constexpr (std::is_signed_v<T>) {
            std::int64_t x = 0;
            if (!r.read_i64(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                            int_name<T>())) {
                return false;
            }
            v = static_cast<T>(x);
        } else {
            std::uint64_t x = 0;
            if (!r.read_u64(x, std::numeric_limits<T>::max(), int_name<T>())) return false;
            v = static_cast<T>(x);
        }
        return true;
    } else if constexpr (std::same_as<T, float>) {
        return r.read_f32(v);
    } else if constexpr (std::same_as<T, double>) {
        return r.read_f64(v);
    } else if constexpr (std::same_as<T, std::string>) {
        return r.read_string(v);
    } else if constexpr (std::same_as<T, Value>) {
        return read_value(r, v);
    } else if constexpr (IsOptional<T>::value) {
        if (r.peek() == Reader::Kind::Null) {
            v.reset();
            return r.read_null();
        }
        return read_any(r, v.emplace());
    } else if constexpr (IsVector<T>::value) {
        if (!r.begin_array("a sequence")) return false;
        v.clear();
        while (r.next_element()) {
            if constexpr (std::same_as<typename T::value_type, bool>) {
                bool b = false;
                if (!r.read_bool(b)) return false;
                v.push_back(b);
            } else {
                if (!read_any(r, v.emplace_back())) return false;
            }
        }
        return r.ok();
    } else if constexpr (IsSet<T>::value) {
        if (!r.begin_array("a sequence")) return false;
        v.clear();
        while (r.next_element()) {
            typename T::value_type e{};
            if (!read_any(r, e)) return false;
            v.insert(std::move(e));
        }
        return r.ok();
    } else if constexpr (IsStdArray<T>::value) {
        return read_fixed<std::tuple_size_v<T>>(r, "an array of length ", "",
                                                [&](std::size_t i) { return read_any(r, v[i]); });
    } else if constexpr (IsTuple<T>::value) {
        constexpr std::size_t N = std::tuple_size_v<T>;
        return read_fixed<N>(r, "a tuple of size ", "", [&](std::size_t i) {
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                bool ok = false;
                (void)((i == I ? (ok = read_any(r, std::get<I>(v)), true) : false) || ...);
                return ok;
            }
            (std::make_index_sequence<N>{});
        });
    } else if constexpr (IsMap<T>::value) {
        if (!r.begin_object("a map")) return false;
        v.clear();
        std::string_view text;
        while (r.next_key(text)) {
            typename T::key_type k{};
            if (!read_map_key(r, text, k)) return false;
            typename T::mapped_type e{};
            if (!read_any(r, e)) return false;
            v.insert_or_assign(std::move(k), std::move(e));
        }
        return r.ok();
    } else if constexpr (NamedEnum<T>) {
        return read_enum(r, v);
    } else if constexpr (IsVariant<T>::value) {
        static_assert(Named<T>,
                      "declare record_names(const V*) for this std::variant in the "
                      "namespace of one of its alternatives");
        static_assert(NAMES<T>.items.size() == std::variant_size_v<T>,
                      "a std::variant needs one name per alternative");
        return read_variant(r, v);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(NO_CODEC<T>, "declare record_names(const E*) for this enum");
    } else if constexpr (ReadHook<T>) {
        return hook_result(r, from_json(r, v));
    } else {
        static_assert(NO_CODEC<T>, "no JSON codec: declare from_json(record::Reader&, T&)");
    }
}

enum KeyFlags : std::uint8_t {
    DEFAULTED = 1,
    OMIT_EMPTY = 2,
    READ_ONLY = 4,
};

}  // namespace detail

// One key of a record table; made by record::key and its modifiers.
template <class T, class M, bool Hooked = false>
struct Key {
    using Record = T;
    using Member = M;
    static constexpr bool HOOKED = Hooked;

    std::string_view name;
    M T::*member;
    std::uint8_t flags = 0;
    bool (*omit)(const M&, const WriteOptions&) = nullptr;
    bool (*reader)(Reader&, M&) = nullptr;
    void (*writer)(Writer&, const M&) = nullptr;

    consteval Key or_default() const {
        Key k = *this;
        k.flags |= detail::DEFAULTED;
        return k;
    }
    consteval Key omit_empty() const requires detail::Emptiable<M> {
        Key k = *this;
        k.flags |= detail::OMIT_EMPTY;
        return k;
    }
    consteval Key omit_if(bool (*pred)(const M&, const WriteOptions&)) const {
        Key k = *this;
        k.omit = pred;
        return k;
    }
    consteval Key read_only() const {
        Key k = *this;
        k.flags |= detail::READ_ONLY;
        return k;
    }
    consteval Key<T, M, true> with(bool (*read)(Reader&, M&),
                                   void (*write)(Writer&, const M&)) const requires(!Hooked) {
        return Key<T, M, true>{name, member, flags, omit, read, write};
    }

    // Whether a missing key fails the object form (an optional is then none).
    constexpr bool required() const {
        return (flags & detail::DEFAULTED) == 0 && !detail::IsOptional<M>::value;
    }
    constexpr bool defaulted() const { return (flags & detail::DEFAULTED) != 0; }
};

// A key is printable ASCII without quotation marks or backslashes.
template <class T, class M>
consteval Key<T, M> key(std::string_view name, M T::*member) {
    if (name.empty()) throw "a key is empty";
    for (char c : name) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') throw "a key needs escapes";
    }
    return Key<T, M>{name, member};
}

// The keys of a record, in order. Make one with record::table and keep it
// constexpr.
template <class T, class... K>
class Table {
  public:
    static constexpr std::size_t SIZE = sizeof...(K);

    consteval Table(std::string_view name, K... keys) : name_(name), keys_(keys...) {
        static_assert((std::is_same_v<typename K::Record, T> && ...),
                      "every key must be a member of the table's record");
        static_assert(SIZE < 65536);
        std::size_t i = 0;
        ((names_[i++] = keys.name), ...);
        for (std::size_t a = 0; a < SIZE; ++a) sorted_[a] = static_cast<std::uint16_t>(a);
        for (std::size_t a = 1; a < SIZE; ++a) {
            for (std::size_t b = a; b > 0 && names_[sorted_[b]] < names_[sorted_[b - 1]]; --b) {
                std::swap(sorted_[b], sorted_[b - 1]);
            }
        }
        for (std::size_t a = 1; a < SIZE; ++a) {
            if (names_[sorted_[a]] == names_[sorted_[a - 1]]) throw "a key is given twice";
        }
    }

    std::string_view name() const { return name_; }

    void write(Writer& w, const T& v) const {
        w.begin_object();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (write_key<I>(w, v), ...);
        }
        (std::make_index_sequence<SIZE>{});
        w.end_object();
    }

    bool read(Reader& r, T& v) const { return read_as(r, v, false); }

    // Like read, but in the object form an unknown key given twice also fails
    // with "duplicate field `k`".
    bool read_strict(Reader& r, T& v) const { return read_as(r, v, true); }

  private:
    bool read_as(Reader& r, T& v, bool unknown_once) const {
        v = T{};
        switch (r.peek()) {
            case Reader::Kind::Object:
                return read_object(r, v, unknown_once);
            case Reader::Kind::Array:
                return read_array(r, v);
            default:
                return r.invalid_type(detail::struct_text(name_));
        }
    }

    template <std::size_t I>
    void write_key(Writer& w, const T& v) const {
        const auto& k = std::get<I>(keys_);
        if (k.flags & detail::READ_ONLY) return;
        const auto& m = v.*(k.member);
        if constexpr (detail::Emptiable<
                          typename std::tuple_element_t<I, std::tuple<K...>>::Member>) {
            if ((k.flags & detail::OMIT_EMPTY) && detail::is_empty(m)) return;
        }
        if (k.omit != nullptr && k.omit(m, w.options())) return;
        w.plain_key(k.name);
        if constexpr (std::tuple_element_t<I, std::tuple<K...>>::HOOKED) {
            k.writer(w, m);
        } else {
            detail::write_any(w, m);
        }
    }

    template <std::size_t I>
    bool read_key(Reader& r, T& v) const {
        const auto& k = std::get<I>(keys_);
        auto& m = v.*(k.member);
        if constexpr (std::tuple_element_t<I, std::tuple<K...>>::HOOKED) {
            return detail::hook_result(r, k.reader(r, m));
        } else {
            return detail::read_any(r, m);
        }
    }

    template <std::size_t I>
    static bool read_key_of(const Table& t, Reader& r, T& v) {
        return t.read_key<I>(r, v);
    }

    template <std::size_t I>
    bool missing(Reader& r, T& v) const {
        const auto& k = std::get<I>(keys_);
        if (k.required()) return r.fail(detail::missing_field(k.name));
        if constexpr (detail::IsOptional<
                          typename std::tuple_element_t<I, std::tuple<K...>>::Member>::value) {
            if (!k.defaulted()) (v.*(k.member)).reset();
        }
        return true;
    }

    bool read_object(Reader& r, T& v, bool unknown_once) const {
        static constexpr auto READERS = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<bool (*)(const Table&, Reader&, T&), SIZE>{
                &Table::template read_key_of<I>...};
        }
        (std::make_index_sequence<SIZE>{});
        if (!r.begin_object({})) return false;
        std::array<bool, SIZE> seen{};
        std::vector<std::string> unknown;
        std::size_t hint = 0;
        std::string_view k;
        while (r.next_key(k)) {
            const std::size_t i = detail::find_key(names_, sorted_, k, hint);
            if (i == SIZE) {
                if (unknown_once) {
                    if (std::find(unknown.begin(), unknown.end(), k) != unknown.end()) {
                        return r.fail_at_key(detail::duplicate_field(k));
                    }
                    unknown.emplace_back(k);
                }
                if (!r.skip()) return false;
                continue;
            }
            if (seen[i]) return r.fail_at_key(detail::duplicate_field(names_[i]));
            seen[i] = true;
            hint = i + 1;
            if (!READERS[i](*this, r, v)) return false;
        }
        if (!r.ok()) return false;
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return ((seen[I] || missing<I>(r, v)) && ...);
        }
        (std::make_index_sequence<SIZE>{});
    }

    template <std::size_t I>
    bool element(Reader& r, T& v, bool& ended) const {
        if (!ended) {
            if (r.next_element()) return read_key<I>(r, v);
            if (!r.ok()) return false;
            ended = true;
        }
        if (std::get<I>(keys_).defaulted()) return true;
        return r.invalid_length(
            I, detail::length_text("struct " + std::string(name_) + " with ", SIZE, " elements"));
    }

    bool read_array(Reader& r, T& v) const {
        if (!r.begin_array({})) return false;
        bool ended = false;
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (element<I>(r, v, ended) && ...);
        }
        (std::make_index_sequence<SIZE>{}) && (ended || r.end_array());
    }

    std::string_view name_;
    std::tuple<K...> keys_;
    std::array<std::string_view, SIZE> names_{};
    std::array<std::uint16_t, SIZE> sorted_{};
};

template <class T, class... K>
consteval Table<T, K...> table(std::string_view name, K... keys) {
    return Table<T, K...>(name, keys...);
}

// --- Definitions ---

template <class T>
bool Reader::read(T& out) {
    return detail::read_any(*this, out);
}

template <class T>
void Writer::write(const T& v) {
    detail::write_any(*this, v);
}

template <class T>
void append_text(std::string& out, const T& v, const WriteOptions& options) {
    Writer w(out, options);
    detail::write_any(w, v);
}

template <class T>
std::string to_text(const T& v, const WriteOptions& options) {
    std::string out;
    append_text(out, v, options);
    return out;
}

template <class T>
base::Result<T, Error> from_text(std::string_view text) {
    Reader r(text);
    T v{};
    if (!detail::read_any(r, v) || !r.finish()) return base::err(r.error());
    return v;
}

namespace detail {
Value tree_of(std::string_view compact_text);
std::string text_of(const Value& v);
}  // namespace detail

template <class T>
Value to_value(const T& v, const WriteOptions& options) {
    WriteOptions o = options;
    o.pretty = false;
    o.wide_floats = true;
    return detail::tree_of(to_text(v, o));
}

template <class T>
base::Result<T, Error> from_value(const Value& v) {
    auto r = from_text<T>(detail::text_of(v));
    if (!r) {
        r.error().line = 0;
        r.error().column = 0;
    }
    return r;
}

}  // namespace record

// Defines a record's two codec functions from its table, for files that
// declare many records:  RECORD_CODEC(CheatState, CHEAT_STATE)
#define RECORD_CODEC(TYPE, TABLE)                      \
    void to_json(record::Writer& out, const TYPE& v) { \
        TABLE.write(out, v);                           \
    }                                                  \
    bool from_json(record::Reader& in, TYPE& v) {      \
        return TABLE.read(in, v);                      \
    }
