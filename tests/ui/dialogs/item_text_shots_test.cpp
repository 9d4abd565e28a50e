// The description box's four presentations drawn for real under the
// offscreen driver with the embedded faces, read back and compared with
// reviewed screenshots.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/game/game.h"
#include "rules/helpers.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/item_text.h"
#include "ui/input/input.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/text/font_slots.h"

namespace {
namespace item_text_shots {

namespace it = ui::item_text;
constexpr int SW = 1000;
constexpr int SH = 420;

class ItemTextShots : public chrome_test::ChromeWindow {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
        ui::input::begin_frame({});
    }
    void TearDown() override {
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    std::unique_ptr<ui::display::WindowScale> scale;
};

// A Death-school blade with a description, effects and a bonus.
rules::game::Game blade_game() {
    ka::data::ArtefactDef blade = rules_test::item(11, "Grim blade");
    blade.artefact_type = ka::data::ArtefactType::BlowWeapon;
    blade.magic = ka::data::MagicSchool::Death;
    blade.descript =
        "Forged in the barrows of the north, it drinks the warmth of every hand "
        "that holds it.";
    blade.cost = 400;
    blade.flat_changes[ka::data::Stat::AttackBlow] = 4;
    blade.percent_changes[ka::data::Stat::Initiative] = 10;
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(
        std::vector<ka::data::UnitDef>{rules_test::unit(1, "Hero")},
        std::vector<ka::data::ArtefactDef>{blade}, std::vector<ka::data::SpellDef>{},
        ka::data::GlobalOptions{}, true, 6);
    return g;
}

TEST_F(ItemTextShots, TheFourStyles) {
    const rules::game::Game g = blade_game();
    const ui::assets::Assets assets;
    const it::ItemId blade(11);
    gfx::next_frame();
    gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
    // The market's card, the hero window's box, a floating tip placed by its
    // own size, and the phone card; the hero window's box too small for the
    // text at first.
    it::draw(g, assets, blade, {10, 10, 240, 400}, it::TooltipStyle::PictureAbove, 1);
    it::draw(g, assets, blade, {260, 10, 220, 150}, it::TooltipStyle::Boxed, 1);
    const gfx::Vec2 tip = it::tooltip_size(g, blade, 1);
    it::draw(g, assets, blade, {490, 10, tip.x, tip.y}, it::TooltipStyle::Floating, 1);
    it::draw(g, assets, blade, {260, 220, 500, 190}, it::TooltipStyle::PictureLeft, 1);
    gfx::flush();
    const gfx::Image img = gfx::read_screen();
    gfx_test::same_as_reviewed(img, "ui/windows/item-tooltip-styles.png");
}

}  // namespace item_text_shots
}  // namespace
