// The world map of one game: its places with their markets, hiring lists and
// garrisons, its armies, the gang template, the faction relations and the
// parts the map fixes (tile map, texts, tables for look-ups).
//
// A world is built from an older-game map (World::from_scenario, then
// World::hero_start for the chosen class) or as the built-in demo
// (World::standard). A save holds only what changes in play; after reading
// one, World::restore_statics takes the rest from a world freshly built from
// the same map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "record/fwd.h"
#include "record/names.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "rules/content/units.h"
#include "rules/map/map.h"
#include "rules/world/army.h"
#include "rules/world/army_list.h"
#include "rules/world/clock.h"
#include "rules/world/profile.h"
#include "rules/world/respawn.h"

namespace ka::kam {
struct Scenario;
struct TroopSlot;
}  // namespace ka::kam

namespace rules::world {

// ---------------------------------------------------------------------------
// Locations

enum class LocationKind : std::uint8_t {
    Palace,
    Town,
    Village,
    Castle,
    Fort,
    Tavern,
    Market,
    Church,
    Smithy,
    Shipyard,
    Altar,
    Entrance,
    Ruins,
    StoneBridge,
    WoodenBridge,
    Obelisk,
    Camp,
};
constexpr auto record_names(const LocationKind*) {
    return record::names("LocationKind", "Palace", "Town", "Village", "Castle", "Fort", "Tavern",
                         "Market", "Church", "Smithy", "Shipyard", "Altar", "Entrance", "Ruins",
                         "StoneBridge", "WoodenBridge", "Obelisk", "Camp");
}
// The saved name, which is also the debug text.
std::string_view to_string(LocationKind kind);
// The English label ("Dungeon entrance", "Bandit camp" ...).
std::string_view label_en(LocationKind kind);
// The label in the language in force.
std::string_view label(LocationKind kind);

// One good on a market shelf.
struct Good {
    ItemId item;
    bool fixed = false;  // always for sale: a restock keeps it
    bool operator==(const Good&) const = default;
};
void to_json(record::Writer& out, const Good& v);
bool from_json(record::Reader& in, Good& v);

// A location's market. Places are never removed or reordered.
struct Shop {
    std::vector<std::optional<Good>> places;        // none: an empty place
    std::uint64_t random = 0;                       // goods a restock draws
    std::pair<std::int32_t, std::int32_t> price{};  // (lowest, highest) drawn price
    std::uint64_t timer = 1;                        // the clock minute from which it may restock

    // The good of the n-th filled place (from 0), none past the last.
    std::optional<Good> peek(std::size_t n) const;
    // Takes the good of the n-th filled place, leaving the place empty; none
    // (and no change) past the last.
    std::optional<ItemId> take(std::size_t n);
    // The goods on offer that are not fixed: (number among the filled
    // places, item), in place order.
    std::vector<std::pair<std::size_t, ItemId>> drawn_goods() const;

    bool operator==(const Shop&) const = default;
};
// Written in its own form; read through ShopSave, so that older saves with
// plain "stock" and "fixed" lists read as well.
void to_json(record::Writer& out, const Shop& v);
bool from_json(record::Reader& in, Shop& v);

// A market as saves have held it.
struct ShopSave {
    std::optional<std::vector<std::optional<Good>>> places;
    std::uint64_t random = 0;
    std::pair<std::int32_t, std::int32_t> price{};
    std::optional<std::uint64_t> timer;
    std::vector<std::uint32_t> fixed;  // older saves
    std::vector<std::uint32_t> stock;  // older saves

    // The market: "places" as read, else the legacy lists made into places,
    // padded to twelve.
    Shop shop() const;

    bool operator==(const ShopSave&) const = default;
};
void to_json(record::Writer& out, const ShopSave& v);
bool from_json(record::Reader& in, ShopSave& v);

// One unit kind a place hires out.
struct Recruit {
    UnitId unit;
    std::optional<std::int32_t> stock;  // none: no limit
    std::int32_t max = 0;               // what the stock grows back to
    std::int32_t progress = 0;
    std::uint8_t slot = 0;  // not saved: the entry's place (0 to 5) in its building
    bool operator==(const Recruit&) const = default;
};
void to_json(record::Writer& out, const Recruit& v);
bool from_json(record::Reader& in, Recruit& v);

// A unit the hero has left at a place.
struct Stationed {
    units::Unit unit;
    bool operator==(const Stationed&) const = default;
};
void to_json(record::Writer& out, const Stationed& v);
bool from_json(record::Reader& in, Stationed& v);

// The relations a save without them reads as; restoring replaces them.
inline constexpr std::array<std::uint8_t, 4> UNSET_RELATIONS = {128, 128, 128, 128};

struct Location {
    std::uint16_t id = 0;
    LocationKind kind = LocationKind::Palace;
    TilePair tile{};    // the footprint's centre
    TilePair anchor{};  // the footprint's lower-right tile
    std::pair<std::int32_t, std::int32_t> size{1, 1};
    std::pair<std::uint8_t, std::uint8_t> picture{};  // (type, variant)
    Owner owner = NeutralOwner{};
    std::uint8_t faction = 0;
    std::int8_t attitude = 0;
    std::array<std::uint8_t, 4> relations = UNSET_RELATIONS;  // signed values as bytes
    std::int32_t gold_income = 0;
    std::int32_t gold_max = 0;
    std::int32_t mana_income = 0;
    std::int32_t mana_max = 0;
    std::int32_t tribute_gold = 0;
    std::int32_t tribute_mana = 0;
    std::vector<Troop> garrison;
    std::int32_t garrison_defence = 0;  // percent
    bool strengths_bare = false;
    std::vector<Stationed> stationed;
    std::vector<Recruit> recruits;
    bool recruit_all_types = false;
    std::optional<Shop> shop;
    std::int32_t treasure_gold = 0;
    std::vector<ItemId> treasure;
    std::uint32_t loot_rolls = 0;
    std::vector<std::uint8_t> spells;
    std::vector<std::uint16_t> events;
    std::optional<std::uint64_t> linked;  // a location index
    bool cleared = false;

    // Not saved.
    std::string name;
    std::string owner_name;
    std::string description;
    std::vector<std::uint32_t> raw_treasure;
    bool has_barracks = false;
    // The world AI heads here to heal. Nothing sets it yet.
    bool heals = false;

    // `name` up to its first '#', without trailing spaces.
    std::string_view shown_name() const;
    // Whether the place offers hiring.
    bool hires(const content::Content& content) const;

    bool operator==(const Location&) const = default;
};
void to_json(record::Writer& out, const Location& v);
bool from_json(record::Reader& in, Location& v);

// ---------------------------------------------------------------------------
// The world

// A scenario event as the screens show it.
struct EventInfo {
    std::string title;
    std::uint8_t kind = 0;  // 1 global, 2 local, 3 quest, 4 rumour; 0 otherwise
    bool operator==(const EventInfo&) const = default;
};

// A point of the scenario.
struct MapPoint {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t radius = 0;
    std::uint8_t kind = 0;
    bool lit = false;  // reveals its area at the start
    bool operator==(const MapPoint&) const = default;
};

struct TileHash {
    std::size_t operator()(const map::Tile& t) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{static_cast<std::uint32_t>(t.x)} << 32) |
                                          static_cast<std::uint32_t>(t.y));
    }
};

// Faction relations: row = the feeling faction, column = the faction felt
// about (factions 1 player, 2 ally, 3 neighbour, 4 enemy); signed values
// kept as their bytes.
using Relations = std::array<std::array<std::uint8_t, 4>, 4>;

// The relation byte read as its signed value.
constexpr std::int8_t signed_byte(std::uint8_t b) {
    return static_cast<std::int8_t>(b);
}

// The uid counter of a new world: the first army made in play gets 257.
inline constexpr std::uint32_t FIRST_NEXT_UID = 256;

// An older-game map's troop request: (unit, level, count).
struct TroopEntry {
    std::uint32_t unit = 0;
    std::int32_t level = 1;
    std::int32_t count = 0;
    bool operator==(const TroopEntry&) const = default;
};

// The entries of six map triples (unit, level − 1, count): triples of a unit
// above 3 with a count.
std::vector<TroopEntry> entries_of(const std::array<ka::kam::TroopSlot, 6>& triples);

struct PlacedTroops {
    std::vector<Troop> troops;  // in placement order
    std::uint64_t dropped = 0;  // requested but not placed
    bool operator==(const PlacedTroops&) const = default;
};

// Gives each requested troop the next free slot of the content's formation
// in its column order; troops of kinds the content lacks, and those that find
// no slot, are counted as dropped.
PlacedTroops place_troops(const content::Content& content, std::vector<formation::Slot> occupied,
                          const std::vector<TroopEntry>& entries);

// The hero's start for a class, from the map's class blocks.
struct HeroStart {
    std::optional<std::size_t> location;  // the location at the start tile
    std::vector<Troop> troops;
    std::vector<ItemId> items;
    std::vector<std::uint8_t> spells;
    std::vector<std::size_t> start_buildings;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::int32_t gold = 0;
    std::int32_t mana = 0;
    formation::Slot leader_slot;
    std::uint8_t hero_class = 0;  // as asked for
    bool operator==(const HeroStart&) const = default;
};

// The troop list every bandit gang starts with.
std::vector<Troop> gang(const content::Content& content);

// The spell effects of a map's army last this long from the map's start.
inline constexpr std::uint64_t MAP_SPELL_SPAN = 1'036'800'000;

// How many of a building's 64 goods values are its goods always for sale
// (for Ruins, its treasure): the first six.
inline constexpr std::size_t GOODS_SLOTS = 6;
// A market built from a map has this many places.
inline constexpr std::size_t SHOP_PLACES = 12;

struct World {
    std::vector<Location> locations;  // the position is the location index
    ArmyList armies;                  // on the map
    ArmyList inactive;                // known, not on the map
    std::vector<Troop> gang;          // the template of spawned gangs
    clock::Clock start;
    Relations relations{};
    bool demo = false;
    std::uint64_t dropped_units = 0;
    std::uint32_t next_uid = FIRST_NEXT_UID;  // the last uid given
    std::vector<ai::Respawn> respawns;

    // Not saved: rebuilt from the map.
    std::string title;
    map::TileMap map;
    std::vector<EventInfo> event_infos;
    std::vector<MapPoint> points;
    std::vector<std::string> character_names;
    std::vector<std::string> leader_names;
    std::vector<std::int32_t> regions;                              // per tile
    std::vector<bool> sea_cells;                                    // per tile, row by row
    std::unordered_map<map::Tile, std::size_t, TileHash> covering;  // tile to location index

    // A blank world: no places or armies, the default relations.
    static World empty(std::string title, map::TileMap map, double start);
    // The world of an older-game map. Never fails.
    static World from_scenario(const ka::kam::Scenario& scenario, const content::Content& content);
    // The built-in demo world over the built-in content (or one with its
    // unit keys).
    static World standard(const content::Content& content);

    // The relation of faction `from` to faction `to` (1 to 4) as a signed value.
    std::int8_t relation(std::size_t from, std::size_t to) const {
        return signed_byte(relations[from - 1][to - 1]);
    }

    // Lays the locations' footprints onto the map: their tiles, `covering`,
    // the footprint costs and `sea_cells`.
    void place_buildings();

    // The location whose footprint covers the tile.
    std::optional<std::size_t> location_covering(map::Tile tile) const;
    // The same, but none for a bridge.
    std::optional<std::size_t> location_at(map::Tile tile) const;

    // The hero's start for a class (0 Knight, 1 Archmage, 2 Ranger).
    HeroStart hero_start(const ka::kam::Scenario& scenario, const content::Content& content,
                         std::uint8_t hero_class) const;
    // The locations the class starts owning: sorted, without repeats.
    std::vector<std::size_t> start_buildings(const ka::kam::Scenario& scenario,
                                             std::uint8_t hero_class) const;

    // The next uid for an army made in play: at least 257.
    std::uint32_t take_uid();
    // Sends out a bandit gang from a home location, standing at (x, y).
    void spawn_gang(std::size_t home, std::int32_t x, std::int32_t y);
    // Adds an army a story makes.
    void spawn_army(std::uint8_t id, std::int32_t x, std::int32_t y, std::uint8_t faction,
                    std::uint8_t model, std::vector<Troop> troops, std::uint32_t speed);

    // Takes from `fresh` (the same map, built anew) what a save does not
    // hold, checking that the save matches the map. On failure this world
    // is partly restored and must be dropped.
    base::Result<void, std::string> restore_statics(World fresh);
};

void to_json(record::Writer& out, const World& v);
bool from_json(record::Reader& in, World& v);

// The demo world's map as text: 44 lines of 64 characters.
extern const std::string_view DEMO_MAP;

}  // namespace rules::world
