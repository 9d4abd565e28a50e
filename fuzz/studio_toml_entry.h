// One input through the studio's TOML document editor and the package
// loader's reader: both accept it or both refuse it; when accepted, the two
// read the same values, and the editor renders the text back byte for byte.
// Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <toml++/toml.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pack/toml/toml.h"
#include "studio/toml/toml.h"

namespace studio_toml_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "studio toml fuzz: %s\n", what);
    std::abort();
}

// Declared ahead because the two comparisons call each other: an inline table inside a value leads
// back to whole tables, and their entries lead back to values.
inline bool same_table(const studio::toml::Table& mine, const ::toml::table& theirs);

// The editor's type tag picks the case, and the loader's node must then be of the same type: an
// integer 1 does not match a float 1.0. Each is_ test comes before its as_ call, which gives null
// for a node of another type.
inline bool same_value(const studio::toml::Value& v, const ::toml::node& n) {
    using T = studio::toml::Value::Type;
    switch (v.type) {
        case T::String:
            return n.is_string() && n.as_string()->get() == v.string;
        case T::Integer:
            return n.is_integer() && n.as_integer()->get() == v.integer;
        case T::Float: {
            if (!n.is_floating_point()) return false;
            const double d = n.as_floating_point()->get();
            // NaN never equals itself, and its sign or payload bits may differ between two
            // readers, so any NaN matches any other.
            if (std::isnan(d) || std::isnan(v.floating))
                return std::isnan(d) && std::isnan(v.floating);
            // Comparing bytes tells 0.0 from -0.0, which == would treat as equal.
            return std::memcmp(&d, &v.floating, sizeof d) == 0;
        }
        case T::Boolean:
            return n.is_boolean() && n.as_boolean()->get() == v.boolean;
        case T::DateTime: {
            const auto& dt = v.date_time;
            const auto same_date = [](const studio::toml::DateTime::Date& a,
                                      const ::toml::date& b) {
                return a.year == b.year && a.month == b.month && a.day == b.day;
            };
            const auto same_time = [](const studio::toml::DateTime::Time& a,
                                      const ::toml::time& b) {
                return a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
                       a.nanosecond == b.nanosecond;
            };
            // The parts present decide which of the loader's three types is expected: date and
            // time together, a date alone or a time alone.
            if (dt.date && dt.time) {
                if (!n.is_date_time()) return false;
                const auto& o = n.as_date_time()->get();
                if (!same_date(*dt.date, o.date) || !same_time(*dt.time, o.time)) return false;
                // A local date-time has no offset and must not match one at offset zero. After
                // this line both sides have an offset or neither does, so reading o.offset below
                // is sound.
                if (dt.offset.has_value() != o.offset.has_value()) return false;
                return !dt.offset || *dt.offset == o.offset->minutes;
            }
            if (dt.date) return n.is_date() && same_date(*dt.date, n.as_date()->get());
            // A value with neither part matches nothing.
            return dt.time && n.is_time() && same_time(*dt.time, n.as_time()->get());
        }
        case T::Array: {
            const auto* arr = n.as_array();
            // Equal lengths are settled first, so that every index below exists in the loader's
            // array too.
            if (!arr || arr->size() != v.items.size()) return false;
            for (std::size_t i = 0; i < v.items.size(); ++i)
                if (!same_value(v.items[i], *arr->get(i))) return false;
            return true;
        }
        case T::InlineTable:
            return n.is_table() && v.table && same_table(**v.table, *n.as_table());
    }
    // Each case above returns, so only a tag outside them gets here, and it counts as a
    // difference.
    return false;
}

// Looks up each of the editor's keys in the loader's table, so the order of entries plays no part.
// Given equal sizes and distinct keys, finding them all leaves no extra key on the other side: {a,
// b} against {a, c} fails at b.
inline bool same_table(const studio::toml::Table& mine, const ::toml::table& theirs) {
    if (mine.size() != theirs.size()) return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const ::toml::node* n = theirs.get(mine.key_at(i));
        if (!n) return false;
        const studio::toml::Item& item = mine.item_at(i);
        if (item.is_value()) {
            if (!same_value(item.kv.value, *n)) return false;
        } else if (item.is_table()) {
            // The type test has to come first, since as_table gives null for anything else.
            if (!n->is_table() || !same_table(*item.table, *n->as_table())) return false;
        } else {
            // What is neither a value nor a table is compared as an array of tables, element by
            // element and in order. The loader holds it as an ordinary array, so each element must
            // also prove to be a table.
            const auto* arr = n->as_array();
            if (!arr || arr->size() != item.array.tables.size()) return false;
            for (std::size_t k = 0; k < arr->size(); ++k)
                if (!arr->get(k)->is_table() ||
                    !same_table(item.array.tables[k], *arr->get(k)->as_table()))
                    return false;
        }
    }
    return true;
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mine = studio::toml::Document::parse(text);
    const auto theirs = pack::toml::Doc::parse(text);
    require(mine.has_value() == theirs.has_value(),
            "the editor and the loader agree on what parses");
    // Both readers agreed just above, so a refusal here means both refused, and past this line
    // both documents can be read.
    if (!mine) return 0;
    require(same_table(mine->root(), theirs->root()), "the editor reads the loader's values");
    // Compared with the input itself, so comments, spacing and line ends have to survive as well
    // as the values.
    require(mine->render() == text, "an untouched document renders back byte for byte");
    return 0;
}

}  // namespace studio_toml_fuzz
