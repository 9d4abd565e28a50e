// The saves' pieces in the program: its task in a real offscreen window with
// an install handed over by the loader (the saves-folder move's offer on the
// main menu, its answers, the staged moving window) and the quick keys on
// the world map; and the built program's snapshot of the staged move.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "base/channel.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "ka/install.h"
#include "ka/install/startup.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/png.h"
#include "ui/games/saves_move/state.h"
#include "ui/input/keymap.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace saves_program_tests {

namespace fs = std::filesystem;
using sdl_events::key;
using sdl_events::push;
namespace sm = ui::saves_move;
using testing_support::EnvVar;
using testing_support::TempDir;

constexpr int W = 1280;
constexpr int H = 800;

class SavesInTheProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed clock of 1/60 s a frame: the start-up window nudges come
        // at the same frames however slow the machine.
        shot_ = ui::clock::SHOT.load();
        // Both clock settings are kept for TearDown, since they belong to the process and not to
        // the window.
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        ASSERT_TRUE(ui_test::open_offscreen(W, H));
        // MORVEK_SAVE_DIR already points at this folder, as the fixture's members are built before
        // SetUp. The files have to be there before a test starts its task, and English is needed
        // because the tests compare English texts.
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        // Marked as decided for the length of a test, and put back to undecided in TearDown.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        sm::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
    }
    void TearDown() override {
        // Pending writes come first: they go to the temporary folder, which is removed only after
        // TearDown. The task and its host are locals of the test body, so they are already gone
        // when the window is closed.
        rules::save::finish_pending_writes();
        sm::reset_for_tests();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
    }
    // The task started with the loader handing over an install of the
    // fixture folder.
    void start(ui::Task& task) {
        task.stage(std::nullopt, false, std::nullopt);
        // The result is sent and the channel closed before the task waits on it, so the wait finds
        // its answer at once and the test needs no loader thread.
        auto channel = base::make_channel<ka::install::LoadResult>();
        ka::install::KaInstall install;
        install.root = dir / "Kovendar";
        fs::create_directories(install.root);
        channel->send(install);
        channel->close();
        task.prep_wait(channel);
        // A failure here ends only this helper; the test that called it goes on.
        ASSERT_TRUE(task.app().install_present());
        // The screen is set by hand, so the tests begin on the main menu whatever the start-up
        // would have shown first.
        task.app().screen = ui::Screen(ui::screens::MainMenu{});
        i18n::set_lang(i18n::Lang::En);
    }
    // The offer window's content rectangle, as the modal lays it out.
    static gfx::Rect offer_content(const std::optional<std::string>& message) {
        // The test finds the buttons by laying out the same title and lines again, so these must
        // match what the modal shows at that moment, the message included. The two
        // zero-width-space lines take up height without showing anything. The layout call draws,
        // and so it gets a gfx frame of its own.
        ui::map_import::Lines lines{std::string(i18n::tr(
            "In version 1.5.0 Morvek keeps its files in the app's folder. To move the saves, "
            "maps and mods, pick the Morvek folder in the device storage."))};
        if (message) lines.push_back(*message);
        lines.emplace_back("\u200b");
        lines.emplace_back("\u200b");
        gfx::next_frame();
        const gfx::Rect c =
            ui::map_import::frame_bar("Saves from an older release", lines, std::nullopt, false)
                .content;
        gfx::flush();
        return c;
    }
    // A frame of hover, a press and a release over (x, y), fed to the
    // platform layer's frame input as the menu's tests do.
    static void click(ui::Task& task, gfx::Vec2 at) {
        // Hover, press and release each get a frame of their own, so the pointer is already over
        // the button when the press arrives and the release is seen as a separate step.
        gfx::input_mut().mouse = at;
        ASSERT_TRUE(task.frame());
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        ASSERT_TRUE(task.frame());
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        ASSERT_TRUE(task.frame());
    }

    TempDir dir;
    // Declared after dir because its value is built from it.
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    bool shot_ = false;
    double step_ = 0.0;
};

TEST_F(SavesInTheProgram, TheStagedOfferOpensOnceOnTheMainMenu) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ASSERT_TRUE(task.frame());
    EXPECT_FALSE(sm::open()) << "not a staged run";

    // The variables are set after the task has started and run a frame, so the same task shows
    // both cases: no offer without them, an offer within two frames with them.
    EnvVar snapshot("MORVEK_SNAPSHOT", (dir / "never.png").string());
    EnvVar scene("MORVEK_SCENE_SAVES_MOVE", "1");
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(std::holds_alternative<sm::Offer>(sm::STATE.slot()));
    // The two buttons are stacked at the foot of the content, each 28 k high. The lower one's
    // centre is 14 + 14 = 28 k above the bottom edge; the upper one's is 14 + 28 + 12 + 14 = 68 k
    // above it.
    const float k = ui::chrome::k();
    const float b = 28 * k;
    gfx::Rect c = offer_content(std::nullopt);
    click(task, {c.x + c.w / 2, c.y + c.h - 14 * k - b - 12 * k - b / 2});
    // This points into the shared state, so it is good only while the offer is open. It is last
    // read just before the click that closes the window.
    const auto* offer = std::get_if<sm::Offer>(&sm::STATE.slot());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->message, i18n::tr("The folder picker did not open."));
    // One more frame draws the new message before the picture is read back.
    ASSERT_TRUE(task.frame());
    const ui::Picture picked = host.read_back();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)ui::write_png(picked, fs::path(shots) / "saves_move_program_offer.png");

    // The message adds a line and so changes the content's rectangle; the old one would put the
    // click in the wrong place.
    c = offer_content(offer->message);
    click(task, {c.x + c.w / 2, c.y + c.h - 14 * k - b / 2});
    EXPECT_FALSE(sm::open()) << "Not now";
    // The variables are still set during these frames, so it is the answer given, not a missing
    // request, that keeps the offer shut.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_FALSE(sm::open()) << "once a run";
}

TEST_F(SavesInTheProgram, F5WritesTheQuickSaveAndF9LoadsIt) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    app.screen = ui::Screen(ui::screens::WorldMap{});
    ASSERT_TRUE(task.frame());
    key(SDLK_F5, true);
    ASSERT_TRUE(task.frame());
    key(SDLK_F5, false);
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.notice,
              i18n::fill(i18n::tr("Quick save written ({key} loads it)."), {{"key", "F9"}}));
    // The notice may come before the file is on disk, so the folder is looked at only after the
    // writer has finished.
    rules::save::finish_pending_writes();
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const fs::path manual = *games / "manual";
    ASSERT_TRUE(fs::exists(manual));
    EXPECT_FALSE(fs::is_empty(manual));
    // Changed after the save was written, so the number can only disappear if F9 really replaces
    // the running game with the saved one.
    app.game->gold = 12345;
    key(SDLK_F9, true);
    ASSERT_TRUE(task.frame());
    key(SDLK_F9, false);
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.notice, i18n::tr("Quick save loaded."));
    ASSERT_TRUE(app.game);
    EXPECT_NE(app.game->gold, 12345);
}

// Keys the player moved are the keys the texts name: the quick load's and
// quick save's notices, and the key list's foot and its own row.
TEST_F(SavesInTheProgram, TheTextsNameTheKeysBoundNow) {
    // Replaces the empty audio.json from SetUp and has to be written before the task starts. Help
    // gives up F1 for N, and Music takes F1 over.
    testing_support::write_file(
        dir / "saves" / "audio.json",
        R"({"keys":[["Help","N"],["QuickSave","Q"],["QuickLoad","W"],["Music","F1"]]})");
    // Makes the probe log the drawn texts, which is how the test reads the screen.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    // A destructor does the clean-up so that a failed ASSERT cannot leave the probe on or the
    // moved keys in place for later tests. It is declared before the task and therefore runs after
    // the task is gone.
    struct Reset {
        ~Reset() {
            ui::text_probe::detail::FORCE_ON.slot() = false;
            ui::keymap::reset();
        }
    } reset;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    ASSERT_TRUE(task.frame());
    // What the last frame drew, its lines joined by spaces.
    const auto screen = [] {
        // Joining with spaces lets a sentence that was wrapped over several lines be found as one
        // string.
        std::string all;
        for (const auto& d : ui::text_probe::LOG.slot()) all += d.text + " ";
        return all;
    };
    const auto press = [&](SDL_Keycode code) {
        key(code, true);
        ASSERT_TRUE(task.frame());
        key(code, false);
        ASSERT_TRUE(task.frame());
        // A further frame after the release, so that the log holds a frame drawn after the key has
        // taken effect.
        ASSERT_TRUE(task.frame());
    };

    // The key list over the main menu: its foot and its own row.
    press(SDLK_n);
    ASSERT_TRUE(app.help_open);
    const std::string list = screen();
    EXPECT_NE(list.find("N, Esc or a click closes this list"), std::string::npos) << list;
    EXPECT_NE(list.find("this list (N or Esc closes it)"), std::string::npos) << list;
    // F1 alone may rightly appear in the list, as Music's key now. The search is therefore for the
    // phrases that would name it as the key closing the list.
    EXPECT_EQ(list.find("F1, Esc"), std::string::npos) << list;
    EXPECT_EQ(list.find("F1 or Esc"), std::string::npos) << list;
    press(SDLK_ESCAPE);
    ASSERT_FALSE(app.help_open);

    // The quick keys on the world map.
    app.game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    app.screen = ui::Screen(ui::screens::WorldMap{});
    ASSERT_TRUE(task.frame());
    press(SDLK_w);
    // The save folder is new for this test, so the first quick load finds nothing, and its notice
    // has to name the moved save key.
    EXPECT_NE(screen().find("No quick save yet: Q writes one."), std::string::npos) << screen();
    press(SDLK_q);
    EXPECT_NE(screen().find("Quick save written (W loads it)."), std::string::npos) << screen();
    // The save must be complete on disk before W asks for it.
    rules::save::finish_pending_writes();
    press(SDLK_w);
    EXPECT_NE(screen().find(i18n::tr("Quick save loaded.")), std::string::npos) << screen();
}

// The built program with a staged "copying:40": the moving window over the
// main menu of the first frames, and no offer.
TEST(SavesMoveProgram, TheStagedMovingWindow) {
    TempDir dir;
    const std::string shot = (dir / "moving.png").string();
    // This is the program's whole environment, with nothing inherited from the test run. The home,
    // configuration, saves and log all lie in the temporary folder, and MORVEK_KA_DIR names a
    // folder that is not created here.
    std::map<std::string, std::string> vars = {{"SDL_VIDEODRIVER", "offscreen"},
                                               {"MORVEK_SAVE_DIR", (dir / "saves").string()},
                                               {"MORVEK_SIZE", "1280x800"},
                                               {"MORVEK_SNAPSHOT", shot},
                                               {"MORVEK_SNAPSHOT_FRAMES", "6"},
                                               {"MORVEK_SCENE_SAVES_MOVE", "copying:40"},
                                               {"MORVEK_KA_DIR", (dir / "none").string()},
                                               {"MORVEK_LOG", (dir / "log.txt").string()},
                                               {"XDG_CONFIG_HOME", (dir / "config").string()},
                                               {"HOME", dir.path().string()},
                                               {"PATH", "/usr/bin:/bin"}};
    testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"ru"})");
    std::vector<std::string> env;
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    // envp points into the strings of env, so it is filled only once env has stopped growing: a
    // reallocation would move the strings and leave the pointers dangling. The null at the end is
    // how the spawned program finds the end of the list.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = testing_support::program().string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number directly, with 0 for success.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The picture is read only after the program has ended normally, so the file is no longer
    // being written.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto picture = gfx::read_png(shot);
    ASSERT_TRUE(picture) << picture.error();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(fs::path(shots) / "saves_move_program_moving.png", *picture);
    // The bar's gold part: 40 % of a bar in the middle of the screen.
    std::size_t gold = 0;
    for (std::uint32_t y = 0; y < picture->height; ++y)
        for (std::uint32_t x = 0; x < picture->width; ++x) {
            // Shifting out the lowest byte leaves red, green and blue in 24 bits. A pixel counts
            // as gold when each channel is within 3 of (217, 166, 64), so red may run from 214 to
            // 220.
            const std::uint32_t px = picture->pixel(x, y) >> 8;
            const int r = int(px >> 16), g = int((px >> 8) & 0xff), bl = int(px & 0xff);
            if (std::abs(r - 217) <= 3 && std::abs(g - 166) <= 3 && std::abs(bl - 64) <= 3) ++gold;
        }
    // A lower bound for the filled part, leaving room for changes in the bar's exact size.
    EXPECT_GT(gold, 500u);
}

}  // namespace saves_program_tests
}  // namespace
