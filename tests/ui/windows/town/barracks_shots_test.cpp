// The barracks drawn for real under the offscreen driver with the embedded
// faces: six recruits over a wounded, a fallen, an unpaid and a promotable
// army, and a card dragged across the grid; compared with reviewed
// screenshots.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "runtime/i18n.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"
#include "ui/windows/town/barracks_fixture.h"
#include "ui/windows/town/shots_fixture.h"

namespace town_test {
namespace {

using rules::formation::Row;
using rules::formation::Slot;

class BarracksShots : public ShotsWindow {
  protected:
    void SetUp() override {
        ShotsWindow::SetUp();
        ui::clock::SHOT.store(true);
        ui::clock::FRAMES.store(600);
        ui::unit_drag::drag() = {};
        ui::unit_drag::CONTROLS.slot() = ui::unit_drag::Controls::Both;
        gfx::input_mut().mouse = {2, 2};
        ui::input::begin_frame({});
    }
    void TearDown() override {
        ui::clock::SHOT.store(false);
        ui::clock::FRAMES.store(0);
        ui::unit_drag::drag() = {};
        ShotsWindow::TearDown();
    }
    // The next frame's input: the pointer at `at`, the left button as given.
    void input(gfx::Vec2 at, bool press, bool held) {
        pointer = at;
        pressed = press;
        this->held = held;
    }
    void draw(rules::game::Game& g) {
        gfx::next_frame();
        gfx::input_mut().begin_frame();
        gfx::input_mut().mouse = pointer;
        gfx::input_mut().buttons_pressed = pressed ? 1 : 0;
        gfx::input_mut().buttons_released = !held && was_held ? 1 : 0;
        gfx::input_mut().buttons_held = held ? 1 : 0;
        was_held = held;
        pressed = false;
        ui::input::begin_frame({});
        ui::widgets::OUTSIDE_TAP.slot() = false;
        gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
        ui::chrome::BIGGEST.slot().reset();
        bv::frame(bv::Frame{g, notice, dialogs, map, &assets}, view);
        gfx::flush();
    }
    void shot(rules::game::Game& g, const std::string& name) {
        draw(g);
        gfx_test::same_as_reviewed(gfx::read_screen(), "ui/windows/" + name + ".png");
    }
    static gfx::Vec2 cell(const rules::game::Game& g, Slot s) {
        const auto l =
            bv::grid_layout(g.content->formation(), ui::window_layout::window(), 334, true);
        const gfx::Vec2 at = l.at(s);
        return {at.x + l.size.w / 2, at.y + l.size.w / 2};
    }

    gfx::Vec2 pointer{2, 2};
    bool pressed = false;
    bool held = false;
    bool was_held = false;
    ui::assets::Assets assets;
    bv::BuildingView view;
};

// Six recruits, the fourth sold out; the hero, a wounded and a fallen
// pikeman (Heal and Raise), an unpaid one and one ready for promotion.
rules::game::Game mustered() {
    rules::game::Game g = barracks_game(
        oakford({recruit(2), recruit(3), recruit(4), recruit(2, 0), recruit(3), recruit(4)}));
    g.gold = 350;
    g.mana = 20;
    auto pike = [&](Row row, std::uint8_t col) {
        return rules::units::Unit::make(*g.content, rules::content::UnitId(2), row, col);
    };
    g.squad.push_back(pike(Row::Front, 3));
    g.squad.back().hp = 11;
    g.squad.push_back(pike(Row::Front, 1));
    g.squad.back().hp = 0;
    g.squad.push_back(pike(Row::Back, 2));
    g.squad.back().unpaid = true;
    g.squad.push_back(pike(Row::Back, 3));
    g.squad.back().level = 2;
    g.squad.back().potions = {rules::content::ItemId(135)};
    return g;
}

TEST_F(BarracksShots, SixRecruitsOverAMixedArmy) {
    rules::game::Game g = mustered();
    view.tab = bv::BuildingTab::Barracks;
    // The pointer on the sold-out recruit: its refusal in the divider.
    const auto tiles = bv::recruit_tiles(ui::window_layout::window(), 6);
    input({tiles[3].x + 44, tiles[3].y + 40}, false, false);
    shot(g, "barracks-mustered");
}

TEST_F(BarracksShots, ACardDraggedAcrossTheGrid) {
    rules::game::Game g = mustered();
    view.tab = bv::BuildingTab::Barracks;
    input({2, 2}, false, false);
    draw(g);
    const gfx::Vec2 from = cell(g, Slot{Row::Back, 2});
    input(from, true, true);
    draw(g);
    ASSERT_EQ(view.selection, (bv::Selection{bv::Selection::Side::Army, 3}));
    input({from.x + 140, from.y - 60}, false, true);
    draw(g);
    ASSERT_EQ(ui::unit_drag::drag().moved, 1);
    input({from.x + 150, from.y - 70}, false, true);
    shot(g, "barracks-drag");
    input({from.x + 150, from.y - 70}, false, false);
    draw(g);
}

}  // namespace
}  // namespace town_test
