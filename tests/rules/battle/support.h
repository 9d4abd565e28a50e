// Small battles built in code: unit kinds with chosen numbers, content around
// them, and battles of units of those kinds.
#pragma once

#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "rules/recording/tape.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace battle_test {

using namespace rules::battle;
using rules::content::Content;
using rules::content::UnitId;
using rules::formation::Row;
using rules::units::Unit;

struct Kind {
    std::uint32_t id = 0;
    std::string name;
    std::int32_t hits = 10;
    std::int32_t attack_blow = 0;
    std::int32_t attack_shot = 0;
    std::int32_t initiative = 10;
    std::int32_t manevres = 1;
    std::int32_t defence_blow = 0;
    std::int32_t defence_shot = 0;
    std::int32_t magic_power = 0;
    std::optional<ka::data::MagicSchool> magic;
    std::optional<ka::data::MagicDirection> direction;
    ka::data::Nature nature = ka::data::Nature::Normal;
    std::optional<Bonus> bonus;
    std::int32_t surrender = 0;
    std::int32_t regen = 0;
    std::int32_t cost_multipler = 100;
    std::optional<std::int32_t> min_magic_power;
    std::optional<std::int32_t> mana_drain;
    std::optional<std::int32_t> evasion;
    std::int32_t protect_life = 0;
};

inline ka::data::UnitDef def_of(const Kind& k) {
    ka::data::UnitDef d;
    d.global_index = k.id;
    d.name = k.name;
    d.hits = k.hits;
    d.attack_blow = k.attack_blow;
    d.attack_shot = k.attack_shot;
    d.initiative = k.initiative;
    d.manevres = k.manevres;
    d.defence_blow = k.defence_blow;
    d.defence_shot = k.defence_shot;
    d.magic_power = k.magic_power;
    d.magic = k.magic;
    d.magic_direction = k.direction;
    d.nature = k.nature;
    d.bonus = k.bonus;
    d.surrender = k.surrender;
    d.regen = k.regen;
    d.cost_multipler = k.cost_multipler;
    d.min_magic_power = k.min_magic_power;
    d.mana_drain = k.mana_drain;
    d.evasion = k.evasion;
    d.protect_life = k.protect_life;
    d.cost = 10;
    d.start_expirience = 10;
    return d;
}

struct World {
    std::vector<Kind> kinds;
    std::vector<ka::data::ArtefactDef> items;
    ka::data::GlobalOptions globals{};
    rules::content::ExperimentalRules rules{};
    bool three_rows = true;
    std::uint8_t cols = 6;

    std::shared_ptr<const Content> content() const {
        std::vector<ka::data::UnitDef> defs;
        for (const Kind& k : kinds) defs.push_back(def_of(k));
        Content c(std::move(defs), items, {}, globals, three_rows, cols);
        return std::make_shared<const Content>(c.with_experimental(rules));
    }
};

// A unit of a kind at a cell, at full hit points.
struct Placed {
    std::uint32_t kind = 0;
    Row row = Row::Front;
    std::uint8_t col = 0;
};

inline Battle make_battle(const std::shared_ptr<const Content>& content,
                          const std::vector<Placed>& player, const std::vector<Placed>& enemy) {
    std::vector<std::pair<std::uint32_t, Unit>> mine;
    for (std::size_t i = 0; i < player.size(); ++i) {
        Unit u = Unit::make(*content, UnitId(player[i].kind), player[i].row, player[i].col);
        mine.emplace_back(static_cast<std::uint32_t>(i), u);
    }
    std::vector<Unit> theirs;
    for (const Placed& p : enemy)
        theirs.push_back(Unit::make(*content, UnitId(p.kind), p.row, p.col));
    Battle b = Battle::create(content, mine, theirs, false);
    // No play-out at the start: the tests look at the rules, not the forecast.
    b.forecast_on = false;
    return b;
}

// The fighters that become active, one pass each, until the battle stops
// running or `n` passes are made.
inline std::vector<std::size_t> pass_order(Battle& b, std::size_t n) {
    std::vector<std::size_t> out;
    while (out.size() < n && b.running() && b.active) {
        out.push_back(*b.active);
        b.pass();
    }
    return out;
}

namespace act = rules::recording::actions;
using rules::recording::actions::BattleAct;

// Records the battle acts given on this thread while it lives.
class Recorder {
  public:
    std::vector<rules::recording::actions::BattleAct> acts() const { return tape_.acts(); }

  private:
    rules_test::TapeLog tape_;
};

}  // namespace battle_test
