// The building window in the real program: the app's task with the
// program's seams in an offscreen window of 1280 x 800, a demo game started
// from the main menu by clicks. The world map cannot walk the hero yet, so
// the test puts him in the building and opens the window through the town
// seam's entry the map calls on arrival.
#include <gtest/gtest.h>

#include "../../shell/forget_window.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "i18n.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/display/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/scenario_list.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/surface.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/shell/amain.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/windows/town/barracks.h"
#include "ui/windows/town/building_view.h"

namespace {

namespace bv = ui::building_view;
namespace fs = std::filesystem;

using ui_test::forget_window;

// The top-left 1280 x 800 of the screen: the program's window may come out
// a pixel wider than asked.
gfx::Image screen_1280() {
    const gfx::Image all = gfx::read_screen();
    gfx::Image out;
    out.width = std::min<std::uint32_t>(all.width, 1280);
    out.height = std::min<std::uint32_t>(all.height, 800);
    out.bytes.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        std::copy_n(all.bytes.begin() + (std::size_t{y} * all.width) * 4,
                    std::size_t{out.width} * 4,
                    out.bytes.begin() + (std::size_t{y} * out.width) * 4);
    return out;
}

class TownProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        forget_window();
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }
    // A press and a release over the point, after a frame of hover.
    static void click(ui::Task& task, gfx::Vec2 at) {
        gfx::input_mut().mouse = at;
        ASSERT_TRUE(task.frame());
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        ASSERT_TRUE(task.frame());
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        ASSERT_TRUE(task.frame());
    }
    static std::optional<std::uint64_t> location(const rules::game::Game& g,
                                                 std::string_view name) {
        for (std::size_t i = 0; i < g.world.locations.size(); ++i)
            if (g.world.locations[i].name == name) return i;
        return std::nullopt;
    }
    // The hero stands in the named place and the map opens its window.
    static void arrive(ui::Task& task, std::string_view name) {
        ui::App& app = task.app();
        const auto at = location(*app.game, name);
        ASSERT_TRUE(at) << name;
        app.game->location = *at;
        auto screen = app.seams.town->building_at(app, *at);
        ASSERT_TRUE(screen) << name;
        app.screen = ui::Screen(std::move(*screen));
    }

    // The pointer out of the way and the window at 1280 x 800 for two frames:
    // the program's window may come out, or be put back, a pixel wider than
    // asked, and the reviewed pictures are of 1280 x 800.
    static void settle(ui::Task& task) {
        gfx::input_mut().mouse = {2, 2};
        for (int i = 0; i < 8; ++i) {
            gfx::set_window_size(1280, 800);
            ASSERT_TRUE(task.frame());
            ASSERT_TRUE(task.frame());
            if (gfx::screen_width() == 1280.0f && gfx::screen_height() == 800.0f) return;
        }
        FAIL() << "the window stays " << gfx::screen_width() << " x " << gfx::screen_height();
    }

    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
};

TEST_F(TownProgram, OakfordsHallAndExitThenMillbrook) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);
    click(task, {(1280 - 960) / 2.0f + 150, 180 + 190});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    ASSERT_TRUE(task.app().game);

    // Oakford: the main hall and the tab column; Exit back to the map.
    arrive(task, "Oakford");
    settle(task);
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::Building);
    gfx_test::same_as_reviewed(screen_1280(), "ui/windows/program-oakford.png");
    const std::size_t n = rules::town::tabs_here(*task.app().game).count;
    ASSERT_GT(n, 0u);
    const bv::TabColumn col = bv::tab_column(ui::window_layout::window(), n, ui::chrome::k());
    click(task, {col.exit.x + col.exit.w / 2, col.exit.y + col.exit.h / 2});
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);

    // Millbrook: its offer's question, or the village window.
    arrive(task, "Millbrook");
    const bool offer = rules::economy::village_offer(*task.app().game).has_value();
    settle(task);
    if (offer) {
        ASSERT_FALSE(task.app().dialogs.empty());
        EXPECT_TRUE(task.app().dialogs.front().offer);
    } else {
        EXPECT_EQ(task.app().screen.id(), ui::ScreenId::Building);
    }
    gfx_test::same_as_reviewed(screen_1280(), "ui/windows/program-millbrook.png");
}

// The barracks in the real program on the fixed clock: from the main menu
// through New game into Oakford, its Barracks tab, and a recruit hired.
TEST_F(TownProgram, OakfordsBarracksHiresARecruit) {
    ui::clock::SHOT.store(true);
    ui::clock::STEP.store(1.0 / 60.0);
    struct Restore {
        ~Restore() {
            ui::clock::SHOT.store(false);
            ui::clock::FRAMES.store(0);
        }
    } restore;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ASSERT_TRUE(task.frame());
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, 1280)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    click(task, {(1280 - 960) / 2.0f + 150, 180 + 190});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);

    arrive(task, "Oakford");
    settle(task);
    rules::game::Game& game = *task.app().game;
    const auto tabs = rules::town::tabs_here(game);
    std::optional<std::size_t> barracks;
    for (std::size_t i = 0; i < tabs.count; ++i)
        if (tabs.list[i] == rules::town::Tab::Barracks) barracks = i;
    ASSERT_TRUE(barracks) << "Oakford hires";
    const bv::TabColumn col =
        bv::tab_column(ui::window_layout::window(), tabs.count, ui::chrome::k());
    const gfx::Rect tab = col.tabs[*barracks];
    click(task, {tab.x + tab.w / 2, tab.y + 20});
    auto* screen = task.app().screen.get<ui::screens::Building>();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view.tab, bv::BuildingTab::Barracks);

    const auto recruits = bv::shown_recruits(game);
    std::optional<std::size_t> hire;
    for (std::size_t i = 0; i < recruits.size() && !hire; ++i)
        if (bv::can_hire(game, recruits[i])) hire = i;
    ASSERT_TRUE(hire) << "a recruit the hero can pay";
    const std::size_t squad = game.squad.size();
    const gfx::Vec2 t = bv::recruit_tiles(ui::window_layout::window(), recruits.size())[*hire];
    const float k = ui::chrome::k();
    click(task, {t.x + 44 * k, t.y + (87.563232f + 2 + 8) * k});
    EXPECT_EQ(game.squad.size(), squad + 1);
    ASSERT_TRUE(task.app().notice);
    EXPECT_NE(task.app().notice->find("joins your army."), std::string::npos);
    // The join's flight ends; the pointer rests away from the cards.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    settle(task);
    gfx_test::same_as_reviewed(screen_1280(), "ui/windows/program-oakford-barracks.png");
}

}  // namespace
