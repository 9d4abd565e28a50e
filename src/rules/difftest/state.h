// The harness's per-step state record: what two builds of the rules must
// agree on after every action. Written as JSON with the keys of every object
// in ascending byte order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/fwd.h"

namespace rules::content {
class Content;
}
namespace rules::world {
struct Troop;
}

namespace difftest {

struct HeroUnit {
    std::int32_t type = 0;
    std::int32_t level = 0;  // less 1
    std::int32_t hp = 0;     // never below 0
    std::int32_t xp = 0;
    std::vector<std::int32_t> items;  // four cells, or six with "six_cells"; 0 empty
    bool operator==(const HeroUnit&) const = default;
};

struct HeroState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t gold = 0;
    std::int32_t mana = 0;
    std::vector<HeroUnit> units;
    std::vector<std::int32_t> pack;  // filled cells only
    std::vector<std::int32_t> book;
    bool operator==(const HeroState&) const = default;
};

struct ArmyUnit {
    std::int32_t type = 0;
    std::int32_t level = 0;  // less 1
    std::int32_t hp = 0;
    bool operator==(const ArmyUnit&) const = default;
};

struct ArmyState {
    std::int32_t id = 0;
    std::optional<std::int32_t> x;
    std::optional<std::int32_t> y;
    std::optional<bool> active;
    bool alive = false;
    std::optional<std::int32_t> gold;
    std::optional<std::vector<ArmyUnit>> units;
    bool operator==(const ArmyState&) const = default;
};

struct BuildingState {
    std::int32_t id = 0;
    std::int32_t owner = 0;  // 0 the player (or army 0), an army's number, 255 neutral
    std::int32_t gold = 0;
    std::int32_t mana = 0;
    std::vector<std::int32_t> goods;
    bool operator==(const BuildingState&) const = default;
};

struct BattleUnit {
    std::int32_t type = 0;
    std::int32_t row = 0;  // from 1
    std::int32_t col = 0;  // from 1
    std::int32_t hp = 0;   // never below 0
    std::int32_t actions = 0;
    bool operator==(const BattleUnit&) const = default;
};

struct BattleState {
    std::uint32_t turn = 0;
    std::optional<std::array<std::int32_t, 3>> actor;  // side (1 player, 2 enemy), row, col
    std::array<std::vector<BattleUnit>, 2> sides;
    bool operator==(const BattleState&) const = default;
};

struct State {
    std::uint64_t step = 0;
    std::string map;
    std::uint64_t clock = 0;
    std::uint32_t rng = 0;
    HeroState hero;
    std::vector<ArmyState> armies;
    std::vector<BuildingState> buildings;
    std::vector<std::int32_t> events_done;
    std::optional<BattleState> battle;  // the key is left out without one
    bool operator==(const State&) const = default;
};

// The troop's hit points: 0 once it has died, else its unit's.
std::int32_t troop_hp(const rules::content::Content& content, const rules::world::Troop& troop);

// The game clock in whole minutes: the fraction dropped, negative and NaN 0,
// saturated at the top.
std::uint64_t clock_minutes(double minutes);

void to_json(record::Writer& out, const HeroUnit& v);
bool from_json(record::Reader& in, HeroUnit& v);
void to_json(record::Writer& out, const HeroState& v);
bool from_json(record::Reader& in, HeroState& v);
void to_json(record::Writer& out, const ArmyUnit& v);
bool from_json(record::Reader& in, ArmyUnit& v);
void to_json(record::Writer& out, const ArmyState& v);
bool from_json(record::Reader& in, ArmyState& v);
void to_json(record::Writer& out, const BuildingState& v);
bool from_json(record::Reader& in, BuildingState& v);
void to_json(record::Writer& out, const BattleUnit& v);
bool from_json(record::Reader& in, BattleUnit& v);
void to_json(record::Writer& out, const BattleState& v);
bool from_json(record::Reader& in, BattleState& v);
void to_json(record::Writer& out, const State& v);
bool from_json(record::Reader& in, State& v);

// The state line: the record with its screen view under "look" when given,
// compact, keys sorted, ending in a line feed; appended to `out`.
void append_state_line(std::string& out, const State& state, const record::Value* look);

}  // namespace difftest
