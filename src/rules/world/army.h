// The world's armies and the compact unit record of armies, garrisons and
// gangs, and who owns a place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "rules/content/spell_records.h"
#include "rules/content/units.h"
#include "rules/world/profile.h"

namespace rules::map {
class TileMap;
struct Tile;
}  // namespace rules::map

namespace rules::world {

using content::ItemId;
using content::UnitId;

// A tile (column, row), saved as [x, y].
using TilePair = std::pair<std::int32_t, std::int32_t>;
// A position in map units, saved as [x, y].
using Point = std::pair<float, float>;

// The map figures an army is drawn with; UNSET_FIGURE when not yet known.
inline constexpr std::uint8_t FIGURE_HERO_SHIP = 3;
inline constexpr std::uint8_t FIGURE_ROGUE = 4;
inline constexpr std::uint8_t FIGURE_PEASANT = 5;
inline constexpr std::uint8_t FIGURE_KNIGHT = 6;
inline constexpr std::uint8_t FIGURE_NECROMANT = 7;
inline constexpr std::uint8_t FIGURE_ZOMBIE = 8;
inline constexpr std::uint8_t FIGURE_GHOST = 9;
inline constexpr std::uint8_t FIGURE_MAGE = 10;
inline constexpr std::uint8_t FIGURE_SHIP_MERCHANT = 11;
inline constexpr std::uint8_t FIGURE_SHIP_PIRATE = 12;
inline constexpr std::uint8_t UNSET_FIGURE = 255;

// The sprite name of a figure 0 to 12; empty for any other value.
std::string_view figure_sprite(std::uint8_t figure);

// Who holds a place: the player, an army by its id, or nobody.
struct PlayerOwner {
    bool operator==(const PlayerOwner&) const = default;
};
struct ArmyOwner {
    std::uint8_t id = 0;
    bool operator==(const ArmyOwner&) const = default;
};
struct NeutralOwner {
    bool operator==(const NeutralOwner&) const = default;
};
void to_json(record::Writer& out, const ArmyOwner& v);
bool from_json(record::Reader& in, ArmyOwner& v);

// "Player", {"Army": n} or "Neutral"; {"Player": null} and {"Neutral": null}
// read too.
using Owner = std::variant<PlayerOwner, ArmyOwner, NeutralOwner>;
constexpr auto record_names(const Owner*) {
    return record::names("Owner", "Player", "Army", "Neutral");
}

// One unit of an army, a garrison or the gang template.
struct Troop {
    UnitId unit;
    std::int32_t level = 1;  // below 1 counts as 1
    formation::Slot slot;
    std::int32_t hurt = 0;  // hit points lost
    std::int32_t xp = 0;
    std::array<std::optional<ItemId>, 6> worn{};
    std::optional<std::uint64_t> died_at;     // game minute
    std::optional<std::uint64_t> kept_death;  // game minute
    bool unpaid = false;
    std::uint64_t last_paid = 0;  // game minute
    content::WageKind kind = content::WageKind::Recruit;
    std::array<std::optional<units::SpellSlot>, 4> spells{};
    std::int32_t drain = 0;
    float carry = 0.0f;  // the fraction of a hit point
    std::uint8_t named = 0;
    std::uint8_t personal = 0;

    // The world AI's item trial: the gain in tactical value that wearing the
    // item would bring (rated with the given defence), none when it cannot
    // be worn. Changes nothing.
    std::optional<std::int32_t> gain_of(const content::Content& content, ItemId item,
                                        std::int32_t defence) const;
    // Puts the item on where it fits; whether it could.
    bool wear_item(const content::Content& content, ItemId item);

    bool operator==(const Troop&) const = default;
};

void to_json(record::Writer& out, const Troop& v);
bool from_json(record::Reader& in, Troop& v);

// The steps an army took in the last stretch of time, for drawing.
struct Walk {
    std::vector<Point> points;   // the start, then one point per step
    std::vector<float> minutes;  // per step
    float banked = 0.0f;

    bool operator==(const Walk&) const = default;
};

void to_json(record::Writer& out, const Walk& v);
bool from_json(record::Reader& in, Walk& v);

struct Army {
    std::uint8_t id = 0;    // the map's army number; 0 for gangs
    std::uint32_t uid = 0;  // unique in the world
    std::uint8_t model = 0;
    std::uint8_t figure = UNSET_FIGURE;
    Point pos{};                        // map units
    std::optional<std::uint64_t> home;  // a location index
    TilePair post{};
    std::optional<TilePair> box_centre;
    bool patrols = false;
    std::int32_t patrol_radius = 0;
    std::vector<Troop> troops;  // the first one leads
    std::uint8_t faction = 0;
    std::int8_t attitude = 0;  // below 0: hostile to the hero
    std::int32_t gold = 0;
    std::vector<std::uint32_t> items;
    std::uint32_t speed = 0;  // 0 on reading: not yet known
    float budget = 0.0f;
    std::vector<TilePair> path;  // the next tile first
    bool chasing = false;
    double ignore_until = 0;
    std::int32_t talk = 0;
    double rest_until = 0;
    std::uint8_t ship = 0;  // 0 none, 1 hero's, 2 pirates, 3 merchant
    bool ship_marker = false;
    ai::AiProfile ai;
    ai::AiMind mind;

    // Read from older saves only, never written.
    std::uint8_t named = 0;
    std::vector<magic::ActiveSpell> effects;

    // Not saved.
    std::string name;
    std::string leader_name;
    std::string description;
    Walk walk;
    bool stepped = false;
    // What the army seeks with the hero, as the world AI leaves it at the
    // end of its move in a slice: 0 a fight, 1 a meeting, 2 nothing.
    std::uint8_t contact = 2;
    std::int32_t idle_offset = 0;    // of its idle animation
    std::uint32_t idle_redraws = 0;  // how often `idle_offset` was drawn anew
    // In a battle of the world AI: out of the sides list, scores nothing.
    bool battle_mark = false;
    // Per step of `path` (and one more): 3 for a diagonal on a square map, else
    // 2; 0 past the plan's steps.
    std::vector<std::uint8_t> step_kinds;

    // The tile nearest to `pos` on the map's grid.
    map::Tile tile(const map::TileMap& map) const;
    // `name` up to its first '#', without trailing spaces.
    std::string_view shown_name() const;

    bool operator==(const Army&) const = default;
};

void to_json(record::Writer& out, const Army& v);
bool from_json(record::Reader& in, Army& v);

// `text` up to its first '#', without trailing spaces (U+0020 only).
std::string_view shown_part(std::string_view text);

}  // namespace rules::world
