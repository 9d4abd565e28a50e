// How the troops of computer-led armies and the units stationed in
// buildings grow without the player: experience, levels, upgrades into other
// kinds, the items they put on and the small pool of loose items.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "rules/ai/wear.h"
#include "rules/content/content.h"
#include "rules/content/formation.h"
#include "rules/world/rng.h"

namespace rules::units {
struct Unit;
}
namespace rules::world {
struct Location;
struct Troop;
}  // namespace rules::world

namespace rules::ai {

// The most loose items an army keeps.
inline constexpr std::size_t POOL_SIZE = 12;

// Rescales a living troop's hit points (hp0 of max0 before the change) to
// its current maximum; `hurt` follows.
void rescale_hp(const content::Content& content, world::Troop& troop, std::int32_t hp0,
                std::int32_t max0);

// Adds experience and rises through the levels it reaches; the number of
// levels gained.
std::int32_t troop_gain_xp(const content::Content& content, world::Troop& troop,
                           std::int32_t amount);

// The upgrade the world AI picks for a kind at a level: the target kind, or
// none. Draws from `rng`.
std::optional<content::UnitId> ai_pick(const content::Content& content, rng::Rng& rng,
                                       content::UnitId kind, std::int32_t level);

// Experience (amount x percent / 100) for an army's troop, then perhaps an
// upgrade; the items an upgrade takes off are appended to `taken_off`.
void ai_gain_xp(const content::Content& content, rng::Rng& rng, world::Troop& troop,
                std::int32_t amount, std::int32_t percent, std::vector<content::ItemId>& taken_off);
// The same for a unit stationed in a building.
void stationed_gain_xp(const content::Content& content, rng::Rng& rng, units::Unit& unit,
                       std::int32_t amount, std::int32_t percent,
                       std::vector<content::ItemId>& taken_off);

// Puts the item on the troop that gains most from it, or into the pool while
// it holds fewer than 12; otherwise the item is lost.
void give_item_to(const content::Content& content, std::vector<world::Troop>& troops,
                  std::vector<std::uint32_t>& pool, content::ItemId item);

// The absolute price of an item; 0 for one the content lacks.
std::int64_t item_value(const content::Content& content, content::ItemId item);

// Shares the extra items and the pool's out among the wearers (each item to
// the wearer it gains most, above 5), then refills the pool with the most
// valuable items left; the rest are dropped.
template <Wearer W>
void hand_out(const content::Content& content, std::span<W> wearers,
              std::vector<std::uint32_t>& pool, const std::vector<content::ItemId>& extra,
              std::int32_t defence) {
    std::vector<content::ItemId> left = extra;
    for (const std::uint32_t id : pool) left.push_back(content::ItemId(id));
    pool.clear();

    while (!left.empty()) {
        std::optional<std::pair<std::size_t, std::size_t>> best;
        std::int32_t best_gain = 5;
        for (std::size_t w = 0; w < wearers.size(); ++w) {
            for (std::size_t i = 0; i < left.size(); ++i) {
                const std::optional<std::int32_t> gain =
                    std::as_const(wearers[w]).gain_of(content, left[i], defence);
                if (gain && *gain > best_gain) {
                    best_gain = *gain;
                    best = {w, i};
                }
            }
        }
        if (!best) break;
        wearers[best->first].wear_item(content, left[best->second]);
        left[best->second] = left.back();
        left.pop_back();
    }

    while (!left.empty() && pool.size() < POOL_SIZE) {
        std::size_t top = 0;
        std::int64_t top_value = item_value(content, left[0]);
        for (std::size_t i = 1; i < left.size(); ++i) {
            const std::int64_t v = item_value(content, left[i]);
            if (v > top_value) {
                top_value = v;
                top = i;
            }
        }
        if (top_value == 0) break;
        pool.push_back(left[top].value);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(top));
    }
}

// hand_out with every troop as a wearer, in order.
void redistribute(const content::Content& content, std::vector<world::Troop>& troops,
                  std::vector<std::uint32_t>& pool, const std::vector<content::ItemId>& extra,
                  std::int32_t defence);

// The shop's loose goods as (position among the filled places, item).
std::vector<std::pair<std::size_t, content::ItemId>> random_goods(const world::Location& location);

// The first free formation cell for a new troop, none when full.
std::optional<formation::Slot> free_slot(const content::Content& content,
                                         const std::vector<world::Troop>& troops);

}  // namespace rules::ai
