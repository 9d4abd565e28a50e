// A content and world for the arrival tests: kinds of every role and
// nature, a Quartermaster, a kind-74 leader, and helpers for armies and
// places with relations set.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ai_world.h"

namespace arrive_test {

using namespace ai_test;

// These ids and the item ids below are keys for lookup, not positions: arrive_content lists LORD,
// id 74, directly after QUARTER, id 14.
inline constexpr std::uint32_t MAGE = 11;     // caster
inline constexpr std::uint32_t ZOMBIE = 12;   // undead, melee
inline constexpr std::uint32_t GIANT = 13;    // melee, cost 600
inline constexpr std::uint32_t QUARTER = 14;  // melee with AddPayment, cost 40
inline constexpr std::uint32_t LORD = 74;     // melee leader that hires any living kind

inline constexpr std::uint32_t PEBBLE = 53;  // not wearable, 3 gold
inline constexpr std::uint32_t DUST = 54;    // not wearable, 0 gold
inline constexpr std::uint32_t CAP = 55;     // +1 blow defence, 10 gold

// Builds a new content for the given globals, row setting and column count. Kinds that need more
// than the plain numbers are changed as locals first, since the unit list takes copies of them.
inline std::shared_ptr<const Content> arrive_content(ka::data::GlobalOptions globals = {},
                                                     bool three_rows = true,
                                                     std::uint8_t columns = 6) {
    using ka::data::ArtefactType;
    using ka::data::Stat;
    auto archer = kind(ARCHER, 12, 0, 30);
    archer.attack_shot = 6;
    auto spirit = kind(SPIRIT, 10, 3, 40);
    spirit.nature = ka::data::Nature::Elemental;
    auto mage = kind(MAGE, 10, 1, 50);
    mage.magic_power = 8;
    auto zombie = kind(ZOMBIE, 10, 4, 20);
    zombie.nature = ka::data::Nature::Undead;
    // Same numbers as the zombie except for the cost, 40 against 20; the bonus is what sets it
    // apart.
    auto quarter = kind(QUARTER, 10, 4, 40);
    quarter.bonus = ka::data::Bonus::AddPayment;
    std::vector<ka::data::UnitDef> units{kind(HERO, 60, 12, 0),
                                         kind(SOLDIER, 10, 5, 40),
                                         archer,
                                         kind(BRUTE, 60, 14, 200),
                                         spirit,
                                         kind(KNIGHT, 30, 8, 80),
                                         mage,
                                         zombie,
                                         kind(GIANT, 80, 20, 600),
                                         quarter,
                                         kind(LORD, 20, 6, 100)};
    // SWORD, HELM and CAP carry a stat. HELM and CAP share a type, so they compete for the same
    // use with +2 against +1. TOKEN, PEBBLE and DUST have no stat and differ only in price: 20, 3
    // and 0.
    std::vector<ka::data::ArtefactDef> items{
        gear(SWORD, ArtefactType::BlowWeapon, 100, {{Stat::AttackBlow, 10}}),
        gear(HELM, ArtefactType::Helm, 30, {{Stat::DefenceBlow, 2}}),
        gear(TOKEN, ArtefactType::Item, 20),
        gear(PEBBLE, ArtefactType::Item, 3),
        gear(DUST, ArtefactType::Item, 0),
        gear(CAP, ArtefactType::Helm, 10, {{Stat::DefenceBlow, 1}})};
    // The spell list is empty, so a test that needs spells must build its own content.
    return std::make_shared<const Content>(std::move(units), std::move(items),
                                           std::vector<ka::data::SpellDef>{}, std::move(globals),
                                           three_rows, columns);
}

// The default argument is evaluated at each call, so two games made without an argument do not
// share a content. Pass one pointer to both if they should.
inline rules::game::Game arrive_game(std::shared_ptr<const Content> c = arrive_content()) {
    return ai_game(std::move(c));
}

// A place at the tile with every relation 0, owned by nobody.
inline Location open_place(LocationKind k, std::pair<std::int32_t, std::int32_t> at,
                           std::uint16_t id = 1) {
    Location l = place(k, at, id);
    // Relations and faction are set after `place`, replacing whatever it put there.
    l.relations = {0, 0, 0, 0};
    l.faction = 2;
    return l;
}

// A stock of nullopt is passed on as it is and differs from a stock of 0; leaving the argument out
// gives 5.
inline rules::world::Recruit recruit(std::uint32_t unit, std::uint8_t slot,
                                     std::optional<std::int32_t> stock = 5) {
    rules::world::Recruit r;
    r.unit = UnitId(unit);
    r.slot = slot;
    r.stock = stock;
    return r;
}

// Keeps the order and the duplicates of the list, so comparing with a literal list checks the
// number and order of troops too. An empty list gives an empty result.
inline std::vector<std::uint32_t> units_of(const std::vector<Troop>& list) {
    std::vector<std::uint32_t> out;
    for (const Troop& t : list) out.push_back(t.unit.value);
    return out;
}

}  // namespace arrive_test
