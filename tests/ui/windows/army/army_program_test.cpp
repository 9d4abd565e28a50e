// The army window in the real program: the app's task with the program's
// seams in an offscreen window, a demo game started from the main menu by
// clicks, a recruit hired in Oakford, then A: the recruit dragged to another
// cell and selected, the evolution tree's line and whole-tree views and
// back, Dismiss then Cancel, and Escape ("Close" in portrait); on the
// desktop and in portrait at the touch density 2.75.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "../../input/input_fixture.h"
#include "../town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "rules/day/actions.h"
#include "ui/battle/tree/state.h"
#include "ui/core/display.h"
#include "ui/display/window_layout.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/town/card_grid.h"

namespace {

namespace iv = ui::items_view;
namespace bv = ui::building_view;
using rules::formation::Slot;
using town_program::click;
using town_program::key_frame;
using town_program::text_at;

struct Size {
    int w;
    int h;
    float dp;
    const char* tag;
};

class ArmyProgram : public ::testing::TestWithParam<Size> {
  protected:
    void TearDown() override {
        ui::display::DP.store(0.0f);
        ui::text_probe::detail::FORCE_ON.slot() = false;
        program.close();
    }
    void settle(ui::Task& task) const {
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, GetParam().w, GetParam().h);
    }
    void shot(const std::string& name) const {
        const Size s = GetParam();
        gfx_test::same_as_reviewed(
            town_program::screen_top_left(s.w, s.h),
            "ui/windows/program-army" + std::string(s.tag) + "-" + name + ".png");
    }
    static void at(ui::Task& task, gfx::Vec2 p) {
        gfx::input_mut().mouse = p;
        ASSERT_TRUE(task.frame());
    }
    // A press at `from`, the pointer carried to `to` in steps, let go there.
    // A few frames of hover first: the first frames after a resize may not
    // reach the window.
    static void drag(ui::Task& task, gfx::Vec2 from, gfx::Vec2 to) {
        for (int i = 0; i < 3; ++i) at(task, from);
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        ASSERT_TRUE(task.frame());
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4;
            gfx::input_mut().mouse = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            ASSERT_TRUE(task.frame());
        }
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        ASSERT_TRUE(task.frame());
    }
    // The army window's grid and layout as its frame lays them out.
    static bv::GridLayout grid(const rules::game::Game& g) {
        return ui::window_layout::scaled(1, [&] {
            return bv::grid_layout(g.content->formation(), ui::window_layout::window(), 326, true);
        });
    }
    static gfx::Vec2 card(const rules::game::Game& g, Slot s) {
        const bv::GridLayout l = grid(g);
        const gfx::Vec2 c = l.at(s);
        return {c.x + l.size.w / 2, c.y + l.size.w / 2};
    }
    static iv::ArmyLayout layout() {
        return ui::window_layout::scaled(1, [] { return iv::army_layout(); });
    }

    town_program::ProgramWindow program;
};

TEST_P(ArmyProgram, ARecruitMovedSelectedTheTreeAndBack) {
    const Size size = GetParam();
    ASSERT_TRUE(program.open(size.w, size.h));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, static_cast<float>(size.w), click);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& g = *app.game;

    // A recruit of Oakford hired (the barracks' own test clicks Hire), and
    // back on the map.
    const std::optional<std::uint64_t> oakford = town_program::location(g, "Oakford");
    ASSERT_TRUE(oakford);
    town_program::arrive(task, "Oakford");
    settle(task);
    ASSERT_FALSE(g.world.locations[*oakford].recruits.empty());
    ASSERT_TRUE(rules::game::hire(g, g.world.locations[*oakford].recruits[0].unit));
    key_frame(task, gfx::Key::Escape);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    ui::display::DP.store(size.dp);

    // A opens the army window.
    key_frame(task, gfx::char_key('a'));
    settle(task);
    ASSERT_TRUE(app.screen.is<ui::screens::Army>()) << app.screen.label();
    shot("open");

    // The recruit dragged to the free cell farthest from it.
    const std::size_t recruit = g.squad.size() - 1;
    const bv::GridLayout l = grid(g);
    Slot target = g.squad[recruit].slot;
    float most = -1;
    for (const Slot s : bv::grid_slots(g.content->formation())) {
        bool taken = false;
        for (const auto& u : g.squad) taken = taken || u.slot == s;
        const gfx::Vec2 a = l.at(s);
        const gfx::Vec2 b = l.at(g.squad[recruit].slot);
        const float d = std::hypot(a.x - b.x, a.y - b.y);
        if (!taken && d > most) {
            most = d;
            target = s;
        }
    }
    drag(task, card(g, g.squad[recruit].slot), card(g, target));
    ASSERT_EQ(g.squad[recruit].slot, target);

    // Selected: the upgrade pane.
    click(task, card(g, target));
    settle(task);
    const auto* page = app.screen.get<ui::screens::Army>();
    ASSERT_TRUE(page) << app.screen.label();
    EXPECT_EQ(page->selected_unit, recruit);
    shot("selected");

    // The tree button: the line view, the whole tree, and back to the line.
    const gfx::Rect P = layout().tree_pane;
    const float b = size.dp > 0 ? 44 * size.dp : 36 * layout().k;
    click(task, {P.x + P.w - 4 * layout().k - b / 2, P.y + P.h - 4 * layout().k - b / 2});
    ASSERT_TRUE(ui::evo_tree::OPEN.slot());
    EXPECT_EQ(*ui::evo_tree::OPEN.slot(), recruit);
    settle(task);
    shot("tree-line");
    const auto whole = text_at(task, "Whole tree");
    ASSERT_TRUE(whole);
    click(task, *whole);
    EXPECT_EQ(ui::evo_tree::MODE.slot(), 1);
    settle(task);
    shot("tree-whole");
    const auto back = text_at(task, "Back to the line");
    ASSERT_TRUE(back);
    click(task, *back);
    EXPECT_EQ(ui::evo_tree::MODE.slot(), 0);
    key_frame(task, gfx::Key::Escape);
    EXPECT_FALSE(ui::evo_tree::OPEN.slot());
    ASSERT_TRUE(app.screen.is<ui::screens::Army>()) << "Escape closed the tree only";

    // Dismiss, then Cancel.
    const std::size_t army = g.squad.size();
    const auto dismiss = text_at(task, "Dismiss");
    ASSERT_TRUE(dismiss);
    click(task, *dismiss);
    EXPECT_EQ(iv::CONFIRM.slot(), recruit);
    settle(task);
    shot("confirm");
    const auto cancel = text_at(task, "Cancel");
    ASSERT_TRUE(cancel);
    click(task, *cancel);
    EXPECT_FALSE(iv::CONFIRM.slot());
    EXPECT_EQ(g.squad.size(), army);

    // Back to the map: Escape, or the portrait layout's "Close".
    if (size.dp > 0) {
        const auto close = text_at(task, "Close");
        ASSERT_TRUE(close);
        click(task, *close);
    } else {
        key_frame(task, gfx::Key::Escape);
    }
    EXPECT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    EXPECT_EQ(g.squad.size(), army);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArmyProgram,
                         ::testing::Values(Size{1280, 800, 0.0f, ""},
                                           Size{1080, 1920, 2.75f, "-touch"}),
                         [](const auto& p) {
                             return std::string(p.param.tag[0] ? "Touch" : "Desktop");
                         });

}  // namespace
