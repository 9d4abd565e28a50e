// The Map workspace's canvas in the real program on the offscreen driver,
// reached as an author does: the main menu's Editor entry opens the studio
// on a copy of the example story package over a small fixture install
// without terrain or sprite art; the map at
// zoom 1 with the hero selected, in English and Russian, compared with
// reviewed pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "../../games/test_install.h"
#include "../../shell/task_fixture.h"
#include "../../windows/town/town_program.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "support/support.h"
#include "ui/core/screen.h"
#include "ui/shell/amain.h"
#include "ui/shell/app/app.h"
#include "ui/shell/studio_seam.h"
#include "ui/shell/window.h"
#include "ui/studio/screen.h"
#include "ui/text/text_probe.h"

namespace {
namespace map_canvas_program_test {

namespace fs = std::filesystem;

constexpr int W = 1280;
constexpr int H = 800;

class MapCanvasProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        task.reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        window.close();
    }
    ui::studio::StudioScreen* screen() {
        auto* seam = dynamic_cast<ui::StudioSeam*>(task->app().seams.studio.get());
        return seam ? seam->screen() : nullptr;
    }

    town_program::ProgramWindow window;
    ui::GfxHost host;
    std::optional<ui::Task> task;
};

TEST_F(MapCanvasProgram, TheMapAtZoom1WithTheHeroSelected) {
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    // The package's units stand on the install's fourth, the militiaman.
    test_install::Install install = test_install::with_tutorial();
    install.units.push_back("Ополченец");
    test_install::write(window.dir / "Kovendar", install);
    const fs::path copy = window.dir / "hello";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(window.open(W, H));
        testing_support::write_file(window.dir / "saves" / "settings.json",
                                    R"({"language":")" + language + "\"}");
        testing_support::write_file(window.dir / "saves" / "audio.json",
                                    R"({"studio_package":")" + copy.string() + "\"}");
        ui::text_probe::detail::FORCE_ON.slot() = true;
        task.emplace(host, std::vector<std::string>{"morvek"}, ui_test::quiet_hooks());
        task->startup();
        town_program::settle_size(*task, W, H);
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
        const std::string entry = language == "en" ? "Editor" : "Редактор";
        std::optional<gfx::Vec2> at;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == entry) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        ASSERT_TRUE(at) << "the main menu shows its Editor entry";
        town_program::click(*task, *at);
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Studio);
        ui::studio::StudioScreen* s = screen();
        ASSERT_TRUE(s);
        for (int i = 0; i < 400 && !(s->map.current() && s->canvas.cam); ++i) {
            ASSERT_TRUE(task->frame());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string why;
        for (const auto& d : s->problems) why += d.message + "\n";
        for (const auto& line : s->log) why += line + "\n";
        ASSERT_TRUE(s->map.current()) << "the map compiles with the fixture install:\n" << why;
        ASSERT_TRUE(s->canvas.cam) << "the Map tab laid out its canvas";
        s->selection = studio::map::Hero{};
        s->canvas.cam->zoom = 1.0f;
        s->canvas.centre_request = gfx::Vec2{12.0f, 10.0f};
        gfx::input_mut().mouse = {-50, -50};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        ASSERT_TRUE(s->canvas.overview.revision) << "the map drawing ran";
        ASSERT_FALSE(s->canvas.draw_cache.entries.empty());
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H),
                                   "ui/studio/map_canvas_program_" + language + ".png");
        task.reset();
    }
}

}  // namespace map_canvas_program_test
}  // namespace
