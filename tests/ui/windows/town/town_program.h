// What the building window's program tests share: the program's window with
// English settings in a save folder of its own on the fixed clock, the way
// from the main menu into the demo game, the hero put into a named place
// with its window opened as the map does on arrival, the screen read back at
// the size asked, and a notice line's box read from it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../../shell/forget_window.h"
#include "../../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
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
    bool open(int w, int h);
    void close();

    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    bool shot = false;
    double step = 1.0 / 60;
};

// The top-left w x h of the screen: the program's window may come out a
// pixel wider than asked.
using gfx_test::screen_top_left;

// A press and a release over the point, after a frame of hover.
void click(ui::Task& task, gfx::Vec2 at);

// One frame with the key pressed in it, and one with it released.
void key_frame(ui::Task& task, gfx::Key key);

// Where the text is drawn in the next frame (its middle), by the text probe.
std::optional<gfx::Vec2> text_at(ui::Task& task, std::string_view text);

// The window put back to w x h until it stays so for two frames: the
// program's window may come out, or be put back, a pixel wider than asked,
// and the reviewed pictures are of the size asked.
void settle_size(ui::Task& task, int w, int h);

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
extern template void start_demo<void (&)(ui::Task&, gfx::Vec2)>(ui::Task&, float,
                                                                void (&)(ui::Task&, gfx::Vec2));

std::optional<std::uint64_t> location(const rules::game::Game& g, std::string_view name);

// The game's army nearest the hero as its foe, and the battle screen open.
void meet_nearest_army(ui::App& app);

// The hero stands in the named place and the map opens its window.
void arrive(ui::Task& task, std::string_view name);

// A notice line's dark box as a frame drew it on a w x h screen: its rows
// in a column of its margin left of the text, around the text's middle,
// and the game bar, the window drawn at the screen's foot.
struct NoticeBox {
    std::int32_t top = 0;
    std::int32_t bottom = 0;  // one past its last row
    gfx::Rect bar;
};

// One frame with the pointer away and the text probe on, and the box of
// the notice `text` read from it; `shot` names the picture written into
// MORVEK_TEST_SHOTS when that is set.
void drawn_notice(ui::Task& task, const std::string& text, int w, int h, std::string_view shot,
                  NoticeBox& out);

}  // namespace town_program
