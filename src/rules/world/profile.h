// The world AI's records that an army carries: its settings (AiProfile) and
// its memory (AiMind, with an optional story goal), with their saved forms.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace ka::kam {
struct Army;
}

namespace rules::ai {

// A tile (column, row), saved as [x, y].
using Tile = std::pair<std::int32_t, std::int32_t>;

// An army's behaviour; saved by name.
enum class Style : std::uint8_t { Feudal, Rogue, Peasant };
constexpr auto record_names(const Style*) {
    return record::names("Style", "Feudal", "Rogue", "Peasant");
}

// An army's world-AI settings.
struct AiProfile {
    bool enabled = false;  // the world AI moves the army
    Style style = Style::Feudal;
    std::uint64_t model = 0;  // target choice: 0 standard ... 4 trading
    std::int32_t aggression = 0;
    // Attitudes to factions 1 to 4: signed values kept as their bytes.
    std::array<std::uint8_t, 4> relations{};
    std::uint32_t respawn_days = 0;  // 0: never
    bool respawn_all = false;
    std::int32_t extra_income = 0;  // gold per day
    std::int32_t garrison_level = -1;
    std::int32_t exp_correction = 0;  // percent
    bool exp_like_player = false;
    std::int32_t hire_bonus_exp = 0;
    bool no_money = false;
    bool ignored = false;
    bool player_only = false;
    bool no_random = false;
    bool no_talk = false;
    bool no_buildings = false;

    // The profile of a map army.
    static AiProfile from_ka(const ka::kam::Army& army);
    // The profile of an army a story spawns, by its figure code.
    static AiProfile package_army(std::uint8_t model, std::array<std::uint8_t, 4> relations);

    bool operator==(const AiProfile&) const = default;
};

void to_json(record::Writer& out, const AiProfile& v);
bool from_json(record::Reader& in, AiProfile& v);

// Whom a story goal follows or attacks: the hero, or an army by its map id.
struct HeroTarget {};
struct ArmyTarget {
    std::uint8_t id = 0;
    bool operator==(const ArmyTarget&) const = default;
};
inline bool operator==(HeroTarget, HeroTarget) {
    return true;
}
void to_json(record::Writer& out, const ArmyTarget& v);
bool from_json(record::Reader& in, ArmyTarget& v);

using GoalTarget = std::variant<HeroTarget, ArmyTarget>;
constexpr auto record_names(const GoalTarget*) {
    return record::names("GoalTarget", "Hero", "Army");
}

// What a story tells an army to do; every variant carries a value.
struct GoTo {
    Tile tile{};
    bool operator==(const GoTo&) const = default;
};
struct GoToBuilding {
    std::uint16_t id = 0;  // the location's id
    bool operator==(const GoToBuilding&) const = default;
};
struct Follow {
    GoalTarget target;
    bool operator==(const Follow&) const = default;
};
struct Patrol {
    std::vector<Tile> points;
    bool operator==(const Patrol&) const = default;
};
struct Attack {
    GoalTarget target;
    bool operator==(const Attack&) const = default;
};
void to_json(record::Writer& out, const GoTo& v);
bool from_json(record::Reader& in, GoTo& v);
void to_json(record::Writer& out, const GoToBuilding& v);
bool from_json(record::Reader& in, GoToBuilding& v);
void to_json(record::Writer& out, const Follow& v);
bool from_json(record::Reader& in, Follow& v);
void to_json(record::Writer& out, const Patrol& v);
bool from_json(record::Reader& in, Patrol& v);
void to_json(record::Writer& out, const Attack& v);
bool from_json(record::Reader& in, Attack& v);

using Goal = std::variant<GoTo, GoToBuilding, Follow, Patrol, Attack>;
constexpr auto record_names(const Goal*) {
    return record::names("Goal", "GoTo", "GoToBuilding", "Follow", "Patrol", "Attack");
}

struct ArmyGoal {
    Goal goal;
    std::uint64_t leg = 0;  // the current leg (a patrol's next point)
    bool done = false;      // reached and reported
    bool operator==(const ArmyGoal&) const = default;
};
void to_json(record::Writer& out, const ArmyGoal& v);
bool from_json(record::Reader& in, ArmyGoal& v);

// An army's world-AI memory: the saved part. Every key may be missing.
struct AiMind {
    std::int32_t countdown = 0;
    std::int32_t idle = 0;
    std::array<Tile, 4> wander{};
    bool just_respawned = false;
    std::int32_t walked = 0;
    bool no_path = false;
    bool free_step = false;
    bool facing_none = false;
    std::optional<Tile> stand_facing;
    std::int32_t strength_bd = 0;
    std::int32_t wage_bill = 0;
    double busy_until = 0;
    double next_noon = 0;
    std::int32_t income = 0;
    std::int32_t village_avg = 0;
    std::int32_t village_today = 0;
    std::optional<std::uint64_t> standing;  // a location index
    std::int32_t defence = 0;
    std::map<std::uint32_t, std::int32_t> scores;  // by army uid
    std::set<std::uint32_t> clean;                 // uids, 0 for the hero
    std::map<std::uint32_t, std::int32_t> talk;    // meetings by army uid
    std::vector<std::int32_t> buildings;           // one per location
    std::optional<ArmyGoal> goal;                  // left out when none
    std::uint32_t pace = 0;                        // percent, 0 as 100; left out when 0

    bool operator==(const AiMind&) const = default;
};

void to_json(record::Writer& out, const AiMind& v);
bool from_json(record::Reader& in, AiMind& v);

}  // namespace rules::ai
