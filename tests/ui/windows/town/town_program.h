// What the building window's program tests share: the program's window with
// English settings in a save folder of its own on the fixed clock, the way
// from the main menu into the demo game, the hero put into a named place
// with its window opened as the map does on arrival, and the screen read back
// at the size asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../../shell/forget_window.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/scenario_list.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/text/language.h"

namespace town_program {

// The program's window of w x h and its settings; `close` puts back what
// `open` changed.
struct ProgramWindow {
    bool open(int w, int h) {
        shot = ui::clock::SHOT.load();
        step = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        if (!gfx_test::open_test_window(w, h)) return false;
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        return true;
    }
    void close() {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui_test::forget_window();
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        ui::clock::SHOT.store(shot);
        ui::clock::STEP.store(step);
        ui::clock::FRAMES.store(0);
    }

    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    bool shot = false;
    double step = 1.0 / 60;
};

// The top-left w x h of the screen: the program's window may come out a
// pixel wider than asked.
inline gfx::Image screen_top_left(std::uint32_t w, std::uint32_t h) {
    const gfx::Image all = gfx::read_screen();
    gfx::Image out;
    out.width = std::min(all.width, w);
    out.height = std::min(all.height, h);
    out.bytes.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        std::copy_n(all.bytes.begin() + (std::size_t{y} * all.width) * 4,
                    std::size_t{out.width} * 4,
                    out.bytes.begin() + (std::size_t{y} * out.width) * 4);
    return out;
}

// A press and a release over the point, after a frame of hover.
inline void click(ui::Task& task, gfx::Vec2 at) {
    gfx::input_mut().mouse = at;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 1;
    gfx::input_mut().buttons_pressed = 1;
    ASSERT_TRUE(task.frame());
    gfx::input_mut().buttons_held = 0;
    gfx::input_mut().buttons_released = 1;
    ASSERT_TRUE(task.frame());
}

// The window put back to w x h until it stays so for two frames: the
// program's window may come out, or be put back, a pixel wider than asked,
// and the reviewed pictures are of the size asked.
inline void settle_size(ui::Task& task, int w, int h) {
    for (int i = 0; i < 8; ++i) {
        gfx::set_window_size(w, h);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
        if (gfx::screen_width() == float(w) && gfx::screen_height() == float(h)) return;
    }
    FAIL() << "the window stays " << gfx::screen_width() << " x " << gfx::screen_height();
}

// From the main menu through New game, the first scenario and the first
// class to the world map of a screen `width` wide, each by `click`.
template <class Click>
void start_demo(ui::Task& task, float width, Click&& click) {
    task.startup();
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
    const gfx::Rect card = ui::screens::card_rects(task.app().scenarios.size() + 1, width)[0];
    click(task, {card.x + card.w / 2, card.y + card.h / 2});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);
    click(task, {(width - 960) / 2.0f + 150, 180 + 190});
    ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
    ASSERT_TRUE(task.app().game);
}

inline std::optional<std::uint64_t> location(const rules::game::Game& g, std::string_view name) {
    for (std::size_t i = 0; i < g.world.locations.size(); ++i)
        if (g.world.locations[i].name == name) return i;
    return std::nullopt;
}

// The hero stands in the named place and the map opens its window.
inline void arrive(ui::Task& task, std::string_view name) {
    ui::App& app = task.app();
    const auto at = location(*app.game, name);
    ASSERT_TRUE(at) << name;
    app.game->location = *at;
    auto screen = app.seams.town->building_at(app, *at);
    ASSERT_TRUE(screen) << name;
    app.screen = ui::Screen(std::move(*screen));
}

}  // namespace town_program
