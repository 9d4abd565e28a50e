// A map test-played from the map editor or the studio, in the app's real task
// in an offscreen window over the fixture install, driven by pushed SDL
// events: left by the in-game menu's "Quit the game" or by a battle's quit,
// the play leads back to the tool with its unsaved work on screen (the
// studio's notice that the saved files played, open in its Output tab), the
// process runs on and the tool's Exit asks about the work. A map the editor
// saved into the game's maps folder is listed and picked by New game once
// the editor is left, with or without a test play between. The window's
// close asks the tool's own question about unsaved work, from a test play
// too, with a list the editor left open folded first; a quit request ends
// the run at once. The in-game Restart plays the map under way again and
// stays a test play. The studio's F5 takes the field being typed in first.
// Without MORVEK_KA_DIR, the tools opened on the command line find the
// install the remembered-install file names.
// A play's save of a package edited since is refused as such.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../games/install_task.h"
#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "../text/drawn_beside.h"
#include "../windows/town/town_program.h"
#include "editor/command.h"
#include "editor/doc.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "ka/kam.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/editor/screen.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/studio/screen.h"
#include "ui/text/text_probe.h"

namespace {
namespace tool_test_play_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;

enum class Tool : std::uint8_t { Editor, Studio };

// The program's arguments: the editor starts on its own flag, the rest from
// the main menu.
std::vector<std::string> arguments(bool editor) {
    return editor ? std::vector<std::string>{"morvek", "--editor"}
                  : std::vector<std::string>{"morvek"};
}
enum class Way : std::uint8_t { MenuQuit, BattleQuit };
// The window's close and a quit request, as SDL sends them.
enum class Ask : std::uint8_t { WindowClose, Quit };

struct Row {
    const char* name;
    Tool tool;
    Way way;
};

class ToolTestPlay : public install_task::InstallTask {
  public:
    // The fixture install with the militiaman (unit 4) the example package's
    // guards and raiders are; the clock steps a sixtieth a frame.
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        auto install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        set_up(install);
    }
    void TearDown() override {
        ui::battle_view::reap_workers(true);
        InstallTask::TearDown();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        ui::clock::FRAMES.store(0);
    }
    ui::TaskHooks hooks() {
        return ui_test::quiet_hooks(
            [this](ui::App&, std::string_view reason) { exits.emplace_back(reason); });
    }
    static void frames(ui::Task& task, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task.frame());
    }
    // The first text drawn in the last frame that starts with `start`.
    static std::optional<std::string> drawn_starting(std::string_view start) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(start)) return d.text;
        return std::nullopt;
    }
    // Just inside the start of the drawn text.
    static std::optional<gfx::Vec2> start_of(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    static void type(ui::Task& task, const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        sdl_events::push(e);
        frames(task, 3);
    }
    static void press(ui::Task& task, std::string_view label) {
        std::optional<gfx::Vec2> at;
        for (int i = 0; i < 10 && !at; ++i) {
            ASSERT_TRUE(task.frame());
            at = drawn(label);
        }
        ASSERT_TRUE(at) << label;
        click(task, *at);
    }

    // The editor of --editor, its notice closed.
    static void open_editor(ui::Task& task) {
        task.startup();
        for (int i = 0; i < 60 && !drawn(i18n::tr_ctx("button", "OK")); ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ScreenId::Editor);
        ASSERT_TRUE(task.app().editor_notice);
        press(task, i18n::tr_ctx("button", "OK"));
        ASSERT_FALSE(task.app().editor_notice);
    }
    // A stroke of lava over the new map, and the status line of its first cell.
    static std::string paint_lava(ui::Task& task) {
        ui::editor::EditorScreen& editor = *task.app().editor_screen;
        editor.palette_state.surface = 3;
        tap(task, SDLK_t);
        sdl_events::drag(STROKE, {STROKE.x + 60, STROKE.y + 20}, [&](int n) { frames(task, n); });
        return hovered(task);
    }
    static std::string hovered(ui::Task& task) {
        sdl_events::mouse(STROKE, std::nullopt);
        for (int i = 0; i < 2; ++i)
            if (!task.frame()) return "the program ended";
        return drawn_starting("(").value_or("no cell's line");
    }
    // Test play with the Knight.
    static void editor_play(ui::Task& task) {
        press(task, i18n::tr_ctx("button", "Test play"));
        press(task, i18n::tr_ctx("button", "Knight"));
        ASSERT_EQ(task.app().screen.id(), ScreenId::WorldMap);
        ASSERT_TRUE(task.app().test_play);
    }

    ui::studio::StudioScreen& studio(ui::Task& task) { return *task.app().studio_state.screen; }
    void settle(ui::Task& task) {
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task.frame());
            const ui::studio::StudioScreen& s = studio(task);
            if (s.map.shown() && !s.build_wanted && s.fast_gen == s.requested_gen &&
                s.slow_gen == s.requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not settle";
    }
    // The studio from the main menu's Editor entry on a copy of the example
    // package.
    void open_studio(ui::Task& task) {
        const fs::path copy = dir / "pack";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        testing_support::write_file(dir / "saves" / "audio.json",
                                    R"({"studio_package":")" + copy.string() + "\"}");
        task.startup();
        press(task, i18n::tr("Editor"));
        ASSERT_EQ(task.app().screen.id(), ScreenId::Studio);
        settle(task);
    }
    // The Story workspace's Dialogs tab.
    static void show_dialogs(ui::Task& task) {
        sdl_events::chord(SDLK_2, {SDLK_LALT}, [&](int n) { frames(task, n); });
        press(task, i18n::tr("Dialogs"));
        frames(task, 3);
    }
    // The caret put before the first letter of the drawn `text`.
    static void click_start_of(ui::Task& task, std::string_view text) {
        const auto at = start_of(text);
        ASSERT_TRUE(at) << text;
        click(task, *at);
    }
    // The studio, its dialog's title typed into and left.
    void open_studio_with_an_edited_title(ui::Task& task) {
        open_studio(task);
        ASSERT_FALSE(HasFatalFailure());
        show_dialogs(task);
        ASSERT_NO_FATAL_FAILURE(click_start_of(task, "Welcome"));
        sdl_events::key(SDLK_z, true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = 'z';
        sdl_events::push(e);
        sdl_events::key(SDLK_z, false);
        frames(task, 3);
        press(task, i18n::tr("Speaker"));
        settle(task);
    }
    void studio_play(ui::Task& task) {
        tap(task, SDLK_F5);
        for (int i = 0; i < 10 && task.app().screen.id() != ScreenId::WorldMap; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ScreenId::WorldMap) << studio(task).log.back();
        ASSERT_TRUE(task.app().studio_play);
        // The story's welcome first, as a player answers it.
        for (int i = 0; i < 60 && task.app().dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().dialogs.size(), 1u);
        tap(task, SDLK_RETURN);
        for (int i = 0; i < 10 && !task.app().dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.app().dialogs.empty());
    }

    // Leaves the running test play as `way` says, and frames until `tool`
    // is shown again or the program ends.
    static void leave(ui::Task& task, Way way, ScreenId tool) {
        ui::App& app = task.app();
        if (way == Way::MenuQuit) {
            tap(task, SDLK_ESCAPE);
            for (int i = 0; i < 10 && app.screen.id() != ScreenId::Menu; ++i)
                ASSERT_TRUE(task.frame());
            ASSERT_EQ(app.screen.id(), ScreenId::Menu);
            std::optional<gfx::Vec2> quit;
            for (int i = 0; i < 10 && !quit; ++i) {
                ASSERT_TRUE(task.frame());
                quit = drawn(i18n::tr("Quit the game"));
            }
            ASSERT_TRUE(quit);
            sdl_events::mouse(*quit, std::nullopt);
            ASSERT_TRUE(task.frame());
            sdl_events::mouse(*quit, true);
            ASSERT_TRUE(task.frame());
            sdl_events::mouse(*quit, false);
        } else {
            town_program::meet_nearest_army(app);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(app.screen.id(), ScreenId::Battle);
            ASSERT_TRUE(task.frame());
            // The quit a battle's way out stores for the app (no button of
            // the battle's exit window offers it).
            auto* battle = app.screen.get<ui::screens::Battle>();
            ASSERT_TRUE(battle && battle->view);
            battle->view->exit_choice = 0;
        }
        for (int i = 0; i < 10 && app.screen.id() != tool; ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), tool);
    }

    static void push(Ask ask) {
        SDL_Event e{};
        if (ask == Ask::WindowClose) {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
        } else {
            e.type = SDL_QUIT;
        }
        sdl_events::push(e);
    }
    // Frames until the program ends, at most `n`; whether it ended.
    static bool ends_within(ui::Task& task, int n) {
        for (int i = 0; i < n; ++i)
            if (!task.frame()) return true;
        return false;
    }
    // A click at `at` that may end the program; whether it did.
    static bool click_ends(ui::Task& task, gfx::Vec2 at) {
        sdl_events::mouse(at, std::nullopt);
        if (!task.frame()) return true;
        sdl_events::mouse(at, true);
        if (!task.frame()) return true;
        sdl_events::mouse(at, false);
        return ends_within(task, 3);
    }
    static std::string_view question(Tool tool) {
        return tool == Tool::Editor ? i18n::tr("The map has unsaved changes. Discard them?")
                                    : i18n::tr("Save the changed files before leaving?");
    }
    // Frames until the tool's question is drawn, at most ten; whether it was.
    static bool asks(ui::Task& task, Tool tool) {
        for (int i = 0; i < 10; ++i) {
            if (!task.frame()) return false;
            if (drawn(question(tool))) return true;
        }
        return false;
    }
    // The place of the question's button: the editor's Cancel or Yes, the
    // studio's Cancel or Discard.
    std::optional<gfx::Vec2> answer(ui::Task& task, Tool tool, bool leave) {
        if (tool == Tool::Editor) return drawn(i18n::tr_ctx("button", leave ? "Yes" : "Cancel"));
        const auto& at = studio(task).drawn;
        const auto it = at.find(leave ? "discard" : "cancel");
        if (it == at.end()) return std::nullopt;
        return gfx::Vec2{it->second.first, it->second.second};
    }

    std::vector<std::string> exits;
    bool shot_ = false;
    double step_ = 1.0 / 60;
    static constexpr gfx::Vec2 STROKE{300, 300};
    testing_support::EnvVar maps{"MORVEK_MAPS_DIR", (dir / "maps").string()};
};

class QuitFromATestPlay : public ToolTestPlay, public ::testing::WithParamInterface<Row> {};

TEST_P(QuitFromATestPlay, LeadsBackToTheToolWithItsWork) {
    const Row row = GetParam();
    ui::GfxHost host;
    ui::Task task(host, arguments(row.tool == Tool::Editor), hooks());
    ui::App& app = task.app();
    if (row.tool == Tool::Editor) {
        open_editor(task);
        const std::string lava = paint_lava(task);
        ASSERT_NE(lava.find(i18n::tr("Lava fields")), std::string::npos) << lava;
        ASSERT_TRUE(drawn_starting("* "));
        // An army to meet, of five militiamen; the status line counts it.
        ui::editor::EditorScreen& shown = *app.editor_screen;
        shown.apply(editor::command::PlaceArmy{40, 40}, std::nullopt);
        shown.doc.scenario.armies[0].troops[0] = {4, 0, 5};
        const std::string painted = hovered(task);
        ASSERT_NE(painted.find("armies 1"), std::string::npos) << painted;
        editor_play(task);
        leave(task, row.way, ScreenId::Editor);
        ASSERT_EQ(app.editor_screen.get(), &shown) << "the same editor";

        EXPECT_EQ(hovered(task), painted);
        EXPECT_TRUE(drawn_starting("* ")) << "the unsaved mark";
        press(task, i18n::tr_ctx("button", "Exit"));
        ASSERT_TRUE(task.frame());
        EXPECT_TRUE(drawn(i18n::tr("The map has unsaved changes. Discard them?")));
        EXPECT_EQ(app.screen.id(), ScreenId::Editor);
    } else {
        open_studio_with_an_edited_title(task);
        ASSERT_TRUE(drawn("zWelcome"));
        ASSERT_TRUE(drawn(i18n::tr("Unsaved changes")));
        studio_play(task);
        leave(task, row.way, ScreenId::Studio);

        frames(task, 3);
        EXPECT_TRUE(drawn("zWelcome")) << "the edited title";
        EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
        // The play's notice, in the Output tab the bottom panel opened on.
        const auto output = drawn(i18n::tr("Output"));
        const auto notice =
            drawn(i18n::tr("Playing the saved files; unsaved edits are not in the game."));
        ASSERT_TRUE(output);
        ASSERT_TRUE(notice) << "the notice drawn";
        EXPECT_GT(notice->y, output->y) << "under the panel's tabs";
        ASSERT_TRUE(studio(task).drawn.contains("exit"));
        const auto [x, y] = studio(task).drawn.at("exit");
        click(task, {x, y});
        ASSERT_TRUE(task.frame());
        EXPECT_TRUE(studio(task).confirm_exit);
        EXPECT_TRUE(drawn(i18n::tr("Save the changed files before leaving?")));
        EXPECT_EQ(app.screen.id(), ScreenId::Studio);
    }
    EXPECT_FALSE(app.game);
    EXPECT_TRUE(exits.empty()) << exits.front();
}

INSTANTIATE_TEST_SUITE_P(Rows, QuitFromATestPlay,
                         ::testing::Values(Row{"EditorMenuQuit", Tool::Editor, Way::MenuQuit},
                                           Row{"EditorBattleQuit", Tool::Editor, Way::BattleQuit},
                                           Row{"StudioMenuQuit", Tool::Studio, Way::MenuQuit},
                                           Row{"StudioBattleQuit", Tool::Studio, Way::BattleQuit}),
                         [](const auto& run) { return std::string(run.param.name); });

// F5 with the dialog's title typed in and not left: the typing is taken
// first, so the game plays the saved title, the play's notice is written to
// Output and the studio counts the typing as unsaved.
TEST_F(ToolTestPlay, StudioPlayTakesTheTypingFirst) {
    ui::GfxHost host;
    ui::Task task(host, arguments(false), hooks());
    open_studio(task);
    ASSERT_FALSE(HasFatalFailure());
    show_dialogs(task);
    ASSERT_NO_FATAL_FAILURE(click_start_of(task, "Welcome"));
    type(task, "Hi ");
    ASSERT_TRUE(drawn("Hi Welcome")) << "typed";
    ASSERT_FALSE(drawn(i18n::tr("Unsaved changes")));

    tap(task, SDLK_F5);
    ui::App& app = task.app();
    for (int i = 0; i < 10 && app.screen.id() != ScreenId::WorldMap; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << studio(task).log.back();
    for (int i = 0; i < 60 && app.dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.dialogs.size(), 1u);
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(drawn("Welcome")) << "the saved title";
    EXPECT_FALSE(drawn("Hi Welcome"));
    tap(task, SDLK_RETURN);
    for (int i = 0; i < 10 && !app.dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
    leave(task, Way::MenuQuit, ScreenId::Studio);

    frames(task, 3);
    EXPECT_TRUE(drawn("Hi Welcome")) << "the typed title";
    EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
    EXPECT_TRUE(drawn(i18n::tr("Playing the saved files; unsaved edits are not in the game.")))
        << "the notice in Output";
    EXPECT_TRUE(exits.empty()) << exits.front();
}

// The window's close and a quit request (what a signal or the session's end
// gives), pushed as SDL sends them, over a tool with or without unsaved
// work, in the tool or in its test play.
struct CloseRow {
    const char* name;
    Tool tool;
    bool edited;
    bool played;
    Ask ask;
};

class CloseTheWindow : public ToolTestPlay, public ::testing::WithParamInterface<CloseRow> {
  public:
    // The tool's unsaved work as drawn: the painted cell and the title's
    // mark, or the edited title and the studio's mark.
    void expect_work_drawn(ui::Task& task, Tool tool) {
        if (tool == Tool::Editor) {
            const std::string cell = hovered(task);
            EXPECT_NE(cell.find(i18n::tr("Lava fields")), std::string::npos) << cell;
            EXPECT_TRUE(drawn_starting("* ")) << "the unsaved mark";
        } else {
            frames(task, 3);
            EXPECT_TRUE(drawn("zWelcome")) << "the edited title";
            EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
        }
    }
};

TEST_P(CloseTheWindow, AsksWhereTheToolsExitAsks) {
    const CloseRow row = GetParam();
    ui::GfxHost host;
    ui::Task task(host, arguments(row.tool == Tool::Editor), hooks());
    ui::App& app = task.app();
    const ScreenId tool = row.tool == Tool::Editor ? ScreenId::Editor : ScreenId::Studio;
    if (row.tool == Tool::Editor) {
        open_editor(task);
        if (row.edited) {
            (void)paint_lava(task);
        } else {
            press(task, i18n::tr_ctx("button", "Save to game folder"));
            press(task, i18n::tr_ctx("button", "Yes"));
            frames(task, 2);
            ASSERT_FALSE(drawn_starting("* ")) << "saved";
        }
        if (row.played) editor_play(task);
    } else {
        if (row.edited) {
            open_studio_with_an_edited_title(task);
        } else {
            open_studio(task);
        }
        if (row.played) studio_play(task);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(exits.empty()) << exits.front();

    push(row.ask);
    if (row.ask == Ask::Quit || !row.edited) {
        EXPECT_TRUE(ends_within(task, 3));
        EXPECT_EQ(exits, std::vector<std::string>{"window closed or quit requested"});
        return;
    }
    // The question, over the tool the test play went back to.
    ASSERT_FALSE(ends_within(task, 2)) << exits.front();
    EXPECT_EQ(app.screen.id(), tool);
    EXPECT_FALSE(app.game);
    EXPECT_TRUE(asks(task, row.tool));
    // Cancel stays with the work.
    const auto cancel = answer(task, row.tool, false);
    ASSERT_TRUE(cancel);
    ASSERT_FALSE(click_ends(task, *cancel)) << exits.front();
    EXPECT_FALSE(drawn(question(row.tool)));
    expect_work_drawn(task, row.tool);
    EXPECT_EQ(app.screen.id(), tool);
    EXPECT_TRUE(exits.empty()) << exits.front();
    // Closed again, and left.
    push(row.ask);
    ASSERT_FALSE(ends_within(task, 2)) << exits.front();
    EXPECT_TRUE(asks(task, row.tool));
    const auto leave = answer(task, row.tool, true);
    ASSERT_TRUE(leave);
    EXPECT_TRUE(click_ends(task, *leave));
    EXPECT_EQ(exits, std::vector<std::string>{"window closed or quit requested"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CloseTheWindow,
    ::testing::Values(CloseRow{"EditorClose", Tool::Editor, true, false, Ask::WindowClose},
                      CloseRow{"EditorPlayClose", Tool::Editor, true, true, Ask::WindowClose},
                      CloseRow{"EditorQuit", Tool::Editor, true, false, Ask::Quit},
                      CloseRow{"EditorPlayQuit", Tool::Editor, true, true, Ask::Quit},
                      CloseRow{"SavedEditorClose", Tool::Editor, false, false, Ask::WindowClose},
                      CloseRow{"StudioClose", Tool::Studio, true, false, Ask::WindowClose},
                      CloseRow{"StudioPlayClose", Tool::Studio, true, true, Ask::WindowClose},
                      CloseRow{"StudioQuit", Tool::Studio, true, false, Ask::Quit},
                      CloseRow{"StudioPlayQuit", Tool::Studio, true, true, Ask::Quit},
                      CloseRow{"SavedStudioClose", Tool::Studio, false, false, Ask::WindowClose}),
    [](const auto& run) { return std::string(run.param.name); });

// The in-game menu's Restart, Yes to its question, in a test play: the
// map under way starts again, as its test play started it (the studio's
// from its package's saved files, a package game loaded from its save
// too), the test play goes on and its "To the menu" leads back to the
// tool with its work. A package gone since keeps the game and says why.
enum class Again : std::uint8_t { Editor, Studio, StudioLoaded, PackageGone };

struct RestartRow {
    const char* name;
    Again again;
};

class RestartInAPlay : public ToolTestPlay, public ::testing::WithParamInterface<RestartRow> {
  public:
    // What the last logged line of `event` says of its game, after the event.
    std::optional<std::string> game_line(std::string_view event) const {
        const std::string head = "GAME " + std::string(event) + ": ";
        for (auto it = plays.rbegin(); it != plays.rend(); ++it)
            if (it->starts_with(head)) return it->substr(head.size());
        return std::nullopt;
    }
    static void to_menu_window(ui::Task& task) {
        tap(task, SDLK_ESCAPE);
        for (int i = 0; i < 10 && task.app().screen.id() != ScreenId::Menu; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ScreenId::Menu);
    }
    static void restart(ui::Task& task) {
        to_menu_window(task);
        ASSERT_FALSE(HasFatalFailure());
        press(task, i18n::tr("Restart"));
        press(task, i18n::tr("Yes"));
        frames(task, 2);
    }
    // The story's welcome of a package's game, answered.
    static void welcome(ui::Task& task) {
        for (int i = 0; i < 60 && task.app().dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().dialogs.size(), 1u);
        tap(task, SDLK_RETURN);
        for (int i = 0; i < 10 && !task.app().dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
    }
    std::vector<std::string> plays;
};

TEST_P(RestartInAPlay, PlaysTheMapUnderWayAgain) {
    const RestartRow row = GetParam();
    const bool editor = row.again == Again::Editor;
    ui::GfxHost host;
    ui::Task task(host, arguments(editor), hooks());
    ui::App& app = task.app();
    std::string painted;
    if (editor) {
        open_editor(task);
        ASSERT_FALSE(HasFatalFailure());
        painted = paint_lava(task);
        ASSERT_TRUE(drawn_starting("* "));
    } else {
        open_studio_with_an_edited_title(task);
        ASSERT_FALSE(HasFatalFailure());
    }
    app.play = [this](std::string_view, std::string_view text) { plays.emplace_back(text); };
    if (editor) {
        editor_play(task);
    } else {
        studio_play(task);
    }
    ASSERT_FALSE(HasFatalFailure());
    const auto started = game_line(editor ? "editor test play" : "studio play");
    ASSERT_TRUE(started);
    if (!editor) {
        ASSERT_TRUE(started->starts_with("map «hello-story/meadow»")) << *started;
    }
    const std::pair size{app.game->world.map.width, app.game->world.map.height};

    // Gold the start does not give, saved and loaded back.
    app.game->gold = 4321;
    if (row.again == Again::StudioLoaded) {
        tap(task, SDLK_F5);
        frames(task, 3);
        rules::save::finish_pending_writes();
        tap(task, SDLK_F9);
        for (int i = 0; i < 30 && !game_line("loaded"); ++i) ASSERT_TRUE(task.frame());
        const auto loaded = game_line("loaded");
        ASSERT_TRUE(loaded) << plays.back();
        ASSERT_TRUE(loaded->starts_with("map «hello-story/meadow»")) << *loaded;
        ASSERT_NE(loaded->find("gold 4321"), std::string::npos) << *loaded;
        frames(task, 2);
    }
    if (row.again == Again::PackageGone) fs::rename(dir / "pack", dir / "pack-gone");
    restart(task);
    ASSERT_FALSE(HasFatalFailure());

    if (row.again == Again::PackageGone) {
        const std::string said(i18n::tr("The package of this game cannot be opened: {e}"));
        const std::string head = said.substr(0, said.find("{e}"));
        std::optional<std::string> drawn_notice;
        for (int i = 0; i < 10 && !drawn_notice; ++i) {
            ASSERT_TRUE(task.frame());
            drawn_notice = drawn_starting(head);
        }
        ASSERT_TRUE(drawn_notice) << "the notice drawn";
        EXPECT_NE(drawn_notice->find("pack"), std::string::npos) << *drawn_notice;
        EXPECT_FALSE(game_line("restart"));
        EXPECT_FALSE(game_line("new game"));
        EXPECT_EQ(app.screen.id(), ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.game->gold, 4321) << "the game kept";
        fs::rename(dir / "pack-gone", dir / "pack");
    } else {
        const auto again = game_line("restart");
        ASSERT_TRUE(again) << plays.back();
        EXPECT_EQ(*again, *started) << "as the test play started";
        EXPECT_EQ(std::pair(app.game->world.map.width, app.game->world.map.height), size);
        EXPECT_EQ(app.screen.id(), ScreenId::WorldMap);
        if (!editor) welcome(task);
    }
    ASSERT_FALSE(HasFatalFailure());

    // The test play goes on: "To the menu" leads back to the tool.
    const ScreenId tool = editor ? ScreenId::Editor : ScreenId::Studio;
    to_menu_window(task);
    ASSERT_FALSE(HasFatalFailure());
    press(task, i18n::tr("To the menu"));
    for (int i = 0; i < 10 && app.screen.id() != tool; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), tool);
    EXPECT_FALSE(app.game);
    if (editor) {
        EXPECT_EQ(hovered(task), painted);
        EXPECT_TRUE(drawn_starting("* ")) << "the unsaved mark";
    } else {
        frames(task, 3);
        EXPECT_TRUE(drawn("zWelcome")) << "the edited title";
        EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
    }
    EXPECT_TRUE(exits.empty()) << exits.front();
}

INSTANTIATE_TEST_SUITE_P(Rows, RestartInAPlay,
                         ::testing::Values(RestartRow{"Editor", Again::Editor},
                                           RestartRow{"Studio", Again::Studio},
                                           RestartRow{"StudioLoaded", Again::StudioLoaded},
                                           RestartRow{"PackageGone", Again::PackageGone}),
                         [](const auto& run) { return std::string(run.param.name); });

// A quick save of the studio's play, loaded in a later play after the
// dialog's title was edited and saved: refused as a save of a package
// changed since, not of one that is not open; the edit undone and saved,
// the same save loads.
TEST_F(ToolTestPlay, AStudioSaveOfAChangedPackageSaysSo) {
    ui::GfxHost host;
    ui::Task task(host, arguments(false), hooks());
    std::vector<std::string> plays;
    const auto loaded = [&] {
        return std::any_of(plays.begin(), plays.end(),
                           [](const std::string& p) { return p.starts_with("GAME loaded: "); });
    };
    // The frame's texts in their order, so that a wrapped notice reads whole.
    const auto all_drawn = [] {
        std::string out;
        for (const auto& d : ui::text_probe::LOG.slot()) out += d.text + " ";
        return out;
    };
    // F9 and the frames after it, their texts kept in `said`.
    const auto quick_load = [&](std::string& said) {
        plays.clear();
        tap(task, SDLK_F9);
        for (int i = 0; i < 30 && !loaded(); ++i) {
            ASSERT_TRUE(task.frame());
            said += all_drawn();
        }
    };
    const auto save_all = [&] {
        sdl_events::chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT}, [&](int n) { frames(task, n); });
        settle(task);
        frames(task, 3);
        ASSERT_FALSE(drawn(i18n::tr("Unsaved changes")));
    };
    open_studio(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    app.play = [&](std::string_view, std::string_view text) { plays.emplace_back(text); };
    studio_play(task);
    ASSERT_FALSE(HasFatalFailure());
    app.game->gold = 4321;
    tap(task, SDLK_F5);
    frames(task, 3);
    rules::save::finish_pending_writes();
    leave(task, Way::MenuQuit, ScreenId::Studio);
    ASSERT_FALSE(HasFatalFailure());

    // The title edited and saved; played again.
    show_dialogs(task);
    ASSERT_NO_FATAL_FAILURE(click_start_of(task, "Welcome"));
    type(task, "z");
    press(task, i18n::tr("Speaker"));
    save_all();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(testing_support::read_file(dir / "pack" / "texts" / "en.toml").find("zWelcome"),
              std::string::npos);
    studio_play(task);
    ASSERT_FALSE(HasFatalFailure());
    std::string said;
    quick_load(said);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(loaded());
    EXPECT_NE(said.find(i18n::fill(i18n::tr("Cannot load: {e}."),
                                   {{"e",
                                     "the package hello-story 0.1.0 has changed since the "
                                     "game was saved"}})),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("open it and load the save again"), std::string::npos) << said;
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(fs::path(shots) / "changed_package_load.png",
                             gfx_test::screen_top_left(1280, 800));
    ASSERT_TRUE(app.game);
    EXPECT_NE(app.game->gold, 4321);
    leave(task, Way::MenuQuit, ScreenId::Studio);
    ASSERT_FALSE(HasFatalFailure());

    // Undone and saved: the package as it was saved with, and the save loads.
    sdl_events::chord(SDLK_z, {SDLK_LCTRL}, [&](int n) { frames(task, n); });
    save_all();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(testing_support::read_file(dir / "pack" / "texts" / "en.toml").find("zWelcome"),
              std::string::npos);
    studio_play(task);
    ASSERT_FALSE(HasFatalFailure());
    said.clear();
    quick_load(said);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(loaded()) << said;
    ASSERT_TRUE(app.game);
    EXPECT_EQ(app.game->gold, 4321);
    EXPECT_TRUE(exits.empty()) << exits.front();
}

// A list of the map settings left open when the window is closed: the close
// folds it before the question, so nothing of it is drawn over the question
// or answers a click there, and Cancel gives back the settings as they were
// before the list opened. With `clicked_under`, a click lands where the
// list's other item stood while the question is up.
class ListOpenAtTheClose : public ToolTestPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(ListOpenAtTheClose, IsFoldedBeforeTheQuestion) {
    const bool clicked_under = GetParam();
    ui::GfxHost host;
    ui::Task task(host, arguments(true), hooks());
    open_editor(task);
    ASSERT_FALSE(HasFatalFailure());
    (void)paint_lava(task);
    press(task, i18n::tr_ctx("button", "Settings"));
    press(task, i18n::tr("Campaign"));
    frames(task, 1);
    const std::string kind(i18n::tr("Scenario kind"));
    const std::string standalone(i18n::tr("Standalone"));
    const std::string first(i18n::tr("First map of a campaign"));
    ASSERT_TRUE(drawn(kind));
    press(task, standalone);
    frames(task, 1);
    const auto item = drawn(first);
    ASSERT_TRUE(item) << "the list open";

    push(Ask::WindowClose);
    ASSERT_FALSE(ends_within(task, 2)) << exits.front();
    ASSERT_TRUE(asks(task, Tool::Editor));
    EXPECT_FALSE(drawn(first)) << "the list over the question";
    if (clicked_under) {
        ASSERT_FALSE(click_ends(task, *item)) << exits.front();
        EXPECT_TRUE(drawn(question(Tool::Editor))) << "the question stays";
    }
    // One click on Cancel: the settings, the kind as it was.
    const auto cancel = answer(task, Tool::Editor, false);
    ASSERT_TRUE(cancel);
    ASSERT_FALSE(click_ends(task, *cancel)) << exits.front();
    frames(task, 2);
    EXPECT_FALSE(drawn(question(Tool::Editor)));
    EXPECT_TRUE(drawn(kind)) << "the settings back";
    EXPECT_FALSE(drawn(first));
    EXPECT_TRUE(drawn(standalone)) << "the kind as it was";
    EXPECT_TRUE(exits.empty()) << exits.front();
}

INSTANTIATE_TEST_SUITE_P(Rows, ListOpenAtTheClose, ::testing::Bool(), [](const auto& run) {
    return std::string(run.param ? "ClickedUnder" : "Cancelled");
});

enum class Play : std::uint8_t { Editor, Studio, Game };
enum class Fall : std::uint8_t { InBattle, OnTheMap };

struct DefeatRow {
    const char* name;
    Play play;
    Fall fall;
};

// The hero's army falls with a demo game saved before: the defeat offers that
// save in the studio's play and in an ordinary game, but an editor test play,
// which is never saved, offers no other game's save and its Exit leads back
// to the editor with its work.
class DefeatInAPlay : public ToolTestPlay, public ::testing::WithParamInterface<DefeatRow> {
  public:
    // The brightest red of the drawn label's box in the window's picture: an
    // enabled label is drawn near white, a disabled one grey.
    static int brightest(std::string_view label) {
        const ui::text_probe::Drawn* at = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == label) at = &d;
        if (!at) return -1;
        const gfx::Image shot = gfx::read_screen();
        int most = 0;
        for (auto y = static_cast<std::uint32_t>(at->y - at->ascent);
             y < static_cast<std::uint32_t>(at->y) && y < shot.height; ++y)
            for (auto x = static_cast<std::uint32_t>(at->x);
                 x < static_cast<std::uint32_t>(at->x + at->width) && x < shot.width; ++x)
                most = std::max<int>(most, shot.bytes[(std::size_t{y} * shot.width + x) * 4]);
        return most;
    }
};

TEST_P(DefeatInAPlay, OffersTheLastSaveOutsideAnEditorTestPlay) {
    const DefeatRow row = GetParam();
    ui::GfxHost host;
    ui::Task task(host, arguments(row.play == Play::Editor), hooks());
    ui::App& app = task.app();
    std::string painted;
    if (row.play == Play::Editor) {
        open_editor(task);
        (void)paint_lava(task);
        ui::editor::EditorScreen& shown = *app.editor_screen;
        shown.apply(editor::command::PlaceArmy{40, 40}, std::nullopt);
        shown.doc.scenario.armies[0].troops[0] = {4, 0, 5};
        painted = hovered(task);
        ASSERT_TRUE(drawn_starting("* "));
    } else if (row.play == Play::Studio) {
        open_studio_with_an_edited_title(task);
    } else {
        task.startup();
        ASSERT_TRUE(task.frame());
    }
    // Another game's save, the newest of all.
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto demo =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    rules::game::Game saved = rules::game::new_game(demo, 0);
    saved.gold = 4321;
    ASSERT_TRUE(rules::save::write(*games, false, "Demo", saved));
    rules::save::finish_pending_writes();

    if (row.play == Play::Editor) {
        editor_play(task);
    } else if (row.play == Play::Studio) {
        studio_play(task);
    } else {
        // New game (No to the tutorial), a map of the install and Start.
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        if (app.screen.id() == ScreenId::TutorialOffer) tap(task, SDLK_n);
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        ASSERT_TRUE(task.frame());
        const auto valley = drawn("The Valley");
        ASSERT_TRUE(valley);
        // The first click picks the row, the second opens the class choice.
        click(task, *valley);
        if (app.screen.id() == ScreenId::ScenarioSelect) click(task, *valley);
        ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
        press(task, "Start");
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        ASSERT_FALSE(app.test_play || app.studio_play);
    }
    ASSERT_TRUE(app.game);
    if (row.fall == Fall::InBattle) {
        town_program::meet_nearest_army(app);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(app.screen.id(), ScreenId::Battle);
        ASSERT_TRUE(task.frame());
        auto* battle = app.screen.get<ui::screens::Battle>();
        ASSERT_TRUE(battle && battle->view);
        for (auto& f : battle->view->battle.fighters)
            if (f.team == rules::battle::Team::Player) f.hp = 0;
    } else {
        for (auto& unit : app.game->squad) unit.hp = 0;
    }
    const std::string load(i18n::tr("Load the last save"));
    const std::string exit(i18n::tr("Exit to main menu"));
    for (int i = 0; i < 2000 && !drawn(exit); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(drawn(exit));
    frames(task, 30);
    ASSERT_TRUE(drawn(load));
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(fs::path(shots) / (std::string("defeat_") + row.name + ".png"),
                             gfx_test::screen_top_left(1280, 800));
    EXPECT_GT(brightest(exit), 230) << "Exit is enabled";
    if (row.play != Play::Editor) {
        EXPECT_GT(brightest(load), 230) << "Load is enabled";
        EXPECT_TRUE(exits.empty()) << exits.front();
        return;
    }
    EXPECT_LT(brightest(load), 170) << "Load is disabled";
    // A click on it loads nothing: the defeat of the test play stays.
    click(task, *drawn(load));
    EXPECT_TRUE(drawn(exit));
    EXPECT_TRUE(app.test_play);
    ASSERT_TRUE(app.game);
    EXPECT_NE(app.game->gold, 4321) << "the demo's game came in";

    click(task, *drawn(exit));
    for (int i = 0; i < 10 && app.screen.id() != ScreenId::Editor; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Editor);
    EXPECT_FALSE(app.game);
    EXPECT_EQ(hovered(task), painted);
    EXPECT_TRUE(drawn_starting("* ")) << "the unsaved mark";
    EXPECT_TRUE(exits.empty()) << exits.front();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DefeatInAPlay,
    ::testing::Values(DefeatRow{"EditorInBattle", Play::Editor, Fall::InBattle},
                      DefeatRow{"EditorOnTheMap", Play::Editor, Fall::OnTheMap},
                      DefeatRow{"StudioInBattle", Play::Studio, Fall::InBattle},
                      DefeatRow{"GameOnTheMap", Play::Game, Fall::OnTheMap}),
    [](const auto& run) { return std::string(run.param.name); });

// The map saved into the game's folder: Yes to the question, Exit, and New
// game lists the map and has it picked; with `played`, a test play comes and
// goes between the save and the Exit.
class SavedToTheGameFolder : public ToolTestPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(SavedToTheGameFolder, IsListedAndPickedByNewGame) {
    const bool played = GetParam();
    ui::GfxHost host;
    ui::Task task(host, {"morvek", "--editor"}, hooks());
    ui::App& app = task.app();
    open_editor(task);
    // The editor opens on a new map.
    ui::editor::EditorScreen& shown = *app.editor_screen;
    shown.doc.scenario.title = "Deep Lake";
    press(task, i18n::tr_ctx("button", "Save to game folder"));
    ASSERT_TRUE(shown.modal && std::holds_alternative<ui::editor::modal::Confirm>(*shown.modal));
    press(task, i18n::tr_ctx("button", "Yes"));
    const fs::path saved = dir / "Kovendar" / "Maps_Rus" / "Deep Lake.KAm";
    ASSERT_TRUE(fs::is_regular_file(saved)) << shown.status.value_or("");
    if (played) {
        editor_play(task);
        tap(task, SDLK_ESCAPE);
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::Menu; ++i) ASSERT_TRUE(task.frame());
        press(task, i18n::tr("To the menu"));
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::Editor; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::Editor);
    }
    press(task, i18n::tr_ctx("button", "Exit"));
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);

    // A first-time player: the tutorial offer, whose No opens the list.
    ASSERT_TRUE(task.frame());
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    ASSERT_EQ(app.screen.id(), ScreenId::TutorialOffer);
    tap(task, SDLK_n);
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    frames(task, 2);
    // Its row, and the card's heading beside the list: the picked map's.
    std::vector<float> at;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == "Deep Lake") at.push_back(d.x);
    ASSERT_FALSE(at.empty()) << "listed";
    EXPECT_GT(*std::ranges::max_element(at) - *std::ranges::min_element(at), 100.0f)
        << "the card beside the list";
    EXPECT_TRUE(exits.empty()) << exits.front();
}

INSTANTIATE_TEST_SUITE_P(Rows, SavedToTheGameFolder, ::testing::Bool(), [](const auto& run) {
    return std::string(run.param ? "ATestPlayBetween" : "Straight");
});

// Typing left in its field, without Return, when the window is closed or
// the tool's Exit pressed: the Events window's Gold and a castle's X in the
// map editor, a dialog's Title in the studio, over a tool otherwise saved
// or not. The typing counts as unsaved work and brings the question;
// Cancel gives back the tool as it was, the Events window and the typed
// value drawn; the editor's Yes leaves, the studio's Save all writes the
// typed text.
enum class Field : std::uint8_t { EventsGold, CastleX, StudioTitle };
enum class Leave : std::uint8_t { WindowClose, Exit };

struct TypedRow {
    const char* name;
    Field field;
    bool saved;
    Leave leave;
};

class TypedAtTheClose : public ToolTestPlay, public ::testing::WithParamInterface<TypedRow> {
  public:
    // The text drawn on the row of a label, right of it: the number between
    // its field's buttons.
    static std::optional<ui::text_probe::Drawn> beside_drawn(std::string_view label) {
        return ui_test::drawn_beside(label);
    }
    static std::string beside(std::string_view label) {
        const auto d = beside_drawn(label);
        return d ? d->text : std::string("nothing beside ") + std::string(label);
    }
    std::optional<gfx::Vec2> studio_button(ui::Task& task, std::string_view id) {
        const auto& at = studio(task).drawn;
        const auto it = at.find(std::string(id));
        if (it == at.end()) return std::nullopt;
        return gfx::Vec2{it->second.first, it->second.second};
    }
    void shot(const TypedRow& row, std::string_view step) {
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(fs::path(shots) / ("typed_" + std::string(row.name) + "_" +
                                                    std::string(step) + ".png"),
                                 gfx_test::screen_top_left(1280, 800));
    }
    static constexpr const char* GOLD = "Gold";
    static constexpr const char* X = "X (bottom-right)";
    // What the row types and where it is drawn once typed.
    static const char* typed(Field field) {
        return field == Field::EventsGold ? "1234" : field == Field::CastleX ? "20" : "Hi ";
    }
    // The typed value drawn: beside its label in the editor, the title in
    // the studio.
    static bool typed_drawn(Field field, std::string_view title) {
        if (field == Field::EventsGold) return beside(GOLD) == "1234";
        if (field == Field::CastleX) return beside(X) == "20";
        return drawn(title).has_value();
    }
};

TEST_P(TypedAtTheClose, CountsAsUnsavedWorkAndIsKept) {
    const TypedRow row = GetParam();
    const Tool tool = row.field == Field::StudioTitle ? Tool::Studio : Tool::Editor;
    ui::GfxHost host;
    ui::Task task(host, arguments(tool == Tool::Editor), hooks());
    ui::App& app = task.app();
    std::string title;
    if (tool == Tool::Editor) {
        open_editor(task);
        ASSERT_FALSE(HasFatalFailure());
        ui::editor::EditorScreen& shown = *app.editor_screen;
        if (!row.saved) (void)paint_lava(task);
        if (row.field == Field::CastleX) {
            shown.apply(
                editor::command::PlaceBuilding{
                    33, 20, 2, 2, static_cast<std::uint8_t>(ka::kam::BuildingType::Castle), 0, 0},
                std::nullopt);
            ASSERT_EQ(shown.doc.scenario.buildings.size(), 1u);
            shown.tools.selection = editor::doc::placed::Building{1};
        } else {
            shown.apply(editor::command::NewEvent{1}, std::nullopt);
            ASSERT_EQ(shown.doc.scenario.events.size(), 1u);
        }
        if (row.saved) {
            press(task, i18n::tr_ctx("button", "Save to game folder"));
            press(task, i18n::tr_ctx("button", "Yes"));
        }
        frames(task, 2);
        ASSERT_EQ(drawn_starting("* ").has_value(), !row.saved) << "the unsaved mark";
        const char* label = row.field == Field::CastleX ? X : GOLD;
        if (row.field == Field::EventsGold) {
            press(task, i18n::tr_ctx("button", "Events"));
            frames(task, 1);
            const std::optional<std::string> first_row = drawn_starting("   1 G");
            ASSERT_TRUE(first_row) << "the event's row";
            press(task, *first_row);
            press(task, "Result 1");
            frames(task, 1);
            ASSERT_EQ(beside(GOLD), "0");
        } else {
            ASSERT_EQ(beside(X), "33");
        }
        // The number's box, focused with its text selected, typed over.
        const auto box = beside_drawn(label);
        ASSERT_TRUE(box);
        click(task, {box->x + box->width / 2, box->y - box->ascent / 2});
    } else {
        if (row.saved) {
            open_studio(task);
        } else {
            open_studio_with_an_edited_title(task);
        }
        ASSERT_FALSE(HasFatalFailure());
        title = row.saved ? "Welcome" : "zWelcome";
        ASSERT_EQ(drawn(i18n::tr("Unsaved changes")).has_value(), !row.saved);
        if (row.saved) show_dialogs(task);
        ASSERT_NO_FATAL_FAILURE(click_start_of(task, title));
        title = "Hi " + title;
    }
    type(task, typed(row.field));
    ASSERT_TRUE(typed_drawn(row.field, title)) << "typed";
    if (tool == Tool::Studio) {
        ASSERT_EQ(drawn(i18n::tr("Unsaved changes")).has_value(), !row.saved);
    }
    shot(row, "typed");
    ASSERT_TRUE(exits.empty()) << exits.front();

    // The question, asked by the window's close or the tool's Exit (the
    // Events window closed first: the editor's toolbar waits for it).
    const auto ask = [&] {
        if (row.leave == Leave::WindowClose) {
            push(Ask::WindowClose);
            return;
        }
        if (tool == Tool::Studio) {
            const auto exit = studio_button(task, "exit");
            ASSERT_TRUE(exit);
            click(task, *exit);
            return;
        }
        if (row.field == Field::EventsGold &&
            !drawn(i18n::tr("The map has unsaved changes. Discard them?")))
            press(task, i18n::tr_ctx("button", "Close"));
        press(task, i18n::tr_ctx("button", "Exit"));
    };
    ask();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(ends_within(task, 2)) << exits.front();
    ASSERT_TRUE(asks(task, tool)) << "the question";
    shot(row, "question");

    // Cancel: the tool as it was, with the typed value.
    const auto cancel =
        tool == Tool::Editor ? answer(task, tool, false) : studio_button(task, "cancel");
    ASSERT_TRUE(cancel);
    ASSERT_FALSE(click_ends(task, *cancel)) << exits.front();
    frames(task, 2);
    EXPECT_FALSE(drawn(question(tool)));
    EXPECT_EQ(app.screen.id(), tool == Tool::Editor ? ScreenId::Editor : ScreenId::Studio);
    if (row.field == Field::EventsGold) {
        if (row.leave == Leave::Exit) press(task, i18n::tr_ctx("button", "Events"));
        EXPECT_TRUE(drawn("Event 1")) << "the Events window";
        ASSERT_TRUE(app.editor_screen->modal);
        EXPECT_TRUE(std::holds_alternative<ui::editor::modal::Events>(*app.editor_screen->modal));
    }
    EXPECT_TRUE(typed_drawn(row.field, title)) << "the typed value";
    if (tool == Tool::Editor) {
        EXPECT_TRUE(drawn_starting("* ")) << "the unsaved mark";
    } else {
        EXPECT_TRUE(drawn(i18n::tr("Unsaved changes")));
    }
    shot(row, "cancelled");
    EXPECT_TRUE(exits.empty()) << exits.front();

    // Asked again and left: the editor's Yes, the studio's Save all, which
    // writes the typed title.
    ask();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(asks(task, tool)) << "the question again";
    const auto leave =
        tool == Tool::Editor ? answer(task, tool, true) : studio_button(task, "save-all");
    ASSERT_TRUE(leave);
    const bool ended = click_ends(task, *leave);
    if (row.leave == Leave::WindowClose) {
        EXPECT_TRUE(ended);
        EXPECT_EQ(exits, std::vector<std::string>{"window closed or quit requested"});
    } else {
        EXPECT_FALSE(ended);
        EXPECT_EQ(app.screen.id(), ScreenId::MainMenu);
    }
    if (tool == Tool::Studio) {
        const auto texts = testing_support::read_file(dir / "pack" / "texts" / "en.toml");
        EXPECT_NE(texts.find("title = \"" + title + "\""), std::string::npos) << texts;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TypedAtTheClose,
    ::testing::Values(
        TypedRow{"EventsGoldSavedClose", Field::EventsGold, true, Leave::WindowClose},
        TypedRow{"EventsGoldUnsavedClose", Field::EventsGold, false, Leave::WindowClose},
        TypedRow{"CastleXSavedClose", Field::CastleX, true, Leave::WindowClose},
        TypedRow{"CastleXUnsavedClose", Field::CastleX, false, Leave::WindowClose},
        TypedRow{"StudioTitleSavedClose", Field::StudioTitle, true, Leave::WindowClose},
        TypedRow{"StudioTitleUnsavedClose", Field::StudioTitle, false, Leave::WindowClose},
        TypedRow{"EventsGoldSavedExit", Field::EventsGold, true, Leave::Exit},
        TypedRow{"EventsGoldUnsavedExit", Field::EventsGold, false, Leave::Exit},
        TypedRow{"CastleXSavedExit", Field::CastleX, true, Leave::Exit},
        TypedRow{"CastleXUnsavedExit", Field::CastleX, false, Leave::Exit},
        TypedRow{"StudioTitleSavedExit", Field::StudioTitle, true, Leave::Exit},
        TypedRow{"StudioTitleUnsavedExit", Field::StudioTitle, false, Leave::Exit}),
    [](const auto& run) { return std::string(run.param.name); });

// Started without MORVEK_KA_DIR in a home whose remembered-install file
// names the fixture install (outside every folder the search visits): the
// tools opened on the command line find it as the game's start does.
class RememberedInstall : public ToolTestPlay {
  public:
    void SetUp() override {
        ToolTestPlay::SetUp();
        // No frame of the game has decided anything yet, as in a fresh run.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        testing_support::write_file(home / ".config" / "morvek" / "install",
                                    (dir / "Kovendar").string());
    }
    // The fill drawn under a button's label: the toolbar's enabled and
    // disabled buttons differ in it.
    static std::optional<std::uint32_t> button_fill(std::string_view label) {
        const auto& log = ui::text_probe::LOG.slot();
        const auto text = std::ranges::find_if(
            log, [&](const ui::text_probe::Drawn& d) { return d.text == label; });
        if (text == log.end()) return std::nullopt;
        const auto index = static_cast<std::size_t>(text - log.begin());
        std::optional<gfx::Rect> box;
        for (const auto& w : ui::text_probe::WIDGETS.slot())
            if (w.kind == ui::text_probe::Kind::Button && w.after <= index) box = w.box;
        if (!box) return std::nullopt;
        const gfx::Image shot = gfx_test::screen_top_left(1280, 800);
        return shot.pixel(static_cast<std::uint32_t>(box->x + 2),
                          static_cast<std::uint32_t>(box->y + 2));
    }

    fs::path home = dir / "home";
    testing_support::EnvVar home_var{"HOME", home.string()};
    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", std::nullopt};
    testing_support::EnvVar no_ka{"MORVEK_KA_DIR", std::nullopt};
    testing_support::EnvVar no_config{"MORVEK_CONFIG_DIR", std::nullopt};
};

TEST_F(RememberedInstall, TheEditorSavesToTheGameFolder) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek", "--editor"}, hooks());
    ui::App& app = task.app();
    open_editor(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::editor::EditorScreen& shown = *app.editor_screen;
    shown.doc.scenario.title = "Deep Lake";
    sdl_events::mouse({1000, 700}, std::nullopt);
    frames(task, 2);
    const std::string_view to_game = i18n::tr_ctx("button", "Save to game folder");
    // An enabled small button is filled brown, (0.26, 0.21, 0.14); a disabled one grey.
    const auto brown = [](std::optional<std::uint32_t> fill) {
        if (!fill) return false;
        const int red = int(*fill >> 24);
        const int blue = int((*fill >> 8) & 0xff);
        return red - blue > 20;
    };
    EXPECT_TRUE(brown(button_fill(to_game))) << std::hex << button_fill(to_game).value_or(0);
    EXPECT_FALSE(brown(button_fill(i18n::tr_ctx("button", "Undo")))) << "a disabled button";
    press(task, to_game);
    ASSERT_TRUE(shown.modal && std::holds_alternative<ui::editor::modal::Confirm>(*shown.modal));
    press(task, i18n::tr_ctx("button", "Yes"));
    EXPECT_TRUE(fs::is_regular_file(dir / "Kovendar" / "Maps_Rus" / "Deep Lake.KAm"))
        << shown.status.value_or("");
    EXPECT_TRUE(exits.empty()) << exits.front();
}

TEST_F(RememberedInstall, TheStudioPlays) {
    const fs::path copy = dir / "pack";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    ui::GfxHost host;
    ui::Task task(host, {"morvek", "--studio", copy.string()}, hooks());
    task.startup();
    ASSERT_EQ(task.app().screen.id(), ScreenId::Studio);
    settle(task);
    ASSERT_FALSE(HasFatalFailure());
    studio_play(task);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(exits.empty()) << exits.front();
}

}  // namespace tool_test_play_program_tests
}  // namespace
