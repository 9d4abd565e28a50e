// Staged scenes in the real program: a snapshot run of an unknown scene, the
// staged class choice in Russian against the one reached from the main menu,
// and the font specimen against its reviewed screenshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../games/test_install.h"
#include "../shell/forget_window.h"
#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/text.h"
#include "ka/text.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "rules/world/world_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/bench/run.h"
#include "ui/core/clock.h"
#include "ui/games/new_game/state.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/staging/overlay.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace {
namespace staging_program_tests {

namespace fs = std::filesystem;
using sdl_events::key;
using sdl_events::mouse;
using testing_support::EnvVar;
using testing_support::TempDir;
using ui::ScreenId;

// Makes one shell word of a path or a scene name with spaces, such as map:Watch Test. The text
// itself must not contain a single quote, which would end the quoting early.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Runs the program as a separate process through the shell, so the exit code, the log file and the
// picture are what a user's run would leave. An unknown scene must not make the run fail.
TEST(StagingRun, AnUnknownSceneLogsOneLineAndThePictureIsTaken) {
    TempDir dir;
    const std::string shot = (dir / "shot.png").string();
    const std::string log = (dir / "morvek.log").string();
    // The shell first changes into the temporary folder, so the relative stderr.txt lands there.
    // MORVEK_KA_DIR is removed so that an install set on the machine is not used, and the
    // offscreen driver needs no display.
    const std::string command =
        "cd " + quoted(dir.path().string()) + " && env -u MORVEK_KA_DIR SDL_VIDEODRIVER=offscreen" +
        " MORVEK_LOG=" + quoted(log) + " XDG_CONFIG_HOME=" + quoted(dir.path().string()) +
        " MORVEK_SAVE_DIR=" + quoted((dir / "saves").string()) + " MORVEK_SIZE=320x200" +
        " MORVEK_SCENE=nosuch MORVEK_SNAPSHOT_FRAMES=3 MORVEK_SNAPSHOT=" + quoted(shot) + " " +
        quoted(testing_support::program().string()) + " 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::read_file(dir / "stderr.txt");
    const auto picture = gfx::read_png(shot);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, 320u);
    const std::string text = testing_support::read_file(log);
    // The run's environment is logged at start as MORVEK_SCENE="…"; the
    // staging's own lines follow.
    std::size_t lines = 0;
    // Both kinds of line start with the 14 characters of the search text, so 16 are compared: a
    // following =" marks the environment's line and adds 0, anything else adds 1. Thus
    // MORVEK_SCENE=nosuch counts and MORVEK_SCENE="nosuch" does not. A longer name such as
    // MORVEK_SCENE_OPEN would count too.
    for (std::size_t at = text.find("] MORVEK_SCENE"); at != std::string::npos;
         at = text.find("] MORVEK_SCENE", at + 1))
        lines += text.compare(at, 16, "] MORVEK_SCENE=\"") != 0;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_NE(text.find("MORVEK_SCENE=nosuch: no map named\n"), std::string::npos) << text;
}

// The openings are listed out of order and no scene is staged, so both outcomes show in one run:
// load opens, while map and building:7 are refused. A refused opening does not change the exit
// code.
TEST(StagingRun, DeferredOpeningsLogTheirLinesInTheRun) {
    TempDir dir;
    const std::string shot = (dir / "shot.png").string();
    const std::string log = (dir / "morvek.log").string();
    const std::string command =
        "cd " + quoted(dir.path().string()) + " && env -u MORVEK_KA_DIR SDL_VIDEODRIVER=offscreen" +
        " MORVEK_LOG=" + quoted(log) + " XDG_CONFIG_HOME=" + quoted(dir.path().string()) +
        " MORVEK_SAVE_DIR=" + quoted((dir / "saves").string()) + " MORVEK_SIZE=320x200" +
        " MORVEK_SCENE_OPEN='3: map,1:minimap,2:load,4:building:7' MORVEK_SNAPSHOT_FRAMES=6" +
        " MORVEK_SNAPSHOT=" + quoted(shot) + " " + quoted(testing_support::program().string()) +
        " 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::read_file(dir / "stderr.txt");
    const std::string text = testing_support::read_file(log);
    // The refusal repeats the entry as it was written, with the space after the colon kept. In
    // 4:building:7 the second colon belongs to the thing to open.
    EXPECT_NE(text.find("MORVEK_SCENE_OPEN=3: map: cannot open that here\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("MORVEK_SCENE_OPEN=4:building:7: cannot open that here\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("] opened load: "), std::string::npos) << text;
    EXPECT_EQ(text.find("opened minimap"), std::string::npos) << text;
}

// A staged game on "Watch Test" over the install with its units table cut:
// each scene that makes one is refused with the ids the content lacks, and
// the run ends as any other, its picture taken.
TEST(StagingRun, AGameTheContentCannotPlayIsRefusedWithItsIds) {
    // The slot text is put into the command for both scenes: empty for the map scene, 1 for the
    // class choice.
    struct Scene {
        const char* scene;
        const char* slot;
    };
    for (const test_install::Lacking& c : test_install::WATCH_TEST_CUTS)
        for (const Scene s : {Scene{"map:Watch Test", ""}, Scene{"classes:Watch Test", "1"}}) {
            // An entry without ids has nothing missing to report, so there is no refusal to look
            // for.
            if (c.ids.empty()) continue;
            SCOPED_TRACE(c.ids + ", " + s.scene);
            // A new folder for each pass keeps the install, the saves and the log of one case out
            // of the next. A line left in an old log could otherwise satisfy the check.
            TempDir dir;
            test_install::write(dir / "Kovendar", test_install::watch_test(c.cut));
            const std::string shot = (dir / "shot.png").string();
            const std::string log = (dir / "morvek.log").string();
            const std::string command =
                "cd " + quoted(dir.path().string()) + " && env SDL_VIDEODRIVER=offscreen" +
                " MORVEK_KA_DIR=" + quoted((dir / "Kovendar").string()) +
                " MORVEK_LOG=" + quoted(log) + " XDG_CONFIG_HOME=" + quoted(dir.path().string()) +
                " MORVEK_SAVE_DIR=" + quoted((dir / "saves").string()) +
                " MORVEK_SIZE=320x200 MORVEK_SCENE=" + quoted(s.scene) +
                " MORVEK_SCENE_SLOT=" + s.slot +
                " MORVEK_SNAPSHOT_FRAMES=3 MORVEK_SNAPSHOT=" + quoted(shot) + " " +
                quoted(testing_support::program().string()) + " 2>stderr.txt";
            // The refusal is a log line and not a failed run: the exit code stays 0 and the
            // picture is still written.
            ASSERT_EQ(std::system(command.c_str()), 0)
                << testing_support::read_file(dir / "stderr.txt");
            EXPECT_TRUE(gfx::read_png(shot));
            const std::string text = testing_support::read_file(log);
            EXPECT_NE(text.find("MORVEK_SCENE=" + std::string(s.scene) + ": " +
                                test_install::watch_test_refused(c.ids) + "\n"),
                      std::string::npos)
                << text;
        }
}

// The tables hold Cyrillic names, so the text goes through the game's encoder first and its bytes
// are written as they come.
void table(const fs::path& path, const std::string& text) {
    const auto bytes = ka::text::encode_any(text);
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Three hero units, the older game's other tables, two maps and window art.
void write_install(const fs::path& dir) {
    table(dir / "_Global.ini", "[GlobalOptions]\r\nBattleEndTurn=30\r\nItemSaleCost=50\r\n");
    std::string units;
    const char* names[] = {"Рыцарь", "Архимаг", "Следопыт"};
    // The section number and GlobalIndex both count from 1, so the first unit is section "1
    // Рыцарь" with index 1. The three units differ in name and number, and their other values are
    // the same.
    for (int i = 0; i < 3; ++i)
        units += "[" + std::to_string(i + 1) + " " + names[i] +
                 "]\r\nGlobalIndex=" + std::to_string(i + 1) + "\r\nName=" + names[i] +
                 "\r\nStartExpirience=10\r\nHits=40\r\nAttackBlow=6\r\nInitiative=5\r\nManevres="
                 "1\r\nCost=100\r\n";
    table(dir / "Rus_Units.ini", units);
    // Two goods of the market and an amulet the hero carries to sell.
    table(dir / "Rus_Artefacts.ini",
          "[1 Меч]\r\nGlobalIndex=1\r\nIcon=sword.bmp\r\nName=Меч\r\nType=BlowWeapon\r\n"
          "Cost=120\r\n[2 Щит]\r\nGlobalIndex=2\r\nIcon=shield.bmp\r\nName=Щит\r\nType="
          "Shield\r\nCost=80\r\n[3 Оберег]\r\nGlobalIndex=3\r\nIcon=amulet.bmp\r\nName="
          "Оберег\r\nType=Amulet\r\nCost=60\r\n");
    // Twenty spells: the book's first page and one more.
    std::string spells;
    const char* schools[] = {"Life", "Death", "Elemental"};
    // The values are derived from i so that the rows differ. Spell 1 costs 100 gold and 5 mana,
    // spell 20 costs 290 gold and 100 mana. The schools take turns, and the even-numbered spells
    // name an enemy target. With the 60 mana of the spells-pages scene, spells 1 to 12 are within
    // reach (5 + 5 * 11 = 60) and spell 13 at 65 is not.
    for (int i = 0; i < 20; ++i)
        spells += "[" + std::to_string(i + 1) + " Чары " + std::to_string(i + 1) +
                  "]\r\nName=Чары " + std::to_string(i + 1) + "\r\nType=" + schools[i % 3] +
                  "\r\nCostGold=" + std::to_string(100 + 10 * i) +
                  "\r\nCostMana=" + std::to_string(5 + 5 * i) + "\r\nTimeWork=3\r\n" +
                  (i % 2 ? "Target=Enemy\r\n" : "");
    table(dir / "Rus_Spells.ini", spells);
    table(dir / "Rus_KovendarAges.ini", "[Tutorial]\r\nTutorial_MapName=Tutorial\r\n");
    for (const auto& [name, title] :
         std::vector<std::pair<std::string, std::string>>{{"Tutorial", "The First Steps"},
                                                          {"Valley", "The Valley"},
                                                          {"Isles", "The Isles"},
                                                          {"Tale", "The Tale"}}) {
        auto s = world_test::scenario(20, 20);
        s.title = title;
        // Each class starts on the same tile, so the hero's place does not depend on the class
        // chosen.
        for (auto& block : s.header.classes) {
            block.start_x = 6;
            block.start_y = 6;
        }
        if (name == "Isles") {
            // A hostile army, a tavern and a map event for the map scenes.
            auto army = world_test::army(1, 12, 9);
            army.troops[0] = {2, 0, 2};
            army.troops[1] = {3, 0, 1};
            army.faction = 0;
            army.rel[0] = -1;
            s.armies = {army};
            // A market in the far corner, out of the map scenes' view.
            auto market = world_test::building(6, 18, 18);
            // The two goods are numbers 1 and 2 of the artefacts table above, at 120 and 80, both
            // below the price limit of 200. Changing the numbering there changes what the market
            // shows.
            market.items[0] = 1;
            market.items[1] = 2;
            market.price_max = 200;
            // The order counts: the scene building:Isles:1:market-pack picks the market by its
            // place in this list, after the tavern at 0.
            s.buildings = {world_test::building(5, 9, 6), market};
        }
        if (name == "Tale") {
            ka::kam::Event e;
            e.kind = 1;
            e.title = "Start";
            e.message = "The road begins.";
            s.events = {e};
            // As in the staging fixture, the clock starts late because map events wait an hour
            // from their last firing.
            s.header.clock_start = 1000;
        }
        const auto bytes = s.to_payload();
        ASSERT_TRUE(bytes);
        testing_support::write_file(dir / "Maps_Rus" / (name + ".KAm"),
                                    std::string(bytes->begin(), bytes->end()));
    }
    // The art files are plain 16 x 16 bitmaps of one colour, written under the names the windows
    // ask for.
    for (const char* art : {"Win-marble", "Win-paper", "MapImageFrame", "nameframe"})
        testing_support::write_file(dir / "Graphics" / "Windows" / (std::string(art) + ".lit"),
                                    chrome_test::bmp(16, 16, {120, 122, 132, 255}));
}

// Runs the program's Task inside the test process, in an offscreen window of 1280 x 800 over the
// small install written above. Much of the program's state sits in slots that outlive a Task, so
// SetUp and TearDown both reset it. Tests that run two Tasks must do the same in between.
class StagingProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every animation on the fixed step, so that two runs draw alike.
        shot_ = ui::clock::SHOT.load();
        // The old clock values are kept for TearDown, since other tests in this process share the
        // clock.
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        write_install(dir / "Kovendar");
        // The saved settings fix the language to English before startup. Labels looked up by their
        // text, such as "Start", depend on it.
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(1280, 800));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        ui::snapshot::FONTS_SCENE.slot() = false;
        // The text probe has to be on, or drawn() would find no text to click or check.
        ui::text_probe::detail::FORCE_ON.slot() = true;
        rules::save::clear_install();
        rules::save::forget_claims();
    }
    void TearDown() override {
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        // The temporary folder is a member and is removed after TearDown, so writes still under
        // way must end here.
        rules::save::finish_pending_writes();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::new_game::reset_for_tests();
        ui::snapshot::FONTS_SCENE.slot() = false;
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        // The window's drawing state (its size among it) and the faces the
        // program loaded go with it.
        ui_test::forget_window();
        // The cached faces are dropped while the window is still open, and closing it comes last.
        ui_test::forget_faces();
        gfx::close_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        i18n::set_lang(i18n::Lang::En);
    }
    // Move, press and release each get a frame of their own, so the program sees the pointer
    // arrive before the button changes. The extra frame lets the screen that the click opened be
    // drawn. A failed ASSERT returns from this helper only, not from the test that called it.
    static void click(ui::Task& task, gfx::Vec2 at) {
        mouse(at, std::nullopt);
        ASSERT_TRUE(task.frame());
        mouse(at, true);
        ASSERT_TRUE(task.frame());
        mouse(at, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    // Returns the middle of the first drawn text that matches exactly, ready to be clicked, or
    // nothing if it was not drawn. Since y is the baseline, half the ascent is taken off: x 100,
    // width 60, y 200 and ascent 20 give (130, 190). A frame must have drawn the text beforehand.
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    // The pointer parked in a corner, some frames, and the screen read back.
    // Two and a half seconds of the fixed clock: a new map's opening show is over.
    static void past_opening_show(ui::Task& task) {
        for (int i = 0; i < 150; ++i) ASSERT_TRUE(task.frame());
    }
    static gfx::Image settled(ui::Task& task) {
        // Away from the controls the pointer lights up no button, which would otherwise show as a
        // difference between two pictures.
        mouse({1, 1}, std::nullopt);
        // The window may come out a pixel wider than asked: put back until it stays.
        for (int i = 0; i < 8; ++i) {
            gfx::set_window_size(1280, 800);
            EXPECT_TRUE(task.frame());
            EXPECT_TRUE(task.frame());
            // If the size does not settle within eight tries the loop just ends, and top_left cuts
            // off what is too wide.
            if (gfx::screen_width() == 1280.0f && gfx::screen_height() == 800.0f) break;
        }
        // A few more frames at the final size, so the picture is not taken straight after a
        // resize.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(task.frame());
        return top_left(gfx::read_screen());
    }
    // The top-left 1280 x 800: the window may come out a pixel wider.
    static gfx::Image top_left(const gfx::Image& all) {
        // The rows are copied one at a time because the two images can differ in width. With a
        // source 1281 wide, a row takes 5124 bytes there and 5120 here, so row 2 is read from byte
        // 10248 and written at 10240. A smaller source gives a smaller picture, which the callers'
        // size checks then catch.
        gfx::Image out;
        out.width = std::min(all.width, 1280u);
        out.height = std::min(all.height, 800u);
        out.bytes.resize(std::size_t{out.width} * out.height * 4);
        for (std::uint32_t y = 0; y < out.height; ++y)
            std::copy_n(all.bytes.begin() + std::size_t{y} * all.width * 4,
                        std::size_t{out.width} * 4,
                        out.bytes.begin() + std::size_t{y} * out.width * 4);
        return out;
    }

    bool shot_ = false;
    double step_ = 0.0;
    // The folder must stay above the variables below it: members are built in the order they are
    // declared, and their paths are made from it.
    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    EnvVar config{"MORVEK_CONFIG_DIR", (dir / "config").string()};
    // Clears a scene set on the machine. A test that wants one sets its own over this.
    EnvVar no_scene{"MORVEK_SCENE", std::nullopt};
};

// Takes the same screen by two routes, staged directly and reached by clicks, and compares the
// pictures byte by byte. A scene that skipped a step of the real path would show up here.
TEST_F(StagingProgram, StagedRussianClassChoiceIsTheOneReachedFromTheMenu) {
    gfx::Image staged;
    {
        EnvVar scene("MORVEK_SCENE", "classes:Valley");
        EnvVar lang("MORVEK_SNAPSHOT_LANG", "ru");
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ASSERT_EQ(task.app().screen.id(), ScreenId::ClassSelect);
        EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
        // The frames drawn here also fill the text log that the two checks below read.
        staged = settled(task);
        EXPECT_TRUE(drawn("Начальные характеристики героя"));
        EXPECT_TRUE(drawn("(без имени)"));
    }
    // The first Task is gone, but the language and new-game slots are not. Without these resets
    // the second run would start from what the staged one left behind.
    ui::language::reset_for_tests();
    ui::new_game::reset_for_tests();
    i18n::set_lang(i18n::Lang::En);
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::language::set(std::nullopt);  // Russian from the first frame, as the staged run
    ui::App& app = task.app();
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    // The first oval of the main menu starts a new game, and its centre is a point sure to lie
    // inside it.
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    ASSERT_EQ(app.screen.id(), ScreenId::TutorialOffer);
    // The N key declines the tutorial and leads on to the list of maps. Press and release are
    // again in separate frames.
    key(SDLK_n, true);
    ASSERT_TRUE(task.frame());
    key(SDLK_n, false);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    ASSERT_TRUE(task.frame());
    const auto row = drawn("The Valley");
    ASSERT_TRUE(row);
    // One click picks the map and the second opens it. The same point serves for both, as it was
    // looked up once beforehand.
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
    const gfx::Image reached = settled(task);
    ASSERT_EQ(i18n::lang(), i18n::Lang::Ru);
    // The name field's caret blinks on the UI clock: its line is left out.
    const auto name =
        std::find_if(ui::text_probe::LOG.slot().begin(), ui::text_probe::LOG.slot().end(),
                     [](const auto& d) { return d.text == "(без имени)"; });
    ASSERT_NE(name, ui::text_probe::LOG.slot().end());
    // The box starts 2 pixels before the end of the text and reaches from the top of the letters
    // to 6 below the baseline. For x 100, width 80, y 300 and size 20 it covers x 178 to 190 and y
    // 280 to 306.
    const gfx::Rect caret{name->x + name->width - 2, name->y - name->size, 12, name->size + 6};
    ASSERT_EQ(staged.width, reached.width);
    ASSERT_EQ(staged.height, reached.height);
    std::size_t off = 0;
    for (std::size_t i = 0; i < staged.bytes.size(); ++i) {
        // Four bytes make a pixel, so i / 4 is the pixel's number, and the width splits that into
        // column and row. At width 1280, byte 5128 is pixel 1282: x 2, y 1.
        const float x = float(i / 4 % staged.width), y = float(i / 4 / staged.width);
        if (x >= caret.x && x < caret.x + caret.w && y >= caret.y && y < caret.y + caret.h)
            continue;
        // The bytes are compared as int so that the difference can be negative. A difference of 3
        // still passes and 4 counts. The sum is of bytes, so one pixel can add up to four.
        if (std::abs(int(staged.bytes[i]) - int(reached.bytes[i])) > 3) ++off;
    }
    if (off != 0) {
        (void)gfx::write_png(testing_support::kept_dir() / "staged-classes-ru.png", staged);
        (void)gfx::write_png(testing_support::kept_dir() / "reached-classes-ru.png", reached);
    }
    EXPECT_EQ(off, 0u) << "the staged and the reached class choice differ; both are in "
                       << testing_support::kept_dir();
}

// The specimen is drawn over the main menu, which is why the screen's id stays MainMenu. The next
// test starts this one by its name in a filter text, so a new name has to be changed there as
// well.
TEST_F(StagingProgram, FontSpecimenAsReviewed) {
    EnvVar scene("MORVEK_SCENE", "fonts");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    EXPECT_TRUE(ui::snapshot::FONTS_SCENE.slot());
    EXPECT_EQ(task.app().screen.id(), ScreenId::MainMenu);
    gfx_test::same_as_reviewed(settled(task), "ui/staging/fonts.png");
}

// A machine with one more system font, one the chain would load for the
// specimen's Chinese and Japanese lines: the test program, started with a
// font configuration that lists it, still draws the reviewed specimen.
TEST(StagingFonts, AnotherSystemFontChangesNoReviewedPicture) {
    TempDir dir;
    fs::create_directories(dir / "more");
    // The copy gets its new name because the name is what the font chain goes by; the letters
    // inside are DejaVu's. If the specimen picked it up, the Chinese and Japanese lines would
    // change. The source font must be installed, or copy_file throws.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                  dir / "more" / "DroidSansFallbackFull.ttf");
    testing_support::write_file(dir / "machine.conf", testing_support::font_config({dir / "more"}));
    {
        // Checks the setup itself: the extra font must really be in the list of installed files.
        // Otherwise the run below would pass without having tested anything.
        EnvVar machine("FONTCONFIG_FILE", (dir / "machine.conf").string());
        const auto files = ui::script_font::installed(ui::script_font::system_font_files(),
                                                      gfx::system_font_files());
        ASSERT_NE(std::find(files.begin(), files.end(),
                            (dir / "more/DroidSansFallbackFull.ttf").string()),
                  files.end());
    }
    // The program is started anew so that it reads the font configuration from the beginning.
    // /proc/self/exe is resolved here because inside the shell it would name another process. The
    // shard variables are removed, since with them the child could leave out the one test it is
    // started for.
    const std::string command =
        "cd " + quoted(dir.path().string()) +
        " && env -u XDG_CONFIG_HOME -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX"
        " -u GTEST_SHARD_STATUS_FILE FONTCONFIG_FILE=" +
        quoted((dir / "machine.conf").string()) + " " +
        quoted(fs::read_symlink("/proc/self/exe").string()) +
        " --gtest_filter=StagingProgram.FontSpecimenAsReviewed >out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << testing_support::read_file(dir / "out.txt");
}

// The same comparison as for the class choice, one step further: from the class choice on to the
// world map, in English throughout.
TEST_F(StagingProgram, StagedMapIsTheOneReachedThroughNewGameAndTheClassChoice) {
    gfx::Image staged;
    {
        EnvVar scene("MORVEK_SCENE", "map:Valley");
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ASSERT_EQ(task.app().screen.id(), ScreenId::WorldMap);
        // Both routes wait the same 150 frames before the picture, so the opening show is over in
        // each.
        past_opening_show(task);
        staged = settled(task);
    }
    ui::new_game::reset_for_tests();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(task.frame());
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    key(SDLK_n, true);
    ASSERT_TRUE(task.frame());
    key(SDLK_n, false);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    ASSERT_TRUE(task.frame());
    const auto row = drawn("The Valley");
    ASSERT_TRUE(row);
    click(task, *row);
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
    ASSERT_TRUE(task.frame());
    // The button is found by its drawn label, after a frame that puts the class choice into the
    // text log.
    const auto start = drawn("Start");
    ASSERT_TRUE(start);
    click(task, *start);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    past_opening_show(task);
    const gfx::Image reached = settled(task);
    ASSERT_EQ(staged.width, reached.width);
    ASSERT_EQ(staged.height, reached.height);
    std::size_t off = 0;
    // The whole picture is compared here, with no box left out as there was for the caret of the
    // name field.
    for (std::size_t i = 0; i < staged.bytes.size(); ++i)
        if (std::abs(int(staged.bytes[i]) - int(reached.bytes[i])) > 3) ++off;
    if (off != 0) {
        (void)gfx::write_png(testing_support::kept_dir() / "staged-map-valley.png", staged);
        (void)gfx::write_png(testing_support::kept_dir() / "reached-map-valley.png", reached);
    }
    EXPECT_EQ(off, 0u) << "the staged and the reached world map differ; both are in "
                       << testing_support::kept_dir();
}

// Each scene staged in the real program and read back as the player sees it.
TEST_F(StagingProgram, ScenesAsReviewed) {
    // The scene text, the name of the reviewed picture without folder and ending, and the further
    // variables the scene needs; an empty list means the scene needs none.
    struct Case {
        std::string scene;
        std::string picture;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const std::vector<Case> cases = {
        {"minimap:Isles", "minimap", {}},
        {"army:Isles:0", "army-evo-web", {{"MORVEK_SCENE_EVO", "web"}}},
        {"chronicle:Isles", "chronicle", {}},
        {"building:Isles:1:market-pack", "building-market-pack", {{"MORVEK_SCENE_ITEMS", "3"}}},
        {"battle:Isles:0", "battle-won", {{"MORVEK_SCENE_BATTLE_END", ""}}},
        {"event:Tale:1", "event", {}},
        {"report:Isles", "report", {}},
        {"defeat:Isles", "defeat", {}},
        {"learnt:Isles", "learnt", {}},
        {"victory:Isles", "victory", {}},
        {"message:Isles",
         "message",
         {{"MORVEK_SCENE_TEXT", "Караван ждёт у моста."}, {"MORVEK_SCENE_GOLD", "500"}}},
        {"options:map", "options-map-help", {{"MORVEK_SCENE_HELP", "GraphicsQuality"}}},
        {"import-notice", "import-notice", {}},
        {"settings:Isles:keys", "settings-keys-ru", {{"MORVEK_SNAPSHOT_LANG", "ru"}}},
        {"spells-pages:Isles", "spells-pages", {{"MORVEK_SCENE_MANA", "60"}}},
        // Last: the performance test's window stays staged on this thread.
        {"bench:results", "bench-results", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The variables are held by pointer, so when the vector grows the pointers move and the
        // EnvVar objects stay where they are.
        std::vector<std::unique_ptr<EnvVar>> vars;
        vars.push_back(std::make_unique<EnvVar>("MORVEK_SCENE", c.scene));
        for (const auto& [k, v] : c.env) vars.push_back(std::make_unique<EnvVar>(k, v));
        {
            // The block ends the Task and its host before the variables and slots below are reset,
            // so nothing is cleared under a running program.
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
            task.startup();
            gfx_test::same_as_reviewed(settled(task), "ui/staging/" + c.picture + ".png");
        }
        // A variable of one case, such as the message's text or its gold, must not reach the next.
        vars.clear();
        // These windows are kept in slots and would still be open in the next case's picture: the
        // import notice, the keys window and the pinned help.
        ui::map_import::MODAL.slot().reset();
        ui::main_menu::KEYS_OPEN.slot() = false;
        ui::main_menu::HELP_PINNED.slot().reset();
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        // One case runs in Russian; the cases after it are reviewed in English.
        i18n::set_lang(i18n::Lang::En);
    }
    // The performance test's staged window goes too.
    ui::bench::put_state(ui::bench::State{ui::bench::Idle{}});
}

}  // namespace staging_program_tests
}  // namespace
