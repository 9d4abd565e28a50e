// The world AI's target scores: of another army or the hero, and of every
// world location, the start values of an army's flood planning. They draw no
// random numbers; battles go through the game's simulation cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ka/data/global.h"
#include "rules/ai/sim.h"

namespace rules::game {
struct Game;
}

namespace rules::ai {

// An army's fourteen target values for its model.
struct Priorities {
    std::int32_t min_atack_army_target = 0;
    std::int32_t min_atack_castle_target = 0;
    std::int32_t min_random_target = 0;
    std::int32_t min_talking_target = 0;
    std::int32_t min_healing_target = 0;
    std::int32_t max_healing_target = 0;
    std::int32_t min_garrison_target = 0;
    std::int32_t max_garrison_target = 0;
    std::int32_t min_purchase_target = 0;
    std::int32_t max_purchase_target = 0;
    std::int32_t gold_purchase_target = 0;
    std::int32_t min_village_target = 0;
    std::int32_t max_village_target = 0;
    std::int32_t gold_village_target = 0;

    // Column min(model, 4) of each option; 0 for an option the file lacks.
    static Priorities of(const ka::data::GlobalOptions& options, std::uint64_t model);
    bool operator==(const Priorities&) const = default;
};

// The content values of the world AI that its global options carry.
// The scan ranges of the styles Feudal, Rogue and Peasant, then the scan
// range of arrivals and plans.
std::array<std::int32_t, 4> scan_ranges(const content::Content& content);
// The days a Feudal army plans its gold for.
std::int32_t upkeep_days(const content::Content& content);
// Whether an army led by a troop of kind `leader` may hire a unit of kind
// `unit`: the same nature, or a kind-74 leader hiring anything but undead.
bool may_hire(const content::Content& content, content::UnitId leader, content::UnitId unit);

// An entry of the sides list: the hero, or an army by its index.
struct SideRef {
    bool hero = false;
    std::size_t army = 0;
    bool operator==(const SideRef&) const = default;
};

// The hero, then every enabled army without the battle mark.
std::vector<SideRef> sides(const game::Game& game);

// The gold an army may spend, at least 0.
std::int32_t spare_gold(const game::Game& game, std::size_t army);
// The same without the floor at 0.
std::int32_t spare_gold_raw(const game::Game& game, std::size_t army);
// spare_gold_raw with the army's totals already at hand.
std::int32_t spare_gold_raw(const game::Game& game, std::size_t army, const Totals& totals);

// An army's living troops as a battle side; `own` leaves out the unpaid.
Side army_side(const game::Game& game, std::size_t army, bool own);
// A location's living garrison troops, then its living stationed units, as a
// battle side with the location's defence and bare-strength flag.
Side defenders(const game::Game& game, const world::Location& location);

// The planning army's score of another army (`is_army`) or of the hero.
std::int32_t army_score_of(game::Game& game, std::size_t planner, bool is_army, std::size_t object,
                           const Side& own);

// The planning army's score of one location.
std::int32_t building_score(game::Game& game, std::size_t army, std::size_t location);
std::int32_t building_score_with(game::Game& game, std::size_t army, std::size_t location,
                                 std::int32_t spare, std::int32_t strength, const Side& own,
                                 const std::vector<SideRef>& sides);

}  // namespace rules::ai
