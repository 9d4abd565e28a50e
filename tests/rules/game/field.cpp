/*
 * Builds the small fixed world that tests play in. field_content makes the unit, item and spell
 * definitions, and field_game puts a map, a clock, fog and a squad on top of them. Tests then add
 * places and armies, which are known by their index in the world's vectors. A Tape can be
 * installed to collect what the recorder is handed, split into player actions and other entries.
 */
#include "rules/game/field.h"

namespace rules_test::field {

// Only hits, attack and cost differ between fighters. The other values are set alike, so a test
// can work out a battle from those three.
ka::data::UnitDef fighter(std::uint32_t id, std::string name, std::int32_t hits,
                          std::int32_t attack, std::int32_t cost) {
    ka::data::UnitDef u = unit(id, std::move(name));
    u.hits = hits;
    u.attack_blow = attack;
    u.defence_blow = 1;
    u.initiative = 5;
    u.manevres = 1;
    u.cost = cost;
    return u;
}

ka::data::SpellDef spell(std::uint32_t id, std::string name) {
    ka::data::SpellDef s;
    s.id = id;
    s.name = std::move(name);
    s.target = ka::data::SpellTarget::Hero;
    return s;
}

std::shared_ptr<const rules::content::Content> field_content(
    Shape shape, rules::content::ExperimentalRules rules, ka::data::GlobalOptions globals,
    std::optional<std::vector<ka::data::SpellDef>> spells) {
    // An empty spell list that is given stays empty; Heal and Bless come in only when no list is
    // given at all.
    rules::content::Content c(
        {fighter(HERO, "Knight", 60, 12, 0), fighter(SOLDIER, "Soldier", 20, 5, 40),
         fighter(BANDIT, "Bandit", 12, 3, 30)},
        {item(FURS, "Furs"), item(RING, "Ring", {{"Sources", "loot tribute"}}),
         item(AMULET, "Amulet")},
        spells ? std::move(*spells)
               : std::vector<ka::data::SpellDef>{spell(1, "Heal"), spell(3, "Bless")},
        globals, shape.three_rows, shape.cols);
    return std::make_shared<const rules::content::Content>(c.with_experimental(rules));
}

rules::fog::Fog open_fog(std::int32_t w, std::int32_t h) {
    rules::fog::Fog f;
    f.width = w;
    f.height = h;
    // One bit per cell, rounded up to whole 64-bit words: 10 by 8 is 80 cells, and (80 + 63) / 64
    // gives 2 words.
    f.bits.assign(static_cast<std::size_t>((w * h + 63) / 64), 0);
    return f;
}

rules::units::Unit member(const rules::content::Content& c, std::uint32_t kind,
                          rules::formation::Row row, std::uint8_t col) {
    return rules::units::Unit::make(c, rules::content::UnitId(kind), row, col);
}

rules::world::Troop troop(std::uint32_t kind, std::uint8_t col) {
    rules::world::Troop t;
    t.unit = rules::content::UnitId(kind);
    t.slot = {rules::formation::Row::Front, col};
    return t;
}

Game field_game(std::shared_ptr<const rules::content::Content> c) {
    Game g;
    g.content = c;
    g.world = rules::world::World::empty(
        "field",
        rules::map::TileMap::from_codes(rules::map::Grid::Square, 10, 8,
                                        std::vector<std::uint8_t>(80, 5), {}),
        1440.0 * 2 + 600);
    // The start is 2 * 1440 + 600 = 3480 minutes. Clock and world start must agree.
    g.clock = g.world.start;
    // The same 10 by 8 as the map above; change both together, along with the 80 tile codes.
    g.fog = open_fog(10, 8);
    g.pos = g.world.map.center(2, 3);
    using rules::formation::Row;
    g.squad = {member(*c, HERO, Row::Front, 1), member(*c, SOLDIER, Row::Front, 2),
               member(*c, SOLDIER, Row::Back, 1)};
    return g;
}

rules::world::Location place(rules::world::LocationKind kind, Tile anchor, std::uint16_t id) {
    rules::world::Location l;
    l.id = id;
    l.kind = kind;
    l.anchor = {anchor.x, anchor.y};
    l.tile = {anchor.x, anchor.y};
    return l;
}

std::uint64_t add_place(Game& g, rules::world::Location l) {
    g.world.locations.push_back(std::move(l));
    // Laid after the push, so that the new location is among those placed.
    g.world.place_buildings();
    return g.world.locations.size() - 1;
}

std::uint64_t add_army(Game& g, Tile at, std::vector<rules::world::Troop> troops, std::uint32_t uid,
                       std::uint8_t id) {
    rules::world::Army a;
    a.uid = uid;
    a.id = id;
    a.name = "Raiders#2";
    a.attitude = -1;
    a.pos = g.world.map.center(at.x, at.y);
    a.troops = std::move(troops);
    a.ai.exp_correction = 80;
    g.world.armies.push_back(std::move(a));
    // The position in the vector, not the uid or id, which are set apart from it.
    return g.world.armies.size() - 1;
}

void Tape::record(rules::recording::stream::Entry e) {
    if (const auto* a = std::get_if<rules::recording::stream::Action>(&e.item))
        inputs.push_back({e.stamp, a->action});
    else
        entries.push_back(std::move(e));
}

// Reads this thread's hook, not the tape. The reference goes stale once the hook in the slot is
// replaced.
const std::vector<rules::recording::battle_start::BattleStart>& Tape::starts() const {
    return rules::recording::hook::HOOK.slot().battle_starts;
}

Tape* install_tape() {
    auto tape = std::make_unique<Tape>();
    // Taken before the move, which leaves the unique_ptr empty. It is valid only while the hook
    // keeps this recorder.
    Tape* out = tape.get();
    rules::recording::hook::install_recorder(std::move(tape));
    return out;
}

}  // namespace rules_test::field
