// The map editor in the program on the offscreen driver, opened with
// --editor (the main menu's Editor entry opens the package studio), on the fixed clock with the
// built-in faces: the notice over it, a painted stroke with Home and the three overlays, an army's
// Leader and Troops tabs, a building's General tab and the Trade tab of
// ruins, a point, and the same editor in Russian at text size 1.5 in
// 800 × 600 with its toolbar wrapped; the find bar with a marked hit and the
// New map, Open, Save as, Test play and Map check windows, the check also in
// Russian; each compared with a reviewed picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "../windows/town/town_program.h"
#include "editor/command.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "ui/audio/engine.h"
#include "ui/display/display.h"
#include "ui/editor/screen.h"
#include "ui/shell/amain.h"
#include "ui/shell/app/app.h"
#include "ui/shell/editor_seam.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {

namespace c = editor::command;
namespace ed = ui::editor;
namespace placed = editor::doc::placed;
using town_program::click;

class EditorProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::display::TEXT_SIZE.store(1.0f);
        window.close();
    }
    // The program started into the editor, its notice up.
    void open(int w, int h, std::string_view language) {
        ASSERT_TRUE(window.open(w, h));
        testing_support::write_file(window.dir / "saves" / "settings.json",
                                    R"({"language":")" + std::string(language) + R"("})");
        ui::text_probe::detail::FORCE_ON.slot() = true;
        task.emplace(host, std::vector<std::string>{"morvek", "--editor"}, ui_test::quiet_hooks());
        task->startup();
        town_program::settle_size(*task, w, h);
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Editor);
        auto* seam = dynamic_cast<ui::EditorSeam*>(task->app().seams.editor.get());
        ASSERT_TRUE(seam);
        screen = seam->screen();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(task->app().editor_notice);
    }
    std::optional<gfx::Vec2> drawn(std::string_view text) const {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    void keys(std::initializer_list<char> letters) {
        for (char ch : letters) {
            gfx::input_mut().pressed.push_back(gfx::char_key(ch));
            gfx::input_mut().held.push_back(gfx::char_key(ch));
            ASSERT_TRUE(task->frame());
            gfx::input_mut().held.clear();
            ASSERT_TRUE(task->frame());
        }
    }
    void key(gfx::Key k) {
        gfx::input_mut().pressed.push_back(k);
        gfx::input_mut().held.push_back(k);
        ASSERT_TRUE(task->frame());
        gfx::input_mut().held.clear();
        ASSERT_TRUE(task->frame());
    }
    void shot(const std::string& name, int w, int h) {
        gfx::input_mut().mouse = {-50, -50};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(w, h), "ui/editor/" + name + ".png");
    }
    void close_notice() {
        const auto ok = drawn(i18n::tr_ctx("button", "OK"));
        ASSERT_TRUE(ok);
        click(*task, *ok);
        ASSERT_FALSE(task->app().editor_notice);
    }

    town_program::ProgramWindow window;
    ui::GfxHost host;
    std::optional<ui::Task> task;
    ed::EditorScreen* screen = nullptr;
};

TEST_F(EditorProgram, FromTheMainMenu) {
    open(1280, 800, "en");
    shot("editor_notice", 1280, 800);
    close_notice();

    // A stroke of coastal water, then the whole map and the overlays.
    screen->palette_state.surface = 1;
    keys({'T'});
    gfx::Input& in = gfx::input_mut();
    in.mouse = {300, 300};
    ASSERT_TRUE(task->frame());
    in.buttons_held = 1;
    in.buttons_pressed = 1;
    ASSERT_TRUE(task->frame());
    for (int i = 1; i <= 10; ++i) {
        in.mouse = {300.0f + 30.0f * i, 300.0f + 10.0f * i};
        ASSERT_TRUE(task->frame());
    }
    in.buttons_held = 0;
    in.buttons_released = 1;
    ASSERT_TRUE(task->frame());
    ASSERT_EQ(screen->doc.undo_list.size(), 1u);
    EXPECT_EQ(screen->doc.undo_list.back().label, "Paint terrain");
    key(gfx::Key::Home);
    keys({'G', 'H', 'R', 'V'});
    shot("editor_map", 1280, 800);

    // An army: its Leader and Troops tabs.
    screen->apply(c::PlaceArmy{20, 20}, std::nullopt);
    screen->doc.scenario.armies[0].name = "Grey Riders";
    screen->tools.selection = placed::Army{1};
    shot("editor_army_leader", 1280, 800);
    const auto troops = drawn("Troops");
    ASSERT_TRUE(troops);
    click(*task, *troops);
    shot("editor_army_troops", 1280, 800);

    // Ruins: the General tab, then Trade.
    screen->apply(c::PlaceBuilding{30, 30, 3, 3, 12, 12, 0}, std::nullopt);
    screen->tools.selection = placed::Building{1};
    screen->panel.tab = 0;
    shot("editor_building_general", 1280, 800);
    const auto trade = drawn("Trade");
    ASSERT_TRUE(trade);
    click(*task, *trade);
    shot("editor_building_trade_ruins", 1280, 800);

    // A lantern.
    screen->apply(c::PlacePoint{10, 12, true}, std::nullopt);
    screen->tools.selection = placed::Point{1};
    shot("editor_point", 1280, 800);
    EXPECT_TRUE(drawn("Lantern #1"));
}

TEST_F(EditorProgram, InRussianAtTheLargestTextSizeTheToolbarWraps) {
    open(800, 600, "ru");
    // The largest text size the options offer.
    task->app().settings.text_size = 1.5f;
    if (task->app().audio) task->app().audio->settings.text_size = 1.5f;
    ASSERT_TRUE(task->frame());
    close_notice();
    ASSERT_FLOAT_EQ(ui::display::TEXT_SIZE.load(), 1.5f);
    const auto exit = drawn(i18n::tr_ctx("button", "Exit"));
    ASSERT_TRUE(exit);
    EXPECT_GT(exit->y, 8.0f + 42.0f) << "Exit wraps onto a lower row";
    shot("editor_russian_wrapped", 800, 600);
}

TEST_F(EditorProgram, TheFindBarAndTheWindows) {
    open(1280, 800, "en");
    close_notice();
    screen->apply(c::PlaceArmy{20, 20}, std::nullopt);
    screen->doc.scenario.armies[0].name = "Grey Riders";
    screen->apply(c::PlaceArmy{24, 18}, std::nullopt);
    screen->doc.scenario.armies[1].name = "Grey Wolves of the northern marches and beyond";
    screen->find_bar = 0;
    screen->find_query = "grey";
    screen->find_next(false);
    shot("editor_find", 1280, 800);
    EXPECT_TRUE(drawn("2 found; Enter / F3: next, Shift: back"));
    screen->find_bar.reset();

    screen->modal = ed::modal::NewMap{3, 120, 80, 6};
    shot("editor_new_map", 1280, 800);
    screen->modal = ed::modal::Open{};
    shot("editor_open", 1280, 800);
    // A fixed folder: the run's own one is a fresh temporary.
    screen->user_maps = "/home/player/maps";
    screen->modal = ed::modal::SaveAs{"Grey march"};
    shot("editor_save_as", 1280, 800);
    screen->modal = ed::modal::TestPlay{};
    shot("editor_test_play", 1280, 800);
    screen->doc.scenario.armies[1].x = 500;
    screen->issues = screen->doc.issues(&screen->palette, screen->names);
    screen->modal = ed::modal::Check{};
    shot("editor_check", 1280, 800);
}

TEST_F(EditorProgram, TheMapCheckInRussian) {
    open(1280, 800, "ru");
    close_notice();
    screen->apply(c::PlaceArmy{20, 20}, std::nullopt);
    screen->apply(c::PlaceArmy{24, 18}, std::nullopt);
    screen->doc.scenario.armies[1].x = 500;
    screen->issues = screen->doc.issues(&screen->palette, screen->names);
    screen->modal = ed::modal::Check{};
    shot("editor_check_ru", 1280, 800);
    EXPECT_TRUE(
        drawn("Ошибок: 1, предупреждений: 2. С ошибками карту не сохранить. Щёлкните по "
              "строке, чтобы перейти к месту."));
}

}  // namespace
