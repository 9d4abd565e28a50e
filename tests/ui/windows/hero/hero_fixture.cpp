/*
 * Builds the game that the hero window tests play on: a small content set and a squad of one
 * wounded hero with a chosen pack. Each hero_game call makes its own content, so games share
 * nothing. Tests fill the pack by the item ids in the header, which hero_content gives to its
 * items.
 */
#include "ui/windows/hero/hero_fixture.h"

namespace hero_test {

rules::content::Content hero_content() {
    auto item = [](std::uint32_t id, ArtefactType type, std::string name) {
        ka::data::ArtefactDef a = rules_test::item(id, std::move(name));
        a.artefact_type = type;
        return a;
    };
    ka::data::ArtefactDef potion = item(POTION, ArtefactType::Potion, "Potion of Vigour");
    potion.fixed_values[ka::data::Stat::Hits] = 5;
    potion.flat_changes[ka::data::Stat::Initiative] = 1;  // lasts until the next battle
    ka::data::ArtefactDef elixir = item(ELIXIR, ArtefactType::Potion, "Elixir");
    elixir.fixed_values[ka::data::Stat::Hits] = 2;
    auto hero = rules_test::unit(1, "Hero");
    hero.hits = 40;
    auto soldier = rules_test::unit(5, "Soldier");
    soldier.hits = 20;
    soldier.cost = 500;  // a wage of 250
    ka::data::GlobalOptions globals;
    globals.price_percent = 100;
    rules::content::Content c(
        {hero, soldier},
        {potion, elixir, item(HELM, ArtefactType::Helm, "Helm"),
         item(CAP, ArtefactType::Helm, "Cap"), item(RING, ArtefactType::Ring, "Ring"),
         item(AXE, ArtefactType::BlowWeapon, "Axe")},
        {}, globals, true, 6);
    // Turns on the rule for two potions in the content handed back.
    rules::content::ExperimentalRules rules;
    rules.two_potions = true;
    return c.with_experimental(rules);
}

rules::game::Game hero_game(std::vector<std::optional<std::uint32_t>> cells) {
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(hero_content());
    g.squad = {rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                        rules::formation::Row::Front, 2)};
    // At 10 of 40 hits, the hero has room for a potion's gain to show.
    g.squad[0].hp = 10;
    g.gold = 500;
    g.mana = 30;
    // An empty optional stays an empty cell, so items keep the positions the test gave.
    for (const auto& c : cells)
        g.pack.cells.push_back(c ? rules::pack::Cell(rules::content::ItemId(*c)) : std::nullopt);
    return g;
}

}  // namespace hero_test
