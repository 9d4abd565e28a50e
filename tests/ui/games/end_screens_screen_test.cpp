// The victory screen, a summary window and the install-problem box drawn
// offscreen with the embedded faces and no install, read back and compared
// with reviewed pictures; the victory's "New game" and the summary's keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "ka/install/startup.h"
#include "rules/events/chronicle.h"
#include "rules/game/game.h"
#include "rules/world/world.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/summary.h"
#include "ui/games/victory.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/mobile.h"
#include "ui/input/pointer.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/menu/not_found.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {
namespace end_screens_tests {

namespace gi = ui::game_import;
namespace sc = ui::screens;
namespace su = ui::summary;

// Draws the closing screens into an 800 by 600 offscreen window and checks them by picture, by
// single pixels and by the answer they return. The fixture puts the global slots these screens
// read into a known state and hangs its own preloader into the chrome. The frame helper clears to
// a fixed colour, draws and reads the pixels back. For the summary, a small made-up game and a
// matching view supply the map, the route and the totals.
constexpr int SW = 800;
constexpr int SH = 600;

// The chrome holds a plain pointer to the store member while a test runs, so SetUp and TearDown
// have to set and clear it in step with the fixture's life.
class EndScreens : public chrome_test::WindowSuite<SW, SH> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = &store;
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::DP.store(0.0f);
        // The install problem, the fetch state and the injected keys are global too; what an
        // earlier test left there would change what is drawn or answered.
        ka::install::set_problem(std::nullopt);
        gi::AUTO.slot() = gi::Auto::Decided;
        gi::DOWNLOAD_FAILURE.slot().reset();
        ui::mobile::ARCHIVES.slot().clear();
        ui::mobile::UNPACK.slot() = ui::mobile::Idle{};
        ui::input::STATE.slot().injected_keys_last.clear();
    }
    void TearDown() override {
        // Waits for the preloader's work to end before the chrome is reset and the pointer to the
        // store is taken away; the store itself is destroyed after TearDown.
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        ui_test::forget_faces();
        ka::install::set_problem(std::nullopt);
        gi::AUTO.slot() = gi::Auto::Undecided;
        ui::input::STATE.slot().injected_keys_last.clear();
    }
    template <class F>
    static gfx::Image frame(F draw) {
        gfx::next_frame();
        gfx::clear_background({90 / 255.0f, 110 / 255.0f, 130 / 255.0f, 1});
        draw();
        return gfx::read_screen();
    }
    static std::uint32_t rgb(const gfx::Image& img, std::uint32_t x, std::uint32_t y) {
        // Drops the lowest byte of the pixel, leaving red, green and blue as 0xRRGGBB for
        // comparison.
        return img.pixel(x, y) >> 8;
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/games/ends/" + name);
    }

    // A 30 x 20 map, part of it explored, with a walk, two battles, a place
    // taken and a defeat at the end.
    static rules::game::Game played() {
        // The map has 30 x 20 = 600 tiles, which is why 600 codes are passed; the fog's width and
        // height have to agree with it.
        rules::game::Game g;
        g.world = rules::world::World::empty(
            "t",
            rules::map::TileMap::from_codes(rules::map::Grid::Square, 30, 20,
                                            std::vector<std::uint8_t>(600, 5), {}),
            0);
        g.fog.width = 30;
        g.fog.height = 20;
        // One bit for each tile: 600 bits fit in 10 words of 64, which hold 640. They start at
        // zero, and the loops then mark columns 5 to 18 of rows 4 to 13, 140 tiles.
        g.fog.bits.assign(10, 0);
        for (int y = 4; y < 14; ++y)
            for (int x = 5; x < 19; ++x) g.fog.mark(x, y);
        rules::world::Location keep;
        // The captured site in view_of names its place by this id.
        keep.id = 3;
        keep.tile = {14, 6};
        g.world.locations = {keep};
        return g;
    }
    static su::View view_of(su::After after) {
        su::View v;
        v.after = std::move(after);
        v.bounds = {2, 1, 22, 17};
        v.summary.route = {{6, 12}, {7, 11}, {9, 11}, {11, 9}, {13, 8}, {15, 9}, {17, 6}};
        // Both battles stand on points of the route, {9, 11} and {13, 8}. The captured place is
        // tied to the keep by location 3, and its own tile stays at {0, 0}.
        v.summary.sites = {{.captured = false, .won = true, .location = 0, .at = {9, 11}},
                           {.captured = false, .won = false, .location = 0, .at = {13, 8}},
                           {.captured = true, .won = false, .location = 3, .at = {0, 0}}};
        v.summary.defeat = true;
        rules::chronicle::Battle big;
        big.at = {9, 11};
        big.won = true;
        big.own_losses = 12;
        big.foe_losses = 140;
        v.summary.highlights.biggest_battle =
            rules::chronicle::Dated<rules::chronicle::Battle>{big, 3 * 1440};
        v.summary.highlights.longest_walk = rules::chronicle::Walk{5, 18};
        v.summary.totals = {.days = 12,
                            .battles_won = 3,
                            .battles_lost = 1,
                            .own_losses = 40,
                            .foe_losses = 212,
                            .places_taken = 2,
                            .artefacts_got = 1,
                            .quests_done = 0};
        return v;
    }

    // Declared before the store, which is built from it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
};

TEST_F(EndScreens, VictoryWithoutAGame) {
    ui::GameSlot slot;
    std::optional<ui::Screen> next;
    const auto shot = frame([&] { next = sc::victory(slot, {}, nullptr); });
    EXPECT_FALSE(next);
    // The backdrop, and the gold of the heading around its middle.
    EXPECT_EQ(rgb(shot, 5, 5), 0x141210u);
    same_as_reviewed(shot, "victory.png");
}

TEST_F(EndScreens, NewGameEmptiesTheSlot) {
    ui::GameSlot slot;
    slot = rules::game::Game{};
    // One frame of a left click at the middle of the window's width. The raw input has to be
    // filled before ui::input::begin_frame, which makes the interface's input from it, and that
    // before end_screen reads it.
    const auto click = [&](bool down) {
        gfx::next_frame();
        auto& in = gfx::input_mut();
        in.mouse = {float(SW) / 2.0f, 400.0f};
        const auto bit = std::uint8_t(1u << static_cast<int>(gfx::MouseButton::Left));
        if (down) {
            in.buttons_held |= bit;
            in.buttons_pressed |= bit;
        } else {
            in.buttons_held = 0;
            in.buttons_released |= bit;
        }
        ui::input::begin_frame({});
        return sc::end_screen("H", "L", {1, 1, 1, 1}, slot);
    };
    // The press alone answers nothing and keeps the game; the release returns the main menu and
    // empties the slot.
    EXPECT_FALSE(click(true));
    EXPECT_TRUE(slot);
    const auto next = click(false);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->is<ui::screens::MainMenu>());
    EXPECT_FALSE(slot);
    // Clears the raw input and passes the empty state on, so that the click does not reach a later
    // test.
    gfx::input_mut() = {};
    ui::input::begin_frame({});
}

TEST_F(EndScreens, ASummary) {
    const auto game = played();
    auto view = view_of(su::VictoryEnd{});
    std::unique_ptr<ui::Screen> boxed;
    // A start value for draw to replace, so the check below reads an answer that came from the
    // call.
    std::uint8_t answer = 9;
    const auto shot = frame([&] { answer = su::draw(game, view, boxed); });
    EXPECT_EQ(answer, su::NOTHING);
    same_as_reviewed(shot, "summary.png");
}

// Return and Escape give the same answer, and what follows the summary decides which: a victory, a
// defeat, or a screen to go to. Only the last one fills boxed, with the screen that was waiting in
// the view.
TEST_F(EndScreens, SummaryAnswers) {
    const auto game = played();
    for (const auto key : {ui::widgets::keys::RETURN, ui::widgets::keys::ESCAPE}) {
        struct Case {
            su::After after;
            std::uint8_t answer;
        };
        for (const auto& c :
             {Case{su::VictoryEnd{}, su::FINISH_VICTORY}, Case{su::DefeatEnd{}, su::END_GAME},
              Case{ui::screens::Hero{}, su::GO_BOXED}}) {
            // Made anew for each case, because draw may change the view it is given and may hand
            // its waiting screen over to boxed.
            auto view = view_of(c.after);
            std::unique_ptr<ui::Screen> boxed;
            ui::input::STATE.slot().injected_keys_last = {key};
            std::uint8_t answer = 9;
            frame([&] { answer = su::draw(game, view, boxed); });
            EXPECT_EQ(answer, c.answer) << key;
            EXPECT_EQ(boxed != nullptr, c.answer == su::GO_BOXED);
            if (boxed) {
                EXPECT_TRUE(boxed->is<ui::screens::Hero>());
            }
        }
    }
}

TEST_F(EndScreens, TheInstallBoxWithoutAnInstall) {
    ka::install::set_problem(ka::install::NoInstall{"/home/player/Games/KA", {"Maps", "Graphics"}});
    const auto shot = frame([] { sc::menu_not_found(true); });
    same_as_reviewed(shot, "install_box.png");
    // Not while the automatic fetch has not settled.
    gi::AUTO.slot() = gi::Auto::Checking;
    const auto none = frame([] { sc::menu_not_found(true); });
    // The point near the bottom middle has the same colour as the corner, so no box was drawn
    // there over the cleared background.
    EXPECT_EQ(rgb(none, SW / 2, SH - 40), rgb(none, 5, 5));
}

}  // namespace end_screens_tests
}  // namespace
