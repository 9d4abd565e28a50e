/*
 * Builds the data the barracks tests run on: unit kinds, a town that offers them and a game
 * standing in that town. A test makes recruits, passes them to the town and the town to the game.
 * The recruits name their kinds by id, so those ids have to match the ones defined in the content
 * here.
 */
#include "ui/windows/town/barracks_fixture.h"

namespace town_test {

rules::content::Content barracks_content(bool three_rows, std::uint8_t cols) {
    // Gives the kinds the same fighting values, so they differ only in id, name, cost and what is
    // set on them afterwards.
    auto kind = [](std::uint32_t id, std::string name, std::int32_t cost) {
        auto u = rules_test::unit(id, std::move(name));
        u.cost = cost;
        u.hits = 30;
        u.attack_blow = 5;
        u.defence_blow = 2;
        u.initiative = 4;
        u.manevres = 1;
        u.start_expirience = 50;
        return u;
    };
    auto pikeman = kind(2, "Pikeman", 100);
    pikeman.upgrades = {ka::data::Upgrade{"Knight", 4, 1, 1}};  // open from level 2
    auto sprite = kind(3, "Sprite", 40);
    sprite.nature = ka::data::Nature::Elemental;
    ka::data::GlobalOptions globals;
    return rules::content::Content({kind(1, "Lord", 0), pikeman, sprite, kind(4, "Knight", 900)},
                                   {rules_test::item(135, "Furs")}, {}, globals, three_rows, cols);
}

rules::world::Location oakford(std::vector<rules::world::Recruit> recruits) {
    rules::world::Location l = place(LocationKind::Town, "Oakford");
    l.recruits = std::move(recruits);
    l.recruit_all_types = true;  // elementals too
    return l;
}

rules::world::Recruit recruit(std::uint32_t kind, std::optional<std::int32_t> stock) {
    return rules::world::Recruit{rules::content::UnitId(kind), stock};
}

rules::game::Game barracks_game(rules::world::Location l) {
    rules::game::Game g = game_in(std::move(l));
    // Replaces the content from game_in before the squad is made, because the unit is built from
    // *g.content and needs kind 1 to be the Lord.
    g.content = std::make_shared<const rules::content::Content>(barracks_content());
    g.squad = {rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                        rules::formation::Row::Front, 2)};
    g.hero_name = "Aldric";
    return g;
}

}  // namespace town_test
