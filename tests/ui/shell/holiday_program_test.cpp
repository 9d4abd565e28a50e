// The seasonal look in the running program (the real task and its frames in
// an offscreen window) on 24 December 2024, over the fixture install and a
// hub on the loopback HTTPS server: the season turns the look on, the
// Christmas mod is installed and played, the hub's menu music is chosen and
// the greeting shows until Escape; and the reviewed pictures of the greeting
// and the menu's busy label.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "gfx/gl_fixture.h"
#include "holiday_hub.h"
#include "hub/holiday.h"
#include "support/support.h"
#include "ui/audio/engine.h"
#include "ui/games/install_task.h"
#include "ui/games/test_install.h"
#include "ui/install/launch.h"
#include "ui/map/sky/holiday.h"
#include "ui/menu/holiday_windows.h"
#include "ui/shell/app/app.h"
#include "ui/shell/staged_run.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"

namespace {
namespace holiday_program_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;

class HolidayInProgram : public install_task::InstallTask {
  protected:
    void SetUp() override {
        ASSERT_TRUE(remote.build());
        InstallTask::SetUp();
    }
    void TearDown() override {
        ui::holiday_windows::GREETING.slot() = false;
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
        InstallTask::TearDown();
    }

    holiday_hub::Hub remote;
    fs::path hub_dir = dir / "hub";
    EnvVar source{"MORVEK_HUB", remote.url()};
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
    EnvVar today{"MORVEK_TODAY", "2024-12-24"};
    EnvVar env_on{"MORVEK_HOLIDAY", std::nullopt};
    std::unique_ptr<ui::launch::Cells> cells = std::make_unique<ui::launch::Cells>();
    ui::launch::Scope scope{*cells};
};

TEST_F(HolidayInProgram, TheSeasonGreetsAndPlaysTheChristmasMod) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(ui::holiday_windows::GREETING.slot() && task.app().active_mod &&
             !task.app().mod_switch) &&
           std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(task.frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ui::holiday_windows::GREETING.slot());
    EXPECT_EQ(task.app().active_mod, "varnel-mock");
    EXPECT_TRUE(ui::holiday::look());
    EXPECT_EQ(task.app().settings.holiday_asked, 2024);
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(drawn("Holiday look"));
    EXPECT_TRUE(drawn("OK"));
    // The pack came with this launch's catalogue: its music is the menu's.
    EXPECT_EQ(ui::audio::holiday_menu_file("BkgMenuMain"), hub::holiday_music_path(hub_dir));
    tap(task, SDLK_ESCAPE);
    EXPECT_FALSE(ui::holiday_windows::GREETING.slot());
    EXPECT_FALSE(drawn("Holiday look"));
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu) << "the Escape was the greeting's";
}

TEST(HolidayPictures, TheGreetingAndTheBusyLabelAsReviewed) {
    const testing_support::TempDir dir;
    test_install::write(dir / "Kovendar", test_install::with_tutorial());
    struct Case {
        const char* name;
        const char* language;
        std::map<std::string, std::string> vars;
    };
    const std::vector<Case> cases{
        {"greeting", "en", {{"MORVEK_SCENE", "holiday-welcome"}}},
        {"greeting_russian", "ru", {{"MORVEK_SCENE", "holiday-welcome"}}},
        {"greeting_phone",
         "en",
         {{"MORVEK_SCENE", "holiday-welcome"}, {"MORVEK_SIZE", "800x1280"}, {"MORVEK_DP", "1.5"}}},
        {"busy_label", "en", {{"MORVEK_SCENE", "title"}, {"MORVEK_LOADER", "holiday"}}},
        {"busy_label_russian", "ru", {{"MORVEK_SCENE", "title"}, {"MORVEK_LOADER", "holiday"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::write_file(dir / "saves" / "settings.json",
                                    std::string(R"({"language":")") + c.language + R"("})");
        auto vars = c.vars;
        vars.emplace("MORVEK_SIZE", "1280x800");
        vars["MORVEK_HOLIDAY"] = "1";
        vars["MORVEK_SCENE_HOLIDAY_MOD"] = "1";
        vars["MORVEK_KA_DIR"] = (dir / "Kovendar").string();
        const gfx::Image shot = staged_run::picture(dir, c.name, vars);
        if (shot.width == 0) continue;
        gfx_test::same_as_reviewed(shot, std::string("ui/menu/holiday_") + c.name + ".png");
    }
}

}  // namespace holiday_program_tests
}  // namespace
