// The options window in the running program (the real task and its frames
// in an offscreen window, the settings in a folder of the test's own): opened
// from the main menu, its edits kept in "audio.json" by Apply and read back
// by a second run, put back by Cancel, and the language row switching the
// window to Russian while it stays open; left by a load, the window leaves
// no snapshot for a later Cancel to put back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "../../input/input_fixture.h"
#include "../../shell/sdl_events.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "support/support.h"
#include "ui/core/frame_cap.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/display/display_mode.h"
#include "ui/install/game_import.h"
#include "ui/kit/widgets/popup.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace options_program_tests {

namespace mm = ui::main_menu;
using ui::audio::Settings;

class OptionsInProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui_test::open_offscreen(1000, 700));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::text_probe::detail::FORCE_ON.slot() = true;
        testing_support::write_file(tmp / "settings.json", R"({"language":"en"})");
        ui::language::reset_for_tests();
        mm::reset_options_state();
        ui::display::state() = {};
    }
    void TearDown() override {
        task.reset();
        ui::display::state() = {};
        ui::game_import::TARGET.slot().reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        mm::reset_options_state();
        gfx::input_mut() = {};
        gfx::close_window();
    }

    // A run of the program from its start to its first frame.
    void start() {
        task.reset();
        ui::TaskHooks h = ui_test::quiet_hooks(
            [](ui::App&, std::string_view reason) { ADD_FAILURE() << "exit: " << reason; });
        task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"}, std::move(h));
        task->startup();
        // The window's two start-up nudges (a resize 0.3 s and 0.8 s in)
        // would move the buttons between a press and its release.
        ui::display::state().nudges = 2;
        ASSERT_TRUE(task->frame());
    }

    // One frame with the left button going down or coming up at a point.
    void frame(std::optional<gfx::Vec2> press = {}, std::optional<gfx::Vec2> release = {}) {
        gfx::Input& in = gfx::input_mut();
        in.buttons_pressed = in.buttons_released = in.buttons_held = 0;
        if (press) {
            in.mouse = *press;
            in.buttons_pressed = in.buttons_held = 1;
        } else if (release) {
            in.mouse = *release;
            in.buttons_released = 1;
        }
        ASSERT_TRUE(task->frame());
    }
    void click(gfx::Vec2 at) {
        frame(at);
        frame({}, at);
        frame();  // settled: the pointer's button up a whole frame
    }
    // The middle of a text the last frame drew.
    std::optional<gfx::Vec2> text_at(std::string_view text) const {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    // Clicks a text the last frame drew.
    ::testing::AssertionResult click_text(std::string_view text) {
        const auto at = text_at(text);
        if (!at) return ::testing::AssertionFailure() << "\"" << text << "\" not drawn";
        click(*at);
        return ::testing::AssertionSuccess();
    }
    void key(gfx::Key k) {
        ui_test::press_key(k);
        frame();
        ui_test::release_key(k);
        frame();
    }
    // The frame rate counter was drawn in the last frame.
    bool fps_drawn() const {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with("FPS ")) return true;
        return false;
    }
    bool on_options() { return task->app().screen.is<ui::screens::Options>(); }
    void open_options() {
        const gfx::Rect item = mm::oval_rect(2);
        click({item.x + item.w / 2, item.y + item.h / 2});
        ASSERT_TRUE(on_options());
    }
    // Clicks the value button of the row labelled `label`: the nearest text
    // right of the label on its line.
    ::testing::AssertionResult click_row(std::string_view label) {
        const ui::text_probe::Drawn* l = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == label) l = l ? l : &d;
        if (!l) return ::testing::AssertionFailure() << "\"" << label << "\" not drawn";
        const ui::text_probe::Drawn* v = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.x <= l->x + l->width || std::abs(d.y - l->y) > 14.0f * ui::chrome::k()) continue;
            if (!v || d.x < v->x) v = &d;
        }
        if (!v) return ::testing::AssertionFailure() << "no button beside \"" << label << "\"";
        click({v->x + v->width / 2, v->y - v->ascent / 2});
        return ::testing::AssertionSuccess();
    }
    // Drags the music slider's knob to the fraction `t` of its row (the
    // track takes the row's right half).
    void move_music(float t) {
        const auto label = std::string(i18n::tr("Background music volume"));
        const ui::text_probe::Drawn* l = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == label) l = l ? l : &d;
        ASSERT_TRUE(l);
        const float k = ui::chrome::k();
        const gfx::Vec2 at{l->x - 8.0f * k + t * 572.0f * k, l->y - l->ascent / 2};
        frame(at);
        frame({}, at);
        frame();
    }

    testing_support::TempDir tmp;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", tmp.path().string()};
    ui::GfxHost host;
    std::unique_ptr<ui::Task> task;
};

TEST_F(OptionsInProgram, ApplyKeepsTheEditsForTheNextRunAndCancelPutsThemBack) {
    start();
    ASSERT_TRUE(task->app().screen.is<ui::screens::MainMenu>());
    open_options();
    const Settings before = task->app().settings;
    move_music(0.85f);
    ASSERT_TRUE(click_text("Map"));
    ASSERT_TRUE(click_row("Frame rate cap"));
    ASSERT_TRUE(click_row("Map view"));
    const Settings edited = task->app().settings;
    EXPECT_NE(edited.music_volume, before.music_volume);
    EXPECT_FLOAT_EQ(edited.music_volume * 100, std::round(edited.music_volume * 100));
    EXPECT_EQ(edited.frame_cap, 30u);
    EXPECT_TRUE(edited.map_tilt);
    // Live before Apply: the frame pacer and the map view already follow.
    EXPECT_EQ(ui::frame_cap::SETTING.load(), 30u);
    EXPECT_TRUE(ui::display::map_switches().tilt_view);
    ASSERT_TRUE(click_text(std::string(i18n::tr("Apply"))));
    EXPECT_TRUE(task->app().screen.is<ui::screens::MainMenu>());
    frame();
    const Settings stored = Settings::load();
    EXPECT_EQ(stored.music_volume, edited.music_volume);
    EXPECT_EQ(stored.frame_cap, 30u);
    EXPECT_TRUE(stored.map_tilt);

    // A second run reads them and applies them from its first frame.
    start();
    EXPECT_EQ(task->app().settings.music_volume, edited.music_volume);
    EXPECT_EQ(task->app().settings.frame_cap, 30u);
    EXPECT_TRUE(task->app().settings.map_tilt);
    EXPECT_EQ(ui::frame_cap::SETTING.load(), 30u);
    EXPECT_TRUE(ui::display::map_switches().tilt_view);

    // Edits are written while the window is open; Cancel writes the old ones back.
    open_options();
    move_music(0.65f);
    ASSERT_TRUE(click_text("Map"));
    ASSERT_TRUE(click_row("Frame rate cap"));
    ASSERT_TRUE(click_row("Map view"));
    frame();
    const Settings live = Settings::load();
    EXPECT_NE(live.music_volume, edited.music_volume);
    EXPECT_EQ(live.frame_cap, 60u);
    EXPECT_TRUE(live.map_first_person);
    ASSERT_TRUE(click_text(std::string(i18n::tr("Cancel"))));
    EXPECT_TRUE(task->app().screen.is<ui::screens::MainMenu>());
    frame();
    const Settings back = Settings::load();
    EXPECT_EQ(back.music_volume, edited.music_volume);
    EXPECT_EQ(back.frame_cap, 30u);
    EXPECT_TRUE(back.map_tilt);
    EXPECT_FALSE(back.map_first_person);
    EXPECT_EQ(back, stored);
}

TEST_F(OptionsInProgram, TheLanguageRowTurnsTheOpenWindowRussian) {
    start();
    open_options();
    ASSERT_TRUE(text_at("Apply"));
    ASSERT_TRUE(click_text("English"));
    ASSERT_TRUE(click_text("Русский"));
    frame();
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    EXPECT_TRUE(on_options()) << "the window stays open";
    EXPECT_TRUE(text_at("Применить"));
    EXPECT_TRUE(text_at("Громкость фоновой музыки"));
    EXPECT_FALSE(text_at("Apply"));
    EXPECT_NE(testing_support::read_file(tmp / "settings.json").find("\"ru\""), std::string::npos);
}

// While the game import's window is up the options give the screen to it:
// the window comes back when the import's window goes.
TEST_F(OptionsInProgram, AGameImportsWindowHasTheScreenAlone) {
    start();
    open_options();
    ASSERT_TRUE(text_at("Apply"));
    ui::game_import::MODAL.slot() = ui::game_import::Notice{{"The game was updated."}};
    frame();
    EXPECT_TRUE(text_at("The game was updated."));
    EXPECT_FALSE(text_at("Apply"));
    EXPECT_TRUE(on_options());
    ui::game_import::MODAL.slot().reset();
    frame();
    EXPECT_TRUE(text_at("Apply"));
}

// Taps whose press and release reach the program within one frame, as a
// quick touchpad tap does on a slow frame: the main menu's Options, the
// language button's list opening and staying open, a language picked in it.
TEST_F(OptionsInProgram, TapsWithinOneFrameAnswer) {
    start();
    const auto tap = [&](gfx::Vec2 at) {
        sdl_events::mouse(at, true);
        sdl_events::mouse(at, false);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task->frame());
    };
    const gfx::Rect item = mm::oval_rect(2);
    tap({item.x + item.w / 2, item.y + item.h / 2});
    ASSERT_TRUE(on_options());
    const auto english = text_at("English");
    ASSERT_TRUE(english);
    tap(*english);
    EXPECT_TRUE(ui::widgets::POPUP.slot().has_value()) << "the list opens";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(task->frame());
    EXPECT_TRUE(ui::widgets::POPUP.slot().has_value()) << "and stays open";
    const auto russian = text_at("Русский");
    ASSERT_TRUE(russian);
    tap(*russian);
    EXPECT_FALSE(ui::widgets::POPUP.slot().has_value());
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    EXPECT_TRUE(on_options());
}

// "Show FPS" ticked in the Options (the main menu's, or the game's), then a
// quick load (F9) or the latest autosave (F10) takes the window away: in the
// loaded game the Options opened from the bar and closed by Cancel or Escape,
// with nothing changed, keep the tick, in "audio.json" and on the screen.
TEST_F(OptionsInProgram, LeftByALoadTheOptionsLeaveNoSnapshotBehind) {
    struct Case {
        const char* what;
        bool in_game;
        gfx::Key load;
        bool by_escape;
    };
    const Case cases[] = {
        {"the main menu's, F9, Cancel", false, gfx::Key::F9, false},
        {"the main menu's, F10, Escape", false, gfx::Key::F10, true},
        {"the game's, F9, Cancel", true, gfx::Key::F9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A home of its own: no settings or sessions of the case before.
        task.reset();
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
            if (entry.path().filename() != "settings.json") std::filesystem::remove_all(entry);
        start();
        ui::App& app = task->app();
        ASSERT_FALSE(app.settings.show_fps);
        // A quick save and an autosave of earlier games in this home.
        const auto games = rules::save::games_dir();
        ASSERT_TRUE(games);
        const rules::game::Game saved = rules::game::new_game(app.builtin, 0);
        const auto quick = rules::save::quick_save(*games, saved);
        ASSERT_TRUE(quick);
        ASSERT_TRUE(rules::save::write(*games, true, "auto", saved));
        rules::save::finish_pending_writes();
        const auto in_game_options = [&] {
            ASSERT_TRUE(click_text("Opt"));
            ASSERT_TRUE(app.screen.is<ui::screens::Settings>()) << app.screen.label();
        };
        if (c.in_game) {
            app.load_request = quick->string();
            for (int i = 0; i < 3; ++i) frame();
            ASSERT_TRUE(app.game);
            in_game_options();
            if (HasFatalFailure()) return;
        } else {
            open_options();
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(click_text("Show FPS"));
        frame();
        ASSERT_TRUE(app.settings.show_fps);
        ASSERT_TRUE(Settings::load().show_fps) << "live";

        key(c.load);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_TRUE(app.game);
        ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
        in_game_options();
        if (HasFatalFailure()) return;
        if (c.by_escape) {
            key(gfx::Key::Escape);
        } else {
            ASSERT_TRUE(click_text(std::string(i18n::tr("Cancel"))));
        }
        frame();
        EXPECT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
        EXPECT_TRUE(app.settings.show_fps);
        EXPECT_TRUE(Settings::load().show_fps);
        EXPECT_TRUE(fps_drawn()) << "the frame rate counter";
    }
}

}  // namespace options_program_tests
}  // namespace
