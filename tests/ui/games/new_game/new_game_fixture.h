// Offscreen frames of the new-game list's parts: a GL window, the embedded
// faces, a fixture install of BMP window art, a temporary save folder, and
// hand-built entries whose maps the project writes itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "ka/kam.h"
#include "rules/save/load_helpers.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/new_game/bar.h"
#include "ui/games/new_game/state.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"

namespace new_game_test {

namespace ng = ui::new_game;

constexpr int SW = 800;
constexpr int SH = 720;

enum class Click { None, Press, Release };

// A map of `w` x `h` cells whose terrain runs through the codes.
inline ui::ScenarioEntry entry(std::string name, std::string title, std::string campaign = {},
                               std::uint32_t w = 20, std::uint32_t h = 20) {
    // The map starts as the loader tests' small one; width, height and terrain must change
    // together, because the terrain holds one code per cell, row by row.
    auto map = load_test::small_map();
    map.header.width = w;
    map.header.height = h;
    // Widening to size_t before the multiplication keeps the cell count from being worked out in
    // 32 bits. The codes then form blocks 4 cells wide and 6 high: cell (9, 13) gets 9/4 + 13/6 =
    // 2 + 2 = 4.
    map.terrain.assign(std::size_t{w} * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            map.terrain[std::size_t{y} * w + x] = static_cast<std::uint8_t>((x / 4 + y / 6) % 16);
    map.title = std::move(title);
    map.campaign_name = std::move(campaign);
    map.description =
        "Hold the valley against the raiders of the hills until the river "
        "thaws, then march on the old keep.";
    ui::ScenarioEntry e;
    // The entry's name is the file-like key that favourites and completion marks use; the title
    // drawn in the list comes from the map.
    e.name = std::move(name);
    e.scenario = std::make_shared<const ka::kam::Scenario>(std::move(map));
    return e;
}

// The choice bar's program: a staged mod list asked once when set.
struct FakeBar : ng::BarPort {
    // Reading the flag also clears it, so one staged true is answered once and later frames get
    // false.
    bool open_mod_list() override { return std::exchange(mod_list, false); }
    bool mod_list = false;
};

// Most of what the widgets use lives in process-wide slots, so SetUp puts them into a known state
// and TearDown clears them again; a slot added to the list's code needs the same care here.
template <int W, int H>
class NewGameScreenAt : public chrome_test::WindowSuite<W, H> {
  protected:
    FakeBar bar_port;
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        // The slot holds a bare pointer to this fixture's own store, so TearDown must null it
        // before the members are destroyed.
        ui::chrome::detail::PRELOADER.slot() = &store;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(W), float(H), 1.0f};
        ui::language::reset_for_tests();
        // Drops the list's own picks, scroll and loaded marks, so the next use of the marks reads
        // this test's save folder.
        ng::reset_for_tests();
        ui::widgets::PICKED.slot().reset();
        ui::widgets::POPUP.slot().reset();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        ui::audio::CUES.slot().clear();
    }
    void TearDown() override {
        // Loading has to come to rest first, while the slots and the store it may touch are still
        // in place.
        store.wait_idle();
        ng::reset_for_tests();
        ui::widgets::PICKED.slot().reset();
        ui::widgets::POPUP.slot().reset();
        ui::widgets::LATER.slot().clear();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        // Held by pointer so that the scale can end here, at a chosen point, and not with the
        // members.
        scale.reset();
        ui_test::forget_faces();
        ui::audio::CUES.slot().clear();
        ui::language::reset_for_tests();
    }

    // Window art of the project's own making.
    void fixture_art() {
        // Paths are relative to the install's Graphics folder; missing parent folders are made on
        // the way.
        const auto put = [&](const std::string& relative, const std::string& bytes) {
            const std::filesystem::path at = install.path() / "Graphics" / relative;
            std::filesystem::create_directories(at.parent_path());
            testing_support::write_file(at, bytes);
        };
        put("Windows/Win-marble.lit", chrome_test::bmp(16, 16, {120, 122, 132, 255}));
        put("Windows/Win-paper.lit", chrome_test::bmp(16, 16, {190, 170, 130, 255}));
        put("Windows/MapImageFrame.lit", chrome_test::bmp(24, 16, {96, 72, 40, 255}));
        // Comes after the writes, so a lookup at any later time finds the files.
        ui::chrome::set_install(install.path());
    }

    // One frame with the pointer at `at`.
    template <class F>
    static gfx::Image frame(F draw, gfx::Vec2 at = {-10, -10}, Click click = Click::None,
                            float wheel = 0.0f) {
        // Input is rebuilt from nothing on each call, so a button or wheel step lasts exactly one
        // frame. The default pointer (-10, -10) is outside the window and hovers nothing.
        gfx::next_frame();
        gfx::clear_background({0.18f, 0.2f, 0.24f, 1.0f});
        gfx::input_mut() = {};
        gfx::input_mut().mouse = at;
        gfx::input_mut().wheel = {0.0f, wheel};
        if (click == Click::Press) {
            // A press sets both the edge and the held state of the button, while a release sets
            // its edge alone with nothing held.
            gfx::input_mut().buttons_pressed = 1;
            gfx::input_mut().buttons_held = 1;
        } else if (click == Click::Release) {
            gfx::input_mut().buttons_released = 1;
        }
        // Both flags outlive a frame; a click swallowed in the last one would otherwise still
        // count as swallowed in this one.
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        draw();
        // Widgets queue what must lie on top; it is painted after draw(), and the flush then puts
        // everything into the pixels before they are read.
        ui::widgets::draw_later();
        gfx::flush();
        gfx::input_mut() = {};
        return gfx::read_screen();
    }
    // A press and its release on the same spot.
    template <class F>
    static void click(F draw, gfx::Vec2 at) {
        // Two separate frames, as one frame carries either the press or the release.
        frame(draw, at, Click::Press);
        frame(draw, at, Click::Release);
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/games/new_game/" + name);
    }

    // The order of these members matters: save_dir takes its value from saves, and store is built
    // on seam. Destruction runs in reverse, so the variable goes before the folder it names.
    testing_support::TempDir install;
    testing_support::TempDir saves;
    testing_support::EnvVar save_dir{"MORVEK_SAVE_DIR", saves.path().string()};
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    std::unique_ptr<ui::display::WindowScale> scale;
};
using NewGameScreen = NewGameScreenAt<SW, SH>;

}  // namespace new_game_test
