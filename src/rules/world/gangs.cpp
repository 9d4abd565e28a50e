// Armies made during play: bandit gangs and story armies.
#include <string>

#include "base/panic.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::world {

namespace {

UnitId demo_unit(const content::Content& content, std::string_view key) {
    const auto id = content.unit_by_key(key);
    if (!id) base::panic("demo unit '" + std::string(key) + "' missing");
    return *id;
}

Troop gang_troop(UnitId unit, formation::Row row, std::uint8_t col) {
    Troop t;
    t.unit = unit;
    t.level = 1;
    t.slot = {row, col};
    return t;
}

// Draws a new uid from the world, so each call changes w. The post starts as the given cell;
// spawn_gang replaces it afterwards.
Army new_army(World& w, std::int32_t x, std::int32_t y) {
    Army a;
    a.uid = w.take_uid();
    const auto [px, py] = w.map.center(x, y);
    a.pos = {px, py};
    a.post = {x, y};
    return a;
}

}  // namespace

// World::standard keeps this list in the world's gang field, the template for later gangs.
std::vector<Troop> gang(const content::Content& content) {
    const UnitId bandit = demo_unit(content, "bandit");
    const UnitId archer = demo_unit(content, "bandit_archer");
    using formation::Row;
    return {gang_troop(bandit, Row::Front, 2), gang_troop(bandit, Row::Front, 3),
            gang_troop(archer, Row::Back, 2)};
}

// The gang appears at (x, y) but has its home's tile as post. home is an index into locations, one
// less than the location's id.
void World::spawn_gang(std::size_t home, std::int32_t x, std::int32_t y) {
    base::check(home < locations.size(), "spawn_gang: no such home location");
    Army a = new_army(*this, x, y);
    a.id = 0;
    a.name = std::string(i18n::tr("Bandit gang"));
    a.home = home;
    a.post = locations[home].tile;
    // Copies the world's field, not the function above, so the template stays whole for the next
    // gang.
    a.troops = gang;
    a.model = 5;  // the bandits' army kind
    a.figure = FIGURE_ROGUE;
    a.faction = 4;
    a.attitude = -3;
    a.patrols = true;
    a.patrol_radius = 8;
    a.gold = 60;
    a.speed = 6;
    a.ai = ai::AiProfile{};
    a.ai.garrison_level = 0;
    a.ai.exp_correction = 100;
    armies.push_back(std::move(a));
}

void World::spawn_army(std::uint8_t id, std::int32_t x, std::int32_t y, std::uint8_t faction,
                       std::uint8_t model, std::vector<Troop> troops, std::uint32_t speed) {
    Army a = new_army(*this, x, y);
    a.id = id;
    a.faction = faction;
    a.speed = speed;
    a.model = model;
    // The model number serves as the figure too.
    a.figure = model;
    a.troops = std::move(troops);
    // Only factions 1 to 4 have a row in relations; the test keeps faction - 1 inside the table.
    if (faction >= 1 && faction <= 4) {
        const std::int8_t b = relation(1, faction);
        // Good relations are halved and bad ones kept in full: 3 gives 1, -3 stays -3.
        a.attitude = static_cast<std::int8_t>(b >= 0 ? b / 2 : b);
        a.ai = ai::AiProfile::package_army(model, relations[faction - 1]);
    } else {
        a.attitude = 0;
        a.ai = ai::AiProfile::package_army(model, {0, 0, 0, 0});
    }
    armies.push_back(std::move(a));
}

}  // namespace rules::world
