/*
 * Reads a map's TOML text into a `MapFile`, and turns a date string or a raw victory table into a
 * typed value. `read` parses the text, then `map_file` walks the root table and hands nested
 * tables to one reader per record type. Such a reader pairs a constexpr key table with a switch
 * over the key's index, so the two must keep the same order. Failures travel as return values: a
 * helper builds an error at the node it was reading, and its callers pass it up. The same key
 * tables feed `entry_keys`, `entry_requires` and `entry_whole`, keeping those answers in step with
 * the reader.
 */
#include "pack/map/map.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace pack::map {

namespace {

using toml::Doc;
using toml::Key;
using toml::Read;
using Node = ::toml::node;

// A row is the key's name, whether it is required, and for whole numbers the range. The position
// matters as much as the content: `map_file` switches on it, so moving or inserting a row here
// means renumbering the cases there. A key appended after `ext` would fall into the `default` case
// and be read as `ext`.
constexpr std::array<Key, 12> MAP_KEYS = {{
    {"title", true},
    {"description"},
    {"start_date", true},
    {"relations", true},
    {"terrain_palette"},
    {"hero", true},
    {"object"},
    {"building"},
    {"army"},
    {"point"},
    {"victory", true},
    {"ext"},
}};
// `gold` spells out `false` just to reach the third value, its range. That range has to agree with
// the type the reader passes to `whole`, here U32 with `std::uint32_t`.
constexpr std::array<Key, 11> ARMY_KEYS = {{
    {"id", true},
    {"name", true},
    {"cell", true},
    {"faction", true},
    {"model", true},
    {"ship"},
    {"gold", false, toml::U32},
    {"troops"},
    {"leader"},
    {"battle"},
    {"ext"},
}};
// Leaving out `level` keeps the struct's default of 1, while `count` must be written.
constexpr std::array<Key, 3> TROOP_KEYS = {
    {{"unit", true}, {"level", false, toml::U8}, {"count", true, toml::U8}}};
constexpr std::array<Key, 3> LEADER_KEYS = {
    {{"unit", true}, {"level", false, toml::U8}, {"name", true}}};
constexpr std::array<Key, 12> BUILDING_KEYS = {{
    {"id", true},
    {"type", true},
    {"name", true},
    {"description"},
    {"cell", true},
    {"size"},
    {"faction", true},
    {"income", false, toml::U16},
    {"gold_max", false, toml::U16},
    {"garrison"},
    {"recruit"},
    {"ext"},
}};
// `start` and `max` are held to their ranges one at a time and not compared with each other, so
// start 9 with max 2 still reads.
constexpr std::array<Key, 3> RECRUIT_KEYS = {
    {{"unit", true}, {"start", true, toml::U8}, {"max", true, toml::U8}}};
constexpr std::array<Key, 6> HERO_KEYS = {{
    {"cell", true},
    {"classes", true},
    {"gold", true, toml::U32},
    {"mana", false, toml::U32},
    {"troops"},
    {"ext"},
}};
constexpr std::array<Key, 5> POINT_KEYS = {
    {{"id"}, {"cell", true}, {"radius", false, toml::U8}, {"active"}, {"ext"}}};
constexpr std::array<Key, 4> OBJECT_KEYS = {
    {{"kind"}, {"cell", true}, {"sprite", false, toml::U8}, {"ext"}}};
// `kind` alone is marked required, because which of the other keys are needed depends on its
// value. `victory_of` settles that once the whole table is in.
constexpr std::array<Key, 5> VICTORY_KEYS = {
    {{"kind", true}, {"army"}, {"building"}, {"cell"}, {"message"}}};

// Stores a successful read in `into`, or passes its error on and leaves `into` untouched. T and
// the read's value type may differ: a `Read<std::string>` assigned to an optional field engages
// it, which is how a written key is told from one left out.
template <class T, class R>
Read<void> set(T& into, R read) {
    if (!read) return base::err(std::move(read.error()));
    into = std::move(*read);
    return {};
}

// Casts without checking, so the value must already lie within T. Were a U16 key read as
// `std::uint8_t`, 300 would pass its range and come out as 44.
template <class T>
Read<T> narrow(Read<std::int64_t> read) {
    if (!read) return base::err(std::move(read.error()));
    return static_cast<T>(*read);
}

// A whole number within the range its key declares.
template <class T>
Read<T> whole(const Doc& doc, const Node& v, const Key& key) {
    // The key's range is dereferenced unasked: call this just for rows that declare one, since an
    // empty optional here is undefined behaviour.
    return narrow<T>(doc.integer(v, *key.whole));
}

Read<bool> boolean(const Doc& doc, const Node& v) {
    // `as_boolean` gives null for a node of another type, so 1 or "true" is refused and not
    // converted.
    if (const auto* b = v.as_boolean()) return b->get();
    return base::err(doc.error(v, toml::invalid_type(v, "a boolean")));
}

// An array of at least `n` elements; those past the n-th are not read.
Read<const ::toml::array*> at_least(const Doc& doc, const Node& v, std::size_t n,
                                    std::string_view expected) {
    // The returned pointer refers to the node inside the parsed document, so it is usable only
    // while that document lives.
    const auto* arr = v.as_array();
    if (!arr) return base::err(doc.error(v, toml::invalid_type(v, expected)));
    // The expected text completes the message: `cell = [7]` gives "invalid length 1, expected a
    // cell [x, y]".
    if (arr->size() < n)
        return base::err(doc.error(v, "invalid length " + std::to_string(arr->size()) +
                                          ", expected " + std::string(expected)));
    return arr;
}

// A cell [x, y], or a size [width, height]: two u32.
Read<Cell> two_numbers(const Doc& doc, const Node& v, std::string_view expected) {
    // `get` returns null past the end of an array, so the length check must come before the two
    // dereferences below. [3, 4, 9] reads as x = 3, y = 4.
    auto arr = at_least(doc, v, 2, expected);
    if (!arr) return base::err(std::move(arr.error()));
    Cell c;
    if (auto r = set(c.x, doc.u32(*(*arr)->get(0))); !r) return base::err(std::move(r.error()));
    if (auto r = set(c.y, doc.u32(*(*arr)->get(1))); !r) return base::err(std::move(r.error()));
    return c;
}

Read<Cell> cell(const Doc& doc, const Node& v) {
    return two_numbers(doc, v, "a cell [x, y]");
}

Read<Relations> relations(const Doc& doc, const Node& v) {
    // Rows and columns are both checked for length before indexing; a fifth row or column is
    // ignored, as `at_least` sets no upper limit.
    auto rows = at_least(doc, v, 4, "4 rows of 4 numbers");
    if (!rows) return base::err(std::move(rows.error()));
    Relations out{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto row = at_least(doc, *(*rows)->get(i), 4, "a row of 4 numbers");
        if (!row) return base::err(std::move(row.error()));
        for (std::size_t j = 0; j < 4; ++j) {
            // The bounds are those of `std::int8_t`, so the cast below can't change the number.
            // The narrower -3 to 3 rule belongs to the map checks: a 5 is read here without
            // complaint and reported there.
            auto n = doc.integer(*(*row)->get(j), -128, 127, "i8");
            if (!n) return base::err(std::move(n.error()));
            out[i][j] = static_cast<std::int8_t>(*n);
        }
    }
    return out;
}

Read<Ext> ext(const Doc& doc, const Node& v) {
    const auto* t = v.as_table();
    if (!t) return base::err(doc.error(v, toml::invalid_type(v, "a table")));
    // An empty result is taken to mean too much nesting, and the error is placed at the `ext`
    // table itself, not at the deep node inside it.
    auto e = Ext::copy_of(*t);
    if (!e)
        return base::err(doc.error(
            v, "`ext` is nested more than " + std::to_string(Ext::MAX_DEPTH) + " levels deep"));
    return std::move(*e);
}

Read<std::map<std::string, std::string>> texts(const Doc& doc, const Node& v) {
    std::map<std::string, std::string> out;
    auto r = doc.map(v, [&](std::string_view key, const Node& value) -> Read<void> {
        auto s = doc.string(value);
        if (!s) return base::err(std::move(s.error()));
        // `emplace` would keep the first of two equal keys, but TOML doesn't allow a key twice in
        // one table. The result iterates in sorted key order, not in the order written.
        out.emplace(std::string(key), std::move(*s));
        return {};
    });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

// A list whose elements `read` reads, in order.
template <class T, class F>
Read<std::vector<T>> list(const Doc& doc, const Node& v, F read) {
    // Items gather in a local vector, so when one fails the caller gets its error and no partial
    // list. T has to be named at the call, because it can't be deduced from the reader passed in.
    std::vector<T> out;
    auto r = doc.array(v, [&](const Node& e) -> Read<void> {
        auto item = read(doc, e);
        if (!item) return base::err(std::move(item.error()));
        out.push_back(std::move(*item));
        return {};
    });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

// A list of entries, each with its span.
template <class T, class F>
Read<std::vector<toml::Spanned<T>>> entries(const Doc& doc, const Node& v, F read) {
    std::vector<toml::Spanned<T>> out;
    auto r = doc.array(v, [&](const Node& e) -> Read<void> {
        auto item = read(doc, e);
        if (!item) return base::err(std::move(item.error()));
        // The span comes from the element's own node, so it marks that one table in the text. The
        // map checks turn its beginning into a line number for their messages, which is why
        // top-level entries go through here and troops, needing no position, go through `list`.
        out.push_back({std::move(*item), doc.span(e)});
        return {};
    });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

Read<TroopSpec> troop(const Doc& doc, const Node& node) {
    TroopSpec t;
    auto r = doc.record(node, "struct TroopSpec", TROOP_KEYS,
                        [&](std::size_t i, const Node& v) -> Read<void> {
                            // `i` is the row of the key in TROOP_KEYS, and the last row is taken
                            // by `default`, so the lambda returns on all paths. The same layout
                            // repeats in the other record readers. A key that isn't written
                            // reaches no case, and its field keeps the initializer from the
                            // struct.
                            switch (i) {
                                case 0:
                                    return set(t.unit, doc.string(v));
                                case 1:
                                    return set(t.level, whole<std::uint8_t>(doc, v, TROOP_KEYS[i]));
                                default:
                                    return set(t.count, whole<std::uint8_t>(doc, v, TROOP_KEYS[i]));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    return t;
}

Read<LeaderSpec> leader(const Doc& doc, const Node& node) {
    LeaderSpec l;
    auto r = doc.record(
        node, "struct LeaderSpec", LEADER_KEYS, [&](std::size_t i, const Node& v) -> Read<void> {
            switch (i) {
                case 0:
                    return set(l.unit, doc.string(v));
                case 1:
                    // The key row is looked up with the same index the switch chose, so the range
                    // applied is the one declared for this very key.
                    return set(l.level, whole<std::uint8_t>(doc, v, LEADER_KEYS[i]));
                default:
                    return set(l.name, doc.string(v));
            }
        });
    if (!r) return base::err(std::move(r.error()));
    return l;
}

Read<ArmySpec> army(const Doc& doc, const Node& node) {
    // Starting from a default ArmySpec settles the optional keys: with none of them written,
    // `gold` is 0, `troops` is empty, and `ship`, `leader`, `battle` and `ext` are none.
    ArmySpec a;
    auto r = doc.record(node, "struct ArmySpec", ARMY_KEYS,
                        [&](std::size_t i, const Node& v) -> Read<void> {
                            switch (i) {
                                case 0:
                                    return set(a.id, doc.string(v));
                                case 1:
                                    return set(a.name, doc.string(v));
                                case 2:
                                    return set(a.cell, cell(doc, v));
                                case 3:
                                    return set(a.faction, doc.string(v));
                                case 4:
                                    return set(a.model, doc.string(v));
                                case 5:
                                    return set(a.ship, doc.string(v));
                                case 6:
                                    return set(a.gold, whole<std::uint32_t>(doc, v, ARMY_KEYS[i]));
                                case 7:
                                    return set(a.troops, list<TroopSpec>(doc, v, troop));
                                case 8:
                                    // A single table and not an array, so an army has at most one
                                    // leader; an error inside it comes out as the army's error.
                                    return set(a.leader, leader(doc, v));
                                case 9:
                                    return set(a.battle, doc.string(v));
                                default:
                                    return set(a.ext, ext(doc, v));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    return a;
}

Read<RecruitSpec> recruit(const Doc& doc, const Node& node) {
    RecruitSpec s;
    auto r = doc.record(
        node, "struct RecruitSpec", RECRUIT_KEYS, [&](std::size_t i, const Node& v) -> Read<void> {
            switch (i) {
                case 0:
                    return set(s.unit, doc.string(v));
                case 1:
                    return set(s.start, whole<std::uint8_t>(doc, v, RECRUIT_KEYS[i]));
                default:
                    return set(s.max, whole<std::uint8_t>(doc, v, RECRUIT_KEYS[i]));
            }
        });
    if (!r) return base::err(std::move(r.error()));
    return s;
}

Read<BuildingSpec> building(const Doc& doc, const Node& node) {
    BuildingSpec b;
    auto r = doc.record(
        node, "struct BuildingSpec", BUILDING_KEYS,
        [&](std::size_t i, const Node& v) -> Read<void> {
            switch (i) {
                case 0:
                    return set(b.id, doc.string(v));
                case 1:
                    return set(b.type, doc.string(v));
                case 2:
                    return set(b.name, doc.string(v));
                case 3:
                    return set(b.description, doc.string(v));
                case 4:
                    return set(b.cell, cell(doc, v));
                case 5:
                    // Shares the cell reader but passes its own wording, so a malformed size is
                    // not described to the user as a cell.
                    return set(b.size, two_numbers(doc, v, "a size [width, height]"));
                case 6:
                    return set(b.faction, doc.string(v));
                case 7:
                    return set(b.income, whole<std::uint16_t>(doc, v, BUILDING_KEYS[i]));
                case 8:
                    // The field is optional so that a written 0 stays apart from a missing key,
                    // which stands for a default worked out from the income later on.
                    return set(b.gold_max, whole<std::uint16_t>(doc, v, BUILDING_KEYS[i]));
                case 9:
                    return set(b.garrison, list<TroopSpec>(doc, v, troop));
                case 10:
                    return set(b.recruit, list<RecruitSpec>(doc, v, recruit));
                default:
                    return set(b.ext, ext(doc, v));
            }
        });
    if (!r) return base::err(std::move(r.error()));
    return b;
}

Read<HeroSpec> hero(const Doc& doc, const Node& node) {
    HeroSpec h;
    auto r = doc.record(node, "struct HeroSpec", HERO_KEYS,
                        [&](std::size_t i, const Node& v) -> Read<void> {
                            switch (i) {
                                case 0:
                                    return set(h.cell, cell(doc, v));
                                case 1:
                                    return set(h.classes, doc.strings(v));
                                case 2:
                                    return set(h.gold, whole<std::uint32_t>(doc, v, HERO_KEYS[i]));
                                case 3:
                                    return set(h.mana, whole<std::uint32_t>(doc, v, HERO_KEYS[i]));
                                case 4:
                                    // Hero, army and garrison slots all go through `troop`, so a
                                    // change to the slot format reaches the three of them at once.
                                    return set(h.troops, list<TroopSpec>(doc, v, troop));
                                default:
                                    return set(h.ext, ext(doc, v));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    return h;
}

Read<PointSpec> point(const Doc& doc, const Node& node) {
    PointSpec p;
    auto r = doc.record(
        node, "struct PointSpec", POINT_KEYS, [&](std::size_t i, const Node& v) -> Read<void> {
            switch (i) {
                case 0:
                    return set(p.id, doc.string(v));
                case 1:
                    return set(p.cell, cell(doc, v));
                case 2:
                    // Without the key the radius stays 0; the U8 range caps a written one at 255.
                    return set(p.radius, whole<std::uint8_t>(doc, v, POINT_KEYS[i]));
                case 3:
                    return set(p.active, boolean(doc, v));
                default:
                    return set(p.ext, ext(doc, v));
            }
        });
    if (!r) return base::err(std::move(r.error()));
    return p;
}

Read<ObjectSpec> object(const Doc& doc, const Node& node) {
    ObjectSpec o;
    auto r = doc.record(
        node, "struct ObjectSpec", OBJECT_KEYS, [&](std::size_t i, const Node& v) -> Read<void> {
            switch (i) {
                case 0:
                    // `kind` is not required in OBJECT_KEYS: an object without it keeps none,
                    // which marks it as a raw object.
                    return set(o.kind, doc.string(v));
                case 1:
                    return set(o.cell, cell(doc, v));
                case 2:
                    return set(o.sprite, whole<std::uint8_t>(doc, v, OBJECT_KEYS[i]));
                default:
                    return set(o.ext, ext(doc, v));
            }
        });
    if (!r) return base::err(std::move(r.error()));
    return o;
}

// The table as written, then its kind's rules; their message is placed at
// the table.
Read<Victory> victory(const Doc& doc, const Node& node) {
    // The fields are collected first and judged afterwards, because the rules concern combinations
    // of keys and can't be applied while keys are still arriving one by one.
    VictoryRepr repr;
    auto r = doc.record(node, "struct VictoryRepr", VICTORY_KEYS,
                        [&](std::size_t i, const Node& v) -> Read<void> {
                            switch (i) {
                                case 0:
                                    return set(repr.kind, doc.string(v));
                                case 1:
                                    return set(repr.army, doc.string(v));
                                case 2:
                                    return set(repr.building, doc.string(v));
                                case 3:
                                    return set(repr.cell, cell(doc, v));
                                default:
                                    return set(repr.message, doc.string(v));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    auto value = victory_of(repr);
    // `victory_of` knows nothing of the document and returns a bare message; the position is added
    // here.
    if (!value) return base::err(doc.error(node, std::move(value.error())));
    return std::move(*value);
}

Read<MapFile> map_file(const Doc& doc) {
    MapFile m;
    auto r = doc.record(doc.root(), "struct MapFile", MAP_KEYS,
                        [&](std::size_t i, const Node& v) -> Read<void> {
                            switch (i) {
                                case 0:
                                    return set(m.title, doc.string(v));
                                case 1:
                                    return set(m.description, doc.string(v));
                                case 2:
                                    return set(m.start_date, doc.string(v));
                                case 3:
                                    return set(m.relations, relations(doc, v));
                                case 4:
                                    return set(m.terrain_palette, texts(doc, v));
                                case 5:
                                    return set(m.hero, hero(doc, v));
                                case 6:
                                    // Array tables go through `entries` and come out in the order
                                    // written. A map without `[[object]]` leaves the vector empty,
                                    // since the key is optional.
                                    return set(m.object, entries<ObjectSpec>(doc, v, object));
                                case 7:
                                    return set(m.building, entries<BuildingSpec>(doc, v, building));
                                case 8:
                                    return set(m.army, entries<ArmySpec>(doc, v, army));
                                case 9:
                                    return set(m.point, entries<PointSpec>(doc, v, point));
                                case 10: {
                                    // `set` doesn't fit here: the field holds the value together
                                    // with its span, so both are put in place by hand after the
                                    // error check.
                                    auto value = victory(doc, v);
                                    if (!value) return base::err(std::move(value.error()));
                                    m.victory = {std::move(*value), doc.span(v)};
                                    return {};
                                }
                                default:
                                    return set(m.ext, ext(doc, v));
                            }
                        });
    if (!r) return base::err(std::move(r.error()));
    return m;
}

std::string not_a_date(std::string_view text) {
    return "`" + std::string(text) + "` is not a date: write it as YYYY-MM-DD, e.g. 1300-04-01";
}

// A run of ASCII digits whose value fits 32 bits.
std::optional<std::uint32_t> date_part(std::string_view s) {
    // Catches the gaps in text such as "1300--01", where the part between the dashes is empty and
    // the loop below would otherwise yield 0.
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so `v` is at most 4294967295 when it is next multiplied by ten,
        // which is far from overflowing 64 bits however long the run is. Leading zeros do no harm:
        // "04" gives 4.
        if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// The keys the reader declares for an entry table of that name.
std::span<const Key> entry_table(std::string_view table) {
    // The names are those of the entry tables; others, `victory` and `troops` included, give an
    // empty span. The three lookups below then find nothing without a special case for unknown
    // names.
    if (table == "hero") return HERO_KEYS;
    if (table == "building") return BUILDING_KEYS;
    if (table == "army") return ARMY_KEYS;
    if (table == "point") return POINT_KEYS;
    if (table == "object") return OBJECT_KEYS;
    return {};
}

}  // namespace

std::vector<std::string_view> entry_keys(std::string_view table) {
    std::vector<std::string_view> out;
    // The names come from string literals in the static tables, so the views outlive the returned
    // vector.
    for (const Key& k : entry_table(table)) out.push_back(k.name);
    return out;
}

bool entry_requires(std::string_view table, std::string_view key) {
    const std::span<const Key> keys = entry_table(table);
    // False covers three cases: an unknown table, an unknown key and an optional key. Callers that
    // need to tell them apart should ask `entry_keys`.
    return std::any_of(keys.begin(), keys.end(),
                       [&](const Key& k) { return k.name == key && k.required; });
}

std::optional<toml::Whole> entry_whole(std::string_view table, std::string_view key) {
    for (const Key& k : entry_table(table))
        if (k.name == key) return k.whole;
    return std::nullopt;
}

base::Result<Victory, std::string> victory_of(const VictoryRepr& repr) {
    // These locals hide the reader functions of the same names for the rest of the body.
    const bool army = repr.army.has_value(), building = repr.building.has_value(),
               cell = repr.cell.has_value();
    const std::string& kind = repr.kind;
    if (kind == "defeat_all") {
        // Foreign fields are refused before missing ones are looked for, here and in the kinds
        // below. A `reach` table that has `army` and no `cell` is therefore told about `army`
        // first.
        if (army || building || cell)
            return base::err(std::string(
                "victory: `army`, `building` and `cell` are not fields of kind `defeat_all`"));
        return DefeatAll{repr.message};
    }
    if (kind == "defeat_army") {
        if (building || cell)
            return base::err(
                std::string("victory: `building` and `cell` are not fields of kind `defeat_army`"));
        if (!army) return base::err(std::string("victory: defeat_army needs an `army`"));
        // The dereference relies on the test just above; keep the two together when adding a kind.
        return DefeatArmy{*repr.army, repr.message};
    }
    if (kind == "capture") {
        if (army || cell)
            return base::err(
                std::string("victory: `army` and `cell` are not fields of kind `capture`"));
        if (!building) return base::err(std::string("victory: capture needs a `building`"));
        return Capture{*repr.building, repr.message};
    }
    if (kind == "reach") {
        if (army || building)
            return base::err(
                std::string("victory: `army` and `building` are not fields of kind `reach`"));
        if (!cell) return base::err(std::string("victory: reach needs a `cell`"));
        return Reach{*repr.cell, repr.message};
    }
    if (kind == "kam") {
        // The one kind that refuses `message` as well, since Kam has no member to carry it.
        if (army || building || cell || repr.message)
            return base::err(std::string(
                "victory: `army`, `building`, `cell` and `message` are not fields of kind `kam`"));
        return Kam{};
    }
    return base::err("victory: unknown kind `" + kind + "`");
}

toml::Read<MapFile> read(std::string_view text) {
    // Parsing and reading both run inside `guarded`. The document is local to the lambda and gone
    // once it returns, so a MapFile must not hold pointers into its nodes.
    return toml::guarded<MapFile>([&]() -> toml::Read<MapFile> {
        auto doc = toml::Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        return map_file(*doc);
    });
}

toml::Read<std::vector<ObjectSpec>> read_objects(std::string_view text) {
    using Objects = std::vector<ObjectSpec>;
    return toml::guarded<Objects>([&]() -> toml::Read<Objects> {
        auto doc = toml::Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        // A single key means the index is of no use, hence the unnamed parameter below. Any other
        // root key is not declared here, unlike in a full map.
        static constexpr std::array<Key, 1> keys{{{"object"}}};
        std::vector<toml::Spanned<ObjectSpec>> spanned;
        auto r = doc->record(doc->root(), "struct Fragment", keys,
                             [&](std::size_t, const Node& v) -> toml::Read<void> {
                                 return set(spanned, entries<ObjectSpec>(*doc, v, object));
                             });
        if (!r) return base::err(std::move(r.error()));
        Objects out;
        out.reserve(spanned.size());
        // The spans are dropped, as the result type carries bare specs; each object is moved out,
        // not copied.
        for (auto& o : spanned) out.push_back(std::move(o.value));
        return out;
    });
}

base::Result<Date, std::string> parse_date(std::string_view text) {
    // Splits on dashes into exactly three parts. For "1300-04-01" the dashes at 4 and 7 give
    // "1300", "04" and "01", and the last part runs to the end of the text.
    std::array<std::string_view, 3> parts;
    std::size_t count = 0, start = 0;
    for (;;) {
        const std::size_t dash = text.find('-', start);
        // Checked before the write, so a fourth part, as in "1-2-3-4", ends in an error and not in
        // a write past the array. Too few parts are caught after the loop.
        if (count == parts.size()) return base::err(not_a_date(text));
        parts[count++] = text.substr(start, dash == std::string_view::npos ? dash : dash - start);
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (count != parts.size()) return base::err(not_a_date(text));
    const auto year = date_part(parts[0]), month = date_part(parts[1]), day = date_part(parts[2]);
    if (!year || !month || !day) return base::err(not_a_date(text));
    // All three parts are numbers by now, so range errors can name the offending value. The year
    // has no range of its own, and 0 is accepted.
    if (*month < 1 || *month > 12)
        return base::err("month " + std::to_string(*month) + " in `" + std::string(text) +
                         "`: months run 1 to 12 (30-day months)");
    // The limit is 30 whatever the month: 1300-02-30 is a valid date and 1300-01-31 is not.
    if (*day < 1 || *day > 30)
        return base::err("day " + std::to_string(*day) + " in `" + std::string(text) +
                         "`: days run 1 to 30 (30-day months)");
    return Date{*year, *month, *day};
}

}  // namespace pack::map
