/*
 * Builds an invented spell list and a game ready to show it, shared by code that needs a spell
 * book without real game data. A small helper fills the fields common to all spells, the content
 * builder adds effects and one hero, and the game builder wraps that content and makes its squad
 * from it.
 */
#include "ui/windows/spellbook/book_fixture.h"

namespace book_test {

ka::data::SpellDef spell(std::uint32_t id, std::string name, std::int32_t mana,
                         ka::data::SpellTarget target) {
    ka::data::SpellDef s;
    s.id = id;
    s.name = std::move(name);
    s.cost_mana = mana;
    // The gold price follows the id, so different ids get different prices: id 3 would cost 80.
    s.cost_gold = 50 + std::int32_t(id) * 10;
    s.target = target;
    return s;
}

rules::content::Content book_content() {
    using ka::data::SpellTarget;
    using ka::data::Stat;
    std::vector<ka::data::SpellDef> spells;
    auto mending = spell(MENDING, "Mending", 20);
    mending.delta_fixed_hits = 20;
    mending.time_cast = 2;
    spells.push_back(mending);
    auto oak = spell(OAK_SKIN, "Oak skin", 30);
    oak.flat_changes = {{Stat::DefenceBlow, 3}, {Stat::DefenceShot, 3}};
    oak.time_work = 48;
    spells.push_back(oak);
    auto blight = spell(BLIGHT, "Blight", 25, SpellTarget::Enemy);
    blight.delta_fixed_hits = -35;
    spells.push_back(blight);
    // Gets no hit change, stat change or duration here, unlike the other named spells.
    spells.push_back(spell(WORD, "Word", 5));
    auto rust = spell(RUST, "Rust", 25, SpellTarget::OneEnemy);
    rust.percent_changes = {{Stat::DefenceBlow, -30}, {Stat::DefenceShot, -30}};
    rust.time_work = 10;
    spells.push_back(rust);
    // Thirty fillers with consecutive ids let a caller fill a book to the size it needs.
    for (std::uint32_t id = FILLER; id < FILLER + 30; ++id) {
        auto s = spell(id, "Spell " + std::to_string(id), 1);
        s.delta_fixed_hits = 5;
        spells.push_back(s);
    }
    auto hero = rules_test::unit(1, "Hero");
    hero.hits = 40;
    return rules::content::Content({hero}, {}, spells, ka::data::GlobalOptions{}, true, 6);
}

rules::game::Game book_game(std::vector<std::uint8_t> spells) {
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(book_content());
    // The unit is made from g.content, so the content has to be assigned first.
    g.squad = {rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                        rules::formation::Row::Front, 2)};
    // Ten hits out of the hero's 40 leave him wounded, with room for a healing spell to work.
    g.squad[0].hp = 10;
    g.mana = 100;
    g.gold = 500;
    g.spells = std::move(spells);
    return g;
}

}  // namespace book_test
