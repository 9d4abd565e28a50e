// The set-up screen's pictures against reviewed ones: the drawn fallbacks
// and fixture window art, portraits and icons, both tabs, a message, the
// larger text size, a portrait layout and the Russian interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "custom_battle_fixture.h"
#include "rules/battle/custom_code.h"
#include "ui/core/display.h"

namespace {
namespace custom_pictures_tests {

using custom_battle_test::SetupScreen;
using custom_battle_test::SetupScreenAt;

// Each test puts the view and the session into one state, calls run() to draw it, and hands the
// fixture's shot to this helper, which adds the folder of this screen's reviewed pictures.
// Everything that affects the drawing, such as art, language or text size, has to be set before
// run().
void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
    gfx_test::same_as_reviewed(shot, "ui/games/custom_battle/" + name);
}

using CustomSetupPictures = SetupScreen;

TEST_F(CustomSetupPictures, TheUnitTabWithTheDrawnFallbacks) {
    view.units.lit = true;
    view.units.lit_row = 3;
    run();
    same_as_reviewed(shot, "custom_setup_units_fallback.png");
}

TEST_F(CustomSetupPictures, TheUnitTabWithFixtureArt) {
    fixture_pictures();
    view.units.filter = "ar";
    // The item ids go straight into the pick, with no click or wearing check between; selecting
    // the same unit shows what it wears.
    session.setup.sides[0][0].items = {1, 5};
    view.selected = 0;
    run();
    same_as_reviewed(shot, "custom_setup_units_art.png");
}

TEST_F(CustomSetupPictures, TheItemTabWithoutAWearer) {
    fixture_pictures();
    view.items_tab = true;
    view.price_order = 1;
    run();
    same_as_reviewed(shot, "custom_setup_items_all.png");
}

TEST_F(CustomSetupPictures, TheItemTabWithAWearer) {
    fixture_pictures();
    view.items_tab = true;
    // The selection is an index into the army of view.side, so both are needed to point at
    // sides[1][1], the unit given an item and level 12 below.
    view.side = 1;
    view.selected = 1;
    session.setup.sides[1][1].items = {9};
    session.setup.set_level(1, 1, 12);
    run();
    same_as_reviewed(shot, "custom_setup_items_worn.png");
}

// Index 0 is removed until nothing is left, as the units behind it move up after each removal.
TEST_F(CustomSetupPictures, AMessageAndAnEmptyArmy) {
    fixture_pictures();
    while (!army(1).empty()) session.setup.remove(1, 0);
    view.message = rules::custom_code::load_message(
        base::err(rules::custom_code::CodeError{rules::custom_code::Damaged{}}));
    view.message_is_error = true;
    view.message_at = ui::clock::now();
    run();
    same_as_reviewed(shot, "custom_setup_message.png");
}

TEST_F(CustomSetupPictures, TextSizeTwo) {
    fixture_pictures();
    ui::display::TEXT_SIZE.store(2.0f);
    run();
    same_as_reviewed(shot, "custom_setup_text_size_2.png");
}

TEST_F(CustomSetupPictures, RussianItemTab) {
    i18n::set_lang(i18n::Lang::Ru);
    // The order matters: the language is switched first, the content is built again under it, and
    // the session is made from that new content.
    content = rules::content::Content::builtin();
    session = rules::custom::Session::make(content);
    fixture_pictures();
    view.items_tab = true;
    view.selected = 0;
    session.setup.sides[0][0].items = {1};
    view.message = rules::custom_code::copied_message(120);
    view.message_at = ui::clock::now();
    run();
    same_as_reviewed(shot, "custom_setup_russian_items.png");
    // Only the tab changes before the second picture; the selection, the worn item and the message
    // are still set.
    view.items_tab = false;
    run();
    same_as_reviewed(shot, "custom_setup_russian_units.png");
}

// Pins the global DP to 1 for a 600 by 1000 window. The old value is read after the base SetUp and
// put back before the base TearDown, so the base class finds the value it left.
class CustomSetupPortrait : public SetupScreenAt<600, 1000> {
  protected:
    void SetUp() override {
        SetupScreenAt::SetUp();
        dp = ui::display::DP.load();
        ui::display::DP.store(1.0f);
    }
    void TearDown() override {
        ui::display::DP.store(dp);
        SetupScreenAt::TearDown();
    }
    float dp = 0.0f;
};

TEST_F(CustomSetupPortrait, APortraitLayout) {
    fixture_pictures();
    run();
    same_as_reviewed(shot, "custom_setup_portrait.png");
}

}  // namespace custom_pictures_tests
}  // namespace
