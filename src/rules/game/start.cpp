#include "rules/game/start.h"

#include "base/num.h"
#include "base/panic.h"
#include "ka/kam.h"
#include "rules/items.h"
#include "rules/recording/hook.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include "rules/rng.h"

#include <span>
#include <variant>
#include <vector>

namespace rules::game {

std::pair<units::Unit, units::Stats> troop_unit_stats(const content::Content& content,
                                                      const world::Troop& t) {
    units::Unit u;
    u.def = t.unit;
    u.level = std::max(t.level, 1);
    u.xp = t.xp;
    u.items = t.worn;
    u.spells = t.spells;
    u.last_paid = t.last_paid;
    u.slot = t.slot;
    u.unpaid = t.unpaid;
    u.wage_kind = t.kind;
    u.drain = t.drain;
    u.carry = t.carry;
    u.named = t.named;
    u.personal = t.personal;
    const units::Stats stats = items::rebuild_stats(content, u, {});
    if (t.died_at) {
        u.died_at = t.died_at;
        u.hp = 0;
    } else {
        const std::int64_t hp = std::int64_t{stats.max_hp()} - t.hurt;
        u.hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(hp, 1, INT32_MAX));
    }
    return {std::move(u), stats};
}

Game with_world(std::shared_ptr<const content::Content> content, world::World world,
                std::vector<units::Unit> squad, std::int32_t col, std::int32_t row) {
    base::check(!squad.empty(), "the squad holds the hero");
    Game g;
    g.content = std::move(content);
    g.experimental = g.content->rules();
    g.wide_row = g.content->three_rows() && g.content->columns() == 6;
    const double start = world.start.minutes;
    const auto whole = base::sat_cast<std::uint64_t>(std::trunc(start));
    g.clock = clock::Clock{start};
    g.start_day = whole / 1440;
    g.map_start = whole;
    g.world = std::move(world);
    g.pos = g.world.map.center(col, row);
    g.location = g.world.location_at({col, row});
    g.event_rng = recording::hook::game_start(0);
    g.rng = rng::Rng{1};
    g.squad = std::move(squad);
    g.squad[0].wage_kind = content::WageKind::Leader;
    for (auto& u : g.squad) u.last_paid = whole;
    for (auto& l : g.world.locations) {
        if (!std::holds_alternative<world::PlayerOwner>(l.owner) || l.garrison.empty()) continue;
        for (const auto& t : l.garrison) {
            l.stationed.push_back(world::Stationed{troop_unit_stats(*g.content, t).first});
        }
        l.garrison.clear();
    }
    // Markets are stocked by the economy rules, which draw from rng first.
    g.music_wait = 90000u + static_cast<std::uint32_t>(g.rng.random(32768));
    const std::int32_t w = g.world.map.width;
    const std::int32_t h = g.world.map.height;
    const std::uint64_t cells =
        w < 1 || h < 1 ? 0 : static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    g.fog = fog::Fog{};
    g.fog.width = w;
    g.fog.height = h;
    g.fog.bits.assign(static_cast<std::size_t>((cells + 63) / 64), 0);
    g.fog.enabled = false;
    g.fog.generation = fog::FogGeneration::fresh();
    return g;
}

Game new_game(std::shared_ptr<const content::Content> content, std::uint8_t hero_class) {
    const content::HeroClass hc{static_cast<content::HeroClass::Value>(hero_class)};
    world::World w = world::World::standard(*content);
    base::check(!w.locations.empty(), "the demo world has a location");
    const auto [col, row] = w.locations.front().tile;
    const formation::Formation f{content->three_rows(), content->columns()};
    const auto order = f.col_order();
    const auto slot = f.first_free({}, order);
    if (!slot) base::panic("empty formation");
    units::Unit hero;
    hero.def = hc.hero_unit();
    hero.level = 1;
    hero.hp = std::max(content->unit(hero.def).hits, 1);
    hero.slot = *slot;
    hero.wage_kind = content::WageKind::Recruit;
    const std::int32_t gold = content->start_gold(hc);
    auto spells = content->start_spells(hc);
    Game g = with_world(content, std::move(w), {hero}, col, row);
    g.gold = gold;
    g.spells = std::move(spells);
    g.archetype = static_cast<std::uint8_t>(hero_class + 1);
    g.hero_figure = static_cast<std::uint8_t>(hero_class + 1);
    return g;
}

std::int32_t stored_income_of(const world::World& world) {
    std::int64_t sum = 0;
    for (const auto& l : world.locations) {
        if (l.kind != world::LocationKind::Castle && l.kind != world::LocationKind::Fort) continue;
        if (!std::holds_alternative<world::PlayerOwner>(l.owner)) continue;
        sum += l.gold_income;  // at most 2^31 terms of 32 bits: no overflow in 64
    }
    return base::sat_narrow<std::int32_t>(sum);
}

std::int32_t hero_building_defence(const Game& game) {
    const world::World& w = game.world;
    std::optional<std::size_t> at;
    if (game.location) {
        at = static_cast<std::size_t>(*game.location);
    } else {
        at = w.location_covering(w.map.tile_at(game.pos.first, game.pos.second));
    }
    if (!at || *at >= w.locations.size()) return 0;
    const world::Location& l = w.locations[*at];
    if (!std::holds_alternative<world::PlayerOwner>(l.owner)) return 0;
    return std::max(l.garrison_defence, 0);
}

void auto_promote_unit(Game& game, std::uint64_t squad) {
    if (squad == 0 || squad >= game.squad.size()) return;
    const content::Content& content = *game.content;
    if (!content.rules().auto_promotion) return;
    units::Unit& unit = game.squad[static_cast<std::size_t>(squad)];
    if (unit.hp <= 0) return;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<content::UnitId> kinds;
        if (unit.level > 1) {
            for (const auto& step : unit.upgrade_tree(content, false)) kinds.push_back(step.target);
        }
        if (kinds.empty()) return;
        const auto count = static_cast<std::int32_t>(kinds.size());
        const std::int32_t pick = game.rng.range(0, count - 1);
        if (!unit.promote(content, kinds[static_cast<std::size_t>(pick)], game.experimental.keep_xp,
                          false)) {
            return;
        }
    }
}

std::vector<std::int32_t> idle_offsets(const ka::kam::Scenario& scenario, const map::TileMap& map) {
    // The header's sizes are the file's 32-bit signed values.
    const auto width = static_cast<std::int32_t>(scenario.header.width);
    const auto height = static_cast<std::int32_t>(scenario.header.height);
    std::vector<std::uint16_t> layer;
    if (width <= map.width && height <= map.height) {
        layer = rng::plant_layer(width, height, scenario.objects);
    }
    return rng::Rng::map_load_idle_offsets(width, layer, scenario.armies.size());
}

}  // namespace rules::game
