// The evolution tree window drawn for real under the offscreen driver with
// the embedded faces, over a plain backdrop: a demo squad unit's line, the
// fixture's line, followed line and web (fitted and zoomed in), on a
// desktop and in the portrait phone layout; each compared with its
// reviewed picture.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "tree_fixture.h"
#include "ui/art/assets.h"
#include "ui/battle/tree/window.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace tree_shots_test {

namespace evo = ui::evo_tree;

// The level is written into the finished unit, so a test can pair any kind with any level without
// playing a game to reach it.
rules::units::Unit unit(const rules::content::Content& c, std::uint32_t kind, std::int32_t level) {
    rules::units::Unit u =
        rules::units::Unit::make(c, rules::content::UnitId(kind), rules::formation::Row::Front, 0);
    u.level = level;
    return u;
}

// The size is a template parameter because SetUpTestSuite is static and opens the window before a
// fixture object exists. Each alias below is a suite of its own and so opens a window of its own
// size.
template <int SW, int SH>
class Shots : public chrome_test::ChromeWindow {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        // This size has to match the window opened for the suite, as the layout reads it from
        // here.
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        gfx::input_mut() = {};
        content = tree_test::shared_of(tree_test::army_kinds());
        game.content = content;
        // Tests name a unit by its index in this list: 1 is the Recruit at level 2, 2 the Squire
        // at level 1.
        game.squad = {unit(*content, 1, 3), unit(*content, 10, 2), unit(*content, 20, 1)};
        evo::close();
    }
    void TearDown() override {
        // These slots are global and outlive the fixture, so the tree, fonts and scale set up here
        // are dropped before the base class takes down its part.
        evo::close();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        ui::display::DP.store(0.0f);
        scale.reset();
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    // A few frames of the window over a plain backdrop; the last is kept.
    void shot(const std::string& name, gfx::Rect area, int frames = 2) {
        // Each pass clears the whole backdrop, so frames do not pile up and only the last one is
        // left to read.
        for (int i = 0; i < frames; ++i) {
            gfx::next_frame();
            gfx::clear_background({0.23f, 0.25f, 0.28f, 1.0f});
            ui::chrome::BIGGEST.slot().reset();
            ui::widgets::SWALLOWED.slot() = false;
            evo::overlay(game, assets, area);
        }
        // Queued drawing has to be carried out before the pixels are read back.
        gfx::flush();
        const gfx::Image img = gfx::read_screen();
        gfx_test::same_as_reviewed(img, "ui/battle/tree/" + name + ".png");
    }

    std::unique_ptr<ui::display::WindowScale> scale;
    std::shared_ptr<const rules::content::Content> content;
    rules::game::Game game;
    ui::assets::Assets assets;
};

using TreeShotsDesktop = Shots<900, 640>;
using TreeShotsPhone = Shots<450, 800>;

// A margin of 30 on each side: 900 - 60 = 840 wide and 640 - 60 = 580 high.
constexpr gfx::Rect DESK{30, 30, 840, 580};

TEST_F(TreeShotsDesktop, DemoSpearmanLine) {
    auto demo = std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    game = rules::game::new_game(demo, 0);
    // The demo's Spearman (4) promotes into the Swordsman (6) at level 2.
    game.squad.push_back(unit(*demo, 4, 2));
    // The Spearman was just appended, so its index is the last one, whatever the size of the demo
    // squad.
    evo::open(*demo, game.squad.size() - 1, 4, 0);
    shot("demo_line", DESK);
}

TEST_F(TreeShotsDesktop, FixtureLines) {
    evo::open(*content, 1, 10, 0);
    shot("line", DESK);
    evo::open(*content, 2, 20, 0);
    shot("followed_line", DESK);
}

TEST_F(TreeShotsDesktop, FixtureWeb) {
    evo::open(*content, 1, 13, 1);
    shot("web_fitted", DESK);
    // Set after the first picture, because the first frame fits the web and would overwrite it.
    // The offset is the web point drawn in the middle of the view, so this centres kind 13.
    evo::PAN.slot().offset = evo::MODEL.slot()->radial.pos.at(13);
    evo::PAN.slot().zoom = 80;
    shot("web_zoomed", DESK);
}

TEST_F(TreeShotsPhone, FixturePortrait) {
    // The margins on the 450 by 800 window are 6 at the sides and 20 above and below. TearDown
    // puts the stored 1.5 back to 0.
    ui::display::DP.store(1.5f);
    const gfx::Rect area{6, 20, 438, 760};
    evo::open(*content, 1, 11, 0);
    shot("phone_line", area);
    evo::open(*content, 1, 11, 1);
    shot("phone_web", area);
}

}  // namespace tree_shots_test
