// The after-run checks: the play log's lines and their order, then a short
// demo game played in the real program (from the main menu: a walk, a quick
// battle, a save through the save window, the recording closed as at exit)
// whose files pass every check, and copies of them with one fault each
// (a damaged save, a checkpoint's or a start's hash changed, a lost log
// line) that fail exactly the check they concern.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "play/after_run.h"
#include "rules/game/routes.h"
#include "rules/recording/file.h"
#include "rules/save/files.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "support/support.h"
#include "ui/battle/view.h"
#include "ui/map/camera/camera.h"
#include "ui/map/screen/screen.h"
#include "ui/map/view/map_view.h"
#include "ui/session/session_recording.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/windows/town/town_program.h"

namespace {
namespace after_run_tests {

namespace fs = std::filesystem;
using rules::map::Tile;

TEST(AfterRunLog, TextsAndSaveLinesAreReadFromTheLog) {
    // Six lines, five texts: "not a line" has no bracket and is dropped. The first ends in a
    // carriage return and newline and the last in neither, and both have to come out whole.
    const std::string log =
        "[     1.0] menu | SCREEN WorldMap\r\n"
        "[     2.5] 1, month 1, day 1, 8 h | SAVE \"manual/A b.mvsave\": state 00ff00ff00ff00ff\n"
        "not a line\n"
        "[     3.0] 1, month 1, day 1, 9 h | SAVE \"manual/x.mvsave\": state 12\n"
        "[     3.1] 1, month 1, day 1, 9 h | SAVE \"manual/\\u{1b}.mvsave\": state "
        "0000000000000001\n"
        "[     4.0] 1, month 1, day 1, 9 h | WALK from (1, 2) to (3, 4): 2 steps, 30 min";
    const auto texts = play::play_log_texts(log);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "SCREEN WorldMap");
    EXPECT_EQ(texts[4], "WALK from (1, 2) to (3, 4): 2 steps, 30 min");
    // A short hash and an escaped name are not the game's save lines.
    EXPECT_EQ(play::save_lines(texts),
              (std::vector<play::SaveLine>{{"manual/A b.mvsave", 0x00ff00ff00ff00ffu}}));
}

TEST(AfterRunLog, TheWalkBattleAndSaveLinesInOrder) {
    const std::string walk = "WALK from (1, 2) to (3, 4): 2 steps, 30 min";
    const std::string starts = "BATTLE starts against army 3 at (4, 4); building defence";
    const std::string ends = "BATTLE ends: Victory after 2 turns";
    const std::string save = "SAVE \"manual/a.mvsave\": state 0000000000000001";
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        bool passed;
        // A part of the detail that has to be found; the empty string is found in any detail, so a
        // passing case tests the flag alone.
        const char* says;
    };
    const Case cases[] = {
        {"all in order", {"SCREEN WorldMap", walk, starts, "BATTLE log:", ends, save}, true, ""},
        {"no walk", {starts, ends, save}, false, "no a WALK line in 3 lines"},
        {"the walk after the battle", {starts, ends, walk, save}, false, "BATTLE start line"},
        {"a battle never ended", {walk, starts, save}, false, "no a BATTLE end line after"},
        {"saved before the battle", {walk, save, starts, ends}, false, "no a SAVE line after"},
        {"nothing", {}, false, "no a WALK line in 0 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const play::CheckResult r = play::check_play_log(c.texts);
        EXPECT_EQ(r.passed, c.passed) << r.detail;
        EXPECT_NE(r.detail.find(c.says), std::string::npos) << r.detail;
    }
}

// The map's own view of the app.
ui::world_view::MapView& view_of(ui::App& app) {
    // EXPECT does not leave the function, so call this only while the app has a world map.
    ui::map_screen::State* map = app.world_map.get();
    EXPECT_NE(map, nullptr);
    return map->view;
}

gfx::Vec2 on_screen(ui::App& app, Tile t) {
    const rules::game::Game& g = *app.game;
    ui::world_view::MapView& v = view_of(app);
    // Rebuilds the camera from the present zoom and centre: the override if set, the hero's place
    // otherwise. A point found this way goes stale once the hero walks or the override changes, so
    // callers ask again before each click.
    const auto cam = ui::world_view::Camera::looking_at(
        g, v.zoom, v.view_override.value_or(gfx::Vec2{g.pos.first, g.pos.second}));
    const auto c = g.world.map.center(t.x, t.y);
    return cam.screen_at({c.first, c.second});
}

// An on-screen tile a few steps from the hero.
std::optional<Tile> near_goal(ui::App& app) {
    const rules::game::Game& g = *app.game;
    const Tile hero = rules::game::tile(g);
    // Tries squares around the hero from 5×5 (d = 2) to 11×11 (d = 5). Each repeats the inner
    // tiles, which have been refused already, so the goal comes from the smallest square that has
    // one.
    for (int d = 2; d < 6; ++d)
        for (int y = hero.y - d; y <= hero.y + d; ++y)
            for (int x = hero.x - d; x <= hero.x + d; ++x) {
                if (x < 0 || y < 0 || x >= g.world.map.width || y >= g.world.map.height) continue;
                const auto route = rules::game::route_to(g, {x, y});
                const gfx::Vec2 p = on_screen(app, {x, y});
                // Two to six steps make a real walk that stays short; the pixel limits keep the
                // click off the edges of the 1280×800 window.
                if (route.size() >= 2 && route.size() <= 6 && p.x > 60 && p.y > 60 && p.x < 1220 &&
                    p.y < 700)
                    return Tile{x, y};
            }
    return std::nullopt;
}

void key(ui::Task& task, gfx::Key k) {
    // One frame sees the key go down and the next sees it released; it has to leave `held` in
    // between, or it would count as still down.
    gfx::input_mut().held.push_back(k);
    gfx::input_mut().pressed.push_back(k);
    ASSERT_TRUE(task.frame());
    std::erase(gfx::input_mut().held, k);
    gfx::input_mut().released.push_back(k);
    ASSERT_TRUE(task.frame());
}

void copy_folder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<fs::path> files_with(const fs::path& root, std::string_view ext) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().extension() == ext) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Which record's state hash a fault inverts: the file's last checkpoint or
// segment start, its first checkpoint past a segment start, or its first
// segment start.
enum class Which { Last, FirstCheckpoint, FirstStart };

void change_checkpoint(const fs::path& replay, Which which) {
    auto bytes = base::read_text(replay);
    ASSERT_TRUE(bytes);
    namespace rf = rules::recording::file;
    std::optional<std::size_t> hash_at;
    // Steps from record to record: each begins with a kind byte and a 4-byte length, and the next
    // starts RECORD_HEAD + length further on. A tail too short for a head ends the walk.
    for (std::size_t at = rf::FILE_HEAD; at + rf::RECORD_HEAD <= bytes->size();) {
        const auto kind = static_cast<std::uint8_t>((*bytes)[at]);
        std::uint32_t length = 0;
        std::memcpy(&length, bytes->data() + at + 1, 4);  // little-endian, as the hosts are
        // Last goes on overwriting hash_at to the end, while the other two keep their first hit
        // through !hash_at. In a file of segment, checkpoint, checkpoint the three pick the third,
        // second and first record.
        const bool wanted = which == Which::Last ? kind == rf::CHECKPOINT || kind == rf::SEGMENT
                            : which == Which::FirstCheckpoint ? kind == rf::CHECKPOINT && !hash_at
                                                              : kind == rf::SEGMENT && !hash_at;
        // The hash lies 20 bytes into the content in both kinds of record.
        if (wanted) hash_at = at + rf::RECORD_HEAD + 20;
        at += rf::RECORD_HEAD + length;
    }
    ASSERT_TRUE(hash_at);
    // Inverting all eight bytes cannot give the old hash, and the length stays the same, so the
    // records after it are still found.
    for (std::size_t i = 0; i < 8; ++i) (*bytes)[*hash_at + i] = char(~(*bytes)[*hash_at + i]);
    testing_support::write_file(replay, *bytes);
}

class AfterRunProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program.open(1280, 800));
        rules::save::clear_install();
        rules::save::forget_claims();
        // An install with a maps folder, so that the game is recorded.
        fs::create_directories(install / "Maps_Rus");
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion, when the test may not have reached its own
        // call to finish the writes.
        rules::save::finish_pending_writes();
        rules::save::clear_install();
        rules::save::forget_claims();
        ui::battle_view::reap_workers(true);
        program.close();
    }

    // Has to be declared first: the members below are initialised in order from program.dir.
    town_program::ProgramWindow program;
    fs::path install = program.dir / "Kovendar";
    fs::path logs = program.dir / "logs";
    // Set while the fixture is built, so it is in place when the test calls diag::init.
    testing_support::EnvVar log{"MORVEK_LOG", (logs / "morvek.log").string()};
};

TEST_F(AfterRunProgram, AShortDemoGamePassesAndEachFaultFailsItsCheck) {
    // The run's own play log, as the program keeps it.
    diag::init();
    {
        // The host and the task live in this block only, so both are gone before the files are
        // checked.
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        town_program::start_demo(task, 1280, town_program::click);
        // ASSERT in a helper leaves the helper alone; this stops the test too.
        ASSERT_FALSE(HasFatalFailure());
        ui::App& app = task.app();
        rules::save::set_install(install);
        // Off the window, so that nothing lies under the pointer while frames run.
        gfx::input_mut().mouse = {-10, -10};
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
        ASSERT_TRUE(app.game && app.game->session) << "the game is recorded";

        // A walk: the first click plans, the second sends the hero.
        const auto goal = near_goal(app);
        ASSERT_TRUE(goal);
        town_program::click(task, on_screen(app, *goal));
        town_program::click(task, on_screen(app, *goal));
        gfx::input_mut().mouse = {-10, -10};
        ASSERT_FALSE(app.game->path.empty());
        // The limit keeps a walk that never ends from hanging the test; the tile test after it
        // then fails.
        for (int i = 0; i < 2000 && !app.game->path.empty(); ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(rules::game::tile(*app.game), *goal);

        // The nearest gang, walked into: the map opens the battle, won quickly.
        std::optional<std::size_t> foe;
        double best = 0;
        for (std::size_t i = 0; i < app.game->world.armies.size(); ++i) {
            const auto& a = app.game->world.armies[i];
            const double dx = a.pos.first - app.game->pos.first;
            const double dy = a.pos.second - app.game->pos.second;
            // Distances stay squared, as only their order counts: 5 and 3 compare as 25 and 9.
            // `!foe` lets the first army with troops in, whatever `best` holds.
            if (!a.troops.empty() && (!foe || dx * dx + dy * dy < best)) {
                foe = i;
                best = dx * dx + dy * dy;
            }
        }
        ASSERT_TRUE(foe);
        // A walk stops where something comes into view: sent on again.
        for (int leg = 0; leg < 8 && !app.screen.is<ui::screens::Battle>(); ++leg) {
            app.dialogs.clear();
            const auto& gang = app.game->world.armies[*foe];
            const Tile camp = app.game->world.map.tile_at(gang.pos.first, gang.pos.second);
            // Centres the view on the gang, which may be off the screen; the frame after it lets
            // the program take up the new centre before the click.
            view_of(app).view_override = gfx::Vec2{gang.pos.first, gang.pos.second};
            ASSERT_TRUE(task.frame());
            town_program::click(task, on_screen(app, camp));
            town_program::click(task, on_screen(app, camp));
            gfx::input_mut().mouse = {-10, -10};
            view_of(app).view_override.reset();
            // The path can be empty before the battle screen has opened, so a leg runs at least 30
            // frames unless the battle comes sooner.
            for (int i = 0; i < 3000 && !app.screen.is<ui::screens::Battle>() &&
                            (!app.game->path.empty() || i < 30);
                 ++i)
                ASSERT_TRUE(task.frame());
        }
        ASSERT_EQ(app.screen.id(), ui::ScreenId::Battle);
        ASSERT_TRUE(task.frame());
        key(task, gfx::char_key('q'));
        for (int i = 0; i < 20000 && app.screen.is<ui::screens::Battle>(); ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
        app.dialogs.clear();
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());

        // The save window: a typed name and Enter.
        app.screen = ui::Screen(ui::screens::Save{});
        ASSERT_TRUE(task.frame());
        // Set directly, not typed; the spaces become underscores in the file name,
        // After_the_camp.mvsave, that is looked for later.
        app.screen.get<ui::screens::Save>()->name = "After the camp";
        key(task, gfx::Key::Enter);
        ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap) << app.notice.value_or("");
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
        // The recording is closed and the pending writes finished before anything reads the files,
        // or the checks could see them half written.
        ui::recording::quit(app.game);
        rules::save::finish_pending_writes();
    }
    const fs::path home = program.dir / "saves";

    // The untouched run has to pass first; only then does a failure below show that the planted
    // fault caused it.
    const play::AfterRun good = play::check_after_run(home, logs);
    EXPECT_TRUE(good.passed()) << good.report();
    EXPECT_NE(good.save.detail.find("manual/After_the_camp.mvsave"), std::string::npos)
        << good.report();

    // Each fault on a copy of the run's files.
    struct Fault {
        const char* what;
        void (*plant)(const fs::path& home, const fs::path& logs);
        // The expected `passed` of each check; each row has a single false.
        bool save, replay, play_log;
    };
    const Fault faults[] = {
        {"a damaged save",
         [](const fs::path& h, const fs::path&) {
             const auto saves = files_with(h / "", ".mvsave");
             for (const fs::path& f : saves) {
                 if (f.filename() != "After_the_camp.mvsave") continue;
                 auto bytes = base::read_text(f);
                 ASSERT_TRUE(bytes && bytes->size() > 64);
                 // With more than 64 bytes, 16 from the middle stay in range (65 bytes: 32 to 47),
                 // and an xor with a value other than 0 changes each of them.
                 for (std::size_t i = bytes->size() / 2; i < bytes->size() / 2 + 16; ++i)
                     (*bytes)[i] = char((*bytes)[i] ^ 0x5a);
                 testing_support::write_file(f, *bytes);
             }
         },
         false, true, true},
        {"a checkpoint's hash changed",
         [](const fs::path& h, const fs::path&) {
             const auto replays = files_with(h, ".mvreplay");
             ASSERT_EQ(replays.size(), 1u);
             change_checkpoint(replays[0], Which::Last);
         },
         true, false, true},
        {"the checkpoint at the battle's start changed",
         [](const fs::path& h, const fs::path&) {
             const auto replays = files_with(h, ".mvreplay");
             ASSERT_EQ(replays.size(), 1u);
             // The view passes over this one, so it is check_replay's own comparison at the battle
             // offer that has to catch it.
             change_checkpoint(replays[0], Which::FirstCheckpoint);
         },
         true, false, true},
        {"the first start's hash changed",
         [](const fs::path& h, const fs::path&) {
             const auto replays = files_with(h, ".mvreplay");
             ASSERT_EQ(replays.size(), 1u);
             // Caught before playback, by the comparison of the start that check_replay makes
             // itself.
             change_checkpoint(replays[0], Which::FirstStart);
         },
         true, false, true},
        {"the battle's end lost from the log",
         [](const fs::path&, const fs::path& l) {
             auto text = base::read_text(l / "morvek-play.log");
             ASSERT_TRUE(text);
             std::string kept;
             std::size_t at = 0;
             while (at < text->size()) {
                 const std::size_t nl = std::min(text->find('\n', at), text->size());
                 const std::string line = text->substr(at, nl - at);
                 // The SAVE lines are kept, so the save check still has its names and passes.
                 if (line.find("| BATTLE ends: ") == std::string::npos) kept += line + "\n";
                 at = nl + 1;
             }
             testing_support::write_file(l / "morvek-play.log", kept);
         },
         true, true, false},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        // A fresh copy for each fault, so faults do not add up and the good run stays as it was.
        testing_support::TempDir copy;
        copy_folder(home, copy / "saves");
        copy_folder(logs, copy / "logs");
        f.plant(copy / "saves", copy / "logs");
        ASSERT_FALSE(HasFatalFailure());
        const play::AfterRun r = play::check_after_run(copy / "saves", copy / "logs");
        EXPECT_EQ(r.save.passed, f.save) << r.report();
        EXPECT_EQ(r.replay.passed, f.replay) << r.report();
        EXPECT_EQ(r.play_log.passed, f.play_log) << r.report();
        EXPECT_FALSE(r.passed());
    }
}

}  // namespace after_run_tests
}  // namespace
