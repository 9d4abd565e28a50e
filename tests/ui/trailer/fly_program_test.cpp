// A fly run of the app's task with the program's seams in an offscreen
// window: keys held through the window move the free camera, and F8 prints
// it in the shot script's terms. The run fixes the process-wide trailer
// configuration, so it plays in a child process of its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "gfx/window.h"
#include "ka/text.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"
#include "ui/core/trailer.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"
#include "ui/trailer/player.h"

namespace fly_program_test {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_file;

void table(const fs::path& path, const std::string& text) {
    const auto bytes = ka::text::encode_any(text);
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

void write_install(const fs::path& dir) {
    table(dir / "_Global.ini", "[GlobalOptions]\r\nBattleEndTurn=30\r\n");
    table(dir / "Rus_Units.ini",
          "[1 Рыцарь]\r\nGlobalIndex=1\r\nName=Рыцарь\r\nStartExpirience=10\r\nHits=40\r\n"
          "AttackBlow=6\r\nInitiative=5\r\nManevres=1\r\nCost=100\r\n");
    table(dir / "Rus_Artefacts.ini", "");
    table(dir / "Rus_Spells.ini", "");
    table(dir / "Rus_KovendarAges.ini", "");
    auto s = world_test::scenario(24, 20);
    s.title = "Highlands";
    for (auto& block : s.header.classes) {
        block.start_x = 8;
        block.start_y = 8;
    }
    const auto bytes = s.to_payload();
    write_file(dir / "Maps_Rus" / "Highlands.KAm", std::string(bytes->begin(), bytes->end()));
}

// The child's run; its exit code says what went wrong (0: nothing).
int fly_run(const TempDir& dir) {
    ::dup2(2, 1);  // the F8 line on standard error, where the test reads it
    write_install(dir / "Kovendar");
    write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
    setenv("MORVEK_KA_DIR", (dir / "Kovendar").c_str(), 1);
    setenv("MORVEK_SAVE_DIR", (dir / "saves").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("MORVEK_TRAILER_FLY_MAP", " Highlands ", 1);
    ui::trailer::Config config;
    config.kind = ui::trailer::Kind::Fly;
    config.mode = ui::trailer::Mode::Fly;
    config.width = 160;
    config.height = 100;
    ui::trailer::CONFIG::set(config);
    if (!ui_test::open_offscreen(160, 100)) return 2;
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    if (!task.frame()) return 3;
    auto& fly = ui::trailer::player().fly;
    if (!fly) return 4;
    // The camera starts over the centre of the hero's tile.
    const auto [cx, cy] = task.app().game->world.map.center(8, 8);
    if (fly->target[0] != cx || fly->target[1] != cy) return 9;
    const auto start = fly->target;
    const float dist = fly->dist;
    gfx::Input& in = gfx::input_mut();
    in.held = {gfx::Key('w'), gfx::Key('q')};
    in.pressed = in.held;
    for (int i = 0; i < 10; ++i) {
        if (!task.frame()) return 5;
        in.held = {gfx::Key('w'), gfx::Key('q')};
        in.pressed.clear();
    }
    if (fly->target == start) return 6;
    if (!(fly->dist > dist)) return 7;
    in.held.clear();
    in.pressed = {gfx::Key::F8};
    if (!task.frame()) return 8;
    std::fflush(stdout);
    return 0;
}

TEST(FlyProgram, KeysMoveTheCameraAndF8PrintsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    EXPECT_EXIT(std::exit(fly_run(dir)), ::testing::ExitedWithCode(0),
                "at [0-9]+\\.[0-9][0-9]s pitch=55\\.0 yaw=0\\.0 dist=[0-9.]+ fov=35\\.0 "
                "target=[0-9.-]+,[0-9.-]+");
}

}  // namespace fly_program_test
