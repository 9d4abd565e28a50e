// One older-game map (`.KAm`) in memory, and its payload codec.
//
// Every record keeps each field of its file record at the field's own width
// and signedness; fields named unknown_N (N the offset) mean nothing here and
// travel unchanged. Flag bytes stay bytes, so any value round-trips.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/error.h"

namespace ka::kam {

using Bytes = std::vector<std::uint8_t>;

// Cells a map may have at most.
inline constexpr std::uint64_t MAX_CELLS = 64ull * 1024 * 1024;
// The most named characters a map can name.
inline constexpr std::size_t MAX_NAMED = 32;

enum class Terrain : std::uint8_t {
    Shallows = 0,
    CoastalWater = 1,
    DeepSea = 2,
    LavaFields = 3,
    Road = 4,
    GrassLowland = 5,
    GrassPlain = 6,
    DryPlain = 7,
    Marsh = 8,
    ImpassableSwamp = 9,
    Sand = 10,
    ClaySoil = 11,
    StonySoil = 12,
    ScorchedLand = 13,
    SnowyGround = 14,
    ImpassableSnow = 15,
};

enum class BuildingType : std::uint8_t {
    Palace = 0,
    Town = 1,
    Village = 2,
    Castle = 3,
    Fort = 4,
    Tavern = 5,
    Market = 6,
    Church = 7,
    Smithy = 8,
    Shipyard = 9,
    Altar = 10,
    DungeonEntrance = 11,
    Ruins = 12,
    StoneBridge = 13,
    WoodenBridge = 14,
    Obelisk = 15,
};

// Point kind of a lantern; any other kind is an event point.
inline constexpr std::uint8_t LANTERN = 8;
// Point kind the map editor writes for event points.
inline constexpr std::uint8_t EVENT_POINT = 9;

// One troop: unit kind (0 = empty), level minus one, count.
struct TroopSlot {
    std::uint8_t kind = 0;
    std::uint8_t level_minus_one = 0;
    std::uint8_t count = 0;
    bool operator==(const TroopSlot&) const = default;
};

// A barracks offer: unit kind (0 = empty), number at the start, most.
struct BarracksSlot {
    std::uint8_t kind = 0;
    std::uint8_t start = 0;
    std::uint8_t most = 0;
    bool operator==(const BarracksSlot&) const = default;
};

// What a map gives one hero class at the start (50 bytes).
struct HeroClass {
    std::array<std::uint8_t, 6> spells{};
    std::array<std::uint8_t, 2> unknown_6{};
    std::uint32_t gold = 0;  // the older game reads 16 bits of it
    std::uint32_t mana = 0;
    std::uint8_t start_building = 0;
    std::uint16_t unknown_17 = 0;
    std::array<TroopSlot, 6> troops{};
    std::uint16_t start_x = 0;
    std::uint16_t start_y = 0;
    std::array<std::uint8_t, 3> artefacts{};
    std::uint32_t unknown_44 = 0;
    std::uint16_t unknown_48 = 0;
    bool operator==(const HeroClass&) const = default;
};

enum class HeroClassIndex : std::uint8_t { Knight = 0, Archmage = 1, Ranger = 2 };

// The header fields that the writer does not derive.
struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t unknown_20 = 0;
    std::uint32_t unknown_52 = 0;
    std::uint32_t clock_start = 0;       // game minutes
    std::array<HeroClass, 3> classes{};  // Knight, Archmage, Ranger
    std::uint16_t victory_event = 0;     // 0 = none
    std::uint32_t unknown_212 = 0;
    std::uint16_t defeat_event = 0;  // 0 = none
    std::uint32_t unknown_218 = 0;
    // attitudes[i][j]: how faction i feels about faction j, -3 (war) to 3
    // (friends); factions in the order player, ally, neighbour, enemy.
    std::array<std::array<std::int8_t, 4>, 4> attitudes{};
    // The slot bytes as stored; the writer puts the named characters' unit
    // kinds over the first of them.
    std::array<std::uint8_t, MAX_NAMED> named_slots{};
    std::uint8_t scenario_kind = 0;  // 0 standalone, 1 first campaign map, 2 later map
    // What the hero keeps from the previous campaign map.
    std::uint8_t keep_gold = 0;
    std::uint8_t keep_favour = 0;
    std::uint8_t keep_fame = 0;
    std::uint8_t keep_experience = 0;
    std::uint8_t keep_artefacts = 0;
    std::uint8_t keep_inventory = 0;
    std::uint8_t keep_army = 0;
    std::uint32_t unknown_279 = 0;
    std::uint8_t unknown_283 = 0;
    std::uint8_t picture_number = 0;  // built-in picture
    std::array<std::uint8_t, 14> unknown_289{};

    // Knight, Archmage, Ranger: a class is offered when its start cell is not (0, 0).
    std::array<bool, 3> offered_classes() const;
    std::optional<HeroClassIndex> first_offered_class() const;

    bool operator==(const Header&) const = default;
};

// A decor object on one cell (6 bytes).
struct Object {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t picture = 0;
    std::uint8_t object_class = 0;
    bool operator==(const Object&) const = default;
};

// 358 bytes and three texts. A default building is the blank record: every
// byte 0 but `owner`, which is 255 (none).
struct Building {
    std::string name;
    std::string owner_name;  // the neutral owner's name
    std::string description;

    std::uint16_t x = 0;  // bottom-right cell
    std::uint16_t y = 0;
    std::uint8_t variant = 0;
    std::uint8_t picture_type = 0;
    std::uint8_t kind = 0;  // BuildingType when below 16
    std::uint8_t unknown_7 = 0;
    std::array<std::uint16_t, 64> local_events{};
    std::array<std::uint16_t, 64> items{};
    std::array<BarracksSlot, 6> barracks{};
    std::uint16_t gold = 0;
    std::uint16_t gold_max = 0;
    std::uint16_t unknown_286 = 0;
    std::uint8_t local_event_count = 0;
    std::uint8_t size_x = 0;
    std::uint8_t size_y = 0;
    std::uint8_t unknown_291 = 0;
    std::uint8_t owner = 255;  // an army number; 255 = none
    std::uint8_t linked = 0;
    std::uint8_t has_barracks = 0;
    std::uint8_t random = 0;
    std::array<std::uint8_t, 6> goods_slots{};
    std::uint32_t unknown_302 = 0;
    std::uint16_t unknown_306 = 0;
    std::array<std::uint8_t, 6> spells{};
    std::array<TroopSlot, 6> gar{};
    std::uint8_t defence = 0;
    std::uint16_t price_min = 0;
    std::uint16_t price_max = 0;  // the treasure gold in ruins
    std::uint8_t faction = 0;
    std::array<std::int8_t, 4> rel{};
    std::array<std::uint8_t, 8> unknown_342{};
    std::uint8_t mana = 0;
    std::uint8_t mana_max = 0;
    std::uint8_t unknown_352 = 0;
    std::uint16_t unknown_353 = 0;
    std::uint8_t unknown_355 = 0;
    std::uint8_t all_types = 0;
    std::uint8_t ai_only = 0;

    bool operator==(const Building&) const = default;
};

// 89 bytes and three texts.
struct Army {
    std::string name;
    std::string leader_name;
    std::string description;

    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t unknown_4 = 0;
    std::uint8_t model = 0;
    std::uint16_t unknown_6 = 0;
    std::uint8_t unknown_8 = 0;
    std::uint32_t unknown_9 = 0;
    std::uint8_t speed = 0;
    std::uint8_t xp_like = 0;
    std::uint16_t unknown_15 = 0;
    std::uint16_t gold = 0;
    std::uint16_t hire_xp = 0;
    std::uint32_t unknown_21 = 0;
    std::uint8_t home = 0;
    std::uint8_t leader = 0;  // 0 = no leader
    std::uint8_t leader_level_minus_one = 0;
    std::array<TroopSlot, 6> troops{};
    std::uint32_t unknown_46 = 0;
    std::array<std::uint8_t, 3> artefacts{};
    std::uint32_t unknown_53 = 0;
    std::uint8_t unknown_57 = 0;
    std::uint8_t named = 0;
    std::uint8_t behaviour = 0;
    std::uint8_t patrols = 0;
    std::uint8_t radius = 0;
    std::uint8_t no_money = 0;
    std::uint8_t inactive = 0;
    std::uint8_t faction = 0;
    std::array<std::int8_t, 4> rel{};
    std::uint8_t aggression = 0;
    std::uint8_t respawn = 0;
    std::uint8_t exp = 0;
    std::uint8_t ship = 0;
    std::uint8_t unknown_73 = 0;
    std::uint16_t unknown_74 = 0;
    std::uint8_t ignored = 0;
    std::uint8_t hunts = 0;
    std::uint8_t no_random = 0;
    std::uint8_t no_social = 0;
    std::uint8_t unknown_80 = 0;
    std::uint8_t no_buildings = 0;
    std::uint8_t garrison = 0;
    std::uint8_t respawn_all = 0;
    std::uint8_t spell = 0;
    std::uint8_t target = 0;
    std::uint16_t unknown_86 = 0;
    std::uint8_t unknown_88 = 0;

    bool operator==(const Army&) const = default;
};

// A lantern or an event point (99 bytes).
struct Point {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t unknown_4 = 0;
    std::uint8_t kind = 0;  // LANTERN, or an event point
    std::uint16_t unknown_6 = 0;
    std::array<std::uint16_t, 10> events{};
    std::uint16_t unknown_28 = 0;
    std::array<std::uint8_t, 6> unknown_30{};
    std::uint16_t unknown_36 = 0;
    std::uint8_t radius = 0;
    std::uint8_t event_count = 0;
    std::uint8_t active = 0;
    std::array<std::uint8_t, 58> unknown_41{};

    bool operator==(const Point&) const = default;
};

// The condition fields of an event record.
struct EventConditions {
    std::int16_t squad_count = 0;
    std::int16_t army_strength = 0;
    std::uint8_t army_inactive = 0;
    std::uint8_t stats_check = 0;
    std::int16_t level = 0;
    std::int16_t gold = 0;
    std::int16_t holiness_mana = 0;
    std::uint8_t buildings_check = 0;
    std::array<std::uint8_t, 3> buildings{};
    std::array<std::uint8_t, 3> buildings_owner{};
    std::uint8_t units_check = 0;
    std::array<std::uint8_t, 3> units{};
    std::array<std::uint8_t, 3> units_named{};
    std::array<std::uint8_t, 3> units_owner{};
    std::uint8_t artifacts_check = 0;
    std::array<std::uint8_t, 3> artifacts{};
    std::array<std::uint8_t, 3> artifacts_owner{};
    std::uint8_t defeated_check = 0;
    std::array<std::uint8_t, 2> defeated_armies{};
    std::uint8_t happened_yes_check = 0;
    std::array<std::uint16_t, 2> happened_yes{};
    std::uint8_t not_happened_check = 0;
    std::array<std::uint16_t, 2> not_happened{};
    std::uint8_t beaten_check = 0;
    std::array<std::uint8_t, 2> beaten_armies{};
    std::uint8_t happened_no_check = 0;
    std::array<std::uint16_t, 2> happened_no{};
    std::uint8_t meet_army = 0;
    std::uint8_t army_active = 0;
    std::uint8_t confirm_question = 0;
    std::uint8_t army_at_home = 0;

    bool operator==(const EventConditions&) const = default;
};

// The result fields of an event record.
struct EventResults {
    std::uint8_t patrol_army = 0;
    std::int8_t patrol_delta = 0;
    std::uint16_t relative_event = 0;
    std::uint16_t relative_delay_hours = 0;
    std::uint8_t cast_spell = 0;
    std::uint8_t picture = 0;  // the standard picture
    std::int16_t experience = 0;
    std::int16_t gold = 0;
    std::int16_t mana = 0;
    std::array<std::uint8_t, 4> spells_learned{};
    std::array<std::uint8_t, 4> units_add{};
    std::array<std::uint8_t, 4> units_add_named{};
    std::array<std::uint8_t, 4> units_remove{};
    std::array<std::uint8_t, 4> units_remove_named{};
    std::array<std::uint8_t, 4> artifacts_add{};
    std::array<std::uint8_t, 4> artifacts_remove{};
    std::array<std::uint8_t, 2> activate_armies{};
    std::uint8_t deactivate_army = 0;
    std::uint16_t completes_quest = 0;
    std::uint16_t delay_hours = 0;
    std::array<std::uint16_t, 4> light_lanterns{};
    std::uint8_t removed_units_to_army = 0;
    std::uint8_t new_hero_class = 0;
    std::uint16_t chained_event = 0;
    std::uint8_t units_from_army = 0;
    std::uint8_t move_to_hero = 0;
    std::uint8_t show_army = 0;
    std::uint8_t hero_one_hp = 0;
    std::uint8_t start_battle_with = 0;
    std::uint8_t no_meeting = 0;
    std::uint8_t repeat_after_yes = 0;

    bool operator==(const EventResults&) const = default;
};

// The flag script written into an event's title after its first "%".
struct FlagScript {
    std::string text;  // everything after the first "%"
    std::optional<std::string> set;
    std::optional<std::string> clear;
    std::optional<std::string> test;          // after "="
    std::optional<std::string> test_slashed;  // after "=/", without the "/"

    static std::optional<FlagScript> from_title(std::string_view title);

    bool operator==(const FlagScript&) const = default;
};

// The part of the script's text after its first "=", or "" when it has none;
// what the map-event engine checks flags with.
std::string flag_test(const FlagScript& script);

// 171 bytes, three texts, the flag script read from the title and an optional
// picture of its own. Fields in the order events are compared in.
struct Event {
    std::uint8_t group_colour = 0;
    std::uint8_t kind = 0;  // 1 global, 2 local, 3 quest, 4 rumour
    std::uint32_t start_time = 0;
    std::uint16_t repeat = 0;  // days; 0 = no
    std::uint16_t duration = 0;
    std::uint8_t archetype = 0;  // 0 every hero, 1 to 3 one hero class
    std::uint8_t subordinate = 0;
    std::uint8_t once = 0;
    std::uint8_t generate_battle_army = 0;
    EventConditions conditions;
    EventResults results;
    std::uint16_t unknown_23 = 0;
    std::uint16_t unknown_27 = 0;
    std::uint16_t unknown_87 = 0;
    std::uint16_t unknown_91 = 0;
    std::array<std::uint8_t, 12> unknown_151{};
    std::array<std::uint8_t, 6> unknown_165{};
    std::string title;
    std::string question;
    std::string message;
    std::optional<FlagScript> flag_script;
    // Width u16, height u16, then 16-bit pixels; at most 65,535 bytes.
    std::optional<Bytes> picture;

    // The title up to its first "%".
    std::string title_text() const;
    // The title cut at its first "%", then at the first "#", without trailing spaces.
    std::string display_title() const;
    // The copy the map-event engine plays: texts with runs of spaces collapsed
    // and the flag script read again from the collapsed title.
    Event for_play() const;

    bool operator==(const Event&) const = default;
};

// Replaces every run of two or more spaces (U+0020) by one space.
std::string collapse_spaces(std::string_view text);

struct RgbaPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;  // width × height pixels, row by row, 4 bytes each
    bool operator==(const RgbaPicture&) const = default;
};

// An event picture as RGBA; none when the bytes hold fewer pixels than they declare.
std::optional<RgbaPicture> event_picture_rgba(std::span<const std::uint8_t> picture);

struct NamedCharacter {
    std::string name;
    std::uint8_t unit_kind = 0;
    bool operator==(const NamedCharacter&) const = default;
};

// The fixed bytes of one record as the map file holds them, and a record's
// fields read back from such bytes (at least the record's size). Texts,
// pictures and flag scripts are not part of them; in a header the counts,
// lengths and offsets the writer derives stay 0, and the event picture
// length at 163 is not written.
Bytes record_bytes(const Header& r);     // 303
Bytes record_bytes(const HeroClass& r);  // 50
Bytes record_bytes(const Building& r);   // 358
Bytes record_bytes(const Army& r);       // 89
Bytes record_bytes(const Point& r);      // 99
Bytes record_bytes(const Event& r);      // 171
void read_record(std::span<const std::uint8_t> bytes, Header& r);
void read_record(std::span<const std::uint8_t> bytes, HeroClass& r);
void read_record(std::span<const std::uint8_t> bytes, Building& r);
void read_record(std::span<const std::uint8_t> bytes, Army& r);
void read_record(std::span<const std::uint8_t> bytes, Point& r);
void read_record(std::span<const std::uint8_t> bytes, Event& r);

struct Scenario {
    Bytes terrain;  // one code per cell, row by row
    std::vector<Object> objects;
    std::vector<Building> buildings;
    std::vector<Army> armies;
    std::vector<Point> points;
    std::vector<Event> events;
    std::string title;
    std::string description;
    std::string campaign_name;
    std::string next_map;                          // file name of the next campaign map
    std::vector<NamedCharacter> named_characters;  // at most MAX_NAMED
    std::optional<Bytes> picture;
    Header header;

    // Reads a map file: an "AIpf" container or a bare payload (read_map_file,
    // read_map).
    static base::Result<Scenario, KaError> load(const std::filesystem::path& path);
    static base::Result<Scenario, KaError> from_file_bytes(std::span<const std::uint8_t> bytes);
    static base::Result<Scenario, KaError> parse_payload(std::span<const std::uint8_t> payload);

    // Refuses a scenario its reader would refuse or read back otherwise: more
    // than 32 named characters, an event picture over 65,535 bytes, a NUL in a
    // text, a map over MAX_CELLS cells, sizes past 32 bits. An empty picture
    // is written as none, as the reader gives it back. Terrain is written
    // as the reader keeps it: a short list is filled up with code 0, and runs
    // wholly beyond the map's last cell are not written.
    base::Result<Bytes, KaError> to_payload() const;

    // None outside the map or past the end of the terrain list.
    std::optional<std::uint8_t> terrain_at(std::uint32_t x, std::uint32_t y) const;

    bool operator==(const Scenario&) const = default;
};

// A map file's scenario, and the flags word of its container (none for a
// bare payload).
struct MapFile {
    Scenario scenario;
    std::optional<std::uint16_t> container_flags;
};

// The one reader of a map file held in memory: the scenario's 303-byte
// header is unpacked and checked first, and the rest of the container no
// further than that header's own lengths need, within
// container::MIN_PAYLOAD_LIMIT. A picture past the bounds it is shown within
// (ka::gfx::map_picture_fits) refuses the whole map.
base::Result<MapFile, KaError> read_map(std::span<const std::uint8_t> bytes);

// The bytes of a map file, refused past container::MIN_PAYLOAD_LIMIT.
base::Result<Bytes, KaError> read_map_file(const std::filesystem::path& path);

}  // namespace ka::kam
