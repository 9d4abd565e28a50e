// The army and building panels drawn in a real offscreen window with the
// built-in faces, read back and compared with reviewed pictures: the army's
// Leader and Troops tabs, the building's General tab with its type list
// open and the Trade tab of ruins, and the Leader tab in Russian at text
// size 1.5.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/palette.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/widgets/popup.h"
#include "ui/text/ka_font.h"

namespace {

namespace c = editor::command;
namespace props = ui::editor::props;
namespace w = ui::widgets;

constexpr int SW = 1280;
constexpr int SH = 800;
// The panel runs from x 910 to 1270 and from y 40 to 780, which leaves 10 pixels free at the
// window's right edge and 20 at the bottom.
constexpr gfx::Rect PANEL{SW - 370.0f, 40, 360, 740};

// The shots are compared with stored pictures, so SetUp pins the shared state that could change
// them: faces, chrome, scale, pointer, open popup and pending pick. TearDown resets what would
// otherwise leak into the next test.
class PanelScreen : public chrome_test::WindowSuite<SW, SH> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        // Outside the window, so no control is drawn as hovered.
        w::POINTER.slot() = gfx::Vec2{-100, -100};
        w::POPUP.slot().reset();
        w::PICKED.slot().reset();

        ASSERT_TRUE(doc.apply_merging(c::PlaceArmy{12, 9}, std::nullopt));
        // The records are filled in place, past the undo list. armies[0] exists once PlaceArmy has
        // run, and the panel knows it as number 1.
        ka::kam::Army& a = doc.scenario.armies[0];
        a.name = "Grey Riders";
        a.leader_name = "Orm the Tall";
        a.leader = 7;
        a.leader_level_minus_one = 3;
        a.description = "They ride at dusk along the old road and take a toll of every cart.";
        a.troops[0] = {7, 2, 12};
        a.troops[1] = {9, 0, 30};
        a.artefacts[0] = 40;
        a.spell = 1;
        a.gold = 250;
        ASSERT_TRUE(doc.apply_merging(c::PlaceBuilding{20, 20, 3, 3, 12, 12, 0}, std::nullopt));
        ka::kam::Building& b = doc.scenario.buildings[0];
        b.name = "Barrow of Kings";
        b.description = "An old mound with a door of stone.";
        b.items[0] = 40;
        b.items[1] = 300;
        b.spells[0] = 1;
        b.price_max = 1200;
        // These ids are the ones stored in the records above, so the panels find a name for leader
        // 7, artefact 40 and goods 300.
        names.units = {{"Wolf", 7}, {"Bear", 9}};
        names.items = {{"Ring of the Moon", 40}, {"Axe of Dawn", 300}};
        names.spells = {{"Fire Arrow", 1}};
    }
    void TearDown() override {
        w::POPUP.slot().reset();
        w::POINTER.slot().reset();
        i18n::OVERRIDE.slot().reset();
        ui::display::TEXT_SIZE.store(1.0f);
        chrome_test::reset_chrome();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
    }
    // Starts a frame on a fixed colour with empty input. It has to run before the panel is drawn,
    // or the clear would wipe the panel out.
    static void backdrop() {
        gfx::next_frame();
        gfx::clear_background({0.18f, 0.22f, 0.16f, 1});
        ui::input::begin_frame({});
    }
    gfx::Image army(std::size_t tab) {
        state.tab = tab;
        backdrop();
        // A frame without input must yield no edit.
        EXPECT_FALSE(props::army_panel(state, doc.scenario, 1, names, content(), PANEL));
        // Queued shapes have to reach the screen before the pixels are read back, or the picture
        // could lack them.
        gfx::flush();
        return gfx::read_screen();
    }
    static const rules::content::Content& content() {
        static const rules::content::Content c = rules::content::Content::builtin();
        return c;
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/editor/" + name);
    }

    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({40, 40, 0});
    editor::palette::Names names;
    editor::palette::Palette pal = editor::palette::Palette::fallback();
    props::PanelState state;
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(PanelScreen, ArmyLeaderAndTroops) {
    same_as_reviewed(army(0), "army_leader.png");
    same_as_reviewed(army(1), "army_troops.png");
}

TEST_F(PanelScreen, BuildingGeneralWithTheTypeListOpen) {
    state.tab = 0;
    backdrop();
    EXPECT_FALSE(props::building_panel(state, doc.scenario, 1, names, pal, PANEL));
    // The type picker: the fifth row, after two texts and a 4-line memo.
    const gfx::Rect content{PANEL.x + 10, PANEL.y + 10 + 24 + 26 + 8, PANEL.w - 20, 0};
    // With content.w at 340, 0.42 × 340 = 142.8 stays under the cap of 170. The box then starts at
    // x 920 + 142.8 = 1062.8 and y 108 + 164 = 272.
    const float label = std::min(0.42f * content.w, 170.0f);
    const gfx::Rect box{content.x + label, content.y + 28 + 28 + 108, content.w - label, 24};
    std::vector<w::PopupItem> kinds;
    for (std::uint8_t k = 0; k < 16; ++k) {
        kinds.push_back({k, std::string(editor::palette::building_type_label(k))});
    }
    // The list is opened by a direct call instead of a click. popup_frame comes after the panel so
    // that the list is painted over it.
    w::open_list("b1:kind", box, 12, kinds, 1.0f);
    ASSERT_TRUE(w::popup_open());
    w::popup_frame();
    gfx::flush();
    same_as_reviewed(gfx::read_screen(), "building_general_open.png");
}

// Ruins show price_max as their treasure gold, so the fixture's 1200 belongs to that row.
TEST_F(PanelScreen, RuinsTrade) {
    state.tab = 2;
    backdrop();
    EXPECT_FALSE(props::building_panel(state, doc.scenario, 1, names, pal, PANEL));
    gfx::flush();
    same_as_reviewed(gfx::read_screen(), "building_trade_ruins.png");
}

TEST_F(PanelScreen, ArmyLeaderInRussianAtTextSizeOneAndAHalf) {
    // Both settings must be in place before army() draws. They outlive the test body, so TearDown
    // puts them back.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    ui::display::TEXT_SIZE.store(1.5f);
    same_as_reviewed(army(0), "army_leader_ru.png");
}

}  // namespace
