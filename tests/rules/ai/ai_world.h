// A small content and world for the world-AI tests: a few fighting kinds
// with costs and level growth, some wearable items, and helpers to make
// troops, armies and locations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/helpers.h"
#include "rules/world/world.h"

namespace ai_test {

using rules::content::Content;
using rules::content::ItemId;
using rules::content::UnitId;
using rules::formation::Row;
using rules::world::Army;
using rules::world::Location;
using rules::world::LocationKind;
using rules::world::Troop;

// Builds one fixed set of kinds and items and puts it under a small square map that tests then
// alter in place. The definition helpers feed ai_content, which shares one read-only Content, and
// ai_game builds the hero and the world from it. Armies and locations come afterwards: add_army
// appends to the game's own list and returns the index, while place only returns a Location that
// the caller has to store. The ids below tie it together, since upgrades name their target by id
// and troops name their kind by id.
inline constexpr std::uint32_t HERO = 1;
inline constexpr std::uint32_t SOLDIER = 2;  // 10 hits, +5 a level, 10 xp a level, cost 40
inline constexpr std::uint32_t ARCHER = 3;   // shoots; cannot hold a blade
inline constexpr std::uint32_t PIKE = 4;     // upgrades on branch 1 into KNIGHT
inline constexpr std::uint32_t BRUTE = 5;    // strong, for guards and garrisons
inline constexpr std::uint32_t SPIRIT = 6;   // elemental: paid in mana
inline constexpr std::uint32_t VETERAN = 7;  // no further level
inline constexpr std::uint32_t HORN = 8;     // upgrades on branches 1 and 3
inline constexpr std::uint32_t KNIGHT = 9;   // 30 hits
inline constexpr std::uint32_t PAGE = 10;    // upgrades on branch 2 only

inline constexpr std::uint32_t SWORD = 50;  // blade, +10 blow, 100 gold
inline constexpr std::uint32_t HELM = 51;   // +2 blow defence, 30 gold
inline constexpr std::uint32_t TOKEN = 52;  // not wearable, 20 gold

// Gives every kind the same base of defence, initiative, moves and experience, so kinds differ
// only in hits, blow and cost until ai_content changes a field on its copy.
inline ka::data::UnitDef kind(std::uint32_t id, std::int32_t hits, std::int32_t blow,
                              std::int32_t cost) {
    ka::data::UnitDef u = rules_test::unit(id, "k" + std::to_string(id));
    u.hits = hits;
    u.attack_blow = blow;
    u.defence_blow = 1;
    u.initiative = 5;
    u.manevres = 1;
    u.cost = cost;
    u.cost_multipler = 100;
    u.start_expirience = 10;
    u.level_multipler = 100;
    u.level_gains = {{ka::data::Stat::Hits, 5}};
    return u;
}

// The branch number goes into the slot field, and level defaults to 1.
inline ka::data::Upgrade upgrade(std::uint32_t target, std::uint8_t branch,
                                 std::int32_t level = 1) {
    ka::data::Upgrade u;
    u.target = target;
    u.level = level;
    u.slot = branch;
    return u;
}

inline ka::data::ArtefactDef gear(std::uint32_t id, ka::data::ArtefactType type, std::int32_t cost,
                                  ka::data::StatMap flat = {}) {
    ka::data::ArtefactDef a = rules_test::item(id, "i" + std::to_string(id));
    a.artefact_type = type;
    a.cost = cost;
    a.flat_changes = std::move(flat);
    return a;
}

inline std::shared_ptr<const Content> ai_content(ka::data::GlobalOptions globals = {}) {
    using ka::data::ArtefactType;
    using ka::data::Stat;
    auto archer = kind(ARCHER, 12, 0, 30);
    // The archer is made with a blow of 0, so the shot of 6 is its only attack.
    archer.attack_shot = 6;
    auto pike = kind(PIKE, 10, 4, 30);
    pike.upgrades = {upgrade(KNIGHT, 1)};
    auto spirit = kind(SPIRIT, 10, 3, 40);
    spirit.nature = ka::data::Nature::Elemental;
    auto veteran = kind(VETERAN, 10, 4, 30);
    // Zero here, against 10 for the other kinds, is what marks the veteran as having no further
    // level.
    veteran.start_expirience = 0;
    auto horn = kind(HORN, 10, 4, 30);
    horn.upgrades = {upgrade(KNIGHT, 1), upgrade(BRUTE, 3)};
    auto page = kind(PAGE, 10, 4, 30);
    // Branch 2 has two entries, and the first holds no target. Code that looks for this branch has
    // to pass over the empty entry to reach KNIGHT.
    page.upgrades = {ka::data::Upgrade{"none", std::nullopt, 0, 2}, upgrade(KNIGHT, 2)};
    std::vector<ka::data::UnitDef> units{kind(HERO, 60, 12, 0),
                                         kind(SOLDIER, 10, 5, 40),
                                         archer,
                                         pike,
                                         kind(BRUTE, 60, 14, 200),
                                         spirit,
                                         veteran,
                                         horn,
                                         kind(KNIGHT, 30, 8, 80),
                                         page};
    std::vector<ka::data::ArtefactDef> items{
        gear(SWORD, ArtefactType::BlowWeapon, 100, {{Stat::AttackBlow, 10}}),
        gear(HELM, ArtefactType::Helm, 30, {{Stat::DefenceBlow, 2}}),
        gear(TOKEN, ArtefactType::Item, 20)};
    return std::make_shared<const Content>(std::move(units), std::move(items),
                                           std::vector<ka::data::SpellDef>{}, std::move(globals),
                                           true, 6);
}

inline Troop troop(std::uint32_t unit, std::int32_t level = 1, std::int32_t hurt = 0) {
    Troop t;
    t.unit = UnitId(unit);
    t.level = level;
    t.hurt = hurt;
    return t;
}

// Fills the front row and then the back row, six slots each: troop 7 gets the back row, slot 1.
// Keep n at 12 or less, because troop 12 would get the same back slot 0 as troop 6.
inline std::vector<Troop> troops(std::uint32_t unit, std::size_t n) {
    std::vector<Troop> out(n, troop(unit));
    for (std::size_t i = 0; i < n; ++i) {
        out[i].slot = {i < 6 ? Row::Front : Row::Back, static_cast<std::uint8_t>(i % 6)};
    }
    return out;
}

// A 12 by 12 grass world with the hero alone at (1, 1).
inline rules::game::Game ai_game(std::shared_ptr<const Content> c = ai_content()) {
    // The code list holds one entry a tile, 12 * 12 = 144, so both numbers must change together.
    auto world = rules::world::World::empty(
        "ai",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 12, 12,
                                        std::vector<std::uint8_t>(144, 5), {}),
        0);
    // The hero has to be made before the return, because the content pointer is moved away there.
    rules::units::Unit hero = rules::units::Unit::make(*c, UnitId(HERO), Row::Front, 0);
    return rules::game::with_world(std::move(c), std::move(world), {hero}, 1, 1);
}

// An enabled world-AI army of faction 2 at the tile; its index.
inline std::size_t add_army(rules::game::Game& g, std::vector<Troop> list, std::uint32_t uid = 7,
                            std::uint8_t id = 3,
                            std::pair<std::int32_t, std::int32_t> at = {6, 6}) {
    // Appending can move the whole list, so hold on to the returned index and not to a reference
    // to an army taken earlier.
    Army a;
    a.uid = uid;
    a.id = id;
    a.faction = 2;
    a.pos = g.world.map.center(at.first, at.second);
    a.troops = std::move(list);
    a.ai.enabled = true;
    a.ai.style = rules::ai::Style::Rogue;
    g.world.armies.push_back(std::move(a));
    return g.world.armies.size() - 1;
}

// Anchor and tile are set to the same place, and the result is not yet part of a world.
inline Location place(LocationKind k, std::pair<std::int32_t, std::int32_t> at,
                      std::uint16_t id = 1) {
    Location l;
    l.id = id;
    l.kind = k;
    l.anchor = {at.first, at.second};
    l.tile = {at.first, at.second};
    return l;
}

inline std::array<std::int32_t, 5> row5(std::int32_t v) {
    return {v, v, v, v, v};
}

}  // namespace ai_test
