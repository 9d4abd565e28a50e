/*
 * Checks the `ext.kam` tables of a parsed map and lays their values over the compiled records. The
 * apply functions turn a record into its raw bytes, look each key up in that record's field table,
 * let apply_field check the value and write it at the table's offset, and then read the record
 * back from the bytes. Texts bypass the bytes and go straight into the strings handed in. Hero
 * presets take the same path through a fresh 50-byte block, while objects are built directly from
 * their spec. The first refusal ends the work and travels up unchanged as a one-error report, and
 * no state is kept between calls.
 */
#include "pack/compile/ext.h"

#include <toml++/toml.h>

#include <algorithm>

#include "pack/map/kinds.h"

namespace pack::compile {

namespace {

using Node = ::toml::node;

// The default `void` lets the apply functions write plain `fail(file, ...)`; functions that return
// a value must name its type, since it cannot be deduced from the two texts.
template <class T = void>
Outcome<T> fail(std::string_view file, std::string_view text) {
    return base::err(one_error(std::string(file) + ": " + std::string(text)));
}

// Wraps the path in the wording shared by the reader messages, so `heroes[1].gold` becomes
// "ext.kam field `heroes[1].gold`". Callers pass the bare path and must not wrap it first.
std::string field(std::string_view path) {
    return "ext.kam field `" + std::string(path) + "`";
}

std::string indexed(std::string_view path, std::size_t i) {
    return std::string(path) + "[" + std::to_string(i) + "]";
}

// Writes `value` little-endian over `width` bytes; negative values in two's
// complement.
void put(std::span<std::uint8_t> record, std::size_t offset, std::size_t width,
         std::int64_t value) {
    // The conversion to unsigned is modulo 2^64, so the shifts below are well defined for negative
    // values too: -2 at width 1 is stored as FE, and 258 at width 2 as 02 01.
    const auto bits = static_cast<std::uint64_t>(value);
    // Bits above `width` bytes are dropped without notice and the offset is not checked. The
    // caller must have tested the value's range, and the field must lie inside the record.
    for (std::size_t i = 0; i < width; ++i)
        record[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// An array of exactly `n` integers lo..=hi; its elements are named by the
// array's path.
Outcome<std::vector<std::int64_t>> fixed(std::string_view file, std::string_view path,
                                         const Node& value, std::size_t n, std::int64_t lo,
                                         std::int64_t hi) {
    const auto* arr = value.as_array();
    if (!arr)
        return fail<std::vector<std::int64_t>>(
            file, field(path) + " is not an array of " + std::to_string(n) + " integers");
    // The length is tested before the elements, so an array with both a wrong length and a bad
    // element is reported for its length.
    if (arr->size() != n)
        return fail<std::vector<std::int64_t>>(
            file, field(path) + " holds " + std::to_string(arr->size()) +
                      " values: " + std::to_string(n) + " expected");
    std::vector<std::int64_t> out;
    out.reserve(n);
    for (const Node& e : *arr) {
        // The element's index is left out of the path on purpose: the header promises that an
        // element is named by its array.
        auto v = ext_int(file, path, e, lo, hi);
        if (!v) return base::err(std::move(v.error()));
        out.push_back(*v);
    }
    return out;
}

// One slot table of three byte keys, named in their slot order.
Outcome<std::array<std::uint8_t, 3>> slot(std::string_view file, std::string_view path,
                                          const Node& value,
                                          const std::array<std::string_view, 3>& keys) {
    // Keys may be left out here, unlike in a hero preset: the byte of a missing key stays 0. Only
    // a key outside `keys` or a bad value is refused.
    const auto* table = value.as_table();
    if (!table) return fail<std::array<std::uint8_t, 3>>(file, field(path) + " is not a table");
    std::array<std::uint8_t, 3> out{};
    for (auto&& [key, v] : *table) {
        const auto it = std::find(keys.begin(), keys.end(), key.str());
        if (it == keys.end())
            return fail<std::array<std::uint8_t, 3>>(
                file, field(path) + " has an unknown field `" + std::string(key.str()) + "`");
        auto n = ext_int(file, std::string(path) + "." + std::string(key.str()), v, 0, 255);
        if (!n) return base::err(std::move(n.error()));
        // The key's place in `keys` picks the byte, whatever the order in the map file. With the
        // troop keys, `{count = 5, unit = 9}` gives the bytes 9, 0, 5.
        out[static_cast<std::size_t>(it - keys.begin())] = static_cast<std::uint8_t>(*n);
    }
    return out;
}

// The order of the names is the byte order within a slot, so reordering them would change the
// stored data while every check still passed.
constexpr std::array<std::string_view, 3> TROOP_KEYS{"unit", "level", "count"};
constexpr std::array<std::string_view, 3> RECRUIT_KEYS{"unit", "start_count", "max_count"};

// Six slots of three bytes: exactly six entries, or at most six.
Outcome<std::array<std::uint8_t, 18>> slots(std::string_view file, std::string_view path,
                                            const Node& value, bool exact,
                                            const std::array<std::string_view, 3>& keys) {
    using Slots = std::array<std::uint8_t, 18>;
    const auto* arr = value.as_array();
    if (!arr) return fail<Slots>(file, field(path) + " is not an array");
    // With `exact`, a shorter list is refused instead of being padded; unused slots must then be
    // written out, for which an empty table is enough.
    if (exact && arr->size() != 6)
        return fail<Slots>(
            file, field(path) + " holds " + std::to_string(arr->size()) + " slots: 6 expected");
    if (!exact && arr->size() > 6)
        return fail<Slots>(
            file, field(path) + " holds " + std::to_string(arr->size()) + " slots: 6 at most");
    // Starts at zero so that the slots beyond a shorter list are empty: two entries fill bytes 0
    // to 5 and leave 6 to 17 at 0.
    Slots out{};
    for (std::size_t i = 0; i < arr->size(); ++i) {
        // The index joins the path here, so a bad level in the third troop of a building's
        // garrison is named `building[0].garrison[2].level`.
        auto s = slot(file, indexed(path, i), *arr->get(i), keys);
        if (!s) return base::err(std::move(s.error()));
        std::copy(s->begin(), s->end(), out.begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
    return out;
}

// Reads one key's value and writes it into the record's bytes or texts.
Outcome<void> apply_field(std::string_view file, std::string_view path, const ExtField& f,
                          const Node& value, std::span<std::uint8_t> record,
                          std::span<std::string* const> texts) {
    // The field's form decides how `offset` and `width` are read. Each case checks the whole value
    // before it writes, so a refused value leaves the record and the texts as they were.
    switch (f.form) {
        case Form::Int: {
            auto v = ext_int(file, path, value, f.lo, f.hi);
            if (!v) return base::err(std::move(v.error()));
            put(record, f.offset, f.width, *v);
            return {};
        }
        case Form::Array: {
            // The number of elements follows from the widths: a building's `event_slots` has width
            // 128 and element 2, so exactly 64 integers are expected, stored 2 bytes apart.
            auto v = fixed(file, path, value, f.width / f.element, f.lo, f.hi);
            if (!v) return base::err(std::move(v.error()));
            for (std::size_t i = 0; i < v->size(); ++i)
                put(record, f.offset + i * f.element, f.element, (*v)[i]);
            return {};
        }
        case Form::Troops:
        case Form::FewTroops:
        case Form::Recruits: {
            // Only a hero preset's troops may be fewer than six; army troops, garrisons and
            // barracks need all six. Barracks differ from troops in their key names alone, the
            // 18-byte layout being the same.
            auto v = slots(file, path, value, f.form != Form::FewTroops,
                           f.form == Form::Recruits ? RECRUIT_KEYS : TROOP_KEYS);
            if (!v) return base::err(std::move(v.error()));
            std::copy(v->begin(), v->end(), record.begin() + f.offset);
            return {};
        }
        case Form::Text: {
            // For a text, `offset` is an index into `texts` and not a byte position. A table with
            // text fields must therefore come with a list long enough for its highest index.
            auto v = ext_string(file, path, value);
            if (!v) return base::err(std::move(v.error()));
            *texts[f.offset] = std::move(*v);
            return {};
        }
        // The key is listed in its table so that it is not refused as unknown, but nothing is
        // written: `named_characters` is read by ext_named_characters, which must be called
        // separately.
        case Form::Skip:
            return {};
    }
    // Every form returns above; this return only gives the function an end for a value outside the
    // enumeration.
    return {};
}

// Returns a pointer into the caller's table and not a copy, because ext_hero_preset derives the
// field's index from its address.
const ExtField* find_field(std::span<const ExtField> fields, std::string_view key) {
    const auto it =
        std::find_if(fields.begin(), fields.end(), [&](const ExtField& f) { return f.key == key; });
    return it == fields.end() ? nullptr : &*it;
}

// The `kam` entry of an `ext` table, or none.
const Node* kam_of(const std::optional<map::Ext>& ext) {
    // A missing `ext` and an `ext` without `kam` both give null, which the apply functions take as
    // nothing to do and object_of as an error.
    if (!ext) return nullptr;
    return ext->table().get("kam");
}

// A record's `ext.kam` over its bytes and texts; with `label_path` every key
// is named by the label alone.
template <class R>
Outcome<void> apply_record(std::string_view file, std::string_view label,
                           const std::optional<map::Ext>& ext, std::span<const ExtField> fields,
                           bool label_path, R& record, std::span<std::string* const> texts) {
    const Node* kam = kam_of(ext);
    if (!kam) return {};
    const auto* table = kam->as_table();
    if (!table) return fail(file, std::string(label) + ": ext.kam is not a table");
    // The field tables hold offsets into these bytes, so they must match the layout that
    // record_bytes produces. Bytes that no key names go back as they came.
    ka::kam::Bytes bytes = ka::kam::record_bytes(record);
    for (auto&& [key, value] : *table) {
        const ExtField* f = find_field(fields, key.str());
        if (!f)
            return fail(file, std::string(label) + ": unknown ext.kam field `" +
                                  std::string(key.str()) + "`");
        // With the label `building[0]` a key gives `building[0].mana_max`; for points the label
        // stands alone, so any bad value in the third point is reported as `point[2]`.
        const std::string path =
            label_path ? std::string(label) : std::string(label) + "." + std::string(key.str());
        if (auto r = apply_field(file, path, *f, value, bytes, texts); !r) return r;
    }
    // Read back only after every key has passed, so a refused key does not leave the record's
    // binary fields half replaced.
    ka::kam::read_record(bytes, record);
    return {};
}

// The block number of a hero class name.
std::optional<std::size_t> block_of(std::string_view name) {
    // The position in HERO_CLASSES is the index into the header's class blocks, so the order of
    // that list is part of the stored format.
    const auto it = std::find(map::HERO_CLASSES.begin(), map::HERO_CLASSES.end(), name);
    if (it == map::HERO_CLASSES.end()) return std::nullopt;
    return static_cast<std::size_t>(it - map::HERO_CLASSES.begin());
}

Outcome<void> apply_hero(std::string_view file, const map::HeroSpec& hero,
                         ka::kam::Header& header) {
    // Writes whole class blocks into the header, not single fields. Blocks that neither `heroes`
    // nor `unoffered` names keep what the header already held.
    const Node* kam = kam_of(hero.ext);
    if (!kam) return {};
    const auto* table = kam->as_table();
    if (!table) return fail(file, "hero ext.kam is not a table");
    for (auto&& [key, value] : *table) {
        if (key.str() == "heroes") {
            const auto* arr = value.as_array();
            if (!arr) return fail(file, "hero ext.kam field `heroes` is not an array");
            // Presets are matched to classes by position alone, so the counts must agree;
            // otherwise a preset could have no class, or a class no preset.
            if (arr->size() != hero.classes.size())
                return fail(file, "hero ext.kam `heroes` holds " + std::to_string(arr->size()) +
                                      " presets: " + std::to_string(hero.classes.size()) +
                                      " offered classes");
            for (std::size_t i = 0; i < arr->size(); ++i) {
                // The preset's place in the list is not its block number. If the first offered
                // class is the third in HERO_CLASSES, then `heroes[0]` goes to block 2.
                const auto block = block_of(hero.classes[i]);
                if (!block) return fail(file, "hero class `" + hero.classes[i] + "` is unknown");
                auto preset = ext_hero_preset(file, indexed("heroes", i), *arr->get(i));
                if (!preset) return base::err(std::move(preset.error()));
                header.classes[*block] = *preset;
            }
        } else if (key.str() == "unoffered") {
            const auto* arr = value.as_array();
            if (!arr) return fail(file, "hero ext.kam field `unoffered` is not an array");
            for (std::size_t i = 0; i < arr->size(); ++i) {
                const std::string path = indexed("unoffered", i);
                const auto* entry = arr->get(i)->as_table();
                if (!entry) return fail(file, "hero ext.kam field `" + path + "` is not a table");
                const Node* slot_node = entry->get("slot");
                if (!slot_node)
                    return fail(file, "hero ext.kam field `" + path + "` is missing `slot`");
                // The bounds 0 to 2 also keep the later index into `header.classes` within the
                // three blocks an entry may name.
                auto slot = ext_int(file, path + ".slot", *slot_node, 0, 2);
                if (!slot) return base::err(std::move(slot.error()));
                // An offered class gets its block from `heroes`, so an entry for the same block
                // would compete with it and is refused. A class name that is unknown has no block
                // number and so matches no slot here.
                for (const auto& name : hero.classes)
                    if (block_of(name) == static_cast<std::size_t>(*slot))
                        return fail(file, "hero ext.kam field `" + path + "`: slot " +
                                              std::to_string(*slot) + " is offered");
                ::toml::table preset_table = *entry;
                // ext_hero_preset refuses any key that is not a preset field, so `slot` has to go
                // first. It is removed from a copy because the map's own table is const.
                preset_table.erase("slot");
                auto preset = ext_hero_preset(file, path, preset_table);
                if (!preset) return base::err(std::move(preset.error()));
                header.classes[static_cast<std::size_t>(*slot)] = *preset;
            }
        } else {
            return fail(file, "unknown hero ext.kam field `" + std::string(key.str()) + "`");
        }
    }
    return {};
}

}  // namespace

// Starts a new report on every call, so errors do not add up across calls; the functions here
// return at their first one.
diag::Report one_error(std::string message) {
    diag::Report report;
    report.push(diag::Severity::Error, "", std::nullopt, std::move(message));
    return report;
}

Outcome<std::int64_t> ext_int(std::string_view file, std::string_view path, const Node& value,
                              std::int64_t lo, std::int64_t hi) {
    // Null for any other TOML type, so a float such as 3.0 or a boolean is refused and not
    // converted.
    const auto* i = value.as_integer();
    if (!i) return fail<std::int64_t>(file, field(path) + " is not an integer");
    // Both bounds are allowed values. 64 bits are wide enough for the largest range in the tables,
    // 0 to 4294967295, without wrapping.
    const std::int64_t v = i->get();
    if (v < lo || v > hi)
        return fail<std::int64_t>(file, field(path) + " is out of range (" + std::to_string(lo) +
                                            "..=" + std::to_string(hi) + ")");
    return v;
}

Outcome<std::string> ext_string(std::string_view file, std::string_view path, const Node& value) {
    // An empty string is accepted like any other; there is no limit on length or content here.
    if (const auto* s = value.as_string()) return s->get();
    return fail<std::string>(file, field(path) + " is not a string");
}

// The body lives in this source file, so other files can link only against the sizes instantiated
// below. A new N needs a line there and a matching `extern template` line in the header.
template <std::size_t N>
Outcome<std::array<std::uint8_t, N>> ext_bytes(std::string_view file, std::string_view path,
                                               const Node& value) {
    auto v = fixed(file, path, value, N, 0, 255);
    if (!v) return base::err(std::move(v.error()));
    std::array<std::uint8_t, N> out{};
    // `fixed` has already ensured N elements of 0 to 255, so neither the index nor the narrowing
    // can go wrong.
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>((*v)[i]);
    return out;
}

Outcome<std::array<std::int8_t, 4>> ext_i8_array(std::string_view file, std::string_view path,
                                                 const Node& value) {
    auto v = fixed(file, path, value, 4, -128, 127);
    if (!v) return base::err(std::move(v.error()));
    std::array<std::int8_t, 4> out{};
    // The range -128 to 127 was checked above, so the cast keeps the value and its sign.
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::int8_t>((*v)[i]);
    return out;
}

// Bound to its instantiated sizes in the same way as ext_bytes. The result holds numbers in the
// machine's own form; little-endian bytes arise only where `put` writes a field.
template <std::size_t N>
Outcome<std::array<std::uint16_t, N>> ext_u16_array(std::string_view file, std::string_view path,
                                                    const Node& value) {
    auto v = fixed(file, path, value, N, 0, 65535);
    if (!v) return base::err(std::move(v.error()));
    std::array<std::uint16_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint16_t>((*v)[i]);
    return out;
}

template Outcome<std::array<std::uint8_t, 2>> ext_bytes<2>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 3>> ext_bytes<3>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 4>> ext_bytes<4>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 5>> ext_bytes<5>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 6>> ext_bytes<6>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 7>> ext_bytes<7>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 8>> ext_bytes<8>(std::string_view, std::string_view,
                                                           const Node&);
template Outcome<std::array<std::uint8_t, 14>> ext_bytes<14>(std::string_view, std::string_view,
                                                             const Node&);
template Outcome<std::array<std::uint8_t, 32>> ext_bytes<32>(std::string_view, std::string_view,
                                                             const Node&);
template Outcome<std::array<std::uint8_t, 58>> ext_bytes<58>(std::string_view, std::string_view,
                                                             const Node&);
template Outcome<std::array<std::uint16_t, 64>> ext_u16_array<64>(std::string_view,
                                                                  std::string_view, const Node&);
template Outcome<std::array<std::uint16_t, 10>> ext_u16_array<10>(std::string_view,
                                                                  std::string_view, const Node&);
template Outcome<std::array<std::uint16_t, 4>> ext_u16_array<4>(std::string_view, std::string_view,
                                                                const Node&);

Outcome<std::array<ka::kam::TroopSlot, 6>> ext_troop_slots(std::string_view file,
                                                           std::string_view path,
                                                           const Node& value) {
    auto v = slots(file, path, value, true, TROOP_KEYS);
    if (!v) return base::err(std::move(v.error()));
    std::array<ka::kam::TroopSlot, 6> out{};
    // Slot i takes bytes 3i to 3i + 2, so slot 2 is made of bytes 6, 7 and 8. The braces rely on
    // TroopSlot's members standing in the order of TROOP_KEYS.
    for (std::size_t i = 0; i < 6; ++i) out[i] = {(*v)[3 * i], (*v)[3 * i + 1], (*v)[3 * i + 2]};
    return out;
}

Outcome<ka::kam::HeroClass> ext_hero_preset(std::string_view file, std::string_view path,
                                            const Node& value) {
    const auto* table = value.as_table();
    if (!table) return fail<ka::kam::HeroClass>(file, field(path) + " is not a table");
    // The widths in PRESET_FIELDS add up to these 50 bytes without gaps, and every key is
    // required, so a finished block keeps a starting zero only where a short `troops` list leaves
    // slots empty.
    ka::kam::Bytes block(50, 0);
    std::array<bool, PRESET_FIELDS.size()> seen{};
    for (auto&& [key, v] : *table) {
        const std::string sub = std::string(path) + "." + std::string(key.str());
        const ExtField* f = find_field(PRESET_FIELDS, key.str());
        if (!f) return fail<ka::kam::HeroClass>(file, "unknown ext.kam field `" + sub + "`");
        // `f` points into PRESET_FIELDS, so the difference is the field's index; this would not
        // hold if find_field searched a copy of the table.
        seen[static_cast<std::size_t>(f - PRESET_FIELDS.data())] = true;
        // The preset fields include no text, which is why the list of texts can be empty.
        if (auto r = apply_field(file, sub, *f, v, block, {}); !r)
            return base::err(std::move(r.error()));
    }
    // Runs after all present keys were read, so a wrong key is reported before a missing one. Of
    // several missing keys the first in table order is named: `gold` before `artifacts`, although
    // the alphabet has them the other way round.
    for (std::size_t i = 0; i < PRESET_FIELDS.size(); ++i)
        if (!seen[i])
            return fail<ka::kam::HeroClass>(
                file, field(path) + " is missing `" + std::string(PRESET_FIELDS[i].key) + "`");
    ka::kam::HeroClass out;
    ka::kam::read_record(block, out);
    return out;
}

Outcome<std::vector<RawCharacter>> ext_named_characters(std::string_view file, const Node& value) {
    using List = std::vector<RawCharacter>;
    const auto* arr = value.as_array();
    if (!arr) return fail<List>(file, field("named_characters") + " is not an array");
    List out;
    out.reserve(arr->size());
    for (std::size_t i = 0; i < arr->size(); ++i) {
        const std::string path = indexed("named_characters", i);
        const auto* entry = arr->get(i)->as_table();
        if (!entry) return fail<List>(file, field(path) + " is not a table");
        // Optionals tell a key that is absent from one that is present with unit 0 or an empty
        // name; both of those are accepted.
        std::optional<std::string> name;
        std::optional<std::uint8_t> unit;
        for (auto&& [key, v] : *entry) {
            if (key.str() == "name") {
                auto s = ext_string(file, path + ".name", v);
                if (!s) return base::err(std::move(s.error()));
                name = std::move(*s);
            } else if (key.str() == "unit") {
                auto n = ext_int(file, path + ".unit", v, 0, 255);
                if (!n) return base::err(std::move(n.error()));
                unit = static_cast<std::uint8_t>(*n);
            } else {
                return fail<List>(
                    file, field(path) + " has an unknown field `" + std::string(key.str()) + "`");
            }
        }
        // When both keys are missing, the unit is the one reported. The list keeps the file's
        // order, and equal entries are not merged.
        if (!unit) return fail<List>(file, field(path) + " is missing `unit`");
        if (!name) return fail<List>(file, field(path) + " is missing `name`");
        out.push_back({*unit, std::move(*name)});
    }
    return out;
}

Outcome<void> apply_ext(std::string_view file, const map::MapFile& map, ka::kam::Header& header,
                        std::string& campaign_name, std::string& next_map) {
    if (const Node* kam = kam_of(map.ext)) {
        const auto* table = kam->as_table();
        if (!table) return fail(file, "ext.kam is not a table");
        ka::kam::Bytes bytes = ka::kam::record_bytes(header);
        // The order must follow the text numbers in HEADER_FIELDS: 0 for `campaign_name`, 1 for
        // `next_map`.
        const std::array<std::string*, 2> texts{&campaign_name, &next_map};
        for (auto&& [key, value] : *table) {
            const ExtField* f = find_field(HEADER_FIELDS, key.str());
            if (!f) return fail(file, "unknown ext.kam field `" + std::string(key.str()) + "`");
            if (auto r = apply_field(file, key.str(), *f, value, bytes, texts); !r) return r;
        }
        ka::kam::read_record(bytes, header);
    }
    // Runs even when the map has no `ext.kam` of its own. It must come after read_record, which
    // fills the header from bytes taken earlier and would undo class blocks set in between.
    return apply_hero(file, map.hero, header);
}

Outcome<void> apply_building_ext(std::string_view file, std::string_view label,
                                 const std::optional<map::Ext>& ext, ka::kam::Building& building) {
    // Places in this list are the text numbers of BUILDING_FIELDS. That table uses only number 1,
    // so the name and the description cannot be changed from `ext.kam`, yet the name must stay
    // first to keep the owner at 1.
    const std::array<std::string*, 3> texts{&building.name, &building.owner_name,
                                            &building.description};
    return apply_record(file, label, ext, BUILDING_FIELDS, false, building, texts);
}

Outcome<void> apply_army_ext(std::string_view file, std::string_view label,
                             const std::optional<map::Ext>& ext, ka::kam::Army& army) {
    // ARMY_FIELDS uses numbers 1 and 2, so the army's own name, number 0, is out of reach of
    // `ext.kam`.
    const std::array<std::string*, 3> texts{&army.name, &army.leader_name, &army.description};
    return apply_record(file, label, ext, ARMY_FIELDS, false, army, texts);
}

Outcome<void> apply_point_ext(std::string_view file, std::string_view label,
                              const std::optional<map::Ext>& ext, ka::kam::Point& point) {
    // POINT_FIELDS has no text field, so no texts are passed; adding one would require a list
    // here.
    return apply_record(file, label, ext, POINT_FIELDS, true, point, {});
}

Outcome<ka::kam::Object> object_of(std::string_view file, const map::ObjectSpec& object) {
    using Out = Outcome<ka::kam::Object>;
    ka::kam::Object out;
    // A known kind settles the object at once, and its `ext` is not looked at.
    if (kind_object(object, out)) return Out(out);
    // A kind is present but was not recognised. It is refused here so that a misspelt kind is not
    // taken for a raw object and reported for a missing class.
    if (object.kind) return fail<ka::kam::Object>(file, "object kind `" + *object.kind + "`");
    out.x = static_cast<std::uint16_t>(object.cell.x);
    out.y = static_cast<std::uint16_t>(object.cell.y);
    const std::string at = "object at (" + std::to_string(object.cell.x) + ", " +
                           std::to_string(object.cell.y) + "): ";
    if (!object.ext)
        return fail<ka::kam::Object>(file, at + "a raw object needs `object.ext.kam` (class)");
    const Node* kam = kam_of(object.ext);
    if (!kam)
        return fail<ka::kam::Object>(file, at + "`object.ext.kam` is missing its `kam` table");
    const auto* table = kam->as_table();
    if (!table) return fail<ka::kam::Object>(file, at + "`object.ext.kam` is not a table");
    const Node* class_node = table->get("class");
    // `class` must be the table's only key. An extra key is refused because nothing else from this
    // table would reach the object.
    if (!class_node || table->size() != 1) {
        // Names the first key other than `class`: `{class = 3, size = 2}` reports `size`. The
        // question mark remains when the table is empty and there is no key to name.
        std::string other = "?";
        for (auto&& [key, v] : *table) {
            if (key.str() != "class") {
                other = std::string(key.str());
                break;
            }
        }
        return fail<ka::kam::Object>(file, at + "unknown or missing ext.kam field `" + other + "`");
    }
    auto cls = ext_int(file, "class", *class_node, 0, 255);
    if (!cls) return base::err(std::move(cls.error()));
    // A named kind brings its own default sprite; a raw object has none to fall back on, so the
    // sprite must be given.
    if (!object.sprite) return fail<ka::kam::Object>(file, at + "a raw object needs a sprite");
    out.object_class = static_cast<std::uint8_t>(*cls);
    out.picture = *object.sprite;
    return Out(out);
}

}  // namespace pack::compile
