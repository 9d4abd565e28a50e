// World-AI planning: an army's scores, purse and surroundings turned into a
// flood input, and the plans handed out to the planner pool until they are
// taken over at the slice's fixed points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "rules/ai/pool/flood_pool.h"
#include "rules/map/map.h"
#include "rules/records/pending_plans.h"
#include "rules/world/army_list.h"

namespace rules::game {
struct Game;
}
namespace rules::world {
struct Army;
}

namespace rules::ai {

// A plan taken over within this many move keys is computed at once: no worker
// could have it ready sooner.
inline constexpr std::uint32_t SOON_KEYS = 4;

// One entry of an army's scan: the hero or another army, with its distance.
struct ScanEntry {
    bool hero = false;
    std::size_t army = 0;
    std::int32_t distance = 0;
    bool operator==(const ScanEntry&) const = default;
};

// The hero's tiles as the armies see them during a slice.
struct HeroGuard {
    std::optional<map::Tile> first;
    std::optional<map::Tile> second;  // the hero's next tile
    map::Tile hero;
    bool meetings = false;
    bool operator==(const HeroGuard&) const = default;
};

// The tiles a repulsion may have changed: columns x0 to x1 and rows y0 to
// y1, the ends excluded.
struct RepelledBox {
    std::int64_t x0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y0 = 0;
    std::int64_t y1 = 0;
    bool operator==(const RepelledBox&) const = default;
};

// Adds repelling costs around (x, y) to the mask, which is width x height.
RepelledBox repulsion(std::span<std::uint16_t> mask, std::int32_t width, std::int32_t height,
                      map::Tile at, double fall_off, std::int32_t strength);

// While one lives, the plans made on this thread for the map share one copy
// of each of its cost layers, taken on first use. The layers must not change
// meanwhile; scopes nest, the innermost one serving.
class SharedLayers {
  public:
    explicit SharedLayers(const map::TileMap& map);
    ~SharedLayers();
    SharedLayers(const SharedLayers&) = delete;
    SharedLayers& operator=(const SharedLayers&) = delete;

    // The innermost scope on this thread for the map; null when there is none.
    static SharedLayers* of(const map::TileMap& map);
    // The walking or the sailing layer, n tiles long (padded with 0).
    std::shared_ptr<const std::vector<std::uint16_t>> layer(bool water, std::size_t n);
    // That layer's floor.
    const flood_pool::LayerFloor& floor(bool water, std::size_t n);

  private:
    SharedLayers* outer_;
    const map::TileMap* map_;
    std::shared_ptr<const std::vector<std::uint16_t>> layers_[2];
    flood_pool::LayerFloor floors_[2];
};

// The flood input of one army's planning, with the rescoring, healing want
// and settling of other armies' plans that building it takes.
flood_pool::PlanInput plan_input(game::Game& game, std::size_t army,
                                 std::span<const ScanEntry> scan, const HeroGuard& guard);

// Makes one plan for the army and hands it out; gives true.
bool ai_plan(game::Game& game, std::size_t army, std::span<const ScanEntry> scan,
             const HeroGuard& guard);

// Gives a finished plan to the army with the uid; dropped when it is gone.
void apply_plan(game::Game& game, std::uint32_t uid, const flood_pool::PlanOutput& plan);
// Takes the army's pending plan, if any, waits for it and applies it.
void settle_index(game::Game& game, std::size_t army);
// Something about the army with the uid changed: it forgets which of its
// scores are current, and every other army forgets its score of it.
void mark_dirty(world::ArmyList& armies, std::uint32_t uid);

}  // namespace rules::ai
