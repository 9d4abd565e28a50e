// The screen view: the screen in front, income and wages, the book and pack,
// and the building window's lists; and the battle figures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ka/install.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/difftest/runner.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"

namespace look_test {

using difftest::Runner;
using record::Value;
using rules::world::LocationKind;

// The demo's tables with an edit, as an install would give them.
std::shared_ptr<const rules::content::Content> content_with(
    const std::function<void(ka::install::KaInstall&)>& edit) {
    // Only these four tables are copied, from the built-in content, on each call. The edit runs
    // before from_ka, so whatever from_ka works out already rests on the edited numbers, and one
    // call's edit never reaches another call.
    const auto c = rules::content::Content::builtin();
    ka::install::KaInstall install;
    install.units = c.units();
    install.artefacts = c.items();
    install.spells = c.spells();
    install.options = c.globals();
    edit(install);
    return std::make_shared<const rules::content::Content>(
        rules::content::Content::from_ka(install));
}

// A runner on a demo game over the content.
Runner on_demo(std::shared_ptr<const rules::content::Content> content = nullptr) {
    // A fresh Hook goes in first, so that nothing an earlier test left in the slot can act on this
    // game.
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    Runner r;
    if (!content) {
        const auto done = r.apply(difftest::NewGame{"demo", 1, std::nullopt});
        EXPECT_TRUE(done) << done.error();
    } else {
        // This branch goes round apply(), since the NewGame action has no place for ready-made
        // content. That is why the map name is set by hand here.
        r.game = rules::game::new_game(std::move(content), 0);
        r.map_name = "demo";
    }
    return r;
}

// Gives the index of the first location of that kind, not its id. ADD_FAILURE doesn't stop the
// test, so a missing kind is reported and the caller goes on with index 0.
std::size_t location_of(const rules::game::Game& g, LocationKind kind) {
    for (std::size_t i = 0; i < g.world.locations.size(); ++i) {
        if (g.world.locations[i].kind == kind) return i;
    }
    ADD_FAILURE() << "no such location";
    return 0;
}

// The hero stands in the location with its window open.
void inside(Runner& r, std::size_t at) {
    // Location, position and screen are set together and directly, with no walking and no action
    // applied. Dialogs are left as they are, so a queued one can still stand in front of the
    // window.
    r.game->location = at;
    r.game->pos = r.game->world.map.center(r.game->world.locations[at].tile.first,
                                           r.game->world.locations[at].tile.second);
    r.screen.now = difftest::Screen::Building{};
}

// Writes a value out as JSON text, so that a test can compare a whole list or object with one
// literal. The literals must name the keys in the order the writer gives them, as in id, name,
// slot.
std::string text(const Value& v) {
    std::string out;
    record::Writer w(out);
    record::write_value(w, v);
    return out;
}

// The value must be an object, as the pointer is used without a check. Comparing the whole list
// catches a key too many as well as one missing.
std::vector<std::string> keys(const Value& v) {
    std::vector<std::string> out;
    for (const auto& m : *v.as_object()) out.push_back(m.key);
    return out;
}

// A missing key fails here by name. A value that is no integer fails only in the caller's
// comparison, where it shows up as -999999.
std::int64_t num(const Value& v, std::string_view key) {
    const Value* f = v.find(key);
    EXPECT_TRUE(f) << key;
    return f ? f->as_i64().value_or(-999999) : -999999;
}

// A runner that has had no new game must answer null to both views, and not reach into a game that
// isn't there.
TEST(DifftestLook, NullWithoutAGame) {
    EXPECT_TRUE(Runner{}.look().is_null());
    EXPECT_TRUE(Runner{}.raw().is_null());
}

// The cases fix which screen wins. An ended game beats a waiting question, a dialog beats the
// window or map under it, and a question that carries an offer is reported as "offer". Only the
// first dialog in the queue decides: a script window with a question behind it gives "dialog".
TEST(DifftestLook, ScreenInFront) {
    Runner r = on_demo();
    const std::size_t castle = location_of(*r.game, LocationKind::Castle);
    struct Case {
        std::vector<difftest::QueuedDialog> dialogs;
        int screen;  // 0 map, 1 building, 2 ended
        std::string want;
    };
    const std::vector<Case> cases = {
        {{}, 0, "map"},
        {{}, 1, "building"},
        {{{.question = true}}, 2, "ended"},
        {{{.question = true, .offer = true}}, 1, "offer"},
        {{{.question = true}}, 1, "question"},
        {{{.script_window = 4}, {.question = true}}, 1, "dialog"},
        {{{.chord = true}}, 0, "dialog"},
    };
    for (const auto& c : cases) {
        // Puts every case back into the castle window, so screen 1 needs no line of its own below.
        // Cases 0 and 2 then replace the screen but keep the location.
        inside(r, castle);
        if (c.screen == 0) r.screen.now = difftest::Screen::Map{};
        if (c.screen == 2) r.screen.now = difftest::Screen::Ended{};
        r.dialogs.assign(c.dialogs.begin(), c.dialogs.end());
        const Value v = r.look();
        EXPECT_EQ(*v.find("screen")->as_string(), c.want);
        // The building keys only with the window in front.
        EXPECT_EQ(v.find("building") != nullptr, c.want == "building") << c.want;
        EXPECT_EQ(v.find("tabs") != nullptr, c.want == "building") << c.want;
        // The event key hangs on the front dialog alone, and only on one with a script window. The
        // chord dialog also reads "dialog" but has no event.
        EXPECT_EQ(v.find("event") != nullptr,
                  !c.dialogs.empty() && c.dialogs[0].script_window.has_value());
    }
    // The event's value is the script window's own number, here 4, not its place in the queue.
    r.dialogs = {{.script_window = 4}};
    EXPECT_EQ(num(r.look(), "event"), 4);
}

TEST(DifftestLook, CastleWindowLists) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    // This must be read before inside(), which writes g.location. The dereference needs the hero
    // to start in some location, as he does on the demo.
    const std::size_t at = *g.location;  // the hero starts in his own castle
    ASSERT_EQ(g.world.locations[at].kind, LocationKind::Castle);
    inside(r, at);
    // One empty cell, one known item and one id the tables lack. Cell 1 thus becomes slot 0 and
    // cell 2 becomes slot 1.
    g.pack.cells = {std::nullopt, rules::content::ItemId(2), rules::content::ItemId(99)};
    const Value v = r.look();
    // The exact key set also proves what is absent: no event, offer or spells in this castle's
    // window.
    EXPECT_EQ(keys(v),
              (std::vector<std::string>{"book", "building", "goods", "income", "pack", "recruits",
                                        "screen", "sell", "services", "tabs", "wages"}))
        << text(v);
    const auto& l = g.world.locations[at];
    EXPECT_EQ(text(*v.find("building")),
              "{\"id\":" + std::to_string(l.id) + ",\"kind\":\"Castle\"}");
    EXPECT_EQ(text(*v.find("tabs")), R"(["MainHall","Barracks","Garrison","Market"])");
    // Pack slots count the filled cells; an unknown id has an empty name.
    EXPECT_EQ(text(*v.find("pack")),
              R"([{"id":2,"name":"War axe","slot":0},{"id":99,"name":"","slot":1}])");
    // The shop's goods at the hero's prices, the sellable pack cells.
    const auto& goods = *v.find("goods")->as_array();
    // Counts the filled shop places as the loop meets them, which is the slot number the view must
    // give. With places [empty, A, empty, B], A has slot 0 and B slot 1.
    std::size_t filled = 0;
    for (const auto& p : l.shop->places) {
        if (!p) continue;
        ASSERT_LT(filled, goods.size());
        EXPECT_EQ(num(goods[filled], "id"), p->item.value);
        EXPECT_EQ(num(goods[filled], "slot"), static_cast<std::int64_t>(filled));
        EXPECT_EQ(num(goods[filled], "price"), rules::economy::buy_price(g, p->item));
        ++filled;
    }
    EXPECT_EQ(goods.size(), filled);
    // Item 99 is in the pack list but not here, so an item the tables lack can't be sold. The War
    // axe keeps the slot it has in the pack list.
    EXPECT_EQ(text(*v.find("sell")),
              "[{\"id\":2,\"price\":" +
                  std::to_string(rules::economy::sell_price(g, rules::content::ItemId(2))) +
                  ",\"slot\":0}]");
    const auto& recruits = *v.find("recruits")->as_array();
    ASSERT_EQ(recruits.size(), l.recruits.size());
    EXPECT_EQ(num(recruits[0], "type"), l.recruits[0].unit.value);
    EXPECT_EQ(num(recruits[0], "price"), g.content->unit(l.recruits[0].unit).cost);
    // A healthy squad: the services list is there, and empty.
    EXPECT_EQ(text(*v.find("services")), "[]");

    // A recruit whose limited stock ran out is left out; a hurt unit is healed.
    g.world.locations[at].recruits[0].stock = 0;
    g.squad[0].hp = 1;
    const Value after = r.look();
    // The name l refers to the same location that was just changed, so its recruits still count
    // the one with stock 0. The view must show exactly one fewer.
    EXPECT_EQ(after.find("recruits")->as_array()->size(), l.recruits.size() - 1);
    // The price comes as an optional pair, and its first number is the one the view shows. The
    // check below must come before the pair is read.
    const auto heal = rules::economy::heal_price(g, 0);
    ASSERT_TRUE(heal);
    EXPECT_EQ(text(*after.find("services")),
              "[{\"op\":\"heal\",\"price\":" + std::to_string(heal->first) + ",\"unit\":0}]");
}

// The demo's church hires nobody, yet its barracks heal and raise.
TEST(DifftestLook, ChurchBarracksWithoutRecruits) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    const std::size_t church = location_of(g, LocationKind::Church);
    ASSERT_TRUE(g.world.locations[church].recruits.empty());
    inside(r, church);
    // The hero knows the church's first spell and no other, so the two known flags below must
    // differ. The church needs at least two spells for that.
    g.spells = {g.world.locations[church].spells[0]};
    const Value v = r.look();
    EXPECT_EQ(text(*v.find("tabs")), R"(["MainHall","Barracks","Sanctuary"])");
    // Recruits and services stay as empty lists, while goods and hall are missing altogether. A
    // reader of the view must tell "nothing now" from "no such part here".
    EXPECT_EQ(text(*v.find("recruits")), "[]");
    EXPECT_EQ(text(*v.find("services")), "[]");
    EXPECT_FALSE(v.find("goods"));
    EXPECT_FALSE(v.find("hall"));
    const auto& spells = *v.find("spells")->as_array();
    ASSERT_EQ(spells.size(), g.world.locations[church].spells.size());
    EXPECT_EQ(*spells[0].find("known"), Value(true));
    EXPECT_EQ(*spells[1].find("known"), Value(false));
    const auto* def = g.content->spell(g.world.locations[church].spells[0]);
    EXPECT_EQ(num(spells[0], "price"), def->cost_gold);
    EXPECT_EQ(*spells[0].find("name")->as_string(), def->name);

    // A fallen unit is offered its raising.
    const auto kind = g.world.locations[location_of(g, LocationKind::Castle)].recruits[0].unit;
    // The church has no recruits to take a kind from, so the castle's first recruit supplies one.
    // The unit is made first and then set to 0 hp, which makes it fallen.
    g.squad.push_back(rules::units::Unit::make(*g.content, kind, rules::formation::Row::Back, 0));
    g.squad.back().hp = 0;
    const std::size_t fallen = g.squad.size() - 1;
    const auto price = rules::economy::resurrect_price(g, fallen);
    ASSERT_TRUE(price);
    // The whole list is compared, so the fallen unit must get a resurrect entry and no heal entry
    // beside it.
    EXPECT_EQ(text(*r.look().find("services")),
              "[{\"op\":\"resurrect\",\"price\":" + std::to_string(price->first) +
                  ",\"unit\":" + std::to_string(fallen) + "}]");

    // Without spells to learn the key goes too.
    g.world.locations[church].spells.clear();
    // Unlike recruits, an empty spell list drops its key and doesn't leave [].
    EXPECT_FALSE(r.look().find("spells"));
}

TEST(DifftestLook, ResurrectionPriceRoundsHalfToEven) {
    // The first content is built only to learn the Healer's index, which the lambda writes through
    // its reference. Zero stands for "not found", so the assertion after it must hold before the
    // index is used.
    std::uint32_t healer = 0;
    const auto content = content_with([&](ka::install::KaInstall& i) {
        i.options.price_percent = 2;
        i.options.resurect_const = 1;
        for (auto& u : i.units) {
            if (u.name == "Healer") healer = u.global_index;
        }
    });
    ASSERT_NE(healer, 0u);
    // The wanted prices are half the cost. 5 gives 2.5 and goes to 2, 7 gives 3.5 and goes to 4,
    // and 4 gives 2 with nothing to round. A cost of -3 would be below zero, and the price shown
    // is 0.
    for (const auto& [cost, want] :
         std::vector<std::pair<std::int32_t, std::int64_t>>{{5, 2}, {7, 4}, {4, 2}, {-3, 0}}) {
        // Each cost needs its own content, as a finished one is const. The two options are set
        // again because content_with starts from the built-in tables every time.
        const auto priced = content_with([&](ka::install::KaInstall& i) {
            i.options.price_percent = 2;
            i.options.resurect_const = 1;
            for (auto& u : i.units) {
                if (u.global_index == healer) u.cost = cost;
            }
        });
        Runner r = on_demo(priced);
        rules::game::Game& g = *r.game;
        const std::size_t church = location_of(g, LocationKind::Church);
        g.world.locations[church].recruits = {
            rules::world::Recruit{rules::content::UnitId(healer), std::nullopt, 0, 0, 0}};
        inside(r, church);
        g.squad.push_back(rules::units::Unit::make(*g.content, rules::content::UnitId(healer),
                                                   rules::formation::Row::Back, 0));
        // Zero hp makes the added unit the only fallen one. Its index is the last in the squad,
        // which the expected text works out from the size.
        g.squad.back().hp = 0;
        const Value v = r.look();
        ASSERT_TRUE(v.find("services")) << text(v);
        EXPECT_EQ(text(*v.find("services")),
                  "[{\"op\":\"resurrect\",\"price\":" + std::to_string(want) +
                      ",\"unit\":" + std::to_string(g.squad.size() - 1) + "}]")
            << cost;
    }
}

TEST(DifftestLook, IncomeAndWages) {
    std::uint32_t healer = 0;
    // Calling this also fills in healer, so the index may be used only after the first edit() has
    // run.
    const auto edit = [&] {
        return content_with([&](ka::install::KaInstall& i) {
            i.options.cost_mercenary_div = 1;
            i.options.price_percent = 150;
            for (auto& u : i.units) {
                if (u.name != "Healer") continue;
                healer = u.global_index;
                u.cost = 100;
                u.bonus = ka::data::Bonus(ka::data::Bonus::AddPayment);
                u.nature = ka::data::Nature::Normal;
            }
        });
    };
    struct Case {
        bool rear_service_flat;
        bool free_units;
        std::int32_t stored_income;
        bool payer_alive;
        std::int32_t want;
    };
    const std::vector<Case> cases = {
        {false, false, 0, true, 30},  // 100 × 78 / 256
        {false, false, 5, true, 69},  // 100 × 178 / 256
        {true, false, 0, true, 69},   //
        {false, true, 0, true, 0},    // free units
        {false, false, 0, false, 0},  // the only paid unit has fallen
    };
    for (const auto& c : cases) {
        auto content = edit();
        // This is a copy to change, and with_experimental builds new content from it. The local
        // name doesn't hide the rules namespace below, since a name before :: is looked up only
        // among namespaces and types.
        auto rules = content->rules();
        rules.rear_service_flat = c.rear_service_flat;
        rules.free_units = c.free_units;
        content =
            std::make_shared<const rules::content::Content>(content->with_experimental(rules));
        Runner r = on_demo(content);
        rules::game::Game& g = *r.game;
        // Cutting the squad to the hero leaves the Healer added below as the only possible wage,
        // so the sum is that one unit's pay.
        g.squad.resize(1);  // the hero leads: no wage
        rules::units::Unit u = rules::units::Unit::make(*g.content, rules::content::UnitId(healer),
                                                        rules::formation::Row::Back, 0);
        u.wage_kind = rules::content::WageKind::Mercenary;
        if (!c.payer_alive) u.hp = 0;
        g.squad.push_back(u);
        g.stored_income = c.stored_income;
        // Wages are cut to whole numbers: 7800 / 256 is 30.47 and gives 30, 17800 / 256 is 69.53
        // and gives 69. A stored income of 5 and the flat rule each reach 69 on their own.
        EXPECT_EQ(num(r.look(), "wages"), c.want)
            << c.rear_service_flat << c.free_units << c.stored_income << c.payer_alive;
    }

    // A squad unit of a kind the tables lack is paid nothing (and stops nothing).
    {
        Runner r = on_demo(edit());
        // The hero's own place is turned into a unit with a recruit's wage and an id outside the
        // tables. The 0 must then come from the missing kind, not from the hero being unpaid.
        r.game->squad[0].def = rules::content::UnitId(9999);
        r.game->squad[0].wage_kind = rules::content::WageKind::Recruit;
        r.game->squad.resize(1);
        EXPECT_EQ(num(r.look(), "wages"), 0);
    }

    // Income: the player's towns, castles and forts, each term cut toward zero.
    Runner r = on_demo(edit());
    rules::game::Game& g = *r.game;
    // All owners are cleared first, so that only the three places set up below can add to the sum.
    for (auto& l : g.world.locations) l.owner = rules::world::NeutralOwner{};
    auto& places = g.world.locations;
    places[0].kind = LocationKind::Castle;
    places[0].gold_income = 3;  // 4.5 → 4
    places[1].kind = LocationKind::Town;
    places[1].gold_income = -3;  // -4.5 → -4
    places[2].kind = LocationKind::Village;
    places[2].gold_income = 100;  // not counted
    // The village belongs to the player too, so its 100 must be left out because of its kind and
    // not its owner.
    for (std::size_t i : {0, 1, 2}) places[i].owner = rules::world::PlayerOwner{};
    // 4 and -4 cancel out. Rounding down would turn -4.5 into -5 and give -1.
    EXPECT_EQ(num(r.look(), "income"), 0);
    places[1].gold_income = 1;  // 1.5 → 1
    // 4 + 1 = 5. Adding first and cutting once would give 4 × 1.5 = 6, so this line proves the cut
    // is made for each term.
    EXPECT_EQ(num(r.look(), "income"), 5);
}

TEST(DifftestLook, BookCostsAndGaps) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    const auto& spells = g.content->spells();
    ASSERT_GE(spells.size(), 2u);
    // The id 250 stands between two known spells. It must drop out of the list without moving the
    // one after it from slot 2 to slot 1.
    g.spells = {static_cast<std::uint8_t>(spells[0].id), 250,
                static_cast<std::uint8_t>(spells[1].id)};
    g.archetype = 1;
    g.squad.resize(1);  // no caster beside the hero
    // The look is kept in a variable because book refers into it.
    Value v = r.look();
    const auto& book = *v.find("book")->as_array();
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(num(book[0], "slot"), 0);
    EXPECT_EQ(num(book[1], "slot"), 2);  // the unknown spell keeps its slot
    EXPECT_EQ(num(book[0], "mana"), spells[0].cost_mana);
    // The flag is set for every target but Hero, so the expected value comes from the spell's own
    // data.
    const bool enemy = spells[0].target != ka::data::SpellTarget::Hero;
    EXPECT_EQ(*book[0].find("enemy"), Value(enemy));
    g.archetype = 3;  // the Ranger pays half
    // The half is a whole-number division, so an odd cost loses its remainder: 7 would become 3.
    EXPECT_EQ(num((*r.look().find("book")->as_array())[0], "mana"), spells[0].cost_mana / 2);
}

TEST(DifftestLook, VillageOffer) {
    Runner r = on_demo();
    rules::game::Game& g = *r.game;
    const std::size_t village = location_of(g, LocationKind::Village);
    g.offer = std::pair{village, rules::economy::VillageOffer::Witch};
    // The game starts with the hero in his castle, so the location has to be emptied. An offer
    // that is still stored must not show while he stands in no location.
    g.location.reset();
    EXPECT_FALSE(r.look().find("offer"));
    g.location = village;
    EXPECT_EQ(*r.look().find("offer")->as_string(), "Witch");
}

TEST(DifftestLook, BattleFigures) {
    Runner r = on_demo();
    EXPECT_TRUE(r.raw().is_null());
    // With a game but no battle, raw() was null just above. The foe is set by hand, and an action
    // is then applied before the battle is looked for.
    r.game->foe = rules::game::Garrison{location_of(*r.game, LocationKind::Camp)};
    ASSERT_TRUE(r.apply(difftest::Snapshot{}));
    rules::battle::Battle* b = r.screen.battle();
    ASSERT_TRUE(b);
    EXPECT_EQ(*r.look().find("screen")->as_string(), "battle");
    // Different numbers for the two sides show a mix-up: the player's fighters must read 7 and the
    // enemy's 0.
    b->defence = {7, 0};
    const Value raw = r.raw();
    const auto& sides = *raw.find("battle_raw")->find("side")->as_array();
    ASSERT_EQ(sides.size(), 2u);
    const auto& player = *sides[0].as_array();
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(keys(player[0]),
              (std::vector<std::string>{"ab", "as", "atk_mod", "bld_def", "db", "def_mod", "ds",
                                        "init", "init_mod", "manevers", "maxhp", "mp"}));
    // Compares the view's first player entry with the first fighter, so the player's fighters must
    // come first in the battle's list.
    const auto& f = b->fighters[0];
    EXPECT_EQ(num(player[0], "maxhp"), f.stats[ka::data::Stat::Hits]);
    EXPECT_EQ(num(player[0], "bld_def"), 7);
    EXPECT_EQ(num((*sides[1].as_array())[0], "bld_def"), 0);
    // A fallen fighter is left out.
    const std::size_t enemies = sides[1].as_array()->size();
    // Only the first enemy is struck down, and the break keeps it at one, so the second view must
    // be shorter by exactly one. The count above was taken from the earlier view, which this
    // change doesn't touch.
    for (auto& x : b->fighters) {
        if (x.team == rules::battle::Team::Enemy) {
            x.hp = 0;
            x.dying = false;
            break;
        }
    }
    const Value fewer = r.raw();
    EXPECT_EQ(fewer.find("battle_raw")->find("side")->as_array()->at(1).as_array()->size(),
              enemies - 1);
}

}  // namespace look_test
