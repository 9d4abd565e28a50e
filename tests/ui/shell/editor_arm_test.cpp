// The app's editor arm with the real editor screen in an offscreen window:
// the notice holds the input, a test play reaches the world map and comes
// back to the same map, camera, selection, history and status, and Exit on
// a changed map asks first and then leads to the main menu; an install that
// arrives meanwhile reaches the open editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/command.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/fake_host.h"
#include "ui/core/frame_state.h"
#include "ui/editor/screen.h"
#include "ui/games/test_install.h"
#include "ui/input/input.h"
#include "ui/install/game_import.h"
#include "ui/kit/widgets/popup.h"
#include "ui/shell/app/app.h"

namespace {

namespace ed = ui::editor;
using Id = ui::ScreenId;

class EditorArm : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(1280, 800)); }
    static void TearDownTestSuite() { gfx::close_window(); }

    void SetUp() override {
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
        app.builtin =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        app.content = app.builtin;
        app.continue_checked = true;
        app.play = [](std::string_view, std::string_view) {};
    }
    void TearDown() override {
        gfx::input_mut() = {};
        ui::input::HELD.slot() = false;
        ui::frame_state::SCREEN.slot() = {};
    }
    void frame() {
        app.frame(host);
        gfx::input_mut().begin_frame();
    }
    void click(gfx::Vec2 at) {
        gfx::Input& in = gfx::input_mut();
        in.mouse = at;
        frame();
        in.mouse = at;
        in.buttons_held = 1;
        in.buttons_pressed = 1;
        frame();
        in.mouse = at;
        in.buttons_held = 0;
        in.buttons_released = 1;
        frame();
    }
    // Where the toolbar puts a button.
    static gfx::Vec2 toolbar(std::size_t index) {
        std::vector<std::string_view> labels;
        for (std::string_view l : {"New", "Open", "Save", "Save as", "Save to game folder", "Undo",
                                   "Redo", "Settings", "Events", "Check", "Test play", "Exit"})
            labels.push_back(i18n::tr_ctx("button", l));
        const ed::Slot s = ed::toolbar_layout(labels, 1280, 1).slots[index];
        return {s.x + s.width / 2, 8 + 14};
    }

    ui_test::FakeHost host;
    ui::App app;
    // The editor the app keeps while it is open.
    ed::EditorScreen* editor() { return app.editor_screen.get(); }
};

TEST_F(EditorArm, TheNoticeHoldsInputThenATestPlayComesBackToTheSameEditor) {
    app.open_editor();
    ASSERT_EQ(app.screen.id(), Id::Editor);
    ASSERT_TRUE(editor());
    ed::EditorScreen* screen = editor();
    // Under the notice a key reaches nothing.
    gfx::input_mut().pressed.push_back(gfx::char_key('T'));
    gfx::input_mut().held.push_back(gfx::char_key('T'));
    frame();
    EXPECT_TRUE(app.editor_notice);
    EXPECT_TRUE(std::holds_alternative<editor::tools::tool::Pick>(screen->tools.tool));
    gfx::input_mut() = {};
    app.editor_notice = false;

    ASSERT_TRUE(screen->doc.apply_merging(editor::command::PlaceArmy{20, 20}, std::nullopt));
    screen->tools.selection = editor::doc::placed::Army{1};
    frame();
    ASSERT_TRUE(screen->cam);
    screen->cam->pan = {12.5f, 7.5f};
    screen->status = "kept";
    const std::size_t steps = screen->doc.undo_list.size();

    // Test play, Knight.
    click(toolbar(10));
    ASSERT_TRUE(screen->modal);
    // Knight: the first hero button of the 560 x 230 window at (360, 285).
    click({380 + 80, 285 + 102 + 22});
    EXPECT_EQ(app.screen.id(), Id::WorldMap);
    EXPECT_TRUE(app.test_play);
    ASSERT_TRUE(app.game);

    std::optional<ui::Screen> next = ui::Screen(ui::screens::MainMenu{});
    EXPECT_FALSE(app.test_play_return(next));
    EXPECT_EQ(app.screen.id(), Id::Editor);
    ASSERT_EQ(editor(), screen) << "the same editor";
    EXPECT_EQ(screen->doc.undo_list.size(), steps);
    EXPECT_EQ(screen->doc.scenario.armies.size(), 1u);
    EXPECT_EQ(screen->tools.selection,
              std::optional<editor::doc::Placed>(editor::doc::placed::Army{1}));
    EXPECT_FLOAT_EQ(screen->cam->pan.x, 12.5f);
    EXPECT_FLOAT_EQ(screen->cam->pan.y, 7.5f);
    EXPECT_EQ(screen->status, "kept");
}

TEST_F(EditorArm, ExitOnAChangedMapAsksThenLeadsToTheMainMenu) {
    app.open_editor();
    app.editor_notice = false;
    frame();
    click(toolbar(11));
    ASSERT_TRUE(editor());
    ASSERT_TRUE(editor()->modal);
    EXPECT_TRUE(std::holds_alternative<ed::modal::Confirm>(*editor()->modal));
    EXPECT_EQ(app.screen.id(), Id::Editor);
    // Yes: the second foot button from the right of the 560 x 200 window at (360, 300).
    click({650 + 60, 300 + 200 - 14 - 20});
    EXPECT_EQ(app.screen.id(), Id::MainMenu);
    EXPECT_FALSE(app.editor);
    EXPECT_FALSE(editor());
    // Opened again: a new editor.
    app.open_editor();
    ASSERT_TRUE(editor());
    EXPECT_TRUE(editor()->doc.undo_list.empty());
}

// An install that arrives while the editor is open (as a test play's first
// frame may bring it) reaches the editor: its maps folder, name lists and
// content; the map being edited, its history and the camera stay.
TEST_F(EditorArm, AnInstallArrivingInATestPlayReachesTheSameEditor) {
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
    testing_support::TempDir tmp;
    test_install::write(tmp / "ka", test_install::with_tutorial());
    app.open_editor();
    app.editor_notice = false;
    ed::EditorScreen* screen = editor();
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->game_maps);
    ASSERT_FALSE(screen->install_names);
    ASSERT_TRUE(screen->doc.apply_merging(editor::command::PlaceArmy{20, 20}, std::nullopt));
    frame();
    ASSERT_TRUE(screen->cam);
    screen->cam->pan = {12.5f, 7.5f};
    const std::size_t steps = screen->doc.undo_list.size();
    click(toolbar(10));
    click({380 + 80, 285 + 102 + 22});
    ASSERT_TRUE(app.test_play);

    {
        testing_support::EnvVar ka{"MORVEK_KA_DIR", (tmp / "ka").string()};
        testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (tmp / "config").string()};
        app.reload_install();
    }
    ka::install::clear_base_dir();
    ASSERT_TRUE(app.install_present());
    std::optional<ui::Screen> next = ui::Screen(ui::screens::MainMenu{});
    EXPECT_FALSE(app.test_play_return(next));
    ASSERT_EQ(editor(), screen) << "the same editor";
    EXPECT_EQ(screen->game_maps, std::optional<std::filesystem::path>(tmp / "ka" / "Maps_Rus"));
    ASSERT_TRUE(screen->install_names);
    ASSERT_EQ(screen->install_names->units.size(), 3u);
    EXPECT_EQ(screen->content, app.content);
    EXPECT_EQ(screen->doc.undo_list.size(), steps);
    EXPECT_EQ(screen->doc.scenario.armies.size(), 1u);
    EXPECT_FLOAT_EQ(screen->cam->pan.x, 12.5f);
    ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
}

}  // namespace
