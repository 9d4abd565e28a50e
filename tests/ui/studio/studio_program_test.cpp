// The studio screen in the app's real task in an offscreen window: opened by
// --studio without a folder on the example package and from the main menu's
// Editor entry on the package last open; the Map and Story workspaces, the
// palette with a ranked query, the settings, the Output and Problems panels,
// the outside-change window with its diff and the Unsaved changes window, in
// English and Russian, driven by synthetic keys and clicks; and the start
// page creating a package, reached from an open package too, and its folder
// dialogs answering through a stand-in zenity.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/screen.h"
#include "ui/display/display_mode.h"
#include "ui/shell/app/app.h"
#include "ui/shell/forget_window.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/studio/commands.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/screen.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace {
namespace studio_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;
using ui::studio::StudioScreen;

// Where the start page at 1280 × 800 draws its example button, "New package",
// "Open package folder…" and the form's "Choose folder…" and "Create package".
constexpr gfx::Vec2 EXAMPLE{832, 206};
constexpr gfx::Vec2 NEW_PACKAGE{832, 130};
constexpr gfx::Vec2 OPEN_FOLDER{832, 168};
constexpr gfx::Vec2 CHOOSE_FOLDER{690, 320};
constexpr gfx::Vec2 CREATE{780, 320};

class StudioProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        task.reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        window.close();
        // The faces the program loaded go with it.
        ui_test::forget_faces();
        if (!cwd.empty()) fs::current_path(cwd);
    }
    // The program started with `args` in `language`, with the package last
    // open in the studio when given.
    void start(const std::vector<std::string>& args, const std::string& language,
               const std::optional<fs::path>& package = std::nullopt, int w = 1280, int h = 800) {
        width = w;
        height = h;
        ASSERT_TRUE(window.open(w, h));
        testing_support::write_file(window.dir / "saves" / "settings.json",
                                    R"({"language":")" + language + "\"}");
        if (package)
            testing_support::write_file(window.dir / "saves" / "audio.json",
                                        R"({"studio_package":")" + package->string() + "\"}");
        ui::text_probe::detail::FORCE_ON.slot() = true;
        task.emplace(host, args, ui_test::quiet_hooks());
        task->startup();
        // Without the window's start-up nudges, which would change its width
        // while the studio takes its first one for the default layouts.
        ui::display::state().nudges = 2;
        town_program::settle_size(*task, w, h);
    }
    StudioScreen* screen() { return task->app().studio_state.screen.get(); }
    // Frames until the newest build's results are in.
    void settle() {
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task->frame());
            StudioScreen* s = screen();
            ASSERT_TRUE(s);
            if (s->map.shown() && !s->build_wanted && s->fast_gen == s->requested_gen &&
                s->slow_gen == s->requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not settle";
    }
    void shot(const std::string& name) {
        gfx::input_mut().mouse = {-50, -50};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        gfx_test::same_as_reviewed(
            gfx_test::screen_top_left(std::uint32_t(width), std::uint32_t(height)),
            "ui/studio/" + name + ".png");
    }
    // A key with modifiers held, pressed for a frame, then released.
    void key(gfx::Key k, std::vector<gfx::Key> mods = {}) {
        gfx::Input& in = gfx::input_mut();
        in.held = mods;
        in.held.push_back(k);
        in.pressed.push_back(k);
        ASSERT_TRUE(task->frame());
        in.held.clear();
        ASSERT_TRUE(task->frame());
    }
    void type(const std::u32string& text) {
        gfx::input_mut().chars = text;
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(task->frame());
    }
    // A click where the last frame drew the button, after a frame that lays
    // out what the previous answer changed.
    void click(const std::string& id) {
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(screen()->drawn.contains(id)) << id;
        const auto [x, y] = screen()->drawn.at(id);
        town_program::click(*task, {x, y});
    }

    town_program::ProgramWindow window;
    ui::GfxHost host;
    std::optional<ui::Task> task;
    fs::path cwd;
    int width = 1280;
    int height = 800;
};

TEST_F(StudioProgram, TheExamplePackageWithoutAFolder) {
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        cwd = fs::current_path();
        fs::current_path(testing_support::source_dir());
        start({"morvek", "--studio"}, language);
        ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
        StudioScreen& s = *screen();
        EXPECT_EQ(s.name, "hello-story");
        settle();
        EXPECT_EQ(s.map.shown(), "meadow");
        EXPECT_EQ(s.requested_gen, 2u);  // the first build, then the one of the map it chose
        shot("studio_map_" + language);

        // The palette: a ranked query, Down to the second row, Enter runs it.
        key(gfx::Key(gfx::char_key('P')), {gfx::Key::LeftControl, gfx::Key::LeftShift});
        ASSERT_TRUE(s.palette.open);
        type(U"save");
        ASSERT_GE(s.palette.ranked.size(), 2u);
        EXPECT_EQ(s.palette.rows[s.palette.ranked[0]].id, "save");
        EXPECT_EQ(s.palette.rows[s.palette.ranked[1]].id, "save-all");
        shot("studio_palette_" + language);
        key(gfx::Key::Down);
        key(gfx::Key::Enter);
        EXPECT_FALSE(s.palette.open);
        EXPECT_EQ(s.log.back(), i18n::tr("All files saved."));
        // A query nothing matches, and Esc closes the palette.
        key(gfx::Key(gfx::char_key('P')), {gfx::Key::LeftControl, gfx::Key::LeftShift});
        type(U"qqqq");
        EXPECT_TRUE(s.palette.ranked.empty());
        shot("studio_nothing_found_" + language);
        key(gfx::Key::Escape);
        EXPECT_FALSE(s.palette.open);

        // The Story workspace, and back.
        key(gfx::Key(gfx::char_key('2')), {gfx::Key::LeftAlt});
        EXPECT_EQ(s.layouts.current, ui::studio::workspaces::Workspace::Story);
        shot("studio_story_" + language);
        key(gfx::Key(gfx::char_key('1')), {gfx::Key::LeftAlt});
        EXPECT_EQ(s.layouts.current, ui::studio::workspaces::Workspace::Map);

        // The bottom panel on Output, then the settings on both pages.
        key(gfx::Key(gfx::char_key('J')), {gfx::Key::LeftControl});
        ASSERT_TRUE(s.drawer);
        s.drawer_flag = true;
        shot("studio_output_" + language);
        key(gfx::Key(gfx::char_key('J')), {gfx::Key::LeftControl});
        EXPECT_FALSE(s.drawer);
        click("settings");
        ASSERT_TRUE(s.settings_open);
        shot("studio_settings_" + language);
        click("keys-page");
        EXPECT_EQ(s.settings_page, ui::studio::SettingsPage::Keys);
        // A rebinding: a click on Save's key starts the capture, which takes
        // the next key; Reset all, then enabled, clears every binding.
        auto& keys = task->app().settings.studio.keys;
        EXPECT_TRUE(keys.empty());
        town_program::click(*task, {640, 247});  // Save's key, the grid's first row
        EXPECT_EQ(s.grid.capturing, "save");
        key(gfx::Key::F8);
        EXPECT_FALSE(s.grid.capturing);
        EXPECT_EQ(keys, (ui::studio::commands::Keys{{"save", "F8"}}));
        shot("studio_keys_" + language);
        click("reset-all");
        EXPECT_TRUE(keys.empty());
        click("settings");
        EXPECT_FALSE(s.settings_open);

        // The drawer's header: Output switches the page of an open drawer,
        // Problems twice closes it.
        click("drawer-problems");
        ASSERT_TRUE(s.drawer);
        EXPECT_FALSE(s.drawer_flag);
        click("drawer-output");
        EXPECT_TRUE(s.drawer);
        EXPECT_TRUE(s.drawer_flag);
        click("drawer-problems");
        click("drawer-problems");
        EXPECT_FALSE(s.drawer);
        // The trigger-zone tool never becomes current by its key.
        key(gfx::Key(gfx::char_key('R')));
        EXPECT_EQ(s.canvas.tool, ui::studio::map_tab::Tool::Select);
        key(gfx::Key(gfx::char_key('G')));
        EXPECT_EQ(s.canvas.tool, ui::studio::map_tab::Tool::Fill);

        // An error the check found opens the panel on Problems by itself.
        pack::diag::Diagnostic error;
        error.file = "maps/meadow/map.toml";
        error.line = 4;
        error.message = "unknown building type tower";
        s.ws.diagnostics.push_back(error);
        ASSERT_TRUE(task->frame());
        EXPECT_TRUE(s.drawer);
        EXPECT_FALSE(s.drawer_flag);
        shot("studio_problems_" + language);
        s.ws.diagnostics.clear();

        // Exit with nothing unsaved leaves for the main menu.
        click("exit");
        EXPECT_EQ(task->app().screen.id(), ScreenId::MainMenu);
        EXPECT_FALSE(screen());
        TearDown();
    }
}

// The Music key (N) leaves the music as it was under the studio's windows:
// the settings and the command palette; with them closed it acts.
TEST_F(StudioProgram, ItsWindowsHoldTheMusicKey) {
    const fs::path package = window.dir / "P";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", package,
             fs::copy_options::recursive);
    start({"morvek", "--studio", package.string()}, "en");
    StudioScreen& s = *screen();
    settle();
    bool& muted = task->app().settings.music_muted;
    const bool before = muted;
    const auto n = gfx::Key(gfx::char_key('N'));
    click("settings");
    ASSERT_TRUE(s.settings_open);
    key(n);
    EXPECT_EQ(muted, before) << "under the settings";
    click("settings");
    ASSERT_FALSE(s.settings_open);
    key(gfx::Key(gfx::char_key('P')), {gfx::Key::LeftControl, gfx::Key::LeftShift});
    ASSERT_TRUE(s.palette.open);
    key(n);
    EXPECT_EQ(muted, before) << "under the palette";
    key(gfx::Key::Escape);
    ASSERT_FALSE(s.palette.open);
    key(n);
    EXPECT_NE(muted, before) << "over the studio alone";
}

// Play without the install, by F5 or the toolbar's play button, in either
// workspace and with the bottom panel folded or open on Problems: the panel
// opens on Output, which shows why nothing started.
TEST_F(StudioProgram, PlayWithoutTheInstallIsToldInOutput) {
    const fs::path package = window.dir / "P";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", package,
             fs::copy_options::recursive);
    start({"morvek", "--studio", package.string()}, "en");
    ASSERT_FALSE(task->app().install_present());
    StudioScreen& s = *screen();
    settle();
    const std::string message(i18n::tr("Playing needs the game's install (MORVEK_KA_DIR)."));
    using ui::studio::workspaces::Workspace;
    for (const bool by_key : {true, false})
        for (const bool on_problems : {false, true})
            for (const Workspace shown : {Workspace::Map, Workspace::Story}) {
                SCOPED_TRACE(std::string(by_key ? "F5" : "button") +
                             (on_problems ? ", on Problems" : ", folded") +
                             (shown == Workspace::Map ? ", Map" : ", Story"));
                key(gfx::Key(gfx::char_key(shown == Workspace::Map ? '1' : '2')),
                    {gfx::Key::LeftAlt});
                ASSERT_EQ(s.layouts.current, shown);
                // Open on Problems, then folded there when asked.
                if (!s.drawer || s.drawer_flag) click("drawer-problems");
                if (!on_problems) click("drawer-problems");
                ASSERT_TRUE(task->frame());
                ASSERT_EQ(s.drawer, on_problems);
                ASSERT_FALSE(s.drawer_flag);
                const std::size_t logged = s.log.size();
                if (by_key)
                    key(gfx::Key::F5);
                else
                    click("play");
                ASSERT_TRUE(task->frame());
                EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
                EXPECT_TRUE(s.drawer);
                EXPECT_TRUE(s.drawer_flag);
                ASSERT_EQ(s.log.size(), logged + 1);
                EXPECT_EQ(s.log.back(), message);
                bool shown_in_output = false;
                for (const auto& d : ui::text_probe::LOG.slot())
                    shown_in_output |= d.text == message;
                EXPECT_TRUE(shown_in_output);
            }
}

// A trigger file whose table header is a dotted key 100,000 parts long: the
// studio opens the package, its check reports the file and the build's walk
// of the story reads it without overflowing the stack.
TEST_F(StudioProgram, ATriggerFileWithAHeaderTooDeep) {
    const fs::path package = window.dir / "P";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", package,
             fs::copy_options::recursive);
    std::string header = "[a";
    for (int i = 1; i < 100000; ++i) header += ".a";
    testing_support::write_file(package / "triggers/story.toml", header + "]\nx = 1\n");
    start({"morvek", "--studio", package.string()}, "en");
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    settle();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(task->frame());
    bool reported = false;
    for (const pack::diag::Diagnostic& d : screen()->ws.diagnostics)
        reported |= d.file == "triggers/story.toml" &&
                    d.message.find("nest more than 256 deep") != std::string::npos;
    EXPECT_TRUE(reported);
    click("exit");
    EXPECT_EQ(task->app().screen.id(), ScreenId::MainMenu);
}

// Without a package last open, the Editor entry shows the start page, which
// leads back to the menu.
TEST_F(StudioProgram, TheStartPageLeadsBack) {
    start({"morvek"}, "ru");
    ASSERT_TRUE(task->frame());
    std::optional<gfx::Vec2> editor;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == i18n::tr("Editor")) editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ASSERT_TRUE(editor);
    town_program::click(*task, *editor);
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    EXPECT_TRUE(task->app().start_page);
    shot("studio_start_ru");
    town_program::click(*task, {315, 273});  // Back to the menu
    EXPECT_EQ(task->app().screen.id(), ScreenId::MainMenu);
}

// Without a package last open and without the example folder: the example
// button is disabled and says why; "Create package" makes a package in the
// home folder, opens it in the studio and puts it first in the recent list.
TEST_F(StudioProgram, TheStartPageCreatesAPackage) {
    const fs::path home = window.dir / "home";
    fs::create_directories(home);
    const testing_support::EnvVar env("HOME", home.string());
    start({"morvek"}, "en");
    ASSERT_FALSE(fs::exists(fs::current_path() / "examples/packs/seraya-gavan"));
    ASSERT_TRUE(task->frame());
    std::optional<gfx::Vec2> editor;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == "Editor") editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ASSERT_TRUE(editor);
    town_program::click(*task, *editor);
    ASSERT_TRUE(task->app().start_page);
    gfx::input_mut().mouse = EXAMPLE;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
    gfx_test::same_as_reviewed(gfx_test::screen_top_left(1280, 800),
                               "ui/studio/studio_start_no_example.png");
    town_program::click(*task, EXAMPLE);
    EXPECT_TRUE(task->app().start_page) << "the disabled example opens nothing";
    town_program::click(*task, NEW_PACKAGE);
    town_program::click(*task, CREATE);
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    EXPECT_FALSE(task->app().start_page);
    ASSERT_TRUE(screen());
    EXPECT_EQ(screen()->name, "my-package");
    EXPECT_TRUE(fs::is_regular_file(home / "my-package" / "package.toml"));
    const auto& recent = task->app().settings.studio.recent;
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(fs::path(recent[0].path), home / "my-package");
}

// The start page's folder dialogs run zenity, a stand-in first on PATH that
// answers by the dialog's title: "Open package folder…" opens the package it
// answers, and "Choose folder…" puts a new package where it answers.
TEST_F(StudioProgram, TheStartPagesFolderDialogsAnswerThroughZenity) {
    const fs::path home = window.dir / "home";
    fs::create_directories(home);
    const testing_support::EnvVar env("HOME", home.string());
    const fs::path pack = window.dir / "pack";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", pack,
             fs::copy_options::recursive);
    const fs::path elsewhere = window.dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path bin = window.dir / "bin";
    const fs::path answers = window.dir / "answers";
    testing_support::write_file(answers / "Open package folder…", pack.string());
    testing_support::write_file(answers / "Choose folder…", elsewhere.string());
    testing_support::write_file(
        bin / "zenity",
        "#!/bin/sh\n"
        "for a in \"$@\"; do case \"$a\" in --title=*) t=\"${a#--title=}\";; esac; done\n"
        "echo \"$@\" >> \"$ZENITY_ARGS\"\n"
        "cat \"$ZENITY_ANSWERS/$t\"\n");
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const testing_support::EnvVar on_path("PATH", bin.string() + ":" + (path ? path : "/usr/bin"));
    const testing_support::EnvVar args("ZENITY_ARGS", (window.dir / "args").string());
    const testing_support::EnvVar given("ZENITY_ANSWERS", answers.string());

    start({"morvek"}, "en");
    ASSERT_TRUE(task->frame());
    std::optional<gfx::Vec2> editor;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == "Editor") editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ASSERT_TRUE(editor);
    town_program::click(*task, *editor);
    ASSERT_TRUE(task->app().start_page);
    // Frames until the dialog's answer is taken in.
    const auto answered = [&] {
        for (int i = 0; i < 400; ++i) {
            const auto& page = task->app().studio_state.page;
            if (!page || !page->picker) return true;
            if (!task->frame()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };

    town_program::click(*task, OPEN_FOLDER);
    ASSERT_TRUE(answered());
    ASSERT_TRUE(task->frame());
    ASSERT_TRUE(screen()) << "the package the dialog answered is open";
    EXPECT_EQ(screen()->name, "pack");
    EXPECT_FALSE(task->app().start_page);

    settle();
    click("start-page");
    ASSERT_TRUE(task->app().start_page);
    town_program::click(*task, NEW_PACKAGE);
    town_program::click(*task, CHOOSE_FOLDER);
    ASSERT_TRUE(answered());
    ASSERT_TRUE(task->app().studio_state.page);
    EXPECT_EQ(task->app().studio_state.page->where, elsewhere);
    town_program::click(*task, CREATE);
    ASSERT_TRUE(screen());
    EXPECT_EQ(screen()->name, "my-package");
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "my-package" / "package.toml"));
    EXPECT_FALSE(fs::exists(home / "my-package"));
    EXPECT_EQ(testing_support::read_file(window.dir / "args"),
              "--file-selection --directory --title=Open package folder…\n"
              "--file-selection --directory --title=Choose folder…\n");
}

// From package A the studio's "Start page" asks about unsaved work as Exit
// does, then shows the start page with A first among the recent packages;
// "Create package" there makes and opens B, and both are in the list. The
// main menu's Editor entry then reopens B. In Russian the command comes
// from the palette.
TEST_F(StudioProgram, TheStartPageFromAnOpenPackage) {
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const fs::path home = window.dir / "home";
        fs::create_directories(home);
        const testing_support::EnvVar env("HOME", home.string());
        const fs::path a = window.dir / "a";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", a,
                 fs::copy_options::recursive);
        start({"morvek"}, language, a);
        const auto click_editor = [&] {
            ASSERT_TRUE(task->frame());
            std::optional<gfx::Vec2> editor;
            for (const auto& d : ui::text_probe::LOG.slot())
                if (d.text == i18n::tr("Editor"))
                    editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
            ASSERT_TRUE(editor);
            town_program::click(*task, *editor);
        };
        click_editor();
        ASSERT_TRUE(screen());
        EXPECT_EQ(screen()->name, "a");
        settle();
        StudioScreen& s = *screen();
        if (language == "en") {
            // Unsaved work: the question first; Cancel stays, Discard leaves.
            const auto doc = s.ws.open_doc("texts/en.toml");
            ASSERT_TRUE(doc);
            s.ws.docs[*doc].text += "extra = \"Extra\"\n";
            s.user_edit();
            click("start-page");
            ASSERT_TRUE(s.confirm_exit);
            click("cancel");
            EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
            EXPECT_TRUE(screen());
            click("start-page");
            ASSERT_TRUE(s.confirm_exit);
            click("discard");
        } else {
            key(gfx::Key(gfx::char_key('P')), {gfx::Key::LeftControl, gfx::Key::LeftShift});
            ASSERT_TRUE(s.palette.open);
            type(U"Стартовая");
            ASSERT_FALSE(s.palette.ranked.empty());
            EXPECT_EQ(s.palette.rows[s.palette.ranked[0]].id, "start-page");
            EXPECT_EQ(s.palette.rows[s.palette.ranked[0]].title, "Стартовая страница");
            key(gfx::Key::Enter);
        }
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
        EXPECT_TRUE(task->app().start_page);
        EXPECT_FALSE(screen());
        const auto& page = task->app().studio_state.page;
        ASSERT_TRUE(page);
        ASSERT_FALSE(page->entries.empty());
        EXPECT_EQ(fs::path(page->entries[0].path), a);

        town_program::click(*task, NEW_PACKAGE);
        town_program::click(*task, CREATE);
        ASSERT_TRUE(screen());
        EXPECT_EQ(screen()->name, "my-package");
        const auto& recent = task->app().settings.studio.recent;
        ASSERT_EQ(recent.size(), 2u);
        EXPECT_EQ(fs::path(recent[0].path), home / "my-package");
        EXPECT_EQ(fs::path(recent[1].path), a);

        // Exit, and the Editor entry reopens the package opened last.
        settle();
        click("exit");
        ASSERT_EQ(task->app().screen.id(), ScreenId::MainMenu);
        click_editor();
        ASSERT_TRUE(screen());
        EXPECT_EQ(screen()->name, "my-package");
        TearDown();
        for (const fs::path& made : {a, home, window.dir / "saves"}) fs::remove_all(made);
    }
}

// A narrow window: the panels keep their sizes and the dock area shares the
// rest; the palette stays within the window.
TEST_F(StudioProgram, ANarrowWindow) {
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const std::string suffix = language == "en" ? "" : "_" + language;
        cwd = fs::current_path();
        fs::current_path(testing_support::source_dir());
        start({"morvek", "--studio"}, language, std::nullopt, 900, 700);
        ASSERT_TRUE(screen());
        settle();
        shot("studio_narrow" + suffix);
        key(gfx::Key(gfx::char_key('P')), {gfx::Key::LeftControl, gfx::Key::LeftShift});
        type(U"zoom");
        shot("studio_narrow_palette" + suffix);
        TearDown();
    }
}

TEST_F(StudioProgram, FromTheEditorEntryWithUnsavedWork) {
    const fs::path copy = window.dir / "hello";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    start({"morvek"}, "en", copy);
    ASSERT_TRUE(task->frame());
    ASSERT_EQ(task->app().screen.id(), ScreenId::MainMenu);
    std::optional<gfx::Vec2> editor;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == "Editor") editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ASSERT_TRUE(editor) << "the main menu shows its Editor entry";
    town_program::click(*task, *editor);
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    ASSERT_TRUE(screen());
    StudioScreen& s = *screen();
    EXPECT_EQ(s.name, "hello");
    settle();

    // An unsaved edit, and the same file changed by another program.
    const auto doc = s.ws.open_doc("texts/en.toml");
    ASSERT_TRUE(doc);
    s.ws.docs[*doc].text += "extra = \"Extra\"\n";
    s.user_edit();
    testing_support::write_file(copy / "texts" / "en.toml",
                                s.ws.docs[*doc].saved + "other = \"Other\"\n");
    for (int i = 0; i < 200 && s.conflicts.empty(); ++i) {
        ASSERT_TRUE(task->frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(s.conflicts.size(), 1u);
    // No binding acts under the window.
    key(gfx::Key(gfx::char_key('J')), {gfx::Key::LeftControl});
    EXPECT_FALSE(s.drawer);
    click("diff");
    shot("studio_conflict_diff");
    click("keep-mine");
    EXPECT_TRUE(s.conflicts.empty());
    EXPECT_EQ(s.log.back(), "texts/en.toml kept: the disk text is the saved one now");

    // Exit asks; Save all with the file unwritable (its folder now a link,
    // which the studio never writes through) keeps the studio open.
    settle();
    click("exit");
    ASSERT_TRUE(s.confirm_exit);
    EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
    shot("studio_unsaved");
    fs::rename(copy / "texts", window.dir / "texts");
    fs::create_directory_symlink(window.dir / "texts", copy / "texts");
    click("save-all");
    EXPECT_FALSE(s.confirm_exit);
    EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
    EXPECT_TRUE(s.ws.any_dirty());
    EXPECT_NE(s.log.back(), "All files saved.");
    // The failure is in view: the bottom panel open on Output.
    EXPECT_TRUE(s.drawer);
    EXPECT_TRUE(s.drawer_flag);
    // Discard leaves without saving.
    click("exit");
    ASSERT_TRUE(s.confirm_exit);
    click("discard");
    EXPECT_EQ(task->app().screen.id(), ScreenId::MainMenu);
    EXPECT_EQ(testing_support::read_file(window.dir / "texts" / "en.toml").find("extra"),
              std::string::npos);
}

// In Russian, from the main menu's Editor entry: an outside change of a file
// with unsaved edits and its diff, then the leave question; Cancel stays,
// Discard leaves without writing.
TEST_F(StudioProgram, TheLeaveQuestionInRussian) {
    const fs::path copy = window.dir / "hello";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    start({"morvek"}, "ru", copy);
    ASSERT_TRUE(task->frame());
    std::optional<gfx::Vec2> editor;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == i18n::tr("Editor")) editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    ASSERT_TRUE(editor);
    town_program::click(*task, *editor);
    ASSERT_TRUE(screen());
    StudioScreen& s = *screen();
    settle();
    const auto doc = s.ws.open_doc("texts/ru.toml");
    ASSERT_TRUE(doc);
    s.ws.docs[*doc].text += "extra = \"Ещё\"\n";
    s.user_edit();
    // The same file changed by another program: the conflict and its diff.
    const std::string saved = s.ws.docs[*doc].saved + "other = \"Другое\"\n";
    testing_support::write_file(copy / "texts" / "ru.toml", saved);
    for (int i = 0; i < 200 && s.conflicts.empty(); ++i) {
        ASSERT_TRUE(task->frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(s.conflicts.size(), 1u);
    click("diff");
    shot("studio_conflict_diff_ru");
    click("keep-mine");
    EXPECT_TRUE(s.conflicts.empty());
    settle();
    click("exit");
    ASSERT_TRUE(s.confirm_exit);
    shot("studio_unsaved_ru");
    click("cancel");
    EXPECT_FALSE(s.confirm_exit);
    EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
    click("exit");
    ASSERT_TRUE(s.confirm_exit);
    click("discard");
    EXPECT_EQ(task->app().screen.id(), ScreenId::MainMenu);
    EXPECT_EQ(testing_support::read_file(copy / "texts" / "ru.toml"), saved);
}

}  // namespace studio_program_tests
}  // namespace
