// The barracks: recruit tiles and hiring, the money strip, the army cards'
// Heal and Raise, card animations, presses by control style, drops, and
// the side sheet that must not read past a shortened squad.
#include "ui/windows/town/barracks.h"

#include <gtest/gtest.h>

#include "rules/economy/noon.h"
#include "rules/economy/prices.h"
#include "runtime/i18n.h"
#include "ui/windows/town/barracks_fixture.h"

namespace town_test {
namespace {

using bv::CardAnimation;
using bv::Selection;
using bv::SideSheet;
using rules::formation::Row;
using rules::formation::Slot;
using Controls = ui::unit_drag::Controls;

constexpr gfx::Color RED_HINT{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color MANA_BLUE{0.55f, 0.72f, 1.0f, 1.0f};
constexpr gfx::Color PRICE_GOLD{1.0f, 0.82f, 0.42f, 1.0f};

TEST_F(Barracks, RecruitTilesLeaveEqualGaps) {
    const gfx::Rect w{0, 0, 836, 600};
    const auto six = bv::recruit_tiles(w, 6);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_FLOAT_EQ(six[0].x, 248 + 8);
    EXPECT_FLOAT_EQ(six[1].x - six[0].x, 88 + 8);
    EXPECT_FLOAT_EQ(six[0].y, 73.77169f);
    const auto one = bv::recruit_tiles(w, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].x, 248 + 249);
    EXPECT_EQ(bv::recruit_tiles(w, 9).size(), 6u);
}

TEST_F(Barracks, HireEnabling) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::optional<std::int32_t> stock;
        std::int32_t gold, mana;
        std::size_t squad;
        LocationKind place;
        bool enabled;
    };
    const Case cases[] = {
        {"gold enough", 2, {}, 100, 0, 1, LocationKind::Town, true},
        {"stock left", 2, 1, 500, 0, 1, LocationKind::Town, true},
        {"sold out", 2, 0, 500, 0, 1, LocationKind::Town, false},
        {"too poor", 2, {}, 99, 0, 1, LocationKind::Town, false},
        {"a mana price against mana", 3, {}, 500, 39, 1, LocationKind::Town, false},
        {"mana enough", 3, {}, 0, 40, 1, LocationKind::Town, true},
        {"army full", 2, {}, 500, 0, 12, LocationKind::Town, false},
        {"a camp hires nobody", 2, {}, 500, 0, 1, LocationKind::Camp, false},
    };
    for (const Case& c : cases) {
        rules::world::Location l = oakford({recruit(c.kind, c.stock)});
        l.kind = c.place;
        rules::game::Game g = barracks_game(l);
        g.gold = c.gold;
        g.mana = c.mana;
        while (g.squad.size() < c.squad) g.squad.push_back(g.squad[0]);
        EXPECT_EQ(bv::can_hire(g, g.world.locations[1].recruits[0]), c.enabled) << c.what;
    }
}

TEST_F(Barracks, HiringJoinsWithTheSoundOnRelease) {
    rules::game::Game g = barracks_game(oakford({recruit(4), recruit(2, 2)}));
    input(away());
    frame(g);
    input(hire_button(g, 1), true);
    frame(g);
    input(hire_button(g, 1), false, true);
    ui::audio::CUES.slot().clear();
    frame(g);
    ASSERT_EQ(g.squad.size(), 2u);
    EXPECT_EQ(g.squad[1].def, rules::content::UnitId(2));
    EXPECT_EQ(g.gold, 400);
    EXPECT_EQ(*g.world.locations[1].recruits[1].stock, 1);
    EXPECT_EQ(notice, "Pikeman joins your army.");
    ASSERT_TRUE(ui::audio::ON_RELEASE.slot());
    EXPECT_EQ(ui::audio::ON_RELEASE.slot()->kind, ui::audio::Cue::Kind::ItemGold);
    const auto& cues = ui::audio::CUES.slot();
    EXPECT_TRUE(std::any_of(cues.begin(), cues.end(), [](const auto& c) {
        return c.kind == ui::audio::Cue::Kind::CardMove;
    }));
    EXPECT_FALSE(std::any_of(cues.begin(), cues.end(), [](const auto& c) {
        return c.kind == ui::audio::Cue::Kind::ItemGold;
    })) << "the gold sounds once, on release";
    EXPECT_EQ(view.card_animation.kind, CardAnimation::Kind::Join);
    EXPECT_EQ(view.card_animation.index, 1u);
    EXPECT_EQ(view.card_animation.tile, 1u);

    // The Knight's button is disabled: a click hires nobody.
    later();
    tap(g, hire_button(g, 0));
    EXPECT_EQ(g.squad.size(), 2u);
}

TEST_F(Barracks, HintsPricesAndTheMoneyStrip) {
    rules::game::Game g = barracks_game(oakford({recruit(2, 0), recruit(3)}));
    g.mana = 10;
    const gfx::Vec2 sold = tile(g, 0);
    input({sold.x + 40, sold.y + 40});
    frame(g);
    const auto* hint = text("No units of this type are left for hire!");
    if (!hint) dump();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->color, RED_HINT) << "sold out: a refusal, in red";
    const auto* mana = text("Price 40");
    ASSERT_TRUE(mana);
    EXPECT_EQ(mana->color, MANA_BLUE);
    EXPECT_EQ(text("Price 100")->color, PRICE_GOLD);
    EXPECT_EQ(view.side_sheet, (SideSheet{SideSheet::Kind::Recruit, 2, 0}));

    const gfx::Vec2 other = tile(g, 1);
    input({other.x + 40, other.y + 40});
    frame(g);
    EXPECT_TRUE(text("Click the \"Hire\" button to hire \"Sprite\" into your army"));
    EXPECT_TRUE(text("Money"));
    EXPECT_TRUE(text("Army wages"));
    EXPECT_TRUE(
        text(bv::wages_text(rules::economy::daily_wages(g), rules::economy::daily_mana_wages(g))));

    EXPECT_EQ(bv::wages_text(120, 0), "120");
    EXPECT_EQ(bv::wages_text(120, 5), "120 / 5 mana");

    rules::game::Game empty = barracks_game(oakford({}));
    empty.world.locations[1].kind = LocationKind::Town;
    input(away());
    frame(empty);
}

TEST_F(Barracks, HealRaiseOrTheStatStrip) {
    struct Case {
        const char* what;
        LocationKind place;
        std::int32_t hp;
        std::int32_t gold;
        const char* button;  // none: the stat strip
    };
    const Case cases[] = {
        {"wounded where healing is offered", LocationKind::Town, 10, 500, "Heal"},
        {"fallen where raising is offered", LocationKind::Town, 0, 500, "Raise"},
        {"fallen in a castle, which only heals", LocationKind::Castle, 0, 500, nullptr},
        {"healthy", LocationKind::Town, 30, 500, nullptr},
        {"wounded, too poor", LocationKind::Town, 10, 0, "Heal"},
    };
    for (const Case& c : cases) {
        rules::world::Location l = oakford({recruit(2)});
        l.kind = c.place;
        rules::game::Game g = barracks_game(l);
        g.squad.push_back(
            rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, 3));
        g.squad[1].hp = c.hp;
        g.gold = c.gold;
        input(away());
        frame(g);
        const auto heal = rules::economy::heal_price(g, 1);
        const auto raise = rules::economy::resurrect_price(g, 1);
        if (!c.button) {
            EXPECT_FALSE(text("Heal")) << c.what;
            EXPECT_FALSE(text("Raise")) << c.what;
            continue;
        }
        EXPECT_TRUE(text(c.button)) << c.what;
        const std::int32_t price = heal ? heal->first : raise->first;
        EXPECT_TRUE(text("Price " + std::to_string(price))) << c.what << ": the price is shown";
        const std::int32_t gold = g.gold;
        tap(g, service_button(g, 1));
        if (c.gold < price) {
            EXPECT_EQ(g.gold, gold) << c.what << ": disabled";
            continue;
        }
        EXPECT_EQ(g.squad[1].hp, 30) << c.what;
        EXPECT_EQ(g.gold, gold - price);
        EXPECT_EQ(view.card_animation.kind, CardAnimation::Kind::Heal);
        EXPECT_EQ(notice, std::string(c.hp > 0 ? "Pikeman is healed." : "Pikeman rises again."));
    }
}

TEST_F(Barracks, SlidesLastByDistance) {
    EXPECT_EQ(bv::slide_ms(96, 1), 67);
    EXPECT_EQ(bv::slide_ms(192, 2), 67);
    EXPECT_EQ(bv::slide_ms(1000, 1), 200);

    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    ui::unit_drag::CONTROLS.slot() = Controls::Clicks;
    view.selection = Selection{Selection::Side::Army, 0};
    tap(g, cell(g, Slot{Row::Front, 3}));
    EXPECT_EQ(g.squad[0].slot, (Slot{Row::Front, 3}));
    EXPECT_EQ(view.card_animation.kind, CardAnimation::Kind::Slide);
    EXPECT_EQ(view.card_animation.duration, bv::slide_ms(army(g).size.col_step, 1));
    later();
    view.selection = Selection{Selection::Side::Army, 0};
    tap(g, cell(g, Slot{Row::Back, 0}));
    EXPECT_EQ(view.card_animation.duration, 200) << "a far cell";
}

TEST_F(Barracks, PressesByControlStyle) {
    // The hero at Front 2, a pikeman at Front 3; Front 0 is free.
    enum Target { Pikeman, Empty };
    enum Result { Selects, Clears, Swaps, Moves, Nothing };
    struct Case {
        Controls controls;
        std::optional<std::uint64_t> selected;
        Target target;
        Result result;
        bool drag;
    };
    const Case cases[] = {
        {Controls::Drag, {}, Pikeman, Selects, true},
        {Controls::Drag, 0, Pikeman, Selects, true},  // a second unit selects
        {Controls::Drag, 1, Pikeman, Clears, true},
        {Controls::Drag, 1, Empty, Moves, false},
        {Controls::Drag, {}, Empty, Nothing, false},
        {Controls::Clicks, {}, Pikeman, Selects, false},
        {Controls::Clicks, 0, Pikeman, Swaps, false},
        {Controls::Clicks, 1, Pikeman, Clears, false},
        {Controls::Clicks, 1, Empty, Moves, false},
        {Controls::Clicks, {}, Empty, Nothing, false},
        {Controls::Both, {}, Pikeman, Selects, true},
        {Controls::Both, 0, Pikeman, Swaps, false},
        {Controls::Both, 1, Pikeman, Clears, true},
        {Controls::Both, 1, Empty, Moves, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.controls) << " selected "
                                        << (c.selected ? static_cast<int>(*c.selected) : -1)
                                        << " target " << c.target);
        rules::game::Game g = barracks_game(oakford({recruit(2)}));
        g.squad.push_back(
            rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, 3));
        ui::unit_drag::CONTROLS.slot() = c.controls;
        ui::unit_drag::drag() = {};
        view = bv::BuildingView{};
        view.tab = bv::BuildingTab::Barracks;
        if (c.selected) view.selection = Selection{Selection::Side::Army, *c.selected};
        const gfx::Vec2 at =
            c.target == Pikeman ? cell(g, Slot{Row::Front, 3}) : cell(g, Slot{Row::Front, 0});
        input(away());
        frame(g);
        input(at, true);
        frame(g);
        EXPECT_EQ(ui::unit_drag::drag().moved == 0, c.drag);
        input(at, false, true);
        frame(g);
        switch (c.result) {
            case Selects:
                EXPECT_EQ(view.selection, (Selection{Selection::Side::Army, 1}));
                EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 3}));
                break;
            case Clears:
                EXPECT_EQ(view.selection, Selection{});
                break;
            case Swaps:
                EXPECT_EQ(view.selection, Selection{});
                EXPECT_EQ(g.squad[0].slot, (Slot{Row::Front, 3}));
                EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 2}));
                EXPECT_EQ(view.card_animation.kind, CardAnimation::Kind::None) << "no animation";
                break;
            case Moves:
                EXPECT_EQ(view.selection, Selection{});
                EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 0}));
                EXPECT_EQ(view.card_animation.kind, CardAnimation::Kind::Slide);
                break;
            case Nothing:
                EXPECT_EQ(view.selection, Selection{});
                EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 3}));
                break;
        }
    }
}

TEST_F(Barracks, NoPressDuringAnAnimation) {
    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    g.squad.push_back(
        rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, 3));
    view.card_animation.kind = CardAnimation::Kind::Heal;
    view.card_animation.index = 1;
    view.card_animation.started = static_cast<std::int64_t>(ui::clock::now() * 1000);
    tap(g, cell(g, Slot{Row::Front, 3}));
    EXPECT_EQ(view.selection, Selection{});
    later();
    tap(g, cell(g, Slot{Row::Front, 3}));
    EXPECT_EQ(view.selection, (Selection{Selection::Side::Army, 1}));
}

TEST_F(Barracks, ADragDropsOnACell) {
    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    g.squad.push_back(
        rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, 3));
    const gfx::Vec2 from = cell(g, Slot{Row::Front, 3});
    const gfx::Vec2 to = cell(g, Slot{Row::Back, 5});
    input(away());
    frame(g);
    input(from, true);
    frame(g);
    ASSERT_EQ(ui::unit_drag::drag().moved, 0);
    input({to.x, to.y});  // the button still held
    frame(g);
    EXPECT_EQ(ui::unit_drag::drag().moved, 1);
    EXPECT_EQ(g.squad[1].slot, (Slot{Row::Front, 3})) << "nothing moves before the drop";
    input(to, false, true);
    frame(g);
    EXPECT_EQ(g.squad[1].slot, (Slot{Row::Back, 5}));
    EXPECT_EQ(view.selection, Selection{});
    EXPECT_EQ(ui::unit_drag::drag().moved, 2);
}

TEST_F(Barracks, HoverLinesAndTheSideSheetChoice) {
    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    g.squad.push_back(
        rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, 3));
    rules::units::Unit& pike = g.squad[1];
    pike.xp = 500;
    const auto lines = bv::hover_lines(g, 1);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, "Pikeman");
    EXPECT_EQ(lines[0].colour, (gfx::Color{0.95f, 0.78f, 0.3f, 1}));
    EXPECT_EQ(lines[1].text, "Lv 1 · XP 500/" + std::to_string(pike.xp_to_next(*g.content)) +
                                 "   next level in 0 XP")
        << "{left} is 0 past the need";
    EXPECT_EQ(lines[2].text, "Per level: nothing");
    EXPECT_EQ(lines[3].text, "Hits 30/30   attack 5");
    EXPECT_EQ(lines[4].text, "Defence 2 melee / 0 ranged");
    EXPECT_EQ(lines[5].text, "Initiative 4   Actions 1");
    EXPECT_EQ(lines[6].text, "Magic prot. life 0% / elem. 0% / death 0%");
    const bool wage = rules::economy::wage(g, 1) >= 1;
    EXPECT_EQ(lines.size(), wage ? 8u : 7u) << "no extras line";
    pike.hp = 0;
    const auto dead = bv::hover_lines(g, 1);
    EXPECT_EQ(dead.size(), 7u) << "no wage line for the dead";
    EXPECT_TRUE(bv::hover_lines(g, 5).empty());

    using Over = bv::BarracksHover;
    const SideSheet recruit_sheet{SideSheet::Kind::Recruit, 2, 0};
    const Selection none;
    const Selection hero{Selection::Side::Army, 0};
    const Selection stale{Selection::Side::Army, 9};
    struct Case {
        const char* what;
        SideSheet now;
        Over over;
        Selection selection;
        SideSheet want;
    };
    const Case cases[] = {
        {"a recruit",
         SideSheet{},
         Over{Over::Kind::Recruit, 3, 0},
         hero,
         {SideSheet::Kind::Recruit, 3, 0}},
        {"over nothing it stays", recruit_sheet, Over{}, none, recruit_sheet},
        {"a card without a selection empties it", recruit_sheet, Over{Over::Kind::ArmyCard, 0, 1},
         none, SideSheet{}},
        {"a card with a selection",
         recruit_sheet,
         Over{Over::Kind::ArmyCard, 0, 1},
         hero,
         {SideSheet::Kind::Army, 0, 1}},
        {"an empty cell shows the selected",
         recruit_sheet,
         Over{Over::Kind::ArmyCell, 0, 0},
         hero,
         {SideSheet::Kind::Army, 0, 0}},
        {"a stale selection is none", recruit_sheet, Over{Over::Kind::ArmyCell, 0, 0}, stale,
         SideSheet{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bv::side_sheet_choice(c.now, c.over, c.selection, 2), c.want) << c.what;
}

TEST_F(Barracks, AShortenedSquadLeavesTheSidePanelEmpty) {
    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    for (std::uint8_t c = 3; c < 6; ++c)
        g.squad.push_back(
            rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, c));
    view.selection = Selection{Selection::Side::Army, 3};
    input(cell(g, Slot{Row::Front, 5}));
    frame(g);
    ASSERT_EQ(view.side_sheet, (SideSheet{SideSheet::Kind::Army, 0, 3}));
    // Between two frames the squad loses its last units, as a scenario event
    // can make it; the pointer now rests on nothing.
    g.squad.resize(2);
    input(away());
    frame(g);
    EXPECT_EQ(view.side_sheet, SideSheet{}) << "the stale index is dropped";
    EXPECT_EQ(view.selection, Selection{});
    EXPECT_FALSE(bv::side_unit(g, view));
    // The same with the selection alone on another tab.
    view.tab = bv::BuildingTab::Hall;
    view.selection = Selection{Selection::Side::Army, 7};
    EXPECT_FALSE(bv::side_unit(g, view));
    EXPECT_EQ(view.selection, Selection{});
    view.selection = Selection{Selection::Side::Garrison, 0};
    EXPECT_FALSE(bv::side_unit(g, view)) << "no garrison here";
}

// Without the older game's texts the Russian interface shows the catalogue's.
TEST_F(Barracks, RussianWithoutTheOlderTexts) {
    i18n::set_lang(i18n::Lang::Ru);
    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    g.squad.push_back(
        rules::units::Unit::make(*g.content, rules::content::UnitId(2), Row::Front, 3));
    g.squad[1].hp = 5;
    const gfx::Vec2 t = tile(g, 0);
    input({t.x + 40, t.y + 40});
    frame(g);
    i18n::set_lang(i18n::Lang::En);
    EXPECT_TRUE(text("Нанять"));
    EXPECT_TRUE(text("Лечить"));
    EXPECT_TRUE(text("Жалованье армии"));
    EXPECT_TRUE(text("Нажмите кнопку «Нанять», чтобы нанять «Pikeman» в армию"));
}

// The phone layout: tiles 246 units further left and lower by the stacking
// offset; the band of the sheet stands in the upper pane.
TEST_F(Barracks, TallLayoutMovesTilesAndCards) {
    const gfx::Rect w{0, 0, 836, 600};
    const auto wide = bv::recruit_tiles(w, 2);
    ui::frame_state::SCREEN.slot() = {800.0f, 1280.0f, 1.0f};
    ui::display::DP.store(1.0f);
    ui::window_layout::STACK.slot() = 2;
    const auto tall = bv::recruit_tiles(w, 2);
    EXPECT_FLOAT_EQ(tall[0].x, wide[0].x - 246);
    EXPECT_FLOAT_EQ(tall[0].y, wide[0].y + 278.65f);
    rules::game::Game g = barracks_game(oakford({recruit(2)}));
    const auto grid = army(g);
    EXPECT_FLOAT_EQ(grid.band.x, window().x + 2);
    EXPECT_NEAR(grid.band.y, window().y + 613.96f, 0.01f);
    view.selection = Selection{Selection::Side::Army, 0};
    input(away());
    EXPECT_FALSE(frame(g));
    EXPECT_TRUE(text("Price 100"));
    ui::display::DP.store(0.0f);
    ui::window_layout::STACK.slot() = 0;
}

}  // namespace
}  // namespace town_test
