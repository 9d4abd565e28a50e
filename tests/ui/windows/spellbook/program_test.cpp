// The spell book and the sanctuary in the real program: the app's task with
// the program's seams in an offscreen window, a demo game started from the
// main menu by clicks. As the Knight on a 1280 x 800 desktop: B shows the
// empty book and Escape closes it; in St. Beor's church the sanctuary sells
// Mending, and B then shows its card. As the Archmage on a 1080 x 1920 phone
// of density 2.75: B, and a card clicked.
#include <gtest/gtest.h>

#include <SDL.h>

#include "../../input/input_fixture.h"
#include "../../shell/sdl_events.h"
#include "../town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "rules/economy/town.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/dialogs/game_bar.h"
#include "ui/display/window_layout.h"
#include "ui/map/view/view_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/windows/spellbook/book.h"
#include "ui/windows/town/building_view.h"

namespace {

namespace bv = ui::building_view;
namespace sb = ui::spellbook;
using town_program::click;
using town_program::key_frame;

constexpr std::uint32_t MENDING = 1;

struct Screen {
    int w;
    int h;
    float dp;
};

class BookProgram : public ::testing::Test {
  protected:
    void open(Screen s) {
        size = s;
        ASSERT_TRUE(program.open(s.w, s.h));
        ui::display::DP.store(s.dp);
    }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        ui::world_view::TARGETING.slot().reset();
        program.close();
    }
    void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, size.w, size.h);
    }
    gfx::Image shot() const {
        return town_program::screen_top_left(std::uint32_t(size.w), std::uint32_t(size.h));
    }
    // From the main menu through New game and the first scenario to the
    // world map as the class in column `hero`.
    static void start(ui::Task& task, float width, int hero) {
        task.startup();
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
        const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, width)[0];
        click(task, {card.x + card.w / 2, card.y + card.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);
        click(task, {(width - 960) / 2.0f + 150 + 330.0f * float(hero), 180 + 190});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
        ASSERT_TRUE(task.app().game);
    }

    Screen size{1280, 800, 0};
    town_program::ProgramWindow program;
};

TEST_F(BookProgram, TheKnightsEmptyBookThenMendingBoughtAtStBeors) {
    open({1280, 800, 0});
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task, 1280, 0);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    ASSERT_TRUE(game.spells.empty());

    // B: the empty book; Escape back to the map.
    key_frame(task, gfx::char_key('b'));
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::SpellBook>()) << app.screen.label();
    gfx_test::same_as_reviewed(shot(), "ui/windows/program-book-empty.png");
    key_frame(task, gfx::Key::Escape);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();

    // The church's sanctuary: Mending, the first of its spells, bought.
    town_program::arrive(task, "St. Beor's church");
    settle(task);
    auto* building = app.screen.get<ui::screens::Building>();
    ASSERT_TRUE(building) << app.screen.label();
    const rules::town::Tabs tabs = rules::town::tabs_here(game);
    std::size_t sanctuary = tabs.count;
    for (std::size_t i = 0; i < tabs.count; ++i)
        if (tabs.list[i] == rules::town::Tab::Sanctuary) sanctuary = i;
    ASSERT_LT(sanctuary, tabs.count);
    const gfx::Rect w = ui::window_layout::window();
    const float k = ui::chrome::k();
    if (building->view.tab != bv::BuildingTab::Sanctuary) {
        const gfx::Rect tab = bv::tab_column(w, tabs.count, k).tabs[sanctuary];
        click(task, {tab.x + tab.w / 2, tab.y + tab.h / 2});
        building = app.screen.get<ui::screens::Building>();
        ASSERT_TRUE(building);
        ASSERT_EQ(building->view.tab, bv::BuildingTab::Sanctuary);
    }
    const std::int32_t gold = game.gold;
    const gfx::Rect buy = ui::window_layout::at({w.x, w.y}, 424, 265 - 18, 92, 36);
    click(task, {buy.x + buy.w / 2, buy.y + buy.h / 2});
    ASSERT_TRUE(rules::town::knows_spell(game, MENDING));
    EXPECT_EQ(game.gold, gold - game.content->spell(MENDING)->cost_gold);
    settle(task);
    gfx_test::same_as_reviewed(shot(), "ui/windows/program-sanctuary.png");

    // Out, and B: Mending's card.
    key_frame(task, gfx::Key::Escape);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    key_frame(task, gfx::char_key('b'));
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::SpellBook>()) << app.screen.label();
    gfx_test::same_as_reviewed(shot(), "ui/windows/program-book-mending.png");

    // The bar under the book: the book's own button, Book, closes it; Hero
    // opens the hero window.
    const auto bar_click = [&](std::size_t slot) {
        const gfx::Rect r = ui::game_bar::current_layout().slots[slot];
        click(task, {r.x + r.w / 2, r.y + r.h / 2});
    };
    bar_click(6);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    key_frame(task, gfx::char_key('b'));
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::SpellBook>()) << app.screen.label();
    bar_click(4);
    EXPECT_TRUE(app.screen.is<ui::screens::Hero>()) << app.screen.label();
}

TEST_F(BookProgram, TheArchmagesBookOnAPhone) {
    open({1080, 1920, 2.75f});
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task, 1080, 1);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& game = *app.game;
    ASSERT_FALSE(game.spells.empty());

    key_frame(task, gfx::char_key('b'));
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::SpellBook>()) << app.screen.label();
    gfx_test::same_as_reviewed(shot(), "ui/windows/program-book-archmage.png");

    // The first card held, then let go: a reading or the aim begins, or
    // the hint shows while it is held.
    const auto& grid = sb::SHOWN.slot();
    ASSERT_TRUE(grid);
    const gfx::Rect card = grid->slots.at(0);
    const gfx::Vec2 at{card.x + card.w / 2, card.y + card.h / 2};
    click(task, at);
    ASSERT_TRUE(task.frame());
    gfx_test::same_as_reviewed(shot(), "ui/windows/program-book-archmage-card.png");
    if (app.screen.is<ui::screens::WorldMap>()) {
        EXPECT_TRUE(game.reading || ui::world_view::TARGETING.slot());
    } else {
        ASSERT_TRUE(app.screen.is<ui::screens::SpellBook>()) << app.screen.label();
        EXPECT_FALSE(game.reading);
        EXPECT_EQ(app.screen.get<ui::screens::SpellBook>()->chosen, 0u);
    }
}

}  // namespace
