// The map conversion: `map.toml` and `terrain.png` as the older game's
// scenario, written by record bytes.
#include <toml++/toml.h>

#include <algorithm>
#include <limits>
#include <map>

#include "pack/compile/compile.h"
#include "pack/kam_events/kam_events.h"
#include "pack/map/kinds.h"
#include "pack/terrain/terrain.h"

namespace pack::compile {

namespace {

using Bytes = ka::kam::Bytes;

// Class number k in HERO_CLASSES has its block at 60 + 50k in the header, so the order of that
// list fixes the layout. The third block starts at 160. A fourth would start at 210 and put its
// mana on byte 222, where the relations begin.
constexpr std::size_t HERO_BLOCKS = 60;
constexpr std::size_t HERO_BLOCK = 50;
// The number of named character slots filled in the header; scenario_of refuses a longer list.
constexpr std::size_t NAMED_LIMIT = 32;
constexpr std::uint8_t VICTORY_PICTURE = 201;

// Writes the low `width` bytes of `value`, lowest first, and drops the rest: 0x0102 at width 2
// becomes 02 01. The record must already reach offset + width, as nothing here grows it.
void put_le(Bytes& record, std::size_t offset, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i)
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::size_t N>
void put_bytes(Bytes& record, std::size_t offset, const std::array<std::uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Takes four bytes, x before y, and keeps the low 16 bits of either coordinate.
void put_cell(Bytes& record, std::size_t offset, map::Cell cell) {
    put_le(record, offset, 2, cell.x & 0xffff);
    put_le(record, offset + 2, 2, cell.y & 0xffff);
}

std::string in_ticks(std::string_view s) {
    return "`" + std::string(s) + "`";
}

// Located at the map file, without a prefix.
diag::Report located(std::string_view file, std::string message) {
    // The file goes in as the entry's location here, whereas MapContext::fail writes it into the
    // message text.
    diag::Report r;
    r.push(diag::Severity::Error, file, std::nullopt, std::move(message));
    return r;
}

// Short texts by length, then byte by byte: for the look-ups below, whose
// keys are a few bytes, cheaper than hashing them or calling memcmp.
struct ShortFirst {
    // The order is not alphabetical: "b" comes before "aa". Bytes compare as unsigned so that
    // those above 127 sort the same whether or not plain char is signed. Equal texts must give
    // false, or the map could not recognise a key it already holds.
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return a.size() < b.size();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return false;
    }
};

// The map's context, with the unit references and text keys met so far:
// a map names the same few many times.
struct MapContext {
    std::string_view file;
    // Held by reference, like `texts`, so both must outlive the context.
    const Numbers& units;
    const Texts& texts;
    // Mutable because the look-ups are const and the context is handed around as a const
    // reference. The keys are views that own no characters: they point at the unit names inside
    // the map.
    mutable std::map<std::string_view, std::uint32_t, ShortFirst> unit_cache{};
    // A std::map does not move its nodes when it grows, so a pointer returned by text() stays good
    // while later texts are added.
    mutable std::map<std::string_view, std::string, ShortFirst> text_cache{};

    diag::Report fail(std::string_view text) const {
        return one_error(std::string(file) + ": " + std::string(text));
    }
    // The text of `key`, kept in the cache.
    Outcome<const std::string*> text(std::string_view key) const {
        if (auto hit = text_cache.find(key); hit != text_cache.end()) return &hit->second;
        auto t = texts.get(key);
        // A failed look-up is not cached; the first one becomes a report with the file's prefix
        // and ends the conversion.
        if (!t) return base::err(fail(t.error()));
        return &text_cache.emplace(key, std::move(*t)).first->second;
    }
    // Sets `out` to the text of `key`.
    Outcome<void> text_to(std::string_view key, std::string& out) const {
        auto t = text(key);
        if (!t) return base::err(std::move(t.error()));
        // Copies instead of moving, since the cached text may be wanted again under the same key.
        out = **t;
        return {};
    }
    // The same, or empties `out` when there is no key.
    Outcome<void> text_or_empty_to(const std::optional<std::string>& key, std::string& out) const {
        if (key) return text_to(*key, out);
        out.clear();
        return {};
    }
    Failing<std::uint32_t> unit(std::string_view reference) const {
        if (auto hit = unit_cache.find(reference); hit != unit_cache.end()) return hit->second;
        auto id = unit_of(reference, units);
        if (id) unit_cache.emplace(reference, *id);
        return id;
    }
    // A unit id that must fit a byte.
    Failing<std::uint8_t> byte_unit(std::string_view reference) const {
        auto id = unit(reference);
        if (!id) return base::err(std::move(id.error()));
        // Without this test the cast would quietly turn unit 300 into unit 44.
        if (*id > 255)
            return base::err("unit " + std::to_string(*id) + " does not fit a troop slot");
        return static_cast<std::uint8_t>(*id);
    }
    // Packs the troops three bytes at a time: unit, level less one, count. A second troop of unit
    // 12, level 3 and count 40 gives bytes 3 to 5 the values 12, 2, 40. Troops past the sixth are
    // ignored, and unused slots stay zero.
    Failing<std::array<std::uint8_t, 18>> slots(std::span<const map::TroopSpec> troops) const {
        std::array<std::uint8_t, 18> out{};
        const std::size_t n = std::min<std::size_t>(troops.size(), 6);
        for (std::size_t k = 0; k < n; ++k) {
            auto id = byte_unit(troops[k].unit);
            if (!id) return base::err(std::move(id.error()));
            out[3 * k] = *id;
            // Levels count from 1 in the map and from 0 in the record. Level 0 is kept at 0, since
            // subtracting would wrap it to 255.
            out[3 * k + 1] =
                troops[k].level == 0 ? 0 : static_cast<std::uint8_t>(troops[k].level - 1);
            out[3 * k + 2] = troops[k].count;
        }
        return out;
    }
};

// Expands to two statements and leaves `var` in the enclosing scope, so it needs a braced block
// and cannot be the bare body of an if. On failure it returns from the function that uses it.
#define MORVEK_TRY(var, expr) \
    auto var = (expr);        \
    if (!var) return base::err(std::move(var.error()))

// Building i into `out`, a blank record.
Outcome<void> building_of(const MapContext& c, const map::MapFile& map, std::size_t i,
                          ka::kam::Building& out) {
    const map::BuildingSpec& b = map.building[i].value;
    // Puts the building's id before the text, and c.fail then puts the file before that. Failed
    // name and description look-ups return their own report without the id.
    const auto fail = [&](const std::string& text) {
        return base::err(c.fail("building " + in_ticks(b.id) + ": " + text));
    };
    const auto faction = faction_code(b.faction);
    if (!faction) return fail("faction " + in_ticks(b.faction));
    const auto code = building_code(b.type);
    if (!code) return fail("type " + in_ticks(b.type));
    auto garrison = c.slots(b.garrison);
    if (!garrison) return fail(garrison.error());
    // A size given in the map wins over the type's default. The default is dereferenced without a
    // test, so a type added to building_code needs a default footprint too.
    const auto size = b.size ? std::pair{b.size->x, b.size->y} : *default_footprint(b.type);
    // The same layout of three bytes to a slot as the garrison, but holding unit, start and max,
    // with no level to shift.
    std::array<std::uint8_t, 18> recruits{};
    const std::size_t n = std::min<std::size_t>(b.recruit.size(), 6);
    for (std::size_t k = 0; k < n; ++k) {
        auto unit = c.byte_unit(b.recruit[k].unit);
        if (!unit) return fail(unit.error());
        recruits[3 * k] = *unit;
        recruits[3 * k + 1] = b.recruit[k].start;
        recruits[3 * k + 2] = b.recruit[k].max;
    }
    const std::uint16_t gold_max = map::gold_cap(b);
    // From here `out` is being filled. A failure can leave it half written, which does no harm
    // because the caller then gives up the whole scenario.
    if (auto name = c.text_to(b.name, out.name); !name) return name;
    if (auto d = c.text_or_empty_to(b.description, out.description); !d) return d;

    // The record's fields by their bytes: 0 and 2 the cell, 5 and 6 the
    // code, 264 the recruits, 282 and 284 the gold, 289 and 290 the
    // footprint, 292 the owner, 294 the barracks flag, 314 the garrison, 337
    // the faction and 338 its relations.
    out.x = static_cast<std::uint16_t>(b.cell.x);
    out.y = static_cast<std::uint16_t>(b.cell.y);
    out.picture_type = *code;
    out.kind = *code;
    for (std::size_t k = 0; k < 6; ++k)
        out.barracks[k] = {recruits[3 * k], recruits[3 * k + 1], recruits[3 * k + 2]};
    out.gold = b.income;
    out.gold_max = gold_max;
    out.size_x = static_cast<std::uint8_t>(size.first);
    out.size_y = static_cast<std::uint8_t>(size.second);
    // Only the player's faction, code 1, gives owner 0; the other three give 255.
    out.owner = *faction == 1 ? 0 : 255;
    out.has_barracks = b.recruit.empty() ? 0 : 1;
    for (std::size_t k = 0; k < 6; ++k)
        out.gar[k] = {(*garrison)[3 * k], (*garrison)[3 * k + 1], (*garrison)[3 * k + 2]};
    out.faction = *faction;
    // Faction codes start at 1 and rows at 0, so an enemy building, code 4, takes row 3.
    out.rel = map.relations[*faction - 1];
    // Runs last, on a filled record, so that the raw facts have the final word over the values
    // derived above. The index in the path counts from 0, unlike the numbers stored in records.
    if (b.ext) return apply_building_ext(c.file, "building[" + std::to_string(i) + "]", b.ext, out);
    return {};
}

// Ties a model name in the map to the two bytes an army record needs for it.
struct Model {
    std::string_view name;
    std::uint8_t model;
    std::uint8_t behaviour;
};
// A name not listed here makes army_of fail. "inactive" has behaviour 0 like several others;
// army_of also sets a separate flag for it.
constexpr std::array<Model, 7> MODELS{{
    {"feudal", 4, 0},
    {"bandits", 5, 1},
    {"peasants", 6, 2},
    {"inactive", 7, 0},
    {"necromancer", 10, 0},
    {"ghosts", 11, 0},
    {"zombies", 12, 0},
}};

// No ship and "none" both give 0, which is a valid code. Only an empty optional means an unknown
// word, so callers must test the optional and not the number.
std::optional<std::uint8_t> ship_code(const std::optional<std::string>& ship) {
    if (!ship || *ship == "none") return 0;
    if (*ship == "hero") return 1;
    if (*ship == "pirate") return 2;
    if (*ship == "merchant") return 3;
    return std::nullopt;
}

// Army i into `out`, a blank record; its leader joins `named`.
Outcome<void> army_of(const MapContext& c, const map::MapFile& map, std::size_t i,
                      std::vector<ka::kam::NamedCharacter>& named, ka::kam::Army& out) {
    const map::ArmySpec& a = map.army[i].value;
    const auto fail = [&](const std::string& text) {
        return base::err(c.fail("army " + in_ticks(a.id) + ": " + text));
    };
    const auto faction = faction_code(a.faction);
    if (!faction) return fail("faction " + in_ticks(a.faction));
    const auto model = std::find_if(MODELS.begin(), MODELS.end(),
                                    [&](const Model& m) { return m.name == a.model; });
    if (model == MODELS.end()) return fail("model " + in_ticks(a.model));
    const auto ship = ship_code(a.ship);
    if (!ship) return fail("ship");
    auto troops = c.slots(a.troops);
    if (!troops) return fail(troops.error());
    std::uint8_t leader = 0, level = 0, number = 0;
    // Without a named leader, the first slot with a non-zero byte leads the army. Its level byte
    // is already one less than the map's, so it is copied unchanged. An army with no troops keeps
    // leader 0 and level 0.
    for (std::size_t k = 0; k < 6; ++k) {
        if (troops->at(3 * k) || troops->at(3 * k + 1) || troops->at(3 * k + 2)) {
            leader = troops->at(3 * k);
            level = troops->at(3 * k + 1);
            break;
        }
    }
    // A leader given in the map replaces the one taken from the troops, and only such a leader
    // joins the list of named characters.
    if (a.leader) {
        auto unit = c.byte_unit(a.leader->unit);
        if (!unit) return fail("leader: " + unit.error());
        if (auto name = c.text_to(a.leader->name, out.leader_name); !name) return name;
        leader = *unit;
        level = a.leader->level == 0 ? 0 : static_cast<std::uint8_t>(a.leader->level - 1);
        named.push_back({out.leader_name, *unit});
        // The number is the place in the list counted from 1, taken after the push: the first
        // leader gets 1, and 0 means no named leader. Armies must therefore be converted in map
        // order. Equal leaders are not merged.
        number = static_cast<std::uint8_t>(named.size());
    }
    if (auto name = c.text_to(a.name, out.name); !name) return name;

    // By bytes: 0 and 2 the cell, 4 the number, 5 the model, 17 the gold,
    // 26 and 27 the leader, 28 the troops, 58 the named character, 59 the
    // behaviour, 63 inactive, 64 the faction, 65 its relations, 71 the
    // experience correction, 72 the ship, 82 the garrison strength.
    out.x = static_cast<std::uint16_t>(a.cell.x);
    out.y = static_cast<std::uint16_t>(a.cell.y);
    // The same numbering from 1 that the victory condition uses to point at an army.
    out.unknown_4 = static_cast<std::uint8_t>(i + 1);
    out.model = model->model;
    out.gold = static_cast<std::uint16_t>(a.gold);
    out.leader = leader;
    out.leader_level_minus_one = level;
    for (std::size_t k = 0; k < 6; ++k)
        out.troops[k] = {(*troops)[3 * k], (*troops)[3 * k + 1], (*troops)[3 * k + 2]};
    out.named = number;
    out.behaviour = model->behaviour;
    out.inactive = a.model == "inactive" ? 1 : 0;
    out.faction = *faction;
    out.rel = map.relations[*faction - 1];
    out.exp = 100;
    out.ship = *ship;
    out.garrison = 50;
    // Last for the same reason as in building_of. Later steps read the finished record, so a
    // changed faction or leader counts in the victory scan and in the match against the raw named
    // characters.
    if (a.ext) return apply_army_ext(c.file, "army[" + std::to_string(i) + "]", a.ext, out);
    return {};
}

// A point record: cell, number, model, first event slot, radius, event
// count, active.
ka::kam::Point point_record(map::Cell cell, std::size_t number, std::uint8_t model,
                            std::uint16_t event, std::uint8_t radius, std::uint8_t events,
                            std::uint8_t active) {
    // The point is laid out as bytes and then parsed by read_record; bytes not set here stay zero.
    Bytes r(99, 0);
    put_cell(r, 0, cell);
    r[4] = static_cast<std::uint8_t>(number);
    r[5] = model;
    put_le(r, 8, 2, event);
    r[38] = radius;
    r[39] = events;
    r[40] = active;
    ka::kam::Point out;
    ka::kam::read_record(r, out);
    return out;
}

// The condition bytes of the built-in victory event.
struct Targets {
    // 1 unless the victory is to reach a cell, which makes it 2.
    std::uint8_t kind = 1;
    std::uint8_t beaten_check = 0;
    // Army numbers counted from 1; 0 marks an unused place.
    std::array<std::uint8_t, 2> beaten{};
    std::uint8_t buildings_check = 0;
    // The building's number counted from 1, read together with buildings_check.
    std::uint8_t building = 0;
};

// Gives null if the map has no ext, if `kam` is absent or not a table, or if the key is absent.
// The node still belongs to the map, and its own type is not checked here.
const ::toml::node* raw_named_characters(const map::MapFile& map) {
    if (!map.ext) return nullptr;
    const auto* kam = map.ext->table().get("kam");
    if (!kam || !kam->as_table()) return nullptr;
    return kam->as_table()->get("named_characters");
}

}  // namespace

// The codes are also used as indexes: relations rows are read at code less one. Code 1 decides a
// building's owner and code 4 marks the armies to defeat, so renumbering affects both.
std::optional<std::uint8_t> faction_code(std::string_view faction) {
    if (faction == "player") return 1;
    if (faction == "ally") return 2;
    if (faction == "neighbour") return 3;
    if (faction == "enemy") return 4;
    return std::nullopt;
}

// The same packing as MapContext::slots, without a context or cache. The two must change together,
// or troops would be encoded differently depending on the route taken.
Failing<std::array<std::uint8_t, 18>> troop_slots(std::span<const map::TroopSpec> troops,
                                                  const Numbers& units) {
    std::array<std::uint8_t, 18> out{};
    const std::size_t n = std::min<std::size_t>(troops.size(), 6);
    for (std::size_t k = 0; k < n; ++k) {
        auto id = unit_of(troops[k].unit, units);
        if (!id) return base::err(std::move(id.error()));
        if (*id > 255)
            return base::err("unit " + std::to_string(*id) + " does not fit a troop slot");
        out[3 * k] = static_cast<std::uint8_t>(*id);
        out[3 * k + 1] = troops[k].level == 0 ? 0 : static_cast<std::uint8_t>(troops[k].level - 1);
        out[3 * k + 2] = troops[k].count;
    }
    return out;
}

// The steps depend on their order. Armies come before the victory, which scans their records; the
// title and raw facts come before the events, which read the title, the clock and the event
// numbers; named characters are settled before their slots are filled. The first failing step
// returns its report and the partly built scenario is dropped.
Outcome<Converted> scenario_of(const load::Package& package, const Numbers& units,
                               const Texts& texts, std::string_view file, std::string_view id,
                               const map::MapFile& map) {
    const MapContext c{file, units, texts};
    Converted out;
    ka::kam::Scenario& s = out.scenario;

    // 1-3. Palette and terrain.
    auto palette = terrain::Palette::with_overrides(map.terrain_palette);
    if (!palette) return base::err(c.fail(palette.error()));
    const std::string picture = "maps/" + std::string(id) + "/terrain.png";
    const auto png = package.files.entries.find(picture);
    if (png == package.files.entries.end()) return base::err(one_error(picture + " is missing"));
    auto grid = terrain::decode(png->second, *palette);
    if (!grid) {
        diag::Report r;
        // The decoder can return several problems. They all go into one report, located at the
        // picture and not at the map file.
        for (auto& p : grid.error())
            r.push(diag::Severity::Error, picture, std::nullopt, std::move(p.message));
        return base::err(std::move(r));
    }

    // 4. Start date, in 64 bits: the clock holds 32.
    auto date = map::parse_date(map.start_date);
    if (!date) return base::err(c.fail(date.error()));
    // Counts minutes from the start of year 0 with months of 30 days. Year 1000, month 3, day 2 is
    // (12002 * 30 + 1) * 1440 = 518487840. The 64-bit year widens the whole sum, so it cannot wrap
    // before the check below.
    const std::uint64_t minute =
        ((std::uint64_t{date->year} * 12 + date->month - 1) * 30 + date->day - 1) * 1440;
    // The largest 32-bit value holds 2982616 whole days, which is 8285 years and 16 days, so 17
    // January 8285 is the last date accepted.
    if (minute > std::numeric_limits<std::uint32_t>::max())
        return base::err(c.fail("start_date " + in_ticks(map.start_date) +
                                " is past the scenario clock's end (8285-01-17)"));

    // 5. Header.
    Bytes header(303, 0);
    put_le(header, 12, 4, grid->width);
    put_le(header, 16, 4, grid->height);
    put_le(header, 56, 4, minute);
    // Row i, column j goes to byte 222 + 4i + j, so the matrix fills 222 to 237 and row 3, column
    // 0 is byte 234.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            header[222 + 4 * i + j] = static_cast<std::uint8_t>(map.relations[i][j]);
    std::fill_n(header.begin() + 272, 7, std::uint8_t{1});

    // 6-7. Hero troops and classes.
    auto troops = c.slots(map.hero.troops);
    if (!troops) return base::err(c.fail("hero: " + troops.error()));
    // The hero has one set of gold, mana, troops and cell, repeated for every class listed. Blocks
    // of classes not listed stay zero.
    for (const std::string& name : map.hero.classes) {
        const auto k = std::find(map::HERO_CLASSES.begin(), map::HERO_CLASSES.end(), name);
        if (k == map::HERO_CLASSES.end())
            return base::err(c.fail("hero class " + in_ticks(name) + " is unknown"));
        // For the second class `at` is 110: gold at 118, mana at 122, troops at 129 to 146 and the
        // cell at 147 to 150.
        const std::size_t at =
            HERO_BLOCKS + HERO_BLOCK * static_cast<std::size_t>(k - map::HERO_CLASSES.begin());
        put_le(header, at + 8, 4, map.hero.gold);
        put_le(header, at + 12, 4, map.hero.mana);
        std::copy(troops->begin(), troops->end(),
                  header.begin() + static_cast<std::ptrdiff_t>(at + 19));
        put_cell(header, at + 37, map.hero.cell);
    }
    // The bytes are not read again after this. Later changes go to s.header, so anything set by
    // offset must be written above this line.
    ka::kam::read_record(header, s.header);
    s.terrain = std::move(grid->codes);

    // 8. Objects.
    std::vector<ka::kam::Object> objects;
    objects.reserve(map.object.size());
    for (const auto& o : map.object) {
        // Written in place: a small record copied out of a return value
        // stalls on its own stores.
        ka::kam::Object& entry = objects.emplace_back();
        // True means the entry is complete. Otherwise object_of builds the object and the
        // assignment below replaces the whole entry.
        if (kind_object(o.value, entry)) continue;
        auto object = object_of(file, o.value);
        if (!object) return base::err(std::move(object.error()));
        entry = *object;
    }
    // Only a manifest with `imported_from` turns sorting off; a package without a manifest is
    // sorted.
    const bool sort = !(package.manifest && package.manifest->imported_from);
    auto ordered = order_objects(std::move(objects), sort);
    s.objects = std::move(ordered.objects);
    out.positions = std::move(ordered.positions);

    // 9-11. Buildings, armies, points.
    s.buildings.reserve(map.building.size());
    // One record for each building, in map order, so that index + 1 is its number in the victory
    // condition.
    for (std::size_t i = 0; i < map.building.size(); ++i)
        if (auto b = building_of(c, map, i, s.buildings.emplace_back()); !b)
            return base::err(std::move(b.error()));
    s.armies.reserve(map.army.size());
    // Besides its own record, each army with a leader adds to s.named_characters.
    for (std::size_t i = 0; i < map.army.size(); ++i)
        if (auto a = army_of(c, map, i, s.named_characters, s.armies.emplace_back()); !a)
            return base::err(std::move(a.error()));
    // One place more than the map's points, for the point a reach victory adds.
    s.points.reserve(map.point.size() + 1);
    for (std::size_t i = 0; i < map.point.size(); ++i) {
        const map::PointSpec& p = map.point[i].value;
        // An active point gets model 8 and flag 1, an inactive one model 9 and flag 0. Both start
        // without events; numbers count from 1.
        ka::kam::Point point =
            point_record(p.cell, i + 1, p.active ? 8 : 9, 0, p.radius, 0, p.active ? 1 : 0);
        if (auto ext = apply_point_ext(file, "point[" + std::to_string(i) + "]", p.ext, point);
            !ext)
            return base::err(std::move(ext.error()));
        s.points.push_back(std::move(point));
    }

    // 12. Victory.
    const kam_events::EventFile* raw = nullptr;
    // `raw` stays null when the map has no events file. That choice decides below between the
    // built-in victory event and the file's own events.
    if (auto e = package.maps.find(std::string(id)); e != package.maps.end())
        raw = e->second.events.get();
    Targets targets;
    std::optional<std::string> message_key;
    const map::Victory& victory = map.victory.value;
    if (std::holds_alternative<map::Kam>(victory)) {
        if (!raw)
            return base::err(
                located(file, "victory: kind = \"kam\" needs `events.kam.toml` in the map folder"));
    } else {
        std::visit(
            [&](const auto& v) {
                // The visitor is compiled for every alternative, so map::Kam has to be excluded at
                // compile time and not by a run-time test.
                if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, map::Kam>)
                    message_key = v.message;
            },
            victory);
        // With an events file the targets stay at their defaults and go unused, but the message
        // key is still looked up, so a missing text is still an error.
        if (!raw) {
            if (std::holds_alternative<map::DefeatAll>(victory)) {
                targets.beaten_check = 1;
                std::size_t k = 0;
                // Goes by the faction in the finished records. For armies of player, enemy, enemy
                // the result is 2 and 3. The scan stops at two, the size of `beaten`.
                for (std::size_t i = 0; i < s.armies.size() && k < 2; ++i)
                    if (s.armies[i].faction == 4)
                        targets.beaten[k++] = static_cast<std::uint8_t>(i + 1);
            } else if (const auto* d = std::get_if<map::DefeatArmy>(&victory)) {
                const auto it = std::find_if(map.army.begin(), map.army.end(),
                                             [&](const auto& a) { return a.value.id == d->army; });
                if (it == map.army.end())
                    return base::err(c.fail("victory: no army " + in_ticks(d->army)));
                targets.beaten_check = 1;
                // The position in the map serves as the position in s.armies, since the two lists
                // run in parallel; + 1 turns it into the army's number.
                targets.beaten[0] = static_cast<std::uint8_t>(it - map.army.begin() + 1);
            } else if (const auto* cap = std::get_if<map::Capture>(&victory)) {
                const auto it =
                    std::find_if(map.building.begin(), map.building.end(),
                                 [&](const auto& b) { return b.value.id == cap->building; });
                if (it == map.building.end())
                    return base::err(c.fail("victory: no building " + in_ticks(cap->building)));
                targets.buildings_check = 1;
                targets.building = static_cast<std::uint8_t>(it - map.building.begin() + 1);
            } else if (const auto* reach = std::get_if<map::Reach>(&victory)) {
                targets.kind = 2;
                // The extra point follows the map's own and takes the next number. Its event slot
                // is 1 with a count of one: the built-in victory event below, the first and only
                // event in this case.
                s.points.push_back(point_record(reach->cell, map.point.size() + 1, 9, 1, 0, 1, 0));
            }
        }
    }
    std::string victory_message;
    if (auto m = c.text_or_empty_to(message_key, victory_message); !m)
        return base::err(std::move(m.error()));

    // 13-14. Title, then the map's raw facts.
    if (auto t = c.text_to(map.title, s.title); !t) return base::err(std::move(t.error()));
    // Must follow the header's parsing, so the raw facts land on the derived values, and must
    // precede the events, which read clock_start, victory_event and defeat_event.
    if (auto ext = apply_ext(file, map, s.header, s.campaign_name, s.next_map); !ext)
        return base::err(std::move(ext.error()));

    // 15. Raw named characters.
    if (const ::toml::node* list = raw_named_characters(map)) {
        auto rawlist = ext_named_characters(file, *list);
        if (!rawlist) return base::err(std::move(rawlist.error()));
        std::vector<ka::kam::NamedCharacter> named;
        named.reserve(rawlist->size());
        for (const RawCharacter& r : *rawlist) {
            MORVEK_TRY(name, c.text(r.name));
            named.push_back({**name, r.unit});
        }
        // The raw list replaces the one gathered from the leaders, so the numbers stored in the
        // armies no longer apply and are worked out again below.
        s.named_characters = std::move(named);
        for (std::size_t i = 0; i < map.army.size(); ++i) {
            if (!map.army[i].value.leader) continue;
            ka::kam::Army& a = s.armies[i];
            // Matches on both unit and name. The first match wins, so two armies with the same
            // leader share a number. The unit is the record's, after any raw facts.
            const auto it = std::find_if(
                s.named_characters.begin(), s.named_characters.end(),
                [&](const auto& n) { return n.unit_kind == a.leader && n.name == a.leader_name; });
            if (it == s.named_characters.end())
                return base::err(c.fail("army[" + std::to_string(i) +
                                        "] leader is not in the raw named_characters list"));
            a.named = static_cast<std::uint8_t>(it - s.named_characters.begin() + 1);
        }
    }

    // 16. Events.
    if (!raw) {
        Bytes e(171, 0);
        e[1] = targets.kind;
        // Taken from the parsed header and not from `minute`, so a clock changed by the raw facts
        // reaches the event too.
        put_le(e, 2, 4, s.header.clock_start);
        e[29] = targets.buildings_check;
        e[30] = targets.building;
        e[33] = targets.buildings_check;
        e[66] = targets.beaten_check;
        e[67] = targets.beaten[0];
        e[68] = targets.beaten[1];
        e[82] = VICTORY_PICTURE;
        e[141] = 1;
        ka::kam::Event event;
        ka::kam::read_record(e, event);
        event.title = s.title + "#VICTORY";
        event.message = std::move(victory_message);
        s.events.push_back(std::move(event));
        // Event numbers count from 1, so this is the event just added. It replaces any number the
        // raw facts set.
        s.header.victory_event = 1;
    } else {
        s.events.reserve(raw->event.size());
        for (std::size_t i = 0; i < raw->event.size(); ++i) {
            const std::string key = "event." + std::to_string(i) + ".";
            const auto text = [&](const char* part) {
                // Keys look like "event.0.title". A missing text becomes an empty string here and
                // is no error, unlike in MapContext::text. The key is a temporary, so it cannot go
                // through the cache, which keeps only a view of it.
                auto t = texts.get(key + part);
                return t ? std::move(*t) : std::string();
            };
            s.events.push_back(
                raw->event[i].to_event(text("title"), text("question"), text("message")));
        }
        const std::size_t n = s.events.size();
        const auto check = [&](std::string_view name, std::uint16_t value) -> Outcome<void> {
            // 0 passes and points at no event. With three events 1 to 3 pass and 4 is an error.
            if (value <= n) return {};
            return base::err(located(file, "[ext.kam] " + std::string(name) + " is " +
                                               std::to_string(value) +
                                               ", but the events file holds " + std::to_string(n) +
                                               " event" + (n == 1 ? "" : "s")));
        };
        if (auto r = check("victory_event", s.header.victory_event); !r)
            return base::err(std::move(r.error()));
        if (auto r = check("defeat_event", s.header.defeat_event); !r)
            return base::err(std::move(r.error()));
    }

    // 17. Named character slots.
    const std::size_t named = s.named_characters.size();
    // The bound keeps the loop inside the header's slots, because the check for too many comes
    // only afterwards. Exactly 32 characters are accepted.
    for (std::size_t k = 0; k < std::min(named, NAMED_LIMIT); ++k)
        s.header.named_slots[k] = s.named_characters[k].unit_kind;
    if (named > NAMED_LIMIT)
        return base::err(located(file, std::to_string(named) +
                                           " named characters: a scenario holds " +
                                           std::to_string(NAMED_LIMIT)));

    // 18. Description.
    if (auto d = c.text_or_empty_to(map.description, s.description); !d)
        return base::err(std::move(d.error()));
    return out;
}

#undef MORVEK_TRY

}  // namespace pack::compile
