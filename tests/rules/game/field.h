// A small world for the building and battle tests: a square grass map, a
// content of a hero kind, a soldier kind and a bandit kind with a few items
// and spells, and a hero with two soldiers.
#pragma once

#include "../helpers.h"
#include "rules/game/game.h"
#include "rules/hook/battle_start.h"
#include "rules/hook/hook.h"

#include <memory>
#include <optional>
#include <vector>

namespace rules_test::field {

using rules::game::Game;
using rules::map::Tile;

inline constexpr std::uint32_t HERO = 1;
inline constexpr std::uint32_t SOLDIER = 4;
inline constexpr std::uint32_t BANDIT = 5;
inline constexpr std::uint32_t FURS = 135;
inline constexpr std::uint32_t RING = 200;    // found as loot
inline constexpr std::uint32_t AMULET = 300;  // no sources

ka::data::UnitDef fighter(std::uint32_t id, std::string name, std::int32_t hits,
                          std::int32_t attack, std::int32_t cost);

ka::data::SpellDef spell(std::uint32_t id, std::string name);

struct Shape {
    bool three_rows = false;
    std::uint8_t cols = 4;
};

// The spells are 1 "Heal" and 3 "Bless", both for the hero's side, unless given.
std::shared_ptr<const rules::content::Content> field_content(
    Shape shape = {}, rules::content::ExperimentalRules rules = {},
    ka::data::GlobalOptions globals = {},
    std::optional<std::vector<ka::data::SpellDef>> spells = std::nullopt);

rules::fog::Fog open_fog(std::int32_t w, std::int32_t h);

rules::units::Unit member(const rules::content::Content& c, std::uint32_t kind,
                          rules::formation::Row row, std::uint8_t col);

rules::world::Troop troop(std::uint32_t kind, std::uint8_t col = 0);

// The hero stands at (2, 3) with two soldiers; the clock is day 2, 10 h.
Game field_game(std::shared_ptr<const rules::content::Content> c = field_content());

rules::world::Location place(rules::world::LocationKind kind, Tile anchor, std::uint16_t id = 7);

// Adds the location and lays the footprints; its index.
std::uint64_t add_place(Game& g, rules::world::Location l);

// A hostile army standing at the tile; its index.
std::uint64_t add_army(Game& g, Tile at, std::vector<rules::world::Troop> troops,
                       std::uint32_t uid = 7, std::uint8_t id = 3);

// Everything a recorder is handed on this thread.
class Tape : public rules::recording::hook::Recorder {
  public:
    struct Input {
        rules::recording::stream::Stamp at;
        rules::recording::actions::PlayerAction action;
        bool operator==(const Input&) const = default;
    };
    std::vector<Input> inputs;                             // the player actions
    std::vector<rules::recording::stream::Entry> entries;  // every other entry

    void record(rules::recording::stream::Entry e) override;
    // The battle set-ups recorded meanwhile.
    const std::vector<rules::recording::battle_start::BattleStart>& starts() const;
};

// Installs a fresh tape as this thread's recorder; the hook owns it.
Tape* install_tape();

}  // namespace rules_test::field
